// Importing an HTML page as a question text: links re-pointed into the resource folder, pictures copied,
// the page's encoding turned into the code page of the test file.
#include "editor/core/htmlimport.h"
#include "shared/cp1251.h"
#include "shared/usererror.h"

#include <QtTest>

#include <sys/stat.h>

using editor::HtmlImport;
using editor::importHtml;

namespace {

// Serves both as the folder name created under the tests folder and as the prefix of every
// rewritten link. Its Cyrillic letters and parentheses have to survive both uses.
const QString kResources = QStringLiteral("Алгебра(1).files");

// Creates missing parent folders before writing. A QVERIFY or QCOMPARE that fails here returns
// only from this helper: the failure is recorded, but the caller keeps running.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The page as a CP1251 editor would have saved it.
void writePage(const QString &path, const QStringList &lines)
{
    // The lines are joined with CR LF and there is no line break after the last one.
    writeFile(path, cp1251::encode(lines.join(QStringLiteral("\r\n"))));
}

// On a read failure it returns a marker holding the path instead of empty bytes. Two unreadable
// files then never compare equal, and a missing copy never matches an empty source.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable " + path.toUtf8() + '>';
    return file.readAll();
}

QStringList filesIn(const QString &folder)
{
    // Folders and system entries such as fifos are listed too, so an unexpected folder or special
    // file in the resource folder shows up. Sorting makes the result independent of the file
    // system's order.
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

QString linked(const QString &name)
{
    // A rewritten link is relative to the tests folder: the resource folder name, a slash, then
    // the stored file name.
    return kResources + u'/' + name;
}

} // namespace

class TstHtmlImport : public QObject
{
    Q_OBJECT

private slots:
    void pageLinksPointAtCopies();
    void linkValues_data();
    void linkValues();
    void secondPageWithTheSameNameGetsCounterName();
    void takenNames_data();
    void takenNames();
    void pictureAlreadyInTheResourceFolderStays();
    void encodings_data();
    void encodings();
    void badPlaces_data();
    void badPlaces();
    void progressReachesHundred();
};

void TstHtmlImport::pageLinksPointAtCopies()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QDir root(tmp.path());
    const QString pageDir = root.filePath(QStringLiteral("page"));
    const QString tests = root.filePath(QStringLiteral("Tests"));
    const QString resources = QDir(tests).filePath(kResources);

    // The key is the name expected in the resource folder and the value is the file to copy from.
    // QMap keeps its keys sorted, so sources.keys() lines up with the sorted filesIn() result.
    const QMap<QString, QString> sources{
        {QStringLiteral("pic.gif"), pageDir + QStringLiteral("/pic.gif")},
        {QStringLiteral("sub.png"), pageDir + QStringLiteral("/img/sub.png")},
        {QStringLiteral("кот.gif"), pageDir + QStringLiteral("/кот.gif")},
        {QStringLiteral("abs.gif"), root.filePath(QStringLiteral("elsewhere/abs.gif"))},
        {QStringLiteral("my pic.jpg"), root.filePath(QStringLiteral("elsewhere/my pic.jpg"))},
    };
    for (auto it = sources.cbegin(); it != sources.cend(); ++it)
        writeFile(it.value(), "bytes of " + it.value().toUtf8());

    // The "%20" must be decoded to a space for "my pic.jpg" to be found.
    const QString fileUrl = QStringLiteral("file://") + root.path() + QStringLiteral("/elsewhere/my%20pic.jpg");
    const QString page = pageDir + QStringLiteral("/q.htm");
    // One page covers relative, sub-folder, absolute and file-URL links, upper- and mixed-case
    // attributes, web links and anchors, missing files, a drive path, backslashes, a query and
    // fragment, percent escapes and a quote that is never closed.
    writePage(page,
              {
                  QStringLiteral("<html><body>"),
                  QStringLiteral("<img src=\"pic.gif\" alt=\"beside\"><IMG SRC=\"img/sub.png\">"),
                  QStringLiteral("<img Src=\"%1\"> <img src=\"%2\">").arg(sources[QStringLiteral("abs.gif")], fileUrl),
                  QStringLiteral("<a href=\"http://example.com/pic.gif\">w</a> "
                                 "<a HREF=\"https://example.com/img/sub.png\">s</a> <a Href=\"#answer\">a</a>"),
                  QStringLiteral("<img src=\"gone.gif\"><img src=\"C:\\Pictures\\pic.gif\"><img src=\"gone.gif\">"),
                  QStringLiteral("<td background=\"img\\sub.png\"><img src=\"pic.gif?v=2#top\">"
                                 "<img src=\"%D0%BA%D0%BE%D1%82.gif\">"),
                  QStringLiteral("<img src=\"pic.gif"),
                  QStringLiteral("</body></html>"),
              });

    // The counter starts at 3. Every picture name is free in the empty resource folder, so the
    // counter must come back unchanged.
    const HtmlImport result = importHtml(page, tests, kResources, 3);

    // Attribute and tag case is kept. Web links, anchors and missing files stay as written.
    // "img\sub.png" resolves like "img/sub.png", "?v=2#top" is dropped from the stored link, and
    // the percent-encoded UTF-8 name becomes кот.gif. The line with the unclosed quote is not
    // touched.
    const QStringList expected{
        QStringLiteral("<html><body>"),
        QStringLiteral("<img src=\"%1\" alt=\"beside\"><IMG SRC=\"%2\">")
            .arg(linked(QStringLiteral("pic.gif")), linked(QStringLiteral("sub.png"))),
        QStringLiteral("<img Src=\"%1\"> <img src=\"%2\">")
            .arg(linked(QStringLiteral("abs.gif")), linked(QStringLiteral("my pic.jpg"))),
        QStringLiteral("<a href=\"http://example.com/pic.gif\">w</a> "
                       "<a HREF=\"https://example.com/img/sub.png\">s</a> <a Href=\"#answer\">a</a>"),
        QStringLiteral("<img src=\"gone.gif\"><img src=\"C:\\Pictures\\pic.gif\"><img src=\"gone.gif\">"),
        QStringLiteral("<td background=\"%1\"><img src=\"%2\"><img src=\"%3\">")
            .arg(linked(QStringLiteral("sub.png")), linked(QStringLiteral("pic.gif")),
                 linked(QStringLiteral("кот.gif"))),
        QStringLiteral("<img src=\"pic.gif"),
        QStringLiteral("</body></html>"),
    };
    QCOMPARE(result.lines, expected);
    // Each value that can't be found is listed once, in first-seen order, even though "gone.gif"
    // appears twice on the page.
    QCOMPARE(result.missing, QStringList({QStringLiteral("gone.gif"), QStringLiteral("C:\\Pictures\\pic.gif")}));
    QCOMPARE(result.counter, 3);

    // Each picture once, under its own name, byte for byte.
    QCOMPARE(filesIn(resources), QStringList(sources.keys()));
    for (auto it = sources.cbegin(); it != sources.cend(); ++it)
        QCOMPARE(bytesOf(QDir(resources).filePath(it.key())), bytesOf(it.value()));
}

void TstHtmlImport::linkValues_data()
{
    // Rows fall into three groups: links left alone and not reported, links left alone and
    // reported missing, and links resolved to a file copied into the resource folder.
    QTest::addColumn<QString>("value");  // $DIR stands for the page's folder
    QTest::addColumn<QString>("source"); // file of the page's folder expected in the resource folder
    QTest::addColumn<QString>("stored"); // its name there; the link is left as written when empty
    QTest::addColumn<bool>("missing");

    const QString none;
    const QString p = QStringLiteral("p.gif");
    auto row = [](const char *name, const QString &value, const QString &source, const QString &stored, bool missing) {
        QTest::newRow(name) << value << source << stored << missing;
    };
    // A scheme other than file, an anchor, or an empty value is never looked up on disk.
    row("web", QStringLiteral("http://example.com/p.gif"), none, none, false);
    row("secure web", QStringLiteral("https://example.com/p.gif"), none, none, false);
    row("upper-case scheme", QStringLiteral("HTTP://EXAMPLE.COM/p.gif"), none, none, false);
    row("mail", QStringLiteral("mailto:teacher@example.com"), none, none, false);
    row("ftp", QStringLiteral("ftp://example.com/p.gif"), none, none, false);
    row("data", QStringLiteral("data:image/gif;base64,R0lGODlhAQABAAAAACw="), none, none, false);
    row("script", QStringLiteral("javascript:void(0)"), none, none, false);
    row("anchor", QStringLiteral("#q2"), none, none, false);
    row("empty", none, none, none, false);

    // linkValues creates "C:/Pictures/p.gif" under the page folder, so a drive path wrongly taken
    // as relative would find a file there. These rows must stay unresolved and be reported
    // instead.
    row("drive", QStringLiteral("C:\\Pictures\\p.gif"), none, none, true);
    row("drive with slashes", QStringLiteral("c:/Pictures/p.gif"), none, none, true);
    row("file url on a drive", QStringLiteral("file:///C:/Pictures/p.gif"), none, none, true);
    row("file url of another host", QStringLiteral("file://server$DIR/p.gif"), none, none, true);
    row("folder", QStringLiteral("sub"), none, none, true);
    row("folder with slash", QStringLiteral("sub/"), none, none, true);
    row("fifo", QStringLiteral("fifo"), none, none, true);
    // "%23" decodes to a "#" inside the name rather than starting a fragment. The file looked for
    // is "p#x.gif", which doesn't exist.
    row("escaped hash is part of the name", QStringLiteral("p%23x.gif"), none, none, true);

    // File URLs with no host, with localhost, with a single slash or in upper case all resolve to
    // the page folder's p.gif.
    row("file url", QStringLiteral("file://$DIR/p.gif"), p, p, false);
    row("file url with one slash", QStringLiteral("file:$DIR/p.gif"), p, p, false);
    row("file url of localhost", QStringLiteral("file://localhost$DIR/p.gif"), p, p, false);
    row("upper-case file url", QStringLiteral("FILE://$DIR/p.gif"), p, p, false);
    // ".." segments and backslashes are resolved before the lookup. Query, fragment, escapes and
    // surrounding spaces are stripped or decoded.
    row("absolute path", QStringLiteral("$DIR/sub/../p.gif"), p, p, false);
    row("windows separators", QStringLiteral("sub\\..\\p.gif"), p, p, false);
    row("query", QStringLiteral("p.gif?size=2"), p, p, false);
    row("fragment", QStringLiteral("p.gif#frame"), p, p, false);
    row("escaped letter", QStringLiteral("%70.gif"), p, p, false);
    row("spaces around", QStringLiteral(" p.gif "), p, p, false);
    row("utf-8 escapes", QStringLiteral("%D0%BF.gif"), QStringLiteral("п.gif"), QStringLiteral("п.gif"), false);
    // A lone escaped byte that is not valid UTF-8 is read as CP1251, giving п.gif.
    row("cp1251 escape", QStringLiteral("%EF.gif"), QStringLiteral("п.gif"), QStringLiteral("п.gif"), false);
    // A name the test file cannot hold gets a generated one.
    row("name outside the code page", QStringLiteral("ŝ.gif"), QStringLiteral("ŝ.gif"), QStringLiteral("f0.gif"),
        false);
}

void TstHtmlImport::linkValues()
{
    QFETCH(QString, value);
    QFETCH(QString, source);
    QFETCH(QString, stored);
    QFETCH(bool, missing);

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QDir dir(tmp.path());
    // Each picture gets its own bytes, so the byte comparison shows which file was actually
    // copied.
    writeFile(dir.filePath(QStringLiteral("p.gif")), "GIF89a p");
    writeFile(dir.filePath(QStringLiteral("п.gif")), "GIF89a pe");
    writeFile(dir.filePath(QStringLiteral("ŝ.gif")), "GIF89a scirc");
    // A Windows path must not be taken as relative to the page.
    writeFile(dir.filePath(QStringLiteral("C:/Pictures/p.gif")), "GIF89a drive");
    // "c:" is a separate folder from "C:" here, so the lower-case drive row needs its own file.
    writeFile(dir.filePath(QStringLiteral("c:/Pictures/p.gif")), "GIF89a drive");
    QVERIFY(dir.mkdir(QStringLiteral("sub")));
    // The named pipe must be reported missing rather than copied. Opening it for reading would
    // wait for a writer.
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo"))).constData(), 0600), 0);

    // The temporary path is known only now, so $DIR in the row is replaced here.
    value.replace(QStringLiteral("$DIR"), tmp.path());
    const QString page = dir.filePath(QStringLiteral("q.htm"));
    writeFile(page, (QStringLiteral("<img src=\"") + value + QStringLiteral("\">")).toUtf8());
    const QString tests = dir.filePath(QStringLiteral("Tests"));

    const HtmlImport result = importHtml(page, tests, kResources, 0);

    const QString expected = stored.isEmpty() ? value : linked(stored);
    QCOMPARE(result.lines, QStringList(QStringLiteral("<img src=\"") + expected + QStringLiteral("\">")));
    QCOMPARE(result.missing, missing ? QStringList(value) : QStringList());
    // Only generated names start with "f" in these rows, and each generated name uses up one
    // counter value.
    QCOMPARE(result.counter, stored.startsWith(u'f') ? 1 : 0);
    const QString resources = QDir(tests).filePath(kResources);
    QCOMPARE(filesIn(resources), stored.isEmpty() ? QStringList() : QStringList(stored));
    if (!stored.isEmpty())
        QCOMPARE(bytesOf(QDir(resources).filePath(stored)), bytesOf(dir.filePath(source)));
}

// Two pages in different folders link to pictures with the same name and different bytes, and both
// are imported into one resource folder.
void TstHtmlImport::secondPageWithTheSameNameGetsCounterName()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QDir root(tmp.path());
    const QString tests = root.filePath(QStringLiteral("Tests"));
    const QString resources = QDir(tests).filePath(kResources);
    writeFile(root.filePath(QStringLiteral("one/pic.gif")), "GIF89a first");
    writeFile(root.filePath(QStringLiteral("two/pic.gif")), "GIF89a second");
    writePage(root.filePath(QStringLiteral("one/q.htm")), {QStringLiteral("<img src=\"pic.gif\">")});
    writePage(root.filePath(QStringLiteral("two/q.htm")),
              {QStringLiteral("<img src=\"pic.gif\">"), QStringLiteral("<td background=\"./pic.gif\">")});

    const HtmlImport first = importHtml(root.filePath(QStringLiteral("one/q.htm")), tests, kResources, 3);
    QCOMPARE(first.lines, QStringList(QStringLiteral("<img src=\"%1\">").arg(linked(QStringLiteral("pic.gif")))));
    QCOMPARE(first.counter, 3);

    // The second import continues from first.counter. Its pic.gif clashes with the first copy, so
    // it is stored as f3.gif. The "./pic.gif" link on the same page reuses that copy, so the
    // counter rises only once, to 4, and the first pic.gif keeps its bytes.
    const HtmlImport second = importHtml(root.filePath(QStringLiteral("two/q.htm")), tests, kResources, first.counter);
    QCOMPARE(second.lines,
             QStringList({QStringLiteral("<img src=\"%1\">").arg(linked(QStringLiteral("f3.gif"))),
                          QStringLiteral("<td background=\"%1\">").arg(linked(QStringLiteral("f3.gif")))}));
    QCOMPARE(second.counter, 4);
    QVERIFY(second.missing.isEmpty());
    QCOMPARE(filesIn(resources), QStringList({QStringLiteral("f3.gif"), QStringLiteral("pic.gif")}));
    QCOMPARE(bytesOf(QDir(resources).filePath(QStringLiteral("pic.gif"))), QByteArray("GIF89a first"));
    QCOMPARE(bytesOf(QDir(resources).filePath(QStringLiteral("f3.gif"))), QByteArray("GIF89a second"));
}

void TstHtmlImport::takenNames_data()
{
    // A generated name is "f", the counter, then everything from the first dot of the source name.
    // For example, "a.tar.gz" with counter 1 gives "f1.tar.gz", and "README" with counter 5 gives
    // "f5".
    QTest::addColumn<QStringList>("present"); // already in the resource folder
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("counter");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("counterAfter");

    const QString pic = QStringLiteral("pic.gif");
    // A free name is kept and the counter is not touched.
    QTest::newRow("free name") << QStringList{QStringLiteral("other.gif")} << pic << 7 << pic << 7;
    QTest::newRow("taken name") << QStringList{pic} << pic << 3 << QStringLiteral("f3.gif") << 4;
    // Counter 0 tries f0.gif, finds it taken, and takes f1.gif. The counter ends one past the
    // number used, at 2.
    QTest::newRow("generated name taken")
        << QStringList{pic, QStringLiteral("f0.gif")} << pic << 0 << QStringLiteral("f1.gif") << 2;
    QTest::newRow("two generated names taken") << QStringList{pic, QStringLiteral("f0.gif"), QStringLiteral("f1.gif")}
                                               << pic << 0 << QStringLiteral("f2.gif") << 3;
    // Only the whole name counts as taken, so f5.png doesn't block f5.gif.
    QTest::newRow("only the same stem taken")
        << QStringList{pic, QStringLiteral("f5.png")} << pic << 5 << QStringLiteral("f5.gif") << 6;
    QTest::newRow("name without a dot") << QStringList{QStringLiteral("README")} << QStringLiteral("README") << 5
                                        << QStringLiteral("f5") << 6;
    QTest::newRow("two dots") << QStringList{QStringLiteral("a.tar.gz")} << QStringLiteral("a.tar.gz") << 1
                              << QStringLiteral("f1.tar.gz") << 2;
}

void TstHtmlImport::takenNames()
{
    QFETCH(QStringList, present);
    QFETCH(QString, source);
    QFETCH(int, counter);
    QFETCH(QString, stored);
    QFETCH(int, counterAfter);

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QDir root(tmp.path());
    const QString tests = root.filePath(QStringLiteral("Tests"));
    const QDir resources(QDir(tests).filePath(kResources));
    // Files already present get "old" contents, so the final loop proves none of them were
    // overwritten.
    for (const QString &name : present)
        writeFile(resources.filePath(name), "old " + name.toUtf8());
    writeFile(root.filePath(QStringLiteral("page/") + source), "new picture");
    const QString page = root.filePath(QStringLiteral("page/q.htm"));
    writePage(page, {QStringLiteral("<img src=\"%1\">").arg(source)});

    const HtmlImport result = importHtml(page, tests, kResources, counter);

    QCOMPARE(result.lines, QStringList(QStringLiteral("<img src=\"%1\">").arg(linked(stored))));
    QCOMPARE(result.counter, counterAfter);
    QCOMPARE(bytesOf(resources.filePath(stored)), QByteArray("new picture"));
    for (const QString &name : present)
        QCOMPARE(bytesOf(resources.filePath(name)), "old " + name.toUtf8());
}

// The page sits inside the resource folder and its picture is already where the rewritten link
// points. No copy is made and the counter stays at 2. An extra f2.gif would show up in filesIn.
void TstHtmlImport::pictureAlreadyInTheResourceFolderStays()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString tests = tmp.filePath(QStringLiteral("Tests"));
    const QDir resources(QDir(tests).filePath(kResources));
    writeFile(resources.filePath(QStringLiteral("pic.gif")), "GIF89a kept");
    const QString page = resources.filePath(QStringLiteral("q.htm"));
    writePage(page, {QStringLiteral("<img src=\"pic.gif\">")});

    const HtmlImport result = importHtml(page, tests, kResources, 2);

    QCOMPARE(result.lines, QStringList(QStringLiteral("<img src=\"%1\">").arg(linked(QStringLiteral("pic.gif")))));
    QCOMPARE(result.counter, 2);
    QCOMPARE(filesIn(resources.path()), QStringList({QStringLiteral("pic.gif"), QStringLiteral("q.htm")}));
}

void TstHtmlImport::encodings_data()
{
    // Every resulting line must be writable in CP1251.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");

    // The charset in a meta tag is rewritten to windows-1251. Characters CP1251 lacks become
    // numeric entities of their code points, while "€", which it has, is kept. The final line
    // break does not add an empty line.
    QTest::newRow("utf-8") << QStringLiteral("<meta charset=\"UTF-8\">\n<p>Привет, ŝ 😀 €</p>\n").toUtf8()
                           << QStringList{QStringLiteral("<meta charset=\"windows-1251\">"),
                                          QStringLiteral("<p>Привет, &#349; &#128512; €</p>")};
    QTest::newRow("utf-8 content type")
        << QStringLiteral("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=utf-8\"><p>Ёж</p>").toUtf8()
        << QStringList{QStringLiteral(
               "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=windows-1251\"><p>Ёж</p>")};
    QTest::newRow("unquoted charset") << QByteArray("<meta http-equiv=Content-Type content=text/html;charset=Utf-8>")
                                      << QStringList{QStringLiteral(
                                             "<meta http-equiv=Content-Type content=text/html;charset=windows-1251>")};
    QTest::newRow("single-quoted charset")
        << QByteArray("<meta charset='utf-8'>") << QStringList{QStringLiteral("<meta charset='windows-1251'>")};
    // A "charset=" outside a meta tag is ordinary text and is left alone.
    QTest::newRow("charset outside a meta tag")
        << QByteArray("<p>charset=utf-8</p>") << QStringList{QStringLiteral("<p>charset=utf-8</p>")};
    // The byte-order mark is removed, and CR LF splits lines just like LF.
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF<p>a</p>\r\n<p>b</p>")
                                     << QStringList{QStringLiteral("<p>a</p>"), QStringLiteral("<p>b</p>")};
    QTest::newRow("cp1251") << cp1251::encode(
                                   QStringLiteral("<meta charset=windows-1251>\r\n<p>Привет, ёжик — №1</p>\r\n"))
                            << QStringList{QStringLiteral("<meta charset=windows-1251>"),
                                           QStringLiteral("<p>Привет, ёжик — №1</p>")};
    // "Р" in CP1251 is a UTF-8 lead byte: a page ending in it is not UTF-8.
    QTest::newRow("cp1251 ending in a utf-8 lead byte")
        << cp1251::encode(QStringLiteral("<p>Р")) << QStringList{QStringLiteral("<p>Р")};
}

void TstHtmlImport::encodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString page = tmp.filePath(QStringLiteral("q.htm"));
    writeFile(page, bytes);

    // The counter starts at 0. Pages without links copy nothing.
    const HtmlImport result = importHtml(page, tmp.filePath(QStringLiteral("Tests")), kResources, 0);

    QCOMPARE(result.lines, lines);
    for (const QString &line : result.lines)
        QCOMPARE(cp1251::firstUnencodable(line), qsizetype(-1));
}

void TstHtmlImport::badPlaces_data()
{
    QTest::addColumn<QString>("page");
    // Every row must make importHtml throw a UserError whose message names the path in "named".
    QTest::addColumn<QString>("blocker"); // a file standing where the resource folder goes
    QTest::addColumn<QString>("named");   // what the message must name

    QTest::newRow("no page") << QStringLiteral("none.htm") << QString() << QStringLiteral("none.htm");
    QTest::newRow("folder as page") << QStringLiteral("folder") << QString() << QStringLiteral("folder");
    QTest::newRow("fifo as page") << QStringLiteral("fifo") << QString() << QStringLiteral("fifo");
    // A file standing at Tests/<resource folder name> blocks creating the folder.
    QTest::newRow("resource folder is a file") << QStringLiteral("q.htm") << kResources << kResources;
    // The page is one byte over editor::kMaxPageBytes.
    QTest::newRow("page too large to be a question")
        << QStringLiteral("huge.htm") << QString() << QStringLiteral("huge.htm");
}

void TstHtmlImport::badPlaces()
{
    QFETCH(QString, page);
    QFETCH(QString, blocker);
    QFETCH(QString, named);

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QDir dir(tmp.path());
    // q.htm links to itself, so in the blocker row the page is fine and only the resource folder
    // can fail.
    writePage(dir.filePath(QStringLiteral("q.htm")), {QStringLiteral("<img src=\"q.htm\">")});
    QVERIFY(dir.mkdir(QStringLiteral("folder")));
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo"))).constData(), 0600), 0);
    QFile huge(dir.filePath(QStringLiteral("huge.htm")));
    QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(editor::kMaxPageBytes + 1)); // sparse: no disk taken
    huge.close();
    const QString tests = dir.filePath(QStringLiteral("Tests"));
    if (!blocker.isEmpty())
        writeFile(QDir(tests).filePath(blocker), "not a folder");

    try {
        importHtml(dir.filePath(page), tests, kResources, 0);
        // Reached only if importHtml returned normally.
        QFAIL("the import must stop with an error");
    } catch (const UserError &e) {
        QVERIFY2(e.message().contains(named), qPrintable(e.message()));
    }
    // Without a blocker, the failure must happen before the tests folder is created, leaving
    // nothing behind on disk. With a blocker, that folder was made by the test itself.
    if (blocker.isEmpty())
        QVERIFY(!QFileInfo::exists(tests));
}

void TstHtmlImport::progressReachesHundred()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString page = tmp.filePath(QStringLiteral("q.htm"));
    writePage(page, {QStringLiteral("<p>1</p>"), QStringLiteral("<p>2</p>"), QStringLiteral("<p>3</p>")});

    int pumps = 0;
    QList<int> bars;
    QStringList texts;
    ProgressSink sink;
    // The three callbacks record how often the import hands control back, each percentage it
    // reports, and each text it shows.
    sink.pump = [&] { ++pumps; };
    sink.bar = [&](int percent) { bars.append(percent); };
    sink.text = [&](const QString &text) { texts.append(text); };

    importHtml(page, tmp.filePath(QStringLiteral("Tests")), kResources, 0, sink);

    QCOMPARE(pumps, 3);
    // A three-line page reports after each line: 1/3 rounds to 33, 2/3 rounds to 67, and 3/3 is
    // 100. pump is called once per line.
    QCOMPARE(bars, QList<int>({33, 67, 100}));
    QCOMPARE(texts.last(), QStringLiteral("100%"));
}

// Builds a main() that runs the tests under a QCoreApplication, with no GUI needed.
QTEST_GUILESS_MAIN(TstHtmlImport)
#include "tst_htmlimport.moc"
