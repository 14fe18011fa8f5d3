#include "record.h"

#include "textfile.h"
#include "usererror.h"

#include <QFileInfo>

namespace results {
namespace {

QString numbered(const char *key, int number)
{
    return QString::fromLatin1(key) + QString::number(number);
}

const QString kCount = QStringLiteral("cntthm");
const char *const kEntryKeys[] = {"thema", "var", "nftest", "true", "ball"};

} // namespace

Record::Record(const QStringList &lines, const QString &path) : m_path(path), m_ini(IniSnapshot::fromLines(lines)) {}

Record Record::read(const QString &path)
{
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
            if (!topics.contains(topic))
                topics.append(topic);
        }
    }
    return topics;
}

QStringList Record::receipts(const QString &date) const
{
    return m_ini.value(date, kReceiptsKey).split(u' ', Qt::SkipEmptyParts);
}

void Record::replaceLines(const QStringList &lines)
{
    m_ini = IniSnapshot::fromLines(lines);
}

void Record::setValue(const QString &date, const QString &key, const QString &value)
{
    QStringList lines = m_ini.lines();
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
    const int n = entryCount(date) + 1;
    if (!receipt.isEmpty())
        put(kReceiptsKey, (receipts(date) << receipt).join(u' '));
    put(kCount, QString::number(n));
    put(numbered("thema", n), entry.topic);
    put(numbered("var", n), entry.variant);
    put(numbered("nftest", n), entry.testFile);
    put(numbered("true", n), entry.percent);
    if (entry.mark)
        put(numbered("ball", n), *entry.mark);
    replaceLines(lines);
    return n;
}

void Record::appendBlock(const QString &header, const QStringList &blockLines)
{
    replaceLines(QStringList(m_ini.lines()) << header << blockLines);
}

void Record::setMark(const QString &date, int entry, const QString &mark)
{
    setValue(date, numbered("ball", entry), mark);
}

bool Record::removeEntry(const QString &date, const QString &topic, const QString &variant)
{
    const std::optional<int> found = entryForRemoval(date, topic);
    if (!found)
        return false;
    const int last = *wholeNumber(m_ini.value(date, kCount, QStringLiteral("1")));

    // The later block of equal headers goes, together with every line up to the next section.
    QStringList lines = m_ini.lines();
    const qsizetype header = findBlockForRemoval(lines, blockHeader(date, topic, variant));
    if (header >= 0) {
        qsizetype end = header + 1;
        while (end < lines.size() && !opensSection(lines[end]))
            ++end;
        lines.remove(header, end - header);
    }
    for (const char *key : kEntryKeys) {
        if (*found != last) {
            if (m_ini.contains(date, numbered(key, last)))
                IniFile::writeInto(lines, date, numbered(key, *found), m_ini.value(date, numbered(key, last)), m_path);
            else
                IniFile::deleteKeyFrom(lines, date, numbered(key, *found));
        }
        IniFile::deleteKeyFrom(lines, date, numbered(key, last));
    }
    IniFile::writeInto(lines, date, kCount, QString::number(last - 1), m_path);
    replaceLines(lines);
    return true;
}

void Record::write(const QString &path) const
{
    textfile::writeLines(path, m_ini.lines());
}

} // namespace results
