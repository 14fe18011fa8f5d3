// Whole text files as lists of lines: CP1251 on disk, CR LF after every line, atomic durable rewrites.
#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

namespace textfile {

// Splits text at CR LF, LF or a lone CR. A final line break ends the last line and adds no empty line.
QStringList splitLines(const QString &text);

// Joins lines with CR LF after every line, the last one included, encoded in CP1251.
// Throws UserError naming `where` when a line holds a character outside the code page.
QByteArray joinLines(const QStringList &lines, const QString &where);

// Reads a whole CP1251 text file as lines. Throws UserError naming the file when it cannot be read.
QStringList readLines(const QString &path);

// Reads the raw bytes of a file. Throws UserError naming the file when it cannot be read.
QByteArray readBytes(const QString &path);

// Folders that have had files renamed into them by writes whose folder sync was put off: several
// writes into the same folders then cost one sync of each folder instead of one per file. Until sync()
// returns, such a file is whole on the disk but a crash may still leave the old one in its place, so
// nothing may count on it before then.
class PendingFolders
{
public:
    void add(const QString &folder) { m_folders.insert(folder); }
    bool isEmpty() const { return m_folders.isEmpty(); }
    // Syncs every folder added (see syncFolder) and forgets them. Throws UserError on the first
    // folder that cannot be synced; the folders not synced stay pending.
    void sync();

private:
    QSet<QString> m_folders;
};

// Replaces the file with the lines (see joinLines) atomically: a crash leaves the old or the new file.
void writeLines(const QString &path, const QStringList &lines, PendingFolders *pending = nullptr);

// Replaces the file with the bytes atomically and durably: every byte is written and synced to the
// disk before the new file takes the old one's place, and the rename is synced too, unless `pending`
// is given: its folder is then added there for the caller to sync. A crash or a failed write (a full
// disk) leaves the old file whole. Throws UserError naming the file and the reason on failure.
void writeBytes(const QString &path, const QByteArray &bytes, PendingFolders *pending = nullptr);

// Makes the entries of the folder (files created, renamed or removed in it) durable.
// Throws UserError when the folder cannot be synced.
void syncFolder(const QString &folder);

} // namespace textfile
