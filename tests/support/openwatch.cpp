/*
 * Replaces the C library's open family with definitions that note each path and then pass the call
 * on to the next definition, found with dlsym(RTLD_NEXT). Noted paths go into one list shared by
 * all threads and guarded by a mutex, but only while a Recording is alive; Recording clears the
 * list when it starts and reads it back as cleaned absolute paths. Relative paths are made
 * absolute against the working folder, or against the folder an openat descriptor names. The pipe
 * helpers' threads, and note itself, mark their thread as unwatched, so their own opens never
 * reach the list.
 */
#include "openwatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <mutex>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Set by Recording's constructor and cleared by its destructor; atomic because any thread may be
// opening a file while it changes.
std::atomic<bool> g_recording{false};
// Guards g_paths: note appends to it, and Recording clears and reads it.
std::mutex g_mutex;
std::vector<std::string> g_paths;
thread_local bool t_unwatched = false; // the watch's own threads and notes

// The watch's own opens are not the program's.
struct Unwatched
{
    // The flag is a plain bool, not a count, so destroying an inner Unwatched clears it for the
    // whole thread; note returns early when the flag is already set, so it never nests one.
    Unwatched() { t_unwatched = true; }
    ~Unwatched() { t_unwatched = false; }
};

// Gives an empty string when getcwd fails and "?" when readlink fails, so such paths are recorded
// as "/name" or "?/name".
std::string folderOf(int dirfd)
{
    if (dirfd == AT_FDCWD) {
        char cwd[PATH_MAX];
        return ::getcwd(cwd, sizeof cwd) ? std::string(cwd) : std::string();
    }
    char target[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(dirfd);
    // readlink adds no terminating zero, so n alone marks the end of the text.
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    return n > 0 ? std::string(target, std::size_t(n)) : std::string("?");
}

void note(int dirfd, const char *path)
{
    // Checked first, so opens outside a recording, opens on an unwatched thread and null paths
    // return at once without recursing.
    if (!g_recording || t_unwatched || !path)
        return;
    // Any open this thread makes while building the note stops at the check above instead of
    // re-entering.
    const Unwatched self;
    std::string full = path;
    // Example: openat on a descriptor for /tmp/x with "a/b" records "/tmp/x/a/b"; absolute paths
    // are kept as given and cleaned only when read.
    if (full.empty() || full.front() != '/')
        full = folderOf(dirfd) + "/" + full;
    {
        const std::lock_guard lock(g_mutex);
        g_paths.push_back(std::move(full));
    }
}

mode_t modeOf(int flags, va_list args)
{
    // A mode argument is present only when a file may be created: with O_CREAT, or with all bits
    // of O_TMPFILE (which shares bits with O_DIRECTORY, hence the equality test). Otherwise
    // nothing is read and 0 is passed on. Variadic arguments promote mode_t to int.
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(args, int)) : 0;
}

template <typename F> F real(const char *name)
{
    // RTLD_NEXT skips this program's own definition, so a wrapper reaches the C library instead of
    // calling itself.
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

} // namespace

// The process's own definitions come before the C library's, so every open of every library is seen.
extern "C" {

using OpenFn = int (*)(const char *, int, ...);
using OpenAtFn = int (*)(int, const char *, int, ...);

int open(const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    note(AT_FDCWD, path);
    // Looked up once, on the first call; a function-local static is initialised thread-safely.
    static const auto next = real<OpenFn>("open");
    // The mode is always passed on; the callee ignores it when no file is created.
    return next(path, flags, mode);
}

int open64(const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    note(AT_FDCWD, path);
    static const auto next = real<OpenFn>("open64");
    return next(path, flags, mode);
}

int openat(int dirfd, const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    note(dirfd, path);
    static const auto next = real<OpenAtFn>("openat");
    return next(dirfd, path, flags, mode);
}

int openat64(int dirfd, const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    note(dirfd, path);
    static const auto next = real<OpenAtFn>("openat64");
    return next(dirfd, path, flags, mode);
}

// Fortified builds call these checked entry points for opens without a mode; they are noted the
// same way.
int __open_2(const char *path, int flags)
{
    note(AT_FDCWD, path);
    static const auto next = real<int (*)(const char *, int)>("__open_2");
    return next(path, flags);
}

int __open64_2(const char *path, int flags)
{
    note(AT_FDCWD, path);
    static const auto next = real<int (*)(const char *, int)>("__open64_2");
    return next(path, flags);
}

int __openat_2(int dirfd, const char *path, int flags)
{
    note(dirfd, path);
    static const auto next = real<int (*)(int, const char *, int)>("__openat_2");
    return next(dirfd, path, flags);
}

int __openat64_2(int dirfd, const char *path, int flags)
{
    note(dirfd, path);
    static const auto next = real<int (*)(int, const char *, int)>("__openat64_2");
    return next(dirfd, path, flags);
}

} // extern "C"

namespace openwatch {

Recording::Recording()
{
    {
        // Each recording starts from an empty list, so paths from an earlier one are never
        // returned.
        const std::lock_guard lock(g_mutex);
        g_paths.clear();
    }
    // Set only after the clear, so an open from another thread cannot be noted and then wiped.
    g_recording = true;
}

Recording::~Recording()
{
    g_recording = false;
}

QStringList Recording::paths() const
{
    const std::lock_guard lock(g_mutex);
    QStringList out;
    for (const std::string &path : g_paths)
        out << QDir::cleanPath(QFile::decodeName(path.c_str()));
    return out;
}

QStringList Recording::within(const QStringList &places) const
{
    QStringList forms;
    for (const QString &place : places) {
        // Each place is matched as written (made absolute) and with its links resolved;
        // canonicalFilePath is empty for a place that does not exist, which then keeps only the
        // first form.
        forms << QDir::cleanPath(QFileInfo(place).absoluteFilePath());
        if (const QString canonical = QFileInfo(place).canonicalFilePath(); !canonical.isEmpty())
            forms << canonical;
    }
    QStringList out;
    for (const QString &path : paths())
        for (const QString &form : std::as_const(forms))
            if (path == form || path.startsWith(form + u'/')) {
                out << path;
                break;
            }
    return out;
}

NoticedPipe::NoticedPipe(const QString &path) : m_path(path)
{
    const QByteArray name = QFile::encodeName(path);
    // The call fails if something already exists at path, and the test then stops.
    if (::mkfifo(name.constData(), 0600) != 0)
        qFatal("cannot make the pipe %s", name.constData());
    m_writer = std::thread([this, name] {
        const Unwatched self;
        // Waits until some reader opens the pipe, and lets every later reader go too, so that a
        // faulty program fails its test instead of hanging in it; the destructor is the last reader.
        while (!m_stopping) {
            // A blocking write open of a FIFO returns only once a reader has it open, so each
            // return means a reader has come.
            const int fd = ::open(name.constData(), O_WRONLY | O_CLOEXEC);
            // Checked after the open, so the destructor's own read open is not counted as the
            // program's.
            if (!m_stopping)
                m_opened = true;
            if (fd >= 0)
                ::close(fd);
        }
    });
}

NoticedPipe::~NoticedPipe()
{
    const Unwatched self;
    // Set before the destructor's open wakes the writer, so the writer leaves its loop instead of
    // counting that open.
    m_stopping = true;
    // Held open until the writer has ended, so that its last wait ends whenever it begins.
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    m_writer.join();
    if (fd >= 0)
        ::close(fd);
}

TrapPipe::TrapPipe(const QString &path, std::chrono::milliseconds limit) : m_path(path)
{
    const QByteArray name = QFile::encodeName(path);
    if (::mkfifo(name.constData(), 0600) != 0)
        qFatal("cannot make the pipe %s", name.constData());
    m_rescuer = std::thread([this, name, limit] {
        const Unwatched self;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!m_stopping) {
            // Polls every 20 ms, so join waits about one sleep, and a trapped reader is freed
            // within about 20 ms of the limit.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (std::chrono::steady_clock::now() < deadline)
                continue;
            // Succeeds only when a reader waits on the pipe: that reader is let go.
            const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                // Set again on each later success; it only tells that some reader was freed after
                // the limit.
                m_rescued = true;
                ::close(fd);
            }
        }
    });
}

TrapPipe::~TrapPipe()
{
    // The rescuer sees this after its current sleep, so join returns within about 20 ms.
    m_stopping = true;
    m_rescuer.join();
}

} // namespace openwatch
