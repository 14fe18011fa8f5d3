// Starts the real headless server for whole-road tests, on a free port it picks itself.
#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include "shared/wire.h"

#include <csignal>

namespace testserver {

inline quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Connects a pupil, registers and takes the whole test: every file acknowledged, then the header.
// A queued pupil waits its turn. False when something else comes or nothing comes for ten seconds.
inline bool takeTest(QTcpSocket &socket, wire::Receiver &receiver, quint16 port, const wire::Registration &r)
{
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000))
        return false;
    socket.write(wire::registration(r));
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
        if (!socket.bytesAvailable() && !socket.waitForReadyRead(1000))
            continue;
        for (const wire::Receiver::Event &e : receiver.feed(socket.readAll())) {
            if (e.kind != wire::Receiver::Event::Kind::Message)
                return false;
            if (std::holds_alternative<wire::File>(*e.message))
                socket.write(wire::fileReceived(r.address));
            else if (std::holds_alternative<wire::TestHeader>(*e.message))
                return true;
            else if (!std::holds_alternative<wire::Wait>(*e.message))
                return false;
        }
    }
    return false;
}

// The next message that comes within the time, if any.
inline std::optional<wire::Message> nextMessage(QTcpSocket &socket, wire::Receiver &receiver, int ms = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        for (const wire::Receiver::Event &e : receiver.feed(socket.readAll()))
            if (e.kind == wire::Receiver::Event::Kind::Message)
                return *e.message;
        socket.waitForReadyRead(50);
    }
    return std::nullopt;
}

// Lays the demo library into root (as the demo does) with the store's folder.
inline bool makeDemoRoot(const QString &makedemo, const QString &root)
{
    return QProcess::execute(makedemo, {root}) == 0 && QDir(root).mkpath(QStringLiteral("Pupils"));
}

class Headless
{
public:
    // Starts Tavolt --headless on the root and the port (0: any free port), loading the library paths
    // with the minutes per question, and waits until it listens; port() then tells where.
    bool start(const QString &tavolt, const QString &root, const QStringList &load, int minutes = 0, quint16 port = 0)
    {
        m_out.clear();
        QStringList arguments{QStringLiteral("--headless"), QStringLiteral("--root"), root,
                              QStringLiteral("--port"),     QString::number(port),    QStringLiteral("--minutes"),
                              QString::number(minutes)};
        for (const QString &path : load)
            arguments << QStringLiteral("--load") << path;
        m_process.start(tavolt, arguments);
        if (!m_process.waitForStarted() || !waitForLine(QStringLiteral("Сервер открыт")))
            return false;
        m_port = openedPort(output());
        return m_port != 0;
    }

    // The port named by the "Сервер открыт" line of the log, 0 when there is none.
    static quint16 openedPort(const QString &log)
    {
        const qsizetype line = log.indexOf(QStringLiteral("Сервер открыт"));
        const qsizetype at = line < 0 ? -1 : log.indexOf(QStringLiteral("Порт: "), line);
        if (at < 0)
            return 0;
        const qsizetype from = at + 6;
        return quint16(log.mid(from, log.indexOf(u';', from) - from).toUInt());
    }

    quint16 port() const { return m_port; }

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

    // Stops it as SIGTERM does; true when it ended cleanly within the time.
    bool stop(int ms = 5000)
    {
        ::kill(pid_t(m_process.processId()), SIGTERM);
        return m_process.waitForFinished(ms) && m_process.exitStatus() == QProcess::NormalExit &&
               m_process.exitCode() == 0;
    }

    qint64 pid() const { return m_process.processId(); }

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
    quint16 m_port = 0;
};

} // namespace testserver
