// Sees what a test program opens: every path given to open/openat by any thread while a recording
// runs, and pipes whose opening by a reader is noticed by a waiting writer. A test program that uses
// it links openwatch.cpp and exports its symbols (ENABLE_EXPORTS), so the libraries' calls come here.
#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <thread>

namespace openwatch {

// Records, from construction to destruction, the absolute clean path of every file the process opens.
class Recording
{
public:
    Recording();
    ~Recording();
    Recording(const Recording &) = delete;
    Recording &operator=(const Recording &) = delete;

    QStringList paths() const;
    // The recorded paths that are one of `places` or lie below one (by the text as given or canonical).
    QStringList within(const QStringList &places) const;
};

// A pipe with a writer waiting on it: whoever opens it for reading is noticed at once, even a reader
// that opens without waiting and closes again; a reader that waits is let go at once.
class NoticedPipe
{
public:
    explicit NoticedPipe(const QString &path); // makes the pipe
    ~NoticedPipe();
    NoticedPipe(const NoticedPipe &) = delete;
    NoticedPipe &operator=(const NoticedPipe &) = delete;

    bool opened() const { return m_opened; }

private:
    QString m_path;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_opened{false};
    std::thread m_writer;
};

// A pipe nobody writes to, so a reader that waits on it waits for good; after the time limit a
// rescuer lets such a reader go and says so, so that a test fails instead of hanging.
class TrapPipe
{
public:
    TrapPipe(const QString &path, std::chrono::milliseconds limit);
    ~TrapPipe();
    TrapPipe(const TrapPipe &) = delete;
    TrapPipe &operator=(const TrapPipe &) = delete;

    bool rescued() const { return m_rescued; }

private:
    QString m_path;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_rescued{false};
    std::thread m_rescuer;
};

} // namespace openwatch
