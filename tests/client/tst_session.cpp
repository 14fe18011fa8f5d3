// The pupil's session against scripted server bytes, cut and joined as a network may deliver them.
#include "client/core/session.h"

#include "shared/cp1251.h"
#include "shared/testfile.h"
#include "shared/textfile.h"
#include "shared/wire.h"

#include <QtTest>

using namespace client;

namespace {

// Recorder implements SessionListener by keeping each callback's argument or bumping a counter, so
// a test can check afterwards exactly what the session reported and how often. init assigns a
// fresh Recorder before every test function, so nothing carries over between them.
struct Recorder : SessionListener
{
    QStringList statuses;
    QList<int> percents;
    // Stays empty until testStarted fires. Tests reset it after the first start so they can prove
    // that no second start follows.
    std::optional<TTest> test;
    std::optional<wire::TestHeader> header;
    int stored = 0, refused = 0;
    QStringList notStored;
    // Empty means connectionEnded has not been called yet. Otherwise it holds the delivered flag,
    // so tests can tell "not ended" apart from "ended undelivered".
    std::optional<bool> ended;

    void status(const QString &t) override { statuses << t; }
    void downloadProgress(int p) override { percents << p; }
    void testStarted(const TTest &t, const wire::TestHeader &h) override
    {
        test = t;
        header = h;
    }
    void resultStored() override { ++stored; }
    void uploadRefused() override { ++refused; }
    void resultNotStored(const QString &reason) override { notStored << reason; }
    void connectionEnded(bool delivered) override { ended = delivered; }
    // Counts of connectionLost and connectionRestored calls. A drop during the test must raise
    // lost and only later restored, with no connectionEnded in between.
    int lost = 0, restored = 0;
    void connectionLost() override { ++lost; }
    void connectionRestored() override { ++restored; }
};

// Builds a test file with questions numbered 1..n, each with text "<P>n</P>", and sets cntV in
// <Conf> to n. Tests read cntV back through the listener's TTest to check the right file was
// loaded; for example, testBytes(3) comes back as 3.
QByteArray testBytes(int questions)
{
    TTest t;
    for (int n = 1; n <= questions; ++n)
        t.WriteQuestionText(n, {QStringLiteral("<P>%1</P>").arg(n)});
    t.WriteIntKey(QStringLiteral("<Conf>"), QStringLiteral("cntV"), questions);
    return textfile::joinLines(t.Lines, {});
}

// The header the fake server sends after the files. Tests compare the listener's copy against it
// field by field, so the session must pass it on unchanged.
const wire::TestHeader kHeader{{20, 40, 60, 80, 100}, false, QStringLiteral("Тема: Т, 1В; Предмет: П"), 2};

} // namespace

class TstSession : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void registrationText();
    void testWithResources_data();
    void testWithResources();
    void testWithoutResources();
    void waitThenServed();
    void refusedThenOkAgain();
    void nothingChangesOnceTheTestHasStarted();
    void uploadAndTheEndOfTheConnection();
    void tooMuchForOneTestEndsTheConnection_data();
    void tooMuchForOneTestEndsTheConnection();
    void brokenMessageEndsTheConnection();
    void nothingOfTheTestStaysOnceDelivered();
    void lostConnectionDuringTheTestIsRestored_data();
    void lostConnectionDuringTheTestIsRestored();
    void refusalOrOwnCloseEndsARestoringSession_data();
    void refusalOrOwnCloseEndsARestoringSession();

private:
    QStringList testsFolder() const;
    // Number of env.close calls. Tests expect exactly 1 whenever the session itself must end the
    // connection: oversized test, broken message, or refused re-registration.
    int m_closed = 0;
    // Parses and drains what the session has sent so far; see the definition.
    QList<wire::Message> sentMessages();

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
    Recorder m_listener;
    std::unique_ptr<SessionCore> m_session;
    // Every byte the session writes through env.send, in order, until sentMessages consumes it.
    QByteArray m_sent;
};

// QtTest calls init before each test function, and uploadAndTheEndOfTheConnection also calls it by
// hand to start over. Each call builds a new temporary client folder, listener, byte sink and
// session. It then registers and connects, so every test starts with the registration already
// sent.
void TstSession::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // A client folder with dots in its path (a version number) must not confuse the test's path.
    m_folder = m_dir->filePath(QStringLiteral("Client v1.2"));
    // The session writes its Tests folder under this path, so the folder must exist before the
    // first file arrives.
    QVERIFY(QDir().mkpath(m_folder));
    // The listener is a member that outlives test functions; assigning a new Recorder clears the
    // previous test's records.
    m_listener = Recorder();
    m_sent.clear();
    SessionEnvironment env;
    env.clientFolder = m_folder;
    env.listener = &m_listener;
    // No socket is involved: outgoing bytes just accumulate in m_sent for sentMessages or a raw
    // comparison.
    env.send = [this](const QByteArray &b) { m_sent += b; };
    // A fixed address that shows up in every acknowledgement, progress, file and registration
    // message the tests expect.
    env.localAddress = [] { return QStringLiteral("127.0.0.5"); };
    m_closed = 0;
    env.close = [this] { ++m_closed; };
    // Small limits so the oversize test can exceed them cheaply. Six files passes the 5-file
    // limit; a test plus three files of 4000 bytes passes 10000 bytes.
    env.maxTestFiles = 5;
    env.maxTestBytes = 10000;
    m_session = std::make_unique<SessionCore>(env);
    // Registration is set before connected so that connected sends it at once. The class goes out
    // upper-cased and after the fourth argument: ("5а", "2") is sent as "2&5А".
    m_session->setRegistration(QStringLiteral("Иван"), QStringLiteral("Петров"), QStringLiteral("5а"),
                               QStringLiteral("2"));
    m_session->connected();
}

// A Side::Server receiver decodes the bytes as the server would. std::exchange empties m_sent, so
// each call returns only what was sent since the previous call. Tests call it and discard the
// result just to clear earlier traffic.
QList<wire::Message> TstSession::sentMessages()
{
    wire::Receiver r(wire::Side::Server);
    QList<wire::Message> out;
    for (const auto &e : r.feed(std::exchange(m_sent, {})))
        out.append(*e.message);
    return out;
}

void TstSession::registrationText()
{
    // The session sends CP1251 text, so the expected string is encoded the same way before the
    // byte comparison.
    QCOMPARE(m_sent, cp1251::encode(QStringLiteral("registr&Иван&Петров&2&5А&127.0.0.5&")));
    QCOMPARE(m_listener.statuses,
             (QStringList{QStringLiteral("Отправка данных..."), QStringLiteral("Отправка завершена.")}));
}

void TstSession::testWithResources_data()
{
    // Each row feeds the same stream in slices of this size, so the session must reassemble
    // messages split at any byte.
    QTest::addColumn<int>("piece"); // bytes a read; 0: everything in one read
    QTest::addColumn<QString>("testName");
    QTest::newRow("one read") << 0 << QStringLiteral("Математика&&Дроби(2).tst");
    QTest::newRow("byte by byte") << 1 << QStringLiteral("Математика&&Дроби(2).tst");
    QTest::newRow("pieces of 97") << 97 << QStringLiteral("Математика&&Дроби(2).tst");
    // The resources folder comes from the name minus its last four characters. "Основы 2.0(1).tst"
    // must give "Основы 2.0(1).files", and the inner dot must not cut the name.
    QTest::newRow("a dot in the test's name") << 50 << QStringLiteral("Основы 2.0(1).tst");
}

void TstSession::testWithResources()
{
    QFETCH(int, piece);
    QFETCH(QString, testName);
    m_sent.clear();
    // A 3000-byte picture, large enough to make the download report its size and a halfway
    // percentage when bytes arrive one at a time.
    const QByteArray picture(3000, '\x89');
    // Order as a server sends it: the test file, two resources (one of them empty), then the
    // header that starts the test.
    const QByteArray stream = wire::fileTransfer({testName, testBytes(3), {}}, false) +
                              wire::fileTransfer({QStringLiteral("f1.gif"), picture, {}}, false) +
                              wire::fileTransfer({QStringLiteral("my pic.png"), QByteArray(), {}}, false) +
                              wire::testHeader(kHeader);
    // A piece of 0 means step by the whole size, so the loop runs once. Otherwise the last slice
    // takes only what remains; with piece 97 the final slice is stream.size() − at bytes.
    for (qsizetype at = 0; at < stream.size(); at += piece ? piece : stream.size())
        m_session->received(
            QByteArrayView(stream).sliced(at, std::min<qsizetype>(piece ? piece : stream.size(), stream.size() - at)));

    // chopped(4) drops ".tst": "Математика&&Дроби(2).tst" gives the stem "Математика&&Дроби(2)".
    const QString stem = testName.chopped(4);
    const QString resources = m_folder + QStringLiteral("/Tests/") + stem + QStringLiteral(".files");
    QCOMPARE(textfile::readBytes(resources + QStringLiteral("/f1.gif")), picture);
    // An empty resource must still leave a file, so a page referring to it finds one.
    QVERIFY(QFileInfo(resources + QStringLiteral("/my pic.png")).isFile());
    // The test was loaded, then removed from the pupil's computer.
    QVERIFY(m_listener.test);
    QCOMPARE(m_listener.test->ReadIntKey(QStringLiteral("<Conf>"), QStringLiteral("cntV")), 3);
    QVERIFY(!QFile::exists(m_folder + QStringLiteral("/Tests/") + testName));
    QCOMPARE(*m_listener.header, kHeader);
    QCOMPARE(m_session->state(), SessionCore::State::Testing);

    // One FileReceived per file (three), then a single log line naming the pupil, surname first.
    const QList<wire::Message> sent = sentMessages();
    QCOMPARE(sent.size(), 4);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(sent[i], wire::Message(wire::FileReceived{QStringLiteral("127.0.0.5")}));
    QCOMPARE(sent[3], wire::Message(wire::LogLine{QStringLiteral("Тест принят! Ученик -> Петров Иван;")}));
    QVERIFY(m_listener.statuses.contains(QStringLiteral("DownLoad: OK!")));
    // The intermediate size, step and percent reports are checked only for byte-by-byte delivery,
    // where each step is seen separately.
    if (piece == 1) {
        QVERIFY(m_listener.statuses.contains(QStringLiteral("Size File: 3000 byte")));
        QVERIFY(m_listener.statuses.contains(QStringLiteral("DownLoad: 1/2")));
        QVERIFY(m_listener.percents.contains(50));
    }
}

void TstSession::testWithoutResources()
{
    // The test file and the header come in separate reads and no resources are sent, so the test
    // must start without any .files folder.
    m_session->received(wire::fileTransfer({QStringLiteral("Т(1).tst"), testBytes(2), {}}, false));
    m_session->received(wire::testHeader(kHeader));
    QVERIFY(m_listener.test);
    QCOMPARE(m_listener.test->ReadIntKey(QStringLiteral("<Conf>"), QStringLiteral("cntV")), 2);
    QVERIFY(!QFile::exists(m_folder + QStringLiteral("/Tests/Т(1).tst")));
}

void TstSession::waitThenServed()
{
    // "wait&" only queues the pupil. The test that follows still starts normally.
    m_session->received("wait&");
    QCOMPARE(m_session->state(), SessionCore::State::Queued);
    QCOMPARE(m_listener.statuses.last(), QStringLiteral("Пожалуйста, подождите ..."));
    m_session->received(wire::fileTransfer({QStringLiteral("Т(1).tst"), testBytes(1), {}}, false) +
                        wire::testHeader(kHeader));
    QVERIFY(m_listener.test);
}

void TstSession::refusedThenOkAgain()
{
    // Discards the registration init sent, so that only the re-registration is compared below.
    sentMessages();
    m_session->received("not_var&");
    QCOMPARE(m_session->state(), SessionCore::State::Refused);
    QCOMPARE(m_listener.statuses.last(), QStringLiteral("Ошибка! Тест не обнаружен!"));
    // New values before registerNow: the resent Registration carries "1" and the upper-case class,
    // ordered name, surname, "1", class, address.
    m_session->setRegistration(QStringLiteral("Иван"), QStringLiteral("Петров"), QStringLiteral("5А"),
                               QStringLiteral("1"));
    QVERIFY(m_session->registerNow());
    QCOMPARE(sentMessages(), (QList<wire::Message>{wire::Registration{QStringLiteral("Иван"), QStringLiteral("Петров"),
                                                                      QStringLiteral("1"), QStringLiteral("5А"),
                                                                      QStringLiteral("127.0.0.5")}}));
}

void TstSession::nothingChangesOnceTheTestHasStarted()
{
    // The first test starts. The listener's copy and the sent bytes are then cleared, so any
    // second start or message shows up.
    m_session->received(wire::fileTransfer({QStringLiteral("Т(1).tst"), testBytes(1), {}}, false) +
                        wire::testHeader(kHeader));
    m_listener.test.reset();
    sentMessages();
    // A second test with a different question count and header arrives while testing.
    m_session->received(wire::fileTransfer({QStringLiteral("Т(1).tst"), testBytes(5), {}}, false) +
                        wire::testHeader({{50, 100}, true, QStringLiteral("x"), 9}));
    // No second testStarted: the test on screen is not replaced.
    QVERIFY(!m_listener.test);
    QVERIFY(!QFile::exists(m_folder + QStringLiteral("/Tests/Т(1).tst")));
    // The file is acknowledged, so the server's slot is freed, and dropped.
    QCOMPARE(sentMessages(), QList<wire::Message>{wire::FileReceived{QStringLiteral("127.0.0.5")}});
    QCOMPARE(m_session->state(), SessionCore::State::Testing);
}

void TstSession::uploadAndTheEndOfTheConnection()
{
    m_session->received(wire::fileTransfer({QStringLiteral("Т(1).tst"), testBytes(1), {}}, false) +
                        wire::testHeader(kHeader));
    sentMessages();
    // Progress goes out as Progress{address, answered, total}.
    m_session->sendProgress(1, 1);
    const QString result = m_folder + QStringLiteral("/Петров Иван.rst");
    // The result file that sendResult reads and uploads as a File message under its own name.
    textfile::writeBytes(result, "100\r\n");
    m_session->sendResult(result);
    const QList<wire::Message> sent = sentMessages();
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent[0], wire::Message(wire::Progress{QStringLiteral("127.0.0.5"), 1, 1}));
    QCOMPARE(sent[1],
             wire::Message(wire::File{QStringLiteral("Петров Иван.rst"), "100\r\n", QStringLiteral("127.0.0.5")}));

    // "waitres&" reaches the listener as uploadRefused, once per message.
    m_session->received("waitres&");
    QCOMPARE(m_listener.refused, 1);
    // The server's store is full: the pupil hears why, and nothing counts as delivered.
    m_session->received(cp1251::encode(QStringLiteral("errres&Сервер не может сохранить результат&")));
    QCOMPARE(m_listener.notStored, QStringList{QStringLiteral("Сервер не может сохранить результат")});
    QVERIFY(!m_session->resultDelivered());
    // The connection drops before the server confirmed: the result file is still there, the session
    // waits for the connection to come back, and the pupil's own close ends it undelivered.
    m_session->disconnected();
    QVERIFY(!m_listener.ended);
    QCOMPARE(m_listener.lost, 1);
    QVERIFY(m_session->wantsConnection());
    // The pupil's own close followed by a disconnect ends the session undelivered. The result file
    // is kept, since the server never stored it.
    m_session->leaving();
    m_session->disconnected();
    QCOMPARE(m_listener.ended, std::optional<bool>(false));
    QVERIFY(QFile::exists(result));

    // A fresh session and folder for the delivered case: "edlr&" arriving right after the header
    // counts as stored, and the following disconnect ends the session delivered.
    init();
    m_session->received(wire::fileTransfer({QStringLiteral("Т(1).tst"), testBytes(1), {}}, false) +
                        wire::testHeader(kHeader) + "edlr&");
    QCOMPARE(m_listener.stored, 1);
    QVERIFY(m_session->resultDelivered());
    m_session->disconnected();
    QCOMPARE(m_listener.ended, std::optional<bool>(true));
}

// What is left in the pupil's Tests folder, relative to it.
QStringList TstSession::testsFolder() const
{
    // Lists files and folders recursively as paths relative to Tests. Sorting makes comparisons
    // independent of directory order; a folder and its file both appear, as "Т(1).files" and
    // "Т(1).files/a.gif".
    QStringList out;
    QDirIterator it(m_folder + QStringLiteral("/Tests"), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(m_folder + QStringLiteral("/Tests")).relativeFilePath(it.next());
    out.sort();
    return out;
}

void TstSession::tooMuchForOneTestEndsTheConnection_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("bytesEach");
    // Each row breaks one limit set in init. Six files exceed 5. Four files of 4000 bytes put
    // 12000 bytes of resources after the test, over 10000.
    QTest::newRow("one file too many") << 6 << 10;
    QTest::newRow("too many bytes") << 4 << 4000;
}

// A server may announce any number of files of any size: the test takes what a test may need, and
// the rest is neither kept in memory nor written.
void TstSession::tooMuchForOneTestEndsTheConnection()
{
    QFETCH(int, files);
    QFETCH(int, bytesEach);
    m_session->received(wire::fileTransfer({QStringLiteral("Т(1).tst"), testBytes(1), {}}, false));
    // Starting at 1 makes the test file plus the resources add up to exactly `files` files.
    for (int i = 1; i < files; ++i)
        m_session->received(wire::fileTransfer({QStringLiteral("f%1.gif").arg(i), QByteArray(bytesEach, 'g'), {}}, false));
    QCOMPARE(m_closed, 1);
    QVERIFY2(m_listener.statuses.last().startsWith(QStringLiteral("Тест слишком велик")),
             qPrintable(m_listener.statuses.last()));
    // Nothing of the refused test may stay on disk, not even what arrived before the limit was
    // passed.
    QCOMPARE(testsFolder(), QStringList());
    QVERIFY(!m_listener.test);
}

void TstSession::brokenMessageEndsTheConnection()
{
    // "wait&" is valid; the rest is not a message the session knows. The status must quote the
    // offending "abc".
    m_session->received("wait&test&abc&");
    QCOMPARE(m_closed, 1);
    QVERIFY(m_listener.statuses.last().startsWith(QStringLiteral("Сервер прислал ошибочные данные")));
    QVERIFY(m_listener.statuses.last().contains(QStringLiteral("abc")));
}

void TstSession::nothingOfTheTestStaysOnceDelivered()
{
    m_session->received(wire::fileTransfer({QStringLiteral("Т(1).tst"), testBytes(1), {}}, false) +
                        wire::fileTransfer({QStringLiteral("a.gif"), "gif", {}}, false) + wire::testHeader(kHeader));
    // temp.htm is written by the test itself, standing for a file left by showing a question.
    // Cleaning up must remove it as well as the files the session wrote.
    textfile::writeBytes(m_folder + QStringLiteral("/Tests/temp.htm"), "<P>1</P>");
    QCOMPARE(testsFolder(), (QStringList{QStringLiteral("temp.htm"), QStringLiteral("Т(1).files"),
                                         QStringLiteral("Т(1).files/a.gif")}));
    // Refusal, then confirmation, then disconnect: only after a delivered end is the Tests folder
    // emptied.
    m_session->received("waitres&");
    m_session->received("edlr&");
    m_session->disconnected();
    QCOMPARE(testsFolder(), QStringList());
}

void TstSession::lostConnectionDuringTheTestIsRestored_data()
{
    // Marks whether the last answer was in and its result sent when the link went.
    QTest::addColumn<bool>("finished"); // the last answer was in and its result sent when the link went
    QTest::addColumn<bool>("queued");   // the server serves another pupil first
    QTest::newRow("during the questions") << false << false;
    QTest::newRow("during the questions, queued") << false << true;
    QTest::newRow("result waiting") << true << false;
}

// The link goes during the test: the test goes on, the session registers again on the new connection,
// acknowledges and drops the test sent again, and only then sends the progress and the waiting result.
void TstSession::lostConnectionDuringTheTestIsRestored()
{
    QFETCH(bool, finished);
    QFETCH(bool, queued);
    m_session->received(wire::fileTransfer({QStringLiteral("Т(1).tst"), testBytes(2), {}}, false) +
                        wire::fileTransfer({QStringLiteral("a.gif"), "gif", {}}, false) + wire::testHeader(kHeader));
    QVERIFY(m_listener.test);
    m_listener.test.reset();
    // Sent before the drop and then discarded, so the expected list after restoring shows whether
    // old progress is repeated.
    m_session->sendProgress(1, 2);
    const QString result = m_folder + QStringLiteral("/Петров Иван.rst");
    if (finished) {
        m_session->sendProgress(2, 2);
        textfile::writeBytes(result, "50\r\n");
        m_session->sendResult(result);
    }
    sentMessages();

    // The half message "wait&te" must not linger: bytes on the next connection have to parse on
    // their own.
    m_session->received("wait&te"); // half a message when the link goes
    m_session->disconnected();
    QCOMPARE(m_listener.lost, 1);
    QVERIFY(!m_listener.ended);
    QVERIFY(m_session->wantsConnection());
    // Answers given meanwhile wait for the connection.
    if (!finished)
        m_session->sendProgress(2, 2);
    QVERIFY(sentMessages().isEmpty());

    // Reconnecting registers again with the same data, "2" and "5А", without any call to
    // registerNow.
    m_session->connected();
    const wire::Registration again{QStringLiteral("Иван"), QStringLiteral("Петров"), QStringLiteral("2"),
                                   QStringLiteral("5А"), QStringLiteral("127.0.0.5")};
    QCOMPARE(sentMessages(), QList<wire::Message>{again});
    // A queue notice on the new connection leaves the state as it was: Sending if the result was
    // waiting, Testing otherwise.
    if (queued)
        m_session->received("wait&");
    QCOMPARE(m_session->state(), finished ? SessionCore::State::Sending : SessionCore::State::Testing);
    // The resent test and its resource are acknowledged, so the server can move on, but nothing is
    // restored until the header arrives.
    m_session->received(wire::fileTransfer({QStringLiteral("Т(1).tst"), testBytes(2), {}}, false) +
                        wire::fileTransfer({QStringLiteral("a.gif"), "gif", {}}, false));
    const wire::Message ack = wire::FileReceived{QStringLiteral("127.0.0.5")};
    QCOMPARE(sentMessages(), (QList<wire::Message>{ack, ack}));
    QCOMPARE(m_listener.restored, 0);
    // The header completes the resend: restored fires once and only then does the waiting message
    // go out.
    m_session->received(wire::testHeader(kHeader));
    QCOMPARE(m_listener.restored, 1);
    // With the result waiting only the result goes: without progress before it, the server can tell
    // it from a sitting of its own.
    const QList<wire::Message> expected{
        finished ? wire::Message(wire::File{QStringLiteral("Петров Иван.rst"), "50\r\n", QStringLiteral("127.0.0.5")})
                 : wire::Message(wire::Progress{QStringLiteral("127.0.0.5"), 2, 2})};
    QCOMPARE(sentMessages(), expected);
    // Reset after the first start and still empty: the restore does not call testStarted again.
    QVERIFY(!m_listener.test); // the test on screen stays
    QVERIFY(!QFile::exists(m_folder + QStringLiteral("/Tests/Т(1).tst")));
    // After confirmation the session no longer wants a connection. The disconnect ends it
    // delivered, and the Tests folder is emptied.
    if (finished) {
        m_session->received("edlr&");
        QVERIFY(!m_session->wantsConnection());
        m_session->disconnected();
        QCOMPARE(m_listener.ended, std::optional<bool>(true));
        QCOMPARE(testsFolder(), QStringList());
    }
}

void TstSession::refusalOrOwnCloseEndsARestoringSession_data()
{
    // Chooses how the restoring session ends: the server refusing the new registration, or the
    // pupil closing.
    QTest::addColumn<bool>("refused"); // the server refuses the registration again; else the pupil leaves
    QTest::addColumn<bool>("resultWaiting");
    QTest::newRow("refused during the questions") << true << false;
    QTest::newRow("own close during the questions") << false << false;
    QTest::newRow("own close with the result waiting") << false << true;
}

// However the session ends during the test, nothing of the test stays in the pupil's folder; only a
// result the server does not have stays.
void TstSession::refusalOrOwnCloseEndsARestoringSession()
{
    QFETCH(bool, refused);
    QFETCH(bool, resultWaiting);
    m_session->received(wire::fileTransfer({QStringLiteral("Т(1).tst"), testBytes(2), {}}, false) +
                        wire::fileTransfer({QStringLiteral("a.gif"), "gif", {}}, false) + wire::testHeader(kHeader));
    // A file the session did not write. It must still be gone when the session ends.
    textfile::writeBytes(m_folder + QStringLiteral("/Tests/temp.htm"), "<P>1</P>");
    const QString result = m_folder + QStringLiteral("/Петров Иван.rst");
    if (resultWaiting) {
        textfile::writeBytes(result, "50\r\n");
        m_session->sendResult(result);
    }
    // After the drop the folder still holds temp.htm, the .files folder and a.gif (three entries),
    // because the session expects to resume.
    m_session->disconnected();
    QVERIFY(!m_listener.ended);
    QCOMPARE(testsFolder().size(), 3);
    if (refused) {
        // Reconnecting re-registers. "not_var&" then makes the session close the connection
        // itself, exactly once.
        m_session->connected();
        m_session->received("not_var&");
        QCOMPARE(m_closed, 1);
    } else {
        m_session->leaving();
    }
    // In both cases the session stops asking for a connection, so the next disconnect is final.
    QVERIFY(!m_session->wantsConnection());
    m_session->disconnected();
    QCOMPARE(m_listener.ended, std::optional<bool>(false));
    QCOMPARE(testsFolder(), QStringList());
    // The result file exists exactly in the row that wrote it and never had it confirmed.
    QCOMPARE(QFile::exists(result), resultWaiting);
}

QTEST_GUILESS_MAIN(TstSession)
#include "tst_session.moc"
