// The server made known on the local network: its name, port and loaded subjects announced with
// DNS-SD through the system's Avahi daemon, following the listening socket and the loaded tests.
#pragma once

#include "shared/dnssd.h"

#include <QObject>

#include <avahi-client/client.h>
#include <avahi-client/publish.h>

#include <functional>

namespace config {
class RootConfig;
}

namespace server {

class Listener;
class LoadedTests;

class Announcer : public QObject
{
    Q_OBJECT
public:
    using Log = std::function<void(const QString &line)>;

    // Announces while the listener listens, with the subjects of the loaded tests. Without a daemon
    // it says so once in the log and the server works as before; a daemon that starts later is used.
    Announcer(Listener &listener, LoadedTests &tests, const QString &name, Log log, QObject *parent = nullptr);
    ~Announcer() override;

    // The instance name in use: the server's name, or the daemon's alternative after a clash.
    QString serviceName() const { return QString::fromUtf8(m_instance); }
    bool isAnnounced() const { return m_established; }

    // The server's name as the settings give it, else the computer's name.
    static QString nameFrom(const config::RootConfig &settings);

signals:
    // The daemon has confirmed the announcement (again after a port or subject change).
    void announced();

private:
    static void clientEvent(AvahiClient *client, AvahiClientState state, void *self);
    static void groupEvent(AvahiEntryGroup *group, AvahiEntryGroupState state, void *self);

    void connectClient();
    void publish();
    void withdraw();
    void updateText();
    void sayNoDaemon();
    void fail(int error);

    Listener &m_listener;
    LoadedTests &m_tests;
    QString m_name;
    QByteArray m_instance;
    Log m_log;
    dnssd::QtPoll m_poll;
    AvahiClient *m_client = nullptr;
    AvahiEntryGroup *m_group = nullptr;
    quint16 m_port = 0;
    bool m_established = false;
    bool m_saidNoDaemon = false;
};

// The announcer the settings ask for ([server] announce), or none.
Announcer *announceIfWanted(const config::RootConfig &settings, Listener &listener, LoadedTests &tests,
                            Announcer::Log log, QObject *parent);

} // namespace server
