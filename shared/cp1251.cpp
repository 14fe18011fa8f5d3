/*
 * Converts text between QString and Windows-1251 bytes. Decoding maps bytes below 0x80 to
 * themselves and higher bytes through kHigh. Encoding uses a reverse table built at compile time
 * and indexed by the UTF-16 unit up to kHighestMapped. A character with no byte stops encoding and
 * reports its index. Case mapping covers only Latin letters and the Cyrillic letters the code page
 * holds, and the case-insensitive comparison is built on toUpper.
 */
#include "cp1251.h"

#include "usererror.h"

#include <array>

namespace cp1251 {
namespace {

// Characters of bytes 0x80..0xFF.
// clang-format off
constexpr std::array<char16_t, 128> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};
// clang-format on

constexpr char16_t kHighestMapped = 0x2122;

// Reverse table: character -> byte, 0 where the character has none (only U+0000 maps to byte 0).
struct ReverseTable
{
    // Zero-initialised, so every unit not listed in kHigh and at or above 0x80 maps to 0, which
    // means no byte.
    std::array<unsigned char, kHighestMapped + 1> bytes{};
    constexpr ReverseTable()
    {
        for (unsigned b = 0; b < 0x80; ++b)
            bytes[b] = static_cast<unsigned char>(b);
        for (unsigned i = 0; i < kHigh.size(); ++i)
            bytes[kHigh[i]] = static_cast<unsigned char>(0x80 + i);
    }
};
constexpr ReverseTable kReverse;

bool lookup(char16_t u, unsigned char &byte)
{
    if (u > kHighestMapped)
        return false;
    byte = kReverse.bytes[u];
    // Byte 0 is ambiguous, so it counts as found only for U+0000 itself.
    return byte != 0 || u == 0;
}

} // namespace

QString decode(QByteArrayView bytes)
{
    // Each byte yields exactly one UTF-16 unit, so the output has the input's length and decoding
    // never fails.
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *dst = out.data();
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        *dst++ = QChar(b < 0x80 ? char16_t(b) : kHigh[b - 0x80]);
    }
    return out;
}

bool canEncode(QChar c)
{
    unsigned char byte;
    return lookup(c.unicode(), byte);
}

qsizetype firstUnencodable(QStringView text)
{
    // Indexes are UTF-16 units. Each surrogate half lies above kHighestMapped, so a character
    // beyond the BMP is reported at its first unit.
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!canEncode(text[i]))
            return i;
    return -1;
}

qsizetype encodeTo(QStringView text, char *dst)
{
    // dst must have room for text.size() bytes. On failure, the bytes before the bad index have
    // already been written.
    for (qsizetype i = 0; i < text.size(); ++i) {
        unsigned char byte;
        if (!lookup(text[i].unicode(), byte))
            return i;
        *dst++ = static_cast<char>(byte);
    }
    return -1;
}

QByteArray encode(QStringView text, qsizetype *badIndex)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    const qsizetype bad = encodeTo(text, out.data());
    if (badIndex)
        *badIndex = bad;
    // An empty array means failure only when badIndex is at least 0, because empty text also
    // encodes to an empty array, with -1.
    return bad < 0 ? out : QByteArray();
}

QByteArray encodeOrThrow(QStringView text, const QString &where)
{
    qsizetype bad = -1;
    QByteArray bytes = encode(text, &bad);
    if (bad >= 0) {
        // A character beyond the BMP is a surrogate pair: show it whole, with its real code point.
        const bool pair = bad + 1 < text.size() && text[bad].isHighSurrogate() && text[bad + 1].isLowSurrogate();
        // For a single unit such as 0x3B1, the width 4 and the '0' fill print it as "03b1".
        const uint code = pair ? QChar::surrogateToUcs4(text[bad], text[bad + 1]) : text[bad].unicode();
        throw UserError(QStringLiteral("Символ \"%1\" (U+%2) не может быть записан в кодировке Windows-1251: %3")
                            .arg(text.mid(bad, pair ? 2 : 1).toString())
                            .arg(code, 4, 16, QLatin1Char('0'))
                            .arg(where));
    }
    return bytes;
}

QChar toUpper(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'a' && u <= u'z')
        return QChar(char16_t(u - 0x20));
    if (u >= 0x0430 && u <= 0x044F) // а..я
        return QChar(char16_t(u - 0x20));
    // Subtracting 0x50 maps this block onto the capitals 0x0400..0x040F. A character the code page
    // lacks keeps its case, so the result always stays encodable if the input was.
    if (u >= 0x0450 && u <= 0x045F) // ѐ..џ: the code page holds ђ ѓ ё є ѕ і ї ј љ њ ћ ќ ў џ
        return canEncode(c) ? QChar(char16_t(u - 0x50)) : c;
    if (u == 0x0491) // ґ
        return QChar(char16_t(0x0490));
    return c;
}

QChar toLower(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'A' && u <= u'Z')
        return QChar(char16_t(u + 0x20));
    if (u >= 0x0410 && u <= 0x042F) // А..Я
        return QChar(char16_t(u + 0x20));
    // The mirror of toUpper: adding 0x50 maps a capital in 0x0400..0x040F to its small letter, but
    // only for characters the code page holds.
    if (u >= 0x0400 && u <= 0x040F)
        return canEncode(c) ? QChar(char16_t(u + 0x50)) : c;
    if (u == 0x0490) // Ґ
        return QChar(char16_t(0x0491));
    return c;
}

QString toUpper(QStringView text)
{
    QString out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = toUpper(text[i]);
    return out;
}

QString toLower(QStringView text)
{
    QString out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = toLower(text[i]);
    return out;
}

bool equalsIgnoreCase(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    // The case mapping keeps the length, so the size test above suffices. Each unit matches either
    // as it stands or after toUpper.
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && toUpper(a[i]) != toUpper(b[i]))
            return false;
    return true;
}

} // namespace cp1251
