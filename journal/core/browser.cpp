/*
 * Backs the journal's browsing window: it finds the journal folders, loads one class's pupils for
 * a date and topic, shows one pupil's result and changes records. loadTopic builds the LoadedTopic
 * that the other calls take, with the class folder, its record files, one row per entry of the
 * topic and the date's topic menu. switchTopic rebuilds the rows for another topic from the same
 * file list. pupilResults, setMark, removeTest and removePupil reach a record through the class
 * folder plus the row's recordFile, reading it afresh each time. removeTest and removePupil also
 * edit loaded.rows, so the list matches the files without a reload.
 */
#include "journal/core/browser.h"

#include "shared/cp1251.h"
#include "shared/ini.h"
#include "shared/lang.h"
#include "shared/record.h"
#include "shared/testfile.h"
#include "shared/usererror.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>

namespace journal {

// Compares two names by the Russian collation, case-sensitive and in numeric mode, so a name
// ending in 2 sorts before the same name ending in 10; the result is negative, zero or positive.
int compareNames(const QString &a, const QString &b)
{
    // One collator for the program: it is built once, on the GUI thread that sorts every list.
    static const QCollator collator = [] {
        QCollator c(QLocale(QLocale::Russian, QLocale::Russia));
        c.setCaseSensitivity(Qt::CaseSensitive);
        c.setNumericMode(true);
        return c;
    }();
    return collator.compare(a, b);
}
namespace {

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString recordOf(const LoadedTopic &loaded, const PupilRow &row)
{
    // The row's record lies directly in the loaded class folder.
    return loaded.classFolder + u'/' + row.recordFile;
}

// files and records must run in parallel, as readRecords leaves them. A pupil gets one row for
// each entry of the topic on the date, so two entries give two rows. A missing variant or mark
// becomes kNoVariant or kNoMark.
QList<PupilRow> rowsOf(const QStringList &files, const QList<results::Record> &records, const QString &date,
                       const QString &topic)
{
    QList<PupilRow> rows;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const results::PupilName name = results::splitRecordName(files[i]);
        for (const results::Entry &e : records[i].entriesOfTopic(date, topic))
            rows.append(PupilRow{files[i], name.surname, name.firstName, e.variant.value_or(kNoVariant),
                                 e.mark.value_or(kNoMark), e.number});
    }
    return rows;
}

// Every record of the list that can be read, and the names of those, in the same order.
QList<results::Record> readRecords(const QString &classFolder, QStringList &files)
{
    QList<results::Record> records;
    QStringList read;
    // std::as_const keeps the loop from detaching files, which is replaced after the loop.
    for (const QString &file : std::as_const(files)) {
        try {
            records.append(results::Record::read(classFolder + u'/' + file));
            read.append(file);
        } catch (const UserError &) {
            // An unreadable record lists nobody; the class's other pupils still show.
        }
    }
    // files now names only the records read, keeping it parallel to the returned list.
    files = read;
    return records;
}

// The entry a mark goes to: the one shown while it still has the topic (an entry filed since then
// does not take a mark meant for another), else the one the view finds now.
int entryFor(const results::Record &record, const QString &date, const QString &topic, int shownEntry)
{
    // The shown entry counts only while it is within 1 .. the date's entry count and its topic,
    // kNoTopic when it has none, still equals the topic.
    if (shownEntry >= 1 && shownEntry <= record.entryCount(date) &&
        record.entry(date, shownEntry).topic.value_or(results::kNoTopic) == topic)
        return shownEntry;
    // entryForView can give 0 when no entry fits; callers treat 0 as no entry.
    return record.entryForView(date, topic);
}

} // namespace

JournalPaths JournalPaths::forProgramFolder(const QString &programFolder)
{
    JournalPaths paths;
    // cleanPath drops a trailing separator first, which would otherwise leave fileName empty.
    const QFileInfo folder(QDir::cleanPath(programFolder));
    // Only the program's own folder counts: a "Pupils" higher up the path is not the journal's.
    if (folder.fileName() == u"Pupils") {
        paths.journalFolder = folder.absoluteFilePath();
        paths.root = folder.absolutePath();
    } else {
        // Otherwise the current directory is the root and the journal folder is derived from it.
        paths.root = QDir::currentPath();
        paths.journalFolder = results::pupilsFolder(paths.root);
    }
    return paths;
}

QStringList markItems(int markCountSetting)
{
    // Only the low byte of the setting is the count: 0x105 gives 5 and the list "5", "4", "3",
    // "2", "1", highest first; a count of 0 gives an empty list.
    const int count = markCountSetting & 0xFF;
    QStringList items;
    for (int mark = count; mark >= 1; --mark)
        items.append(QString::number(mark));
    return items;
}

LoadedTopic loadTopic(const QString &root, const QString &klass, const QString &date, const QString &topic)
{
    LoadedTopic loaded;
    loaded.klass = klass;
    loaded.date = date;
    loaded.topic = topic;
    loaded.classFolder = results::listedClassFolder(root, klass);
    // A missing class folder is an error here; an unreadable record only leaves its pupil out.
    if (!QFileInfo(loaded.classFolder).isDir())
        throw UserError(LangText(QStringLiteral("msgNoClassFolder"), QStringLiteral("Папка класса не найдена: %1"))
                            .arg(native(loaded.classFolder)));
    // recordFiles keeps every file found, unreadable ones too, while rows and topicMenu come only
    // from the records that were read.
    loaded.recordFiles = results::recordFiles(loaded.classFolder);
    QStringList files = loaded.recordFiles;
    const QList<results::Record> records = readRecords(loaded.classFolder, files);
    loaded.rows = rowsOf(files, records, date, topic);
    loaded.topicMenu = results::topicsOnDate(records, date);
    return loaded;
}

// The date, the topic menu and recordFiles stay as loaded; only the rows and the topic change.
void switchTopic(LoadedTopic &loaded, const QString &topic)
{
    QStringList files;
    // Records removed since the load are gone from the list, not errors.
    for (const QString &file : std::as_const(loaded.recordFiles))
        if (QFileInfo::exists(loaded.classFolder + u'/' + file))
            files.append(file);
    const QList<results::Record> records = readRecords(loaded.classFolder, files);
    loaded.rows = rowsOf(files, records, loaded.date, topic);
    loaded.topic = topic;
}

PupilResults pupilResults(const QString &root, const LoadedTopic &loaded, const PupilRow &row)
{
    const QString path = recordOf(loaded, row);
    if (!QFileInfo::exists(path))
        throw UserError(LangText(QStringLiteral("msgNoPupilRecord"), QStringLiteral("Запись ученика не найдена: %1"))
                            .arg(native(path)));
    // The entry shown is the one entryForView picks for the loaded date and topic, not the row's
    // own entry number.
    const results::Record record = results::Record::read(path);

    PupilResults out;
    out.entry = record.entryForView(loaded.date, loaded.topic);
    if (out.entry == 0) {
        out.problems.append(LangText(QStringLiteral("msgNoEntries"), QStringLiteral("У ученика нет результатов за %1"))
                                .arg(loaded.date));
        return out;
    }
    const results::Entry entry = record.entry(loaded.date, out.entry);
    // A missing percentage still lets the test file be checked before returning; a percentage that
    // is no number from 0 to 100 is reported, but the block is still read.
    if (!entry.percent)
        out.problems.append(LangText(QStringLiteral("msgNoResult"),
                                     QStringLiteral("Тест записан без результата: процентов и ответов нет")));
    else if (const std::optional<int> p = results::percentage(*entry.percent))
        out.percent = *p;
    else
        out.problems.append(
            LangText(QStringLiteral("msgBadPercent"), QStringLiteral("Процент \"%1\" не является числом от 0 до 100"))
                .arg(*entry.percent));

    // The question count comes from the test; without it the block's own length tells it.
    std::optional<int> n;
    try {
        // testPath can throw for an unusable file name; that is caught below and reported like a
        // missing file.
        out.testPath = results::testPath(root, entry.testFile.value_or(QString()));
        if (!QFileInfo(out.testPath).isFile()) {
            out.testMissing = true;
            out.problems.append(LangText(QStringLiteral("msgNoTestFile"), QStringLiteral("Файл теста не найден: %1"))
                                    .arg(native(out.testPath)));
        } else {
            n = results::blockQuestionCount(testfile::load(out.testPath));
        }
    } catch (const UserError &e) {
        out.testMissing = true;
        out.problems.append(e.message());
    }
    // Without a percentage the entry has no answers to look for.
    if (!entry.percent)
        return out;

    // The header uses the entry's own topic and variant, falling back to the loaded topic and the
    // row's variant.
    const QString header =
        results::blockHeader(loaded.date, entry.topic.value_or(loaded.topic), entry.variant.value_or(row.variant));
    // What the record holds is shown, however little; what it lacks is named.
    const results::BlockReading block = record.readBlock(header, n, results::BlockSearch::LastContaining);
    if (!block.found) {
        out.problems.append(
            LangText(QStringLiteral("msgNoBlock"), QStringLiteral("Ответы ученика не найдены в записи: нет строки %1"))
                .arg(header));
        return out;
    }
    for (const QString &line : block.questionLines) {
        const results::QuestionCells cells = results::splitQuestionLine(line);
        out.rows.append({cells.number, cells.result});
    }
    out.answerRecords = block.answerRecords;
    // The block should hold two lines per question: for 10 questions and 17 lines the message
    // reads 17 of 20. A short block is reported in place of any extra lines.
    if (block.missingLines() > 0)
        out.problems.append(LangText(QStringLiteral("msgShortBlock"),
                                     QStringLiteral("Ответы записаны не полностью: в записи %1 строк из %2"))
                                .arg(block.lineCount)
                                .arg(2 * block.questionCount));
    else if (block.extraLines() > 0)
        out.problems.append(
            LangText(QStringLiteral("msgLongBlock"), QStringLiteral("После ответов в записи ещё строк: %1"))
                .arg(block.extraLines()));
    return out;
}

// Throws UserError on the first rule the mark breaks, checked in this order: blank after trimming,
// a line break, a section opener, more than kMaxMarkLength characters, a character the journal's
// cp1251 encoding lacks.
void checkMark(const QString &mark)
{
    const auto refuse = [&](const QString &why) {
        // The message quotes at most kMaxMarkLength characters of the mark.
        throw UserError(LangText(QStringLiteral("msgMarkRefused"), QStringLiteral("Оценка \"%1\" не записана: %2"))
                            .arg(mark.left(kMaxMarkLength), why));
    };
    if (mark.trimmed().isEmpty())
        refuse(LangText(QStringLiteral("msgMarkEmpty"), QStringLiteral("она пуста")));
    if (mark.contains(u'\r') || mark.contains(u'\n'))
        refuse(LangText(QStringLiteral("msgMarkLineBreak"), QStringLiteral("в ней перевод строки")));
    if (opensSection(mark))
        refuse(LangText(QStringLiteral("msgMarkBracket"), QStringLiteral("она начинается с \"[\"")));
    if (mark.size() > kMaxMarkLength)
        refuse(LangText(QStringLiteral("msgMarkLong"), QStringLiteral("она длиннее %1 знаков")).arg(kMaxMarkLength));
    if (cp1251::firstUnencodable(mark) >= 0)
        refuse(LangText(QStringLiteral("msgMarkCodePage"),
                        QStringLiteral("в ней есть знаки, которых нет в кодировке журнала")));
}

int setMark(const LoadedTopic &loaded, const PupilRow &row, const QString &mark, int shownEntry, int lockWaitMs)
{
    // The mark is checked before the record is touched.
    checkMark(mark);
    const QString path = recordOf(loaded, row);
    int written = 0;
    results::changeRecord(
        path,
        [&](results::Record &record) {
            // The record can be removed between the load and the write, so its existence is
            // checked again inside the change.
            if (!QFileInfo::exists(path))
                throw UserError(
                    LangText(QStringLiteral("msgNoPupilRecord"), QStringLiteral("Запись ученика не найдена: %1"))
                        .arg(native(path)));
            // Returns the entry number written, or 0 when no entry of the date has the topic; the
            // callback then returns false.
            written = entryFor(record, loaded.date, loaded.topic, shownEntry);
            if (written > 0)
                record.setMark(loaded.date, written, mark);
            return written > 0;
        },
        lockWaitMs);
    return written;
}

DateRemoval removeEmptyDate(const QString &root, const QString &klass, const QString &date)
{
    const QString folder = results::listedClassFolder(root, klass);
    // A date not in the class's date list gives NotListed; otherwise results::removeEmptyDate
    // decides between Removed and HasResults.
    if (!results::readDates(folder).contains(date))
        return DateRemoval::NotListed;
    return results::removeEmptyDate(folder, date) ? DateRemoval::Removed : DateRemoval::HasResults;
}

ClassContents classContents(const QString &root, const QString &klass)
{
    const QString folder = results::listedClassFolder(root, klass);
    ClassContents contents;
    contents.dates = int(results::readDates(folder).size());
    // Hidden and system entries are listed too, so they are counted among the others.
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        // The date list and lock files are left out of every count; the ".lock" test is
        // case-sensitive, the record and card tests are not.
        if (name == u"date.lst" || name.endsWith(QStringLiteral(".lock")))
            continue;
        // Only files count as records or cards: a folder named "x.ppl" is counted among the
        // others.
        if (entry.isFile() && name.endsWith(QStringLiteral(".ppl"), Qt::CaseInsensitive))
            ++contents.records;
        else if (entry.isFile() && name.endsWith(QStringLiteral(".ipc"), Qt::CaseInsensitive))
            ++contents.cards;
        else
            ++contents.others;
    }
    return contents;
}

bool removeTest(LoadedTopic &loaded, const PupilRow &row)
{
    // When the entry is not removed, loaded.rows stays as it was.
    if (!results::removeEntry(recordOf(loaded, row), loaded.date, row.entry, loaded.topic))
        return false;
    QList<PupilRow> rows;
    for (PupilRow r : std::as_const(loaded.rows)) {
        if (r == row)
            continue;
        // Later entries of the same record move down by one, so removing entry 2 turns a row's
        // entry 3 into 2 and the rows still point at the right entries.
        if (r.recordFile == row.recordFile && r.entry > row.entry)
            --r.entry;
        rows.append(r);
    }
    loaded.rows = rows;
    return true;
}

void removePupil(LoadedTopic &loaded, const PupilRow &row)
{
    results::removeRecord(recordOf(loaded, row));
    // Every row of the pupil's record goes, one per entry of the topic.
    loaded.rows.removeIf([&](const PupilRow &r) { return r.recordFile == row.recordFile; });
}

bool removeLoadedClass(const QString &root, const LoadedTopic &loaded)
{
    // No class loaded means nothing is removed.
    if (loaded.klass.isEmpty())
        return false;
    const QString folder = results::listedClassFolder(root, loaded.klass);
    // The intake files under the date list's lock: a result being filed is in before the folder goes.
    const results::RecordLock filing(results::dateListPath(folder));
    results::removeClass(root, loaded.klass);
    return true;
}

} // namespace journal
