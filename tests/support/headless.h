// Starts the real headless server for whole-road tests, on a free port of 127.0.0.1.
#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QtTest>

#include <csignal>

namespace testserver {

inline quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Lays the demo library into root (as the demo does) with the store's folder.
inline bool makeDemoRoot(const QString &makedemo, const QString &root)
{
    return QProcess::execute(makedemo, {root}) == 0 && QDir(root).mkpath(QStringLiteral("Pupils"));
}

class Headless
{
public:
    // Starts Tavolt --headless on the root and port, loading the library paths with the minutes per
    // question, and waits until it listens.
    bool start(const QString &tavolt, const QString &root, quint16 port, const QStringList &load, int minutes = 0)
    {
        QStringList arguments{QStringLiteral("--headless"), QStringLiteral("--root"), root,
                              QStringLiteral("--port"),     QString::number(port),    QStringLiteral("--minutes"),
                              QString::number(minutes)};
        for (const QString &path : load)
            arguments << QStringLiteral("--load") << path;
        m_process.start(tavolt, arguments);
        if (!m_process.waitForStarted())
            return false;
        return waitForLine(QStringLiteral("Сервер открыт"));
    }

    // Waits for a log line holding the text.
    bool waitForLine(const QString &text, int ms = 10000)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            if (output().contains(text))
                return true;
            m_process.waitForReadyRead(100);
            QCoreApplication::processEvents();
        }
        return output().contains(text);
    }

    QString output()
    {
        m_out += m_process.readAllStandardOutput();
        return QString::fromUtf8(m_out);
    }

    // Stops it as SIGTERM does; true when it ended cleanly.
    bool stop()
    {
        ::kill(pid_t(m_process.processId()), SIGTERM);
        return m_process.waitForFinished(5000) && m_process.exitStatus() == QProcess::NormalExit &&
               m_process.exitCode() == 0;
    }

    // Freezes the process, as a server that stops answering; kill() then drops its connections.
    void pause() { ::kill(pid_t(m_process.processId()), SIGSTOP); }
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

    ~Headless()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

private:
    QProcess m_process;
    QByteArray m_out;
};

} // namespace testserver
