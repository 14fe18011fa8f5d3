/*
 * Implements the pupil store on disk. It builds paths to classes, records, cards, photos, tests
 * and result files under the root's Pupils folder. It provides per-file locks that nest within one
 * thread, and keeps the class date list. It reads and changes record entries, finds result blocks,
 * and assembles the server's review of a date's last entry. It also lists classes for the tree,
 * reads and writes pupil cards, and handles the result file format. Record, date list and card
 * changes take a RecordLock on their file before reading it, then write the file back whole.
 */
#include "results.h"

#include "record.h"

#include "cp1251.h"
#include "safename.h"
#include "testdoc.h"
#include "testfile.h"
#include "textfile.h"
#include "usererror.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>
#include <QThread>

#include <algorithm>
#include <map>

namespace results {
namespace {

// Record keys; each entry key gets its number appended, as in true2. kCardSection is the one
// section of a pupil card.
const QString kCount = QStringLiteral("cntthm");
const QString kTopic = QStringLiteral("thema");
const QString kVariant = QStringLiteral("var");
const QString kTestFile = QStringLiteral("nftest");
const QString kPercent = QStringLiteral("true");
const QString kMark = QStringLiteral("ball");
const QString kCardSection = QStringLiteral("info");

QString numbered(const QString &key, int number)
{
    return key + QString::number(number);
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Tells a missing key (nullopt) apart from a key that is present but empty.
std::optional<QString> optionalValue(const IniSnapshot &ini, const QString &section, const QString &key)
{
    if (!ini.contains(section, key))
        return std::nullopt;
    return ini.value(section, key);
}

QString pupilFile(const QString &classFolder, const QString &firstName, const QString &surname, const char *extension)
{
    // Record-style names put the first name before the surname; resultFileName puts them the other
    // way round.
    return classFolder + u'/' + safename::storeName(firstName) + u' ' + safename::storeName(surname) +
           QString::fromLatin1(extension);
}

// Held locks of this process, so that a caller holding a record's lock can call the store's functions on it.
struct HeldLock
{
    std::unique_ptr<QLockFile> file;
    int depth = 0;
};

QMutex &heldLocksMutex()
{
    // A function-local static, so the mutex exists before any lock is first taken.
    static QMutex mutex;
    return mutex;
}

std::map<QString, HeldLock> &heldLocks()
{
    static std::map<QString, HeldLock> locks;
    return locks;
}

QString threadKey(const QString &lockPath)
{
    // The thread id is part of the key, so only the same thread re-enters a held lock; another
    // thread makes its own QLockFile attempt.
    return lockPath + u'\n' + QString::number(quintptr(QThread::currentThreadId()));
}

void removeTree(const QString &path, const QString &shownName)
{
    const QFileInfo info(path);
    // The top folder must be a real folder; a symbolic link inside it is removed as an entry, not
    // followed.
    if (!info.isDir() || info.isSymLink())
        throw UserError(QStringLiteral("Error -> Not dir: ") + shownName);
    QDir dir(path);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir() && !entry.isSymLink())
            removeTree(entry.filePath(), entry.fileName());
        else if (!QFile::remove(entry.filePath()))
            throw UserError(QStringLiteral("Error -> Not delete file: ") + entry.fileName());
    }
    if (!QDir().rmdir(path))
        throw UserError(QStringLiteral("Не удаётся удалить папку \"%1\"").arg(native(path)));
}

EntryResults resultsOf(const QString &root, const Record &record, const QString &date, int entry,
                       const QString &variant, BlockSearch search)
{
    EntryResults out;
    // Entry 0 (a date with no entries) gives an empty result with no test loaded.
    if (entry <= 0)
        return out;
    out.entry = entry;
    out.values = record.entry(date, entry);
    out.testPath = testPath(root, out.values.testFile.value_or(QString()));
    // The question count comes from the test file named by nftest, as the test now stands.
    out.questionCount = blockQuestionCount(testfile::load(out.testPath));
    const QString header = blockHeader(date, out.values.topic.value_or(QString()), variant);
    // The header joins the entry's topic with the variant passed in, not the entry's var key; the
    // block is kept only when whole.
    out.block = record.readBlock(header, out.questionCount, search).whole();
    return out;
}

} // namespace

// --- paths -------------------------------------------------------------------------------------

QString pupilsFolder(const QString &root)
{
    return root + QStringLiteral("/Pupils");
}

QString classFolder(const QString &root, const QString &klass)
{
    return pupilsFolder(root) + u'/' + safename::classStoreName(klass);
}

QString listedClassFolder(const QString &root, const QString &name)
{
    // A listed name is refused when it is not a bare file name or holds a dot, the same dot rule
    // listClasses uses when it lists folders.
    if (!safename::bareFileName(name) || name.contains(u'.'))
        throw UserError(QStringLiteral("Недопустимое имя класса \"%1\"").arg(name));
    return pupilsFolder(root) + u'/' + name;
}

QString dateListPath(const QString &classFolder)
{
    return classFolder + QStringLiteral("/date.lst");
}

QString recordPath(const QString &classFolder, const QString &firstName, const QString &surname)
{
    return pupilFile(classFolder, firstName, surname, ".ppl");
}

namespace {

QString withExtension(const QString &path, const char *extension)
{
    const QFileInfo info(path);
    // completeBaseName drops only the last suffix: "Ann Lee.ppl" becomes "Ann Lee.ipc".
    return info.path() + u'/' + info.completeBaseName() + QString::fromLatin1(extension);
}

} // namespace

QString cardPathOf(const QString &recordPath)
{
    return withExtension(recordPath, ".ipc");
}

QString photoPathOf(const QString &recordPath)
{
    return withExtension(recordPath, ".bmp");
}

QString resultFileName(const QString &firstName, const QString &surname)
{
    return safename::storeName(surname) + u' ' + safename::storeName(firstName) + QStringLiteral(".rst");
}

QString testPath(const QString &root, const QString &testFileName)
{
    // Only a bare file name is accepted, so the path stays inside the tests folder.
    if (!safename::bareFileName(testFileName))
        throw UserError(QStringLiteral("Недопустимое имя файла теста \"%1\"").arg(testFileName));
    return testfile::testsFolder(root) + u'/' + testFileName;
}

PupilName splitRecordName(const QString &fileName)
{
    // The last dot ends the name, and the first blank splits it: "Ann Mary Lee.ppl" gives Ann and
    // "Mary Lee", while "Lee.ppl" gives surname Lee.
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString base = dot >= 0 ? fileName.left(dot) : fileName;
    const qsizetype blank = base.indexOf(u' ');
    // A name without a blank is all surname, as the journal's list shows it.
    if (blank < 0)
        return {QString(), base};
    return {base.left(blank), base.mid(blank + 1)};
}

bool createClassFolder(const QString &root, const QString &klass)
{
    // An existing folder counts as success; the Pupils folder itself is never created here.
    if (QFileInfo(classFolder(root, klass)).isDir())
        return true;
    const QDir pupils(pupilsFolder(root));
    return pupils.exists() && pupils.mkdir(safename::classStoreName(klass));
}

// --- locking -----------------------------------------------------------------------------------

QString RecordLock::lockFilePath(const QString &file)
{
    // The absolute path makes a relative and an absolute name of one file share the same lock file
    // and held-lock key.
    return QFileInfo(file).absoluteFilePath() + QStringLiteral(".lock");
}

RecordLock::RecordLock(const QString &file, int waitMs)
{
    const QString lockPath = lockFilePath(file);
    const QString key = threadKey(lockPath);
    {
        QMutexLocker guard(&heldLocksMutex());
        // Re-entry by the same thread only deepens the count; no second QLockFile is made.
        auto it = heldLocks().find(key);
        if (it != heldLocks().end()) {
            ++it->second.depth;
            m_key = key;
            return;
        }
    }
    auto lock = std::make_unique<QLockFile>(lockPath);
    // kLockStaleMs lets QLockFile treat the lock of a holder that stopped long ago as stale.
    lock->setStaleLockTime(kLockStaleMs);
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // A program killed between creating its lock file and writing its name into it leaves an
        // empty file that names no process to check; once it is clearly old it is taken as
        // abandoned, instead of keeping every writer out until the lock's stale time.
        // The same holds for the guard file QLockFile takes while it removes a stale lock: an empty
        // one would keep the dead holder's lock in place for its whole stale time.
        for (const QString &path : {lockPath, lockPath + QStringLiteral(".rmlock")})
            if (const QFileInfo info(path);
                info.isFile() && info.size() == 0 &&
                info.lastModified().msecsTo(QDateTime::currentDateTime()) > kEmptyLockStaleMs)
                QFile::remove(path);
        // Each round waits at most 250 ms, so empty lock files are checked again between attempts.
        const int left = std::max(0, waitMs - int(clock.elapsed()));
        if (lock->tryLock(std::min(left, 250)))
            break;
        // Any failure other than the file being held, such as no right to create it, ends the wait
        // at once.
        if (lock->error() != QLockFile::LockFailedError)
            throw UserError(QStringLiteral("Не удаётся создать файл блокировки \"%1\"").arg(native(lockPath)));
        // Worked case: with waitMs 1000, a round starting after 750 ms has left at or below 250,
        // and its failure ends the wait. With waitMs 0 there is one attempt.
        if (left <= 250)
            throw UserError(QStringLiteral("Файл \"%1\" занят другой программой. Повторите позже.").arg(native(file)));
    }
    QMutexLocker guard(&heldLocksMutex());
    // Registered only after the file lock is had, so a throw above leaves no entry behind.
    heldLocks().emplace(key, HeldLock{std::move(lock), 1});
    m_key = key;
}

RecordLock::~RecordLock()
{
    QMutexLocker guard(&heldLocksMutex());
    auto it = heldLocks().find(m_key);
    // A nested RecordLock going out of scope only lowers the depth; the outermost one releases the
    // file.
    if (it != heldLocks().end() && --it->second.depth == 0)
        heldLocks().erase(it); // the QLockFile's destructor removes the lock file
}

// --- date list ---------------------------------------------------------------------------------

QStringList readDates(const QString &classFolder)
{
    const QString path = dateListPath(classFolder);
    // A class without date.lst has no dates.
    return QFileInfo::exists(path) ? textfile::readLines(path) : QStringList();
}

bool addDate(const QString &classFolder, const QString &date, int lockWaitMs, textfile::PendingFolders *pending)
{
    // The date list's own lock serialises writers of the list.
    const RecordLock lock(dateListPath(classFolder), lockWaitMs);
    QStringList dates = readDates(classFolder);
    // Dates are compared ignoring case, so one already listed in other letter case is not added
    // twice.
    const bool listed = std::any_of(dates.cbegin(), dates.cend(),
                                    [&](const QString &line) { return cp1251::equalsIgnoreCase(line, date); });
    if (listed)
        return false;
    dates.append(date);
    textfile::writeLines(dateListPath(classFolder), dates, pending);
    return true;
}

bool removeEmptyDate(const QString &classFolder, const QString &date)
{
    const RecordLock lock(dateListPath(classFolder));
    // Any record still holding an entry for the date keeps it listed.
    for (const QString &file : recordFiles(classFolder))
        if (Record::read(classFolder + u'/' + file).entryCount(date) > 0)
            return false;
    QStringList dates = readDates(classFolder);
    // removeAll compares exactly and drops every equal line; a date not listed gives false and no
    // write.
    if (dates.removeAll(date) == 0)
        return false;
    textfile::writeLines(dateListPath(classFolder), dates);
    return true;
}

// --- entries -----------------------------------------------------------------------------------

std::optional<int> wholeNumber(const QString &text)
{
    bool ok = false;
    // Surrounding blanks are allowed: " 42 " gives 42, while "4.5" and an empty text give nullopt.
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

std::optional<int> percentage(const QString &text)
{
    const std::optional<int> value = wholeNumber(text);
    // Only whole numbers 0..100 count as percentages; "101" gives nullopt.
    if (!value || *value < 0 || *value > 100)
        return std::nullopt;
    return value;
}

int Entry::percentOr0() const
{
    // A missing or non-numeric true key gives 0; the range is not checked here.
    return wholeNumber(percent.value_or(QString())).value_or(0);
}

int entryCount(const IniSnapshot &record, const QString &date)
{
    // A missing, non-numeric or negative cntthm gives 0.
    return std::max(0, wholeNumber(record.value(date, kCount)).value_or(0));
}

Entry readEntry(const IniSnapshot &record, const QString &date, int number)
{
    // Each key is read on its own; a number above cntthm simply gives an entry with no values.
    Entry entry;
    entry.number = number;
    entry.topic = optionalValue(record, date, numbered(kTopic, number));
    entry.variant = optionalValue(record, date, numbered(kVariant, number));
    entry.testFile = optionalValue(record, date, numbered(kTestFile, number));
    entry.percent = optionalValue(record, date, numbered(kPercent, number));
    entry.mark = optionalValue(record, date, numbered(kMark, number));
    return entry;
}

QList<Entry> readEntries(const IniSnapshot &record, const QString &date)
{
    QList<Entry> entries;
    const int count = entryCount(record, date);
    for (int i = 1; i <= count; ++i)
        entries.append(readEntry(record, date, i));
    return entries;
}

int entryForView(const IniSnapshot &record, const QString &date, const QString &topic)
{
    const int count = entryCount(record, date);
    // Searches from the last entry down; a missing thema compares as kNoTopic.
    for (int i = count; i >= 1; --i)
        if (record.value(date, numbered(kTopic, i), kNoTopic) == topic)
            return i;
    // No matching topic falls back to the last entry, or 0 when the date has none.
    return count;
}

int setMark(const QString &recordPath, const QString &date, const QString &topic, const QString &mark)
{
    int entry = 0;
    // Returning false when the date has no entries makes changeRecord skip the write. Through
    // entryForView's fallback, an unmatched topic marks the last entry.
    changeRecord(recordPath, [&](Record &record) {
        entry = record.entryForView(date, topic);
        if (entry > 0)
            record.setMark(date, entry, mark);
        return entry > 0;
    });
    return entry;
}

bool removeEntry(const QString &recordPath, const QString &date, int entry, const QString &topic)
{
    return changeRecord(recordPath, [&](Record &record) { return record.removeEntry(date, entry, topic); });
}

bool removeRecord(const QString &recordPath)
{
    // Taken before the existence check, so a writer holding the record's lock finishes before the
    // file goes.
    const RecordLock lock(recordPath);
    if (!QFileInfo::exists(recordPath))
        return false;
    if (!QFile::remove(recordPath))
        throw UserError(QStringLiteral("Не удаётся удалить файл \"%1\"").arg(native(recordPath)));
    return true;
}

void removeClass(const QString &root, const QString &klass)
{
    // listedClassFolder rejects names that would reach outside the Pupils folder before anything
    // is deleted.
    const QString folder = listedClassFolder(root, klass);
    removeTree(folder, native(folder));
}

// --- result blocks -----------------------------------------------------------------------------

QString blockHeader(const QString &date, const QString &topic, const QString &variant)
{
    // blockHeader("d", "t", "v") gives "[d&t&v]".
    return u'[' + date + u'&' + topic + u'&' + variant + u']';
}

qsizetype findBlockForView(const QStringList &recordLines, const QString &header)
{
    // Takes the last line containing the header anywhere in it, so the newest block of a repeated
    // header wins.
    for (qsizetype i = recordLines.size() - 1; i >= 0; --i)
        if (recordLines[i].contains(header))
            return i;
    return -1;
}

qsizetype findBlockForReview(const QStringList &recordLines, const QString &header)
{
    // Takes the first line equal to the header, letter case ignored through cp1251.
    for (qsizetype i = 0; i < recordLines.size(); ++i)
        if (cp1251::equalsIgnoreCase(recordLines[i], header))
            return i;
    return -1;
}

int blockQuestionCount(const TTest &test)
{
    return testdoc::questionsAsked(test, testdoc::AskedCount::AsStored);
}

std::optional<ResultBlock> blockAt(const QStringList &recordLines, qsizetype headerIndex, int n)
{
    // A block needs exactly 2n lines after the header and none opening a section; n = 0 gives an
    // empty block.
    if (headerIndex < 0 || headerIndex >= recordLines.size() || n < 0)
        return std::nullopt;
    const qsizetype first = headerIndex + 1;
    if (recordLines.size() - first < 2 * qsizetype(n))
        return std::nullopt;
    const QStringList lines = recordLines.mid(first, 2 * qsizetype(n));
    if (std::any_of(lines.cbegin(), lines.cend(), opensSection))
        return std::nullopt;
    return ResultBlock{lines.mid(0, n), lines.mid(n)};
}

QuestionCells splitQuestionLine(const QString &line)
{
    // "№2&ok" gives "№2" and "ok"; a line without & is all result.
    const qsizetype amp = line.indexOf(u'&');
    if (amp < 0)
        return {QString(), line};
    return {line.left(amp), line.mid(amp + 1)};
}

std::optional<AnswerCells> splitAnswerRecord(const QString &record)
{
    const qsizetype semicolon = record.indexOf(u';');
    // "3;B" gives 3 and "B", "3" gives 3 and an empty answer, and "x;B" gives nullopt.
    const std::optional<int> question = wholeNumber(semicolon >= 0 ? record.left(semicolon) : record);
    if (!question)
        return std::nullopt;
    return AnswerCells{*question, semicolon >= 0 ? record.mid(semicolon + 1) : QString()};
}

EntryResults serverReview(const QString &root, const QString &recordPath, const QString &date, const QString &variant)
{
    const Record record = Record::read(recordPath);
    // The review always looks at the date's last entry, with the variant trimmed of blanks.
    return resultsOf(root, record, date, record.entryCount(date), variant.trimmed(),
                     BlockSearch::FirstEqualIgnoringCase);
}

// --- listing -----------------------------------------------------------------------------------

QStringList listClasses(const QString &root)
{
    const QDir pupils(pupilsFolder(root));
    QStringList classes;
    // Only folders without a dot and holding a date.lst file count as classes, sorted by name,
    // hidden ones included.
    for (const QString &name : pupils.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name))
        if (!name.contains(u'.') && QFileInfo(dateListPath(pupils.filePath(name))).isFile())
            classes.append(name);
    return classes;
}

QStringList recordFiles(const QString &classFolder)
{
    // Lists record files by name only, sorted; callers join them to the class folder.
    return QDir(classFolder)
        .entryList({QStringLiteral("*.ppl")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QStringList topicsOnDate(const QString &classFolder, const QString &date)
{
    QList<Record> records;
    // Unlike storeTree, an unreadable record here propagates its UserError.
    for (const QString &file : recordFiles(classFolder))
        records.append(Record::read(classFolder + u'/' + file));
    return topicsOnDate(records, date);
}

QList<TreeClass> storeTree(const QString &root)
{
    QList<TreeClass> tree;
    for (const QString &name : listClasses(root)) {
        const QString folder = listedClassFolder(root, name);
        QList<Record> records;
        for (const QString &file : recordFiles(folder)) {
            try {
                records.append(Record::read(folder + u'/' + file));
            } catch (const UserError &) {
                // A record that cannot be read shows no topics; the others still do.
            }
        }
        // Each listed date gets the topics of the records that could be read, in date-list order.
        TreeClass node{name, {}};
        for (const QString &date : readDates(folder))
            node.dates.append({date, topicsOnDate(records, date)});
        tree.append(node);
    }
    return tree;
}

// --- pupil card --------------------------------------------------------------------------------

std::optional<TPupil> readCard(const QString &cardPath, const PupilName &name, const QString &klass)
{
    // A missing card gives nullopt. The name and class come from the caller, and the card's klass
    // key is not read.
    if (!QFileInfo::exists(cardPath))
        return std::nullopt;
    const IniSnapshot card(cardPath);
    auto value = [&](const char *key) { return card.value(kCardSection, QString::fromLatin1(key)); };
    return TPupil{name.firstName,  name.surname,  value("otch"), klass,        value("email"),
                  value("adress"), value("date"), value("foto"), value("note")};
}

void writeCard(const QString &cardPath, const TPupil &card, const std::optional<QString> &foto)
{
    const RecordLock lock(cardPath);
    // Lines of the existing card are kept, so keys and sections not written here stay as they
    // were.
    QStringList lines = IniSnapshot(cardPath).lines();
    const auto put = [&](const char *key, const QString &value) {
        IniFile::writeInto(lines, kCardSection, QString::fromLatin1(key), value, cardPath);
    };
    put("otch", card.patronymic);
    put("klass", card.klass);
    put("date", card.birthDate);
    put("email", card.email);
    put("adress", card.address);
    put("note", card.note);
    // foto is written only when given, so the stored photo name survives an edit without one.
    if (foto)
        put("foto", *foto);
    textfile::writeLines(cardPath, lines);
}

std::optional<int> overallMean(const QString &recordPath)
{
    if (!QFileInfo::exists(recordPath))
        return std::nullopt;
    qint64 sum = 0;
    qint64 count = 0;
    for (const QString &line : textfile::readLines(recordPath)) {
        // Every line of the file is scanned, whatever its section, for a key true followed by a
        // digit, as in "true3=80".
        if (!line.startsWith(kPercent) || line.size() <= kPercent.size())
            continue;
        const char16_t digit = line[kPercent.size()].unicode();
        if (digit < u'0' || digit > u'9')
            continue;
        const qsizetype eq = line.indexOf(u'=');
        // A percentage that is no whole number (a result whose first line was unreadable) is left out.
        const std::optional<int> value = eq >= 0 ? wholeNumber(line.mid(eq + 1)) : std::nullopt;
        if (!value)
            continue;
        sum += *value;
        ++count;
    }
    if (count == 0)
        return std::nullopt;
    // Integer division truncates: percentages 70 and 85 give 77.
    return int(sum / count);
}

// --- result file -------------------------------------------------------------------------------

QString questionLine(int ordinal, const QString &result)
{
    // questionLine(2, "ok") gives "№2&ok".
    return QStringLiteral("№") + QString::number(ordinal) + u'&' + result;
}

QString answerRecord(int question, const QString &answer)
{
    // answerRecord(3, "B") gives "3;B".
    return QString::number(question) + u';' + answer;
}

ResultFile readResultFile(const QString &path)
{
    // The layout is the percentage line, then n question lines, then n answer records: a 7-line
    // file holds 3 of each.
    const QStringList lines = textfile::readLines(path);
    if (lines.isEmpty())
        throw UserError(QStringLiteral("Файл результата \"%1\" пуст").arg(native(path)));
    const std::optional<int> percent = percentage(lines.first());
    if (!percent)
        throw UserError(
            QStringLiteral("Первая строка файла результата \"%1\" не является процентом от 0 до 100: \"%2\"")
                .arg(native(path), lines.first()));
    const QStringList rest = lines.mid(1);
    // An odd number of lines after the percentage cannot split into equal halves and is refused.
    if (rest.size() % 2 != 0)
        throw UserError(QStringLiteral("В файле результата \"%1\" строк вопросов не столько же, сколько строк ответов")
                            .arg(native(path)));
    const qsizetype n = rest.size() / 2;
    return ResultFile{*percent, rest.mid(0, n), rest.mid(n)};
}

void writeResultFile(const QString &path, const ResultFile &result)
{
    if (result.questionLines.size() != result.answerRecords.size())
        throw UserError(QStringLiteral("Результат для \"%1\": строк вопросов не столько же, сколько строк ответов")
                            .arg(native(path)));
    // Written in the same order readResultFile reads: percentage, question lines, answer records.
    textfile::writeLines(path,
                         QStringList{QString::number(result.percent)} + result.questionLines + result.answerRecords);
}

} // namespace results
