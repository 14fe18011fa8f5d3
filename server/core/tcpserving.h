// Binds the serving core to real sockets: accepts connections on the listening socket, numbers them,
// feeds their bytes to the core and carries out what it sends and closes.
#pragma once

#include "server/core/filer.h"
#include "server/core/serving.h"
#include "server/core/socketset.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QTimer>

namespace config {
class RootConfig;
}

namespace server {

class HandoffServer;

// The serving slot's time limit and the number of slots from the settings, into the environment; a
// value that cannot be used is logged through env.log (which must be set) and the default taken, so the
// server still starts.
void readServingLimits(ServingEnvironment &env, const config::RootConfig &settings);

class TcpServing : public QObject
{
    Q_OBJECT
public:
    // The core is made with the environment given, whose send and close are filled in here.
    TcpServing(HandoffServer &listener, ServingEnvironment env, QObject *parent = nullptr);
    ~TcpServing() override;

    ServingCore &core() { return *m_core; }
    void send(quint64 connection, const QByteArray &bytes);
    void close(quint64 connection);
    // Waits until every result received so far is filed.
    void drainFiling();

    // How long a closed connection may take to send what it was sent before it is cut.
    static constexpr int kCloseGraceMs = 2000;

private:
    void accept(qintptr descriptor);
    void drop(quint64 connection);
    template <typename F> void guarded(quint64 connection, F &&body);

    HandoffServer &m_listener;
    std::function<void(const QString &)> m_log;
    Filer *m_filer;
    std::unique_ptr<ServingCore> m_core;
    SocketSet *m_sockets;
    quint64 m_next = 1;
    QElapsedTimer m_clock;
    QTimer m_tick;
};

} // namespace server
