// The served connections' socket layer, over socket pairs: what is sent arrives whole and in order
// however little the other side takes at a time, what an idle connection sends is kept, every end is
// reported once and never from inside a call, and reads and close waits are bounded.
#include "server/core/socketset.h"

#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QTest>

#include <cerrno>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

using server::SocketSet;

namespace {

struct Pair
{
    int ours = -1;
    int peer = -1;
    Pair()
    {
        int fds[2];
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0) {
            ours = fds[0];
            peer = fds[1];
            fcntl(peer, F_SETFL, fcntl(peer, F_GETFL) | O_NONBLOCK);
        }
    }
    ~Pair()
    {
        if (peer >= 0)
            ::close(peer);
    }
    void closePeer()
    {
        ::close(peer);
        peer = -1;
    }
    void send(const QByteArray &bytes) const
    {
        QVERIFY(::write(peer, bytes.constData(), size_t(bytes.size())) == bytes.size());
    }
    // What the peer can read now; sets ended when the other side has closed.
    QByteArray take(qsizetype most, bool *ended = nullptr) const
    {
        QByteArray bytes(most, Qt::Uninitialized);
        const ssize_t n = ::read(peer, bytes.data(), size_t(most));
        if (ended)
            *ended = n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
        return n > 0 ? bytes.left(n) : QByteArray();
    }
};

// What the set reported, in order.
struct Log
{
    QHash<quint64, QByteArray> received;
    QList<qsizetype> chunkSizes;
    QList<quint64> ended;
    QList<int> failures;
    int written = 0;
    bool inCall = false; // set around calls into the set: no handler may run then

    SocketSet::Handlers handlers()
    {
        SocketSet::Handlers h;
        h.received = [this](quint64 id, const QByteArray &bytes) {
            QVERIFY(!inCall);
            received[id] += bytes;
            chunkSizes.append(bytes.size());
        };
        h.written = [this](quint64) { ++written; };
        h.ended = [this](quint64 id) {
            QVERIFY(!inCall);
            ended.append(id);
        };
        h.failed = [this](quint64, int error, const QString &) { failures.append(error); };
        return h;
    }
};

// Reads what the peer is sent, a bite at a time with the event loop running in between, until
// `size` bytes or the other side's end.
QByteArray drain(const Pair &pair, qsizetype bite, qsizetype size, bool *ended = nullptr)
{
    QByteArray arrived;
    bool end = false;
    QDeadlineTimer deadline(20000);
    while (arrived.size() < size && !end && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        arrived += pair.take(bite, &end);
    }
    if (ended)
        *ended = end;
    return arrived;
}

QByteArray varied(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

} // namespace

class TestSocketSet : public QObject
{
    Q_OBJECT
private slots:
    void peerEnds_data();
    void peerEnds();
    void sentArrivesWholeThroughASmallBuffer();
    void readsAreBoundedAndNothingIsLost();
    void gracefulCloseSendsWhatIsQueuedFirst();
    void closeIsCutWhenThePeerTakesNothing();
    void abortLosesTheQueueAndWritesAfterCloseAreIgnored();
    void unusableDescriptorIsRefused();
};

void TestSocketSet::peerEnds_data()
{
    QTest::addColumn<QByteArray>("sentFirst");
    QTest::addColumn<qsizetype>("queuedForPeer");

    QTest::newRow("closes while idle") << QByteArray() << qsizetype(0);
    // A waiting pupil who sent something and then went away: its bytes are still handed over.
    QTest::newRow("sends, then closes") << QByteArray("reg#Иванов#Пётр#5А#1#") << qsizetype(0);
    // The peer goes while much is queued for it: the writes fail, which is its end, not a failure.
    QTest::newRow("closes with data queued for it") << QByteArray() << qsizetype(8 * 1024 * 1024);
}

void TestSocketSet::peerEnds()
{
    QFETCH(QByteArray, sentFirst);
    QFETCH(qsizetype, queuedForPeer);
    Log log;
    SocketSet set(log.handlers());
    QVERIFY(set.isValid());
    Pair a, b;
    QVERIFY(set.add(1, a.ours));
    QVERIFY(set.add(2, b.ours)); // a bystander, never ended
    if (queuedForPeer > 0) {
        set.write(1, QByteArray(queuedForPeer, 'x'));
        set.flush();
        QVERIFY(set.bytesToWrite(1) > 0);
    }
    if (!sentFirst.isEmpty())
        a.send(sentFirst);
    a.closePeer();
    QTRY_COMPARE(log.ended, QList<quint64>{1});
    QCOMPARE(log.received.value(1), sentFirst);
    QVERIFY(log.failures.isEmpty());
    QVERIFY(!set.contains(1));
    QVERIFY(set.contains(2));
    QTest::qWait(20);
    QCOMPARE(log.ended.size(), 1);
}

void TestSocketSet::sentArrivesWholeThroughASmallBuffer()
{
    Log log;
    SocketSet set(log.handlers());
    Pair pair;
    const int small = 4096;
    setsockopt(pair.ours, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    QVERIFY(set.add(7, pair.ours));

    // Many pieces, one of them shared, as one file goes to many pupils.
    const QByteArray shared = varied(300 * 1024);
    QByteArray expected;
    for (int i = 0; i < 40; ++i) {
        const QByteArray header = "file#" + QByteArray::number(i) + '#';
        const QByteArray &body = i % 2 ? shared : header;
        log.inCall = true;
        set.write(7, header);
        set.write(7, body);
        log.inCall = false;
        expected += header + body;
    }
    log.inCall = true;
    set.flush();
    log.inCall = false;
    QVERIFY(set.bytesToWrite(7) > 0); // the kernel took only part of it

    // The peer reads in small bites, so most writes are partial.
    const QByteArray arrived = drain(pair, 1500, expected.size());
    QVERIFY(arrived == expected);
    QCOMPARE(set.bytesToWrite(7), 0);
    QVERIFY(log.written > 0);
    QVERIFY(log.ended.isEmpty());
}

void TestSocketSet::readsAreBoundedAndNothingIsLost()
{
    Log log;
    SocketSet set(log.handlers());
    Pair pair;
    // Room for all of it at once, so one wake-up finds more than the bound waiting.
    const int big = 4 * 1024 * 1024;
    if (setsockopt(pair.peer, SOL_SOCKET, SO_SNDBUFFORCE, &big, sizeof big) != 0)
        QSKIP("a socket buffer that large needs the right to set it");
    QVERIFY(set.add(3, pair.ours));
    // Sent while nothing reads it: all of it is handed over, in pieces no bigger than the bound.
    const QByteArray sent = varied(3 * SocketSet::kReadPerRound + 123);
    QByteArray left = sent;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const ssize_t n = ::write(pair.peer, left.constData(), size_t(left.size()));
            if (n > 0)
                left.remove(0, n);
            return left.isEmpty();
        }(),
        20000);
    QTRY_COMPARE(log.received.value(3).size(), sent.size());
    QVERIFY(log.received.value(3) == sent);
    QVERIFY(log.chunkSizes.size() >= 4);
    for (const qsizetype size : std::as_const(log.chunkSizes))
        QVERIFY(size <= SocketSet::kReadPerRound);
}

void TestSocketSet::gracefulCloseSendsWhatIsQueuedFirst()
{
    Log log;
    SocketSet set(log.handlers());
    Pair pair;
    QVERIFY(set.add(5, pair.ours));
    const QByteArray body = varied(2 * 1024 * 1024);
    set.write(5, body);
    set.flush();
    log.inCall = true;
    set.closeGracefully(5, 60000);
    log.inCall = false;
    QVERIFY(set.contains(5)); // still sending
    bool ended = false;
    const QByteArray arrived = drain(pair, 64 * 1024, body.size() + 1, &ended);
    QVERIFY(ended);
    QVERIFY(arrived == body);
    QTRY_COMPARE(log.ended, QList<quint64>{5});
    QVERIFY(log.failures.isEmpty());

    // With nothing queued it closes at once, and says so on the next round, not inside the call.
    Pair idle;
    QVERIFY(set.add(6, idle.ours));
    log.inCall = true;
    set.closeGracefully(6, 60000);
    log.inCall = false;
    QVERIFY(!set.contains(6));
    QCOMPARE(log.ended.size(), 1);
    QTRY_COMPARE(log.ended.size(), 2);
    QCOMPARE(log.ended.last(), quint64(6));
}

void TestSocketSet::closeIsCutWhenThePeerTakesNothing()
{
    Log log;
    SocketSet set(log.handlers());
    Pair pair;
    QVERIFY(set.add(9, pair.ours));
    set.write(9, QByteArray(8 * 1024 * 1024, 'y'));
    set.flush();
    set.closeGracefully(9, 50);
    // A peer that sends while its connection is closing is no longer read.
    pair.send("fin&");
    QTRY_COMPARE(log.ended, QList<quint64>{9});
    QVERIFY(!log.received.contains(9));
    bool ended = false;
    drain(pair, 1 << 20, 1 << 30, &ended);
    QVERIFY(ended);
}

void TestSocketSet::abortLosesTheQueueAndWritesAfterCloseAreIgnored()
{
    Log log;
    SocketSet set(log.handlers());
    Pair pair;
    QVERIFY(set.add(4, pair.ours));
    set.write(4, "kept");
    set.flush();
    set.write(4, "lost");
    log.inCall = true;
    set.abort(4);
    log.inCall = false;
    set.write(4, "after");
    QCOMPARE(set.bytesToWrite(4), 0);
    QTRY_COMPARE(log.ended, QList<quint64>{4});
    bool ended = false;
    QCOMPARE(drain(pair, 100, 100, &ended), QByteArray("kept"));
    QVERIFY(ended);

    // A write with no flush still goes out on a later round.
    Pair other;
    QVERIFY(set.add(8, other.ours));
    set.write(8, "unflushed");
    QCOMPARE(drain(other, 100, 9), QByteArray("unflushed"));
}

void TestSocketSet::unusableDescriptorIsRefused()
{
    Log log;
    SocketSet set(log.handlers());
    Pair pair;
    QVERIFY(set.add(1, pair.ours));
    const int again = dup(pair.peer);
    QVERIFY(!set.add(1, again)); // a number in use: refused, the descriptor closed
    QCOMPARE(fcntl(again, F_GETFD), -1);
    QCOMPARE(errno, EBADF);
    QVERIFY(!set.add(2, -1));
    QCOMPARE(set.size(), 1);
}

QTEST_GUILESS_MAIN(TestSocketSet)
#include "tst_socketset.moc"
