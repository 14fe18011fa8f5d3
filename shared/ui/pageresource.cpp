#include "pageresource.h"

#include "shared/cp1251.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QTextDocument>

#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ui {
namespace {

// More links than this on one path is a loop or a trap.
constexpr int kMaxLinks = 16;

// The rest of `path` below `folder`, both clean and absolute; nothing when the path is not below it.
std::optional<QString> below(const QString &folder, const QString &path)
{
    if (folder.isEmpty() || folder == u"/" || !path.startsWith(folder + u'/'))
        return std::nullopt;
    const QString rest = path.mid(folder.size() + 1);
    if (rest.isEmpty())
        return std::nullopt;
    return rest;
}

class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor() { reset(); }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }

private:
    int m_fd;
};

int openFolder(const QString &folder)
{
    // The folder itself may be reached through links: it is the page's own, chosen by the program.
    return ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Where the descriptor really leads, as the kernel knows it; nothing without /proc.
std::optional<QString> openedPath(int fd)
{
    char target[PATH_MAX];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t n = ::readlink(link.constData(), target, sizeof target);
    if (n <= 0 || n >= ssize_t(sizeof target))
        return std::nullopt;
    return QFile::decodeName(QByteArray(target, int(n)));
}

QByteArray readBounded(int fd, qint64 size)
{
    QByteArray bytes;
    bytes.resize(size);
    qint64 got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(size - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    bytes.truncate(got);
    return bytes;
}

} // namespace

std::optional<QByteArray> readFolderFile(const QString &folder, const QString &path, qint64 maxBytes)
{
    const QString root = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QString target = QDir::cleanPath(path);
    if (folder.isEmpty() || !QDir::isAbsolutePath(target))
        return std::nullopt;
    // Only the folder's own path is looked at before the text of the path has been judged.
    const QString canonical = QFileInfo(root).canonicalFilePath();
    if (canonical.isEmpty())
        return std::nullopt;
    std::optional<QString> byText = below(root, target);
    if (!byText)
        byText = below(canonical, target);
    if (!byText)
        return std::nullopt;

    Descriptor dir(openFolder(root));
    if (!dir.valid())
        return std::nullopt;
    QStringList todo = byText->split(u'/', Qt::SkipEmptyParts);
    QStringList walked;
    int links = 0;
    while (!todo.isEmpty()) {
        const QString step = todo.takeFirst();
        if (step == u"." || step == u"..")
            return std::nullopt;
        const QByteArray name = QFile::encodeName(step);
        struct stat info;
        if (::fstatat(dir.get(), name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            return std::nullopt;
        if (S_ISLNK(info.st_mode)) {
            // Read the link, not what it names; follow it only when its target stays inside by its text.
            char linkText[PATH_MAX];
            const ssize_t n = ::readlinkat(dir.get(), name.constData(), linkText, sizeof linkText);
            if (++links > kMaxLinks || n <= 0 || n >= ssize_t(sizeof linkText))
                return std::nullopt;
            const QString to = QFile::decodeName(QByteArray(linkText, int(n)));
            const QString resolved =
                QDir::cleanPath(QDir::isAbsolutePath(to) ? to : root + u'/' + (walked + QStringList{to}).join(u'/'));
            std::optional<QString> rest = below(root, resolved);
            if (!rest)
                rest = below(canonical, resolved);
            if (!rest)
                return std::nullopt;
            todo = rest->split(u'/', Qt::SkipEmptyParts) + todo;
            walked.clear();
            dir.reset(openFolder(root));
            if (!dir.valid())
                return std::nullopt;
            continue;
        }
        const bool last = todo.isEmpty();
        // A pipe or a device is refused by its kind before it is opened; the open below re-checks
        // the kind on the descriptor, since the name may have been replaced in between.
        if (last ? (!S_ISREG(info.st_mode) || info.st_size > maxBytes) : !S_ISDIR(info.st_mode))
            return std::nullopt;
        const int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (last ? 0 : O_DIRECTORY);
        const int fd = ::openat(dir.get(), name.constData(), flags);
        if (fd < 0)
            return std::nullopt;
        if (!last) {
            dir.reset(fd);
            walked << step;
            continue;
        }
        const Descriptor next(fd);
        if (::fstat(next.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > maxBytes)
            return std::nullopt;
        // A folder on the way may have been moved out while it was walked: ask where the file is.
        if (const std::optional<QString> opened = openedPath(next.get()); opened && !below(canonical, *opened))
            return std::nullopt;
        return readBounded(next.get(), info.st_size);
    }
    return std::nullopt;
}

QImage missingPicture()
{
    static const QImage picture = [] {
        QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(0xF0, 0xF0, 0xF0));
        QPainter p(&image);
        p.setPen(QColor(0x80, 0x80, 0x80));
        p.drawRect(0, 0, 15, 15);
        p.setPen(QPen(QColor(0xC0, 0x00, 0x00), 2));
        p.drawLine(4, 4, 11, 11);
        p.drawLine(11, 4, 4, 11);
        return image;
    }();
    return picture;
}

QImage pagePicture(const QByteArray &bytes)
{
    // Formats that only hold pixels: a vector picture could name further files of its own.
    static const QList<QByteArray> kRaster{"bmp", "gif", "jpeg", "jpg", "png", "ico",
                                           "pbm", "pgm", "ppm",  "xbm", "xpm"};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    if (!kRaster.contains(reader.format().toLower()))
        return missingPicture();
    const QImage picture = reader.read();
    return picture.isNull() ? missingPicture() : picture;
}

QVariant loadPageResource(int type, const QUrl &name, const QUrl &base, const QString &folder, qint64 maxBytes)
{
    const bool text = type == QTextDocument::HtmlResource || type == QTextDocument::StyleSheetResource ||
                      type == QTextDocument::MarkdownResource;
    const bool picture = type == QTextDocument::ImageResource;
    const QUrl url = name.isRelative() ? base.resolved(name) : name;
    std::optional<QByteArray> bytes;
    if (url.isLocalFile() && url.host().isEmpty())
        bytes = readFolderFile(folder, url.toLocalFile(), maxBytes);
    if (picture)
        return bytes ? pagePicture(*bytes) : missingPicture();
    if (text)
        return bytes ? cp1251::decode(*bytes) : QStringLiteral("");
    return bytes.value_or(QByteArray(""));
}

} // namespace ui
