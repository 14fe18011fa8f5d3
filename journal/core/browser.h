// The journal's view of the results store without a window: where it lives, the classes, dates and
// topics, the pupils of a loaded topic, one pupil's results, and the changes the teacher makes.
#pragma once

#include "shared/results.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace journal {

struct JournalPaths
{
    QString journalFolder; // the program's own folder: Pupils under the root, with the language files
    QString root;          // the server's folder: config.ini, help/, Tests/ and Pupils/

    // The program folder is the folder "Pupils" inside the root. Anywhere else the root is the
    // current folder and the journal folder is its Pupils.
    static JournalPaths forProgramFolder(const QString &programFolder);
};

// The mark box's items: the setting cut to its low byte, as decimal texts from it down to 1.
QStringList markItems(int markCountSetting);

// One row of the pupil list. It keeps the record file it came from, so every later operation on the
// row reaches that file, whatever blanks the pupil's name holds.
struct PupilRow
{
    QString recordFile; // file name inside the class folder
    QString surname;    // "Фамилия": the base name after its first blank (all of it when it has none)
    QString firstName;  // "Имя": the base name before its first blank
    QString variant;    // var<i>, "Error: not variant" when missing
    QString mark;       // ball<i>, "Error: not ball" when missing
    int entry = 0;      // the entry this row lists
    friend bool operator==(const PupilRow &, const PupilRow &) = default;
};

// The order of pupils' names in every list: Russian collation (Ё with Е, letter case second), whatever
// the interface language; negative, zero or positive as QString::compare.
int compareNames(const QString &a, const QString &b);

inline const QString kNoVariant = QStringLiteral("Error: not variant");
inline const QString kNoMark = QStringLiteral("Error: not ball");

// A topic of a date of a class, as the main window holds it once loaded.
struct LoadedTopic
{
    QString klass;
    QString date;
    QString topic;
    QString classFolder;
    QStringList recordFiles; // every record of the class at the load, kept for the topic switch
    QList<PupilRow> rows;    // one per entry of the topic, record by record
    QStringList topicMenu;   // every topic of the date over those records, in the order first met
};

// Reads every record of the class once. A record that cannot be read lists no rows.
LoadedTopic loadTopic(const QString &root, const QString &klass, const QString &date, const QString &topic);
// The rows of another topic of the loaded date, read afresh from the kept record list; the loaded
// topic becomes that topic.
void switchTopic(LoadedTopic &loaded, const QString &topic);

// --- one pupil's results ----------------------------------------------------------------------

struct ResultRow
{
    QString question; // before the first "&" of the question line
    QString result;   // after it; the whole line when it has none
    friend bool operator==(const ResultRow &, const ResultRow &) = default;
};

struct PupilResults
{
    int entry = 0; // the entry shown; 0 when the date has none
    int percent = 0;
    QString testPath; // where the entry's test should be; empty when its name is unusable
    bool testMissing = false;
    QList<ResultRow> rows;
    QStringList answerRecords; // "<q>;<answer>", row by row; may be fewer than the rows
    // What could not be shown, one line each (no block, a short block, no test file); empty when all is there.
    QStringList problems;
};

// The results of the row's entry for the date and topic: the later of two entries of one topic, the
// block under the last line that holds its header, as many question lines as the test asks. With no
// test file the block's own length tells the count. Never shows lines of another block or section.
PupilResults pupilResults(const QString &root, const LoadedTopic &loaded, const PupilRow &row);

// --- changes ----------------------------------------------------------------------------------

// Throws UserError when the text cannot stand as a mark in a record: empty, a line break, a leading
// "[", a character outside the code page, or longer than kMaxMarkLength.
constexpr int kMaxMarkLength = 32;
void checkMark(const QString &mark);

// Writes the mark as ball<i> of the entry shown for the row (PupilResults::entry) while that entry
// still has the loaded topic, otherwise of the entry the result view finds now; under the record's
// lock, in one atomic write. Returns the entry written, 0 when the date has no entries (nothing
// written). Throws UserError as checkMark does, when the record is gone, or when it stays locked for
// longer than lockWaitMs.
int setMark(const LoadedTopic &loaded, const PupilRow &row, const QString &mark, int shownEntry = 0,
            int lockWaitMs = results::kLockWaitMs);

// Removes the date from the class's date.lst only. HasResults: a record still has entries on it.
enum class DateRemoval { Removed, HasResults, NotListed };
DateRemoval removeEmptyDate(const QString &root, const QString &klass, const QString &date);

// What a class folder still holds besides its date list.
struct ClassContents
{
    int dates = 0;   // lines of date.lst
    int records = 0; // *.ppl
    int cards = 0;   // *.ipc
    int others = 0;  // any other file or folder (photos, the date list itself not counted)
    bool empty() const { return records == 0 && cards == 0 && others == 0; }
};
ClassContents classContents(const QString &root, const QString &klass);

// --- removals ---------------------------------------------------------------------------------

// Removes the row's own entry with its own block, in one write under the record's lock. False, with
// nothing removed, when the record no longer holds that entry of the loaded topic. The row leaves
// the list, and the later rows of that record and date follow the entries' new numbers.
bool removeTest(LoadedTopic &loaded, const PupilRow &row);
// Deletes the row's record (its card and photo stay) and takes every row of that record from the
// list. Throws UserError, with the rows kept, when it cannot be deleted.
void removePupil(LoadedTopic &loaded, const PupilRow &row);
// Removes the loaded class's folder with everything in it, once a result being filed into it is in.
// False, with nothing removed, when no class is loaded. Throws UserError at the first thing it cannot
// remove (what went before stays removed).
bool removeLoadedClass(const QString &root, const LoadedTopic &loaded);

} // namespace journal
