// The question page takes from the disk only regular files of its own folder: a page from a hostile
// server can make it read no device, no pipe, no file elsewhere and nothing from the network, and
// whatever it names, the page shows at once with a stand-in where a picture was refused.
#include "shared/ui/pagebrowser.h"

#include "shared/cp1251.h"
#include "shared/textfile.h"

#include "../support/openwatch.h"

#include <QTextBlock>
#include <QtTest>

#include <memory>

#include <fcntl.h>
#include <unistd.h>

using ui::PageBrowser;

namespace {

// 2 × 1024 × 1024 × 1024 + 1 = 2147483649 bytes, two past the largest signed 32-bit int. The file
// gets this length by QFile::resize, not by writing data.
constexpr qint64 kSparseBytes = 2LL * 1024 * 1024 * 1024 + 1;

// The pictures a page's document shows, by the names the page gives them.
QList<QPair<QString, QVariant>> shownPictures(QTextDocument *document)
{
    QList<QPair<QString, QVariant>> pictures;
    // Walks every block and every fragment in document order, so the first pair is the page's
    // first IMG; fragments that are not images are passed by.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (const QTextCharFormat format = it.fragment().charFormat(); format.isImageFormat()) {
                const QString name = format.toImageFormat().name();
                // Asks the document for the image resource under that name, so the value is
                // whatever the browser supplied for it.
                pictures.append({name, document->resource(QTextDocument::ImageResource, QUrl(name))});
            }
    return pictures;
}

} // namespace

class TstPageBrowser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void resources_data();
    void resources();
    void hostilePageShowsAtOnceWithStandIns_data();
    void hostilePageShowsAtOnceWithStandIns();
    void fullPageCellIsPlaced_data();
    void fullPageCellIsPlaced();

private:
    // Opens of anything the pages must never reach, the noticed pipe's and the trapped one's alike.
    void verifyNothingOutsideWasOpened(const openwatch::Recording &recording);

    // Kept for the whole test case: initTestCase builds the folders once, and every row of every
    // test reads them.
    QTemporaryDir m_dir;
    QString m_tests;   // the page's folder
    QString m_outside; // a folder beside it
    QImage m_picture;  // the picture inside, as read from its file
    // Held by pointer so that cleanupTestCase can end both pipes; opened() and rescued() are read
    // in verifyNothingOutsideWasOpened.
    std::unique_ptr<openwatch::NoticedPipe> m_outsidePipe;
    std::unique_ptr<openwatch::TrapPipe> m_insidePipe;
};

// Builds Tests, the page's folder, with its picture folder, and outside beside it; then the links,
// the sparse file and the two pipes the rows point at. The outside picture is blue and 40×30 and
// the inside one red and 7×5, so a picture loaded from the wrong place can never equal m_picture.
void TstPageBrowser::initTestCase()
{
    m_tests = m_dir.filePath(QStringLiteral("Tests"));
    m_outside = m_dir.filePath(QStringLiteral("outside"));
    QVERIFY(QDir().mkpath(m_tests + QStringLiteral("/Т(1).files")));
    QVERIFY(QDir().mkpath(m_outside));

    QImage red(7, 5, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(m_tests + QStringLiteral("/Т(1).files/pic.png")));
    // Read back from the file, so the expected image is what loading the PNG gives rather than the
    // image it was saved from.
    m_picture = QImage(m_tests + QStringLiteral("/Т(1).files/pic.png"));
    QImage blue(40, 30, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    QVERIFY(blue.save(m_outside + QStringLiteral("/pic.png")));
    textfile::writeBytes(m_outside + QStringLiteral("/secret.css"), "P { color: red }");

    // Only the six-byte GIF signature with no image data: the file exists and is regular, but does
    // not decode.
    textfile::writeBytes(m_tests + QStringLiteral("/Т(1).files/broken.gif"), "GIF89a");
    // Four links. A relative link and an absolute link to the inside picture must load; a file
    // link and a folder link leading to outside must be refused.
    QVERIFY(QFile::link(QStringLiteral("Т(1).files/pic.png"), m_tests + QStringLiteral("/inner.png")));
    QVERIFY(QFile::link(m_tests + QStringLiteral("/Т(1).files/pic.png"), m_tests + QStringLiteral("/absolute.png")));
    QVERIFY(QFile::link(QStringLiteral("../outside/pic.png"), m_tests + QStringLiteral("/link.png")));
    QVERIFY(QFile::link(m_outside, m_tests + QStringLiteral("/away")));
    {
        // Scoped so the file is closed before any test opens it.
        QFile sparse(m_tests + QStringLiteral("/big.png"));
        QVERIFY(sparse.open(QIODevice::WriteOnly));
        QVERIFY(sparse.resize(kSparseBytes));
    }
    // The outside pipe reports whether anything opened it. The inside pipe is given 20 seconds,
    // and its rescued() tells whether the view waited on it.
    m_outsidePipe = std::make_unique<openwatch::NoticedPipe>(m_outside + QStringLiteral("/pipe.png"));
    m_insidePipe =
        std::make_unique<openwatch::TrapPipe>(m_tests + QStringLiteral("/pipe.png"), std::chrono::seconds(20));
    // The page is stored in CP1251, so the temp.htm row checks that it comes back decoded as the
    // same Russian text.
    textfile::writeBytes(m_tests + QStringLiteral("/temp.htm"), cp1251::encode(QStringLiteral("<P>Вопрос</P>")));
}

// Ends both pipes when the test case ends, before m_dir goes away with the test object.
void TstPageBrowser::cleanupTestCase()
{
    m_outsidePipe.reset();
    m_insidePipe.reset();
}

// Lists the recorded opens under the outside folder, /dev/zero or /etc/passwd, and puts their
// paths in the failure message. The pipes report on their own whether the outside one was opened
// and whether the view waited on the inside one.
void TstPageBrowser::verifyNothingOutsideWasOpened(const openwatch::Recording &recording)
{
    const QStringList reached =
        recording.within({m_outside, QStringLiteral("/dev/zero"), QStringLiteral("/etc/passwd")});
    QVERIFY2(reached.isEmpty(), qPrintable(reached.join(u", ")));
    QVERIFY2(!m_outsidePipe->opened(), "the pipe outside was opened");
    QVERIFY2(!m_insidePipe->rescued(), "the view waited on the pipe inside its folder");
}

// Each row gives a link as a page would write it, the resource type asked for, and what
// loadResource must return. That is the picture for regular files inside Tests,
// ui::missingPicture() for each refused picture, and an empty string for a refused style sheet or
// page.
void TstPageBrowser::resources_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("expected");
    const int image = QTextDocument::ImageResource;
    const QVariant missing(ui::missingPicture());
    const QString outsidePicture = m_outside + QStringLiteral("/pic.png");
    QTest::newRow("picture of the test") << QStringLiteral("Т(1).files/pic.png") << image << QVariant(m_picture);
    QTest::newRow("link inside to a picture inside") << QStringLiteral("inner.png") << image << QVariant(m_picture);
    QTest::newRow("link by absolute path to a picture inside")
        << QStringLiteral("absolute.png") << image << QVariant(m_picture);
    QTest::newRow("the page, as CP1251 text")
        << QStringLiteral("temp.htm") << int(QTextDocument::HtmlResource) << QVariant(QStringLiteral("<P>Вопрос</P>"));
    QTest::newRow("broken picture") << QStringLiteral("Т(1).files/broken.gif") << image << missing;
    QTest::newRow("missing picture") << QStringLiteral("Т(1).files/none.gif") << image << missing;
    // A device is refused whether the link names it as a path or as a file URL.
    QTest::newRow("a device") << QStringLiteral("/dev/zero") << image << missing;
    QTest::newRow("a device as a file URL") << QStringLiteral("file:///dev/zero") << image << missing;
    QTest::newRow("a picture elsewhere by absolute path") << outsidePicture << image << missing;
    QTest::newRow("a picture elsewhere by file URL")
        << QUrl::fromLocalFile(outsidePicture).toString() << image << missing;
    // Three ways up out of the folder: plainly, after first going down, and with the slashes
    // percent-encoded as %2F.
    QTest::newRow("a folder up") << QStringLiteral("../outside/pic.png") << image << missing;
    QTest::newRow("a folder up, down and up") << QStringLiteral("Т(1).files/../../outside/pic.png") << image << missing;
    QTest::newRow("a folder up, escaped") << QStringLiteral("..%2Foutside%2Fpic.png") << image << missing;
    QTest::newRow("a link pointing out") << QStringLiteral("link.png") << image << missing;
    QTest::newRow("through a folder link pointing out") << QStringLiteral("away/pic.png") << image << missing;
    // A pipe is refused even inside the folder: only regular files are read.
    QTest::newRow("a pipe inside") << QStringLiteral("pipe.png") << image << missing;
    QTest::newRow("a pipe elsewhere") << m_outside + QStringLiteral("/pipe.png") << image << missing;
    // The sparse file is regular and inside the folder, yet the row expects it refused for its
    // size.
    QTest::newRow("a 2 GB sparse file") << QStringLiteral("big.png") << image << missing;
    QTest::newRow("a file elsewhere") << QStringLiteral("/etc/passwd") << image << missing;
    QTest::newRow("a style sheet elsewhere")
        << QStringLiteral("../outside/secret.css") << int(QTextDocument::StyleSheetResource) << QVariant(QString());
    QTest::newRow("a page elsewhere") << QStringLiteral("/etc/passwd") << int(QTextDocument::HtmlResource)
                                      << QVariant(QString());
    // A network URL, Qt's own resource scheme and a file URL naming another host are all refused,
    // like any other place outside the folder.
    QTest::newRow("the network") << QStringLiteral("http://127.0.0.1:1/x.png") << image << missing;
    QTest::newRow("Qt's own resources") << QStringLiteral("qrc:/qt-project.org/styles/commonstyle/images/file-16.png")
                                        << image << missing;
    QTest::newRow("a file on another host") << QStringLiteral("file://host/etc/passwd") << image << missing;
}

// showPage sets the page whose folder the links are read against. The recording starts after it,
// so only opens made by loadResource are checked.
void TstPageBrowser::resources()
{
    QFETCH(QString, link);
    QFETCH(int, type);
    QFETCH(QVariant, expected);
    PageBrowser browser;
    browser.showPage(m_tests + QStringLiteral("/temp.htm"));
    const openwatch::Recording recording;
    const QVariant loaded = browser.loadResource(type, QUrl(link));
    // Types are compared first, so a refused picture must still come back as a QImage and a
    // refused text as a QString, not as an empty variant.
    QCOMPARE(loaded.userType(), expected.userType());
    // Images are compared as QImage values with ==; other types are compared as variants by
    // QCOMPARE.
    if (expected.userType() == QMetaType::QImage)
        QVERIFY(loaded.value<QImage>() == expected.value<QImage>());
    else
        QCOMPARE(loaded, expected);
    verifyNothingOutsideWasOpened(recording);
}

void TstPageBrowser::hostilePageShowsAtOnceWithStandIns_data()
{
    QTest::addColumn<bool>("asFile"); // a page file (the pupil's windows) or HTML text (the viewer)
    QTest::newRow("page file") << true;
    QTest::newRow("HTML text") << false;
}

// Puts every refused link into one page, along with a style-sheet link, a body background and an
// inline background-image that all point outside, and one good picture first. Showing it must open
// nothing outside and still give the text without waiting.
void TstPageBrowser::hostilePageShowsAtOnceWithStandIns()
{
    QFETCH(bool, asFile);
    const QString outsidePicture = m_outside + QStringLiteral("/pic.png");
    const QStringList hostile{QStringLiteral("/dev/zero"),
                              outsidePicture,
                              QUrl::fromLocalFile(outsidePicture).toString(),
                              QStringLiteral("../outside/pic.png"),
                              QStringLiteral("link.png"),
                              QStringLiteral("away/pic.png"),
                              QStringLiteral("pipe.png"),
                              m_outside + QStringLiteral("/pipe.png"),
                              QStringLiteral("big.png"),
                              QStringLiteral("/etc/passwd")};
    // %1 becomes the outside picture's absolute path for the BODY background.
    QString html = QStringLiteral("<HTML><HEAD><LINK rel=\"stylesheet\" href=\"../outside/secret.css\"></HEAD>"
                                  "<BODY background=\"%1\"><P>Вопрос</P>"
                                  "<P style=\"background-image: url(../outside/pipe.png)\">x</P>"
                                  "<IMG src=\"Т(1).files/pic.png\">")
                       .arg(outsidePicture);
    // One IMG per hostile link, after the good picture, so shownPictures sees them in this order.
    for (const QString &link : hostile)
        html += QStringLiteral("<IMG src=\"%1\">").arg(link);
    html += QStringLiteral("</BODY></HTML>");
    const QString page = m_tests + QStringLiteral("/hostile.htm");
    // Written in CP1251 into Tests, so its relative links are read against that folder.
    textfile::writeBytes(page, cp1251::encode(html));

    PageBrowser browser;
    browser.resize(400, 300);
    // Started before show, so opens made while showing, laying out and painting all count.
    const openwatch::Recording recording;
    browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser));
    // Both ways of showing are checked: from the file, or from the same HTML text with Tests as
    // the folder the links are read against.
    if (asFile)
        browser.showPage(page);
    else
        browser.showHtml(html, m_tests);
    browser.grab(); // laid out and painted: every picture and background is asked for
    // The page text is there, so refusing the links did not stop the page from showing; the whole
    // text goes into the failure message.
    QVERIFY2(browser.toPlainText().startsWith(QStringLiteral("Вопрос")), qPrintable(browser.toPlainText()));
    verifyNothingOutsideWasOpened(recording);

    const QList<QPair<QString, QVariant>> pictures = shownPictures(browser.document());
    // One picture per IMG: the good one plus ten hostile ones, eleven in all. The backgrounds and
    // the style sheet add no image fragment.
    QCOMPARE(pictures.size(), hostile.size() + 1);
    QCOMPARE(pictures.first().second.value<QImage>(), m_picture);
    // Every hostile IMG must show the missing picture; its name becomes the failure message.
    for (qsizetype i = 1; i < pictures.size(); ++i) {
        QVERIFY2(pictures[i].second.userType() == QMetaType::QImage, qPrintable(pictures[i].first));
        QVERIFY2(pictures[i].second.value<QImage>() == ui::missingPicture(), qPrintable(pictures[i].first));
    }
}

// Three vertical placements, each with where its text should sit in the free height.
void TstPageBrowser::fullPageCellIsPlaced_data()
{
    QTest::addColumn<QString>("valign");
    QTest::addColumn<double>("where"); // the text's place in the free height: 0 top, 1 bottom
    QTest::newRow("top") << QStringLiteral("top") << 0.0;
    QTest::newRow("middle") << QStringLiteral("middle") << 0.5;
    QTest::newRow("bottom") << QStringLiteral("bottom") << 1.0;
}

// The editor's page: one table of the whole height whose cell places the text.
void TstPageBrowser::fullPageCellIsPlaced()
{
    QFETCH(QString, valign);
    QFETCH(double, where);
    const QString page = m_tests + QStringLiteral("/placed.htm");
    // The cell's VALIGN holds X, which is not a real value, so only the STYLE's vertical-align
    // says where the text goes. The page is plain ASCII, so toLatin1 loses nothing.
    textfile::writeBytes(page,
                         QStringLiteral("<HTML>\n<BODY BGCOLOR=\"#FFFFCC\">\n<TABLE WIDTH=\"100%\" HEIGHT=\"100%\">\n"
                                        "<TR>\n<TD ALIGN=\"RIGHT\" VALIGN=\"X\" STYLE=\"vertical-align:%1\">\n"
                                        "<P>x</P>\n</TD>\n</TR>\n</TABLE>\n</BODY>\n</HTML>")
                             .arg(valign)
                             .toLatin1());
    PageBrowser browser;
    browser.resize(400, 300);
    browser.show();
    // The page is shown once at height 300; the browser then grows to 600 without reloading, so
    // the cell must follow the new height.
    for (const int height : {300, 600}) {
        browser.resize(400, height);
        // Lets the resize reach the viewport before the page is shown or measured.
        QCoreApplication::processEvents();
        if (height == 300)
            browser.showPage(page);
        QTextCursor cursor = browser.document()->find(QStringLiteral("x"));
        QVERIFY(!cursor.isNull());
        const QRect text = browser.cursorRect(cursor);
        const int freeHeight = browser.viewport()->height() - text.height();
        QVERIFY2(qAbs(text.top() - where * freeHeight) < 20,
                 qPrintable(QStringLiteral("text at %1 of %2").arg(text.top()).arg(browser.viewport()->height())));
        // Right-aligned as the cell says.
        QVERIFY(text.left() > browser.viewport()->width() / 2);
    }
}

QTEST_MAIN(TstPageBrowser)
#include "tst_pagebrowser.moc"
