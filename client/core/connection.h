// Binds the pupil's session to a real socket: connects to the teacher's computer, feeds the session
// what arrives and sends what it says.
#pragma once

#include "client/core/reconnect.h"
#include "client/core/session.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

namespace client {

// What a pupil can act on when the connection fails: the reason in words, not a number.
QString socketErrorText(QAbstractSocket::SocketError error, const QString &systemText);

class Connection : public QObject
{
    Q_OBJECT
public:
    // A connection that is not made within this time is given up, with a message.
    static constexpr int kConnectTimeoutMs = 10000;
    // A link that goes silent is noticed within about this long: keep-alive probes after 10 s of
    // silence, every 5 s, three unanswered; data not acknowledged for this long ends the connection.
    static constexpr int kSilentLinkMs = 30000;

    // The session is made with the environment given; its send and address are filled in here.
    Connection(SessionEnvironment env, QObject *parent = nullptr);
    ~Connection() override;

    SessionCore &session() { return *m_session; }
    const SessionCore &session() const { return *m_session; }
    // Registers: on an open connection at once, otherwise after connecting to host:port.
    void registerPupil(const QString &host, quint16 port);
    // The pupil leaves: the closing log line, then the connection ends.
    void close();
    QTcpSocket &socket() { return m_socket; }
    // For tests: the clock the reconnection pauses are measured on, in milliseconds.
    void setClock(std::function<qint64()> now) { m_now = std::move(now); }
    const Reconnector &reconnector() const { return m_reconnector; }
    // Checks whether a reconnection is due; a timer calls it while one waits, tests may call it too.
    void tick();
    // The pupil has been served again: a later loss starts again from the shortest pause.
    void restored() { m_reconnector.restored(); }

signals:
    // The connection failed or ended in error; text is what the pupil reads.
    void socketError(int code, const QString &text);
    // Handling what came failed; the connection is ended.
    void failed(const QString &text);

private:
    template <typename F> void guarded(F &&body);
    // The address this connection really uses. The host name of a Linux computer usually resolves to
    // a loopback address, which would show every pupil as the same computer.
    QString localAddress() const;

    void connectNow();
    void reconnectFailed();
    void setSilentLinkLimits();

    QTcpSocket m_socket;
    QTimer m_connectTimer;
    QTimer m_reconnectTimer;
    Reconnector m_reconnector;
    QElapsedTimer m_clock;
    std::function<qint64()> m_now;
    QString m_host;
    quint16 m_port = 0;
    std::unique_ptr<SessionCore> m_session;
};

} // namespace client
