// Finding the teacher's server on the local network: a search of a few seconds for the servers that
// announce themselves with DNS-SD, with what each one says of itself.
#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <memory>

namespace dnssd {
class QtPoll;
}
struct AvahiClient;
struct AvahiServiceBrowser;

namespace client {

struct FoundServer
{
    QString name;         // the server's name from its text record, else its service name
    QString host;         // the address to connect to
    quint16 port = 0;     // the test protocol's port
    QStringList subjects; // subjects of the tests loaded there

    bool operator==(const FoundServer &) const = default;
};

// A line of the list of found servers: "name — host:port (subject, subject)".
QString describe(const FoundServer &server);

// Runs a search and reports once. The options panel takes any finder, so its flows are tested with
// results given in advance.
class ServerFinder : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts a search unless one is running; finished() follows, also when no search is possible.
    virtual void find() = 0;
    virtual bool isSearching() const = 0;

signals:
    // The servers found, by name; problem says why there could be no search (then the list is empty).
    void finished(const QList<client::FoundServer> &servers, const QString &problem);
};

// Browses through the system's Avahi daemon for searchMs; a search where every server answered
// ends sooner. Only IPv4 addresses are taken: a link-local IPv6 address needs its interface named.
class AvahiFinder : public ServerFinder
{
    Q_OBJECT
public:
    static constexpr int kSearchMs = 3000;
    // The least time a search runs before the daemon's "that is all for now" may end it early.
    static constexpr int kSettleMs = 1000;

    explicit AvahiFinder(QObject *parent = nullptr, int searchMs = kSearchMs);
    ~AvahiFinder() override;

    void find() override;
    bool isSearching() const override { return m_client != nullptr; }

private:
    struct Callbacks;
    void finish(const QString &problem = {});
    void maybeDone();

    int m_searchMs;
    std::unique_ptr<dnssd::QtPoll> m_poll;
    AvahiClient *m_client = nullptr;
    AvahiServiceBrowser *m_browser = nullptr;
    QTimer m_limit;
    QTimer m_settle;
    QMap<QString, FoundServer> m_found; // by service name
    int m_resolving = 0;
    bool m_allForNow = false;
};

} // namespace client
