// INI files as the programs share them: case-insensitive names, one key per access, CP1251, CR LF.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// Whether the line opens a section as these files are read: "[" after any blanks. Lines kept in a
// file's blocks (a record's answers) must never do so, or they would end the block.
bool opensSection(const QString &line);

// A read-only view of one INI file as it was when read. For callers that read many keys in a row
// with no write between; it answers exactly as IniFile would have at the moment of the read.
class IniSnapshot
{
public:
    IniSnapshot() = default;
    // Reads the file once. A missing file reads as empty; a file that exists but cannot be read throws UserError.
    explicit IniSnapshot(const QString &path);
    static IniSnapshot fromLines(const QStringList &lines);

    // The text after the first "=" of the key's line in the first section of that name, without the
    // blanks around it, or the default.
    QString value(const QString &section, const QString &key, const QString &defaultValue = {}) const;
    bool contains(const QString &section, const QString &key) const;
    bool containsSection(const QString &section) const;
    // Section names in file order, and the key names of the first section of a name.
    QStringList sections() const;
    QStringList keys(const QString &section) const;

    const QStringList &lines() const { return m_lines; }

private:
    void indexSections();
    qsizetype sectionAt(const QString &section) const;

    QStringList m_lines;
    // The first header line of each section name, by its upper-case form: a record holds hundreds of
    // sections, and a reader asks for several keys of each.
    QHash<QString, qsizetype> m_sections;
};

// One INI file on disk. Every call opens the file and closes it again, so a change made by another
// program is seen at the next call. Writes rewrite the whole file atomically.
class IniFile
{
public:
    explicit IniFile(const QString &path) : m_path(path) {}

    const QString &path() const { return m_path; }

    QString read(const QString &section, const QString &key, const QString &defaultValue = {}) const;
    bool contains(const QString &section, const QString &key) const;
    IniSnapshot snapshot() const { return IniSnapshot(m_path); }

    // Replaces the value in place; a new key goes to the end of its section, a new section to the end
    // of the file (which is created when missing). Lines without "=" are left as they are.
    // Throws UserError for a name or value that cannot be stored (line breaks, "=" in a key,
    // characters outside CP1251) and when the file cannot be read or written.
    void write(const QString &section, const QString &key, const QString &value);
    // The same change on lines held in memory, for several keys written back to the file at once.
    // path only names the file in error messages.
    static void writeInto(QStringList &lines, const QString &section, const QString &key, const QString &value,
                          const QString &path);
    // Removes every line of the key in the first section of that name. Nothing happens when absent.
    void deleteKey(const QString &section, const QString &key);
    // The same on lines held in memory; true when a line went.
    static bool deleteKeyFrom(QStringList &lines, const QString &section, const QString &key);
    // Removes the first section of that name with all its lines.
    void deleteSection(const QString &section);

private:
    QStringList readForChange() const;
    static void writeInto(QStringList &lines, const QString &section, const QString &key, const QString &value,
                          const QString &path, bool onDisk);

    QString m_path;
};
