// The serving core driven with byte strings: the queue, the serving slot, progress, the upload slot,
// and each of the ways a classroom network goes wrong.
#include "server/core/serving.h"
#include "server/core/tcpserving.h"

#include "shared/config.h"

#include "shared/cp1251.h"
#include "shared/ini.h"
#include "shared/lang.h"
#include "shared/testfile.h"
#include "shared/textfile.h"
#include "shared/wire.h"

#include <QtTest>

using namespace server;

namespace {

// Records what the core reports to the monitor, so the tests can compare rows and progress texts
// afterwards. The core reaches it only through the MonitorSink overrides below.
class FakeMonitor : public MonitorSink
{
public:
    // Rows are kept in the order addRow was called. The lookups below scan from the end, so when a
    // connection has more than one row, its newest row answers.
    QList<MonitorRow> rows;
    QStringList progressSeen; // every progress text, in order, with its connection
    // Counts progressChanged calls. progressMarksDone expects one call for each progress report,
    // whether or not that report marks the row done.
    int completions = 0;

    // The starting progress of a new row is recorded too, so each connection's entries in
    // progressSeen open with the text its row was created with, such as 1:0/0.
    void addRow(const MonitorRow &row) override
    {
        rows.append(row);
        progressSeen << QStringLiteral("%1:%2").arg(row.connection).arg(row.progress);
    }
    // Returns the newest row of connection c, or nullopt if c never got a row; tests dereference
    // it only for connections they know were served.
    std::optional<MonitorRow> rowOf(quint64 c) const override
    {
        for (qsizetype i = rows.size() - 1; i >= 0; --i)
            if (rows[i].connection == c)
                return rows[i];
        return std::nullopt;
    }
    // Only the newest row of c is updated, and the scan stops there. The text is appended to
    // progressSeen even when c has no row, so every report is kept in order.
    void setProgress(quint64 c, const QString &progress, bool done) override
    {
        for (qsizetype i = rows.size() - 1; i >= 0; --i)
            if (rows[i].connection == c) {
                rows[i].progress = progress;
                rows[i].done = done;
                break;
            }
        progressSeen << QStringLiteral("%1:%2").arg(c).arg(progress);
    }
    void progressChanged() override { ++completions; }
    // Connections whose end the core reported, in order. lostConnectionIsLoggedByName expects this
    // to stay empty for queued connections and for connections whose result was already stored.
    QList<quint64> ended;
    void connectionEnded(quint64 c) override { ended << c; }
};

QByteArray reg(const char *first, const char *surname, const char *variant, const char *klass = "5А")
{
    return wire::registration({QString::fromUtf8(first), QString::fromUtf8(surname), QString::fromUtf8(variant),
                               QString::fromUtf8(klass), QStringLiteral("127.0.0.9")});
}

// The bytes a pupil program sends after each file it receives. serveWhole and many tests send it
// once per file to move a serving slot on to the next file or to the header.
const QByteArray kAck = "edlf&127.0.0.9&";

} // namespace

// Each test function drives a fresh ServingCore through connected, received, written, disconnected
// and tick. The clock, the unread counts, the outgoing bytes, the closes and the log all live in
// this object, so a test can set them before a call and inspect them after it.
class TstServing : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this before every test function, so each one starts with a new temporary root,
    // newly loaded tests and a new core.
    void init();

    void loadedTestNames_data();
    void loadedTestNames();
    void resourcesShowPercentagesThenHeader();
    void threePupilsWithinASecond();
    void queuedPupilWithoutTestIsRefused();
    void progressMarksDone();
    void rowsAreBoundToConnections();
    void disconnectWhileServedFreesTheSlot();
    void uploadIsStoredAcknowledgedAndFiled();
    void onlyTheUploadersBytesAreUploadData();
    void disconnectWhileUploadingFreesTheSlot();
    void uploadNameCannotReachOtherFiles();
    void namesakesAreFiledUnderTheirOwnRegistration();
    void onlyAServedRegistrationMayUploadOnce();
    void noAcknowledgementWhenTheSpoolCannotBeWritten();
    void malformedInputClosesTheConnection();
    void hungPupilLosesTheServingSlot();
    void silentUploaderLosesTheUploadSlot();
    void pupilThatDoesNotReadIsSentNoMore();
    void refusedUploadsAreNotKept();
    void lostConnectionIsLoggedByName_data();
    void lostConnectionIsLoggedByName();
    void resultSentAgainIsFiledOnce_data();
    void resultSentAgainIsFiledOnce();

    // Several slots.
    void slotsServeInArrivalOrder_data();
    void slotsServeInArrivalOrder();
    void slowPupilHoldsOnlyItsOwnSlot();
    void timeLimitsApplyPerSlot();
    void uploadsComeInSideBySide();
    void uploadsWaitOnlyAtTheBound();
    void servingSlotsSetting_data();
    void servingSlotsSetting();

private:
    // A core with other bounds, the environment otherwise as init() made it.
    void remake(int slotCount, qint64 uploadBytes = ServingEnvironment().uploadBytes);
    // The default pupil, Иван Петров of 5А, is the name whose record most upload tests read back.
    void serveWhole(quint64 c, const char *variant, const char *first = "Иван", const char *surname = "Петров",
                    const char *klass = "5А");
    QStringList recordLines(const QString &relative) const;
    QList<wire::Message> messagesTo(quint64 c);

    // Replacing this pointer in init destroys the previous QTemporaryDir, which removes the
    // previous test's folder by default.
    std::unique_ptr<QTemporaryDir> m_root;
    // Loaded by init from the temporary root. env.tests points at this member, so a remade core
    // sees the same tests.
    LoadedTests m_tests;
    FakeMonitor m_monitor;
    // Held by pointer so that remake and resultSentAgainIsFiledOnce can build a new core.
    // env.close calls into whichever core is current at the time of the call.
    std::unique_ptr<ServingCore> m_core;
    // A copy of the environment init built. remake changes only the bounds on it before building a
    // new core.
    ServingEnvironment m_env;
    // Bytes sent to each connection since messagesTo last took them; env.send appends, messagesTo
    // removes.
    QHash<quint64, QByteArray> m_sent;
    // Connections the core asked to close, in the order it asked.
    QList<quint64> m_closed;
    // Every line the core logged, in order. Several tests clear it first so they compare only the
    // lines that a later call adds.
    QStringList m_log;
    // The milliseconds env.now returns. Tests move it by hand before calling tick or sending
    // bytes, and the time limits are measured against it.
    qint64 m_clock = 0;
    QHash<quint64, qint64> m_unread; // bytes each connection has not taken
};

// Builds the folders and tests on disk, loads them, and wires every environment callback to the
// members above.
void TstServing::init()
{
    // A new root for each test keeps records, the spool and settings files from one test out of
    // the next.
    m_root = std::make_unique<QTemporaryDir>();
    const QString root = m_root->path();
    // The resource folder carries the first test's stem plus .files. The three pictures written
    // below go into it, and the tests expect exactly those three as that test's resources.
    QVERIFY(QDir(root).mkpath(QStringLiteral("Tests/Информатика&&Основы HTML(1).files")));
    QVERIFY(QDir(root).mkpath(QStringLiteral("Pupils")));
    // Writes a test whose question texts are just their numbers, and stores the question count
    // under cntV in <Conf>.
    const auto test = [&](const QString &stem, int questions) {
        TTest t;
        for (int n = 1; n <= questions; ++n)
            t.WriteQuestionText(n, {QStringLiteral("<P>%1</P>").arg(n)});
        t.WriteIntKey(QStringLiteral("<Conf>"), QStringLiteral("cntV"), questions);
        testfile::save(QDir(testfile::testsFolder(root)).filePath(testfile::testFileName(stem)), t);
    };
    // The first test has variant 1, three questions and three pictures. The second has variant 2,
    // two questions and no resource folder, so acknowledging its test file brings the header at
    // once.
    test(QStringLiteral("Информатика&&Основы HTML(1)"), 3);
    test(QStringLiteral("География(2)"), 2);
    // Three 100-byte files, each filled with its own first letter. A mix-up between resources
    // would therefore change the exact bytes that slotsServeInArrivalOrder compares.
    for (const char *name : {"a.gif", "b.gif", "c.gif"})
        textfile::writeBytes(
            m_root->filePath(QStringLiteral("Tests/Информатика&&Основы HTML(1).files/") + QString::fromLatin1(name)),
            QByteArray(100, name[0]));
    m_tests = LoadedTests();
    m_tests.add(loadTest(root, QStringLiteral("Информатика&&Основы HTML(1)"), 0, MarkScale::defaultScale()));
    m_tests.add(loadTest(root, QStringLiteral("География(2)"), 0, MarkScale::defaultScale()));
    // The monitor and the buffers are members that outlive each test function, so they are reset
    // here by hand.
    m_monitor = FakeMonitor();
    m_sent.clear();
    m_closed.clear();
    m_log.clear();
    ServingEnvironment env;
    env.root = root;
    // The date becomes the section of each record. onlyAServedRegistrationMayUploadOnce and
    // refusedUploadsAreNotKept read cntthm from the section 15.03.07.
    env.recordDate = QStringLiteral("15.03.07");
    env.tests = &m_tests;
    env.monitor = &m_monitor;
    env.scale = [] { return MarkScale::defaultScale(); };
    // Sending only appends bytes to the connection's buffer; nothing is decoded until messagesTo
    // runs.
    env.send = [this](quint64 c, const QByteArray &b) { m_sent[c] += b; };
    // Closing calls disconnected immediately, so the core's own handling of a lost connection runs
    // inside the close call and frees the slot before the close returns.
    env.close = [this](quint64 c) {
        m_closed << c;
        m_core->disconnected(c);
    };
    env.log = [this](const QString &line) { m_log << line; };
    // The clock and the unread counts start from zero in every test, so the times a test sets are
    // measured from its own start.
    m_clock = 0;
    m_unread.clear();
    env.now = [this] { return m_clock; };
    // A connection with no entry reports zero unread bytes; only tests that set an entry can trip
    // the unread limit.
    env.unread = [this](quint64 c) { return m_unread.value(c); };
    m_env = env;
    m_core = std::make_unique<ServingCore>(env);
    // Log lines are compared against Russian text, so the language is set again for each test.
    lang::setLanguageFolder(root);
    lang::setCurrentLanguage(QStringLiteral("Русский"));
}

// Decodes, as the client side would, everything sent to c since the last call, and removes it from
// the buffer. Calling it without using the result therefore discards what came before, which many
// tests do before the step they check.
QList<wire::Message> TstServing::messagesTo(quint64 c)
{
    wire::Receiver r(wire::Side::Client);
    QList<wire::Message> out;
    for (const auto &e : r.feed(m_sent.take(c)))
        out.append(*e.message);
    return out;
}

// Registers c and acknowledges every file until the header has been sent.
void TstServing::serveWhole(quint64 c, const char *variant, const char *first, const char *surname, const char *klass)
{
    m_core->connected(c);
    m_core->received(c, reg(first, surname, variant, klass));
    // Each acknowledgement sends the next file or the header, and isServing turns false once the
    // header is out. A pupil of the first test therefore needs four acknowledgements: three for
    // the pictures and one for the header.
    while (m_core->isServing(c))
        m_core->received(c, kAck);
}

void TstServing::loadedTestNames_data()
{
    QTest::addColumn<QString>("libraryPath");
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("variant");
    QTest::addColumn<QString>("subject");
    // For Математика&&Алгебра&&Дроби(2), the subject is the first part, Математика; the topic is
    // the last part with its brackets removed, Дроби; and the variant is 2. The middle part
    // appears in neither.
    QTest::newRow("category and variant") << QStringLiteral("Математика&&Алгебра&&Дроби(2)") << QStringLiteral("Дроби")
                                          << QStringLiteral("2") << QStringLiteral("Математика");
    // The same names the library and the editor read from it.
    QTest::newRow("text after the variant") << QStringLiteral("Математика&&Дроби(2)x") << QStringLiteral("Дроби")
                                            << QStringLiteral("2") << QStringLiteral("Математика");
    // Without && the one name serves as both subject and topic, and without brackets the variant
    // is empty.
    QTest::newRow("no category, no variant")
        << QStringLiteral("Дроби") << QStringLiteral("Дроби") << QString() << QStringLiteral("Дроби");
}

void TstServing::loadedTestNames()
{
    QFETCH(QString, libraryPath);
    QFETCH(QString, topic);
    QFETCH(QString, variant);
    QFETCH(QString, subject);
    TTest t;
    t.WriteQuestionText(1, {QStringLiteral("<P>1</P>")});
    t.WriteIntKey(QStringLiteral("<Conf>"), QStringLiteral("cntV"), 1);
    // Saved under the file name the library path maps to, so loadTest finds it from that same
    // path.
    testfile::save(QDir(testfile::testsFolder(m_root->path())).filePath(testfile::testFileName(libraryPath)), t);
    const LoadedTest loaded = loadTest(m_root->path(), libraryPath, 0, MarkScale::defaultScale());
    QCOMPARE(loaded.topic, topic);
    QCOMPARE(loaded.variant, variant);
    QCOMPARE(loaded.subject, subject);
    // parseStem must agree with loadTest on the variant.
    QCOMPARE(testfile::parseStem(libraryPath).variant, variant);
}

void TstServing::resourcesShowPercentagesThenHeader()
{
    m_core->connected(1);
    // Variant 1 has three pictures, so only the test file goes out at first, and the row appears
    // at once.
    m_core->received(1, reg("Иван", "Петров", "1"));
    QList<wire::Message> got = messagesTo(1);
    QCOMPARE(got.size(), 1);
    QCOMPARE(std::get<wire::File>(got[0]).name, QStringLiteral("Информатика&&Основы HTML(1).tst"));
    QCOMPARE(m_monitor.rows.size(), 1);
    QCOMPARE(m_monitor.rows[0].topic, QStringLiteral("Основы HTML"));
    // The log names the pupil with the surname first.
    QCOMPARE(m_log.last(), QStringLiteral("Участник подключается ... Петров Иван"));

    QStringList names;
    // Three acknowledgements bring the three pictures, one message each. The test does not fix
    // their order, so the names are sorted before they are compared.
    for (int i = 0; i < 3; ++i) {
        m_core->received(1, kAck);
        got = messagesTo(1);
        QCOMPARE(got.size(), 1);
        names << std::get<wire::File>(got[0]).name;
    }
    std::sort(names.begin(), names.end());
    QCOMPARE(names, (QStringList{QStringLiteral("a.gif"), QStringLiteral("b.gif"), QStringLiteral("c.gif")}));
    // The fourth acknowledgement brings the header. Its title joins the topic, the variant and the
    // subject.
    m_core->received(1, kAck);
    got = messagesTo(1);
    QCOMPARE(got.size(), 1);
    QCOMPARE(std::get<wire::TestHeader>(got[0]).title, QStringLiteral("Тема: Основы HTML, 1В; Предмет: Информатика"));
    // Progress counts pictures acknowledged out of three, truncated: 1 of 3 gives 33%, 2 of 3
    // gives 66% and 3 of 3 gives 100%. The row starts at 0/0 and returns to 0/0 once the header is
    // sent.
    QCOMPARE(m_monitor.progressSeen,
             (QStringList{QStringLiteral("1:0/0"), QStringLiteral("1:33%"), QStringLiteral("1:66%"),
                          QStringLiteral("1:100%"), QStringLiteral("1:0/0")}));
    // Sending the header ends serving, and no slot is taken.
    QVERIFY(m_core->servingConnections().isEmpty());
}

void TstServing::threePupilsWithinASecond()
{
    // All three pupils ask for variant 2, which has no pictures. With the environment init built,
    // the checks below expect only connection 1 to be served.
    for (quint64 c = 1; c <= 3; ++c) {
        m_core->connected(c);
        m_core->received(c, reg("Ученик", "Номер", "2"));
    }
    QCOMPARE(m_monitor.rows.size(), 1);
    QVERIFY(std::holds_alternative<wire::File>(messagesTo(1).value(0)));
    // The waiting pupils are sent Wait, and the queue keeps them in the order they registered.
    QCOMPARE(messagesTo(2), QList<wire::Message>{wire::Wait{}});
    QCOMPARE(messagesTo(3), QList<wire::Message>{wire::Wait{}});
    QCOMPARE(m_core->queue(), (QList<quint64>{2, 3}));

    m_core->received(1, kAck); // no resources: the header at once, and the next pupil is served
    QVERIFY(std::holds_alternative<wire::TestHeader>(messagesTo(1).value(0)));
    // Connection 2 gets its row only when its turn comes, not when it registers.
    QCOMPARE(m_monitor.rows.size(), 2);
    QCOMPARE(m_monitor.rows[1].connection, quint64(2));
    QVERIFY(std::holds_alternative<wire::File>(messagesTo(2).value(0)));
    m_core->received(2, kAck);
    QCOMPARE(m_monitor.rows.size(), 3);
    // After 2 acknowledges, 3 is served and stays served until it acknowledges in turn.
    QCOMPARE(m_core->servingConnections(), QList<quint64>{3});
}

void TstServing::queuedPupilWithoutTestIsRefused()
{
    m_core->connected(1);
    m_core->connected(2);
    m_core->connected(3);
    m_core->received(1, reg("А", "А", "2"));
    // Variant 9 matches no loaded test.
    m_core->received(2, reg("Б", "Б", "9"));
    m_core->received(3, reg("В", "В", "1"));
    // Discards the Wait that 2 received while 1 was being served.
    messagesTo(2);
    m_core->received(1, kAck);
    // The refusal comes only when 2 reaches the front of the queue, and the slot passes straight
    // to 3 in the same call.
    QCOMPARE(messagesTo(2), QList<wire::Message>{wire::NoVariant{}});
    QCOMPARE(m_core->servingConnections(), QList<quint64>{3});
    QCOMPARE(m_monitor.rows.size(), 2); // the refused pupil never gets a row
    QCOMPARE(m_monitor.rows[1].connection, quint64(3));

    // A refused pupil may register again on the same connection.
    m_core->received(2, reg("Б", "Б", "9"));
    QCOMPARE(messagesTo(2), QList<wire::Message>{wire::Wait{}});
}

void TstServing::progressMarksDone()
{
    serveWhole(1, "1");
    // A progress report gives questions answered out of all questions; 2/3 leaves the row not
    // done.
    m_core->received(1, "complit&127.0.0.9&2/3&");
    QCOMPARE(m_monitor.rows[0].progress, QStringLiteral("2/3"));
    QVERIFY(!m_monitor.rows[0].done);
    m_core->received(1, "complit&127.0.0.9&3/3&");
    QVERIFY(m_monitor.rows[0].done);
    // One progressChanged call for each report, done or not.
    QCOMPARE(m_monitor.completions, 2);
    // The message text arrives in CP1251 and is logged decoded, without the ampersands around it.
    m_core->received(1, cp1251::encode(QStringLiteral("msglog&Тест принят!;&")));
    QCOMPARE(m_log.last(), QStringLiteral("Тест принят!;"));
}

void TstServing::rowsAreBoundToConnections()
{
    // Both pupil programs report the same address (they share one computer, or lie): each row still
    // follows its own connection.
    serveWhole(1, "2");
    serveWhole(2, "2");
    // Both pupils report the same address, yet 2's report must reach the row of connection 2
    // alone.
    m_core->received(2, "complit&127.0.0.9&1/2&");
    QCOMPARE(m_monitor.rows[0].progress, QStringLiteral("0/0"));
    QCOMPARE(m_monitor.rows[1].progress, QStringLiteral("1/2"));
    // An acknowledgement from a pupil who is not being served changes nothing.
    m_core->connected(3);
    // Both earlier pupils have finished, so 3 is served at once and sent its test file.
    m_core->received(3, reg("В", "В", "1"));
    messagesTo(3);
    // 2 is no longer being served, so its acknowledgement must neither move 3's progress nor send
    // 3 anything.
    m_core->received(2, kAck);
    QCOMPARE(m_monitor.rowOf(3)->progress, QStringLiteral("0/0"));
    QVERIFY(messagesTo(3).isEmpty());
}

void TstServing::disconnectWhileServedFreesTheSlot()
{
    m_core->connected(1);
    m_core->connected(2);
    m_core->received(1, reg("А", "А", "1"));
    m_core->received(2, reg("Б", "Б", "2"));
    // 1 acknowledges its test file, which sends the first picture and sets its progress to 33%.
    m_core->received(1, kAck);
    m_core->disconnected(1); // laptop closed halfway through the pictures
    // 2 registered for variant 2 while 1 was being served; the slot that 1 frees passes to 2.
    QCOMPARE(m_core->servingConnections(), QList<quint64>{2});
    // The row of a lost connection keeps the last progress it had.
    QCOMPARE(m_monitor.rowOf(1)->progress, QStringLiteral("33%"));
    QVERIFY(std::holds_alternative<wire::File>(messagesTo(2).last()));
}

void TstServing::uploadIsStoredAcknowledgedAndFiled()
{
    serveWhole(1, "1");
    // The first line, 67, is filed as the result. With the default scale the record is expected to
    // show ball1=4.
    const QByteArray result = cp1251::encode(
        QStringLiteral("67\r\n№1&100% - верно\r\n№2&100% - верно\r\n№3&Ответ отсутствует!\r\n1;a;\r\n2;b;\r\n3;c\r\n"));
    messagesTo(1);
    const QByteArray transfer =
        wire::fileTransfer({QStringLiteral("Петров Иван.rst"), result, QStringLiteral("127.0.0.9")}, true);
    // split is the header length plus five bytes of the result, so the first piece ends inside the
    // file data.
    const qsizetype split = transfer.size() - result.size() + 5; // the header and a few bytes
    m_core->received(1, transfer.left(split));
    // Once the header has been read, the connection holds an upload slot until its last byte
    // arrives.
    QCOMPARE(m_core->uploadConnections(), QList<quint64>{1});
    m_core->received(1, transfer.mid(split));
    QCOMPARE(messagesTo(1), QList<wire::Message>{wire::ResultStored{}});
    QVERIFY(m_core->uploadConnections().isEmpty());
    // The record path comes from the registration's class and name, first name then surname, not
    // from the file name that was sent.
    const QString record = m_root->filePath(QStringLiteral("Pupils/5А/Иван Петров.ppl"));
    QVERIFY2(QFile::exists(record), qPrintable(m_log.join(u'\n')));
    const QStringList lines = textfile::readLines(record);
    QVERIFY(lines.contains(QStringLiteral("thema1=Информатика->Основы HTML")));
    QVERIFY(lines.contains(QStringLiteral("ball1=4")));
    // No file is left in the root under the name that was sent.
    QVERIFY(!QFile::exists(m_root->filePath(QStringLiteral("Петров Иван.rst"))));
}

void TstServing::onlyTheUploadersBytesAreUploadData()
{
    serveWhole(1, "2");
    serveWhole(2, "2");
    messagesTo(1);
    messagesTo(2);
    // Neither transfer carries an address.
    const QByteArray one = wire::fileTransfer({QStringLiteral("А А.rst"), "50\r\n", {}}, true);
    const QByteArray two = wire::fileTransfer({QStringLiteral("Б Б.rst"), "100\r\n", {}}, true);
    // All but the last two bytes are sent, so 1 stays in its upload.
    m_core->received(1, one.left(one.size() - 2)); // pupil 1 is uploading
    // 2's whole upload and a progress report arrive in one chunk. The core must stop reading
    // upload data at the announced size.
    m_core->received(2, two + "complit&x&2/2&");   // pupil 2 uploads beside it, then reports
    QCOMPARE(messagesTo(2), QList<wire::Message>{wire::ResultStored{}});
    QVERIFY(m_monitor.rowOf(2)->done); // its progress was read as progress, not as upload data
    QVERIFY(!m_monitor.rowOf(1)->done);
    // The last two bytes complete 1's upload.
    m_core->received(1, one.right(2));
    QCOMPARE(messagesTo(1), QList<wire::Message>{wire::ResultStored{}});
}

void TstServing::disconnectWhileUploadingFreesTheSlot()
{
    serveWhole(1, "2");
    serveWhole(2, "2");
    messagesTo(2);
    // A header that announces 100 bytes is followed by only seven, so the upload stays open.
    m_core->received(1, "file#А А.rst#100#x#partial");
    QCOMPARE(m_core->uploadConnections(), QList<quint64>{1});
    m_core->disconnected(1);
    // Losing the connection frees the upload slot without storing anything.
    QVERIFY(m_core->uploadConnections().isEmpty());
    m_core->received(2, wire::fileTransfer({QStringLiteral("Б Б.rst"), "100\r\n", {}}, true));
    QCOMPARE(messagesTo(2), QList<wire::Message>{wire::ResultStored{}});
}

QStringList TstServing::recordLines(const QString &relative) const
{
    const QString path = m_root->filePath(QStringLiteral("Pupils/") + relative);
    // An absent record reads as no lines, so the contains checks simply fail.
    return QFile::exists(path) ? textfile::readLines(path) : QStringList();
}

void TstServing::uploadNameCannotReachOtherFiles()
{
    const QString settings = m_root->filePath(QStringLiteral("config.ini"));
    // A settings file in the root. An upload sent under its name must leave it unchanged.
    textfile::writeBytes(settings, "[server]\r\nport=1001\r\n");
    for (quint64 c = 1; c <= 3; ++c)
        serveWhole(c, "2", "Иван", "Петров", c == 1 ? "5А" : c == 2 ? "5Б" : "5В");
    // One name per connection: a file in the root, a path out of the root, and a path into a
    // subfolder.
    const char *names[] = {"config.ini", "../outside.rst", "sub/x.rst"};
    for (quint64 c = 1; c <= 3; ++c) {
        messagesTo(c);
        m_core->received(c, wire::fileTransfer({QString::fromLatin1(names[c - 1]), "90\r\n", {}}, true));
        QCOMPARE(messagesTo(c), QList<wire::Message>{wire::ResultStored{}});
    }
    // The settings bytes are unchanged, and nothing was written in the root's parent folder.
    QCOMPARE(textfile::readBytes(settings), QByteArray("[server]\r\nport=1001\r\n"));
    QVERIFY(!QFile::exists(QFileInfo(m_root->path()).dir().filePath(QStringLiteral("outside.rst"))));
    // Each was filed under the pupil's own name; nothing was written under the names sent.
    for (const char *klass : {"5А", "5Б", "5В"})
        QVERIFY(recordLines(QString::fromUtf8(klass) + QStringLiteral("/Иван Петров.ppl")).contains(u"true1=90"));
    // Only config.ini remains among the files in the root.
    QCOMPARE(QDir(m_root->path()).entryList(QDir::Files), QStringList{QStringLiteral("config.ini")});
}

// Two pupils of one name in two classes finish together, each sending the same file name: each
// record gets its own pupil's result. A third sends that name too and is filed under its own.
void TstServing::namesakesAreFiledUnderTheirOwnRegistration()
{
    serveWhole(1, "1", "Иван", "Петров", "5А");
    serveWhole(2, "1", "Иван", "Петров", "6Б");
    serveWhole(3, "1", "Пётр", "Сидоров", "6Б");
    const QString label = QStringLiteral("Петров Иван.rst");
    // All three uploads send the first pupil's label; only the result bytes differ.
    const QByteArray a = wire::fileTransfer({label, "20\r\n№1&a\r\n1;a\r\n", {}}, true);
    const QByteArray b = wire::fileTransfer({label, "80\r\n№1&b\r\n1;b\r\n", {}}, true);
    const QByteArray c = wire::fileTransfer({label, "60\r\n№1&c\r\n1;c\r\n", {}}, true);
    for (quint64 k = 1; k <= 3; ++k)
        messagesTo(k);
    m_core->received(1, a);
    m_core->received(2, b);
    m_core->received(3, c);
    for (quint64 k = 1; k <= 3; ++k)
        QCOMPARE(messagesTo(k), QList<wire::Message>{wire::ResultStored{}});

    const QStringList first = recordLines(QStringLiteral("5А/Иван Петров.ppl"));
    const QStringList second = recordLines(QStringLiteral("6Б/Иван Петров.ppl"));
    const QStringList third = recordLines(QStringLiteral("6Б/Пётр Сидоров.ppl"));
    // Each record holds its own sender's percentage and answer line.
    QVERIFY(first.contains(u"true1=20") && first.contains(u"1;a"));
    QVERIFY(second.contains(u"true1=80") && second.contains(u"1;b"));
    QVERIFY(third.contains(u"true1=60") && third.contains(u"1;c"));
    // Each record counts one test.
    for (const QStringList &lines : {first, second, third})
        QVERIFY(lines.contains(u"cntthm=1"));
}

void TstServing::onlyAServedRegistrationMayUploadOnce()
{
    const QByteArray upload =
        wire::fileTransfer({QStringLiteral("Петров Иван.rst"), "100\r\n", QStringLiteral("127.0.0.9")}, true);
    // Never registered.
    m_core->connected(1);
    // An upload from a connection that never registered is refused with ResultNotStored, and the
    // log names the file that was sent.
    m_core->received(1, upload);
    QList<wire::Message> got = messagesTo(1);
    QCOMPARE(got.size(), 1);
    QVERIFY(std::holds_alternative<wire::ResultNotStored>(got[0]));
    QVERIFY(m_log.last().contains(QStringLiteral("Петров Иван.rst")));
    // Registered and refused: no test was served.
    m_core->received(1, reg("Иван", "Петров", "9"));
    QCOMPARE(messagesTo(1), QList<wire::Message>{wire::NoVariant{}});
    // A refused registration still may not upload, and no class folder is made.
    m_core->received(1, upload);
    QVERIFY(std::holds_alternative<wire::ResultNotStored>(messagesTo(1).value(0)));
    QVERIFY(!QFile::exists(m_root->filePath(QStringLiteral("Pupils/5А"))));

    // Served: one result, then no second one on the same registration.
    serveWhole(2, "2");
    messagesTo(2);
    // The registration on connection 2 was served, so its first upload is stored.
    m_core->received(2, upload);
    QCOMPARE(messagesTo(2), QList<wire::Message>{wire::ResultStored{}});
    // A second result on the same registration is refused, and the record still counts one test.
    m_core->received(2, wire::fileTransfer({QStringLiteral("Петров Иван.rst"), "0\r\n", {}}, true));
    QVERIFY(std::holds_alternative<wire::ResultNotStored>(messagesTo(2).value(0)));
    QCOMPARE(IniSnapshot(m_root->filePath(QStringLiteral("Pupils/5А/Иван Петров.ppl")))
                 .value(QStringLiteral("15.03.07"), QStringLiteral("cntthm")),
             QStringLiteral("1"));
    // Nothing waits in the spool; only the lesson's list of acknowledged results stays beside it.
    QVERIFY(QDir(m_root->filePath(QStringLiteral("Spool"))).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// The store cannot take the result: the pupil is told, keeps the file and tries again; the teacher
// reads why. Nothing is acknowledged that is not on the disk.
void TstServing::noAcknowledgementWhenTheSpoolCannotBeWritten()
{
    serveWhole(1, "2");
    messagesTo(1);
    const QString spool = m_root->filePath(QStringLiteral("Spool"));
    // A plain file at the spool's path keeps the spool from being used as a folder.
    textfile::writeBytes(spool, "not a folder");
    const QByteArray upload =
        wire::fileTransfer({QStringLiteral("Петров Иван.rst"), "100\r\n", QStringLiteral("127.0.0.9")}, true);
    m_core->received(1, upload);
    const QList<wire::Message> got = messagesTo(1);
    QCOMPARE(got.size(), 1);
    QVERIFY(std::holds_alternative<wire::ResultNotStored>(got[0]));
    // The refusal carries a reason for the pupil.
    QVERIFY(!std::get<wire::ResultNotStored>(got[0]).reason.isEmpty());
    // The log shows the spool path with native separators.
    QVERIFY2(m_log.last().contains(QDir::toNativeSeparators(spool)), qPrintable(m_log.last()));
    QVERIFY(!QFile::exists(m_root->filePath(QStringLiteral("Pupils/5А"))));

    // With the blocking file removed, the same upload on the same connection is stored.
    QVERIFY(QFile::remove(spool));
    m_core->received(1, upload);
    QCOMPARE(messagesTo(1), QList<wire::Message>{wire::ResultStored{}});
    QVERIFY(recordLines(QStringLiteral("5А/Иван Петров.ppl")).contains(u"true1=100"));
}

void TstServing::malformedInputClosesTheConnection()
{
    serveWhole(1, "2");
    m_core->connected(2);
    // A progress text that is not two numbers is malformed; the connection is closed and the text
    // is logged.
    m_core->received(2, "complit&x&lots/many&");
    QCOMPARE(m_closed, QList<quint64>{2});
    QVERIFY(m_log.last().contains(QStringLiteral("lots/many")));
    m_core->received(1, "complit&x&1/2&"); // the others carry on
    QCOMPARE(m_monitor.rowOf(1)->progress, QStringLiteral("1/2"));
}

// A pupil that registers and then neither reads nor acknowledges holds the class only for the time
// limit; one that reads slowly keeps its place as long as bytes move.
void TstServing::hungPupilLosesTheServingSlot()
{
    m_core->connected(1);
    m_core->connected(2);
    m_core->received(1, reg("А", "Первый", "1"));
    m_core->received(2, reg("Б", "Второй", "1"));
    QCOMPARE(messagesTo(2), QList<wire::Message>{wire::Wait{}});

    // A write at 50 000 ms counts as activity for the served pupil.
    m_clock = 50'000;
    m_core->written(1); // a slow network: some of the test file went out
    m_clock = 100'000;
    m_core->tick();
    // At 100 000 ms, 50 000 ms after the write, 1 keeps its slot.
    QCOMPARE(m_core->servingConnections(), QList<quint64>{1});

    // At 160 001 ms, 110 001 ms after the write, 1 has passed the limit. timeLimitsApplyPerSlot
    // shows where the limit lies: activity at 30 000 ms is still fine at 90 000 ms but lost at 90
    // 001 ms.
    m_clock = 160'001;
    m_core->tick();
    QCOMPARE(m_closed, QList<quint64>{1});
    // The log names the dropped pupil with the surname first.
    QVERIFY2(m_log.join(u'\n').contains(QStringLiteral("Первый А")), qPrintable(m_log.join(u'\n')));
    QCOMPARE(m_core->servingConnections(), QList<quint64>{2});
    QVERIFY(std::holds_alternative<wire::File>(messagesTo(2).value(0)));
}

void TstServing::silentUploaderLosesTheUploadSlot()
{
    serveWhole(1, "2");
    serveWhole(2, "2");
    messagesTo(2);
    // The header announces 100 bytes and only four follow, so 1 holds the upload slot.
    m_core->received(1, "file#А А.rst#100#x#part");
    QCOMPARE(m_core->uploadConnections(), QList<quint64>{1});
    m_clock = 20'000;
    // More bytes at 20 000 ms restart the count of silence.
    m_core->received(1, "more");
    m_clock = 49'000;
    // 29 000 ms after the last bytes, the slot is kept.
    m_core->tick();
    QVERIFY(m_closed.isEmpty());
    // 30 001 ms after the last bytes, the slot is lost, so the upload silence limit lies between
    // those two gaps.
    m_clock = 50'001;
    m_core->tick();
    QCOMPARE(m_closed, QList<quint64>{1});
    QVERIFY(m_core->uploadConnections().isEmpty());
    // With the slot freed, 2's whole upload is stored.
    m_core->received(2, wire::fileTransfer({QStringLiteral("Б Б.rst"), "100\r\n", {}}, true));
    QCOMPARE(messagesTo(2), QList<wire::Message>{wire::ResultStored{}});
}

// Whatever is sent to a connection that does not read stays in the server's memory: such a
// connection is sent no further file, no second copy of the test, and no more answers.
void TstServing::pupilThatDoesNotReadIsSentNoMore()
{
    // Acknowledges the test file without having read it.
    m_core->connected(1);
    m_core->received(1, reg("А", "А", "1"));
    // Reports more unread bytes than the core allows, as if the test file had not been read.
    m_unread[1] = ServingCore::kMaxUnreadBytes + 1;
    // This acknowledgement would send the first picture; instead the connection is closed.
    m_core->received(1, kAck);
    QCOMPARE(m_closed, QList<quint64>{1});
    QVERIFY(m_core->servingConnections().isEmpty());
    QCOMPARE(messagesTo(1).size(), 1); // the test file only

    // Served once, then registers again and again on the same connection.
    serveWhole(2, "2");
    messagesTo(2);
    const qsizetype logged = m_log.size();
    // Twenty registrations from a connection that has already been served.
    for (int i = 0; i < 20; ++i)
        m_core->received(2, reg("Б", "Б", "2"));
    QVERIFY(messagesTo(2).isEmpty());
    // Only one log line is written for all twenty.
    QCOMPARE(m_log.size(), logged + 1); // said once
    QVERIFY(m_core->servingConnections().isEmpty());

    // Queued, and sends registrations without reading the answers.
    serveWhole(3, "2");
    m_core->connected(4);
    // The slot left by 3 goes to 4, so 5 is queued when it registers.
    m_core->received(4, reg("Г", "Г", "1"));
    m_core->received(5, reg("В", "В", "1"));
    // 5 now reports too many unread bytes, so its next registration gets it closed.
    m_unread[5] = ServingCore::kMaxUnreadBytes + 1;
    m_core->received(5, reg("В", "В", "1"));
    QVERIFY(m_closed.contains(5));
    // The closed connection leaves the queue.
    QVERIFY(!m_core->queue().contains(5));
}

// Uploads that cannot be taken now are counted off as they come, never held: only uploads within the
// bound buffer a result.
void TstServing::refusedUploadsAreNotKept()
{
    remake(1, 1024 * 1024); // room for the small upload, not for the big one beside it
    serveWhole(1, "2");
    serveWhole(2, "2");
    messagesTo(1);
    messagesTo(2);
    // 3 MiB, three times the bound.
    const QByteArray big(3 * 1024 * 1024, 'x');
    const QByteArray header = "file#Б Б.rst#" + QByteArray::number(big.size()) + "#127.0.0.9#";
    // Ten bytes are announced and five sent, so 1 holds an upload slot and ten bytes count against
    // the bound.
    m_core->received(1, "file#А А.rst#10#x#12345"); // 1 holds the slot
    m_core->received(2, header);
    // The big upload arrives in 48 pieces of 64 KiB, while 1 still holds its slot.
    for (qsizetype at = 0; at < big.size(); at += 64 * 1024)
        m_core->received(2, big.mid(at, 64 * 1024));
    m_core->received(2, "complit&x&2/2&");
    // Once its bytes have gone by, 2 is told UploadRefused instead of ResultStored.
    QCOMPARE(messagesTo(2), QList<wire::Message>{wire::UploadRefused{}});
    QVERIFY(m_monitor.rowOf(2)->done); // what followed the skipped file was read as messages
    // The other five bytes complete 1's upload.
    m_core->received(1, "67890");
    QCOMPARE(messagesTo(1), QList<wire::Message>{wire::ResultStored{}});

    // A connection never served gets "errres&" once its upload has gone by, and nothing is kept.
    m_core->connected(3);
    // 3 never registered, and its whole 3 MiB upload arrives in one chunk.
    m_core->received(3, header + big);
    QVERIFY(std::holds_alternative<wire::ResultNotStored>(messagesTo(3).value(0)));
    // Pupils 1 and 2 share the name and class, so the record counting one test shows that only 1's
    // result was filed.
    QCOMPARE(IniSnapshot(m_root->filePath(QStringLiteral("Pupils/5А/Иван Петров.ppl")))
                 .value(QStringLiteral("15.03.07"), QStringLiteral("cntthm")),
             QStringLiteral("1")); // pupil 1's result alone
}

// Only the two bounds change. The clock, the buffers and the monitor stay as they are, so remaking
// right after init keeps them empty.
void TstServing::remake(int slotCount, qint64 uploadBytes)
{
    m_env.servingSlots = slotCount;
    m_env.uploadBytes = uploadBytes;
    m_core = std::make_unique<ServingCore>(m_env);
}

// Pupils register together; those beyond the slots wait and are served in the order they came,
// however the pupils being served finish. Each connection gets exactly its dialogue, byte for byte.
void TstServing::slotsServeInArrivalOrder_data()
{
    QTest::addColumn<int>("slotCount");
    QTest::addColumn<int>("pupils");
    QTest::newRow("one slot: one at a time") << 1 << 3;
    QTest::newRow("two slots, five pupils") << 2 << 5;
    QTest::newRow("three slots, seven pupils") << 3 << 7;
    QTest::newRow("a slot for everybody") << 4 << 4;
}

void TstServing::slotsServeInArrivalOrder()
{
    QFETCH(int, slotCount);
    QFETCH(int, pupils);
    remake(slotCount);
    // The first loaded test has variant 1 and three pictures, which matches the registrations
    // below.
    const LoadedTest &test = m_tests.entries().first();
    // The exact bytes each served pupil must get: the test file with its header, each resource
    // with its header in the order test.resources lists them, and then the test header.
    QByteArray dialogue =
        wire::fileHeader(test.fileName(), QFileInfo(test.path).size()) + textfile::readBytes(test.path);
    for (const QString &name : test.resources) {
        const QByteArray bytes = textfile::readBytes(QDir(test.resourceFolder()).filePath(name));
        dialogue += wire::fileHeader(name, bytes.size()) + bytes;
    }
    dialogue += wire::testHeader(test.header);

    for (quint64 c = 1; c <= quint64(pupils); ++c) {
        m_core->connected(c);
        m_core->received(c, reg("Ученик", "Номер", "1"));
    }
    // Right after the registrations, one connection is served per slot, up to the number of
    // pupils.
    QList<quint64> started = m_core->servingConnections();
    QCOMPARE(started.size(), std::min(slotCount, pupils));
    // Only the pupils beyond the slot count got Wait first.
    for (quint64 c = 1; c <= quint64(pupils); ++c)
        QCOMPARE(m_sent.value(c).startsWith(wire::wait()), c > quint64(slotCount));

    // Rounds in which every pupil being served acknowledges once, the newest first, so later pupils
    // finish before earlier ones whenever they can.
    while (!m_core->servingConnections().isEmpty()) {
        QList<quint64> serving = m_core->servingConnections();
        QVERIFY(serving.size() <= slotCount);
        std::reverse(serving.begin(), serving.end());
        // started picks up each connection when a slot first takes it, so its order is the order
        // in which service began.
        for (const quint64 c : serving) {
            m_core->received(c, kAck);
            for (const quint64 now : m_core->servingConnections())
                if (!started.contains(now))
                    started.append(now);
        }
    }
    QList<quint64> arrival;
    for (quint64 c = 1; c <= quint64(pupils); ++c)
        arrival.append(c);
    // However the served pupils finish, service began in arrival order.
    QCOMPARE(started, arrival);
    for (quint64 c = 1; c <= quint64(pupils); ++c) {
        // A waiting pupil receives Wait followed by the dialogue; any other pupil receives the
        // dialogue alone.
        QCOMPARE(m_sent.value(c), (c > quint64(slotCount) ? wire::wait() : QByteArray()) + dialogue);
        // Each connection's own progress texts, picked out by their prefix, run 0/0, 33%, 66%,
        // 100%, 0/0, just as with one slot.
        QCOMPARE(m_monitor.progressSeen.filter(QRegularExpression(QStringLiteral("^%1:").arg(c))),
                 (QStringList{QStringLiteral("%1:0/0").arg(c), QStringLiteral("%1:33%").arg(c),
                              QStringLiteral("%1:66%").arg(c), QStringLiteral("%1:100%").arg(c),
                              QStringLiteral("%1:0/0").arg(c)}));
    }
    // One row for each pupil, and no connection closed.
    QCOMPARE(m_monitor.rows.size(), pupils);
    QVERIFY(m_closed.isEmpty());
}

// A pupil who takes nothing keeps its own slot only: the class goes past it through the others.
void TstServing::slowPupilHoldsOnlyItsOwnSlot()
{
    // Two slots. 1 asks for variant 1 and never acknowledges; 2 to 4 ask for variant 2, which has
    // no pictures.
    remake(2);
    m_core->connected(1);
    m_core->received(1, reg("Медленный", "Первый", "1"));
    for (quint64 c = 2; c <= 4; ++c) {
        m_core->connected(c);
        m_core->received(c, reg("Ученик", "Номер", "2"));
    }
    QCOMPARE(m_core->servingConnections(), (QList<quint64>{1, 2}));
    QCOMPARE(m_core->queue(), (QList<quint64>{3, 4}));
    QCOMPARE(messagesTo(3), QList<wire::Message>{wire::Wait{}});
    m_core->received(2, kAck); // no resources: header at once, and 3 is served without a word from it
    QCOMPARE(m_core->servingConnections(), (QList<quint64>{1, 3}));
    QVERIFY(std::holds_alternative<wire::File>(messagesTo(3).value(0)));
    m_core->received(3, kAck);
    QCOMPARE(m_core->servingConnections(), (QList<quint64>{1, 4}));
    m_core->received(4, kAck);
    // 4 has its header, and 1 alone still holds a slot.
    QCOMPARE(m_core->servingConnections(), QList<quint64>{1});
    QVERIFY(std::holds_alternative<wire::TestHeader>(messagesTo(4).last()));
    QCOMPARE(messagesTo(1).size(), 1); // still its test file alone
    // A slot freed by leaving is filled from the queue as one freed by finishing.
    m_core->connected(5);
    m_core->received(5, reg("Ученик", "Пятый", "2"));
    m_core->connected(6);
    m_core->received(6, reg("Ученик", "Шестой", "2"));
    QCOMPARE(messagesTo(6), QList<wire::Message>{wire::Wait{}});
    // 5 took the free slot when it registered; losing 1 lets the queued 6 in.
    m_core->disconnected(1);
    QCOMPARE(m_core->servingConnections(), (QList<quint64>{5, 6}));
}

void TstServing::timeLimitsApplyPerSlot()
{
    remake(2);
    for (quint64 c = 1; c <= 3; ++c) {
        m_core->connected(c);
        // The surnames are 1, 2 and 3. With two slots, 3 waits.
        m_core->received(c, reg("Ученик", QString::number(c).toUtf8().constData(), "1"));
    }
    m_clock = 30'000;
    m_core->received(2, kAck); // 2 moves on, 1 does not
    m_clock = 60'001;
    // At 60 001 ms, 1 has been silent past the limit, and the queued 3 takes its slot.
    m_core->tick();
    QCOMPARE(m_closed, QList<quint64>{1});
    QCOMPARE(m_core->servingConnections(), (QList<quint64>{2, 3}));
    m_clock = 90'000;
    // 2 last moved at 30 000 ms, so it still holds its slot at 90 000 ms.
    m_core->tick();
    QCOMPARE(m_closed, QList<quint64>{1});
    m_clock = 90'001;
    // At 90 001 ms, 60 001 ms since 2 last moved, 2 is closed.
    m_core->tick();
    QCOMPARE(m_closed, (QList<quint64>{1, 2}));
    QCOMPARE(m_core->servingConnections(), QList<quint64>{3}); // its own time runs from 60 s
    // The log names 2 with the surname first.
    QVERIFY2(m_log.join(u'\n').contains(QStringLiteral("2 Ученик")), qPrintable(m_log.join(u'\n')));
}

// Results arriving together, in pieces that interleave, each go into their own pupil's record.
void TstServing::uploadsComeInSideBySide()
{
    for (quint64 c = 1; c <= 3; ++c)
        serveWhole(c, "2", "Иван", "Петров", c == 1 ? "5А" : c == 2 ? "5Б" : "5В");
    QList<QByteArray> transfers;
    for (quint64 c = 1; c <= 3; ++c) {
        messagesTo(c);
        // The percentages 10, 20 and 30 all have two digits, and the names and addresses are
        // equal, so the three transfers have one length and the loop below steps by the first
        // one's size.
        transfers.append(wire::fileTransfer({QStringLiteral("Петров Иван.rst"),
                                             QByteArray::number(c * 10) + "\r\n№1&x\r\n1;" + QByteArray(50, 'a' + c),
                                             QStringLiteral("127.0.0.9")},
                                            true));
    }
    // Seven bytes from each connection in turn, so the pieces of the three uploads interleave.
    for (qsizetype at = 0; at < transfers[0].size(); at += 7) {
        for (quint64 c = 1; c <= 3; ++c)
            m_core->received(c, transfers[c - 1].mid(at, 7));
        // When 35 bytes of each have arrived, all three are expected to hold upload slots at once.
        if (at == 28)
            QCOMPARE(m_core->uploadConnections(), (QList<quint64>{1, 2, 3}));
    }
    // Every upload has completed, and no slot is held.
    QVERIFY(m_core->uploadConnections().isEmpty());
    for (quint64 c = 1; c <= 3; ++c)
        QCOMPARE(messagesTo(c), QList<wire::Message>{wire::ResultStored{}});
    const char *classes[] = {"5А", "5Б", "5В"};
    for (int c = 1; c <= 3; ++c) {
        const QStringList lines = recordLines(QString::fromUtf8(classes[c - 1]) + QStringLiteral("/Иван Петров.ppl"));
        QVERIFY2(lines.contains(QStringLiteral("true1=%1").arg(c * 10)), qPrintable(lines.join(u'\n')));
        // Each answer line carries 50 copies of a letter set by its connection: b, c or d.
        QVERIFY(lines.contains(QStringLiteral("1;") + QString(50, QChar(u'a' + c))));
    }
}

// Uploads wait only when the sizes announced together would pass the bound; one alone is always taken.
void TstServing::uploadsWaitOnlyAtTheBound()
{
    // One serving slot, and a 100-byte bound on the sizes announced together.
    remake(1, 100);
    for (quint64 c = 1; c <= 4; ++c) {
        serveWhole(c, "2", "Иван", QString::number(c).toUtf8().constData());
        messagesTo(c);
    }
    // Builds a header only; each call adds its own data after it.
    const auto announce = [](int size) { return "file#x.rst#" + QByteArray::number(size) + "#127.0.0.9#"; };
    // 80 bytes are announced and one sent, so 1 holds 80 of the 100.
    m_core->received(1, announce(80) + "1");
    m_core->received(2, announce(30) + QByteArray(30, '2')); // 110 in all: refused once it has gone by
    QCOMPARE(messagesTo(2), QList<wire::Message>{wire::UploadRefused{}});
    m_core->received(3, announce(20) + "3"); // 100: taken beside 1
    QCOMPARE(m_core->uploadConnections(), (QList<quint64>{1, 3}));
    // The rest of each upload arrives, which frees both slots.
    m_core->received(1, QByteArray(79, '1'));
    m_core->received(3, QByteArray(19, '3'));
    QCOMPARE(messagesTo(1), QList<wire::Message>{wire::ResultStored{}});
    QCOMPARE(messagesTo(3), QList<wire::Message>{wire::ResultStored{}});
    // With no upload open, 2's 30 bytes fit, and the same announcement is now stored.
    m_core->received(2, announce(30) + QByteArray(30, '2'));
    QCOMPARE(messagesTo(2), QList<wire::Message>{wire::ResultStored{}});
    m_core->received(4, announce(500) + QByteArray(500, '4')); // over the bound, but alone
    QCOMPARE(messagesTo(4), QList<wire::Message>{wire::ResultStored{}});
    QVERIFY(m_core->uploadConnections().isEmpty());
}

void TstServing::servingSlotsSetting_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("slotCount");
    QTest::addColumn<bool>("logged");
    // A missing setting gives the default without a log line.
    QTest::newRow("missing") << QByteArray("[server]\r\nport=1001\r\n") << config::RootConfig::kDefaultServingSlots
                             << false;
    QTest::newRow("one at a time") << QByteArray("[server]\r\nslots=1\r\n") << 1 << false;
    // Spaces around the number are accepted.
    QTest::newRow("a class") << QByteArray("[server]\r\nslots= 30 \r\n") << 30 << false;
    // 0, 1001 and a word fall back to the default with a log line that names slots; 1 and 30 are
    // taken as they are.
    QTest::newRow("zero") << QByteArray("[server]\r\nslots=0\r\n") << config::RootConfig::kDefaultServingSlots << true;
    QTest::newRow("too many") << QByteArray("[server]\r\nslots=1001\r\n") << config::RootConfig::kDefaultServingSlots
                              << true;
    QTest::newRow("no number") << QByteArray("[server]\r\nslots=all\r\n") << config::RootConfig::kDefaultServingSlots
                               << true;
}

void TstServing::servingSlotsSetting()
{
    QFETCH(QByteArray, ini);
    QFETCH(int, slotCount);
    QFETCH(bool, logged);
    textfile::writeBytes(m_root->filePath(QStringLiteral("config.ini")), ini);
    QStringList log;
    ServingEnvironment env;
    env.log = [&](const QString &line) { log << line; };
    // Reads config.ini in the root into env; only servingSlots and the log are checked.
    readServingLimits(env, config::RootConfig(m_root->path()));
    QCOMPARE(env.servingSlots, slotCount);
    QCOMPARE(!log.isEmpty(), logged);
    if (logged)
        QVERIFY2(log.first().contains(QStringLiteral("slots")), qPrintable(log.first()));
}

void TstServing::lostConnectionIsLoggedByName_data()
{
    QTest::addColumn<int>("stage"); // 0 being served, 1 testing, 2 uploading, 3 result stored, 4 queued
    QTest::newRow("being served") << 0;
    QTest::newRow("testing") << 1;
    QTest::newRow("uploading") << 2;
    QTest::newRow("after the result was stored") << 3;
    QTest::newRow("waiting in the queue") << 4;
}

void TstServing::lostConnectionIsLoggedByName()
{
    QFETCH(int, stage);
    // Pupil 2 has finished, so 1 is served when it registers and 3 is queued.
    if (stage == 4)
        serveWhole(2, "1", "Анна", "Сидорова");
    m_core->connected(1);
    m_core->received(1, reg("Иван", "Петров", "1"));
    if (stage == 4) {
        m_core->connected(3);
        m_core->received(3, reg("Олег", "Смирнов", "1"));
        // The loss of a queued connection is not reported to the monitor.
        m_core->disconnected(3);
        QVERIFY(m_monitor.ended.isEmpty());
        return;
    }
    // Acknowledge until the header is out, so 1 is taking its test.
    if (stage >= 1)
        while (m_core->servingConnections().contains(1))
            m_core->received(1, kAck);
    if (stage == 2)
        m_core->received(1, "file#Петров Иван.rst#100#x#12");
    if (stage == 3)
        m_core->received(1, wire::fileTransfer({QStringLiteral("Петров Иван.rst"), "100\r\n", {}}, true));
    // Only the lines written by the disconnect are compared.
    m_log.clear();
    m_core->disconnected(1);
    // Once its result is stored, the lost connection is neither reported nor logged.
    if (stage == 3) {
        QVERIFY(m_monitor.ended.isEmpty());
        QVERIFY(m_log.isEmpty());
        return;
    }
    QCOMPARE(m_monitor.ended, QList<quint64>{1});
    QCOMPARE(m_log, QStringList{QStringLiteral("Соединение с участником прервано: Петров Иван")});
    // Neither a serving slot nor an upload slot is left held.
    QVERIFY(m_core->servingConnections().isEmpty() && m_core->uploadConnections().isEmpty());
}

void TstServing::resultSentAgainIsFiledOnce_data()
{
    QTest::addColumn<bool>("restart");       // the server is started again between the two
    QTest::addColumn<bool>("answeredAgain"); // a real second sitting: questions answered on the new connection
    QTest::addColumn<QByteArray>("second");  // the bytes sent the second time
    // The same bytes that connection 1 uploads first in the test function.
    const QByteArray result = "67\r\n№1\r\n";
    QTest::newRow("sent again") << false << false << result;
    QTest::newRow("sent again to a restarted server") << true << false << result;
    QTest::newRow("a second sitting with the same answers") << false << true << result;
    // A different result on the same registration.
    QTest::newRow("other bytes") << false << false << QByteArray("33\r\n№1\r\n");
}

// A result whose "stored" was lost comes again from the same registration on a new connection: it is
// answered "stored" and not filed again. A sitting of its own is always filed.
void TstServing::resultSentAgainIsFiledOnce()
{
    QFETCH(bool, restart);
    QFETCH(bool, answeredAgain);
    QFETCH(QByteArray, second);
    // Sends a whole upload under the default pupil's label and returns what the core answered.
    const auto upload = [&](quint64 c, const QByteArray &bytes) {
        m_core->received(c, wire::fileTransfer({QStringLiteral("Петров Иван.rst"), bytes, {}}, true));
        return messagesTo(c);
    };
    serveWhole(1, "1");
    // Two reports in one chunk; the second one marks the row done.
    m_core->received(1, "complit&x&1/3&complit&x&3/3&");
    messagesTo(1);
    // The first result is stored on connection 1 before that connection ends.
    QCOMPARE(upload(1, "67\r\n№1\r\n"), QList<wire::Message>{wire::ResultStored{}});
    m_core->disconnected(1);
    // A new core on the same environment and root, which the restart row uses.
    if (restart)
        m_core = std::make_unique<ServingCore>(m_env); // the same root: the server started again

    // A new connection with the same registration as the first.
    serveWhole(2, "1");
    if (answeredAgain)
        m_core->received(2, "complit&x&3/3&"); // one question answered, on a one-question test as on any
    // Without a new report, the new row is not done.
    QCOMPARE(m_monitor.rowOf(2)->done, answeredAgain);
    messagesTo(2);
    m_log.clear();
    // Every case is answered ResultStored.
    QCOMPARE(upload(2, second), QList<wire::Message>{wire::ResultStored{}});
    // again holds when there are no fresh answers and the second upload also starts with 67, the
    // case the core is expected to treat as the first result sent again.
    const bool again = !answeredAgain && second.startsWith("67");
    // The row ends done in every case.
    QVERIFY(m_monitor.rowOf(2)->done);
    QCOMPARE(m_log.contains(QStringLiteral("Результат получен повторно, он уже сохранён: Петров Иван")), again);
    const QStringList lines = recordLines(QStringLiteral("5А/Иван Петров.ppl"));
    QVERIFY2(lines.contains(QStringLiteral("true1=67")), qPrintable(lines.join(u'\n')));
    // Filing a second time shows as true2 with the second upload's percentage, 67 or 33; a repeat
    // adds no true2.
    QCOMPARE(lines.contains(QStringLiteral("true2=") + QString::fromLatin1(second.left(2))), !again);
    // No receipt files are left in the spool folder.
    QCOMPARE(QDir(m_root->filePath(QStringLiteral("Spool"))).entryList({QStringLiteral("*.receipt")}).size(), 0);
}

QTEST_GUILESS_MAIN(TstServing)
#include "tst_serving.moc"
