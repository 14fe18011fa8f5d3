/*
 * Opens and closes the server's listening socket and builds its log line; open closes any earlier
 * socket first, and each accepted connection goes to the taker when one is set.
 */
#include "server/core/listener.h"

#include "shared/lang.h"

#include <QHostInfo>

namespace server {

QString openedLogLine(quint16 port)
{
    return LangText(QStringLiteral("OpenServer"), QStringLiteral("Сервер открыт -> Хост: ")) + u' ' +
           QHostInfo::localHostName() + QStringLiteral("; ") +
           LangText(QStringLiteral("Port"), QStringLiteral("Порт:")) + u' ' + QString::number(port) + u';';
}

void HandoffServer::incomingConnection(qintptr descriptor)
{
    if (m_taker)
        m_taker(descriptor);
    else
        QTcpServer::incomingConnection(descriptor);
}

Listener::Listener(QObject *parent) : QObject(parent) {}

bool Listener::open(quint16 port)
{
    close();
    // A whole class may press OK in the same second.
    m_server.setListenBacklogSize(1024);
    if (!m_server.listen(QHostAddress::Any, port))
        return false;
    // The signal carries serverPort rather than the argument, so when port 0 is asked for, the
    // port the system picked is what gets announced.
    emit opened(m_server.serverPort());
    return true;
}

void Listener::close()
{
    if (!m_server.isListening())
        return;
    m_server.close();
    emit closed();
}

} // namespace server
