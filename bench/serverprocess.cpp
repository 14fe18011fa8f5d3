/*
 * Runs the headless server as a child process and watches it through its log file. The constructor
 * starts it with stdout sent to that file. awaitOpen polls readLog on the event loop through
 * waitUntil until an opening line appears or the process ends. stop or the destructor ends it.
 * readLog keeps a byte offset, an unfinished tail and the last twelve lines, which diagnosis folds
 * into each error message. freePort, peakMiB and setServingSlots are small helpers the benchmarks
 * call around a run.
 */
#include "serverprocess.h"

#include "shared/config.h"

#include <QEventLoop>
#include <QFile>
#include <QTcpServer>
#include <QTimer>

#include <csignal>

namespace bench {

bool waitUntil(const std::function<bool()> &condition, QDeadlineTimer deadline)
{
    // Checking first returns at once, without spinning an event loop, when the condition already
    // holds.
    if (condition())
        return true;
    QEventLoop loop;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        // The deadline is only looked at on a tick, so the wait can run up to 20 ms past it, even
        // when it had already expired on entry.
        if (condition() || deadline.hasExpired())
            loop.quit();
    });
    tick.start(20);
    loop.exec();
    // The result is the condition itself, not the deadline, so a condition that comes true on the
    // last tick still counts.
    return condition();
}

quint16 freePort()
{
    // Port 0 asks the system for any free port; the probe closes when it goes out of scope,
    // leaving the port unbound for the caller.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        throw RunError{QStringLiteral("no free port on 127.0.0.1: ") + probe.errorString()};
    return probe.serverPort();
}

std::optional<double> peakMiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (!line.startsWith("VmHWM:"))
            continue;
        bool ok = false;
        // For "VmHWM:   1234 kB", mid(6) leaves "   1234 kB", and trimming and chopping the three
        // characters " kB" leave "1234". The result is 1234 / 1024 ≈ 1.21 MiB.
        const qint64 kib = line.mid(6).trimmed().chopped(3).trimmed().toLongLong(&ok); // "  1234 kB"
        if (ok)
            return double(kib) / 1024.0;
    }
    // A status file that can't be read, or no VmHWM line that parses, gives nullopt rather than
    // zero.
    return std::nullopt;
}

void setServingSlots(const QString &root, int slotCount)
{
    config::RootConfig(root).setServingSlots(slotCount);
}

ServerProcess::ServerProcess(const QString &tavolt, const QString &root, const QString &stem, quint16 port,
                             const QString &logPath)
    : m_logPath(logPath)
{
    // Removing these variables keeps the child from inheriting this process's display settings.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    m_process.setProcessEnvironment(env);
    // Truncate makes the log start empty, so m_logRead, which begins at 0, matches offsets in this
    // run's file. Stderr is not redirected and stays readable for diagnosis.
    m_process.setStandardOutputFile(logPath, QIODevice::Truncate);
    m_process.start(tavolt, {QStringLiteral("--headless"), QStringLiteral("--root"), root, QStringLiteral("--port"),
                             QString::number(port), QStringLiteral("--load"), stem});
    if (!m_process.waitForStarted(10000))
        throw RunError{QStringLiteral("cannot start %1: %2").arg(tavolt, m_process.errorString())};
}

ServerProcess::~ServerProcess()
{
    // Only a server still running is killed; one ended by stop() or one that died is left alone.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

void ServerProcess::awaitOpen(QDeadlineTimer deadline)
{
    waitUntil(
        [this] {
            readLog();
            // Ending the wait when the process is gone makes a crash fail at once instead of after
            // the whole deadline.
            return m_open || m_process.state() == QProcess::NotRunning;
        },
        deadline);
    if (!m_open)
        throw RunError{QStringLiteral("the server did not open: ") + diagnosis()};
}

void ServerProcess::stop()
{
    ::kill(pid_t(m_process.processId()), SIGTERM);
    // The SIGTERM above goes straight to the child's pid. A server still running after 10 s, or
    // one that crashed or exited non-zero, is a RunError with the log tail attached.
    if (!m_process.waitForFinished(10000))
        throw RunError{QStringLiteral("the server did not stop on SIGTERM")};
    if (m_process.exitStatus() != QProcess::NormalExit || m_process.exitCode() != 0)
        throw RunError{QStringLiteral("the server stopped with exit code %1").arg(m_process.exitCode()) + diagnosis()};
}

QString ServerProcess::diagnosis()
{
    // Reading the log first makes the last lines current at the moment of the failure.
    readLog();
    const QString err = QString::fromUtf8(m_process.readAllStandardError()).trimmed();
    // While the server still runs there is no ending line, only the log tail and any stderr.
    const QString ended = m_process.state() != QProcess::NotRunning ? QString()
                          : m_process.exitStatus() == QProcess::CrashExit
                              ? QStringLiteral("\n  the server crashed")
                              : QStringLiteral("\n  the server exited with code %1").arg(m_process.exitCode());
    return ended + QStringLiteral("\n  last log lines:\n    ") + m_lastLines.join(QStringLiteral("\n    ")) +
           (err.isEmpty() ? QString() : QStringLiteral("\n  stderr: ") + err);
}

void ServerProcess::readLog()
{
    QFile log(m_logPath);
    // The file is reopened on each call and read from the saved offset, so only bytes written
    // since the last call are taken. A log that can't be opened yet is simply tried again next
    // time.
    if (!log.open(QIODevice::ReadOnly) || !log.seek(m_logRead))
        return;
    const QByteArray more = log.readAll();
    m_logRead += more.size();
    m_pending += more;
    // Each complete line is cut from the front of m_pending. A tail without '\n' stays for the
    // next call, so reading "ab\ncd" gives the line "ab" and keeps "cd".
    for (qsizetype end; (end = m_pending.indexOf('\n')) >= 0; m_pending.remove(0, end + 1)) {
        const QString line = QString::fromUtf8(m_pending.first(end));
        // m_open is never reset, so the opening line stays noticed even after it scrolls out of
        // the last twelve lines.
        if (line.startsWith(QStringLiteral("Сервер открыт")))
            m_open = true;
        m_lastLines.append(line);
        if (m_lastLines.size() > 12)
            m_lastLines.removeFirst();
    }
}

} // namespace bench
