/*
 * Serves simulated pupils over local TCP with the fewest steps that still follow the server's
 * protocol. BaselineSender frames every workload file once when it is built and accepts
 * connections. It decodes each socket's bytes through that socket's own wire::Receiver and answers
 * registrations, file acknowledgements and uploads. At most m_slots sockets are in m_serving at a
 * time; the rest wait in m_queue in arrival order. Baseline owns the thread: it moves the sender
 * there and asks it to listen with a blocking queued call, so the port is known when the
 * constructor returns. On destruction it stops the thread, whose finished signal deletes the
 * sender.
 */
#include "baseline.h"

#include "shared/textfile.h"

#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <atomic>

namespace bench {

class BaselineSender : public QObject
{
public:
    // std::max keeps at least one slot, so a slotCount of 0 or less still serves one pupil at a
    // time instead of queueing every pupil forever.
    BaselineSender(const Workload &w, int slotCount)
        : m_header(wire::testHeader(w.header)), m_slots(std::max(1, slotCount))
    {
        // Each frame is the file header followed by the bytes, built once so every pupil is sent
        // the same QByteArray; frames go out in workload order, m_frames[0] first.
        for (const wire::File &f : w.files)
            m_frames.append(wire::fileHeader(f.name, f.data.size()) + f.data);
        QObject::connect(&m_listener, &QTcpServer::newConnection, this, [this] { accept(); });
    }

    // The sockets have no parent (see accept), so the sender must delete them here; disconnecting
    // first keeps the disconnected signal from abort from reaching drop, which would edit
    // m_connections while this loop walks it.
    ~BaselineSender() override
    {
        for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
            it.key()->disconnect(this);
            it.key()->abort();
            delete it.key();
        }
    }

    quint16 listen()
    {
        // Room for every pupil of the burst: a connection the kernel turns away retries only a second
        // later, and the cheapest sender turns none away.
        m_listener.setListenBacklogSize(kBacklog);
        // Port 0 lets the system choose a free port, which serverPort then reports.
        return m_listener.listen(QHostAddress::LocalHost, 0) ? m_listener.serverPort() : 0;
    }
    int undecodable() const { return m_undecodable; }

private:
    static constexpr int kBacklog = 1024;

    struct Connection
    {
        wire::Receiver receiver{wire::Side::Server};
    };

    void accept()
    {
        while (QTcpSocket *socket = m_listener.nextPendingConnection()) {
            // Taken out of the listener's ownership, so only the destructor and drop decide when a
            // socket is deleted.
            socket->setParent(nullptr);
            m_connections.insert(socket, Connection{});
            QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { received(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] { drop(socket); });
        }
    }

    void received(QTcpSocket *socket)
    {
        const auto found = m_connections.find(socket);
        // Bytes for a socket that is no longer in m_connections are left undecoded.
        if (found == m_connections.end())
            return;
        for (const wire::Receiver::Event &event : found->receiver.feed(socket->readAll())) {
            // Bytes the receiver could not decode are only counted; the connection stays open and
            // later events are still handled.
            if (event.kind != wire::Receiver::Event::Kind::Message) {
                ++m_undecodable;
                continue;
            }
            handle(socket, *event.message);
        }
    }

    void handle(QTcpSocket *socket, const wire::Message &message)
    {
        if (std::holds_alternative<wire::Registration>(message)) {
            // A repeated registration from a socket already being served is ignored, so its
            // download does not restart.
            if (m_serving.contains(socket))
                return;
            // Full slots, or a socket already queued, get another wait; the guarded append keeps
            // each socket in m_queue at most once.
            if (m_serving.size() >= m_slots || m_queue.contains(socket)) {
                if (!m_queue.contains(socket))
                    m_queue.append(socket);
                socket->write(wire::wait());
                return;
            }
            serve(socket);
        } else if (std::holds_alternative<wire::FileReceived>(message)) {
            const auto serving = m_serving.find(socket);
            if (serving == m_serving.end())
                return;
            // The count is the index of the last frame sent, and each acknowledgement advances it;
            // with 3 files, serve sends frame 0, two acknowledgements send frames 1 and 2, and the
            // third makes it 3, which ends the files and sends the header.
            if (++*serving < m_frames.size())
                socket->write(m_frames[*serving]);
            else {
                socket->write(m_header);
                // The slot is freed before serveNext, so the first queued socket can take it at
                // once.
                m_serving.erase(serving);
                serveNext();
            }
        } else if (const auto *upload = std::get_if<wire::File>(&message)) {
            // Stored as durably as the server stores it before it may answer "stored".
            textfile::writeBytes(m_store.filePath(QString::number(++m_uploads) + QStringLiteral(".rst")), upload->data);
            // The answer is written only after writeBytes has returned, so the pupil's wait
            // includes the write.
            socket->write(wire::resultStored());
        }
        // Log lines and progress are taken and have no answer.
    }

    void serve(QTcpSocket *socket)
    {
        m_serving.insert(socket, 0);
        // Indexing m_frames[0] requires the workload to hold at least one file.
        socket->write(m_frames[0]);
    }

    void serveNext()
    {
        // Fills every free slot, taking queued sockets in arrival order.
        while (m_serving.size() < m_slots && !m_queue.isEmpty())
            serve(m_queue.takeFirst());
    }

    void drop(QTcpSocket *socket)
    {
        // The socket is removed from every container before deleteLater, so none keeps the pointer
        // once it is deleted.
        m_connections.remove(socket);
        m_queue.removeAll(socket);
        socket->deleteLater();
        // Only a socket that held a slot frees one, so only then is the queue advanced.
        if (m_serving.remove(socket))
            serveNext();
    }

    const QByteArray m_header;
    QList<QByteArray> m_frames;
    // Parented to the sender, so moveToThread takes the listener to m_thread along with it.
    QTcpServer m_listener{this};
    QHash<QTcpSocket *, Connection> m_connections;
    QList<QTcpSocket *> m_queue;
    const int m_slots;
    QHash<QTcpSocket *, qsizetype> m_serving; // the file each pupil being served was sent last
    QTemporaryDir m_store;                    // where TMPDIR points, as the server's root
    int m_uploads = 0;
    // Atomic because Baseline::undecodable reads it from the caller's thread while m_thread writes
    // it.
    std::atomic<int> m_undecodable = 0; // read from the thread that runs the pupils
};

Baseline::Baseline(const Workload &workload, int slotCount) : m_sender(new BaselineSender(workload, slotCount))
{
    // The sender has no parent, which moveToThread needs; listening happens after the move, so the
    // listener works on m_thread's event loop.
    m_sender->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_sender, &QObject::deleteLater);
    m_thread.start();
    // BlockingQueuedConnection runs listen on m_thread and waits for it, storing its result (0 on
    // failure) in m_port before the constructor returns.
    QMetaObject::invokeMethod(
        m_sender, [s = m_sender] { return s->listen(); }, Qt::BlockingQueuedConnection, &m_port);
}

Baseline::~Baseline()
{
    // quit ends m_thread's loop, whose finished signal schedules the sender's deletion; wait
    // returns only once the thread has ended.
    m_thread.quit();
    m_thread.wait();
}

int Baseline::undecodable() const
{
    return m_sender->undecodable();
}

} // namespace bench
