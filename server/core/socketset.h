// The served connections as plain non-blocking sockets in one epoll set, watched through a single
// notifier. A class of a thousand where a handful are served costs the event loop one descriptor per
// round, not one per connection: a pupil who waits for a slot and sends nothing costs nothing.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QSocketNotifier;

namespace server {

class SocketSet : public QObject
{
public:
    struct Handlers
    {
        // Bytes the connection sent, in order; never empty.
        std::function<void(quint64 id, const QByteArray &bytes)> received;
        // Some of what was queued for the connection went to the kernel.
        std::function<void(quint64 id)> written;
        // The connection is closed and forgotten: the peer closed it, it failed, or a close ended.
        // Called once per connection, from the event loop, never from inside a call into the set.
        std::function<void(quint64 id)> ended;
        // Why a connection failed, for the log; a peer that closes or resets is no failure.
        std::function<void(quint64 id, int error, const QString &text)> failed;
    };

    // What one wake-up reads from one connection at most, so one fast sender holds up nobody; the
    // rest is read on the next round.
    static constexpr qint64 kReadPerRound = 256 * 1024;

    explicit SocketSet(Handlers handlers, QObject *parent = nullptr);
    ~SocketSet() override; // closes every socket; no handler is called

    bool isValid() const { return m_epoll >= 0; }
    // Takes a connected stream socket; the descriptor is closed here if it cannot be watched (false).
    bool add(quint64 id, int descriptor);
    bool contains(quint64 id) const { return m_connections.contains(id); }
    qsizetype size() const { return m_connections.size(); }

    // Queues bytes; they go to the kernel at flush, or on the next round of the event loop, and then
    // whenever the socket has room. The bytes are kept by reference, so one buffer sent to many
    // connections is held once.
    void write(quint64 id, const QByteArray &bytes);
    // Hands the kernel what it takes now of everything written since the last flush.
    void flush();
    // Queued bytes the kernel has not taken yet.
    qint64 bytesToWrite(quint64 id) const;
    // Reads nothing more, sends what is queued, then closes; cut after graceMs whatever is left.
    void closeGracefully(quint64 id, int graceMs);
    // Closes at once; what is queued is lost.
    void abort(quint64 id);

private:
    struct Connection
    {
        int fd = -1;
        QList<QByteArray> out;
        qsizetype outOffset = 0; // of out.first() already sent
        qint64 pending = 0;      // bytes in out not yet sent
        bool reading = true;
        bool closing = false;
        quint32 watched = 0; // the epoll events asked for now
    };

    void activated();
    void readFrom(quint64 id);
    // False when the connection ended while writing.
    bool writeOut(quint64 id);
    // Asks epoll for what the connection waits for now; false when that failed and it was closed.
    bool watch(quint64 id, Connection &c);
    // Closes the socket, forgets it and reports its end once the current call is over.
    void finish(quint64 id, int error);
    void reportEnded();

    Handlers m_handlers;
    int m_epoll = -1;
    QSocketNotifier *m_notifier = nullptr;
    QHash<quint64, Connection> m_connections;
    QByteArray m_readBuffer;
    QList<quint64> m_unflushed;
    bool m_flushScheduled = false;
    QList<QPair<quint64, int>> m_ended; // with the error that ended it, 0 for none
    bool m_reportScheduled = false;
    bool m_inEvents = false;
};

} // namespace server
