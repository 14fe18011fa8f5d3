// The server's announcement where it cannot be made: no system bus, or a bus without the Avahi
// daemon. The server says so once and serves as before. (Announcing across a real network is tested
// in a network of its own, tst_discovery.)
#include "server/core/announce.h"
#include "server/core/listener.h"
#include "server/core/loadedtests.h"

#include "shared/config.h"
#include "shared/ini.h"
#include "shared/lang.h"

#include <QProcess>
#include <QTcpSocket>
#include <QtTest>

#include <cstdlib>

namespace {

const QString kNoDaemon = QStringLiteral("Объявление в сети невозможно: служба Avahi не запущена. Ученики вводят "
                                         "адрес сервера в настройках.");

} // namespace

class TstAnnounce : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void withoutDaemonSaysSoOnce_data();
    void withoutDaemonSaysSoOnce();
    void settingSwitchesItOff();
};

void TstAnnounce::initTestCase()
{
    lang::setCurrentLanguage(QStringLiteral("Русский"));
}

void TstAnnounce::withoutDaemonSaysSoOnce_data()
{
    QTest::addColumn<bool>("withBus");
    QTest::newRow("no system bus") << false;
    QTest::newRow("a bus without the daemon") << true;
}

void TstAnnounce::withoutDaemonSaysSoOnce()
{
    QFETCH(bool, withBus);
    QTemporaryDir dir;
    const QString socket = dir.filePath(QStringLiteral("bus"));
    QProcess bus;
    if (withBus) {
        // A private bus of this test's own: a file socket, nothing on any network.
        QFile conf(dir.filePath(QStringLiteral("bus.conf")));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                   "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n<busconfig><type>system</type>"
                   "<listen>unix:path=" +
                   socket.toLocal8Bit() +
                   "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow user=\"*\"/>"
                   "<allow own=\"*\"/><allow send_destination=\"*\"/></policy></busconfig>\n");
        conf.close();
        bus.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--config-file=") + conf.fileName(), QStringLiteral("--nofork")});
        if (!bus.waitForStarted(5000))
            QSKIP("dbus-daemon cannot be started here");
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socket), 10000);
    }
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + socket.toLocal8Bit()).constData(), 1);

    server::Listener listener;
    QVERIFY(listener.open(0));
    server::LoadedTests tests;
    QStringList lines;
    {
        server::Announcer announcer(listener, tests, QStringLiteral("Кабинет"),
                                    [&](const QString &line) { lines << line; });
        QTRY_COMPARE_WITH_TIMEOUT(lines, QStringList{kNoDaemon}, 5000);
        // Nothing else the server does brings the line again, and the server serves.
        server::LoadedTest test;
        test.subject = QStringLiteral("Химия");
        tests.add(test);
        tests.remove(0);
        QVERIFY(listener.open(0));
        QTcpSocket pupil;
        pupil.connectToHost(QHostAddress::LocalHost, listener.port());
        QVERIFY(pupil.waitForConnected(5000));
        QTest::qWait(200);
        QCOMPARE(lines, QStringList{kNoDaemon});
        QVERIFY(!announcer.isAnnounced());
    }
    tests.add(server::LoadedTest{}); // the announcer is gone: no call reaches it
    if (withBus) {
        bus.terminate();
        QVERIFY(bus.waitForFinished(5000));
    }
}

void TstAnnounce::settingSwitchesItOff()
{
    QTemporaryDir root;
    config::RootConfig settings(root.path());
    server::Listener listener;
    server::LoadedTests tests;
    QObject owner;
    QVERIFY(server::announceIfWanted(
        settings, listener, tests, [](const QString &) {}, &owner));
    settings.setAnnounce(false);
    QVERIFY(!config::RootConfig(root.path()).announce());
    QVERIFY(!server::announceIfWanted(
        config::RootConfig(root.path()), listener, tests, [](const QString &) {}, &owner));
}

QTEST_GUILESS_MAIN(TstAnnounce)
#include "tst_announce.moc"
