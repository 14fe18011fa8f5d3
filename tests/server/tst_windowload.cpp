// The server with its window, started with --load as the demo starts it: the tests are loaded once
// the window is open and a pupil is served them; a test that cannot be loaded leaves the others
// served; an option it does not take (--root and --port are the headless server's) stops it with status 2.
#include "shared/cp1251.h"
#include "shared/textfile.h"
#include "shared/wire.h"

#include "../support/headless.h"

#include <QProcess>
#include <QTcpSocket>
#include <QtTest>

class TstWindowLoad : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void loadedTestIsServed();
    void badOptionExitsWithTwo_data();
    void badOptionExitsWithTwo();

private:
    // Starts a copy of Tavolt in the root: the window's server serves the folder it runs from.
    void start(const QStringList &arguments);

    std::unique_ptr<QTemporaryDir> m_root;
    QProcess m_server;
    quint16 m_port = 0;
};

void TstWindowLoad::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(testserver::makeDemoRoot(QStringLiteral(MAKEDEMO_PATH), m_root->path()));
    QVERIFY(QFile::copy(QStringLiteral(TAVOLT_PATH), m_root->filePath(QStringLiteral("Tavolt"))));
    m_port = testserver::freePort();
    // Language and word processor set: no first-run questions before the main window.
    textfile::writeLines(m_root->filePath(QStringLiteral("config.ini")),
                         {QStringLiteral("[language]"), QStringLiteral("lang=Русский"), QStringLiteral("[PO]"),
                          QStringLiteral("PathWord=/usr/bin/lowriter"), QStringLiteral("[server]"),
                          QStringLiteral("port=%1").arg(m_port)});
}

void TstWindowLoad::cleanup()
{
    if (m_server.state() != QProcess::NotRunning) {
        m_server.kill();
        m_server.waitForFinished();
    }
}

void TstWindowLoad::start(const QStringList &arguments)
{
    m_server.start(m_root->filePath(QStringLiteral("Tavolt")), arguments);
    QVERIFY(m_server.waitForStarted());
}

void TstWindowLoad::loadedTestIsServed()
{
    // The missing test's error box stays open; serving goes on behind it.
    start({QStringLiteral("--minutes"), QStringLiteral("3"), QStringLiteral("--load"),
           QStringLiteral("Информатика&&Основы HTML(1)"), QStringLiteral("--load"), QStringLiteral("Нет такого(1)")});

    QTcpSocket pupil;
    QTRY_VERIFY_WITH_TIMEOUT((pupil.connectToHost(QHostAddress::LocalHost, m_port), pupil.waitForConnected(200)),
                             10000);
    wire::Receiver receiver(wire::Side::Client);
    pupil.write(wire::registration({QStringLiteral("Иван"), QStringLiteral("Петров"), QStringLiteral("1"),
                                    QStringLiteral("5А"), QStringLiteral("127.0.0.1")}));
    QList<wire::Message> got;
    const auto next = [&] {
        got.clear();
        QElapsedTimer clock;
        clock.start();
        while (got.isEmpty() && clock.elapsed() < 10000) {
            pupil.waitForReadyRead(200);
            for (const auto &e : receiver.feed(pupil.readAll()))
                got.append(*e.message);
        }
        return !got.isEmpty();
    };
    QVERIFY(next());
    const auto *file = std::get_if<wire::File>(&got[0]);
    QVERIFY(file);
    QCOMPARE(file->name, QStringLiteral("Информатика&&Основы HTML(1).tst"));
    QCOMPARE(file->data,
             textfile::readBytes(m_root->filePath(QStringLiteral("Tests/Информатика&&Основы HTML(1).tst"))));
    // Its picture, then the header with the time limit given on the command line.
    pupil.write(wire::fileReceived(QStringLiteral("127.0.0.1")));
    QVERIFY(next());
    pupil.write(wire::fileReceived(QStringLiteral("127.0.0.1")));
    QVERIFY(next());
    const auto *header = std::get_if<wire::TestHeader>(&got[0]);
    QVERIFY(header);
    QCOMPARE(header->minutes, 3);
}

void TstWindowLoad::badOptionExitsWithTwo_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("root") << QStringList{QStringLiteral("--root"), QStringLiteral("/tmp")};
    QTest::newRow("port") << QStringList{QStringLiteral("--port"), QStringLiteral("11001")};
    QTest::newRow("minutes not a number") << QStringList{QStringLiteral("--minutes"), QStringLiteral("x")};
}

void TstWindowLoad::badOptionExitsWithTwo()
{
    QFETCH(QStringList, arguments);
    start(arguments);
    QVERIFY(m_server.waitForFinished(10000));
    QCOMPARE(m_server.exitCode(), 2);
    QVERIFY(m_server.readAllStandardError().startsWith("Tavolt: "));
}

QTEST_GUILESS_MAIN(TstWindowLoad)
#include "tst_windowload.moc"
