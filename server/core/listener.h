// The server's listening socket: opened on the configured port at start and on a port change.
#pragma once

#include <QObject>
#include <QTcpServer>

#include <functional>

namespace server {

// A listening socket that can hand its accepted connections over as bare descriptors, for a socket
// layer of their own; without a taker they become QTcpSockets as usual.
class HandoffServer : public QTcpServer
{
public:
    using QTcpServer::QTcpServer;
    // The taker owns each descriptor given to it.
    void setHandoff(std::function<void(qintptr descriptor)> taker) { m_taker = std::move(taker); }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    std::function<void(qintptr)> m_taker;
};

// "Сервер открыт -> Хост: <host>; Порт: <port>;" for the event log.
QString openedLogLine(quint16 port);

class Listener : public QObject
{
    Q_OBJECT
public:
    explicit Listener(QObject *parent = nullptr);

    // Closes any listening socket and listens on the port on every address. False when it cannot.
    bool open(quint16 port);
    void close();
    bool isListening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }
    QString errorString() const { return m_server.errorString(); }
    HandoffServer &socket() { return m_server; }

signals:
    // The socket listens on the port / has stopped listening (the announcement follows both).
    void opened(quint16 port);
    void closed();

private:
    HandoffServer m_server;
};

} // namespace server
