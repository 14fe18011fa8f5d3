// What the benchmarks share around the headless server: running it as a child process with its
// event log read as it comes, waiting on the event loop, a free loopback port and a process's peak
// memory.
#pragma once

#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace bench {

// A failure of the run itself, as opposed to aims that were missed.
struct RunError
{
    QString message;
};

// Runs the event loop until the condition holds or the deadline passes; true when it holds.
bool waitUntil(const std::function<bool()> &condition, QDeadlineTimer deadline);

// A port on 127.0.0.1 that nothing listens on now.
quint16 freePort();

// The peak resident size of a running process, from the kernel's own count.
std::optional<double> peakMiB(qint64 pid);

// Writes [server] slotCount into the root's config.ini, as a teacher would.
void setServingSlots(const QString &root, int slotCount);

// The headless server as a child process. Its event log goes to a file and is read only when asked:
// a pipe would wake the pupils' event loop for every line the server logs.
class ServerProcess
{
public:
    // The log is written to logPath.
    ServerProcess(const QString &tavolt, const QString &root, const QString &stem, quint16 port,
                  const QString &logPath);
    ~ServerProcess();

    void awaitOpen(QDeadlineTimer deadline);
    bool running() const { return m_process.state() == QProcess::Running; }
    qint64 pid() const { return m_process.processId(); }
    // SIGTERM is how the server is told to stop in order; it must end by itself with 0.
    void stop();
    QString diagnosis();

private:
    void readLog();

    QProcess m_process;
    QString m_logPath;
    qint64 m_logRead = 0; // bytes of the log file taken so far
    QByteArray m_pending;
    QStringList m_lastLines;
    bool m_open = false;
};

} // namespace bench
