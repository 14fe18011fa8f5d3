// The server's listening socket: opened on the configured port at start and on a port change.
#pragma once

#include <QObject>
#include <QTcpServer>

namespace server {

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
    QTcpServer &socket() { return m_server; }

signals:
    // The socket listens on the port / has stopped listening (the announcement follows both).
    void opened(quint16 port);
    void closed();

private:
    QTcpServer m_server;
};

} // namespace server
