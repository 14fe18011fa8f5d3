// The results store under <root>/Pupils: class folders, date lists, pupil records, result blocks,
// pupil cards and result files, with every reader and writer the server and the journal use.
#pragma once

#include "ini.h"
#include "textfile.h"
#include "ttest.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace results {

// --- paths -------------------------------------------------------------------------------------
// Class, first name and surname become folder and file names only through safename::storeName, so
// every path built here stays one class folder deep inside Pupils.

QString pupilsFolder(const QString &root);                      // <root>/Pupils
QString classFolder(const QString &root, const QString &klass); // <root>/Pupils/<class>
// The folder of a class as the store lists it (listClasses): <root>/Pupils/<name>, the name as it
// stands. Throws UserError for a name that is no class folder's: not bare, or with a ".".
QString listedClassFolder(const QString &root, const QString &name);
QString dateListPath(const QString &classFolder); // <class folder>/date.lst
// "<first> <surname>.ppl"; the result file the other way round.
QString recordPath(const QString &classFolder, const QString &firstName, const QString &surname);
// The card ".ipc" and its photo ".bmp" beside a record: the record's path with the other extension.
QString cardPathOf(const QString &recordPath);
QString photoPathOf(const QString &recordPath);
QString resultFileName(const QString &firstName, const QString &surname); // "<surname> <first>.rst"
// <root>/Tests/<name>. Throws UserError when the name read from a record is not a bare file name.
QString testPath(const QString &root, const QString &testFileName);

struct PupilName
{
    QString firstName;
    QString surname;
    friend bool operator==(const PupilName &, const PupilName &) = default;
};
// A record or card file name without its extension, split at the first blank: first name, then surname.
PupilName splitRecordName(const QString &fileName);

// Creates the class folder when missing, one level only (Pupils must exist). False when it cannot.
bool createClassFolder(const QString &root, const QString &klass);

// --- locking -----------------------------------------------------------------------------------

constexpr int kLockWaitMs = 5000;
constexpr int kLockStaleMs = 30000;
constexpr int kEmptyLockStaleMs = 2000;

// Holds "<file>.lock" beside a record, date list or card so that the server and the journal never
// lose each other's read-change-write. Taking it again in the same thread while held only nests.
// A lock of a process that is gone is taken over at once; an empty lock file (its writer died before
// naming itself) after kEmptyLockStaleMs.
// Throws UserError when another program keeps the file locked for longer than waitMs.
class RecordLock
{
public:
    explicit RecordLock(const QString &file, int waitMs = kLockWaitMs);
    ~RecordLock();
    RecordLock(const RecordLock &) = delete;
    RecordLock &operator=(const RecordLock &) = delete;

    static QString lockFilePath(const QString &file); // "<file>.lock"

private:
    QString m_key;
};

// --- date list ---------------------------------------------------------------------------------

// The lines of the class's date.lst in file order; empty when it does not exist.
QStringList readDates(const QString &classFolder);
// Adds the date as the last line unless a line equals it ignoring letter case, then writes the list back
// (creating it). True when the date was added. With `pending`, the folder sync of the write is left there.
bool addDate(const QString &classFolder, const QString &date, int lockWaitMs = kLockWaitMs,
             textfile::PendingFolders *pending = nullptr);
// Removes the lines equal to the date from this class's list, but only when no record of the class has an
// entry on that date. False (and nothing changed) when the date still has entries or is not listed.
bool removeEmptyDate(const QString &classFolder, const QString &date);

// --- entries -----------------------------------------------------------------------------------

// The text the lists show for an entry without a topic; lookups by topic treat a missing topic as it.
inline const QString kNoTopic = QStringLiteral("Error: no thema!");

struct Entry
{
    int number = 0;
    std::optional<QString> topic;    // thema<i>
    std::optional<QString> variant;  // var<i>
    std::optional<QString> testFile; // nftest<i>
    std::optional<QString> percent;  // true<i>: absent when filed without a result
    std::optional<QString> mark;     // ball<i>

    int percentOr0() const;
    friend bool operator==(const Entry &, const Entry &) = default;
};

// A decimal whole number, blanks around it allowed; nullopt for anything else.
std::optional<int> wholeNumber(const QString &text);
// A whole number from 0 to 100: the first line of a result file, true<i>.
std::optional<int> percentage(const QString &text);

// cntthm of the date as a whole number; 0 when missing or not a number.
int entryCount(const IniSnapshot &record, const QString &date);
Entry readEntry(const IniSnapshot &record, const QString &date, int number);
QList<Entry> readEntries(const IniSnapshot &record, const QString &date); // 1 .. cntthm

// The journal's view and mark change: the last entry whose topic equals the topic, else the last entry
// of the date; 0 when the date has none.
int entryForView(const IniSnapshot &record, const QString &date, const QString &topic);

// Writes ball<i> of the entry found as for the view. Returns the entry, or 0 (nothing written) when the
// date has no entries.
int setMark(const QString &recordPath, const QString &date, const QString &topic, const QString &mark);

// Removes the entry of the date when it still has the topic, under the record's lock, in one atomic
// write (see Record::removeEntry). False, with nothing changed, when the entry is not there any more.
bool removeEntry(const QString &recordPath, const QString &date, int entry, const QString &topic);

// Deletes the record under its lock; the card and photo stay. False when there was no record; throws
// UserError when it cannot be deleted.
bool removeRecord(const QString &recordPath);

// Removes the listed class's folder (listedClassFolder) with everything in it. Throws UserError "Error -> Not dir:
// <folder>" or "Error -> Not delete file: <name>" at the first thing it cannot remove; what went before stays removed.
void removeClass(const QString &root, const QString &klass);

// --- result blocks -----------------------------------------------------------------------------

// "[<date>&<topic>&<variant>]"
QString blockHeader(const QString &date, const QString &topic, const QString &variant);

// Each caller finds its block by its own rule; each returns the header's line index or -1.
// The journal's result view: the last line that contains the header.
qsizetype findBlockForView(const QStringList &recordLines, const QString &header);
// The server's review: the first line equal to the header ignoring letter case.
qsizetype findBlockForReview(const QStringList &recordLines, const QString &header);

// Questions in a block of an entry whose test is this: countView for a "Dynamic" test, else cntV.
// Throws UserError when that value is not a whole number or is negative.
int blockQuestionCount(const TTest &test);

struct ResultBlock
{
    QStringList questionLines; // "№k&<result>"
    QStringList answerRecords; // "<q>;<answer>"
    friend bool operator==(const ResultBlock &, const ResultBlock &) = default;
};

// The 2n lines after the header at headerIndex. Not available (nullopt) when there is no header or fewer
// than 2n lines stand before the end of the record or the next line beginning with "[".
std::optional<ResultBlock> blockAt(const QStringList &recordLines, qsizetype headerIndex, int n);

// A question line split at its first "&"; the whole line is the result when it has no "&".
struct QuestionCells
{
    QString number;
    QString result;
};
QuestionCells splitQuestionLine(const QString &line);

// An answer record split at its first ";"; nullopt when the question number is not a whole number.
struct AnswerCells
{
    int question = 0;
    QString answer;
};
std::optional<AnswerCells> splitAnswerRecord(const QString &record);

// What a reader shows for one entry: its keys, its test and its block, if available.
struct EntryResults
{
    int entry = 0; // 0: the date has no entries; nothing else is filled then
    Entry values;
    QString testPath;
    int questionCount = 0;
    std::optional<ResultBlock> block;
};
// The server's review: the last entry of the date, with the monitor row's variant in the header.
EntryResults serverReview(const QString &root, const QString &recordPath, const QString &date, const QString &variant);

// --- listing -----------------------------------------------------------------------------------

// Class folders of Pupils: no "." in the name and a date.lst inside. Sorted by name.
QStringList listClasses(const QString &root);
// File names of the class's records ("*.ppl"), sorted by name.
QStringList recordFiles(const QString &classFolder);
// Distinct topics of the date over all records of the class, in the order first met.
QStringList topicsOnDate(const QString &classFolder, const QString &date);

// The store as the journal's tree shows it: each class of listClasses, each line of its date.lst, and
// the topics of each date as topicsOnDate gives them. Every record is read once; one that cannot be
// read adds no topics.
struct TreeDate
{
    QString date;
    QStringList topics;
    friend bool operator==(const TreeDate &, const TreeDate &) = default;
};
struct TreeClass
{
    QString name;
    QList<TreeDate> dates;
    friend bool operator==(const TreeClass &, const TreeClass &) = default;
};
QList<TreeClass> storeTree(const QString &root);

// --- pupil card --------------------------------------------------------------------------------

// The journal's card in memory: nine texts in this order.
struct TPupil
{
    QString firstName;
    QString surname;
    QString patronymic;
    QString klass;
    QString email;
    QString address;
    QString birthDate;
    QString photoPath;
    QString note;
    friend bool operator==(const TPupil &, const TPupil &) = default;
};

// The card at the path, nullopt when there is none. The names come from the record's name and the
// class is the class folder's (not the stored klass), as given.
std::optional<TPupil> readCard(const QString &cardPath, const PupilName &name, const QString &klass);
// Writes otch, klass, date, email, adress, note in this order, each also when empty, and foto when
// given (otherwise any earlier foto stays), in one atomic write under the card's lock.
void writeCard(const QString &cardPath, const TPupil &card, const std::optional<QString> &foto);

// Integer mean of every percentage in the record: lines beginning "true" and a digit, whose value is a
// whole number (others are left out). nullopt when the record is missing or holds none.
std::optional<int> overallMean(const QString &recordPath);

// --- result file -------------------------------------------------------------------------------

// What the pupil program sends: the percentage, n question lines and n answer records.
struct ResultFile
{
    int percent = 0;
    QStringList questionLines;
    QStringList answerRecords;
    friend bool operator==(const ResultFile &, const ResultFile &) = default;
};

QString questionLine(int ordinal, const QString &result);  // "№<k>&<result>"
QString answerRecord(int question, const QString &answer); // "<q>;<answer>"

// Throws UserError when the file cannot be read, its first line is no percentage 0 .. 100, or its other
// lines are not as many question lines as answer records.
ResultFile readResultFile(const QString &path);
// Throws UserError when the two lists differ in length or the file cannot be written.
void writeResultFile(const QString &path, const ResultFile &result);

} // namespace results
