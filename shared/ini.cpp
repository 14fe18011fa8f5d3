/*
 * Reads and edits INI text held as a list of lines. IniSnapshot reads a file once through
 * textfile::readLines and indexes the first header of each section name by its upper-case form, so
 * repeated lookups skip the linear scan. IniFile rereads the file on every call; its changing
 * methods read the lines, change them through writeInto, deleteKeyFrom or a direct removal, and
 * pass them to textfile::writeLines. The same helpers (headerName, sectionEnd, findKey) fix where
 * a section begins and ends for reading and writing alike, and names compare without letter case
 * through cp1251.
 */
#include "ini.h"

#include "cp1251.h"
#include "textfile.h"
#include "usererror.h"

#include <QDir>
#include <QFileInfo>

bool opensSection(const QString &line)
{
    for (const QChar c : line) {
        if (!c.isSpace())
            return c == u'[';
    }
    return false;
}

namespace {

// The name of a "[name]" line, or a null string when the line is not a section header.
QString headerName(const QString &line)
{
    if (!opensSection(line))
        return {};
    const QString t = line.trimmed();
    const qsizetype close = t.lastIndexOf(u']');
    // Text after the last "]" is dropped, and a header with no "]" still counts: "[abc" is named
    // "abc".
    return (close > 0 ? t.mid(1, close - 1) : t.mid(1)).trimmed();
}

bool isHeader(const QString &line)
{
    return opensSection(line);
}

// Index of the first header of the section, or -1.
qsizetype findSection(const QStringList &lines, const QString &section)
{
    const QString wanted = section.trimmed();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString name = headerName(lines[i]);
        // Linear scan used on line lists being edited, where no index exists; it agrees with
        // IniSnapshot's index by returning the first matching header.
        if (!name.isNull() && cp1251::equalsIgnoreCase(name, wanted))
            return i;
    }
    return -1;
}

// One past the last line of the section whose header stands at `header`.
qsizetype sectionEnd(const QStringList &lines, qsizetype header)
{
    qsizetype i = header + 1;
    // A section runs to the next header line or the end of the file, so blank lines and comments
    // before the next header belong to it.
    while (i < lines.size() && !isHeader(lines[i]))
        ++i;
    return i;
}

bool keyMatches(const QString &line, const QString &wanted)
{
    const qsizetype eq = line.indexOf(u'=');
    // Splits at the first "=", so a value may contain "=" but a key never can.
    return eq >= 0 && cp1251::equalsIgnoreCase(QStringView(line).left(eq).trimmed(), wanted);
}

// Index of the key's first line inside the section, or -1.
qsizetype findKey(const QStringList &lines, qsizetype header, const QString &key)
{
    const QString wanted = key.trimmed();
    const qsizetype end = sectionEnd(lines, header);
    for (qsizetype i = header + 1; i < end; ++i)
        if (keyMatches(lines[i], wanted))
            return i;
    return -1;
}

void refuseName(const char *kind, const QString &name, const QString &path)
{
    throw UserError(QStringLiteral("Недопустимое имя %1 \"%2\" для файла \"%3\"")
                        .arg(QString::fromUtf8(kind), name, QDir::toNativeSeparators(path)));
}

bool hasLineBreak(const QString &text)
{
    return text.contains(u'\r') || text.contains(u'\n');
}

void checkSectionName(const QString &name, const QString &path)
{
    if (name.trimmed().isEmpty() || hasLineBreak(name))
        refuseName("раздела", name, path);
}

void checkKeyName(const QString &name, const QString &path)
{
    // A key starting with "[" would be read back as a section header, and one containing "=" would
    // split in the wrong place.
    if (name.trimmed().isEmpty() || hasLineBreak(name) || name.contains(u'=') || name.trimmed().startsWith(u'['))
        refuseName("ключа", name, path);
}

} // namespace

IniSnapshot::IniSnapshot(const QString &path)
{
    // A missing file leaves m_lines empty, so every lookup returns its default.
    if (QFileInfo::exists(path))
        m_lines = textfile::readLines(path);
    indexSections();
}

IniSnapshot IniSnapshot::fromLines(const QStringList &lines)
{
    IniSnapshot s;
    s.m_lines = lines;
    s.indexSections();
    return s;
}

void IniSnapshot::indexSections()
{
    m_sections.clear();
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const QString name = headerName(m_lines[i]);
        if (name.isNull())
            continue;
        // A name may head several sections; the first one counts.
        const QString upper = cp1251::toUpper(name);
        // The upper-case form makes the index case-insensitive in the same way findSection
        // compares names.
        if (!m_sections.contains(upper))
            m_sections.insert(upper, i);
    }
}

qsizetype IniSnapshot::sectionAt(const QString &section) const
{
    return m_sections.value(cp1251::toUpper(section.trimmed()), -1);
}

QString IniSnapshot::value(const QString &section, const QString &key, const QString &defaultValue) const
{
    const qsizetype header = sectionAt(section);
    if (header < 0)
        return defaultValue;
    const qsizetype at = findKey(m_lines, header, key);
    if (at < 0)
        return defaultValue;
    // As the profile functions read it: the blanks around the value are not part of it.
    const QString &line = m_lines[at];
    // The line is known to hold "=", since findKey only matches lines that do.
    return line.mid(line.indexOf(u'=') + 1).trimmed();
}

bool IniSnapshot::contains(const QString &section, const QString &key) const
{
    const qsizetype header = sectionAt(section);
    return header >= 0 && findKey(m_lines, header, key) >= 0;
}

bool IniSnapshot::containsSection(const QString &section) const
{
    return sectionAt(section) >= 0;
}

QStringList IniSnapshot::sections() const
{
    QStringList out;
    for (const QString &line : m_lines) {
        const QString name = headerName(line);
        if (!name.isNull())
            out.append(name);
    }
    return out;
}

QStringList IniSnapshot::keys(const QString &section) const
{
    QStringList out;
    const qsizetype header = sectionAt(section);
    if (header < 0)
        return out;
    // Lines without "=" in the section are skipped, and a key repeated on several lines is listed
    // each time.
    const qsizetype end = sectionEnd(m_lines, header);
    for (qsizetype i = header + 1; i < end; ++i) {
        const qsizetype eq = m_lines[i].indexOf(u'=');
        if (eq >= 0)
            out.append(m_lines[i].left(eq).trimmed());
    }
    return out;
}

QString IniFile::read(const QString &section, const QString &key, const QString &defaultValue) const
{
    // A fresh snapshot per call, so a change by another program shows at once; for many keys in a
    // row, snapshot() avoids rereading.
    return IniSnapshot(m_path).value(section, key, defaultValue);
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    return IniSnapshot(m_path).contains(section, key);
}

QStringList IniFile::readForChange() const
{
    return QFileInfo::exists(m_path) ? textfile::readLines(m_path) : QStringList();
}

void IniFile::write(const QString &section, const QString &key, const QString &value)
{
    QStringList lines;
    writeInto(lines, section, key, value, m_path, true);
}

void IniFile::writeInto(QStringList &lines, const QString &section, const QString &key, const QString &value,
                        const QString &path)
{
    writeInto(lines, section, key, value, path, false);
}

void IniFile::writeInto(QStringList &lines, const QString &section, const QString &key, const QString &value,
                        const QString &path, bool onDisk)
{
    checkSectionName(section, path);
    checkKeyName(key, path);
    // A line break in the value would split it into a second line and could start a new key or
    // section.
    if (hasLineBreak(value))
        throw UserError(QStringLiteral("Значение ключа \"%1\" не может содержать перевод строки (файл \"%2\")")
                            .arg(key, QDir::toNativeSeparators(path)));
    // Everything is checked before the file is read, so a refused write never touches it.
    if (onDisk)
        lines = IniFile(path).readForChange();

    const qsizetype header = findSection(lines, section);
    if (header < 0) {
        lines.append(u'[' + section + u']');
        lines.append(key + u'=' + value);
    } else if (const qsizetype at = findKey(lines, header, key); at >= 0) {
        const QString &old = lines[at];
        // Keeps the text up to and including "=", so the key's original spelling and spacing
        // survive and only the value changes.
        lines[at] = old.left(old.indexOf(u'=') + 1) + value;
    } else {
        // After the last non-blank line of the section, so blank lines before the next section stay there.
        qsizetype insertAt = sectionEnd(lines, header);
        // Example: "[a]", "x=1", "", "[b]" with key y: sectionEnd is 3, the blank line moves the
        // position back to 2, and "y=2" lands after "x=1" with the blank line still before "[b]".
        while (insertAt > header + 1 && lines[insertAt - 1].trimmed().isEmpty())
            --insertAt;
        lines.insert(insertAt, key + u'=' + value);
    }
    if (onDisk)
        textfile::writeLines(path, lines);
}

void IniFile::deleteKey(const QString &section, const QString &key)
{
    QStringList lines = readForChange();
    // The file is rewritten only when a line was removed.
    if (deleteKeyFrom(lines, section, key))
        textfile::writeLines(m_path, lines);
}

bool IniFile::deleteKeyFrom(QStringList &lines, const QString &section, const QString &key)
{
    const qsizetype header = findSection(lines, section);
    if (header < 0)
        return false;
    const QString wanted = key.trimmed();
    bool changed = false;
    // Walks backwards so removing a line does not shift the indexes still to be visited.
    for (qsizetype i = sectionEnd(lines, header) - 1; i > header; --i) {
        if (keyMatches(lines[i], wanted)) {
            lines.removeAt(i);
            changed = true;
        }
    }
    return changed;
}

void IniFile::deleteSection(const QString &section)
{
    QStringList lines = readForChange();
    const qsizetype header = findSection(lines, section);
    if (header < 0)
        return;
    // Removes the header and every line up to the next header, including blank lines before it.
    lines.remove(header, sectionEnd(lines, header) - header);
    textfile::writeLines(m_path, lines);
}
