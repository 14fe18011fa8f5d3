/*
 * Wraps a QTcpServer that listens on every address, and builds the event-log line announcing the
 * host and port.
 */
#include "listener.h"

#include "shared/lang.h"

#include <QHostInfo>

namespace server {

QString openedLogLine(quint16 port)
{
    return LangText(QStringLiteral("OpenServer"), QStringLiteral("Сервер открыт -> Хост: ")) + u' ' +
           QHostInfo::localHostName() + QStringLiteral("; ") +
           LangText(QStringLiteral("Port"), QStringLiteral("Порт:")) + u' ' + QString::number(port) + u';';
}

Listener::Listener(QObject *parent) : QObject(parent) {}

bool Listener::open(quint16 port)
{
    // Closing first lets open be called again when the port changes.
    close();
    // A whole class may press OK in the same second.
    m_server.setListenBacklogSize(1024);
    return m_server.listen(QHostAddress::Any, port);
}

void Listener::close()
{
    if (m_server.isListening())
        m_server.close();
}

} // namespace server
