#include "relay.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <atomic>
#include <deque>
#include <memory>
#include <vector>

namespace bench {
namespace {

// What the relay reads ahead from the server for one pupil: beyond it the server's own socket
// buffers fill and TCP holds the server back, as a real link does.
constexpr qint64 kReadAhead = 64 * 1024;
// The unit the link sends in, about one frame.
constexpr qsizetype kFrame = 1460;

struct Flow;

struct Delivery
{
    qint64 dueNs;
    Flow *flow;
    QByteArray bytes;
    bool toServer;
};

struct Flow
{
    QTcpSocket *pupil = nullptr;
    QTcpSocket *server = nullptr;
    QByteArray queued; // read from the server; from `aired` on not yet on the air
    qsizetype aired = 0;
    QByteArray arrived; // delivered to the pupil in this tick, written at its end
    qsizetype waiting() const { return queued.size() - aired; }
    bool slow = false;
    bool first = false;
    bool pupilGone = false;
};

// A downlink of a fixed rate, taken by its pupils in turn, one frame each.
struct Link
{
    double bytesPerNs = 0;
    double freeAtNs = 0; // when the frame on the air now has gone out
    bool idle = true;    // nothing waited when it was last looked at
    std::vector<Flow *> flows;
    size_t next = 0;
};

} // namespace

class RelayWorker : public QObject
{
public:
    RelayWorker(quint16 serverPort, const LinkShape &shape) : m_serverPort(serverPort), m_shape(shape)
    {
        m_shared.bytesPerNs = shape.sharedMbit * 1e6 / 8 / 1e9;
        m_slow.bytesPerNs = shape.slowMbit * 1e6 / 8 / 1e9;
        m_clock.start();
        QObject::connect(&m_listener, &QTcpServer::newConnection, this, [this] { accept(); });
        m_tick.setTimerType(Qt::PreciseTimer);
        m_tick.setInterval(1);
        QObject::connect(&m_tick, &QTimer::timeout, this, [this] { run(); });
    }

    ~RelayWorker() override
    {
        for (const auto &f : m_flows) {
            for (QTcpSocket *s : {f->pupil, f->server}) {
                s->disconnect(this);
                s->abort();
                delete s;
            }
        }
    }

    quint16 listen()
    {
        m_listener.setListenBacklogSize(1024);
        if (!m_listener.listen(QHostAddress::LocalHost, 0))
            return 0;
        m_tick.start();
        return m_listener.serverPort();
    }

    std::atomic<qint64> shared = 0, sharedOthers = 0, slow = 0;

private:
    qint64 now() const { return m_clock.nsecsElapsed(); }
    qint64 delayNs() const { return qint64(m_shape.oneWayDelayMs) * 1'000'000; }

    void accept()
    {
        while (QTcpSocket *pupil = m_listener.nextPendingConnection()) {
            pupil->setParent(nullptr);
            auto flow = std::make_unique<Flow>();
            Flow *f = flow.get();
            f->pupil = pupil;
            f->server = new QTcpSocket;
            f->server->setReadBufferSize(kReadAhead);
            f->first = m_flows.empty();
            f->slow = f->first && m_shape.firstIsSlow;
            (f->slow ? m_slow : m_shared).flows.push_back(f);
            m_flows.push_back(std::move(flow));
            QObject::connect(pupil, &QTcpSocket::readyRead, this, [this, f] {
                m_up.push_back({now() + delayNs(), f, f->pupil->readAll(), true});
            });
            QObject::connect(pupil, &QTcpSocket::disconnected, this, [this, f] {
                f->pupilGone = true;
                m_up.push_back({now() + delayNs(), f, {}, true});
            });
            QObject::connect(f->server, &QTcpSocket::readyRead, this, [f] { pull(f); });
            // A write before the connection is made waits in the socket until it is.
            f->server->connectToHost(QHostAddress::LocalHost, m_serverPort);
        }
    }

    static void pull(Flow *f)
    {
        if (f->waiting() >= kReadAhead)
            return;
        if (f->aired > 0) {
            f->queued.remove(0, f->aired);
            f->aired = 0;
        }
        f->queued += f->server->read(kReadAhead - f->queued.size());
    }

    void run()
    {
        const qint64 at = now();
        send(m_shared, m_sharedDown, at);
        send(m_slow, m_slowDown, at);
        deliver(m_up, at);
        deliver(m_sharedDown, at);
        deliver(m_slowDown, at);
    }

    // Puts on the air what the link could have sent by now, one frame of each waiting pupil in turn.
    void send(Link &link, std::deque<Delivery> &arriving, qint64 at)
    {
        // An idle link saves up no time; a busy one keeps its own clock even when the relay's ticks
        // come late (a busy machine), so the rate holds.
        if (link.idle)
            link.freeAtNs = std::max(link.freeAtNs, double(at) - 1'000'000);
        link.idle = false;
        while (link.freeAtNs <= at) {
            Flow *f = nullptr;
            for (size_t tried = 0; tried < link.flows.size() && !f; ++tried) {
                Flow *candidate = link.flows[link.next];
                link.next = (link.next + 1) % link.flows.size();
                if (candidate->waiting() > 0)
                    f = candidate;
            }
            if (!f) {
                link.idle = true;
                return;
            }
            const qsizetype n = std::min(kFrame, f->waiting());
            QByteArray frame = f->queued.sliced(f->aired, n);
            f->aired += n;
            if (f->waiting() < kReadAhead / 2)
                pull(f);
            link.freeAtNs += double(n) / link.bytesPerNs;
            (f->slow ? slow : shared) += n;
            if (!f->slow && !f->first)
                sharedOthers += n;
            arriving.push_back({qint64(link.freeAtNs) + delayNs(), f, std::move(frame), false});
        }
    }

    void deliver(std::deque<Delivery> &queue, qint64 at)
    {
        // Frames of one pupil due in the same tick are written to it at once.
        std::vector<Flow *> written;
        while (!queue.empty() && queue.front().dueNs <= at) {
            Delivery d = std::move(queue.front());
            queue.pop_front();
            if (!d.toServer) {
                if (d.flow->arrived.isEmpty())
                    written.push_back(d.flow);
                d.flow->arrived += d.bytes;
                continue;
            }
            if (d.bytes.isEmpty() && d.flow->pupilGone)
                d.flow->server->disconnectFromHost();
            else if (d.flow->server->state() != QAbstractSocket::UnconnectedState)
                d.flow->server->write(d.bytes);
        }
        for (Flow *f : written)
            if (f->pupil->state() == QAbstractSocket::ConnectedState)
                f->pupil->write(std::exchange(f->arrived, QByteArray()));
            else
                f->arrived.clear();
    }

    const quint16 m_serverPort;
    const LinkShape m_shape;
    QElapsedTimer m_clock;
    QTcpServer m_listener{this};
    QTimer m_tick{this};
    std::vector<std::unique_ptr<Flow>> m_flows;
    Link m_shared, m_slow;
    std::deque<Delivery> m_up, m_sharedDown, m_slowDown;
};

Relay::Relay(quint16 serverPort, const LinkShape &shape) : m_worker(new RelayWorker(serverPort, shape))
{
    m_worker->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker] { return w->listen(); }, Qt::BlockingQueuedConnection, &m_port);
}

Relay::~Relay()
{
    m_thread.quit();
    m_thread.wait();
}

RelayCount Relay::count() const
{
    return {m_worker->shared.load(), m_worker->sharedOthers.load(), m_worker->slow.load()};
}

} // namespace bench
