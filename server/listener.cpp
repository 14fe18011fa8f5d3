#include "listener.h"

namespace server {

Listener::Listener(QObject *parent) : QObject(parent) {}

bool Listener::open(quint16 port)
{
    close();
    return m_server.listen(QHostAddress::Any, port);
}

void Listener::close()
{
    if (m_server.isListening())
        m_server.close();
}

} // namespace server
