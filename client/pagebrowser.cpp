/*
 * Shows a local page file and loads what it refers to only from regular files, within a size
 * limit, under the page's canonical folder.
 */
#include "pagebrowser.h"

#include "shared/cp1251.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace client {

void PageBrowser::showPage(const QString &path)
{
    m_folder = QFileInfo(path).canonicalPath();
    const QUrl url = QUrl::fromLocalFile(path);
    // The same URL reloads, so a page rewritten under the same name is read again.
    if (source() == url)
        reload();
    else
        setSource(url);
}

QVariant PageBrowser::loadResource(int type, const QUrl &name)
{
    const QUrl url = name.isRelative() ? source().resolved(name) : name;
    if (!url.isLocalFile() || m_folder.isEmpty())
        return {};
    const QString path = QFileInfo(url.toLocalFile()).canonicalFilePath();
    // Canonical paths resolve .. and links; the slash keeps /a/pages2 from matching /a/pages, and
    // a missing file's empty path fails.
    if (!path.startsWith(m_folder + u'/'))
        return {};
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_size > kMaxResourceBytes)
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.read(kMaxResourceBytes);
    if (type == QTextDocument::HtmlResource || type == QTextDocument::StyleSheetResource)
        return cp1251::decode(bytes);
    return bytes;
}

} // namespace client
