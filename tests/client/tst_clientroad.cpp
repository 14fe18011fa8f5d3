// The pupil's whole road against the real headless server over 127.0.0.1, on the demo library:
// registration, the download with its picture, every answer judged, the upload and the filed record.
#include "client/core/connection.h"
#include "client/core/testrun.h"

#include "shared/results.h"
#include "shared/textfile.h"

#include "../support/headless.h"

#include <QtTest>

using namespace client;

namespace {

// Answers every question right, reports progress, and uploads the result at the end.
struct Pupil : SessionListener
{
    Connection *connection = nullptr;
    QString folder;
    std::optional<TestRun> run;
    QStringList statuses;
    bool stored = false;
    std::optional<bool> ended;
    QList<int> reported;

    void status(const QString &t) override { statuses << t; }
    void downloadProgress(int) override {}
    // The whole test is run inside this callback, answering each question by copying its right
    // answers.
    void testStarted(const TTest &test, const wire::TestHeader &header) override
    {
        run.emplace(test, header);
        while (!run->isFinished()) {
            const Question &q = run->question();
            PupilAnswer a;
            a.ticked = q.rightPositions;
            a.rightOrder = q.right;
            a.typed = q.stored;
            // Right answers are expected to always produce an outcome.
            const AnswerOutcome o = *run->answer(a);
            // The answered counts sent to the server; the assertion expects 1, 2, 3 for the demo
            // test.
            reported << o.answered;
            connection->session().sendProgress(o.answered, o.total);
        }
        // The result file is written first and only then offered for upload.
        const QString path = QDir(folder).filePath(QStringLiteral("Петров Иван.rst"));
        results::writeResultFile(path, run->finish()->file);
        connection->session().sendResult(path);
    }
    // Set once the server confirms it has stored the result; the test waits on this flag.
    void resultStored() override { stored = true; }
    void uploadRefused() override {}
    void resultNotStored(const QString &) override {}
    // Records whether the session ended as delivered.
    void connectionEnded(bool delivered) override { ended = delivered; }
};

} // namespace

class TstClientRoad : public QObject
{
    Q_OBJECT

private slots:
    void pupilRunEndsFiledOnTheServer();
    void failedConnectionSaysWhy();
};

void TstClientRoad::pupilRunEndsFiledOnTheServer()
{
    QTemporaryDir root;
    QTemporaryDir clientFolder;
    // Builds the demo library with the makedemo tool in a fresh root.
    QVERIFY(testserver::makeDemoRoot(QStringLiteral(MAKEDEMO_PATH), root.path()));
    testserver::Headless server;
    // The "&&" in the name is part of the test's file name and also appears in the client's folder
    // paths below.
    QVERIFY(server.start(QStringLiteral(TAVOLT_PATH), root.path(), {QStringLiteral("Информатика&&Основы HTML(1)")}));
    const quint16 port = server.port();

    Pupil pupil;
    pupil.folder = clientFolder.path();
    SessionEnvironment env;
    env.clientFolder = clientFolder.path();
    env.listener = &pupil;
    Connection connection(env);
    pupil.connection = &connection;
    // Registration has to be set before registerPupil connects.
    connection.session().setRegistration(QStringLiteral("Иван"), QStringLiteral("Петров"), QStringLiteral("5а"),
                                         QStringLiteral("1"));
    connection.registerPupil(QStringLiteral("127.0.0.1"), port);

    // Wait until the server confirms the upload; the whole exchange runs on the event loop.
    QTRY_VERIFY_WITH_TIMEOUT(pupil.stored, 15000);
    QVERIFY(pupil.run);
    QCOMPARE(pupil.reported, (QList<int>{1, 2, 3}));
    // The picture came down beside where the test was.
    QVERIFY(QFileInfo(clientFolder.filePath(QStringLiteral("Tests/Информатика&&Основы HTML(1).files/tag.png"))).size() >
            0);
    // The downloaded test file itself is expected to be gone after the run.
    QVERIFY(!QFile::exists(clientFolder.filePath(QStringLiteral("Tests/Информатика&&Основы HTML(1).tst"))));

    // The server files the record under "5А", though the pupil registered as "5а".
    const QString record = root.filePath(QStringLiteral("Pupils/5А/Иван Петров.ppl"));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 5000);
    const QStringList lines = textfile::readLines(record);
    QVERIFY(lines.contains(QStringLiteral("true1=100")));
    QVERIFY(lines.contains(QStringLiteral("ball1=5")));
    // The record's section header repeats the eight characters that follow the first line's
    // opening bracket.
    QVERIFY(lines.contains(QStringLiteral("[%1&Информатика->Основы HTML&1]").arg(lines.first().mid(1, 8))));

    // The pupil leaves: the closing line reaches the server's log, and the server stops cleanly.
    connection.close();
    // Closing makes the server log the pupil's departure; waitForLine blocks until that line
    // appears.
    QVERIFY(server.waitForLine(QStringLiteral("Участник выполнил тест или отключился -> Петров Иван;")));
    QVERIFY(server.output().contains(QStringLiteral("Тест принят! Ученик -> Петров Иван;")));
    QVERIFY(server.stop());
}

// Nothing listens on the port: the pupil reads what to check, not a number.
void TstClientRoad::failedConnectionSaysWhy()
{
    QTemporaryDir clientFolder;
    Pupil pupil;
    SessionEnvironment env;
    env.clientFolder = clientFolder.path();
    env.listener = &pupil;
    Connection connection(env);
    QSignalSpy failed(&connection, &Connection::socketError);
    connection.session().setRegistration(QStringLiteral("Иван"), QStringLiteral("Петров"), QStringLiteral("5а"),
                                         QStringLiteral("1"));
    // freePort supplies a port with nothing listening on it, so the connection is refused.
    connection.registerPupil(QStringLiteral("127.0.0.1"), testserver::freePort());
    QVERIFY(failed.wait(5000));
    // The signal's second argument is the readable message shown to the pupil.
    QCOMPARE(failed.first().at(1).toString(), QStringLiteral("Ошибка сокета: соединение отклонено — сервер запущен?"));
    // A refused connection leaves the session not connected.
    QCOMPARE(connection.session().state(), SessionCore::State::NotConnected);
}

QTEST_GUILESS_MAIN(TstClientRoad)
#include "tst_clientroad.moc"
