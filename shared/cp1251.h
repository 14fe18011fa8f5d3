// Windows-1251 text: the code page of every file and message the programs exchange.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <QStringView>

namespace cp1251 {

// Every byte decodes to exactly one character. 0x98 is unassigned in the code page; it decodes to
// U+0098 so that any file, however odd, is written back byte for byte.
QString decode(QByteArrayView bytes);

// True when the character has a byte in the code page.
bool canEncode(QChar c);

// Index of the first character of text that has no byte in the code page, or -1.
qsizetype firstUnencodable(QStringView text);

// Encodes text. A character outside the code page is never replaced: the result is empty and
// *badIndex (when given) is set to its index. On success *badIndex is -1.
QByteArray encode(QStringView text, qsizetype *badIndex = nullptr);

// Encodes text into dst, which has room for text.size() bytes. Returns the index of the first
// character outside the code page (dst then holds the bytes before it), or -1.
qsizetype encodeTo(QStringView text, char *dst);

// Encodes text or throws UserError naming the character and where it was to be written.
QByteArray encodeOrThrow(QStringView text, const QString &where);

// Letter case for Latin and every Cyrillic letter of the code page; other characters are unchanged.
QChar toUpper(QChar c);
QChar toLower(QChar c);
QString toUpper(QStringView text);
QString toLower(QStringView text);
bool equalsIgnoreCase(QStringView a, QStringView b);

} // namespace cp1251
