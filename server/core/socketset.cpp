/*
 * Keeps the served connections as non-blocking sockets in one epoll descriptor, which a single
 * QSocketNotifier wakes. Each wake takes the ready events without blocking and, per connection,
 * reads, writes and notices its end. Writes queue per connection as a list of buffers plus an
 * offset into the first, go out with scatter sendmsg, and watch asks for EPOLLOUT only while bytes
 * wait. finish closes and forgets a socket at once but only queues its end; reportEnded calls
 * failed and ended after the event pass or from a queued call.
 */
#include "server/core/socketset.h"

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace server {
namespace {

constexpr qsizetype kReadChunk = 64 * 1024;
constexpr int kEventsPerWake = 256;
constexpr int kIovecs = 64;

// A peer that closes or resets gives these; reportEnded calls only ended for them, not failed.
bool peerGone(int error)
{
    return error == ECONNRESET || error == EPIPE;
}

} // namespace

SocketSet::SocketSet(Handlers handlers, QObject *parent)
    : QObject(parent), m_handlers(std::move(handlers)), m_epoll(epoll_create1(EPOLL_CLOEXEC))
{
    // Without an epoll descriptor no notifier is made; isValid is false and add refuses every
    // socket.
    if (m_epoll < 0)
        return;
    m_notifier = new QSocketNotifier(m_epoll, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { activated(); });
}

SocketSet::~SocketSet()
{
    // Sockets are closed directly rather than through finish, so no handler runs here.
    delete m_notifier;
    for (const Connection &c : std::as_const(m_connections))
        ::close(c.fd);
    if (m_epoll >= 0)
        ::close(m_epoll);
}

bool SocketSet::add(quint64 id, int descriptor)
{
    // Non-blocking so recv and sendmsg return EAGAIN instead of stalling the event loop; on any
    // refusal, including a duplicate id, the descriptor is closed and must not be used after
    // false.
    const int flags = fcntl(descriptor, F_GETFL);
    epoll_event event{};
    event.events = EPOLLIN | EPOLLRDHUP;
    event.data.u64 = id;
    if (m_epoll < 0 || m_connections.contains(id) || flags < 0 || fcntl(descriptor, F_SETFL, flags | O_NONBLOCK) < 0 ||
        epoll_ctl(m_epoll, EPOLL_CTL_ADD, descriptor, &event) < 0) {
        ::close(descriptor);
        return false;
    }
    Connection c;
    c.fd = descriptor;
    // Recorded so watch can skip an epoll_ctl when the wanted events are unchanged.
    c.watched = event.events;
    m_connections.insert(id, std::move(c));
    return true;
}

void SocketSet::write(quint64 id, const QByteArray &bytes)
{
    const auto found = m_connections.find(id);
    // Writes to a closing connection and empty buffers are dropped.
    if (found == m_connections.end() || found->closing || bytes.isEmpty())
        return;
    found->out.append(bytes);
    found->pending += bytes.size();
    // Each id is listed once, and at most one queued flush is pending at a time.
    if (!m_unflushed.contains(id))
        m_unflushed.append(id);
    // A caller that does not flush still gets its bytes sent, on the next round of the event loop.
    if (!std::exchange(m_flushScheduled, true))
        QMetaObject::invokeMethod(
            this, [this] { flush(); }, Qt::QueuedConnection);
}

void SocketSet::flush()
{
    // Cleared first so a write made during this flush schedules another.
    m_flushScheduled = false;
    // The list is emptied before writing; the contains check skips connections that ended since
    // they were written to.
    for (const quint64 id : std::exchange(m_unflushed, {}))
        if (m_connections.contains(id))
            writeOut(id);
}

qint64 SocketSet::bytesToWrite(quint64 id) const
{
    const auto found = m_connections.constFind(id);
    return found == m_connections.cend() ? 0 : found->pending;
}

void SocketSet::closeGracefully(quint64 id, int graceMs)
{
    const auto found = m_connections.find(id);
    if (found == m_connections.end() || found->closing)
        return;
    found->closing = true;
    found->reading = false;
    // Nothing queued: closed at once.
    if (found->pending == 0) {
        finish(id, 0);
        return;
    }
    // With reading off, watch keeps only EPOLLOUT; the timer's abort does nothing if the
    // connection already ended.
    if (watch(id, *found))
        QTimer::singleShot(graceMs, this, [this, id] { abort(id); });
}

void SocketSet::abort(quint64 id)
{
    if (m_connections.contains(id))
        finish(id, 0);
}

void SocketSet::activated()
{
    epoll_event events[kEventsPerWake];
    // Timeout 0 never blocks; events past 256 are left for the next activation.
    const int count = epoll_wait(m_epoll, events, kEventsPerWake, 0);
    // While set, finish queues no report; the one at the end of this pass covers them.
    m_inEvents = true;
    for (int i = 0; i < count; ++i) {
        const quint64 id = events[i].data.u64;
        const quint32 what = events[i].events;
        auto found = m_connections.find(id);
        if (found == m_connections.end())
            continue;
        if (found->reading && (what & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR))) {
            readFrom(id);
            // Looked up again because the received handler or finish may have erased the
            // connection or rehashed the table.
            found = m_connections.find(id);
            if (found == m_connections.end())
                continue;
        }
        if (what & EPOLLOUT) {
            const qint64 before = found->pending;
            if (!writeOut(id))
                continue;
            found = m_connections.find(id);
            // written is called only when the kernel took some bytes.
            if (found != m_connections.end() && found->pending < before && m_handlers.written)
                m_handlers.written(id);
            found = m_connections.find(id);
            if (found == m_connections.end())
                continue;
        }
        // A socket no longer read reports its peer's end or a failure only this way.
        if (!found->reading && (what & (EPOLLHUP | EPOLLERR))) {
            // SO_ERROR gives the socket's pending error, 0 for a plain hang-up.
            int error = 0;
            socklen_t length = sizeof error;
            getsockopt(found->fd, SOL_SOCKET, SO_ERROR, &error, &length);
            finish(id, error);
        }
    }
    m_inEvents = false;
    reportEnded();
}

void SocketSet::readFrom(quint64 id)
{
    const int fd = m_connections.value(id).fd;
    // Read through one buffer kept for all, so a short message costs an allocation of its own size.
    if (m_readBuffer.isEmpty())
        m_readBuffer.resize(kReadChunk);
    QByteArray bytes;
    bool ended = false;
    int error = 0;
    // With 256 KiB per round and 64 KiB chunks, a wake makes at most four full reads.
    while (bytes.size() < kReadPerRound) {
        const qsizetype room = std::min(kReadChunk, qsizetype(kReadPerRound - bytes.size()));
        const ssize_t n = ::recv(fd, m_readBuffer.data(), size_t(room), 0);
        if (n > 0) {
            bytes.append(m_readBuffer.constData(), n);
            if (n < room)
                break; // nothing more now, most likely; a further wake-up says otherwise
            continue;
        }
        // Orderly close by the peer: error stays 0, so only ended is reported.
        if (n == 0) {
            ended = true;
            break;
        }
        if (errno == EINTR)
            continue;
        // EAGAIN means drained for now; any other error ends the connection with it.
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            error = errno;
            ended = true;
        }
        break;
    }
    // What came before the end is handed over first.
    if (!bytes.isEmpty() && m_handlers.received)
        m_handlers.received(id, bytes);
    // The received handler may already have closed it.
    if (ended && m_connections.contains(id))
        finish(id, error);
}

bool SocketSet::writeOut(quint64 id)
{
    auto found = m_connections.find(id);
    if (found == m_connections.end())
        return false;
    Connection &c = *found;
    while (c.pending > 0) {
        iovec parts[kIovecs];
        int count = 0;
        // Up to 64 buffers per call, the first skipping outOffset; the rest go on the next pass of
        // the loop.
        for (qsizetype i = 0; i < c.out.size() && count < kIovecs; ++i, ++count) {
            const qsizetype skip = i == 0 ? c.outOffset : 0;
            parts[count].iov_base = const_cast<char *>(c.out[i].constData()) + skip;
            parts[count].iov_len = size_t(c.out[i].size() - skip);
        }
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = size_t(count);
        // MSG_NOSIGNAL turns a closed peer into EPIPE instead of SIGPIPE.
        const ssize_t sent = ::sendmsg(c.fd, &message, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                break;
            finish(id, errno);
            return false;
        }
        // Example: buffers of 100 and 50 bytes, 120 sent: the first is removed with 20 left, then
        // outOffset becomes 20 and pending 30.
        c.pending -= sent;
        qsizetype left = sent;
        while (left > 0) {
            const qsizetype rest = c.out.first().size() - c.outOffset;
            if (left < rest) {
                c.outOffset += left;
                break;
            }
            left -= rest;
            c.out.removeFirst();
            c.outOffset = 0;
        }
    }
    // A closing connection whose queue has drained ends here; false tells callers it is gone.
    if (c.pending == 0 && c.closing) {
        finish(id, 0);
        return false;
    }
    return watch(id, c);
}

bool SocketSet::watch(quint64 id, Connection &c)
{
    // A closing connection with nothing pending asks for no events; epoll still reports EPOLLHUP
    // and EPOLLERR.
    const quint32 wanted = (c.reading ? quint32(EPOLLIN | EPOLLRDHUP) : 0u) | (c.pending > 0 ? quint32(EPOLLOUT) : 0u);
    if (wanted == c.watched)
        return true;
    epoll_event event{};
    event.events = wanted;
    event.data.u64 = id;
    // A failed change ends the connection with its errno.
    if (epoll_ctl(m_epoll, EPOLL_CTL_MOD, c.fd, &event) < 0) {
        finish(id, errno);
        return false;
    }
    c.watched = wanted;
    return true;
}

void SocketSet::finish(quint64 id, int error)
{
    const auto found = m_connections.find(id);
    if (found == m_connections.end())
        return;
    ::close(found->fd); // leaves the epoll set with it
    m_connections.erase(found);
    m_ended.append({id, error});
    // Inside an event pass, activated reports at its end; otherwise one queued report is
    // scheduled.
    if (!m_inEvents && !std::exchange(m_reportScheduled, true))
        QMetaObject::invokeMethod(
            this, [this] { reportEnded(); }, Qt::QueuedConnection);
}

void SocketSet::reportEnded()
{
    m_reportScheduled = false;
    // A handler may end further connections; they are reported in the same pass.
    while (!m_ended.isEmpty()) {
        const auto [id, error] = m_ended.takeFirst();
        // failed comes before ended; ended is called for every end, errors or not.
        if (error != 0 && !peerGone(error) && m_handlers.failed)
            m_handlers.failed(id, error, QString::fromLocal8Bit(std::strerror(error)));
        if (m_handlers.ended)
            m_handlers.ended(id);
    }
}

} // namespace server
