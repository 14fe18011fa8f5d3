// Binds the pupil's session to a real socket: connects to the teacher's computer, feeds the session
// what arrives and sends what it says.
#pragma once

#include "session.h"

#include <QObject>
#include <QTcpSocket>

namespace client {

class Connection : public QObject
{
    Q_OBJECT
public:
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
    void socketError(int code, const QString &text);
    // Handling what came failed; the connection is ended.
    void failed(const QString &text);

private:
    template <typename F> void guarded(F &&body);
    // The address this connection really uses. The host name of a Linux computer usually resolves to
    // a loopback address, which would show every pupil as the same computer.
    QString localAddress() const;

    QTcpSocket m_socket;
    std::unique_ptr<SessionCore> m_session;
};

} // namespace client
