// One pupil record in memory: its date sections, entries and result blocks, the lookups every reader
// uses and the changes the server's intake and the journal make. A change on disk is always one
// read-change-write under the record's lock, written back whole and atomically (changeRecord).
#pragma once

#include "results.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace results {

// What the intake files as a new entry of a date.
struct NewEntry
{
    QString topic;
    QString variant;
    QString testFile;
    QString percent;             // true<n>, as the result file's first line stands
    std::optional<QString> mark; // ball<n>; none for a result whose percentage could not be read
};

// How a reader finds an entry's block when several lines hold its header.
enum class BlockSearch {
    LastContaining,         // the journal: the last line that contains the header
    FirstEqualIgnoringCase, // the server's review: the first line equal to it, ignoring letter case
};

// An entry's block as the record holds it: the question lines and answer records read as far as they
// go, never past the next section, and what is missing. The journal's result view shows what there
// is and names the rest; a reader that needs every answer takes whole().
struct BlockReading
{
    bool found = false;        // a line holds the header
    int questionCount = 0;     // asked: the test's count, or half the block's lines without a test
    qsizetype lineCount = 0;   // lines under the header before the next section or the end
    QStringList questionLines; // "№k&<result>", up to questionCount
    QStringList answerRecords; // "<q>;<answer>", up to questionCount; fewer in a short block

    bool complete() const { return found && lineCount >= 2 * qsizetype(questionCount); }
    // Lines short of the 2 × questionCount a whole block has; 0 when none are missing.
    qsizetype missingLines() const
    {
        return found ? std::max<qsizetype>(0, 2 * qsizetype(questionCount) - lineCount) : 0;
    }
    // Lines after the 2 × questionCount, up to the next section or the end.
    qsizetype extraLines() const
    {
        return found ? std::max<qsizetype>(0, lineCount - 2 * qsizetype(questionCount)) : 0;
    }
    // The block when every line is there; nullopt for a missing or a short one.
    std::optional<ResultBlock> whole() const;
};

class Record
{
public:
    Record() = default;
    explicit Record(const QStringList &lines, const QString &path = {});
    // The record file; an empty record when it does not exist. Throws UserError when it cannot be read.
    static Record read(const QString &path);

    const QStringList &lines() const { return m_ini.lines(); }
    const IniSnapshot &ini() const { return m_ini; }

    // --- lookups ---
    int entryCount(const QString &date) const { return results::entryCount(m_ini, date); }
    Entry entry(const QString &date, int number) const { return readEntry(m_ini, date, number); }
    QList<Entry> entries(const QString &date) const { return readEntries(m_ini, date); }
    int entryForView(const QString &date, const QString &topic) const
    {
        return results::entryForView(m_ini, date, topic);
    }
    // The entries of the date whose topic (kNoTopic when missing) equals the topic, in number order.
    QList<Entry> entriesOfTopic(const QString &date, const QString &topic) const;
    // The receipts the intake filed into the date, in filing order.
    QStringList receipts(const QString &date) const;
    // The block under the header, found by the reader's rule. Its question count is questionCount
    // (from the entry's test) or, without one, half of the lines under the header.
    BlockReading readBlock(const QString &header, std::optional<int> questionCount, BlockSearch search) const;

    // --- changes in memory; each throws UserError for a text the record cannot hold ---
    // Appends entry cntthm + 1 with its keys, and the receipt's id among the date's receipts when one
    // is given. Returns the new entry's number.
    int addEntry(const QString &date, const NewEntry &entry, const QString &receipt = {});
    // Appends a result block: the header and the result's lines after it.
    void appendBlock(const QString &header, const QStringList &blockLines);
    // ball<entry> of the date.
    void setMark(const QString &date, int entry, const QString &mark);
    // Removes entry `entry` of the date when its topic (kNoTopic when missing) is the topic given;
    // false, with nothing changed, when it is not (or there is no such entry). The later entries move
    // down one number each, so entries stay in filing order, and the entry's own block goes with it:
    // among equal headers, entries and blocks pair up in filing order, counting the entries whose
    // percentage was filed whole (the intake writes a block only for those). Throws UserError when
    // the date's cntthm is not a whole number.
    bool removeEntry(const QString &date, int entry, const QString &topic);

    // Replaces the file with the record, atomically (textfile::writeBytes, with its folder sync put
    // into `pending` when one is given).
    void write(const QString &path, textfile::PendingFolders *pending = nullptr) const;

private:
    void setValue(const QString &date, const QString &key, const QString &value);
    void replaceLines(const QStringList &lines);

    QString m_path; // names the file in error messages
    IniSnapshot m_ini;
};

// Distinct topics of the date over the records, in the order first met; kNoTopic for a missing one.
QStringList topicsOnDate(const QList<Record> &records, const QString &date);

// The record key of a date section that lists the receipts filed into it, blank-separated.
inline const QString kReceiptsKey = QStringLiteral("receipts");

// Reads the record under its lock (empty when missing), lets change alter it, and writes it back in one
// atomic write when change returns true. Returns what change returned. Throws UserError when the lock
// is not had within lockWaitMs, the record cannot be read or written, or change throws it; the file is
// then as it was. With `pending`, the record's folder is left there to be synced by the caller.
template <typename Change>
bool changeRecord(const QString &path, Change &&change, int lockWaitMs = kLockWaitMs,
                  textfile::PendingFolders *pending = nullptr)
{
    const RecordLock lock(path, lockWaitMs);
    Record record = Record::read(path);
    if (!change(record))
        return false;
    record.write(path, pending);
    return true;
}

} // namespace results
