/*
 * Backs the server's announcement and the pupil program's discovery: it builds and reads the
 * DNS-SD text record and runs Avahi's poll interface on Qt. Avahi drives the lifecycle by calling
 * the function table that QtPoll fills, creating, updating and freeing watches and timeouts. Each
 * watch becomes up to two QSocketNotifiers and each timeout a single-shot QTimer, whose signals
 * call back into Avahi. Record strings pass through cutUtf8 on the way out and printable on the
 * way in.
 */
#include "dnssd.h"

#include <QMap>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <avahi-common/error.h>
#include <avahi-common/watch.h>

#include <sys/time.h>

#include <algorithm>

// Avahi declares these two opaque; the poll implementation gives them their body.
struct AvahiWatch
{
    int fd = -1;
    AvahiWatchCallback callback = nullptr;
    void *userdata = nullptr;
    // The event that fired last, set just before the callback runs so that watch_get_events can
    // report it from inside that callback.
    AvahiWatchEvent happened = AvahiWatchEvent(0);
    // Created on first need by setEvents and kept for the watch's life; later updates only switch
    // them on and off.
    QSocketNotifier *read = nullptr;
    QSocketNotifier *write = nullptr;
};

struct AvahiTimeout
{
    AvahiTimeoutCallback callback = nullptr;
    void *userdata = nullptr;
    // Owned by the timeout: created in timeoutNew and handed to retire in timeoutFree.
    QTimer *timer = nullptr;
};

namespace dnssd {
namespace {

// A record string carries a one-byte length, so no string may exceed 255 bytes.
constexpr int kMaxStringBytes = 255;

// UTF-8 of the text, cut to maxBytes without splitting a character.
QByteArray cutUtf8(const QString &text, int maxBytes)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= maxBytes)
        return bytes;
    qsizetype n = maxBytes;
    // Steps back over UTF-8 continuation bytes (10xxxxxx) so the cut lands before a lead byte.
    // Example: "ab" followed by the two-byte "é" (4 bytes) with maxBytes 3: bytes[3] is a
    // continuation byte, so n drops to 2 and "ab" is returned.
    while (n > 0 && (uchar(bytes[n]) & 0xC0) == 0x80)
        --n;
    return bytes.left(n);
}

// Control characters from the network never reach a list or a log line.
QString printable(const QByteArray &utf8)
{
    QString text = QString::fromUtf8(utf8);
    for (QChar &c : text)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            c = u' ';
    // Trimming also drops the blanks that replaced control characters at either end.
    return text.trimmed();
}

// A notifier is never deleted inside its own signal: it is switched off, cut loose and deleted later.
void retire(QObject *object)
{
    if (!object)
        return;
    if (auto *notifier = qobject_cast<QSocketNotifier *>(object))
        notifier->setEnabled(false);
    if (auto *timer = qobject_cast<QTimer *>(object))
        timer->stop();
    // Cuts its connections so a queued activation cannot reach a callback whose watch or timeout
    // is about to be deleted.
    QObject::disconnect(object, nullptr, nullptr, nullptr);
    object->deleteLater();
}

QSocketNotifier *notifierFor(AvahiWatch *w, QSocketNotifier::Type type, AvahiWatchEvent event)
{
    auto *notifier = new QSocketNotifier(w->fd, type);
    // The watch is captured by pointer; watchFree retires the notifiers before deleting it, so the
    // lambda never outlives a live watch's signal.
    QObject::connect(notifier, &QSocketNotifier::activated, [w, event] {
        w->happened = event;
        // The callback may free the watch: nothing touches it afterwards.
        w->callback(w, w->fd, event, w->userdata);
    });
    return notifier;
}

void setEvents(AvahiWatch *w, AvahiWatchEvent events)
{
    // Errors and hang-ups are reported through readability, so they share the read notifier, which
    // always reports AVAHI_WATCH_IN.
    const bool wantRead = events & (AVAHI_WATCH_IN | AVAHI_WATCH_ERR | AVAHI_WATCH_HUP);
    const bool wantWrite = events & AVAHI_WATCH_OUT;
    if (wantRead && !w->read)
        w->read = notifierFor(w, QSocketNotifier::Read, AVAHI_WATCH_IN);
    if (w->read)
        w->read->setEnabled(wantRead);
    if (wantWrite && !w->write)
        w->write = notifierFor(w, QSocketNotifier::Write, AVAHI_WATCH_OUT);
    if (w->write)
        w->write->setEnabled(wantWrite);
}

AvahiWatch *watchNew(const AvahiPoll *, int fd, AvahiWatchEvent events, AvahiWatchCallback callback, void *userdata)
{
    auto *w = new AvahiWatch;
    w->fd = fd;
    w->callback = callback;
    w->userdata = userdata;
    setEvents(w, events);
    return w;
}

void watchUpdate(AvahiWatch *w, AvahiWatchEvent events)
{
    setEvents(w, events);
}

AvahiWatchEvent watchGetEvents(AvahiWatch *w)
{
    return w->happened;
}

void watchFree(AvahiWatch *w)
{
    retire(w->read);
    retire(w->write);
    delete w;
}

// Avahi's times are absolute, on the clock of gettimeofday().
void arm(AvahiTimeout *t, const struct timeval *tv)
{
    if (!tv) {
        t->timer->stop();
        return;
    }
    struct timeval now;
    ::gettimeofday(&now, nullptr);
    // Avahi gives an absolute time, so the delay is the difference from now in microseconds.
    const qint64 us = (qint64(tv->tv_sec) - now.tv_sec) * 1000000 + (qint64(tv->tv_usec) - now.tv_usec);
    // Rounds up to whole milliseconds (1500 µs becomes 2 ms) so the timer never fires early. A
    // time already past clamps to 0 and fires on the next loop pass; the one-day ceiling keeps the
    // value inside an int.
    t->timer->start(int(std::clamp<qint64>((us + 999) / 1000, 0, 24 * 3600 * 1000)));
}

AvahiTimeout *timeoutNew(const AvahiPoll *, const struct timeval *tv, AvahiTimeoutCallback callback, void *userdata)
{
    auto *t = new AvahiTimeout;
    t->callback = callback;
    t->userdata = userdata;
    t->timer = new QTimer;
    t->timer->setSingleShot(true);
    QObject::connect(t->timer, &QTimer::timeout, [t] { t->callback(t, t->userdata); });
    arm(t, tv);
    return t;
}

void timeoutUpdate(AvahiTimeout *t, const struct timeval *tv)
{
    arm(t, tv);
}

void timeoutFree(AvahiTimeout *t)
{
    retire(t->timer);
    delete t;
}

} // namespace

QByteArrayList encodeText(const ServerText &text)
{
    // Starts the running size from the fixed strings; each string costs its bytes plus one length
    // byte.
    QByteArrayList out{QByteArrayLiteral("txtvers=1"), cutUtf8(QStringLiteral("name=") + text.name, kMaxStringBytes)};
    qsizetype total = 0;
    for (const QByteArray &s : out)
        total += s.size() + 1;
    QStringList seen;
    for (const QString &subject : text.subjects) {
        if (subject.isEmpty() || seen.contains(subject))
            continue;
        // Numbers count only kept subjects, so empty or repeated subjects leave no gap: subj1,
        // subj2, … stay consecutive.
        const QByteArray entry = cutUtf8(QStringLiteral("subj%1=").arg(seen.size() + 1) + subject, kMaxStringBytes);
        // Stops at the first subject that does not fit rather than searching for shorter ones
        // later, which keeps the announced subjects a prefix of the list.
        if (total + entry.size() + 1 > kMaxTextBytes)
            break;
        seen.append(subject);
        out.append(entry);
        total += entry.size() + 1;
    }
    return out;
}

ServerText decodeText(const QByteArrayList &strings)
{
    ServerText text;
    QMap<int, QString> subjects;
    for (const QByteArray &s : strings) {
        const qsizetype eq = s.indexOf('=');
        // Skips strings with no "=" and those whose key is empty.
        if (eq <= 0)
            continue;
        const QByteArray key = s.left(eq).toLower();
        const QString value = printable(s.mid(eq + 1));
        // The first name wins; a later "name=" is ignored.
        if (key == "name" && text.name.isEmpty())
            text.name = value;
        else if (key.startsWith("subj") && !value.isEmpty()) {
            bool ok = false;
            const int n = key.mid(4).toInt(&ok);
            // For a repeated number the first value is kept; a key like "subjx" fails toInt and is
            // dropped.
            if (ok && n > 0 && !subjects.contains(n))
                subjects.insert(n, value);
        }
    }
    // QMap iterates in ascending key order, so subjects come out by their number, and a text
    // already seen under a lower number is not added twice.
    for (const QString &subject : std::as_const(subjects))
        if (!text.subjects.contains(subject))
            text.subjects.append(subject);
    return text;
}

QByteArray instanceName(const QString &name)
{
    const QByteArray cut = cutUtf8(name.trimmed(), 63);
    // 63 bytes is the limit of one DNS label; an empty or all-blank name falls back to a fixed
    // name so registration always has one.
    return cut.isEmpty() ? QByteArrayLiteral("Tavolt") : cut;
}

struct QtPoll::Impl
{
    AvahiPoll api{};
};

QtPoll::QtPoll() : m_impl(new Impl)
{
    // Records the QtPoll itself as the table's user data; the callbacks below take their state
    // from their watch or timeout instead.
    m_impl->api.userdata = this;
    m_impl->api.watch_new = watchNew;
    m_impl->api.watch_update = watchUpdate;
    m_impl->api.watch_get_events = watchGetEvents;
    m_impl->api.watch_free = watchFree;
    m_impl->api.timeout_new = timeoutNew;
    m_impl->api.timeout_update = timeoutUpdate;
    m_impl->api.timeout_free = timeoutFree;
}

QtPoll::~QtPoll()
{
    delete m_impl;
}

const AvahiPoll *QtPoll::api() const
{
    return &m_impl->api;
}

QString errorText(int error)
{
    return QString::fromUtf8(avahi_strerror(error));
}

} // namespace dnssd
