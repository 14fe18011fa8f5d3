// Whole text files as lists of lines: CP1251 on disk, CR LF after every line, atomic rewrites.
#pragma once

#include <QByteArray>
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

// Replaces the file with the lines (see joinLines) atomically: a crash leaves the old or the new file.
void writeLines(const QString &path, const QStringList &lines);

// Replaces the file with the bytes atomically. Throws UserError naming the file on failure.
void writeBytes(const QString &path, const QByteArray &bytes);

} // namespace textfile
