/*
 * Works out the mark of a percentage and moves the mark scale to and from config.ini. markOf and
 * evenBounds work on a bounds list alone, with no settings involved. read checks the mark count
 * before it reads any bound, then checks each bound, and throws UserError naming the file and key.
 * readOrDefault turns that failure into the default scale plus a message, and write stores the
 * count, the strict flag and the bounds back.
 */
#include "markscale.h"

#include "config.h"
#include "ttest.h"
#include "usererror.h"

#include <QDir>

int MarkScale::markOf(const QList<int> &bounds, int percent)
{
    int mark = 0;
    int lower = 0;
    // First pass: the last k whose closed range b(k-1)..bk holds the percentage. With bounds 20,
    // 40, 60, 80, 100, the value 40 fits both k=2 and k=3, and gets 3.
    for (int k = 1; k <= bounds.size(); ++k) {
        const int upper = bounds[k - 1];
        if (lower <= percent && percent <= upper)
            mark = k;
        lower = upper;
    }
    if (mark != 0)
        return mark;
    // In no range: the last mark whose range starts at or below the percentage.
    lower = 0;
    // Second pass: with bounds 20, 40, 60, 80, 90 and 95, every range start 0..80 is at or below
    // 95, so the mark is 5. A negative percentage matches no start and gives 0.
    for (int k = 1; k <= bounds.size(); ++k) {
        if (lower <= percent)
            mark = k;
        lower = bounds[k - 1];
    }
    return mark;
}

QList<int> MarkScale::evenBounds(int count)
{
    // For 5 marks the step is 20, giving 20, 40, 60, 80, 100; the min keeps any k × step that
    // passes 100 at 100.
    const int step = TTest::RoundPercent(Fixed4::ratio(100, count));
    QList<int> bounds;
    for (int k = 1; k < count; ++k)
        bounds.append(std::min(k * step, 100));
    bounds.append(100);
    return bounds;
}

MarkScale MarkScale::defaultScale()
{
    return MarkScale{{20, 40, 60, 80, 100}, false};
}

MarkScale MarkScale::read(const config::RootConfig &config)
{
    const int count = config.markCount();
    // The count is checked before any bound is read, so an out-of-range count is reported even
    // when the bounds are also bad.
    if (count < kMinCount || count > kMaxCount)
        throw UserError(QStringLiteral("Число оценок %1 вне пределов %2..%3 (файл \"%4\", раздел [ball], ключ count)")
                            .arg(count)
                            .arg(kMinCount)
                            .arg(kMaxCount)
                            .arg(QDir::toNativeSeparators(config.path())));
    MarkScale scale;
    scale.strict = config.strictMarking();
    for (int k = 1; k <= count; ++k) {
        const int bound = config.markBound(k);
        if (bound < 0 || bound > 100)
            throw UserError(
                QStringLiteral("Граница оценки %1 вне пределов 0..100 (файл \"%2\", раздел [ball], ключ %3)")
                    .arg(bound)
                    .arg(QDir::toNativeSeparators(config.path()))
                    .arg(k));
        scale.bounds.append(bound);
    }
    return scale;
}

MarkScale MarkScale::readOrDefault(const config::RootConfig &config, QString &error)
{
    // Cleared first, so a successful read leaves it empty. Only UserError becomes the default
    // scale; any other exception still propagates.
    error.clear();
    try {
        return read(config);
    } catch (const UserError &e) {
        error = e.message() + QStringLiteral(". Используется шкала по умолчанию.");
        return defaultScale();
    }
}

void MarkScale::write(config::RootConfig &config) const
{
    // Bounds are stored under keys 1 .. count(), in the same numbering read uses.
    config.setMarkCount(count());
    config.setStrictMarking(strict);
    for (int k = 1; k <= count(); ++k)
        config.setMarkBound(k, bounds[k - 1]);
}
