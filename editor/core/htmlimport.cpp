/*
 * Turns an HTML page from disk into question-text lines stored in CP1251. importHtml reads and
 * decodes the bytes, then hands each line to an Importer, which re-points local links into the
 * test's resource folder and copies the files they name. declareCodePage then switches a UTF-8
 * META charset to windows-1251, and toCodePage turns characters CP1251 lacks into numeric
 * references. The Importer copies each file once, remembering copies by canonical source path, and
 * threads the resource counter through copyIntoResourceFolder so numbered names never repeat.
 * Links it cannot resolve are collected as missing, and progress is reported after each line.
 */
#include "editor/core/htmlimport.h"

#include "editor/core/library.h"

#include "shared/cp1251.h"
#include "shared/testfile.h"
#include "shared/textfile.h"
#include "shared/usererror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

#include <limits>

namespace editor {

QString decodeText(const QByteArray &bytes)
{
    static const QByteArray bom("\xEF\xBB\xBF");
    if (bytes.startsWith(bom))
        return QString::fromUtf8(bytes.mid(bom.size()));
    // Pure ASCII reads the same in both encodings, so UTF-8 is tried only when some byte is 0x80
    // or above; an all-ASCII page goes straight to the CP1251 decoder.
    bool ascii = true;
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (!ascii) {
        // Stateless: a sequence cut off at the end counts as an error, not as pending input.
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        QString text = utf8.decode(bytes);
        // Any invalid sequence means the bytes are not UTF-8, so the whole page falls back to
        // CP1251 rather than keeping replacement characters.
        if (!utf8.hasError())
            return text;
    }
    return cp1251::decode(bytes);
}

QString toCodePage(const QString &line)
{
    // A line whose every character CP1251 can encode is returned as it is.
    if (cp1251::firstUnencodable(line) < 0)
        return line;
    QString out;
    out.reserve(line.size() + 16);
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (cp1251::canEncode(c)) {
            out += c;
            continue;
        }
        char32_t code = c.unicode();
        // A surrogate pair becomes one reference to the full code point, e.g. U+1F600 (0xD83D
        // 0xDE00) gives "&#128512;", and ++i consumes the low half; a lone surrogate gives the
        // replacement character's "&#65533;".
        if (c.isHighSurrogate() && i + 1 < line.size() && line[i + 1].isLowSurrogate())
            code = QChar::surrogateToUcs4(c, line[++i]);
        else if (c.isSurrogate())
            code = QChar::ReplacementCharacter;
        out += QStringLiteral("&#%1;").arg(quint32(code));
    }
    return out;
}

namespace {

QString declareCodePage(QString line)
{
    static const QRegularExpression meta(QStringLiteral("<meta\\b[^>]*"), QRegularExpression::CaseInsensitiveOption);
    // The captured prefix keeps the attribute's spelling, spacing and opening quote; only the
    // value is swapped.
    static const QRegularExpression charset(QStringLiteral("(charset\\s*=\\s*[\"']?)utf-8"),
                                            QRegularExpression::CaseInsensitiveOption);
    // Each META tag is edited on a copy and spliced back. The search resumes after the edited
    // text, whose length differs from the original ("utf-8" is 5 characters, "windows-1251" 12),
    // so no tag is read twice.
    for (qsizetype from = 0;;) {
        const QRegularExpressionMatch tag = meta.match(line, from);
        if (!tag.hasMatch())
            return line;
        QString text = tag.captured();
        text.replace(charset, QStringLiteral("\\1windows-1251"));
        line.replace(tag.capturedStart(), tag.capturedLength(), text);
        from = tag.capturedStart() + text.size();
    }
}

// Value of an ASCII hex digit, or -1 so the caller can tell a bare "%" from an escape.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

QString percentDecoded(const QString &text)
{
    if (!text.contains(u'%'))
        return text;
    // Works on UTF-8 bytes so that escapes of a multi-byte character, e.g. "%D0%B0", join into one
    // character after decoding.
    QByteArray bytes = text.toUtf8();
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // An escape needs two more bytes after the "%"; a "%" near the end or before non-hex, as
        // in "100%" or "%zz", is copied as it stands.
        const int hi = i + 2 < bytes.size() ? hexDigit(bytes[i + 1]) : -1;
        const int lo = hi >= 0 ? hexDigit(bytes[i + 2]) : -1;
        if (bytes[i] == '%' && lo >= 0) {
            out += char(hi * 16 + lo);
            i += 2;
        } else {
            out += bytes[i];
        }
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString decoded = utf8.decode(out);
    // Bytes that do not form UTF-8, such as a lone "%E0" from a CP1251 page, are read as CP1251
    // instead.
    return utf8.hasError() ? cp1251::decode(out) : decoded;
}

namespace {

// The file a local link names, or an empty string when it names none that could be here.
QString sourcePath(QString value, const QDir &pageFolder)
{
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    static const QRegularExpression queryOrFragment(QStringLiteral("[?#]"));
    value = value.trimmed().replace(u'\\', u'/');
    QString path;
    // A file: URL is parsed so its path comes without scheme or host; a host other than localhost
    // is kept as a leading "//host".
    if (value.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive)) {
        const QUrl url(value, QUrl::TolerantMode);
        if (!url.isValid())
            return {};
        path = percentDecoded(url.path(QUrl::FullyEncoded));
        const QString host = url.host();
        if (!host.isEmpty() && host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) != 0)
            path = QStringLiteral("//") + host + path;
    } else {
        // A plain path loses any query or fragment before escapes are decoded, e.g.
        // "img/a.png?v=2" becomes "img/a.png".
        const qsizetype cut = value.indexOf(queryOrFragment);
        path = percentDecoded(cut < 0 ? value : value.left(cut));
    }
    // A page written on Windows may name "C:\..."; that file is not here, whatever lies beside the page.
    if (path.isEmpty() || drive.match(path).hasMatch())
        return {};
    // A relative path resolves against the page's folder and an absolute one is kept; cleanPath
    // folds ".." and doubled slashes.
    return QDir::cleanPath(pageFolder.absoluteFilePath(path));
}

// A dangling symbolic link reports that it does not exist, yet it holds the name, so it counts as
// taken too.
bool taken(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// State of one page's import: the counter and the missing list build up across all its lines, and
// each source file is copied at most once.
class Importer
{
public:
    Importer(const QString &pagePath, const QString &folder, const QString &folderName, qint32 counter)
        : m_pageFolder(QFileInfo(pagePath).absoluteDir()), m_folder(folder), m_folderName(folderName),
          m_canonicalFolder(QFileInfo(folder).canonicalFilePath()), m_counter(counter)
    {}

    // Text between links is copied verbatim and only each link's value is replaced by folder name
    // + "/" + stored name. Web addresses and anchors keep their text, and so do links whose file
    // cannot be stored; those are listed once each in missing.
    QString rewrite(const QString &line)
    {
        QString out;
        qsizetype copied = 0; // characters of line already in out
        for (const testfile::Link &link : testfile::findLinks(line)) {
            if (isAddress(link.value))
                continue;
            const QString name = store(link.value);
            if (name.isEmpty()) {
                if (!m_missing.contains(link.value))
                    m_missing.append(link.value);
                continue;
            }
            // The slice from copied to valueStart needs the links in increasing, non-overlapping
            // order.
            out += QStringView(line).mid(copied, link.valueStart - copied);
            out += m_folderName + u'/' + name;
            copied = link.valueStart + link.value.size();
        }
        out += QStringView(line).mid(copied);
        return out;
    }

    qint32 counter() const { return m_counter; }
    const QStringList &missing() const { return m_missing; }

private:
    // The name the file has in the resource folder, copied there if needed; empty when it cannot be.
    QString store(const QString &value)
    {
        const QFileInfo source(sourcePath(value, m_pageFolder));
        if (source.filePath().isEmpty() || !source.isFile())
            return {};
        // Keyed by canonical path, so one file reached through different relative spellings is
        // copied once.
        const QString key = source.canonicalFilePath();
        if (const auto known = m_stored.constFind(key); known != m_stored.cend())
            return *known;
        // A page already kept beside its pictures in the resource folder needs no second copy.
        if (source.canonicalPath() == m_canonicalFolder)
            return m_stored[key] = source.fileName();

        // m_counter goes by reference and advances past any numbered name used.
        const QString name = copyIntoResourceFolder(source.filePath(), source.fileName(), m_folder.path(), m_counter);
        if (name.isEmpty())
            return {};
        return m_stored[key] = name;
    }

    QDir m_pageFolder;
    QDir m_folder;
    QString m_folderName;
    // Compared with a source's canonical folder to spot files already in the resource folder.
    QString m_canonicalFolder;
    // Next number for a renamed copy; starts at the test's counter and is handed back as
    // HtmlImport::counter.
    qint32 m_counter;
    QHash<QString, QString> m_stored; // canonical source path -> name in the resource folder
    // Link values in first-seen order, without duplicates.
    QStringList m_missing;
};

} // namespace

// With counter 7 and "photo.jpg" already taken, f7.jpg is tried; if it is taken as well, f8.jpg is
// free and is used, leaving counter at 9.
QString copyIntoResourceFolder(const QString &source, const QString &wanted, const QString &folderPath, qint32 &counter)
{
    const QDir folder(folderPath);
    QString target = wanted;
    qint32 next = counter;
    // A name outside the code page could not be written in the test file or sent to a pupil.
    if (taken(folder.filePath(target)) || cp1251::firstUnencodable(wanted) >= 0) {
        // The tail starts at the first dot, so "a.tar.gz" keeps ".tar.gz"; a tail CP1251 cannot
        // encode is dropped, leaving a bare "fN".
        const qsizetype dot = wanted.indexOf(u'.');
        QString tail = dot < 0 ? QString() : wanted.mid(dot);
        if (cp1251::firstUnencodable(tail) >= 0)
            tail.clear();
        do {
            // Stops before the counter would overflow and reports failure instead.
            if (next == std::numeric_limits<qint32>::max())
                return {};
            target = u'f' + QString::number(next++) + tail;
        } while (taken(folder.filePath(target)));
    }
    if (!QFile::copy(source, folder.filePath(target)))
        return {};
    // The counter moves only after a successful copy, so a failed copy leaves the caller's counter
    // as it was.
    counter = next;
    return target;
}

HtmlImport importHtml(const QString &pagePath, const QString &testsFolder, const QString &resourceFolderName,
                      qint32 counter, const ProgressSink &progress)
{
    const QFileInfo page(pagePath);
    // Opening a fifo would wait for a writer forever.
    if (page.exists() && !page.isFile())
        throw UserError(QStringLiteral("\"%1\" не является файлом").arg(QDir::toNativeSeparators(pagePath)));
    // A page that does not exist has size 0 and passes this check.
    if (page.size() > kMaxPageBytes)
        throw UserError(QStringLiteral("Страница \"%1\" слишком велика для вопроса (больше %2 МБ)")
                            .arg(QDir::toNativeSeparators(pagePath))
                            .arg(kMaxPageBytes / (1024 * 1024)));
    const QStringList lines = textfile::splitLines(decodeText(textfile::readBytes(pagePath)));

    const QString folder = QDir(testsFolder).filePath(resourceFolderName);
    // The isDir check makes sure a directory, not some other entry, stands under that name
    // afterwards.
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())
        throw UserError(QStringLiteral("Не удаётся создать папку \"%1\"").arg(QDir::toNativeSeparators(folder)));

    Importer importer(pagePath, folder, resourceFolderName, counter);
    HtmlImport result;
    result.lines.reserve(lines.size());
    // Each line adds the ratio of 100 to the line count, so the total climbs to about 100 by the
    // last line; an empty page reports nothing.
    const Fixed4 step = lines.isEmpty() ? Fixed4{} : Fixed4::ratio(100, lines.size());
    Fixed4 done;
    for (const QString &line : lines) {
        // Order matters: links are rewritten while the line is still Unicode, the charset is
        // changed next, and unencodable characters are turned into references last, so text the
        // rewrite inserted is made encodable too.
        result.lines.append(toCodePage(declareCodePage(importer.rewrite(line))));
        if (progress.pump)
            progress.pump();
        done += step;
        progress.report(TTest::RoundPercent(done));
    }
    result.counter = importer.counter();
    result.missing = importer.missing();
    return result;
}

} // namespace editor
