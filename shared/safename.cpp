/*
 * Turns text from outside into file-system names and one-line display text. bareFileName refuses
 * any name with a folder part or control character, while storeName repairs such a name and keeps
 * its encoded length within kMaxStoreNameBytes by cutting it and adding a digest. classStoreName
 * applies storeName and then replaces dots.
 */
#include "safename.h"

#include <QCryptographicHash>
#include <QFile>

#include <algorithm>

namespace safename {
namespace {

bool isControl(QChar c)
{
    // C0 controls, DEL, and the C1 range 0x80 to 0x9F.
    return c.unicode() < 0x20 || c.unicode() == 0x7F || (c.unicode() >= 0x80 && c.unicode() < 0xA0);
}

bool isSlash(QChar c)
{
    return c == u'/' || c == u'\\';
}

} // namespace

std::optional<QString> bareFileName(const QString &name)
{
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral(".."))
        return std::nullopt;
    for (QChar c : name)
        if (isSlash(c) || isControl(c))
            return std::nullopt;
    return name;
}

QString storeName(const QString &entry)
{
    QString name = entry.trimmed();
    for (QChar &c : name)
        if (isSlash(c) || isControl(c))
            c = u'_';
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral(".."))
        return QStringLiteral("_");
    // Length is counted in bytes of the file-system encoding, not in characters.
    if (QFile::encodeName(name).size() <= kMaxStoreNameBytes)
        return name;
    // The digest is "~" and eight hex digits of the SHA-1 of the entry as given, before trimming
    // and replacement.
    const QString digest =
        u'~' + QString::fromLatin1(QCryptographicHash::hash(entry.toUtf8(), QCryptographicHash::Sha1).toHex().left(8));
    // With a UTF-8 file-system encoding the digest takes 9 bytes, which leaves 91 for the kept
    // text.
    const qsizetype room = kMaxStoreNameBytes - QFile::encodeName(digest).size();
    QString kept;
    for (qsizetype i = 0; i < name.size();) {
        // A surrogate pair moves as one, so the cut never splits a character.
        const qsizetype step = name[i].isHighSurrogate() && i + 1 < name.size() ? 2 : 1;
        const QString next = kept + name.mid(i, step);
        if (QFile::encodeName(next).size() > room)
            break;
        kept = next;
        i += step;
    }
    // Trimmed again, since the cut can end on a blank.
    return kept.trimmed() + digest;
}

QString printable(const QString &text)
{
    if (std::none_of(text.cbegin(), text.cend(), isControl))
        return text;
    QString out;
    out.reserve(text.size() + 8);
    // Example: a tab becomes "\t" and ESC (0x1B) becomes "\x1b", in lowercase with two digits.
    for (QChar c : text) {
        if (!isControl(c))
            out += c;
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0'));
    }
    return out;
}

QString classStoreName(const QString &klass)
{
    QString name = storeName(klass);
    name.replace(u'.', u'_');
    return name;
}

} // namespace safename
