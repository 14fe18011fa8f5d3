/*
 * Implements Record, a pupil record held as an IniSnapshot of its lines. Lookups read the
 * snapshot. Each change edits a copy of the lines through IniFile::writeInto or deleteKeyFrom,
 * then rebuilds the snapshot with replaceLines, so a throw midway leaves the record unchanged. The
 * entries of a date are the numbered keys thema<n>, var<n>, nftest<n>, true<n> and ball<n>, and
 * cntthm holds their count. Result blocks are a header line followed by question lines and answer
 * records, up to the next section. Nothing reaches disk until write.
 */
#include "record.h"

#include "textfile.h"
#include "usererror.h"

#include <QFileInfo>

namespace results {
namespace {

QString numbered(const char *key, int number)
{
    // numbered("ball", 3) gives "ball3".
    return QString::fromLatin1(key) + QString::number(number);
}

const QString kCount = QStringLiteral("cntthm");
// The per-entry keys removeEntry moves down a number; cntthm is handled on its own.
const char *const kEntryKeys[] = {"thema", "var", "nftest", "true", "ball"};

} // namespace

// m_path is only passed to IniFile::writeInto so its errors can name the file.
Record::Record(const QStringList &lines, const QString &path) : m_path(path), m_ini(IniSnapshot::fromLines(lines)) {}

Record Record::read(const QString &path)
{
    // A missing file gives an empty record; errors from readLines propagate.
    return Record(QFileInfo::exists(path) ? textfile::readLines(path) : QStringList(), path);
}

QList<Entry> Record::entriesOfTopic(const QString &date, const QString &topic) const
{
    QList<Entry> found;
    for (const Entry &e : entries(date))
        if (e.topic.value_or(kNoTopic) == topic)
            found.append(e);
    return found;
}

QStringList topicsOnDate(const QList<Record> &records, const QString &date)
{
    QStringList topics;
    for (const Record &record : records) {
        for (const Entry &e : record.entries(date)) {
            const QString topic = e.topic.value_or(kNoTopic);
            // Linear contains keeps the first-met order: topics of the first record come first,
            // then new topics of later records.
            if (!topics.contains(topic))
                topics.append(topic);
        }
    }
    return topics;
}

QStringList Record::receipts(const QString &date) const
{
    // SkipEmptyParts drops runs of blanks, so "a  b" gives a and b, and a blank value gives an
    // empty list.
    return m_ini.value(date, kReceiptsKey).split(u' ', Qt::SkipEmptyParts);
}

std::optional<ResultBlock> BlockReading::whole() const
{
    // Only a block with all 2 × questionCount lines is returned; a short or unfound block gives
    // nullopt.
    if (!complete())
        return std::nullopt;
    return ResultBlock{questionLines, answerRecords};
}

BlockReading Record::readBlock(const QString &header, std::optional<int> questionCount, BlockSearch search) const
{
    const QStringList &all = lines();
    const qsizetype at =
        search == BlockSearch::LastContaining ? findBlockForView(all, header) : findBlockForReview(all, header);
    BlockReading out;
    // A negative test count is treated as 0, so the slices below never get a negative length.
    out.questionCount = std::max(0, questionCount.value_or(0));
    if (at < 0)
        return out;
    out.found = true;
    qsizetype end = at + 1;
    // The block runs from the line after the header to just before the next line that opens a
    // section, or to the end.
    while (end < all.size() && !opensSection(all[end]))
        ++end;
    const QStringList block = all.mid(at + 1, end - at - 1);
    out.lineCount = block.size();
    // Without a test count, half the lines are questions: 7 lines give 3 question lines and 3
    // answer records, and 1 line is extra.
    const qsizetype count = questionCount ? out.questionCount : block.size() / 2;
    out.questionCount = int(count);
    out.questionLines = block.mid(0, std::min(count, block.size()));
    out.answerRecords = block.mid(count, std::min(count, std::max<qsizetype>(0, block.size() - count)));
    return out;
}

void Record::replaceLines(const QStringList &lines)
{
    m_ini = IniSnapshot::fromLines(lines);
}

void Record::setValue(const QString &date, const QString &key, const QString &value)
{
    QStringList lines = m_ini.lines();
    // writeInto works on a copy; if it throws for a text the record cannot hold, m_ini is
    // untouched.
    IniFile::writeInto(lines, date, key, value, m_path);
    replaceLines(lines);
}

int Record::addEntry(const QString &date, const NewEntry &entry, const QString &receipt)
{
    // Every text is checked on a copy first, so a refused one leaves the record as it was.
    QStringList lines = m_ini.lines();
    const auto put = [&](const QString &key, const QString &value) {
        IniFile::writeInto(lines, date, key, value, m_path);
    };
    // The new entry's number follows cntthm, so 2 existing entries give entry 3.
    const int n = entryCount(date) + 1;
    if (!receipt.isEmpty())
        put(kReceiptsKey, (receipts(date) << receipt).join(u' '));
    put(kCount, QString::number(n));
    put(numbered("thema", n), entry.topic);
    put(numbered("var", n), entry.variant);
    put(numbered("nftest", n), entry.testFile);
    put(numbered("true", n), entry.percent);
    // ball<n> is written only when the intake has a mark; otherwise the entry has no ball key at
    // all.
    if (entry.mark)
        put(numbered("ball", n), *entry.mark);
    replaceLines(lines);
    return n;
}

void Record::appendBlock(const QString &header, const QStringList &blockLines)
{
    // Header and block lines go after the record's last line, outside any check of the block's
    // contents.
    replaceLines(QStringList(m_ini.lines()) << header << blockLines);
}

void Record::setMark(const QString &date, int entry, const QString &mark)
{
    setValue(date, numbered("ball", entry), mark);
}

bool Record::removeEntry(const QString &date, int entry, const QString &topic)
{
    // A missing cntthm counts as 0 entries, but a present non-number is refused before anything
    // changes.
    if (m_ini.contains(date, kCount) && !wholeNumber(m_ini.value(date, kCount)))
        throw UserError(QStringLiteral("Число тестов за %1 (cntthm=%2) не является целым числом")
                            .arg(date, m_ini.value(date, kCount)));
    const int count = entryCount(date);
    if (entry < 1 || entry > count)
        return false;
    const Entry removed = this->entry(date, entry);
    // The topic check guards against removing a different entry than the one shown when the
    // numbers have shifted.
    if (removed.topic.value_or(kNoTopic) != topic)
        return false;

    QStringList lines = m_ini.lines();
    // The entry's block: the k-th of its header, k its place among the entries of that header that
    // were filed with a block.
    const auto hasBlock = [](const Entry &e) { return e.percent && percentage(*e.percent); };
    // Only an entry with a topic, a variant and a 0..100 percentage has a block to pair with.
    if (removed.topic && removed.variant && hasBlock(removed)) {
        int rank = 0;
        // Worked case: entries 1 and 3 share a header and both have blocks. Removing entry 3 gives
        // rank 1, so the second equal header line is removed.
        for (int i = 1; i < entry; ++i) {
            const Entry e = this->entry(date, i);
            rank += e.topic == removed.topic && e.variant == removed.variant && hasBlock(e);
        }
        const QString header = blockHeader(date, *removed.topic, *removed.variant);
        for (qsizetype at = 0; at < lines.size(); ++at) {
            // The header is compared exactly; each earlier equal header decrements rank until this
            // entry's block is reached.
            if (lines[at] != header || rank-- > 0)
                continue;
            qsizetype end = at + 1;
            while (end < lines.size() && !opensSection(lines[end]))
                ++end;
            // Removes the header line and its lines up to the next section; the loop stops at the
            // first match.
            lines.remove(at, end - at);
            break;
        }
    }
    // Values are read from the unchanged m_ini while written into lines. With count 4, removing 2
    // makes 2 take 3's values and 3 take 4's. A key missing at i+1 is deleted at i.
    for (int i = entry; i < count; ++i) {
        for (const char *key : kEntryKeys) {
            if (m_ini.contains(date, numbered(key, i + 1)))
                IniFile::writeInto(lines, date, numbered(key, i), m_ini.value(date, numbered(key, i + 1)), m_path);
            else
                IniFile::deleteKeyFrom(lines, date, numbered(key, i));
        }
    }
    // The last number is now a duplicate of the one below it, so its keys go.
    for (const char *key : kEntryKeys)
        IniFile::deleteKeyFrom(lines, date, numbered(key, count));
    // cntthm is rewritten after the shift, so the count and the highest numbered keys agree.
    IniFile::writeInto(lines, date, kCount, QString::number(count - 1), m_path);
    replaceLines(lines);
    return true;
}

void Record::write(const QString &path, textfile::PendingFolders *pending) const
{
    // The whole file is replaced with the current lines; pending, when given, collects the folder
    // sync for the caller.
    textfile::writeLines(path, m_ini.lines(), pending);
}

} // namespace results
