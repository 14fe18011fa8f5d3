#include "server/core/tcpserving.h"

#include "server/core/listener.h"
#include "server/core/spool.h"

#include "shared/config.h"
#include "shared/lang.h"
#include "shared/usererror.h"

#include <QAbstractSocket>
#include <QTimer>

#include <cerrno>
#include <cstring>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace server {
namespace {

// A pupil's computer that is switched off or loses the network sends nothing more. Keep-alive probes
// notice an idle connection within about a minute, and the user timeout one with data in flight
// (which keep-alive never probes), so its slots are freed instead of holding up the class.
void setOptions(int fd)
{
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    // Whole files go out in one flush: the tail of each must not wait for the acknowledgement of what
    // went before (up to 40 ms a file, while the pupil waits for the last byte to answer).
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    const int idle = 20, interval = 10, count = 4;
    const unsigned int userTimeoutMs = 60000;
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
    setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeoutMs, sizeof userTimeoutMs);
}

} // namespace

void readServingLimits(ServingEnvironment &env, const config::RootConfig &settings)
{
    const auto read = [&](auto value, auto fallback) {
        try {
            return value();
        } catch (const UserError &e) {
            env.log(e.message());
            return fallback;
        }
    };
    env.servingTimeoutMs =
        read([&] { return settings.servingTimeout() * 1000; }, ServingEnvironment().servingTimeoutMs);
    env.servingSlots = read([&] { return settings.servingSlots(); }, config::RootConfig::kDefaultServingSlots);
}

TcpServing::TcpServing(HandoffServer &listener, ServingEnvironment env, QObject *parent)
    : QObject(parent), m_listener(listener), m_log(env.log), m_filer(new Filer(env.root, this))
{
    SocketSet::Handlers handlers;
    handlers.received = [this](quint64 id, const QByteArray &bytes) {
        guarded(id, [&] { m_core->received(id, bytes); });
    };
    handlers.written = [this](quint64 id) { guarded(id, [&] { m_core->written(id); }); };
    handlers.ended = [this](quint64 id) { drop(id); };
    handlers.failed = [this](quint64, int, const QString &text) {
        m_log(QStringLiteral("Error Server -> Code: %1").arg(int(QAbstractSocket::NetworkError)) +
              QStringLiteral(" (") + text + u')');
    };
    m_sockets = new SocketSet(std::move(handlers), this);
    if (!m_sockets->isValid())
        m_log(QStringLiteral("Error Server -> Code: %1 (epoll: ").arg(int(QAbstractSocket::UnknownSocketError)) +
              QString::fromLocal8Bit(std::strerror(errno)) + u')');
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
    env.unread = [this](quint64 c) { return m_sockets->bytesToWrite(c); };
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
    m_listener.setHandoff([this](qintptr descriptor) { accept(descriptor); });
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
        // What the handling of one event sent goes to the kernel at once, not on the event loop's
        // next round.
        m_sockets->flush();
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
    // Connections must not report their end to a core that is going away.
    m_listener.setHandoff({});
    delete m_sockets;
    m_sockets = nullptr;
}

void TcpServing::drainFiling()
{
    m_filer->drain();
}

void TcpServing::accept(qintptr descriptor)
{
    const quint64 id = m_next++;
    setOptions(int(descriptor));
    if (!m_sockets->add(id, int(descriptor))) {
        m_log(QStringLiteral("Error Server -> Code: %1").arg(int(QAbstractSocket::UnknownSocketError)));
        return;
    }
    guarded(id, [&] { m_core->connected(id); });
}

void TcpServing::send(quint64 connection, const QByteArray &bytes)
{
    m_sockets->write(connection, bytes);
}

void TcpServing::close(quint64 connection)
{
    // Deferred, so a connection never ends in the middle of handling its own message. What was sent
    // before goes out first, unless the other side takes nothing more: then it is cut.
    QTimer::singleShot(0, this, [this, connection] {
        if (m_sockets)
            m_sockets->closeGracefully(connection, kCloseGraceMs);
    });
}

void TcpServing::drop(quint64 connection)
{
    guarded(0, [&] { m_core->disconnected(connection); });
}

} // namespace server
