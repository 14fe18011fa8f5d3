/*
 * Wires a SessionCore to a QTcpSocket as the plain client connection does, and also keeps
 * reconnecting a session that still wants its connection. Losses and failed attempts are reported
 * to a Reconnector with times from m_now, and a 100 ms timer calls tick until the Reconnector says
 * a retry is due. tick then stops the timer and calls connectNow with the host and port saved by
 * registerPupil. Each new connection gets keep-alive and unacknowledged-data limits on its raw
 * descriptor. close stops any pending retry before ending the session.
 */
#include "client/core/connection.h"

#include "shared/lang.h"
#include "shared/usererror.h"

#include <QHostAddress>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <QTimer>
#include <sys/socket.h>

namespace client {

QString socketErrorText(QAbstractSocket::SocketError error, const QString &systemText)
{
    QString reason;
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        reason = LangText(QStringLiteral("msgSockRefused"), QStringLiteral("соединение отклонено — сервер запущен?"));
        break;
    case QAbstractSocket::HostNotFoundError:
        reason = LangText(QStringLiteral("msgSockHost"),
                          QStringLiteral("компьютер учителя не найден — проверьте его имя в настройках"));
        break;
    case QAbstractSocket::SocketTimeoutError:
        reason = LangText(QStringLiteral("msgSockTimeout"),
                          QStringLiteral("время ожидания истекло — компьютер учителя не отвечает"));
        break;
    case QAbstractSocket::RemoteHostClosedError:
        reason = LangText(QStringLiteral("msgSockClosed"), QStringLiteral("сервер закрыл соединение"));
        break;
    case QAbstractSocket::NetworkError:
        reason = LangText(QStringLiteral("msgSockNetwork"), QStringLiteral("сеть недоступна — проверьте подключение"));
        break;
    default:
        reason = systemText;
        break;
    }
    return LangText(QStringLiteral("msgErrorSock"), QStringLiteral("Ошибка сокета")) + QStringLiteral(": ") + reason;
}

Connection::Connection(SessionEnvironment env, QObject *parent) : QObject(parent)
{
    m_connectTimer.setSingleShot(true);
    m_connectTimer.setInterval(kConnectTimeoutMs);
    // A connect timeout also counts as a failed reconnection, so a session that still wants its
    // connection schedules the next try.
    connect(&m_connectTimer, &QTimer::timeout, this, [this] {
        if (m_socket.state() == QAbstractSocket::ConnectedState)
            return;
        m_socket.abort();
        m_session->connectFailed();
        reconnectFailed();
        emit socketError(int(QAbstractSocket::SocketTimeoutError),
                         socketErrorText(QAbstractSocket::SocketTimeoutError, {}));
    });
    // m_now measures milliseconds since construction unless setClock replaces it. All Reconnector
    // times come from it, so a test clock decides when tick sees a retry as due.
    m_clock.start();
    m_now = [this] { return m_clock.elapsed(); };
    // The timer only polls; the length of each pause is the Reconnector's, checked by due() on
    // every tick.
    m_reconnectTimer.setInterval(100);
    connect(&m_reconnectTimer, &QTimer::timeout, this, &Connection::tick);
    env.send = [this](const QByteArray &bytes) { m_socket.write(bytes); };
    env.localAddress = [this] { return localAddress(); };
    // Deferred, so the connection never ends in the middle of handling what it brought.
    env.close = [this] {
        QTimer::singleShot(0, this, [this] {
            m_socket.abort();
            m_session->disconnected();
        });
    };
    m_session = std::make_unique<SessionCore>(std::move(env));
    m_socket.setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    connect(&m_socket, &QTcpSocket::connected, this, [this] {
        m_connectTimer.stop();
        // The limits are set on every new connection, each reconnection included, since each has a
        // new descriptor.
        setSilentLinkLimits();
        guarded([&] { m_session->connected(); });
    });
    connect(&m_socket, &QTcpSocket::readyRead, this,
            [this] { guarded([&] { m_session->received(m_socket.readAll()); }); });
    connect(&m_socket, &QTcpSocket::disconnected, this, [this] {
        guarded([&] { m_session->disconnected(); });
        // During the test the session keeps going: the connection is made again after a pause.
        if (m_session->wantsConnection() && !m_reconnector.waiting()) {
            m_reconnector.lost(m_now());
            m_reconnectTimer.start();
        }
    });
    connect(&m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // A connection that could not be made is no ending: the pupil may press OK again, and during
        // the test it is tried again after a longer pause.
        if (!m_session->isConnected() && m_socket.state() != QAbstractSocket::ConnectedState) {
            m_connectTimer.stop();
            m_session->connectFailed();
            // reconnectFailed schedules another try only while the session wants its connection.
            reconnectFailed();
        }
        emit socketError(int(error), socketErrorText(error, m_socket.errorString()));
    });
}

Connection::~Connection()
{
    m_socket.disconnect(this);
}

template <typename F> void Connection::guarded(F &&body)
{
    // Nothing the server sends may end the pupil program: the pupil is told, and the connection,
    // whose state is no longer known, ends the usual way.
    try {
        body();
    } catch (const std::exception &e) {
        const UserError *user = dynamic_cast<const UserError *>(&e);
        // A UserError carries text meant for the pupil; any other exception shows its what() text.
        emit failed(user ? user->message() : QString::fromLocal8Bit(e.what()));
        m_socket.abort();
    }
}

QString Connection::localAddress() const
{
    QHostAddress address = m_socket.localAddress();
    bool v4 = false;
    const quint32 ip = address.toIPv4Address(&v4);
    // An IPv4-mapped IPv6 address is shown in plain dotted IPv4 form; other addresses are shown as
    // the socket reports them.
    return v4 ? QHostAddress(ip).toString() : address.toString();
}

void Connection::setSilentLinkLimits()
{
    const qintptr fd = m_socket.socketDescriptor();
    // A socket with no descriptor gets no limits.
    if (fd < 0)
        return;
    // Keep-alive values are in seconds and the user timeout is in milliseconds. An idle link is
    // given up after about 10 + 3 × 5 = 25 s of unanswered probes, and data left unacknowledged
    // after 30000 ms.
    const int idle = 10, interval = 5, count = 3, unacknowledged = kSilentLinkMs;
    ::setsockopt(int(fd), IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    ::setsockopt(int(fd), IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(int(fd), IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
    ::setsockopt(int(fd), IPPROTO_TCP, TCP_USER_TIMEOUT, &unacknowledged, sizeof unacknowledged);
}

void Connection::registerPupil(const QString &host, quint16 port)
{
    // These are saved so that connectNow can reuse them for every reconnection.
    m_host = host;
    m_port = port;
    if (m_socket.state() == QAbstractSocket::ConnectedState) {
        m_session->registerNow();
        return;
    }
    if (m_socket.state() != QAbstractSocket::UnconnectedState)
        return; // already on its way
    m_session->connecting();
    // connectNow starts the ten-second timer with each attempt, first or repeated.
    connectNow();
}

void Connection::connectNow()
{
    m_connectTimer.start();
    m_socket.connectToHost(m_host, m_port);
}

void Connection::reconnectFailed()
{
    if (!m_session->wantsConnection())
        return;
    m_reconnector.failed(m_now());
    m_reconnectTimer.start();
}

void Connection::tick()
{
    // Until the pause has passed, each tick returns here.
    if (!m_reconnector.due(m_now()))
        return;
    if (!m_session->wantsConnection()) {
        m_reconnector.stop();
        m_reconnectTimer.stop();
        return;
    }
    // While an attempt is under way the timer keeps polling; a later tick tries again once the
    // socket is unconnected.
    if (m_socket.state() != QAbstractSocket::UnconnectedState)
        return;
    // The timer stops during the attempt. A failure restarts it through reconnectFailed, and a
    // later loss restarts it through the disconnected handler.
    m_reconnector.trying();
    m_reconnectTimer.stop();
    connectNow();
}

void Connection::close()
{
    // The retry schedule is stopped first, so no tick starts a connection after the pupil has
    // left.
    m_reconnector.stop();
    m_reconnectTimer.stop();
    if (m_socket.state() == QAbstractSocket::ConnectedState) {
        m_session->leaving();
        m_socket.flush();
        m_socket.disconnectFromHost();
        return;
    }
    // Between connections, while one is being restored, the pupil's close ends the session at once.
    const bool restoring = m_session->wantsConnection();
    if (restoring)
        m_session->leaving();
    // Stopping the connect timer keeps a pending attempt's timeout from reporting a failure after
    // close.
    m_connectTimer.stop();
    m_socket.abort();
    if (restoring)
        m_session->disconnected();
}

} // namespace client
