// Finding the server on a network of our own: two network namespaces joined by a veth pair, each with
// its own system bus and Avahi daemon restricted to its end. The real server runs in one; this test
// moves itself into the other and browses from there, as a pupil's computer across the room would.
#include "client/core/discovery.h"
#include "client/ui/program.h"
#include "server/core/announce.h"
#include "server/core/listener.h"
#include "server/core/loadedtests.h"

#include "shared/ini.h"
#include "shared/lang.h"
#include "shared/textfile.h"
#include "shared/ui/controls.h"
#include "shared/ui/dialogs.h"

#include "../support/headless.h"
#include "../support/netns.h"
#include "../support/pupilwindows.h"

#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include <cstdlib>

using namespace client;

namespace {

const QString kHtml = QStringLiteral("Информатика&&Основы HTML(1)");
constexpr int kWaitMs = 20000;

// One search from the browsing side.
QList<FoundServer> findOnce()
{
    AvahiFinder finder;
    QSignalSpy finished(&finder, &ServerFinder::finished);
    finder.find();
    if (!finished.wait(kWaitMs))
        return {};
    const QString problem = finished.first().at(1).toString();
    if (!problem.isEmpty())
        qWarning("search: %s", qPrintable(problem));
    return finished.first().at(0).value<QList<FoundServer>>();
}

// Searches again until the servers found satisfy the check (an announcement's change takes a moment
// to cross the link), within the time.
template <typename F> bool foundUntil(F &&check, QList<FoundServer> &last)
{
    QElapsedTimer clock;
    clock.start();
    do {
        last = findOnce();
        if (check(last))
            return true;
    } while (clock.elapsed() < kWaitMs);
    for (const FoundServer &server : last)
        qWarning("found instead: %s", qPrintable(describe(server)));
    return false;
}

server::LoadedTest testOf(const QString &subject)
{
    server::LoadedTest t;
    t.subject = subject;
    t.topic = QStringLiteral("Тема");
    t.variant = QStringLiteral("1");
    return t;
}

} // namespace

class TstDiscovery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void pupilFindsTheServerAcrossTheLink();
    void announcementFollowsListenerAndTests();
    void twoServersOfOneNameAreBothListed();

private:
    netns::LinkedPair m_pair;
};

void TstDiscovery::initTestCase()
{
    qRegisterMetaType<QList<FoundServer>>();
    const QString problem = m_pair.start();
    if (!problem.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no test network: ") + problem));
    // From here on every socket of this test is made in the pupil's namespace, and every Avahi client
    // it makes talks to the pupil side's daemon.
    QVERIFY(m_pair.enter(1));
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", m_pair.busAddress(1).toLocal8Bit().constData(), 1);
    lang::setCurrentLanguage(QStringLiteral("Русский"));
}

void TstDiscovery::cleanupTestCase()
{
    m_pair.stop();
}

void TstDiscovery::pupilFindsTheServerAcrossTheLink()
{
    QTemporaryDir root;
    QVERIFY(testserver::makeDemoRoot(QStringLiteral(MAKEDEMO_PATH), root.path()));
    IniFile(root.filePath(QStringLiteral("config.ini")))
        .write(QStringLiteral("server"), QStringLiteral("name"), QStringLiteral("Кабинет 12"));
    QProcess server;
    server.setProcessChannelMode(QProcess::MergedChannels);
    server.start(QStringLiteral("ip"),
                 m_pair.inside(0, QStringLiteral(TAVOLT_PATH),
                               {QStringLiteral("--headless"), QStringLiteral("--root"), root.path(),
                                QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--load"), kHtml}));
    QVERIFY(server.waitForStarted(5000));
    QString log;
    const auto logHas = [&](const QString &text) {
        return QTest::qWaitFor(
            [&] {
                server.waitForReadyRead(50);
                log += QString::fromUtf8(server.readAllStandardOutput());
                return log.contains(text);
            },
            kWaitMs);
    };
    QVERIFY2(logHas(QStringLiteral("Сервер объявлен в сети")), qPrintable(log));
    const quint16 port = testserver::Headless::openedPort(log);
    QVERIFY(port != 0);

    // A pupil's computer whose saved address answers no more: nothing listens there.
    QTemporaryDir folder;
    textfile::writeLines(folder.filePath(QStringLiteral("config.ini")),
                         {QStringLiteral("[Connected]"), QStringLiteral("Host=127.0.0.1"),
                          QStringLiteral("port=%1").arg(testserver::freePort())});
    {
        PupilProgram program(folder.path());
        program.start();
        TfrmReg &reg = program.reg();

        // The options panel's search lists the server with what it announced.
        QTest::mouseClick(reg.findChild<QPushButton *>(QStringLiteral("btnOpt")), Qt::LeftButton);
        QTest::mouseClick(reg.findChild<QPushButton *>(QStringLiteral("btnFind")), Qt::LeftButton);
        auto *list = reg.findChild<QListWidget *>(QStringLiteral("lstServers"));
        QTRY_COMPARE_WITH_TIMEOUT(list->count(), 1, kWaitMs);
        const QString line = list->item(0)->text();
        qInfo("found: %s", qPrintable(line));
        QCOMPARE(line, QStringLiteral("Кабинет 12 — %1:%2 (Информатика)").arg(m_pair.address(0)).arg(port));
        QTest::mouseClick(reg.findChild<QPushButton *>(QStringLiteral("btnCls")), Qt::LeftButton);

        // OK with the dead saved address: the one server found is offered, and taken.
        ui::scripted::begin();
        ui::scripted::answerNext(true);
        QVERIFY(pupilwindows::fillRegistration(reg, QStringLiteral("Иван"), QStringLiteral("Петров"),
                                               QStringLiteral("5А"), QStringLiteral("1")));
        QTest::mouseClick(reg.findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
        const bool shown = QTest::qWaitFor([&] { return program.test().isVisible() && program.test().run(); }, kWaitMs);
        const QStringList boxes = ui::scripted::shown();
        ui::scripted::end();
        for (const QString &box : boxes)
            qInfo("pupil was asked: %s", qPrintable(box));
        QVERIFY2(shown, qPrintable(boxes.join(u'\n')));
        QCOMPARE(boxes.size(), 1);
        QVERIFY(boxes.first().contains(QStringLiteral("\"Кабинет 12\" (%1:%2)").arg(m_pair.address(0)).arg(port)));
        const config::ClientConfig saved(folder.path());
        QCOMPARE(saved.host(), m_pair.address(0));
        QCOMPARE(saved.port(), int(port));
        QVERIFY(logHas(QStringLiteral("Петров Иван")));
    }
    ::kill(pid_t(server.processId()), SIGTERM);
    QVERIFY(server.waitForFinished(10000));
    log += QString::fromUtf8(server.readAllStandardOutput());
    for (const QString &line : log.split(u'\n', Qt::SkipEmptyParts))
        qInfo("server: %s", qPrintable(line));
    QCOMPARE(server.exitCode(), 0);
}

void TstDiscovery::announcementFollowsListenerAndTests()
{
    // libdbus reads the system bus's address once per process: the announcer here uses the pupil
    // side's daemon, which lists its own services too.
    server::Listener listener;
    QVERIFY(listener.open(0));
    const quint16 first = listener.port();
    server::LoadedTests tests;
    tests.add(testOf(QStringLiteral("Физика")));
    QStringList lines;
    server::Announcer announcer(listener, tests, QStringLiteral("Лаборатория"),
                                [&](const QString &line) { lines << line; });
    QSignalSpy announced(&announcer, &server::Announcer::announced);
    QVERIFY2(announced.wait(kWaitMs), qPrintable(lines.join(u'\n')));
    QCOMPARE(lines, QStringList{QStringLiteral("Сервер объявлен в сети -> Лаборатория; Порт: %1;").arg(first)});

    QList<FoundServer> found;
    const auto subjectsAre = [&](const QStringList &subjects) {
        return [subjects](const QList<FoundServer> &servers) {
            return servers.size() == 1 && servers.first().subjects == subjects;
        };
    };
    QVERIFY(foundUntil(subjectsAre({QStringLiteral("Физика")}), found));
    QCOMPARE(found.first(),
             (FoundServer{QStringLiteral("Лаборатория"), m_pair.address(1), first, {QStringLiteral("Физика")}}));

    // Loading and unloading change the text record in place.
    tests.add(testOf(QStringLiteral("Химия")));
    QVERIFY(foundUntil(subjectsAre({QStringLiteral("Физика"), QStringLiteral("Химия")}), found));
    tests.remove(0);
    QVERIFY(foundUntil(subjectsAre({QStringLiteral("Химия")}), found));

    // A closed socket is withdrawn; a new port is announced.
    listener.close();
    QVERIFY(foundUntil([](const QList<FoundServer> &servers) { return servers.isEmpty(); }, found));
    QVERIFY(listener.open(0));
    const quint16 second = listener.port();
    QVERIFY(foundUntil([&](const QList<FoundServer> &s) { return s.size() == 1 && s.first().port == second; }, found));
}

void TstDiscovery::twoServersOfOneNameAreBothListed()
{
    // The real server across the link and one here, both named by the same teacher's habit.
    QTemporaryDir root;
    QVERIFY(testserver::makeDemoRoot(QStringLiteral(MAKEDEMO_PATH), root.path()));
    IniFile(root.filePath(QStringLiteral("config.ini")))
        .write(QStringLiteral("server"), QStringLiteral("name"), QStringLiteral("Кабинет"));
    QProcess server;
    server.setProcessChannelMode(QProcess::MergedChannels);
    server.start(QStringLiteral("ip"), m_pair.inside(0, QStringLiteral(TAVOLT_PATH),
                                                     {QStringLiteral("--headless"), QStringLiteral("--root"),
                                                      root.path(), QStringLiteral("--port"), QStringLiteral("0")}));
    QVERIFY(server.waitForStarted(5000));
    QString log;
    QVERIFY(QTest::qWaitFor(
        [&] {
            server.waitForReadyRead(50);
            log += QString::fromUtf8(server.readAllStandardOutput());
            return log.contains(QStringLiteral("Сервер объявлен в сети"));
        },
        kWaitMs));
    const quint16 remotePort = testserver::Headless::openedPort(log);

    server::Listener listener;
    QVERIFY(listener.open(0));
    server::LoadedTests tests;
    QStringList lines;
    server::Announcer here(listener, tests, QStringLiteral("Кабинет"), [&](const QString &line) { lines << line; });
    QSignalSpy announced(&here, &server::Announcer::announced);
    QVERIFY2(announced.wait(kWaitMs), qPrintable(lines.join(u'\n')));
    // The name was taken across the link: this one announces under the daemon's next name.
    QCOMPARE(here.serviceName(), QStringLiteral("Кабинет #2"));
    QList<FoundServer> found;
    QVERIFY(foundUntil([](const QList<FoundServer> &s) { return s.size() == 2; }, found));
    QCOMPARE(found[0].name, QStringLiteral("Кабинет"));
    QCOMPARE(found[1].name, QStringLiteral("Кабинет"));
    QCOMPARE(QSet<QString>({found[0].host + u':' + QString::number(found[0].port),
                            found[1].host + u':' + QString::number(found[1].port)}),
             QSet<QString>({m_pair.address(0) + u':' + QString::number(remotePort),
                            m_pair.address(1) + u':' + QString::number(listener.port())}));
    ::kill(pid_t(server.processId()), SIGTERM);
    QVERIFY(server.waitForFinished(10000));
}

QTEST_MAIN(TstDiscovery)
#include "tst_discovery.moc"
