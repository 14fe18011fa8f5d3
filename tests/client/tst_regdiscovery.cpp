// The options panel's search for servers and the offer of a found server when the saved address is
// dead, driven by object names with the search results given in advance. The search itself against
// a real daemon is tested in a network of its own (tst_discovery).
#include "client/ui/program.h"

#include "shared/config.h"
#include "shared/cp1251.h"
#include "shared/lang.h"
#include "shared/textfile.h"
#include "shared/ui/controls.h"
#include "shared/ui/dialogs.h"

#include "../support/pupilwindows.h"

#include <QAbstractSocket>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTcpServer>
#include <QTimer>
#include <QtTest>

using namespace client;

namespace {

// Answers every search, from the event loop, with the servers given.
class ScriptedFinder : public ServerFinder
{
public:
    // An empty problem means the search worked. A non-empty one is passed on with finished() as
    // the reason no search was possible.
    ScriptedFinder(QList<FoundServer> servers, QString problem = {})
        : m_servers(std::move(servers)), m_problem(std::move(problem))
    {}
    // The answer is queued with a zero delay rather than emitted at once. Between the click and
    // the answer, isSearching() is true, and the tests can see the Find button disabled.
    void find() override
    {
        ++searches;
        m_searching = true;
        QTimer::singleShot(0, this, [this] {
            m_searching = false;
            emit finished(m_servers, m_problem);
        });
    }
    bool isSearching() const override { return m_searching; }
    // How many times find() was called. The tests use it to check that a search did or did not
    // happen.
    int searches = 0;

private:
    QList<FoundServer> m_servers;
    QString m_problem;
    bool m_searching = false;
};

// kRoom12 uses port 1001, the same as the saved address, so taking it changes only the host.
// kRoom14 differs in both host and port.
const FoundServer kRoom12{QStringLiteral("Кабинет 12"), QStringLiteral("10.0.0.12"), 1001, {QStringLiteral("Химия")}};
const FoundServer kRoom14{QStringLiteral("Кабинет 14"), QStringLiteral("10.0.0.14"), 2002, {}};

} // namespace

class TstRegDiscovery : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void findFromTheOptions_data();
    void findFromTheOptions();
    void deadSavedAddress_data();
    void deadSavedAddress();
    void offeredServerIsReached();
    void cancelKeepsTheSavedServer();
    void discoveryOffHidesTheSearch();

private:
    void writeConfig(const QStringList &extra = {});
    // Looks a child up by object name. It returns null if the window has no child of that type and
    // name.
    template <typename T> T *child(QWidget &w, const char *name) { return w.findChild<T *>(QString::fromLatin1(name)); }

    std::unique_ptr<QTemporaryDir> m_folder;
};

// Every test gets a fresh config folder, the Russian texts and recorded dialogs. cleanup() ends
// the recording.
void TstRegDiscovery::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    lang::setCurrentLanguage(QStringLiteral("Русский"));
    ui::scripted::begin();
}

void TstRegDiscovery::cleanup()
{
    ui::scripted::end();
}

// The saved address is always old-host:1001. Extra lines, such as discovery=0, are appended to the
// same section.
void TstRegDiscovery::writeConfig(const QStringList &extra)
{
    textfile::writeLines(
        m_folder->filePath(QStringLiteral("config.ini")),
        QStringList{QStringLiteral("[Connected]"), QStringLiteral("Host=old-host"), QStringLiteral("port=1001")} +
            extra);
}

void TstRegDiscovery::findFromTheOptions_data()
{
    QTest::addColumn<QList<FoundServer>>("servers");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("choose"); // the row the pupil picks, -1 for none
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::newRow("none") << QList<FoundServer>{} << QString() << QStringLiteral("Серверы в сети не найдены") << -1
                          << QStringLiteral("old-host") << QStringLiteral("1001");
    // The reason the search failed is shown after the fixed start of the label.
    QTest::newRow("no daemon") << QList<FoundServer>{} << QStringLiteral("служба Avahi на этом компьютере не запущена")
                               << QStringLiteral("Поиск невозможен: служба Avahi") << -1 << QStringLiteral("old-host")
                               << QStringLiteral("1001");
    // A single server is filled in without a pick.
    QTest::newRow("one") << QList<FoundServer>{kRoom12} << QString() << QStringLiteral("Найдено серверов: 1") << -1
                         << QStringLiteral("10.0.0.12") << QStringLiteral("1001");
    // With several servers found and none picked, the fields keep the saved address.
    QTest::newRow("several, none picked")
        << QList<FoundServer>{kRoom12, kRoom14} << QString() << QStringLiteral("Найдено серверов: 2") << -1
        << QStringLiteral("old-host") << QStringLiteral("1001");
    QTest::newRow("several, second picked")
        << QList<FoundServer>{kRoom12, kRoom14} << QString() << QStringLiteral("Найдено серверов: 2") << 1
        << QStringLiteral("10.0.0.14") << QStringLiteral("2002");
}

void TstRegDiscovery::findFromTheOptions()
{
    QFETCH(QList<FoundServer>, servers);
    QFETCH(QString, problem);
    QFETCH(QString, label);
    QFETCH(int, choose);
    QFETCH(QString, host);
    QFETCH(QString, port);
    writeConfig();
    TfrmReg reg(m_folder->path());
    auto *finder = new ScriptedFinder(servers, problem);
    reg.setServerFinder(finder);
    reg.show();
    // The Find button lives on the options panel, so the panel is opened first.
    QTest::mouseClick(child<QPushButton>(reg, "btnOpt"), Qt::LeftButton);
    auto *find = child<QPushButton>(reg, "btnFind");
    QVERIFY(find->isVisible());
    QTest::mouseClick(find, Qt::LeftButton);
    QCOMPARE(finder->searches, 1);
    QVERIFY(!find->isEnabled()); // one search at a time
    auto *list = child<QListWidget>(reg, "lstServers");
    // Waits for the queued answer, after which the button is enabled again.
    QTRY_VERIFY(find->isEnabled());
    // Only the start of the label is compared. On failure the actual text is printed.
    QVERIFY2(child<QLabel>(reg, "lblFound")->text().startsWith(label),
             qPrintable(child<QLabel>(reg, "lblFound")->text()));
    QCOMPARE(list->count(), servers.size());
    // The list shows only when at least one server was found.
    QCOMPARE(list->isVisible(), !servers.isEmpty());
    for (int i = 0; i < servers.size(); ++i)
        QCOMPARE(list->item(i)->text(), describe(servers[i]));
    // Picking a row means clicking the centre of its rectangle in the list's viewport.
    if (choose >= 0)
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(choose)).center());
    QCOMPARE(child<ui::LabeledEdit>(reg, "txtHost")->text(), host);
    QCOMPARE(child<QLineEdit>(reg, "txtPort")->text(), port);

    // OK saves what is filled in, as for a typed address.
    QTest::mouseClick(child<QPushButton>(reg, "btnOok"), Qt::LeftButton);
    // Reads config.ini back from disk, so it proves what was written rather than what the window
    // holds.
    const config::ClientConfig saved(m_folder->path());
    QCOMPARE(saved.host(), host);
    QCOMPARE(saved.port(), port.toInt());
    QCOMPARE(reg.host(), host);
    QCOMPARE(int(reg.port()), port.toInt());
}

void TstRegDiscovery::deadSavedAddress_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QList<FoundServer>>("servers");
    QTest::addColumn<QStringList>("extraConfig");
    QTest::addColumn<int>("answer"); // -1: no question is asked
    QTest::addColumn<bool>("searched");
    QTest::addColumn<bool>("switched");
    const QList<FoundServer> one{kRoom12};
    const int refused = QAbstractSocket::ConnectionRefusedError;
    QTest::newRow("one found, taken") << refused << one << QStringList{} << 1 << true << true;
    QTest::newRow("one found, declined") << refused << one << QStringList{} << 0 << true << false;
    // A host that cannot be found, or a timeout, leads to the same search and offer as a refused
    // connection.
    QTest::newRow("host not found") << int(QAbstractSocket::HostNotFoundError) << one << QStringList{} << 1 << true
                                    << true;
    QTest::newRow("timed out") << int(QAbstractSocket::SocketTimeoutError) << one << QStringList{} << 1 << true << true;
    QTest::newRow("none found") << refused << QList<FoundServer>{} << QStringList{} << -1 << true << false;
    QTest::newRow("several found") << refused << QList<FoundServer>{kRoom12, kRoom14} << QStringList{} << -1 << true
                                   << false;
    // The one found is the dead address itself: nothing better to offer.
    QTest::newRow("found is the saved one")
        << refused << QList<FoundServer>{{QStringLiteral("x"), QStringLiteral("old-host"), 1001, {}}} << QStringList{}
        << -1 << true << false;
    // With discovery=0 in the config, an unreachable server starts no search.
    QTest::newRow("discovery off") << refused << one << QStringList{QStringLiteral("discovery=0")} << -1 << false
                                   << false;
    // The server itself closed the connection: it is there, so nothing is looked for.
    QTest::newRow("closed by the server")
        << int(QAbstractSocket::RemoteHostClosedError) << one << QStringList{} << -1 << false << false;
}

void TstRegDiscovery::deadSavedAddress()
{
    QFETCH(int, error);
    QFETCH(QList<FoundServer>, servers);
    QFETCH(QStringList, extraConfig);
    QFETCH(int, answer);
    QFETCH(bool, searched);
    QFETCH(bool, switched);
    writeConfig(extraConfig);
    TfrmReg reg(m_folder->path());
    auto *finder = new ScriptedFinder(servers);
    reg.setServerFinder(finder);
    reg.show();
    // A switch to the offered server is seen as one registerRequested signal.
    QSignalSpy registering(&reg, &TfrmReg::registerRequested);
    // The next recorded question gets this answer: 1 means yes and 0 means no.
    if (answer >= 0)
        ui::scripted::answerNext(answer == 1);
    // Reports a failed connection with the given socket error, as if the saved server had not
    // answered.
    reg.serverUnreachable(error);
    // Gives the zero-delay search answer, and the question that follows it, time to run.
    QTest::qWait(50);
    QCOMPARE(finder->searches, searched ? 1 : 0);
    QCOMPARE(ui::scripted::shown().size(), answer >= 0 ? 1 : 0);
    if (answer >= 0)
        QCOMPARE(ui::scripted::shown().first(),
                 QStringLiteral("Найден сервер: Сервер old-host:1001 не отвечает. В сети найден сервер \"Кабинет 12\" "
                                "(10.0.0.12:1001). Подключиться к нему?"));
    QCOMPARE(registering.size(), switched ? 1 : 0);
    const config::ClientConfig saved(m_folder->path());
    // Only a yes writes the found host into config.ini, and the window then uses the same host.
    QCOMPARE(saved.host(), switched ? QStringLiteral("10.0.0.12") : QStringLiteral("old-host"));
    QCOMPARE(reg.host(), saved.host());
}

void TstRegDiscovery::offeredServerIsReached()
{
    // The saved port refuses; the server found listens: the pupil program connects there after yes.
    QTcpServer found;
    QVERIFY(found.listen(QHostAddress::LocalHost));
    // A second server is opened only to get a port, then closed, leaving a port on which nothing
    // listens.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 dead = closed.serverPort();
    closed.close();
    textfile::writeLines(
        m_folder->filePath(QStringLiteral("config.ini")),
        {QStringLiteral("[Connected]"), QStringLiteral("Host=127.0.0.1"), QStringLiteral("port=%1").arg(dead)});
    PupilProgram program(m_folder->path());
    program.reg().setServerFinder(
        new ScriptedFinder({{QStringLiteral("Кабинет 12"), QStringLiteral("127.0.0.1"), found.serverPort(), {}}}));
    program.start();
    // Yes is answered before the registration, so the question asked after the refused connection
    // takes it.
    ui::scripted::answerNext(true);
    QVERIFY(pupilwindows::fillRegistration(program.reg(), QStringLiteral("Иван"), QStringLiteral("Петров"),
                                           QStringLiteral("5А"), QStringLiteral("1")));
    QTest::mouseClick(program.reg().findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(found.hasPendingConnections(), 10000);
    QTcpSocket *pupil = found.nextPendingConnection();
    QByteArray registration;
    // Reads accumulate until the surname appears in cp1251 encoding. This shows the registration
    // was sent to the offered server.
    QTRY_VERIFY_WITH_TIMEOUT((registration += pupil->readAll()).contains(cp1251::encode(u"Петров")), 10000);
    // Taking the offer also saves the found server's port in config.ini.
    QCOMPARE(config::ClientConfig(m_folder->path()).port(), int(found.serverPort()));
}

void TstRegDiscovery::cancelKeepsTheSavedServer()
{
    writeConfig();
    TfrmReg reg(m_folder->path());
    reg.setServerFinder(new ScriptedFinder({kRoom14}));
    reg.show();
    QTest::mouseClick(child<QPushButton>(reg, "btnOpt"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(reg, "btnFind"), Qt::LeftButton);
    // A single server found fills the host field without a pick. QTRY waits for the queued answer.
    QTRY_COMPARE(child<ui::LabeledEdit>(reg, "txtHost")->text(), QStringLiteral("10.0.0.14"));
    // btnCls closes the panel without saving, so the window and config.ini keep old-host:1001.
    QTest::mouseClick(child<QPushButton>(reg, "btnCls"), Qt::LeftButton);
    QCOMPARE(reg.host(), QStringLiteral("old-host"));
    QCOMPARE(int(reg.port()), 1001);
    QCOMPARE(config::ClientConfig(m_folder->path()).host(), QStringLiteral("old-host"));
}

void TstRegDiscovery::discoveryOffHidesTheSearch()
{
    writeConfig({QStringLiteral("discovery=0")});
    TfrmReg reg(m_folder->path());
    auto *finder = new ScriptedFinder({kRoom12});
    reg.setServerFinder(finder);
    reg.show();
    QTest::mouseClick(child<QPushButton>(reg, "btnOpt"), Qt::LeftButton);
    // The Find button stays hidden and the finder is never called.
    QVERIFY(!child<QPushButton>(reg, "btnFind")->isVisible());
    QCOMPARE(finder->searches, 0);
}

QTEST_MAIN(TstRegDiscovery)
#include "tst_regdiscovery.moc"
