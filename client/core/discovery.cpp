/*
 * Runs one DNS-SD search through an Avahi client and turns its callbacks into a single finished
 * signal. find() creates the poll and client, then a browser for the service type over IPv4. Each
 * new service starts a resolver counted in m_resolving, and each resolved IPv4 address with a
 * non-zero port is stored in m_found under its service name. The browser's end-of-list or failure
 * sets m_allForNow, after which maybeDone may end the search early, while m_limit ends it
 * regardless after searchMs. finish() frees the client, sorts what was found and emits finished; a
 * null m_client marks that no search is running.
 */
#include "client/core/discovery.h"

#include "shared/dnssd.h"
#include "shared/lang.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/address.h>
#include <avahi-common/error.h>
#include <avahi-common/strlst.h>

namespace client {

QString describe(const FoundServer &server)
{
    // For example, name "A", host "h" and port 80 give "A — h:80", with the subject list appended
    // only when there is one.
    QString line = server.name + QStringLiteral(" — ") + server.host + u':' + QString::number(server.port);
    if (!server.subjects.isEmpty())
        line += QStringLiteral(" (") + server.subjects.join(QStringLiteral(", ")) + u')';
    return line;
}

// Avahi's callbacks, with the finder as their user data.
struct AvahiFinder::Callbacks
{
    static void resolved(AvahiServiceResolver *resolver, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent event,
                         const char *name, const char *, const char *, const char *, const AvahiAddress *address,
                         uint16_t port, AvahiStringList *txt, AvahiLookupResultFlags, void *self)
    {
        auto *f = static_cast<AvahiFinder *>(self);
        // Other events, addresses of other families and a zero port add nothing, but still free
        // the resolver and count it off below.
        if (event == AVAHI_RESOLVER_FOUND && address && address->proto == AVAHI_PROTO_INET && port != 0) {
            char text[AVAHI_ADDRESS_STR_MAX];
            avahi_address_snprint(text, sizeof text, address);
            QByteArrayList strings;
            // Each text record entry is copied with its stated size.
            for (AvahiStringList *s = txt; s; s = avahi_string_list_get_next(s))
                strings.append(QByteArray(reinterpret_cast<const char *>(avahi_string_list_get_text(s)),
                                          qsizetype(avahi_string_list_get_size(s))));
            // An empty name in the text record falls back to the service name.
            const dnssd::ServerText said = dnssd::decodeText(strings);
            const QString service = QString::fromUtf8(name);
            // The same server seen on two interfaces is listed once.
            if (!f->m_found.contains(service))
                f->m_found.insert(service, FoundServer{said.name.isEmpty() ? service : said.name,
                                                       QString::fromLatin1(text), port, said.subjects});
        }
        // Every resolver ends here whatever its event, so m_resolving returns to 0 once all have
        // answered; that may be the last condition maybeDone waits for.
        avahi_service_resolver_free(resolver);
        --f->m_resolving;
        f->maybeDone();
    }

    static void browsed(AvahiServiceBrowser *, AvahiIfIndex interface, AvahiProtocol protocol, AvahiBrowserEvent event,
                        const char *name, const char *type, const char *domain, AvahiLookupResultFlags, void *self)
    {
        auto *f = static_cast<AvahiFinder *>(self);
        switch (event) {
        case AVAHI_BROWSER_NEW:
            // Only a resolver that was created is counted; one that was never created sends no
            // callback and would otherwise hold m_resolving above 0.
            if (avahi_service_resolver_new(f->m_client, interface, protocol, name, type, domain, AVAHI_PROTO_INET,
                                           AvahiLookupFlags(0), &Callbacks::resolved, f))
                ++f->m_resolving;
            break;
        case AVAHI_BROWSER_REMOVE:
            f->m_found.remove(QString::fromUtf8(name));
            break;
        case AVAHI_BROWSER_ALL_FOR_NOW:
            f->m_allForNow = true;
            f->maybeDone();
            break;
        // A failed browser delivers nothing more, so it is handled like the end of the list.
        case AVAHI_BROWSER_FAILURE:
            f->m_allForNow = true;
            f->maybeDone();
            break;
        case AVAHI_BROWSER_CACHE_EXHAUSTED:
            break;
        }
    }

    static void clientState(AvahiClient *, AvahiClientState, void *) {}
};

AvahiFinder::AvahiFinder(QObject *parent, int searchMs) : ServerFinder(parent), m_searchMs(searchMs)
{
    m_limit.setSingleShot(true);
    m_settle.setSingleShot(true);
    // The limit ends the search outright; the settle timer only re-checks, because its expiry can
    // be the last missing condition for an early end.
    connect(&m_limit, &QTimer::timeout, this, [this] { finish(); });
    connect(&m_settle, &QTimer::timeout, this, [this] { maybeDone(); });
}

AvahiFinder::~AvahiFinder()
{
    if (m_client)
        avahi_client_free(m_client);
}

void AvahiFinder::find()
{
    // A running search is not restarted; its own finished signal still follows.
    if (m_client)
        return;
    m_found.clear();
    m_resolving = 0;
    m_allForNow = false;
    // A new poll for each search; the old one is replaced only while no client is using it.
    m_poll = std::make_unique<dnssd::QtPoll>();
    int error = 0;
    m_client = avahi_client_new(m_poll->api(), AvahiClientFlags(0), &Callbacks::clientState, this, &error);
    if (!m_client) {
        // Reported from the event loop, as every search result is.
        QTimer::singleShot(0, this, [this, error] {
            const QString reason = error == AVAHI_ERR_NO_DAEMON || error == AVAHI_ERR_DBUS_ERROR
                                       ? LangText(QStringLiteral("msgNoAvahi"),
                                                  QStringLiteral("служба Avahi на этом компьютере не запущена"))
                                       : dnssd::errorText(error);
            // m_client is null here, so finish() would do nothing; the signal is emitted directly,
            // with an empty list.
            emit finished({}, reason);
        });
        return;
    }
    m_browser = avahi_service_browser_new(m_client, AVAHI_IF_UNSPEC, AVAHI_PROTO_INET, dnssd::kServiceType, nullptr,
                                          AvahiLookupFlags(0), &Callbacks::browsed, this);
    if (!m_browser) {
        const int browseError = avahi_client_errno(m_client);
        // The client exists, so finish() frees it and reports the problem with an empty list.
        QTimer::singleShot(0, this, [this, browseError] { finish(dnssd::errorText(browseError)); });
        return;
    }
    m_limit.start(m_searchMs);
    // With the defaults the settle timer runs 1000 ms and the limit 3000 ms; with a searchMs of
    // 500 both run 500 ms.
    m_settle.start(std::min(kSettleMs, m_searchMs));
}

void AvahiFinder::maybeDone()
{
    // Early only when something was found and every name is resolved: with nothing found yet the
    // whole time is given to slow answers.
    if (m_client && m_allForNow && m_resolving == 0 && !m_found.isEmpty() && !m_settle.isActive())
        finish();
}

void AvahiFinder::finish(const QString &problem)
{
    // With no search running, a late timer or a second call emits nothing.
    if (!m_client)
        return;
    m_limit.stop();
    m_settle.stop();
    // The client frees its browser and any resolver still running.
    avahi_client_free(m_client);
    m_client = nullptr;
    m_browser = nullptr;
    QList<FoundServer> servers;
    // When there is a problem, servers found so far are not reported.
    if (problem.isEmpty())
        servers = m_found.values();
    std::sort(servers.begin(), servers.end(), [](const FoundServer &a, const FoundServer &b) {
        // Ordered by name in the user's locale; servers with equal names are ordered by host text.
        return a.name.localeAwareCompare(b.name) < 0 || (a.name == b.name && a.host < b.host);
    });
    m_found.clear();
    emit finished(servers, problem);
}

} // namespace client
