// The whole road through the real headless server: a pupil over 127.0.0.1 from registration to the
// filed record, and the command line's errors and stop signal.
#include "shared/cp1251.h"
#include "shared/markscale.h"
#include "shared/testfile.h"
#include "shared/textfile.h"
#include "shared/wire.h"

#include "../support/headless.h"

#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <array>
#include <csignal>

// Each test runs the real server binary as a child process with a fresh root, talks to it over
// local sockets as pupils would, and reads its standard output as the log. No test reuses a
// process: start replaces any earlier one and cleanup kills whatever is still running.
class TstHeadless : public QObject
{
    Q_OBJECT

private slots:
    // Builds a store the server can load: one test of three question texts with cntV=3 in its
    // <Conf> section, a resources folder holding one 5000-byte resource "f 1.gif", and empty
    // Quirnel and Pupils folders.
    void init();
    void cleanup();
    void pupilIsServedAndFiled();
    void missingTestExitsWithTwo_data();
    void missingTestExitsWithTwo();
    void unusableSettingsAreReportedAndDefaultsTaken();
    void severalPupilsServedAtOnce();

private:
    // Returns only whether the process started; callers still wait for the "Сервер открыт" line
    // before they connect.
    bool start(const QStringList &extra);
    // Each call returns every line seen since the test began, because readAllStandardOutput drains
    // the pipe and m_out keeps what earlier calls read.
    QStringList output();
    // Returns what arrived within 10 s, so it can give fewer messages than count, or more when one
    // read yields several.
    QList<wire::Message> awaitMessages(QTcpSocket &socket, wire::Receiver &receiver, int count);

    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<QProcess> m_server;
    quint16 m_port = 0;
    QByteArray m_out;
};

void TstHeadless::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    const QString root = m_root->path();
    QVERIFY(QDir(root).mkpath(QStringLiteral("Tests/Информатика&&Основы HTML(1).files")));
    QVERIFY(QDir(root).mkpath(QStringLiteral("Quirnel")));
    QVERIFY(QDir(root).mkpath(QStringLiteral("Pupils")));
    TTest t;
    for (int n = 1; n <= 3; ++n)
        t.WriteQuestionText(n, {QStringLiteral("<P>%1</P>").arg(n)});
    t.WriteIntKey(QStringLiteral("<Conf>"), QStringLiteral("cntV"), 3);
    testfile::save(m_root->filePath(QStringLiteral("Tests/Информатика&&Основы HTML(1).tst")), t);
    textfile::writeBytes(m_root->filePath(QStringLiteral("Tests/Информатика&&Основы HTML(1).files/f 1.gif")),
                         QByteArray(5000, 'g'));
    // Cleared so output parsing never sees lines from the previous test's server.
    m_out.clear();
}

void TstHeadless::cleanup()
{
    if (m_server && m_server->state() != QProcess::NotRunning) {
        m_server->kill();
        // Waiting after the kill lets the process end before the QProcess object goes away.
        m_server->waitForFinished();
    }
    m_server.reset();
}

bool TstHeadless::start(const QStringList &extra)
{
    m_server = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    // Both are taken out of the inherited environment, so the server gets no display settings from
    // the machine running the tests.
    env.remove(QStringLiteral("QT_QPA_PLATFORM")); // no display is needed at all
    m_server->setProcessEnvironment(env);
    // Port 0 lets the system pick a free port. The extra arguments come after the fixed ones, so a
    // test's own --port follows the --port 0 given here.
    m_server->start(QStringLiteral(TAVOLT_PATH),
                    QStringList{QStringLiteral("--headless"), QStringLiteral("--root"), m_root->path(),
                                QStringLiteral("--port"), QStringLiteral("0")} +
                        extra);
    return m_server->waitForStarted();
}

QStringList TstHeadless::output()
{
    m_out += m_server->readAllStandardOutput();
    // The whole buffer is split again on every call. SkipEmptyParts drops the empty piece after
    // the final newline.
    return QString::fromUtf8(m_out).split(u'\n', Qt::SkipEmptyParts);
}

QList<wire::Message> TstHeadless::awaitMessages(QTcpSocket &socket, wire::Receiver &receiver, int count)
{
    QList<wire::Message> got;
    QElapsedTimer clock;
    clock.start();
    while (got.size() < count && clock.elapsed() < 10000) {
        // The 200 ms wait only happens when nothing is buffered, and it is short so the 10 s clock
        // is checked often.
        if (!socket.bytesAvailable())
            socket.waitForReadyRead(200);
        // The receiver keeps any partial message between calls and returns only the messages it
        // has completed.
        for (const auto &e : receiver.feed(socket.readAll()))
            got.append(*e.message);
    }
    return got;
}

void TstHeadless::pupilIsServedAndFiled()
{
    // --minutes sets the time later checked in the test header; --load names the test without its
    // .tst extension.
    QVERIFY(start({QStringLiteral("--minutes"), QStringLiteral("2"), QStringLiteral("--load"),
                   QStringLiteral("Информатика&&Основы HTML(1)")}));
    QTRY_VERIFY_WITH_TIMEOUT(output().join(u'\n').contains(QStringLiteral("Сервер открыт")), 10000);
    // Started on port 0: the line names the port it took.
    m_port = testserver::Headless::openedPort(output().join(u'\n'));
    QVERIFY(m_port != 0);
    // The load line splits the name "Информатика&&Основы HTML(1)" into subject, topic and variant.
    QTRY_VERIFY_WITH_TIMEOUT(
        output().contains(QStringLiteral("Тест загружен -> Предмет: Информатика, Тема: Основы HTML, Вариант: 1;")),
        5000);

    QTcpSocket pupil;
    pupil.connectToHost(QHostAddress::LocalHost, m_port);
    QVERIFY(pupil.waitForConnected(5000));
    wire::Receiver receiver(wire::Side::Client);
    // The class is sent as " 5А " with blanks, and the record is expected under Pupils/5А, so the
    // server must trim it.
    pupil.write(wire::registration({QStringLiteral("Иван"), QStringLiteral("Петров"), QStringLiteral("1"),
                                    QStringLiteral(" 5А "), QStringLiteral("127.0.0.1")}));
    // The server sends the test file first, then the resource. It sends each one only after the
    // previous one is acknowledged, which is why an ack follows every message awaited here.
    for (const char *expected : {"Информатика&&Основы HTML(1).tst", "f 1.gif"}) {
        const QList<wire::Message> got = awaitMessages(pupil, receiver, 1);
        QCOMPARE(got.size(), 1);
        QCOMPARE(std::get<wire::File>(got[0]).name, QString::fromUtf8(expected));
        pupil.write(wire::fileReceived(QStringLiteral("127.0.0.1")));
    }
    const QList<wire::Message> header = awaitMessages(pupil, receiver, 1);
    QCOMPARE(header.size(), 1);
    QCOMPARE(std::get<wire::TestHeader>(header[0]).minutes, 2);
    QCOMPARE(std::get<wire::TestHeader>(header[0]).bounds, (QList<int>{20, 40, 60, 80, 100}));

    pupil.write(wire::logLine(QStringLiteral("Тест принят! Ученик -> Петров Иван;")));
    pupil.write(wire::progress(QStringLiteral("127.0.0.1"), 3, 3));
    // The result is CP1251 text. Its first line is the percentage (67), followed by the
    // per-question lines and the answer lines.
    const QByteArray result =
        cp1251::encode(QStringLiteral("67\r\n№1&100% - верно\r\n№2&100% - верно\r\n№3&Правильный ответ отсутствует!\r\n"
                                      "1;1. a - верно;\r\n2;x;y;\r\n3;ПРИМЕР\r\n"));
    pupil.write(wire::fileTransfer({QStringLiteral("Петров Иван.rst"), result, QStringLiteral("127.0.0.1")}, true));
    const QList<wire::Message> stored = awaitMessages(pupil, receiver, 1);
    QCOMPARE(stored, QList<wire::Message>{wire::ResultStored{}});

    const QString record = m_root->filePath(QStringLiteral("Pupils/5А/Иван Петров.ppl"));
    // The record appears only once the server's filing has run, so it is polled. On a timeout the
    // server log is printed.
    QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(record), qPrintable(output().join(u'\n')), 5000);
    const QStringList lines = textfile::readLines(record);
    // The receipt id differs on each run, so only the key is checked.
    QVERIFY(lines.value(1).startsWith(QStringLiteral("receipts=")));
    QCOMPARE(lines.mid(2, 6),
             (QStringList{QStringLiteral("cntthm=1"), QStringLiteral("thema1=Информатика->Основы HTML"),
                          QStringLiteral("var1=1"), QStringLiteral("nftest1=Информатика&&Основы HTML(1).tst"),
                          QStringLiteral("true1=67"), QStringLiteral("ball1=4")}));
    // 1 + 7 + 1 + 6 = 15 lines: the date section header, seven keys from receipts= to ball1=, one
    // more header, and six lines, as many as the result has after its percentage line.
    QCOMPARE(lines.size(), 1 + 7 + 1 + 6);
    QTRY_VERIFY_WITH_TIMEOUT(output().contains(QStringLiteral("Тест принят! Ученик -> Петров Иван;")), 5000);

    ::kill(pid_t(m_server->processId()), SIGTERM);
    QVERIFY(m_server->waitForFinished(5000));
    QCOMPARE(m_server->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_server->exitCode(), 0);
}

void TstHeadless::missingTestExitsWithTwo_data()
{
    QTest::addColumn<QStringList>("arguments");
    // A test name that has no file in Tests.
    QTest::newRow("missing test") << QStringList{QStringLiteral("--load"), QStringLiteral("Нет такого(1)")};
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--colour")};
    QTest::newRow("port not a number") << QStringList{QStringLiteral("--port"), QStringLiteral("abc")};
}

void TstHeadless::missingTestExitsWithTwo()
{
    QFETCH(QStringList, arguments);
    // The process does start; the error only shows once it has parsed its arguments, so the test
    // waits for it to exit.
    QVERIFY(start(arguments));
    QVERIFY(m_server->waitForFinished(10000));
    QCOMPARE(m_server->exitCode(), 2);
    QVERIFY(!m_server->readAllStandardError().isEmpty());
}

// A mark scale with bounds missing (they default to 120, 140) or a time limit out of range is an
// error in the log, and the server serves with the defaults instead of stopping.
void TstHeadless::unusableSettingsAreReportedAndDefaultsTaken()
{
    // [ball] gives a count but no bounds, and [server] asks for a one-second timeout.
    textfile::writeLines(
        m_root->filePath(QStringLiteral("config.ini")),
        {QStringLiteral("[ball]"), QStringLiteral("count=7"), QStringLiteral("[server]"), QStringLiteral("timeout=1")});
    QVERIFY(start({QStringLiteral("--load"), QStringLiteral("Информатика&&Основы HTML(1)")}));
    QTRY_VERIFY_WITH_TIMEOUT(output().join(u'\n').contains(QStringLiteral("Сервер открыт")), 10000);
    // Started on port 0: the line names the port it took.
    m_port = testserver::Headless::openedPort(output().join(u'\n'));
    QVERIFY(m_port != 0);
    const QString log = output().join(u'\n');
    QVERIFY2(log.contains(QStringLiteral("Граница оценки 120 вне пределов 0..100")), qPrintable(log));
    QVERIFY(log.contains(QStringLiteral("Используется шкала по умолчанию")));
    QVERIFY(log.contains(QStringLiteral("Время ожидания 1 с вне допустимых пределов")));

    QTcpSocket pupil;
    wire::Receiver receiver(wire::Side::Client);
    pupil.connectToHost(QHostAddress::LocalHost, m_port);
    QVERIFY(pupil.waitForConnected(5000));
    pupil.write(wire::registration({QStringLiteral("Иван"), QStringLiteral("Петров"), QStringLiteral("1"),
                                    QStringLiteral("5А"), QStringLiteral("127.0.0.1")}));
    QList<wire::Message> got = awaitMessages(pupil, receiver, 1);
    // The number of resource files is not fixed here, so every File is acknowledged until
    // something else arrives or nothing comes at all.
    while (!got.isEmpty() && std::holds_alternative<wire::File>(got.last())) {
        pupil.write(wire::fileReceived(QStringLiteral("127.0.0.1")));
        got = awaitMessages(pupil, receiver, 1);
    }
    QCOMPARE(got.size(), 1);
    // The header carries the default scale, showing the unusable [ball] section was dropped rather
    // than partly used.
    QCOMPARE(std::get<wire::TestHeader>(got[0]).bounds, MarkScale::defaultScale().bounds);
}

// Five real pupils over 127.0.0.1 with three slots: three have their test file before anybody has
// acknowledged anything, two wait and are served in turn without a new message; all download side by
// side, acknowledging in turn, and every byte each one gets is the dialogue of one pupil alone.
void TstHeadless::severalPupilsServedAtOnce()
{
    textfile::writeLines(m_root->filePath(QStringLiteral("config.ini")),
                         {QStringLiteral("[server]"), QStringLiteral("slots=3")});
    const QString resources = m_root->filePath(QStringLiteral("Tests/Информатика&&Основы HTML(1).files/"));
    // Adds resources of 140 000, 210 000 and 280 000 bytes. Each byte depends on its position and
    // on k (for k = 2: 2, 33, 64, …), so a byte that lands in the wrong stream or place changes
    // the content.
    for (int k = 2; k <= 4; ++k) {
        QByteArray bytes(70'000 * k, Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 31 + k) % 251);
        textfile::writeBytes(resources + QStringLiteral("f %1.gif").arg(k), bytes);
    }
    QVERIFY(start({QStringLiteral("--load"), QStringLiteral("Информатика&&Основы HTML(1)")}));
    QTRY_VERIFY_WITH_TIMEOUT(output().join(u'\n').contains(QStringLiteral("Сервер открыт")), 10000);
    m_port = testserver::Headless::openedPort(output().join(u'\n'));
    QVERIFY(m_port != 0);

    constexpr int kPupils = 5;
    struct Pupil
    {
        QTcpSocket socket;
        wire::Receiver receiver{wire::Side::Client};
        // Every byte received, kept for the exact comparison at the end.
        QByteArray raw;
        QList<wire::Message> got;
        // Set when the receiver reports anything other than a complete message.
        bool undecodable = false;
        bool stored = false;
    };
    std::array<Pupil, kPupils> pupils;
    const QString address = QStringLiteral("127.0.0.1");
    // Reads whatever each connected socket holds without waiting and hands it to that pupil's own
    // receiver.
    const auto pump = [&] {
        for (Pupil &p : pupils) {
            if (p.socket.state() != QAbstractSocket::ConnectedState)
                continue;
            const QByteArray bytes = p.socket.readAll();
            p.raw += bytes;
            for (const auto &e : p.receiver.feed(bytes)) {
                if (e.kind == wire::Receiver::Event::Kind::Message)
                    p.got.append(*e.message);
                else
                    p.undecodable = true;
            }
        }
    };
    for (int i = 0; i < kPupils; ++i) {
        pupils[i].socket.connectToHost(QHostAddress::LocalHost, m_port);
        QVERIFY(pupils[i].socket.waitForConnected(5000));
        pupils[i].socket.write(wire::registration({QStringLiteral("Ученик"), QStringLiteral("Номер%1").arg(i + 1),
                                                   QStringLiteral("1"), QStringLiteral("5А"), address}));
        // The registration is pushed out before the test waits for the answer.
        QVERIFY(pupils[i].socket.waitForBytesWritten(5000));
        // In this order at the server too: the next registers once this one has its answer.
        QTRY_VERIFY_WITH_TIMEOUT((pump(), !pupils[i].got.isEmpty()), 10000);
    }
    // Nobody has acknowledged anything yet: three are being sent their test, two wait.
    for (int i = 0; i < kPupils; ++i) {
        QVERIFY(!pupils[i].got.isEmpty());
        // The first three registered hold the slots; pupils 4 and 5 have exactly one Wait and
        // nothing more.
        if (i < 3)
            QCOMPARE(std::get<wire::File>(pupils[i].got[0]).name, QStringLiteral("Информатика&&Основы HTML(1).tst"));
        else
            QCOMPARE(pupils[i].got, QList<wire::Message>{wire::Wait{}});
    }

    // Each pupil acknowledges what it has, in turn, until all have their test and have sent a result.
    QElapsedTimer clock;
    clock.start();
    // How many of each pupil's messages have been answered, so that across passes every message is
    // answered exactly once.
    std::array<qsizetype, kPupils> handled{};
    bool allStored = false;
    while (!allStored && clock.elapsed() < 30000) {
        allStored = true;
        for (int i = 0; i < kPupils; ++i) {
            Pupil &p = pupils[i];
            // The short wait keeps each pass quick. pump reads all five sockets, so the others do
            // not starve.
            p.socket.waitForReadyRead(5);
            pump();
            for (; handled[i] < p.got.size(); ++handled[i]) {
                const wire::Message &m = p.got[handled[i]];
                // An ack for each file; after the header, a result of "20·i" (pupil 3 sends
                // "60\r\n"), which reappears as true1 in that pupil's record.
                if (std::holds_alternative<wire::File>(m))
                    p.socket.write(wire::fileReceived(address));
                else if (std::holds_alternative<wire::TestHeader>(m))
                    p.socket.write(wire::fileTransfer(
                        {QStringLiteral("Номер%1 Ученик.rst").arg(i + 1), QByteArray::number(20 * i) + "\r\n", address},
                        true));
                else if (std::holds_alternative<wire::ResultStored>(m))
                    p.stored = true;
            }
            // True only when every pupil in this pass has been told its result is stored.
            allStored = allStored && p.stored;
        }
    }

    const QString test = m_root->filePath(QStringLiteral("Tests/Информатика&&Основы HTML(1).tst"));
    // The stream each pupil must have got: the test file with its header, then the resources, then
    // the test header and the stored reply.
    QByteArray dialogue =
        wire::fileHeader(QFileInfo(test).fileName(), QFileInfo(test).size()) + textfile::readBytes(test);
    // Resources come in the server's listing order: it is taken from the first pupil's files.
    QStringList names;
    // The order is taken from pupil 0. Every pupil is compared against the same stream, so all
    // must get the same order.
    for (const wire::Message &m : pupils[0].got)
        if (const auto *f = std::get_if<wire::File>(&m))
            names.append(f->name);
    // The test file plus "f 1.gif" from init and the three added here.
    QCOMPARE(names.size(), 5);
    // mid(1) skips the test file, which is already in the dialogue.
    for (const QString &name : names.mid(1)) {
        const QByteArray bytes = textfile::readBytes(resources + name);
        dialogue += wire::fileHeader(name, bytes.size()) + bytes;
    }
    wire::TestHeader header;
    header.bounds = MarkScale::defaultScale().bounds;
    header.title = QStringLiteral("Тема: Основы HTML, 1В; Предмет: Информатика");
    dialogue += wire::testHeader(header) + wire::resultStored();
    for (int i = 0; i < kPupils; ++i) {
        QVERIFY2(pupils[i].stored, qPrintable(output().join(u'\n')));
        QVERIFY(!pupils[i].undecodable);
        // Pupils 4 and 5 get a Wait first. Everything else must match byte for byte, so no byte
        // meant for another pupil can be in a stream.
        QCOMPARE(pupils[i].raw, (i < 3 ? QByteArray() : wire::wait()) + dialogue);
    }
    for (int i = 0; i < kPupils; ++i) {
        const QString record = m_root->filePath(QStringLiteral("Pupils/5А/Ученик Номер%1.ppl").arg(i + 1));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 5000);
        // Pupil i's record holds the percentage it sent, e.g. true1=0 for Номер1 and true1=80 for
        // Номер5.
        QVERIFY(textfile::readLines(record).contains(QStringLiteral("true1=%1").arg(20 * i)));
    }
}

// The server is a separate process, so the tests themselves need no GUI application.
QTEST_GUILESS_MAIN(TstHeadless)
#include "tst_headless.moc"
