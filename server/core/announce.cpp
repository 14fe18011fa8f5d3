#include "server/core/announce.h"

#include "server/core/listener.h"
#include "server/core/loadedtests.h"

#include "shared/config.h"
#include "shared/lang.h"

#include <QPointer>
#include <QSysInfo>
#include <QTimer>

#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/strlst.h>

namespace server {
namespace {

// The daemon takes the text record as a list of byte strings, in order.
AvahiStringList *stringList(const QByteArrayList &strings)
{
    AvahiStringList *list = nullptr;
    for (const QByteArray &s : strings)
        list =
            avahi_string_list_add_arbitrary(list, reinterpret_cast<const uint8_t *>(s.constData()), size_t(s.size()));
    return avahi_string_list_reverse(list);
}

QStringList subjectsOf(const LoadedTests &tests)
{
    QStringList subjects;
    for (const LoadedTest &test : tests.entries())
        if (!test.subject.trimmed().isEmpty() && !subjects.contains(test.subject.trimmed()))
            subjects.append(test.subject.trimmed());
    return subjects;
}

} // namespace

Announcer::Announcer(Listener &listener, LoadedTests &tests, const QString &name, Log log, QObject *parent)
    : QObject(parent), m_listener(listener), m_tests(tests), m_name(name), m_instance(dnssd::instanceName(name)),
      m_log(std::move(log))
{
    connect(&m_listener, &Listener::opened, this, [this](quint16 port) {
        m_port = port;
        publish();
    });
    connect(&m_listener, &Listener::closed, this, [this] {
        m_port = 0;
        withdraw();
    });
    // The loaded tests may outlive this object (they are a member of the window that owns it).
    m_tests.setChangeHandler([self = QPointer<Announcer>(this)] {
        if (self)
            self->updateText();
    });
    if (m_listener.isListening())
        m_port = m_listener.port();
    connectClient();
}

Announcer::~Announcer()
{
    // Freeing the client frees its entry group, and the daemon withdraws the announcement.
    if (m_client)
        avahi_client_free(m_client);
}

QString Announcer::nameFrom(const config::RootConfig &settings)
{
    const QString name = settings.serverName();
    return name.isEmpty() ? QSysInfo::machineHostName() : name;
}

void Announcer::connectClient()
{
    int error = 0;
    // NO_FAIL: without a daemon the client waits for one instead of failing.
    m_client = avahi_client_new(m_poll.api(), AVAHI_CLIENT_NO_FAIL, &Announcer::clientEvent, this, &error);
    if (!m_client)
        fail(error);
}

void Announcer::clientEvent(AvahiClient *client, AvahiClientState state, void *self)
{
    auto *a = static_cast<Announcer *>(self);
    // Called the first time from inside avahi_client_new, before m_client is set.
    a->m_client = client;
    switch (state) {
    case AVAHI_CLIENT_S_RUNNING:
        a->publish();
        break;
    case AVAHI_CLIENT_S_COLLISION:
    case AVAHI_CLIENT_S_REGISTERING:
        // The computer's own host name is being settled: announce again once it is running.
        if (a->m_group)
            avahi_entry_group_reset(a->m_group);
        a->m_established = false;
        break;
    case AVAHI_CLIENT_CONNECTING:
        a->sayNoDaemon();
        break;
    case AVAHI_CLIENT_FAILURE: {
        const int error = avahi_client_errno(client);
        a->m_established = false;
        a->m_group = nullptr; // freed with the client
        if (error == AVAHI_ERR_DISCONNECTED) {
            // The daemon went away: a new client waits for it to come back. Not from inside the
            // client's own callback.
            QTimer::singleShot(0, a, [a, client] {
                if (a->m_client == client) {
                    avahi_client_free(client);
                    a->m_client = nullptr;
                    a->connectClient();
                }
            });
        } else {
            a->fail(error);
        }
        break;
    }
    }
}

void Announcer::groupEvent(AvahiEntryGroup *group, AvahiEntryGroupState state, void *self)
{
    auto *a = static_cast<Announcer *>(self);
    if (group != a->m_group && a->m_group)
        return;
    switch (state) {
    case AVAHI_ENTRY_GROUP_ESTABLISHED:
        a->m_established = true;
        a->m_log(LangText(QStringLiteral("DnsSdOn"), QStringLiteral("Сервер объявлен в сети ->")) + u' ' +
                 a->serviceName() + QStringLiteral("; ") + LangText(QStringLiteral("Port"), QStringLiteral("Порт:")) +
                 u' ' + QString::number(a->m_port) + u';');
        emit a->announced();
        break;
    case AVAHI_ENTRY_GROUP_COLLISION: {
        // Another service of our type has this name on the network: take the daemon's next one.
        char *next = avahi_alternative_service_name(a->m_instance.constData());
        a->m_instance = QByteArray(next);
        avahi_free(next);
        a->m_established = false;
        QTimer::singleShot(0, a, [a] { a->publish(); });
        break;
    }
    case AVAHI_ENTRY_GROUP_FAILURE:
        a->m_established = false;
        a->fail(avahi_client_errno(avahi_entry_group_get_client(group)));
        break;
    case AVAHI_ENTRY_GROUP_UNCOMMITED:
    case AVAHI_ENTRY_GROUP_REGISTERING:
        break;
    }
}

void Announcer::publish()
{
    if (!m_client || avahi_client_get_state(m_client) != AVAHI_CLIENT_S_RUNNING || m_port == 0)
        return;
    if (!m_group) {
        m_group = avahi_entry_group_new(m_client, &Announcer::groupEvent, this);
        if (!m_group)
            return fail(avahi_client_errno(m_client));
    }
    avahi_entry_group_reset(m_group);
    m_established = false;
    AvahiStringList *text = stringList(dnssd::encodeText({m_name, subjectsOf(m_tests)}));
    int error = 0;
    for (int attempt = 0; attempt < 10; ++attempt) {
        error = avahi_entry_group_add_service_strlst(m_group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, AvahiPublishFlags(0),
                                                     m_instance.constData(), dnssd::kServiceType, nullptr, nullptr,
                                                     m_port, text);
        if (error != AVAHI_ERR_COLLISION)
            break;
        char *next = avahi_alternative_service_name(m_instance.constData());
        m_instance = QByteArray(next);
        avahi_free(next);
    }
    avahi_string_list_free(text);
    if (error == AVAHI_OK)
        error = avahi_entry_group_commit(m_group);
    if (error != AVAHI_OK)
        fail(error);
}

void Announcer::withdraw()
{
    m_established = false;
    if (m_group)
        avahi_entry_group_reset(m_group);
}

void Announcer::updateText()
{
    if (!m_group || avahi_entry_group_get_state(m_group) != AVAHI_ENTRY_GROUP_ESTABLISHED) {
        // Not yet on the network: the next announcement carries the new list anyway, so start it over.
        publish();
        return;
    }
    AvahiStringList *text = stringList(dnssd::encodeText({m_name, subjectsOf(m_tests)}));
    const int error =
        avahi_entry_group_update_service_txt_strlst(m_group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, AvahiPublishFlags(0),
                                                    m_instance.constData(), dnssd::kServiceType, nullptr, text);
    avahi_string_list_free(text);
    if (error != AVAHI_OK)
        fail(error);
}

void Announcer::sayNoDaemon()
{
    if (m_saidNoDaemon)
        return;
    m_saidNoDaemon = true;
    m_log(LangText(QStringLiteral("DnsSdNoDaemon"),
                   QStringLiteral("Объявление в сети невозможно: служба Avahi не запущена. Ученики вводят адрес "
                                  "сервера в настройках.")));
}

void Announcer::fail(int error)
{
    // Without the daemon or the system bus there is nothing to announce with: one line, as for a
    // daemon that is not running. Other errors name themselves.
    if (error == AVAHI_ERR_NO_DAEMON || error == AVAHI_ERR_DBUS_ERROR || error == AVAHI_ERR_DISCONNECTED) {
        sayNoDaemon();
        return;
    }
    m_log(LangText(QStringLiteral("DnsSdError"), QStringLiteral("Ошибка объявления в сети:")) + u' ' +
          dnssd::errorText(error));
}

Announcer *announceIfWanted(const config::RootConfig &settings, Listener &listener, LoadedTests &tests,
                            Announcer::Log log, QObject *parent)
{
    if (!settings.announce())
        return nullptr;
    return new Announcer(listener, tests, Announcer::nameFrom(settings), std::move(log), parent);
}

} // namespace server
