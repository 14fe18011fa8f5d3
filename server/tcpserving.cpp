#include "tcpserving.h"

#include "spool.h"

#include "shared/config.h"
#include "shared/lang.h"
#include "shared/usererror.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace server {
namespace {

// A pupil's computer that is switched off or loses the network sends nothing more. Keep-alive probes
// notice an idle connection within about a minute, and the user timeout one with data in flight
// (which keep-alive never probes), so its slots are freed instead of holding up the class.
void setOptions(QTcpSocket *socket)
{
    socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    // Whole files go out in one flush: the tail of each must not wait for the acknowledgement of what
    // went before (up to 40 ms a file, while the pupil waits for the last byte to answer).
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    const qintptr fd = socket->socketDescriptor();
    if (fd < 0)
        return;
    const int idle = 20, interval = 10, count = 4;
    const unsigned int userTimeoutMs = 60000;
    setsockopt(int(fd), IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    setsockopt(int(fd), IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    setsockopt(int(fd), IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
    setsockopt(int(fd), IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeoutMs, sizeof userTimeoutMs);
}

} // namespace

int servingTimeoutMs(const config::RootConfig &settings, const std::function<void(const QString &)> &log)
{
    try {
        return settings.servingTimeout() * 1000;
    } catch (const UserError &e) {
        log(e.message());
        return ServingEnvironment().servingTimeoutMs;
    }
}

int servingSlots(const config::RootConfig &settings, const std::function<void(const QString &)> &log)
{
    try {
        return settings.servingSlots();
    } catch (const UserError &e) {
        log(e.message());
        return config::RootConfig::kDefaultServingSlots;
    }
}

TcpServing::TcpServing(QTcpServer &listener, ServingEnvironment env, QObject *parent)
    : QObject(parent), m_listener(listener), m_log(env.log), m_filer(new Filer(env.root, this))
{
    connect(m_filer, &Filer::filed, this, [this](const IntakeOutcome &outcome) {
        for (const QString &line : outcome.logLines)
            m_log(line);
    });
    // Results acknowledged before the server last stopped (or was killed) and not yet filed.
    spool::removeLeftovers(env.root);
    const qsizetype waiting = spool::pending(env.root).size();
    env.file = [this](const QString &spoolPath) { m_filer->file(spoolPath); };
    env.send = [this](quint64 c, const QByteArray &bytes) { send(c, bytes); };
    env.close = [this](quint64 c) { close(c); };
    env.unread = [this](quint64 c) {
        const QTcpSocket *socket = m_sockets.value(c);
        return socket ? socket->bytesToWrite() : qint64(0);
    };
    m_clock.start();
    env.now = [this] { return m_clock.elapsed(); };
    // The core learns the lesson's acknowledged results (the waiting receipts among them) before
    // filing takes any of them away.
    m_core = std::make_unique<ServingCore>(std::move(env));
    if (waiting > 0) {
        m_log(LangText(QStringLiteral("msgSpoolWaiting"),
                       QStringLiteral("Результатов, принятых ранее и ещё не занесённых в журнал:")) +
              u' ' + QString::number(waiting));
        m_filer->fileAll();
    }
    connect(&m_listener, &QTcpServer::newConnection, this, &TcpServing::accept);
    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, [this] { guarded(0, [&] { m_core->tick(); }); });
    m_tick.start();
}

template <typename F> void TcpServing::guarded(quint64 connection, F &&body)
{
    // Nothing a connection brings may end the server: what fails is logged, and the connection it
    // came from is closed, as its state is no longer known.
    try {
        body();
        flushSent();
        return;
    } catch (const UserError &e) {
        m_log(e.message());
    } catch (const std::exception &e) {
        m_log(QString::fromLocal8Bit(e.what()));
    }
    if (connection != 0)
        close(connection);
}

TcpServing::~TcpServing()
{
    // Every result handed over is filed (or left in the spool) and logged while the log still works.
    delete m_filer;
    m_filer = nullptr;
    // Sockets must not report their end to a core that is going away.
    disconnect(&m_listener, nullptr, this, nullptr);
    for (QTcpSocket *socket : std::as_const(m_sockets)) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

void TcpServing::drainFiling()
{
    m_filer->drain();
}

void TcpServing::accept()
{
    while (QTcpSocket *socket = m_listener.nextPendingConnection()) {
        const quint64 id = m_next++;
        setOptions(socket);
        m_sockets.insert(id, socket);
        connect(socket, &QTcpSocket::readyRead, this, [this, id, socket] {
            const QByteArray bytes = socket->readAll();
            if (!bytes.isEmpty())
                guarded(id, [&] { m_core->received(id, bytes); });
        });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, id] { guarded(id, [&] { m_core->written(id); }); });
        connect(socket, &QTcpSocket::disconnected, this, [this, id] { drop(id); });
        connect(socket, &QTcpSocket::errorOccurred, this, [this, socket](QAbstractSocket::SocketError error) {
            if (error != QAbstractSocket::RemoteHostClosedError)
                m_log(QStringLiteral("Error Server -> Code: %1").arg(int(error)) + QStringLiteral(" (") +
                      socket->errorString() + u')');
        });
        guarded(id, [&] { m_core->connected(id); });
    }
}

void TcpServing::send(quint64 connection, const QByteArray &bytes)
{
    if (QTcpSocket *socket = m_sockets.value(connection)) {
        socket->write(bytes);
        if (!m_unflushed.contains(connection))
            m_unflushed.append(connection);
    }
}

// What the handling of one event sent goes to the kernel at once, not on the event loop's next round:
// with a class connected, each round looks at every connection, and this spares one for every file.
void TcpServing::flushSent()
{
    for (const quint64 connection : std::exchange(m_unflushed, {}))
        if (QTcpSocket *socket = m_sockets.value(connection))
            socket->flush();
}

void TcpServing::close(quint64 connection)
{
    // Deferred, so a connection never ends in the middle of handling its own message. What was sent
    // before goes out first, unless the other side takes nothing more: then it is cut.
    if (QTcpSocket *socket = m_sockets.value(connection)) {
        QTimer::singleShot(0, socket, [socket] { socket->disconnectFromHost(); });
        QTimer::singleShot(kCloseGraceMs, socket, [socket] { socket->abort(); });
    }
}

void TcpServing::drop(quint64 connection)
{
    QTcpSocket *socket = m_sockets.take(connection);
    if (!socket)
        return;
    socket->deleteLater();
    guarded(0, [&] { m_core->disconnected(connection); });
}

} // namespace server
