// The messages between server and pupil program: exact bytes, and decoding however TCP cuts them.
#include "shared/cp1251.h"
#include "shared/safename.h"
#include "shared/usererror.h"
#include "shared/wire.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace wire;

// Registers wire::Side with the meta-type system so it can serve as a QTest data column.
Q_DECLARE_METATYPE(wire::Side)

namespace {

// Expected bytes are built through the same encoder the wire uses, so Cyrillic text compares byte
// for byte.
QByteArray cp(const QString &s)
{
    return cp1251::encode(s);
}

// Lets tests write expected text as UTF-8 source literals.
QByteArray cp(const char *utf8)
{
    return cp(QString::fromUtf8(utf8));
}

// The address carried inside the messages, compared with the address fields of the decoded Message
// values.
const QString kAddress = QStringLiteral("127.0.0.2");

// What a pupil program sends in one whole session: registration, three acknowledgements, the log line,
// progress, the result file (whose bytes look like messages) and the closing log line.
struct Conversation
{
    // The whole stream as one byte array. Whatever way it is cut into chunks, decoding it must
    // yield messages, in this order.
    QByteArray bytes;
    QList<Message> messages;
};

// The result file contains "file#x#3#edlf&a&". Because the header announces its exact length,
// those bytes must come back as file data and not as extra messages.
Conversation toServer()
{
    const QByteArray result = cp("67\r\n№1&100% - верно\r\n№2&Правильный ответ отсутствует!\r\n"
                                 "№3&100% - верно\r\n5;Париж - верно;\r\n7;4;9;\r\nfile#x#3#edlf&a&\r\n");
    Conversation c;
    // The upload header has four fields: name, size, address, then the raw data. The size is the
    // byte count of the encoded result, not a count of characters.
    c.bytes = cp("registr&Иван&Петров&1&5А&127.0.0.2&") + "edlf&127.0.0.2&edlf&127.0.0.2&edlf&127.0.0.2&" +
              cp("msglog&Тест принят! Ученик -> Петров Иван;&") + "complit&127.0.0.2&1/3&complit&127.0.0.2&3/3&" +
              cp("file#Петров Иван.rst#") + QByteArray::number(result.size()) + "#127.0.0.2#" + result +
              cp("msglog&Участник выполнил тест или отключился -> Петров Иван;&");
    c.messages = {Registration{QStringLiteral("Иван"), QStringLiteral("Петров"), QStringLiteral("1"),
                               QStringLiteral("5А"), kAddress},
                  FileReceived{kAddress},
                  FileReceived{kAddress},
                  FileReceived{kAddress},
                  LogLine{QStringLiteral("Тест принят! Ученик -> Петров Иван;")},
                  Progress{kAddress, 1, 3},
                  Progress{kAddress, 3, 3},
                  File{QStringLiteral("Петров Иван.rst"), result, kAddress},
                  LogLine{QStringLiteral("Участник выполнил тест или отключился -> Петров Иван;")}};
    return c;
}

// What the server sends: a wait, the test file, a picture with every byte value, an empty file,
// the header, a refused upload and the acknowledgement.
Conversation toClient()
{
    const QByteArray test = cp("<№1>\r\n=:Vpr\r\n<HTML>\r\nEnd <№1>\r\n<Conf>\r\n=:cntV\r\n1\r\nEnd <Conf>\r\n");
    // i*7 taken modulo 256 reaches every byte value, because 7 and 256 have no common factor. 512
    // steps cover all 256 values twice. The text appended after them looks like messages but must
    // stay data.
    QByteArray picture;
    for (int i = 0; i < 512; ++i)
        picture += char(i * 7);
    picture += "test&5&edlr&file#";
    Conversation c;
    // Server-to-client file headers have three fields and no address, so each File has an empty
    // address. "file#empty.txt#0#" must yield a file with no data. In the test header, the count 5
    // precedes the five bounds, and the 0 after them becomes false.
    c.bytes = "wait&" + cp("file#Информатика&&Основы HTML(1).tst#") + QByteArray::number(test.size()) + "#" + test +
              "file#f1 b.gif#" + QByteArray::number(picture.size()) + "#" + picture + "file#empty.txt#0#" +
              cp("test&5&20&40&60&80&100&0&Тема: Основы HTML, 1В; Предмет: Информатика&2&") + "waitres&edlr&not_var&" +
              cp("errres&Диск полон&");
    c.messages = {
        Wait{},
        File{QStringLiteral("Информатика&&Основы HTML(1).tst"), test, {}},
        File{QStringLiteral("f1 b.gif"), picture, {}},
        File{QStringLiteral("empty.txt"), {}, {}},
        TestHeader{{20, 40, 60, 80, 100}, false, QStringLiteral("Тема: Основы HTML, 1В; Предмет: Информатика"), 2},
        UploadRefused{},
        ResultStored{},
        NoVariant{},
        ResultNotStored{QStringLiteral("Диск полон")}};
    return c;
}

// cuts are end offsets, which must rise and stay inside bytes; the last chunk always runs to the
// end. One Receiver gets every chunk in turn. Any event other than Message aborts the run, and so
// do bytes still held at the end.
QList<Message> feedInChunks(Side side, const QByteArray &bytes, const QList<qsizetype> &cuts)
{
    Receiver r(side);
    QList<Message> out;
    qsizetype from = 0;
    QList<qsizetype> ends = cuts;
    ends.append(bytes.size());
    for (qsizetype end : ends) {
        for (const Receiver::Event &e : r.feed(QByteArrayView(bytes).sliced(from, end - from))) {
            if (e.kind != Receiver::Event::Kind::Message)
                qFatal("unexpected event: %s", qPrintable(e.reason));
            out.append(*e.message);
        }
        from = end;
    }
    if (r.bytesHeld() != 0)
        qFatal("bytes left over");
    return out;
}

// Joins the event kinds into one string so a whole event sequence compares at once. Every kind
// other than Message and Dropped is printed as "malformed".
QString describe(const QList<Receiver::Event> &events)
{
    QStringList kinds;
    for (const auto &e : events)
        kinds << (e.kind == Receiver::Event::Kind::Message   ? QStringLiteral("message")
                  : e.kind == Receiver::Event::Kind::Dropped ? QStringLiteral("dropped")
                                                             : QStringLiteral("malformed"));
    return kinds.join(u' ');
}

} // namespace

class TstWire : public QObject
{
    Q_OBJECT

private slots:
    void builders_data();
    void builders();
    void buildersRefuseWhatCannotBeSent();

    void conversation_data();
    void conversation();
    void conversationSplitAtEveryPosition_data();
    void conversationSplitAtEveryPosition();

    void badInput_data();
    void badInput();
    void nothingIsDecodedAfterMalformed();
    void fileProgressWhileArriving();
    void decoderHoldsNoMoreThanTheLimit();

    void refusedFileIsCountedOffAtEverySplit();
    void receivedFileNames_data();
    void receivedFileNames();
    void storeNames_data();
    void storeNames();
};

// Each row compares a builder's output with the exact bytes expected on the wire.
void TstWire::builders_data()
{
    QTest::addColumn<QByteArray>("built");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("registr") << registration({QStringLiteral("Иван"), QStringLiteral("Петров"), QStringLiteral("2"),
                                              QStringLiteral("5А"), kAddress})
                             << cp("registr&Иван&Петров&2&5А&127.0.0.2&");
    QTest::newRow("wait") << wait() << QByteArray("wait&");
    QTest::newRow("not_var") << noVariant() << QByteArray("not_var&");
    QTest::newRow("download header") << fileHeader(QStringLiteral("Математика&&Дроби(2).tst"), 1234)
                                     << cp("file#Математика&&Дроби(2).tst#1234#");
    QTest::newRow("upload header") << fileHeader(QStringLiteral("Петров Иван.rst"), 0, kAddress)
                                   << cp("file#Петров Иван.rst#0#127.0.0.2#");
    // With false, the address is left out of the header even though the File has one. 13 header
    // bytes plus 4 data bytes make 17. The data contains a NUL byte, so the expected array needs
    // its explicit length.
    QTest::newRow("whole transfer") << fileTransfer({QStringLiteral("a.gif"), QByteArray("\0\1#&", 4), kAddress}, false)
                                    << QByteArray("file#a.gif#4#\0\1#&", 17);
    QTest::newRow("edlf") << fileReceived(kAddress) << QByteArray("edlf&127.0.0.2&");
    QTest::newRow("test")
        << testHeader({{20, 40, 60, 80, 100}, true, QStringLiteral("Тема: Дроби, 2В; Предмет: Математика"), 0})
        << cp("test&5&20&40&60&80&100&1&Тема: Дроби, 2В; Предмет: Математика&0&");
    QTest::newRow("msglog") << logLine(QStringLiteral("Тест принят! Ученик -> Петров Иван;"))
                            << cp("msglog&Тест принят! Ученик -> Петров Иван;&");
    QTest::newRow("complit") << progress(kAddress, 4, 5) << QByteArray("complit&127.0.0.2&4/5&");
    QTest::newRow("waitres") << uploadRefused() << QByteArray("waitres&");
    QTest::newRow("edlr") << resultStored() << QByteArray("edlr&");
    // The '&' inside the reason is sent as '+', so it cannot end the field early.
    QTest::newRow("errres, its reason cannot end early")
        << resultNotStored(QStringLiteral("Диск полон & занят")) << cp("errres&Диск полон + занят&");
}

void TstWire::builders()
{
    QFETCH(QByteArray, built);
    QFETCH(QByteArray, expected);
    QCOMPARE(built, expected);
}

// Unlike errres, these builders throw UserError for input they cannot send: '&' in a registration
// field, characters that cp1251 cannot encode, '#' in a file name, '&' in a test title, and a
// scale with six bounds or none.
void TstWire::buildersRefuseWhatCannotBeSent()
{
    QVERIFY_THROWS_EXCEPTION(UserError, registration({QStringLiteral("Иван&Co"), QStringLiteral("П"),
                                                      QStringLiteral("1"), QStringLiteral("5"), kAddress}));
    QVERIFY_THROWS_EXCEPTION(UserError, logLine(QStringLiteral("Grüße")));
    QVERIFY_THROWS_EXCEPTION(UserError, fileHeader(QStringLiteral("a#b.gif"), 1));
    QVERIFY_THROWS_EXCEPTION(UserError, testHeader({{100}, false, QStringLiteral("a&b"), 0}));
    // A scale the pupil program would refuse is never sent.
    QVERIFY_THROWS_EXCEPTION(UserError, testHeader({{20, 40, 60, 80, 100, 120}, false, QStringLiteral("t"), 0}));
    QVERIFY_THROWS_EXCEPTION(UserError, testHeader({{}, false, QStringLiteral("t"), 0}));
}

void TstWire::conversation_data()
{
    QTest::addColumn<Side>("side");
    QTest::addColumn<int>("chunking"); // 0 whole, 1 byte by byte, n > 1: random pieces of 1..n bytes
    for (Side side : {Side::Server, Side::Client}) {
        const char *name = side == Side::Server ? "to server" : "to client";
        QTest::addRow("%s, whole", name) << side << 0;
        QTest::addRow("%s, byte by byte", name) << side << 1;
        QTest::addRow("%s, pieces up to 7", name) << side << 7;
        QTest::addRow("%s, pieces up to 300", name) << side << 300;
    }
}

void TstWire::conversation()
{
    QFETCH(Side, side);
    QFETCH(int, chunking);
    // Random cut positions grow by 1 each or by 1..chunking. The loop stops before the end, so the
    // last chunk is never empty. With 0 there are no cuts and the stream is fed whole.
    const Conversation c = side == Side::Server ? toServer() : toClient();
    QList<qsizetype> cuts;
    // A fixed seed gives the same cuts on every run, so any failure repeats.
    QRandomGenerator random(20261213);
    for (qsizetype at = 0; chunking > 0;) {
        at += chunking == 1 ? 1 : random.bounded(1, chunking + 1);
        if (at >= c.bytes.size())
            break;
        cuts.append(at);
    }
    QCOMPARE(feedInChunks(side, c.bytes, cuts), c.messages);
}

void TstWire::conversationSplitAtEveryPosition_data()
{
    QTest::addColumn<Side>("side");
    QTest::newRow("to server") << Side::Server;
    QTest::newRow("to client") << Side::Client;
}

// Tries each position from 1 to size-1 as a single cut, every time with a fresh Receiver.
void TstWire::conversationSplitAtEveryPosition()
{
    QFETCH(Side, side);
    const Conversation c = side == Side::Server ? toServer() : toClient();
    for (qsizetype at = 1; at < c.bytes.size(); ++at) {
        const QList<Message> got = feedInChunks(side, c.bytes, {at});
        if (got != c.messages)
            QFAIL(qPrintable(QStringLiteral("split at %1 decodes differently").arg(at)));
    }
}

// events is the describe() string for the single feed. left is bytesHeld() afterwards.
void TstWire::badInput_data()
{
    QTest::addColumn<Side>("side");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("events");
    QTest::addColumn<qsizetype>("left"); // bytes still held afterwards

    // After a malformed event nothing is held, whatever followed in the input.
    QTest::newRow("size above the limit")
        << Side::Server << QByteArray("file#a.rst#8388609#x#") << "malformed" << qsizetype(0);
    QTest::newRow("absurd size") << Side::Client << QByteArray("file#a.gif#99999999999999999999999#") << "malformed"
                                 << qsizetype(0);
    QTest::newRow("negative size") << Side::Client << QByteArray("file#a.gif#-5#") << "malformed" << qsizetype(0);
    QTest::newRow("size not a number") << Side::Client << QByteArray("file#a.gif#12k#") << "malformed" << qsizetype(0);
    QTest::newRow("empty size") << Side::Server << QByteArray("file#a.rst##x#") << "malformed" << qsizetype(0);
    QTest::newRow("progress not numbers")
        << Side::Server << QByteArray("complit&a&x/3&") << "malformed" << qsizetype(0);
    QTest::newRow("progress without slash")
        << Side::Server << QByteArray("complit&a&3&") << "malformed" << qsizetype(0);
    QTest::newRow("grade count not a number")
        << Side::Client << QByteArray("test&five&") << "malformed" << qsizetype(0);
    QTest::newRow("grade count 0") << Side::Client << QByteArray("test&0&") << "malformed" << qsizetype(0);
    QTest::newRow("grade count 101") << Side::Client << QByteArray("test&101&") << "malformed" << qsizetype(0);
    QTest::newRow("bound not a number") << Side::Client << QByteArray("test&2&50&x&0&t&1&") << "malformed"
                                        << qsizetype(0);
    QTest::newRow("minutes not a number")
        << Side::Client << QByteArray("test&1&100&0&t&-1&") << "malformed" << qsizetype(0);
    // Whether or not its closing '&' arrives, a message this long is malformed.
    QTest::newRow("endless message") << Side::Server << QByteArray("msglog&") + QByteArray(70000, 'x') << "malformed"
                                     << qsizetype(0);
    QTest::newRow("overlong message arriving whole")
        << Side::Server << QByteArray("msglog&") + QByteArray(70000, 'x') + "&edlf&a&"
        << "malformed" << qsizetype(0);

    // Unknown or wrong-side input is dropped, one event, and the next message decodes.
    QTest::newRow("unknown keyword, then a message")
        << Side::Server << QByteArray("ping&1&2&edlf&a&") << "dropped message" << qsizetype(0);
    QTest::newRow("binary garbage, then a message") << Side::Client << QByteArray("\x00\xff\x10&#\xb9", 6) + "edlr&"
                                                    << "dropped message" << qsizetype(0);
    QTest::newRow("the other side's message")
        << Side::Server << QByteArray("wait&edlf&a&") << "dropped message" << qsizetype(0);
    // "zzz" is dropped, and "wai" is kept as the possible start of "wait&", so 3 bytes are held.
    QTest::newRow("garbage ending in a keyword's start")
        << Side::Client << QByteArray("zzzwai") << "dropped" << qsizetype(3);
    // An incomplete message yields no events, and every byte is held. In cp1251 each Cyrillic
    // letter is one byte: 5 + 4 + 3 + 2 = 14. In the next row the 14 bytes are the complete
    // header, still held while no data has come.
    QTest::newRow("header cut in the middle") << Side::Client << cp("file#Тест(1).t") << "" << qsizetype(14);
    QTest::newRow("header whole, no data yet") << Side::Client << QByteArray("file#a.tst#10#") << "" << qsizetype(14);
    QTest::newRow("message cut in the middle") << Side::Server << cp("registr&Иван&Пет") << "" << qsizetype(16);
    QTest::newRow("keyword cut") << Side::Server << QByteArray("compl") << "" << qsizetype(5);
}

// Every event that is not a Message must carry a non-empty reason.
void TstWire::badInput()
{
    QFETCH(Side, side);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, events);
    QFETCH(qsizetype, left);
    Receiver r(side);
    const QList<Receiver::Event> got = r.feed(bytes);
    QCOMPARE(describe(got), events);
    for (const auto &e : got)
        if (e.kind != Receiver::Event::Kind::Message)
            QVERIFY(!e.reason.isEmpty());
    QCOMPARE(r.bytesHeld(), left);
}

// Once failed() is set, later feeds return nothing and hold nothing, even if their bytes form a
// valid message.
void TstWire::nothingIsDecodedAfterMalformed()
{
    Receiver r(Side::Client);
    QCOMPARE(describe(r.feed("file#a#-1#")), QStringLiteral("malformed"));
    QVERIFY(r.failed());
    QVERIFY(r.feed("edlr&").isEmpty());
    QCOMPARE(r.bytesHeld(), 0);
}

// fileProgress() is set while a file's data is arriving: name, announced size, bytes so far, and
// an address that is empty on the client side. 1500 + 548 completes the 2048 bytes. "wait&" then
// decodes in the same feed, and fileProgress() becomes empty.
void TstWire::fileProgressWhileArriving()
{
    Receiver r(Side::Client);
    QVERIFY(r.feed("file#f.gif#2048#").isEmpty());
    QCOMPARE(r.fileProgress(), (FileProgress{QStringLiteral("f.gif"), 2048, 0, {}}));
    QVERIFY(r.feed(QByteArray(1500, 'a')).isEmpty());
    QCOMPARE(r.fileProgress(), (FileProgress{QStringLiteral("f.gif"), 2048, 1500, {}}));
    const auto events = r.feed(QByteArray(548, 'b') + "wait&");
    QCOMPARE(describe(events), QStringLiteral("message message"));
    QCOMPARE(std::get<File>(*events[0].message).data.size(), 2048);
    QVERIFY(!r.fileProgress());
}

void TstWire::decoderHoldsNoMoreThanTheLimit()
{
    // An upload may announce at most the result-file limit; the pupil program takes larger files.
    Receiver server(Side::Server);
    // The server side refuses a result file one byte over its limit.
    QCOMPARE(describe(server.feed("file#a.rst#" + QByteArray::number(kMaxResultFileSize + 1) + "#x#")),
             QStringLiteral("malformed"));
    Receiver client(Side::Client);
    // The client side accepts the same size and waits for the data.
    QVERIFY(client.feed("file#a.avi#" + QByteArray::number(kMaxResultFileSize + 1) + "#").isEmpty());
    QCOMPARE(client.fileProgress()->size, kMaxResultFileSize + 1);
    // The client side refuses a file one byte over kMaxTestFileSize.
    Receiver client2(Side::Client);
    QCOMPARE(describe(client2.feed("file#a.avi#" + QByteArray::number(kMaxTestFileSize + 1) + "#")),
             QStringLiteral("malformed"));
}

// A file the filter refuses is never held, however the bytes are cut, and what follows it is read.
void TstWire::refusedFileIsCountedOffAtEverySplit()
{
    // The filter is asked once per file, two in all, with the name and address from its header. A
    // refused file yields a Skipped event whose File has no data. The kept file and the edlf
    // message after it still decode.
    const QByteArray payload(3000, 'x');
    const QByteArray bytes = fileTransfer({QStringLiteral("a.rst"), payload, kAddress}, true) +
                             fileTransfer({QStringLiteral("b.rst"), "kept", kAddress}, true) + "edlf&1&";
    // Steps of 97 put cuts inside the first header, inside the 3000 data bytes, and in the parts
    // that follow.
    for (qsizetype cut = 1; cut < bytes.size(); cut += 97) {
        Receiver r(Side::Server);
        QList<FileProgress> asked;
        r.setFileFilter([&](const FileProgress &f) {
            asked.append(f);
            return f.name != QStringLiteral("a.rst");
        });
        QList<Receiver::Event> events = r.feed(bytes.left(cut));
        // The refused file's data is not kept. What is held can only be the bytes past its
        // payload, or at most 64 bytes of an incomplete header.
        QVERIFY(r.bytesHeld() <= qMax<qsizetype>(cut - payload.size(), 64));
        events += r.feed(bytes.mid(cut));
        QCOMPARE(events.size(), 3);
        QCOMPARE(events[0].kind, Receiver::Event::Kind::Skipped);
        QCOMPARE(std::get<File>(*events[0].message), (File{QStringLiteral("a.rst"), {}, kAddress}));
        QCOMPARE(std::get<File>(*events[1].message), (File{QStringLiteral("b.rst"), "kept", kAddress}));
        // The address field of "edlf&1&" is taken as it stands, so the FileReceived carries "1".
        QCOMPARE(*events[2].message, Message(FileReceived{QStringLiteral("1")}));
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked[0].address, kAddress);
        QCOMPARE(r.bytesHeld(), 0);
    }
}

// Only a bare file name is accepted. Names that contain a separator, "." and "..", empty names and
// names with a line break are refused, and so is the row with U+0098.
void TstWire::receivedFileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("test file") << QStringLiteral("Математика&&Алгебра(1).tst") << true;
    QTest::newRow("blank and dots") << QStringLiteral("my pic.v2.gif") << true;
    QTest::newRow("parent folder") << QStringLiteral("../config.ini") << false;
    QTest::newRow("slash") << QStringLiteral("a/b.gif") << false;
    QTest::newRow("backslash") << QStringLiteral("..\\..\\x.gif") << false;
    QTest::newRow("absolute") << QStringLiteral("/etc/passwd") << false;
    QTest::newRow("dot dot") << QStringLiteral("..") << false;
    QTest::newRow("dot") << QStringLiteral(".") << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("line break") << QStringLiteral("a\nb.gif") << false;
    QTest::newRow("unassigned byte 0x98") << QString(QChar(0x98)) + QStringLiteral("a.gif") << false;
}

// For an accepted name, the file is written under the folder with its name unchanged, and that
// path is returned. For a refused name, UserError is thrown, and neither the folder nor its parent
// gains any entry. QTemporaryDir removes everything when the test ends.
void TstWire::receivedFileNames()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    QCOMPARE(safename::bareFileName(name).has_value(), accepted);

    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("in")));
    const QString folder = dir.filePath(QStringLiteral("in"));
    if (accepted) {
        const QString path = saveReceivedFile(folder, File{name, QByteArray("data"), {}});
        QCOMPARE(path, QDir(folder).filePath(name));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("data"));
    } else {
        QVERIFY_THROWS_EXCEPTION(UserError, saveReceivedFile(folder, File{name, QByteArray("data"), {}}));
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("in")});
    }
}

// storeName trims blanks at both ends and turns slashes, backslashes and control characters into
// '_'. A name that is empty or just ".." after trimming becomes "_". The dots in "../../etc" stay,
// but with no separator left the name cannot climb out of a folder.
void TstWire::storeNames_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("name");
    QTest::newRow("as typed") << QStringLiteral("5А") << QStringLiteral("5А");
    QTest::newRow("blanks around") << QStringLiteral("  5А ") << QStringLiteral("5А");
    QTest::newRow("blank inside stays") << QStringLiteral("Анна Мария") << QStringLiteral("Анна Мария");
    QTest::newRow("climbing out") << QStringLiteral("../../etc") << QStringLiteral(".._.._etc");
    QTest::newRow("backslash") << QStringLiteral("a\\b") << QStringLiteral("a_b");
    QTest::newRow("dot dot") << QStringLiteral(" .. ") << QStringLiteral("_");
    QTest::newRow("empty") << QStringLiteral("   ") << QStringLiteral("_");
    QTest::newRow("control character") << QStringLiteral("a\tb") << QStringLiteral("a_b");
}

void TstWire::storeNames()
{
    QFETCH(QString, entry);
    QFETCH(QString, name);
    QCOMPARE(safename::storeName(entry), name);
}

// Runs the tests with a non-GUI application object. The .moc include provides the meta-object code
// for TstWire.
QTEST_GUILESS_MAIN(TstWire)
#include "tst_wire.moc"
