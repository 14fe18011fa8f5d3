// The pauses before a lost connection is tried again, on a clock the test moves.
#include "client/core/reconnect.h"

#include <QtTest>

using namespace client;

class TstReconnect : public QObject
{
    Q_OBJECT

private slots:
    void pausesGrowToTheLongestAndStay();
    void servedAgainStartsFromTheShortest();
    void nothingDueWhileATryIsOnItsWayOrAfterStop();
};

namespace {

// The pause the reconnector waits, read from the clock: the first moment at which a try is due.
qint64 pauseFrom(const Reconnector &r, qint64 from)
{
    qint64 t = from;
    while (!r.due(t) && t - from <= 60000)
        t += 10;
    return t - from;
}

} // namespace

void TstReconnect::pausesGrowToTheLongestAndStay()
{
    Reconnector r;
    qint64 now = 5000;
    r.lost(now);
    QList<qint64> pauses;
    for (int i = 0; i < 7; ++i) {
        const qint64 pause = pauseFrom(r, now);
        pauses << pause;
        now += pause;
        r.trying();
        now += 300; // the try takes a while and fails
        r.failed(now);
    }
    QCOMPARE(pauses, (QList<qint64>{1000, 2000, 4000, 8000, 10000, 10000, 10000}));
    QVERIFY(!r.due(now + 9990));
    QVERIFY(r.due(now + 10000));
}

void TstReconnect::servedAgainStartsFromTheShortest()
{
    Reconnector r;
    r.lost(0);
    r.failed(1000);
    r.failed(3000);
    QCOMPARE(r.pauseMs(), 4000);
    // Connected but lost again before being served: the pauses keep growing, so a server that
    // accepts and drops at once is not hammered.
    r.trying();
    r.lost(8000);
    QCOMPARE(r.pauseMs(), 8000);
    r.trying();
    r.restored();
    r.lost(100000);
    QCOMPARE(r.pauseMs(), 1000);
    QCOMPARE(pauseFrom(r, 100000), 1000);
}

void TstReconnect::nothingDueWhileATryIsOnItsWayOrAfterStop()
{
    Reconnector r;
    QVERIFY(!r.waiting());
    QVERIFY(!r.due(1000000));
    r.lost(0);
    QVERIFY(r.waiting());
    r.trying();
    QVERIFY(!r.due(1000000));
    r.failed(10);
    QVERIFY(r.due(10 + r.pauseMs()));
    r.stop();
    QVERIFY(!r.due(1000000));
}

QTEST_GUILESS_MAIN(TstReconnect)
#include "tst_reconnect.moc"
