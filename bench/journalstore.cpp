// The journal on a big results store: a school's year of results (by default 40 classes of 30 pupils,
// 150 dates, one 20-question result per pupil and date), written straight to disk. Times opening the
// class tree and loading one topic side by side with reading every record file once.
#include "journal/core/browser.h"

#include "shared/cp1251.h"
#include "shared/markscale.h"
#include "shared/results.h"
#include "shared/testdoc.h"
#include "shared/testfile.h"
#include "shared/textfile.h"
#include "shared/usererror.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

namespace {

constexpr int kQuestions = 20;
constexpr int kVariants = 2;
const QStringList kTopicNames = {
    QStringLiteral("Основы HTML"),       QStringLiteral("Дроби"),
    QStringLiteral("Алгоритмы"),         QStringLiteral("Циклы"),
    QStringLiteral("Уравнения"),         QStringLiteral("Графы"),
    QStringLiteral("Системы счисления"), QStringLiteral("Логика"),
};
const QString kCategory = QStringLiteral("Информатика");

struct Shape
{
    int classes = 40;
    int pupils = 30;
    int dates = 150;

    // Written to store.txt and compared on reuse, so a kept store is reused only with the same
    // three counts.
    QString text() const { return QStringLiteral("%1 %2 %3").arg(classes).arg(pupils).arg(dates); }
};

QString className(int c)
{
    // Four letters per grade: c = 5 gives grade 1 + 5 / 4 = 2 and the letter at index 5 % 4 = 1.
    return QString::number(1 + c / 4) + QStringLiteral("АБВГ").at(c % 4);
}

results::PupilName pupilName(int p)
{
    static const QStringList first = {QStringLiteral("Иван"), QStringLiteral("Мария"), QStringLiteral("Пётр"),
                                      QStringLiteral("Анна"), QStringLiteral("Олег"),  QStringLiteral("Дарья")};
    static const QStringList surnames = {QStringLiteral("Петров"), QStringLiteral("Соколова"),
                                         QStringLiteral("Кузнецов"), QStringLiteral("Попова"),
                                         QStringLiteral("Волков")};
    // The six first names and five surnames give 30 distinct pairs for p below 30; from p = 30 on
    // the surname gets p / 30 appended, so p = 31 gives first[1] with surnames[(31 / 6) % 5 = 0]
    // plus "1".
    const qsizetype combos = first.size() * surnames.size();
    QString surname = surnames[(p / first.size()) % surnames.size()];
    if (p >= combos)
        surname += QString::number(p / combos);
    return {first[p % first.size()], surname};
}

QString dateText(int d)
{
    // Day d after a fixed start, in the same dd.MM.yy form for the date list, the record sections
    // and treeProblem.
    return QDate(2023, 9, 1).addDays(d).toString(QStringLiteral("dd.MM.yy"));
}

// Neighbouring pupils take different topics on one date, and each date's topics shift, so a date of a
// class lists three topics and the tree differs from date to date.
int topicOf(int pupil, int date)
{
    // Date 0 gives pupils 0, 1 and 2 topics 0, 1 and 2, and date 1 gives them 1, 2 and 3; the sum
    // wraps after the eight topics.
    return (date + pupil % 3) % int(kTopicNames.size());
}
int variantOf(int pupil)
{
    // Alternates the variants 1 and 2 from pupil to pupil.
    return 1 + pupil % kVariants;
}
QString topicText(int topic)
{
    return kCategory + QStringLiteral("->") + kTopicNames[topic];
}
QString testFileName(int topic, int variant)
{
    // generate saves each test under this same name, so every record names a test that exists.
    return testfile::testFileName(testfile::makeStem({{kCategory}, kTopicNames[topic], QString::number(variant)}));
}

// One pupil's record: per date its section with one entry, then that result's block, as the intake
// leaves a record that gained one result a day.
QByteArray recordBytes(int pupil, int dates)
{
    const MarkScale scale = MarkScale::defaultScale();
    QString text;
    // About 900 characters a date, reserved so that appending a year of sections does not keep
    // reallocating.
    text.reserve(dates * 900);
    for (int d = 0; d < dates; ++d) {
        const QString date = dateText(d);
        const QString topic = topicText(topicOf(pupil, d));
        const QString variant = QString::number(variantOf(pupil));
        int right = 0;
        QStringList questions;
        QStringList answers;
        for (int k = 1; k <= kQuestions; ++k) {
            // Every fifth combination is wrong: k = 1, d = 0, pupil 3 gives 7 + 0 + 3 = 10, and 10
            // % 5 = 0, so that answer is wrong.
            const bool ok = (k * 7 + d + pupil) % 5 != 0;
            right += ok ? 1 : 0;
            questions << results::questionLine(k, ok ? QStringLiteral("100% - верно")
                                                     : QStringLiteral("Правильный ответ отсутствует!"));
            // Since 11 and 20 share no factor, k = 1 to 20 yields each question number 1 to 20
            // exactly once, but not in order.
            const int q = (k * 11 + d) % kQuestions + 1;
            answers << results::answerRecord(q, k % 3 == 0 ? QStringLiteral("Париж - верно;Лион - неправильно;")
                                                : k % 3 == 1 ? QStringLiteral("CSS;HTML;JS;")
                                                             : QStringLiteral("ответ %1").arg(d));
        }
        // Integer division: 16 right of 20 gives 80, which the default scale turns into the mark.
        const int percent = right * 100 / kQuestions;
        text += u'[' + date + QStringLiteral("]\r\ncntthm=1\r\nthema1=") + topic + QStringLiteral("\r\nvar1=") +
                variant + QStringLiteral("\r\nnftest1=") + testFileName(topicOf(pupil, d), variantOf(pupil)) +
                QStringLiteral("\r\ntrue1=") + QString::number(percent) + QStringLiteral("\r\nball1=") +
                QString::number(scale.markOf(percent)) + QStringLiteral("\r\n") +
                results::blockHeader(date, topic, variant) + QStringLiteral("\r\n");
        // All 20 question lines come first, then all 20 answer records.
        for (const QString &line : std::as_const(questions) + answers)
            text += line + QStringLiteral("\r\n");
    }
    // Encoded once per pupil; generate reuses these bytes for the same pupil in every class.
    return cp1251::encodeOrThrow(text, QStringLiteral("record"));
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile out(path);
    // No sync: generating the store only has to be fast, and a failed open or a short write
    // becomes a UserError.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
        throw UserError(QStringLiteral("cannot write ") + path);
}

void generate(const QString &root, const Shape &shape)
{
    QDir(root).mkpath(QStringLiteral("Tests"));
    // One test per topic and variant, 8 × 2 = 16 tests of 20 questions each.
    for (int t = 0; t < kTopicNames.size(); ++t) {
        for (int v = 1; v <= kVariants; ++v) {
            TTest test;
            for (int q = 1; q <= kQuestions; ++q)
                test.WriteQuestionText(q, {QStringLiteral("<P>Вопрос %1</P>").arg(q)});
            testdoc::writeQuestionCount(test, kQuestions);
            testfile::save(testfile::testsFolder(root) + u'/' + testFileName(t, v), test);
        }
    }
    // Every class holds the same records; only the names of the folders differ.
    std::vector<QByteArray> records;
    for (int p = 0; p < shape.pupils; ++p)
        records.push_back(recordBytes(p, shape.dates));
    QStringList dates;
    for (int d = 0; d < shape.dates; ++d)
        dates << dateText(d);
    // One date list, shared by every class.
    const QByteArray dateList = textfile::joinLines(dates, QStringLiteral("date.lst"));
    QDir(root).mkpath(QStringLiteral("Pupils"));
    for (int c = 0; c < shape.classes; ++c) {
        const QString folder = results::classFolder(root, className(c));
        if (!QDir().mkpath(folder))
            throw UserError(QStringLiteral("cannot create ") + folder);
        writeFile(results::dateListPath(folder), dateList);
        for (int p = 0; p < shape.pupils; ++p) {
            const results::PupilName n = pupilName(p);
            writeFile(results::recordPath(folder, n.firstName, n.surname), records[size_t(p)]);
        }
    }
    // store.txt is written last, so a generation that stopped early leaves Pupils without a
    // marker, and main refuses that store instead of reusing it.
    writeFile(root + QStringLiteral("/store.txt"), shape.text().toLatin1());
}

QStringList recordPaths(const QString &root)
{
    QStringList paths;
    // Every .ppl file under Pupils at any depth, which for a generated store is classes × pupils
    // files.
    QDirIterator it(results::pupilsFolder(root), {QStringLiteral("*.ppl")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    return paths;
}

double timeMs(const std::function<void()> &step)
{
    QElapsedTimer clock;
    clock.start();
    step();
    return double(clock.nsecsElapsed()) / 1e6;
}

// Takes its argument by value, so sorting leaves the caller's vector alone; for an even count it
// returns the upper middle.
double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// What the tree must show for the generated store; a wrong tree makes its time meaningless.
std::optional<QString> treeProblem(const QList<results::TreeClass> &tree, const Shape &shape)
{
    // Dates are compared by position, so the tree must list them in generation order.
    if (tree.size() != shape.classes)
        return QStringLiteral("%1 classes in the tree").arg(tree.size());
    for (const results::TreeClass &klass : tree) {
        if (klass.dates.size() != shape.dates)
            return QStringLiteral("class %1: %2 dates").arg(klass.name).arg(klass.dates.size());
        for (int d = 0; d < shape.dates; ++d) {
            // The expected topics of a date are the distinct topics of the class's pupils: with 30
            // pupils, pupil % 3 gives three of them, and with one pupil only one.
            QStringList expected;
            for (int p = 0; p < shape.pupils; ++p)
                if (!expected.contains(topicText(topicOf(p, d))))
                    expected << topicText(topicOf(p, d));
            // Both lists are sorted, so the order of the topics in the tree does not matter.
            std::sort(expected.begin(), expected.end());
            QStringList topics = klass.dates[d].topics;
            std::sort(topics.begin(), topics.end());
            if (klass.dates[d].date != dateText(d) || topics != expected)
                return QStringLiteral("class %1, date %2: topics %3")
                    .arg(klass.name, klass.dates[d].date, klass.dates[d].topics.join(u'|'));
        }
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The journal's tree and topic load on a big results store."));
    parser.addHelpOption();
    const QCommandLineOption classesOption(QStringLiteral("classes"), QStringLiteral("Classes (40)."),
                                           QStringLiteral("n"), QStringLiteral("40"));
    const QCommandLineOption pupilsOption(QStringLiteral("pupils"), QStringLiteral("Pupils per class (30)."),
                                          QStringLiteral("n"), QStringLiteral("30"));
    const QCommandLineOption datesOption(QStringLiteral("dates"), QStringLiteral("Dates per class (150)."),
                                         QStringLiteral("n"), QStringLiteral("150"));
    const QCommandLineOption roundsOption(QStringLiteral("rounds"), QStringLiteral("Repetitions of each timing (5)."),
                                          QStringLiteral("n"), QStringLiteral("5"));
    const QCommandLineOption keepOption(
        QStringLiteral("keep"),
        QStringLiteral("Keep the store in this folder; a store of the same counts found there is reused."),
        QStringLiteral("folder"));
    parser.addOptions({classesOption, pupilsOption, datesOption, roundsOption, keepOption});
    parser.process(app);

    Shape shape;
    // Each count must parse as a whole number and be at least 1; otherwise the run stops with exit
    // code 2, the same as for a refused store.
    bool ok[4] = {};
    shape.classes = parser.value(classesOption).toInt(&ok[0]);
    shape.pupils = parser.value(pupilsOption).toInt(&ok[1]);
    shape.dates = parser.value(datesOption).toInt(&ok[2]);
    const int rounds = parser.value(roundsOption).toInt(&ok[3]);
    if (!std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; }) || shape.classes < 1 || shape.pupils < 1 ||
        shape.dates < 1 || rounds < 1) {
        std::fprintf(stderr, "counts must be whole numbers above 0\n");
        return 2;
    }

    // The temporary folder lives until main returns and is then removed along with the store; with
    // --keep nothing is removed.
    std::optional<QTemporaryDir> temporary;
    QString root;
    if (parser.isSet(keepOption)) {
        root = QDir(parser.value(keepOption)).absolutePath();
    } else {
        temporary.emplace();
        root = temporary->path();
    }

    try {
        QFile marker(root + QStringLiteral("/store.txt"));
        // A marker means this benchmark wrote the store: the same counts reuse it, and other
        // counts stop with exit code 2.
        if (marker.open(QIODevice::ReadOnly)) {
            if (QString::fromLatin1(marker.readAll()) != shape.text()) {
                std::fprintf(stderr, "%s holds a store of other counts\n", qPrintable(root));
                return 2;
            }
            std::printf("store reused from %s\n", qPrintable(root));
        } else {
            // Pupils without a marker is either someone else's store or a generation that stopped
            // early; both are refused rather than overwritten.
            if (QDir(root + QStringLiteral("/Pupils")).exists()) {
                std::fprintf(stderr, "%s holds a store this benchmark did not write\n", qPrintable(root));
                return 2;
            }
            QElapsedTimer clock;
            clock.start();
            generate(root, shape);
            std::printf("store written in %.1f s\n", double(clock.elapsed()) / 1000);
        }

        const QStringList records = recordPaths(root);
        qint64 bytes = 0;
        // The size of the record files alone; tests and date lists are not counted.
        for (const QString &path : records)
            bytes += QFileInfo(path).size();
        std::printf("store: %d classes x %d pupils x %d dates: %lld record files, %.1f MB\n", shape.classes,
                    shape.pupils, shape.dates, qlonglong(records.size()), double(bytes) / 1e6);

        qsizetype linesRead = 0;
        const auto readAll = [&] {
            linesRead = 0;
            for (const QString &path : records)
                linesRead += textfile::readLines(path).size();
        };
        readAll(); // the page cache holds the store for every timing alike
        QList<results::TreeClass> tree;
        // The middle class, the middle date and pupil 0's topic on that date, so the load asks for
        // a topic the store holds.
        const QString klass = className(shape.classes / 2);
        const QString date = dateText(shape.dates / 2);
        const QString topic = topicText(topicOf(0, shape.dates / 2));
        journal::LoadedTopic loaded;

        // Interleaved, so a change in the machine's load touches all three alike.
        std::vector<double> baseline, opening, loading;
        for (int r = 0; r < rounds; ++r) {
            baseline.push_back(timeMs(readAll));
            opening.push_back(timeMs([&] { tree = results::storeTree(root); }));
            loading.push_back(timeMs([&] { loaded = journal::loadTopic(root, klass, date, topic); }));
        }

        // Checked after the rounds, on the tree from the last round.
        if (const std::optional<QString> problem = treeProblem(tree, shape)) {
            std::fprintf(stderr, "wrong tree: %s\n", qPrintable(*problem));
            return 1;
        }
        int expectedRows = 0;
        for (int p = 0; p < shape.pupils; ++p)
            expectedRows += topicOf(p, shape.dates / 2) == topicOf(0, shape.dates / 2) ? 1 : 0;
        // recordFiles must cover every pupil of the class, even those whose topic differs.
        if (loaded.rows.size() != expectedRows || loaded.recordFiles.size() != shape.pupils) {
            std::fprintf(stderr, "wrong topic load: %lld rows of %lld records, expected %d of %d\n",
                         qlonglong(loaded.rows.size()), qlonglong(loaded.recordFiles.size()), expectedRows,
                         shape.pupils);
            return 1;
        }

        const double base = median(baseline);
        const double treeMs = median(opening);
        std::printf("rounds: %d (medians below)\n", rounds);
        std::printf("%-50s %9.1f ms  (%lld lines)\n", "baseline: read every record file once", base,
                    qlonglong(linesRead));
        std::printf("%-50s %9.1f ms\n", "open the tree (storeTree)", treeMs);
        // The tree's median time divided by the median time of reading every record once.
        std::printf("%-50s %9.2f  (aim: within 3)\n", "ratio tree/baseline", treeMs / base);
        std::printf("%-50s %9.1f ms  (%s, %s, %lld of %lld records)\n", "load a topic (loadTopic)", median(loading),
                    qPrintable(klass), qPrintable(date), qlonglong(loaded.rows.size()),
                    qlonglong(loaded.recordFiles.size()));
        if (parser.isSet(keepOption))
            std::printf("store kept in %s\n", qPrintable(root));
    } catch (const UserError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
