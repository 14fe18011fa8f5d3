/*
 * Reads and writes text files as CP1251 lines and replaces a file on disk only as a whole. Reading
 * decodes the bytes and splits them at CR, LF or CR LF; writing encodes every line with CR LF into
 * one buffer before any file is touched, so a character CP1251 lacks leaves the old file as it
 * was. writeBytes writes a new hidden file beside the target, syncs and closes it, renames it over
 * the target and then syncs the folder, either at once or later through PendingFolders::sync for a
 * batch of files. Failures become UserError messages naming the file.
 */
#include "textfile.h"

#include "cp1251.h"
#include "usererror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace textfile {

QStringList splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        // A CR directly followed by LF ends one line, and a lone CR or LF ends one too:
        // "a\r\nb\n\nc" gives "a", "b", "", "c".
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // A final line break adds no empty line, so "a\r\n" gives one line and "" gives none.
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

QByteArray joinLines(const QStringList &lines, const QString &where)
{
    qsizetype total = 0;
    // Each UTF-16 unit becomes one CP1251 byte, and each line adds CR LF, so the whole size is
    // known before encoding.
    for (const QString &line : lines)
        total += line.size() + 2;
    // One buffer for the whole file; a line that cannot be encoded is encoded again for its message.
    QByteArray out(total, Qt::Uninitialized);
    char *dst = out.data();
    for (const QString &line : lines) {
        if (cp1251::encodeTo(line, dst) >= 0)
            cp1251::encodeOrThrow(line, where);
        dst += line.size();
        *dst++ = '\r';
        *dst++ = '\n';
    }
    return out;
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw UserError(QStringLiteral("Не удаётся открыть файл \"%1\": %2")
                            .arg(QDir::toNativeSeparators(path), file.errorString()));
    QByteArray bytes = file.readAll();
    // A failure during readAll shows in the device's error rather than in the returned bytes, so
    // it is checked here.
    if (file.error() != QFileDevice::NoError)
        throw UserError(
            QStringLiteral("Ошибка чтения файла \"%1\": %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    return bytes;
}

QStringList readLines(const QString &path)
{
    return splitLines(cp1251::decode(readBytes(path)));
}

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

[[noreturn]] void writeFailed(const QString &path, int error)
{
    throw UserError(
        QStringLiteral("Не удаётся записать файл \"%1\": %2").arg(QDir::toNativeSeparators(path), systemError(error)));
}

// Closes the descriptor once, keeping the first error seen.
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }
    // 0 on success, else errno. A close can report a delayed write failure, so it is checked.
    int close()
    {
        // The descriptor is marked closed before ::close runs, so the destructor never closes it a
        // second time, whatever close returns.
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int m_fd;
};

int writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        // At most 1 GiB goes to one call; a partial write moves on by the bytes written.
        const ssize_t n = ::write(fd, data, size_t(std::min<qint64>(size, 1 << 30)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Interrupted calls are retried; any other error is returned as its errno.
            return errno;
        }
        // A write of zero bytes would repeat forever, so it ends the loop as EIO.
        if (n == 0)
            return EIO;
        data += n;
        size -= n;
    }
    return 0;
}

} // namespace

void syncFolder(const QString &folder)
{
    Descriptor dir(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0)
        writeFailed(folder, errno);
    // Syncing the folder makes the rename itself durable; EINVAL, which fsync gives where a
    // descriptor cannot be synced, is not treated as a failure.
    if (::fsync(dir.get()) != 0 && errno != EINVAL)
        writeFailed(folder, errno);
}

void PendingFolders::sync()
{
    while (!m_folders.isEmpty()) {
        // The name is copied before removal, and removed only once its sync succeeds, so a throw
        // leaves that folder and the rest pending for a later sync.
        const QString folder = *m_folders.cbegin();
        syncFolder(folder);
        m_folders.remove(folder);
    }
}

void writeBytes(const QString &path, const QByteArray &bytes, PendingFolders *pending)
{
    const QFileInfo target(path);
    const QString folder = target.absolutePath();
    // The new text goes to a hidden file of its own beside the target and replaces it by one rename,
    // only after every byte is written and on the disk.
    QString temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        // Example: "a.tst" in folder /t gives "/t/.a.tst.1f2e3d4c.part"; the name is cut to 200
        // characters and the random part is eight hex digits.
        temporary = folder + QStringLiteral("/.") + target.fileName().left(200) +
                    QStringLiteral(".%1.part").arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0'));
        fd = ::open(QFile::encodeName(temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        // O_EXCL makes the temporary file this call's own; a name already taken draws a new one,
        // and the 18th clash in a row throws.
        if (fd < 0 && (errno != EEXIST || attempt > 16))
            writeFailed(path, errno);
    }
    Descriptor file(fd);
    const QByteArray tempName = QFile::encodeName(temporary);
    const auto fail = [&](int error) {
        ::unlink(tempName.constData());
        writeFailed(path, error);
    };
    struct stat old;
    // An existing target lends its permission bits to the new file so the rename keeps them; a new
    // target keeps 0644 less the umask.
    if (::stat(QFile::encodeName(path).constData(), &old) == 0)
        ::fchmod(file.get(), old.st_mode & 07777);
    // Each failure removes the temporary file before throwing, and the descriptor is closed by its
    // destructor.
    if (const int error = writeAll(file.get(), bytes.constData(), bytes.size()))
        fail(error);
    if (::fsync(file.get()) != 0)
        fail(errno);
    if (const int error = file.close())
        fail(error);
    // fsync and close come before the rename, so the target's name only ever shows the old bytes
    // or the complete new ones.
    if (::rename(tempName.constData(), QFile::encodeName(path).constData()) != 0)
        fail(errno);
    // With a pending list the caller syncs the folder later, once for however many files were
    // written into it.
    if (pending)
        pending->add(folder);
    else
        syncFolder(folder);
}

void writeLines(const QString &path, const QStringList &lines, PendingFolders *pending)
{
    // This text names the file in an encoding error message.
    writeBytes(path, joinLines(lines, QStringLiteral("файл \"%1\"").arg(QDir::toNativeSeparators(path))),
               pending);
}

} // namespace textfile
