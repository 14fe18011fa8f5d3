// Binds the pupil's session to a real socket: connects to the teacher's computer, feeds the session
// what arrives and sends what it says.
#pragma once

#include "session.h"

#include <QObject>
#include <QTcpSocket>
#include <QTimer>

namespace client {

// What a pupil can act on when the connection fails: the reason in words, not a number.
QString socketErrorText(QAbstractSocket::SocketError error, const QString &systemText);

class Connection : public QObject
{
    Q_OBJECT
public:
    // A connection that is not made within this time is given up, with a message.
    static constexpr int kConnectTimeoutMs = 10000;

    // The session is made with the environment given; its send and address are filled in here.
    Connection(SessionEnvironment env, QObject *parent = nullptr);
    ~Connection() override;

    SessionCore &session() { return *m_session; }
    // Registers: on an open connection at once, otherwise after connecting to host:port.
    void registerPupil(const QString &host, quint16 port);
    // The pupil leaves: the closing log line, then the connection ends.
    void close();
    QTcpSocket &socket() { return m_socket; }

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

    QTcpSocket m_socket;
    QTimer m_connectTimer;
    std::unique_ptr<SessionCore> m_session;
};

} // namespace client
