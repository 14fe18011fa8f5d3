/*
 * Wires a SessionCore to a QTcpSocket. The constructor fills the session environment with send,
 * address and close callbacks bound to the socket. It then routes the socket's connected,
 * readyRead and disconnected signals into the session through guarded, so an exception aborts the
 * socket instead of ending the program. registerPupil starts a connection under a ten-second
 * timer, or registers at once on an open one; close runs the session's leaving step before
 * disconnecting.
 */
#include "connection.h"

#include "shared/lang.h"
#include "shared/usererror.h"

#include <QHostAddress>
#include <QTimer>

namespace client {

QString socketErrorText(QAbstractSocket::SocketError error, const QString &systemText)
{
    QString reason;
    // Five errors get a text of their own, each looked up by key with a built-in fallback; any
    // other error shows the system's text.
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
    // The result reads as the localized prefix, then ": ", then the reason.
    return LangText(QStringLiteral("msgErrorSock"), QStringLiteral("Ошибка сокета")) + QStringLiteral(": ") + reason;
}

Connection::Connection(SessionEnvironment env, QObject *parent) : QObject(parent)
{
    m_connectTimer.setSingleShot(true);
    m_connectTimer.setInterval(kConnectTimeoutMs);
    connect(&m_connectTimer, &QTimer::timeout, this, [this] {
        // A timeout that fires after the connection was made does nothing, though the connected
        // handler normally stops the timer first.
        if (m_socket.state() == QAbstractSocket::ConnectedState)
            return;
        m_socket.abort();
        // connectFailed is used rather than disconnected, since the session never got connected.
        // The message is built with an empty system text, which the timeout case never reads.
        m_session->connectFailed();
        emit socketError(int(QAbstractSocket::SocketTimeoutError),
                         socketErrorText(QAbstractSocket::SocketTimeoutError, {}));
    });
    env.send = [this](const QByteArray &bytes) { m_socket.write(bytes); };
    env.localAddress = [this] { return localAddress(); };
    // Deferred, so the connection never ends in the middle of handling what it brought.
    env.close = [this] {
        // A zero-delay singleShot runs after the current handler returns, so abort never happens
        // inside a readyRead that is still passing bytes to the session.
        QTimer::singleShot(0, this, [this] {
            m_socket.abort();
            m_session->disconnected();
        });
    };
    // The session is made only after send, localAddress and close are filled in, because env is
    // moved into it.
    m_session = std::make_unique<SessionCore>(std::move(env));
    m_socket.setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    connect(&m_socket, &QTcpSocket::connected, this, [this] {
        m_connectTimer.stop();
        guarded([&] { m_session->connected(); });
    });
    connect(&m_socket, &QTcpSocket::readyRead, this,
            [this] { guarded([&] { m_session->received(m_socket.readAll()); }); });
    connect(&m_socket, &QTcpSocket::disconnected, this, [this] { guarded([&] { m_session->disconnected(); }); });
    connect(&m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // A connection that could not be made is no ending: the pupil may press OK again.
        if (!m_session->isConnected()) {
            // The message below is emitted in both cases; only a failed attempt also stops the
            // timer and tells the session.
            m_connectTimer.stop();
            m_session->connectFailed();
        }
        emit socketError(int(error), socketErrorText(error, m_socket.errorString()));
    });
}

Connection::~Connection()
{
    // m_session is declared last and so destroyed first. Cutting the socket's signals here keeps a
    // signal raised during the socket's own destruction from reaching the destroyed session.
    m_socket.disconnect(this);
}

template <typename F> void Connection::guarded(F &&body)
{
    // Nothing the server sends may end the pupil program: the pupil is told, and the connection,
    // whose state is no longer known, ends the usual way.
    try {
        body();
    } catch (const std::exception &e) {
        // A UserError carries text meant for the pupil; any other exception shows its what() text.
        const UserError *user = dynamic_cast<const UserError *>(&e);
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

void Connection::registerPupil(const QString &host, quint16 port)
{
    if (m_socket.state() == QAbstractSocket::ConnectedState) {
        m_session->registerNow();
        return;
    }
    // A host lookup or connection already under way is left to finish rather than restarted.
    if (m_socket.state() != QAbstractSocket::UnconnectedState)
        return; // already on its way
    // The session is told before connectToHost, whose signals follow later.
    m_session->connecting();
    m_connectTimer.start();
    m_socket.connectToHost(host, port);
}

void Connection::close()
{
    if (m_socket.state() == QAbstractSocket::ConnectedState) {
        m_session->leaving();
        // The leaving bytes are flushed before disconnectFromHost; close does nothing when there
        // is no open connection.
        m_socket.flush();
        m_socket.disconnectFromHost();
    }
}

} // namespace client
