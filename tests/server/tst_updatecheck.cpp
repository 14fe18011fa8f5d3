// The update check: version numbers, the update address, and the update window driven offscreen
// against a small HTTP server on 127.0.0.1.
#include "server/core/updatecheck.h"
#include "server/ui/updatewindow.h"

#include "shared/config.h"
#include "shared/textfile.h"
#include "shared/ui/dialogs.h"
#include "shared/usererror.h"

#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using namespace server;
using namespace std::chrono_literals;

namespace {

// Answers every GET on 127.0.0.1 as told: the body with 200, the body with 404, or never.
class HttpStub : public QObject
{
public:
    // Serve answers 200 with the body and NotFound answers 404 with the same body. Stall counts
    // the request but never answers and keeps the socket open, so the check can only end by its
    // own transfer time-out, which init() sets to 300 ms.
    enum class Mode { Serve, NotFound, Stall };

    // Port 0 lets the system pick a free port, which address() reads back. The loop takes every
    // pending connection, so none is left unread if several are waiting when the signal arrives.
    HttpStub()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        });
    }

    // The port is known only after listen(), so each test's stub has its own address.
    // checkShowsNewerUnits expects the request for this base to be "GET /upd/iupd.ini", so the
    // check appends the file name to the stored address.
    QString address() const { return QStringLiteral("http://127.0.0.1:%1/upd").arg(m_server.serverPort()); }

    // The tests set these public fields before clicking the check. requests counts only complete
    // request heads, and lastHead keeps the raw bytes of the newest one for the header checks.
    Mode mode = Mode::Serve;
    QByteArray body;
    int requests = 0;
    QByteArray lastHead;

private:
    // Bytes are gathered per socket until the blank line that ends an HTTP head. A socket is
    // answered at most once, so later readyRead signals on it change nothing.
    void read(QTcpSocket *socket)
    {
        QByteArray &held = m_held[socket];
        held += socket->readAll();
        if (!held.contains("\r\n\r\n") || m_answered.contains(socket))
            return;
        ++requests;
        lastHead = held;
        m_answered.insert(socket);
        // A stalled request still counts in requests and lastHead; tests wait on that count to
        // know the download has started.
        if (mode == Mode::Stall)
            return;
        // The 404 still carries the body, so failedDownloadOffersNothing can check that an error
        // page's offer is not taken. Content-Length plus Connection: close tells the client where
        // the answer ends. disconnectFromHost closes only after the queued reply has been written.
        const QByteArray status = mode == Mode::Serve ? "200 OK" : "404 Not Found";
        socket->write("HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    // The per-socket maps are keyed by pointer. Sockets from nextPendingConnection are children of
    // the server, so resetting the stub also drops every open connection.
    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_held;
    QSet<QTcpSocket *> m_answered;
};

// Builds the body the stub serves from the lines of an iupd.ini, through the same text-file helper
// the program uses.
QByteArray iniBody(const QStringList &lines)
{
    return textfile::joinLines(lines, QStringLiteral("iupd.ini"));
}

// "" for a unit that shows "Обновление не требуется", else the text of its link line.
QStringList noUpdates()
{
    // Three empty strings: none of the three units offers an update.
    return {QString(), QString(), QString()};
}

} // namespace

// Every test starts from init(): a fresh temporary root, a fresh stub whose address is stored as
// the update URL, and a new window shown offscreen.
class TstUpdateCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void versionNumber_data();
    void versionNumber();
    void informationAddress_data();
    void informationAddress();
    void proxyFromEnvironmentCounts_data();
    void proxyFromEnvironmentCounts();

    void checkShowsNewerUnits_data();
    void checkShowsNewerUnits();
    void failedDownloadOffersNothing_data();
    void failedDownloadOffersNothing();
    void errorsStopTheCheck_data();
    void errorsStopTheCheck();
    void noConnectionAsksNothing();
    void reopeningShowsNoInformation();
    void linksOpenTheirText();
    void closingMidDownloadCancels();

private:
    void writeInstalled(const QStringList &versions);
    void clickCheck();
    QString state() const;
    // What each unit shows, in the order server, client, translat: see noUpdates().
    QStringList shownUnits() const;
    // The check downloads into this file in the root, and each test checks that nothing is left
    // there afterwards.
    QString informationFile() const { return m_root->filePath(QStringLiteral("iupd.ini")); }
    // Looks up a widget of the window by its object name; a wrong name returns null and the test
    // crashes on use.
    template <typename T = QWidget> T *child(const char *name) const
    {
        return m_window->findChild<T *>(QString::fromLatin1(name));
    }

    // These are held by pointer so cleanup() can destroy them in a fixed order and a test can drop
    // the stub or the window early.
    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<HttpStub> m_http;
    std::unique_ptr<TfrmUpd> m_window;
    // The connection probe installed in init() returns this, so a test picks the connection kind
    // without real detection.
    Connection m_connection = Connection::Direct;
    // Collects every URL the window hands to its link opener, in click order, instead of opening
    // it on the desktop.
    QList<QUrl> m_opened;
};

// Runs once before all tests. proxyFromEnvironmentCounts sets only one variable at a time and
// removes it again.
void TstUpdateCheck::initTestCase()
{
    // The stub on 127.0.0.1 must be reached directly.
    for (const char *name : {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
        qunsetenv(name);
}

void TstUpdateCheck::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    m_http = std::make_unique<HttpStub>();
    // The update address is written into the root's config before the window is built on that
    // root.
    config::RootConfig(m_root->path()).setUpdateUrl(m_http->address());
    m_connection = Connection::Direct;
    m_opened.clear();
    // From here the shown dialogs are captured as text, such as "error: ...", and read through
    // ui::scripted::shown().
    ui::scripted::begin();
    m_window = std::make_unique<TfrmUpd>(m_root->path());
    m_window->check().setConnectionProbe([this](const QUrl &) { return m_connection; });
    // A short time-out makes the Stall rows end quickly, and it is still long enough for a local
    // answer.
    m_window->check().setTransferTimeout(300ms);
    // Returning true reports that the link opened, so a successful click shows no dialog.
    m_window->setLinkOpener([this](const QUrl &url) {
        m_opened.append(url);
        return true;
    });
    m_window->show();
}

// The window goes first, while the stub and the root it uses still exist. The dialog capture ends
// after it, and the temporary root is removed last.
void TstUpdateCheck::cleanup()
{
    m_window.reset();
    m_http.reset();
    ui::scripted::end();
    m_root.reset();
}

// The i-th version goes to the i-th unit in the order server, client, translation. A shorter list
// leaves the remaining units unwritten, so at most three versions may be passed.
void TstUpdateCheck::writeInstalled(const QStringList &versions)
{
    config::RootConfig settings(m_root->path());
    const config::RootConfig::Unit units[] = {config::RootConfig::Unit::Server, config::RootConfig::Unit::Client,
                                              config::RootConfig::Unit::Translation};
    for (int i = 0; i < versions.size(); ++i)
        settings.setInstalledVersion(units[i], versions[i]);
}

void TstUpdateCheck::clickCheck()
{
    QTest::mouseClick(child<QPushButton>("btnchk"), Qt::LeftButton);
}

QString TstUpdateCheck::state() const
{
    return child<QLabel>("lblstate")->text();
}

// Each unit has a link label and a "no update" label, and exactly one of them should be visible.
// If both or neither are visible, a marker naming both labels is appended, so the comparison fails
// with a readable difference. isVisible needs the window shown, which init() does.
QStringList TstUpdateCheck::shownUnits() const
{
    QStringList shown;
    for (const auto &[link, none] : {std::pair{"lblserv", "lblsno"}, {"lblclient", "lblcno"}, {"lbltrans", "lbltno"}}) {
        const auto *l = child<QLabel>(link);
        const auto *n = child<QLabel>(none);
        if (l->isVisible() == n->isVisible())
            shown.append(QStringLiteral("<%1 and %2 both %3>")
                             .arg(QString::fromLatin1(link), QString::fromLatin1(none),
                                  l->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden")));
        else
            shown.append(l->isVisible() ? l->text() : QString());
    }
    return shown;
}

// A valid version becomes its digits with its one dot dropped: "3.02" gives 302, "0.02" gives 2
// and "1" gives 1. A second dot, a comma, letters or an empty string are errors.
void TstUpdateCheck::versionNumber_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("number"); // -1: not a number

    QTest::newRow("3.02") << QStringLiteral("3.02") << 302;
    QTest::newRow("1") << QStringLiteral("1") << 1;
    QTest::newRow("0.02") << QStringLiteral("0.02") << 2;
    QTest::newRow("only the first dot goes") << QStringLiteral("3.0.2") << -1;
    QTest::newRow("comma") << QStringLiteral("3,02") << -1;
    QTest::newRow("abc") << QStringLiteral("abc") << -1;
    QTest::newRow("empty") << QString() << -1;
}

void TstUpdateCheck::versionNumber()
{
    QFETCH(QString, version);
    QFETCH(int, number);
    if (number >= 0) {
        // The second argument names the unit for the error text, which the error rows check with
        // "client".
        QCOMPARE(server::versionNumber(version, QStringLiteral("server")), number);
        return;
    }
    try {
        server::versionNumber(version, QStringLiteral("client"));
        QFAIL("no error");
    } catch (const UserError &e) {
        // The message must quote the bad version and name the unit that was passed.
        QVERIFY2(e.message().contains(u'"' + version + u'"') && e.message().contains(QStringLiteral("client")),
                 qPrintable(e.message()));
    }
}

void TstUpdateCheck::informationAddress_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("address"); // empty: an error

    // A missing or empty setting falls back to the default address. A base without a trailing
    // slash gets "/iupd.ini" added, and one with a slash gets just the name. A value without a
    // scheme, or one that cannot be parsed, is an error.
    QTest::newRow("missing") << false << QString() << QStringLiteral("https://velorium.example/update/iupd.ini");
    QTest::newRow("empty") << true << QString() << QStringLiteral("https://velorium.example/update/iupd.ini");
    QTest::newRow("no slash") << true << QStringLiteral("http://host:8080/soft")
                              << QStringLiteral("http://host:8080/soft/iupd.ini");
    QTest::newRow("slash") << true << QStringLiteral("http://host/soft/")
                           << QStringLiteral("http://host/soft/iupd.ini");
    QTest::newRow("no scheme") << true << QStringLiteral("host/soft") << QString();
    QTest::newRow("broken") << true << QStringLiteral("http://[::1/") << QString();
}

void TstUpdateCheck::informationAddress()
{
    QFETCH(bool, stored);
    QFETCH(QString, setting);
    QFETCH(QString, address);
    // Uses a separate root so the stored setting of m_root is left alone.
    QTemporaryDir root;
    config::RootConfig settings(root.path());
    if (stored)
        settings.setUpdateUrl(setting);
    if (!address.isEmpty()) {
        QCOMPARE(informationFileUrl(settings.updateUrl()), QUrl(address));
        return;
    }
    QVERIFY_THROWS_EXCEPTION(UserError, informationFileUrl(settings.updateUrl()));
}

void TstUpdateCheck::proxyFromEnvironmentCounts_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::newRow("http_proxy") << QByteArray("http_proxy");
    QTest::newRow("https_proxy") << QByteArray("https_proxy");
    QTest::newRow("all_proxy") << QByteArray("all_proxy");
}

void TstUpdateCheck::proxyFromEnvironmentCounts()
{
    QFETCH(QByteArray, variable);
    // Any one of these variables is enough for detection to report Proxy. The variable is unset
    // before the comparison, so a failing row does not leave a proxy set for the later tests.
    qputenv(variable.constData(), "http://10.0.0.1:3128");
    const Connection found = detectConnection(QUrl(QStringLiteral("https://velorium.example/update/iupd.ini")));
    qunsetenv(variable.constData());
    QCOMPARE(found, Connection::Proxy);
}

void TstUpdateCheck::checkShowsNewerUnits_data()
{
    QTest::addColumn<QStringList>("installed"); // server, client, translat; missing ones are not written
    QTest::addColumn<QStringList>("offered");   // iupd.ini
    QTest::addColumn<QStringList>("shown");

    // One [files] section is shared by the rows, and a server link with a space and non-Latin
    // letters must show unchanged.
    const QStringList files{QStringLiteral("[files]"), QStringLiteral("server=http://velorium.example/Сервер 3.02.zip"),
                            QStringLiteral("client=http://velorium.example/client.zip"),
                            QStringLiteral("translat=http://velorium.example/translat.zip")};
    // Server 301 < 302 shows its link. Client 302 = 302 and translat 110 > 109 show no update.
    QTest::newRow("3.01 vs 3.02") << QStringList{QStringLiteral("3.01"), QStringLiteral("3.02"), QStringLiteral("1.10")}
                                  << QStringList{QStringLiteral("[ver]"), QStringLiteral("server=3.02"),
                                                 QStringLiteral("client=3.02"), QStringLiteral("translat=1.09")} +
                                         files
                                  << QStringList{QStringLiteral("http://velorium.example/Сервер 3.02.zip"), QString(),
                                                 QString()};
    QTest::newRow("equal versions") << QStringList{QStringLiteral("3.02"), QStringLiteral("3.02"),
                                                   QStringLiteral("3.02")}
                                    << QStringList{QStringLiteral("[ver]"), QStringLiteral("server=3.02"),
                                                   QStringLiteral("client=3.02"), QStringLiteral("translat=3.02")} +
                                           files
                                    << noUpdates();
    // With nothing written, each installed version counts as 1. Server 0.02 gives 2 > 1 and is
    // offered; client 0.01 gives 1, which is not newer.
    QTest::newRow("nothing installed counts as 1")
        << QStringList()
        << QStringList{QStringLiteral("[ver]"), QStringLiteral("server=0.02"), QStringLiteral("client=0.01")} + files
        << QStringList{QStringLiteral("http://velorium.example/Сервер 3.02.zip"), QString(), QString()};
    // Client 2 and translat 2.00 (200) beat the default 1. No [files] entry exists for them, so
    // their link text is "0".
    QTest::newRow("newer without a text")
        << QStringList{QStringLiteral("2.00")}
        << QStringList{QStringLiteral("[ver]"), QStringLiteral("client=2"), QStringLiteral("translat=2.00")}
        << QStringList{QString(), QStringLiteral("0"), QStringLiteral("0")};
}

void TstUpdateCheck::checkShowsNewerUnits()
{
    QFETCH(QStringList, installed);
    QFETCH(QStringList, offered);
    QFETCH(QStringList, shown);
    writeInstalled(installed);
    m_http->body = iniBody(offered);

    clickCheck();
    // The state label changes when the check ends, so the test waits on it before reading the
    // units.
    QTRY_COMPARE(state(), QStringLiteral("Информация обновлена!"));
    QCOMPARE(shownUnits(), shown);
    // The request must ask for the file under the stored path and send the expected User-Agent.
    // Afterwards the downloaded file must be gone, no dialog shown, and the button usable again.
    QVERIFY(m_http->lastHead.startsWith("GET /upd/iupd.ini HTTP/1.1\r\n"));
    QVERIFY(m_http->lastHead.contains("\r\nUser-Agent: Tavolt\r\n"));
    QVERIFY(!QFile::exists(informationFile()));
    QVERIFY(ui::scripted::shown().isEmpty());
    QVERIFY(child<QPushButton>("btnchk")->isEnabled());
}

void TstUpdateCheck::failedDownloadOffersNothing_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<qint64>("padding"); // bytes after the offer
    QTest::newRow("404") << int(HttpStub::Mode::NotFound) << false << qint64(0);
    QTest::newRow("no answer") << int(HttpStub::Mode::Stall) << false << qint64(0);
    QTest::newRow("nobody listening") << int(HttpStub::Mode::Serve) << true << qint64(0);
    // Padding of kMaxInformationSize bytes after the offer puts the answer over the size limit.
    QTest::newRow("far too long") << int(HttpStub::Mode::Serve) << false << UpdateCheck::kMaxInformationSize;
}

void TstUpdateCheck::failedDownloadOffersNothing()
{
    QFETCH(int, mode);
    QFETCH(bool, refused);
    QFETCH(qint64, padding);
    m_http->mode = HttpStub::Mode(mode);
    // Even the error page offers something: none of it may be taken.
    m_http->body = iniBody({QStringLiteral("[ver]"), QStringLiteral("server=9.99"), QStringLiteral("[files]"),
                            QStringLiteral("server=http://velorium.example/s.zip")}) +
                   QByteArray(padding, ';');
    // The address in the config stays, but nothing listens on the port any more, so the connection
    // is refused.
    if (refused)
        m_http.reset(); // the address in config.ini stays, with nobody behind it

    clickCheck();
    // Every failed download still ends as an update with nothing offered, and with no error
    // dialog.
    QTRY_COMPARE(state(), QStringLiteral("Информация обновлена!"));
    QCOMPARE(shownUnits(), noUpdates());
    QVERIFY(!QFile::exists(informationFile()));
    QVERIFY(ui::scripted::shown().isEmpty());
}

void TstUpdateCheck::errorsStopTheCheck_data()
{
    QTest::addColumn<QString>("installedServer");
    QTest::addColumn<QString>("offeredServer");
    QTest::addColumn<bool>("unwritable");
    QTest::addColumn<QString>("named"); // a part of the error text

    // A directory named iupd.ini takes the file's place, so the download cannot be written. A
    // version that is not a number in iupd.ini or in the config must be named together with its
    // unit and file.
    QTest::newRow("iupd.ini cannot be written")
        << QStringLiteral("1") << QStringLiteral("2") << true << QStringLiteral("iupd.ini");
    QTest::newRow("offered version") << QStringLiteral("1") << QStringLiteral("2.x") << false
                                     << QStringLiteral("\"2.x\" (server в iupd.ini)");
    QTest::newRow("installed version") << QStringLiteral("три") << QStringLiteral("2") << false
                                       << QStringLiteral("\"три\" (server в config.ini)");
}

void TstUpdateCheck::errorsStopTheCheck()
{
    QFETCH(QString, installedServer);
    QFETCH(QString, offeredServer);
    QFETCH(bool, unwritable);
    QFETCH(QString, named);
    writeInstalled({installedServer});
    m_http->body = iniBody({QStringLiteral("[ver]"), QStringLiteral("server=") + offeredServer});
    if (unwritable)
        QVERIFY(QDir(m_root->path()).mkdir(QStringLiteral("iupd.ini")));

    clickCheck();
    // Exactly one dialog, an error naming the cause, ends the check.
    QTRY_COMPARE(ui::scripted::shown().size(), 1);
    QVERIFY2(ui::scripted::shown().first().startsWith(QStringLiteral("error: ")),
             qPrintable(ui::scripted::shown().first()));
    QVERIFY2(ui::scripted::shown().first().contains(named), qPrintable(ui::scripted::shown().first()));
    // No request is made when the file cannot be written, so the target is tried before the
    // download. The bad-version rows fail only after their one download.
    QCOMPARE(m_http->requests, unwritable ? 0 : 1);
    QVERIFY(!QFileInfo(informationFile()).isFile());
    QVERIFY(child<QPushButton>("btnchk")->isEnabled());
}

void TstUpdateCheck::noConnectionAsksNothing()
{
    // With no connection the state is set inside the click and no check is started. The extra
    // event round shows that no request or state change comes later.
    m_connection = Connection::None;
    clickCheck();
    QCOMPARE(state(), QStringLiteral("Подключение не найдено!"));
    QVERIFY(!m_window->check().isRunning());
    QCoreApplication::processEvents();
    QCOMPARE(m_http->requests, 0);
    QCOMPARE(state(), QStringLiteral("Подключение не найдено!"));
    for (const char *line : {"lblserv", "lblclient", "lbltrans", "lblsno", "lblcno", "lbltno"})
        QVERIFY2(child(line)->isHidden(), line);
}

void TstUpdateCheck::reopeningShowsNoInformation()
{
    // The state reads "Нет информации" before any check, and again after the window is closed with
    // OK and reopened, with all unit labels hidden.
    QCOMPARE(state(), QStringLiteral("Нет информации"));
    m_http->body = iniBody({QStringLiteral("[ver]"), QStringLiteral("server=5")});
    clickCheck();
    QTRY_COMPARE(state(), QStringLiteral("Информация обновлена!"));
    QCOMPARE(shownUnits(), (QStringList{QStringLiteral("0"), QString(), QString()}));

    QTest::mouseClick(child<QPushButton>("btnok"), Qt::LeftButton);
    QVERIFY(!m_window->isVisible());
    m_window->open();
    QCOMPARE(state(), QStringLiteral("Нет информации"));
    for (const char *line : {"lblserv", "lblclient", "lbltrans", "lblsno", "lblcno", "lbltno"})
        QVERIFY2(child(line)->isHidden(), line);
}

void TstUpdateCheck::linksOpenTheirText()
{
    // The third link has no scheme and is opened as http.
    m_http->body = iniBody(
        {QStringLiteral("[ver]"), QStringLiteral("server=2"), QStringLiteral("client=2"), QStringLiteral("translat=2"),
         QStringLiteral("[files]"), QStringLiteral("server=http://velorium.example/s.zip"),
         QStringLiteral("client=https://velorium.example/c.zip"), QStringLiteral("translat=velorium.example/t.zip")});
    clickCheck();
    QTRY_COMPARE(state(), QStringLiteral("Информация обновлена!"));
    for (const char *link : {"lblserv", "lblclient", "lbltrans"})
        QTest::mouseClick(child(link), Qt::LeftButton);
    QCOMPARE(m_opened, (QList<QUrl>{QUrl(QStringLiteral("http://velorium.example/s.zip")),
                                    QUrl(QStringLiteral("https://velorium.example/c.zip")),
                                    QUrl(QStringLiteral("http://velorium.example/t.zip"))}));
    QVERIFY(ui::scripted::shown().isEmpty());

    // What is not a web address is never handed to the desktop.
    m_opened.clear();
    // A file URL and a bare path are not opened. Each click shows a dialog instead, the first one
    // naming the file URL.
    m_http->body = iniBody({QStringLiteral("[ver]"), QStringLiteral("server=2"), QStringLiteral("client=2"),
                            QStringLiteral("[files]"), QStringLiteral("server=file:///usr/bin/xterm"),
                            QStringLiteral("client=/usr/bin/xterm")});
    clickCheck();
    QTRY_COMPARE(state(), QStringLiteral("Информация обновлена!"));
    QTest::mouseClick(child("lblserv"), Qt::LeftButton);
    QTest::mouseClick(child("lblclient"), Qt::LeftButton);
    QVERIFY(m_opened.isEmpty());
    QCOMPARE(ui::scripted::shown().size(), 2);
    QVERIFY(ui::scripted::shown().first().contains(QStringLiteral("file:///usr/bin/xterm")));
}

void TstUpdateCheck::closingMidDownloadCancels()
{
    // The stall keeps the download open, so the state reads "Подключение установлено!" and the
    // check button stays disabled.
    m_http->mode = HttpStub::Mode::Stall;
    clickCheck();
    QTRY_COMPARE(m_http->requests, 1);
    QCOMPARE(state(), QStringLiteral("Подключение установлено!"));
    QVERIFY(!child<QPushButton>("btnchk")->isEnabled());

    // Closing the window cancels the download at once. No file is left, the button is enabled
    // again, and no check is running. The event round shows that no late time-out dialog or state
    // change arrives.
    m_window->close();
    QVERIFY(!QFile::exists(informationFile()));
    QVERIFY(child<QPushButton>("btnchk")->isEnabled());
    // The dropped check holds no transfer whose time-out or answer could come back.
    QVERIFY(!m_window->check().isRunning());
    QCoreApplication::processEvents();
    QVERIFY(ui::scripted::shown().isEmpty());
    QCOMPARE(state(), QStringLiteral("Подключение установлено!"));

    // A window that goes away in the middle of a download takes the download with it.
    m_window->show();
    clickCheck();
    QTRY_COMPARE(m_http->requests, 2);
    // Destroying the window during a second download must not let the transfer finish. Deferred
    // deletes are flushed so that nothing it left behind can still write the file or show a
    // dialog.
    m_window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QVERIFY(!QFile::exists(informationFile()));
    QVERIFY(ui::scripted::shown().isEmpty());
}

// QTEST_MAIN, unlike the socket test's guiless main, creates the widget application that the
// window needs.
QTEST_MAIN(TstUpdateCheck)
#include "tst_updatecheck.moc"
