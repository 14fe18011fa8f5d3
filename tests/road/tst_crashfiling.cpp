// The real server killed at random moments around pupils' uploads, again and again: every result it
// acknowledged ("edlr&") must be in the journal exactly once after it starts again, and nothing it
// did not acknowledge may be filed twice.
#include "shared/cp1251.h"
#include "shared/ini.h"
#include "shared/results.h"
#include "shared/testfile.h"
#include "shared/textfile.h"
#include "shared/wire.h"

#include "../support/headless.h"

#include <QRandomGenerator>
#include <QTcpSocket>
#include <QtTest>

namespace {

const QString kDate = QDate::currentDate().toString(QStringLiteral("dd.MM.yy"));
const QString kClass = QStringLiteral("7А");
const QString kAddress = QStringLiteral("127.0.0.1");

struct Pupil
{
    QString surname;
    int percent = 0;
    std::unique_ptr<QTcpSocket> socket;
    wire::Receiver receiver{wire::Side::Client};
    bool acknowledged = false;

    // Builds the result file the pupil would send: percent on the first line, one question line,
    // one answer record, CP1251-encoded and named "<surname> Ученик.rst"; for percent 42 the body
    // is "42\r\n№1&x\r\n1;a;\r\n", and the final check counts that "1;a;" line.
    QByteArray upload() const
    {
        const QByteArray result = cp1251::encode(QStringLiteral("%1\r\n№1&x\r\n1;a;\r\n").arg(percent));
        return wire::fileTransfer({surname + QStringLiteral(" Ученик.rst"), result, kAddress}, true);
    }
    // Reads what has come; answers "waitres&" by sending again, as the pupil program does.
    void take()
    {
        // The receiver may get partial messages across reads, so only complete Message events are
        // acted on; other event kinds are skipped.
        for (const wire::Receiver::Event &e : receiver.feed(socket->readAll())) {
            if (e.kind != wire::Receiver::Event::Kind::Message)
                continue;
            // Once set, acknowledged never goes back to false; a refusal resends the same bytes,
            // so a retried upload cannot differ from the first.
            if (std::holds_alternative<wire::ResultStored>(*e.message))
                acknowledged = true;
            else if (std::holds_alternative<wire::UploadRefused>(*e.message))
                socket->write(upload());
        }
    }
};

} // namespace

class TstCrashFiling : public QObject
{
    Q_OBJECT

private slots:
    void acknowledgedResultsSurviveKills();
};

void TstCrashFiling::acknowledgedResultsSurviveKills()
{
    // A zero, negative, unset or unreadable VELORIUM_KILL_LOOPS falls back to 60 loops.
    const int loops = qEnvironmentVariableIntValue("VELORIUM_KILL_LOOPS") > 0
                          ? qEnvironmentVariableIntValue("VELORIUM_KILL_LOOPS")
                          : 60;
    constexpr int kPupilsPerLoop = 3;
    QTemporaryDir dir;
    const QString root = dir.path();
    QVERIFY(QDir(root).mkpath(QStringLiteral("Tests")));
    QVERIFY(QDir(root).mkpath(QStringLiteral("Pupils")));
    // A one-question, one-variant test saved as "Т(1)", the name each loop's server is told to
    // load.
    TTest t;
    t.WriteQuestionText(1, {QStringLiteral("<P>1</P>")});
    t.WriteIntKey(QStringLiteral("<Conf>"), QStringLiteral("cntV"), 1);
    testfile::save(QDir(root).filePath(QStringLiteral("Tests/Т(1).tst")), t);

    // VELORIUM_KILL_SEED repeats a run: every random choice follows from the seed printed here.
    bool seeded = false;
    const quint32 given = qEnvironmentVariable("VELORIUM_KILL_SEED").toUInt(&seeded);
    const quint32 seed = seeded ? given : quint32(QDateTime::currentMSecsSinceEpoch());
    qInfo("random seed %u: VELORIUM_KILL_SEED=%u repeats this run", seed, seed);
    QRandomGenerator random(seed);
    std::vector<std::unique_ptr<Pupil>> everyone;
    int acknowledged = 0;
    for (int loop = 0; loop < loops; ++loop) {
        // Every loop starts a new server on the same root, so whatever the killed one left in the
        // spool or journal is inherited by the next.
        testserver::Headless server;
        QVERIFY2(server.start(QStringLiteral(TAVOLT_PATH), root, {QStringLiteral("Т(1)")}),
                 qPrintable(server.output()));
        const quint16 port = server.port();
        QList<Pupil *> now;
        for (int k = 0; k < kPupilsPerLoop; ++k) {
            auto p = std::make_unique<Pupil>();
            // Surnames like "Н4-2" (loop 4, pupil 2) are unique, so each record file can only hold
            // this one pupil's upload.
            p->surname = QStringLiteral("Н%1-%2").arg(loop).arg(k);
            p->percent = int(random.bounded(101));
            p->socket = std::make_unique<QTcpSocket>();
            QVERIFY2(
                testserver::takeTest(*p->socket, p->receiver, port,
                                     {QStringLiteral("Ученик"), p->surname, QStringLiteral("1"), kClass, kAddress}),
                qPrintable(server.output()));
            now.append(p.get());
            everyone.push_back(std::move(p));
        }
        // All uploads are written before the clock starts, so the kill can land before the server
        // has read any of them.
        for (Pupil *p : now)
            p->socket->write(p->upload());
        // The kill falls anywhere from before the first byte is read to after the filing.
        const int killAfterMs = int(random.bounded(60));
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < killAfterMs) {
            for (Pupil *p : now) {
                // The 1 ms wait keeps the socket reading while the clock runs, so acknowledgements
                // and refusals are handled as they come.
                p->socket->waitForReadyRead(1);
                p->take();
            }
        }
        server.kill();
        if (qEnvironmentVariableIsSet("VELORIUM_KILL_TRACE"))
            qInfo("loop %d, kill after %d ms:\n%s", loop, killAfterMs, qPrintable(server.output()));
        // What the server sent before it died still arrives.
        for (Pupil *p : now) {
            // Each pupil belongs to one loop only, so this drain adds each acknowledgement to the
            // count exactly once.
            p->socket->waitForReadyRead(50);
            p->take();
            acknowledged += p->acknowledged ? 1 : 0;
        }
    }

    // The last start files what the spool holds; a clean stop waits for the filing.
    testserver::Headless server;
    // An empty load list: this start only files what earlier servers left behind.
    QVERIFY(server.start(QStringLiteral(TAVOLT_PATH), root, {}));
    // Lock files are listed before the stop and only show up in the failure message if the stop
    // times out.
    QString locks;
    QDirIterator it(root, {QStringLiteral("*.lock")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        locks += it.filePath() + QStringLiteral(" %1 bytes\n").arg(it.fileInfo().size());
    }
    QVERIFY2(server.stop(30000), qPrintable(server.output() + locks));
    QVERIFY(QDir(root + QStringLiteral("/Spool")).entryList(QDir::Files | QDir::Hidden).isEmpty());
    QVERIFY(!QFileInfo::exists(root + QStringLiteral("/Unfiled")));

    int filed = 0;
    for (const auto &p : everyone) {
        const QString record =
            results::recordPath(results::classFolder(root, kClass), QStringLiteral("Ученик"), p->surname);
        const IniSnapshot ini(record);
        const int entries = results::entryCount(ini, kDate);
        // An acknowledged result must be filed exactly once with its own percent and one answer
        // record; an unacknowledged one may be lost but never doubled.
        if (p->acknowledged) {
            QVERIFY2(entries == 1, qPrintable(QStringLiteral("%1: %2 entries").arg(p->surname).arg(entries)));
            QCOMPARE(ini.value(kDate, QStringLiteral("true1")), QString::number(p->percent));
            QCOMPARE(textfile::readLines(record).count(QStringLiteral("1;a;")), 1);
        } else {
            QVERIFY2(entries <= 1, qPrintable(QStringLiteral("%1: %2 entries").arg(p->surname).arg(entries)));
        }
        filed += entries;
    }
    // With no acknowledgement in the whole run, the checks above would have nothing to prove.
    QVERIFY(acknowledged > 0);
    qInfo("%d kill loops: %d results sent, %d acknowledged, %d filed, none lost or doubled", loops,
          int(everyone.size()), acknowledged, filed);
}

QTEST_GUILESS_MAIN(TstCrashFiling)
#include "tst_crashfiling.moc"
