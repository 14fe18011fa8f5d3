/*
 * Turns a received result file into an entry of a pupil's record in the results store and, when
 * that fails, moves the file aside into an Unfiled folder. fileResult first validates every text,
 * then reads the received file before touching the record. It then builds the whole change in
 * memory under the record lock and writes it back. Any UserError or std::exception becomes the
 * outcome's error, and keepUnfiled then moves the file aside.
 */
#include "intake.h"

#include "shared/cp1251.h"
#include "shared/ini.h"
#include "shared/lang.h"
#include "shared/safename.h"
#include "shared/textfile.h"
#include "shared/usererror.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace server {
namespace {

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// A text that goes into the record must fit on one line in the record's code page.
void checkRecordText(const QString &text)
{
    // The text is rejected for a carriage return, a line feed, or a non-negative position from
    // firstUnencodable.
    if (text.contains(u'\r') || text.contains(u'\n') || cp1251::firstUnencodable(text) >= 0)
        throw UserError(
            LangText(QStringLiteral("msgIntakeBadField"), QStringLiteral("Недопустимый текст для журнала:")) +
            QStringLiteral(" \"") + text + u'"');
}

// Lines that would read as a section header would split the block and could pose as a date section.
bool safeBlockLines(const QStringList &lines)
{
    return std::none_of(lines.cbegin(), lines.cend(),
                        [](const QString &line) { return line.trimmed().startsWith(u'['); });
}

} // namespace

QString topicText(const QString &testFileName)
{
    QString topic = QFileInfo(testFileName).fileName();
    topic.replace(QStringLiteral("&&"), QStringLiteral("->"));
    if (topic.endsWith(QStringLiteral(".tst"), Qt::CaseInsensitive))
        topic.chop(4);
    // Example: "Alg(2)x.tst" becomes "Alg(2)x", with "(" at 3 and ")" at 5, so remove(3, 6) cuts
    // to the end and leaves "Alg". Without any ")" the count is -1 + 1 = 0, and nothing is
    // removed.
    const qsizetype open = topic.indexOf(u'(');
    if (open >= 0)
        topic.remove(open, topic.indexOf(u')') + 1);
    return topic;
}

QString keepUnfiled(const QString &root, const QString &file)
{
    const QString folder = root + QStringLiteral("/Unfiled");
    if (!QDir().mkpath(folder))
        throw UserError(LangText(QStringLiteral("msgNoCrDir"), QStringLiteral("Невозможно создать папку")) + u' ' +
                        native(folder));
    const QFileInfo info(file);
    QString target = folder + u'/' + info.fileName();
    // Taken names are numbered from 2, so "a.b.rst" becomes "a.b (2).rst", then "a.b (3).rst";
    // only the last suffix is split off.
    for (int k = 2; QFileInfo::exists(target); ++k) {
        const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
        target = folder + u'/' + info.completeBaseName() + QStringLiteral(" (%1)").arg(k) + suffix;
    }
    // A failed rename throws, and fileResult then reports the file where it still lies.
    if (!QFile::rename(file, target))
        throw UserError(
            LangText(QStringLiteral("msgIntakeNotKept"), QStringLiteral("Не удаётся переместить файл результата")) +
            QStringLiteral(" \"%1\" -> \"%2\"").arg(native(file), native(target)));
    return target;
}

IntakeOutcome fileResult(const IntakeRequest &request)
{
    IntakeOutcome out;
    const QString classFolder = results::classFolder(request.root, request.klass);
    const QString who = request.firstName.trimmed() + u' ' + request.surname.trimmed();
    // This is checked once, and it decides both whether a result is written and, after an error,
    // whether there is a file to keep aside.
    const bool received = QFileInfo::exists(request.receivedFile);
    try {
        const QString testFile = QFileInfo(request.testFileName).fileName();
        // An empty bare name means the pupil's test is no longer loaded.
        if (testFile.isEmpty())
            throw UserError(LangText(QStringLiteral("msgIntakeNoTest"),
                                     QStringLiteral("Тест этого варианта больше не загружен, результат не занесён:")) +
                            u' ' + who + QStringLiteral(", ") + request.variant.trimmed());
        const QString topic = topicText(testFile);
        const QString variant = request.variant.trimmed();
        if (request.recordDate.trimmed().isEmpty())
            throw UserError(LangText(QStringLiteral("msgIntakeNoDate"), QStringLiteral("Не задана дата записи")));
        // All texts are checked before any folder or record is created, so a bad text changes
        // nothing on disk.
        for (const QString &text : {request.recordDate, topic, variant, testFile})
            checkRecordText(text);

        if (!results::createClassFolder(request.root, request.klass))
            throw UserError(LangText(QStringLiteral("msgNoCrDir"), QStringLiteral("Невозможно создать папку")) + u' ' +
                            native(classFolder));
        results::addDate(classFolder, request.recordDate, request.lockWaitMs);

        // Read before the record changes, so an unreadable file leaves the record as it was.
        const QStringList lines = received ? textfile::readLines(request.receivedFile) : QStringList();
        const QString firstLine = lines.value(0);
        // A first line that is no percentage gives no value, and the entry is then written with
        // true<n> only.
        const std::optional<int> percent = results::percentage(firstLine);
        const QStringList blockLines = lines.mid(1);

        const QString record = results::recordPath(classFolder, request.firstName, request.surname);
        // The lock lives until the try block is left, so the read, the entry count and every write
        // below happen under it.
        const results::RecordLock lock(record, request.lockWaitMs);
        // The whole change is made on the record's lines and written back once, atomically.
        QStringList recordLines = QFileInfo::exists(record) ? textfile::readLines(record) : QStringList();
        const auto put = [&](const QString &key, const QString &value) {
            IniFile::writeInto(recordLines, request.recordDate, key, value, record);
        };
        const QString &date = request.recordDate;
        // Entries are numbered per date: with two already under the date, n is 3, cntthm becomes
        // 3, and thema3, var3 and nftest3 are set.
        const int n = results::entryCount(IniSnapshot::fromLines(recordLines), date) + 1;
        put(QStringLiteral("cntthm"), QString::number(n));
        put(QStringLiteral("thema%1").arg(n), topic);
        put(QStringLiteral("var%1").arg(n), variant);
        put(QStringLiteral("nftest%1").arg(n), testFile);
        out.entry = n;

        // A missing received file still files the test, without true and ball, and leaves nothing
        // to delete or keep.
        if (!received) {
            textfile::writeLines(record, recordLines);
            out.filed = true;
            out.logLines.append(LangText(QStringLiteral("msgIntakeNoResult"),
                                         QStringLiteral("Файл результата не найден, тест записан без результата:")) +
                                u' ' + native(request.receivedFile));
            return out;
        }
        put(QStringLiteral("true%1").arg(n), firstLine);
        // The record keeps true<n> as it stands. The throw then sends the received file to
        // Unfiled, and the outcome keeps the entry number but no mark.
        if (!percent) {
            textfile::writeLines(record, recordLines);
            throw UserError(
                LangText(QStringLiteral("msgIntakeBadPercent"),
                         QStringLiteral("Первая строка файла результата не является процентом от 0 до 100:")) +
                QStringLiteral(" \"") + firstLine + u'"');
        }
        out.mark = QString::number(request.scale.markOf(*percent));
        put(QStringLiteral("ball%1").arg(n), out.mark);
        // Here ball<n> is already among the lines written, but the block is left out.
        if (!safeBlockLines(blockLines)) {
            textfile::writeLines(record, recordLines);
            throw UserError(LangText(QStringLiteral("msgIntakeBadLines"),
                                     QStringLiteral("Строки ответов в файле результата начинаются с \"[\" и не "
                                                    "занесены в журнал")));
        }
        // The block, a header followed by the answer lines after the first, is appended after the
        // record's lines in one write.
        textfile::writeLines(record,
                             recordLines + QStringList{results::blockHeader(date, topic, variant)} + blockLines);
        out.filed = true;
        out.logLines.append(LangText(QStringLiteral("msgIntakeFiled"), QStringLiteral("Результат занесён в журнал:")) +
                            u' ' + safename::storeName(request.klass) + QStringLiteral(", ") + who +
                            QStringLiteral(", ") + topic + QStringLiteral(", ") +
                            LangText(QStringLiteral("msgIntakeMark"), QStringLiteral("оценка")) + u' ' + out.mark);
        // A failed deletion only adds a log line, and the result still counts as filed.
        if (!QFile::remove(request.receivedFile))
            out.logLines.append(LangText(QStringLiteral("msgIntakeNotDeleted"),
                                         QStringLiteral("Не удаётся удалить принятый файл результата:")) +
                                u' ' + native(request.receivedFile));
        return out;
    } catch (const UserError &e) {
        out.error = e.message();
    } catch (const std::exception &e) {
        out.error = QString::fromLocal8Bit(e.what());
    }

    out.logLines.append(out.error);
    // Only a received file still on disk is moved. If the move fails, keptAt names its current
    // path and the move's error is logged as well.
    if (received && QFileInfo::exists(request.receivedFile)) {
        try {
            out.keptAt = keepUnfiled(request.root, request.receivedFile);
        } catch (const UserError &e) {
            out.keptAt = request.receivedFile;
            out.logLines.append(e.message());
        }
        out.logLines.append(LangText(QStringLiteral("msgIntakeKept"), QStringLiteral("Файл результата сохранён:")) +
                            u' ' + native(out.keptAt));
    }
    return out;
}

} // namespace server
