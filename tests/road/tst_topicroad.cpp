// Tests whose categories carry parentheses, served by the real server: the pupil is told the topic and
// subject whole, receives the test's picture, and the result is filed under the whole topic; a test of
// a plain category keeps the topic such tests have always been filed under.
#include "shared/cp1251.h"
#include "shared/ini.h"
#include "shared/results.h"
#include "shared/testfile.h"
#include "shared/textfile.h"
#include "shared/wire.h"

#include "../support/headless.h"

#include <QTcpSocket>
#include <QtTest>

namespace {

const QString kClass = QStringLiteral("7А");
const QString kAddress = QStringLiteral("127.0.0.1");
// These exact bytes are written as the test's picture, and takeAndAnswer compares each received
// file against them, so only the picture's name lands in Taken::files.
const QByteArray kPicture("\x89PNG\r\n\x1A\n-a picture of a fraction-");

// A one-question test at the library path, its question showing a picture of its own folder.
void writeTest(const QString &root, const QString &stem)
{
    // The question's IMG SRC uses the same folder name that the picture is written under, so the
    // page and its picture agree on the path.
    const QString folder = testfile::resourceFolderName(stem);
    QVERIFY(QDir(testfile::testsFolder(root)).mkpath(folder));
    textfile::writeBytes(QDir(testfile::testsFolder(root)).filePath(folder + QStringLiteral("/f1.png")), kPicture);
    TTest t;
    t.WriteQuestionText(1, {QStringLiteral("<HTML><BODY><IMG SRC=\"%1/f1.png\"></BODY></HTML>").arg(folder)});
    t.WriteIntKey(QStringLiteral("<Conf>"), QStringLiteral("cntV"), 1);
    testfile::save(QDir(testfile::testsFolder(root)).filePath(testfile::testFileName(stem)), t);
}

// This is what one pupil session collected: the names of received files whose bytes match
// kPicture, the title from the test header, and whether the server confirmed a stored result after
// this session's upload.
struct Taken
{
    QStringList files;
    QString title;
    // stored stays false if the connection fails, if a non-message event arrives, or if the 15 s
    // clock runs out first.
    bool stored = false;
};

// Registers for the variant, takes the test with its files, uploads a result and waits for it to be
// stored.
Taken takeAndAnswer(quint16 port, const QString &surname, const QString &variant)
{
    Taken taken;
    QTcpSocket socket;
    wire::Receiver receiver(wire::Side::Client);
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000))
        return taken;
    // The registration carries the first name "Ученик", the surname, the variant, the class and
    // the address; the same name pair is used later to find the record.
    socket.write(wire::registration({QStringLiteral("Ученик"), surname, variant, kClass, kAddress}));
    QElapsedTimer clock;
    clock.start();
    bool uploaded = false;
    // Each pass waits at most 200 ms for data, so a silent server ends the loop only through the
    // 15 s clock.
    while (clock.elapsed() < 15000 && !taken.stored) {
        // Data already buffered is handled at once, without waiting for a new readyRead.
        if (!socket.bytesAvailable() && !socket.waitForReadyRead(200))
            continue;
        for (const wire::Receiver::Event &e : receiver.feed(socket.readAll())) {
            // Any event that is not a message ends the session, returning whatever was gathered so
            // far.
            if (e.kind != wire::Receiver::Event::Kind::Message)
                return taken;
            // Every received file is acknowledged with fileReceived whatever its content; only
            // files matching kPicture are recorded.
            if (const auto *file = std::get_if<wire::File>(&*e.message)) {
                if (file->data == kPicture)
                    taken.files << file->name;
                socket.write(wire::fileReceived(kAddress));
            } else if (const auto *header = std::get_if<wire::TestHeader>(&*e.message)) {
                taken.title = header->title;
                const QByteArray result = cp1251::encode(QStringLiteral("100\r\n№1&x\r\n1;a;\r\n"));
                socket.write(wire::fileTransfer({surname + QStringLiteral(" Ученик.rst"), result, kAddress}, true));
                uploaded = true;
            } else if (std::holds_alternative<wire::ResultStored>(*e.message)) {
                // A ResultStored counts only after this session's own upload, so a confirmation
                // arriving before the header leaves stored false.
                taken.stored = uploaded;
            }
        }
    }
    return taken;
}

} // namespace

class TstTopicRoad : public QObject
{
    Q_OBJECT

private slots:
    void topicsWithParenthesesArriveWhole();
};

void TstTopicRoad::topicsWithParenthesesArriveWhole()
{
    QTemporaryDir dir;
    const QString root = dir.path();
    QVERIFY(QDir(root).mkpath(QStringLiteral("Tests")) && QDir(root).mkpath(QStringLiteral("Pupils")));
    // The category parts are joined by "&&" and carry inner parentheses; the server's log line
    // below shows the trailing "(1)" read as the variant.
    const QString bracketed = QStringLiteral("Математика&&Алгебра (7 класс)&&Дроби (часть 1)(1)");
    const QString plain = QStringLiteral("Математика&&Дроби(2)");
    writeTest(root, bracketed);
    writeTest(root, plain);

    testserver::Headless server;
    QVERIFY2(server.start(QStringLiteral(TAVOLT_PATH), root, {bracketed, plain}), qPrintable(server.output()));
    // The server's own log must show the topic with its inner parentheses intact.
    QVERIFY2(server.output().contains(QStringLiteral("Тема: Дроби (часть 1), Вариант: 1")),
             qPrintable(server.output()));

    const Taken first = takeAndAnswer(server.port(), QStringLiteral("Первый"), QStringLiteral("1"));
    QVERIFY2(first.stored, qPrintable(server.output()));
    // The pupil's title holds the whole topic, the variant as "1В", and the subject.
    QCOMPARE(first.title, QStringLiteral("Тема: Дроби (часть 1), 1В; Предмет: Математика"));
    QCOMPARE(first.files, QStringList{QStringLiteral("f1.png")});
    // Variant 2 selects the plain-category test.
    const Taken second = takeAndAnswer(server.port(), QStringLiteral("Второй"), QStringLiteral("2"));
    QVERIFY2(second.stored, qPrintable(server.output()));
    // The server is stopped before the records are read.
    QVERIFY(server.stop(15000));

    // Record sections are keyed by today's date in dd.MM.yy form.
    const QString date = QDate::currentDate().toString(QStringLiteral("dd.MM.yy"));
    const QString folder = results::classFolder(root, kClass);
    const IniSnapshot one(results::recordPath(folder, QStringLiteral("Ученик"), QStringLiteral("Первый")));
    // The filed topic joins the category parts with "->" and keeps their parentheses; the plain
    // test gives "Математика->Дроби".
    QCOMPARE(one.value(date, QStringLiteral("thema1")),
             QStringLiteral("Математика->Алгебра (7 класс)->Дроби (часть 1)"));
    QCOMPARE(one.value(date, QStringLiteral("var1")), QStringLiteral("1"));
    const IniSnapshot two(results::recordPath(folder, QStringLiteral("Ученик"), QStringLiteral("Второй")));
    QCOMPARE(two.value(date, QStringLiteral("thema1")), QStringLiteral("Математика->Дроби"));
}

QTEST_GUILESS_MAIN(TstTopicRoad)
#include "tst_topicroad.moc"
