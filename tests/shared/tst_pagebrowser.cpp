// The question page takes from the disk only regular files of its own folder: a page from a hostile
// server can make it read no device, no file elsewhere and nothing from the network.
#include "shared/ui/pagebrowser.h"

#include "shared/cp1251.h"
#include "shared/textfile.h"

#include <QtTest>

#include <sys/stat.h>

using ui::PageBrowser;

class TstPageBrowser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void resources_data();
    void resources();
    void hostilePageShowsWithoutItsResources();
    void fullPageCellIsPlaced_data();
    void fullPageCellIsPlaced();

private:
    QTemporaryDir m_dir;
    QString m_tests;
};

void TstPageBrowser::initTestCase()
{
    m_tests = m_dir.filePath(QStringLiteral("Tests"));
    QVERIFY(QDir().mkpath(m_tests + QStringLiteral("/Т(1).files")));
    textfile::writeBytes(m_tests + QStringLiteral("/Т(1).files/pic.gif"), "GIF89a");
    textfile::writeBytes(m_dir.filePath(QStringLiteral("outside.gif")), "secret");
    QVERIFY(QFile::link(m_dir.filePath(QStringLiteral("outside.gif")), m_tests + QStringLiteral("/link.gif")));
    QCOMPARE(::mkfifo(QFile::encodeName(m_tests + QStringLiteral("/pipe.gif")).constData(), 0600), 0);
    textfile::writeBytes(m_tests + QStringLiteral("/temp.htm"), cp1251::encode(QStringLiteral("<P>Вопрос</P>")));
}

void TstPageBrowser::resources_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("expected"); // empty bytes: refused
    const int image = QTextDocument::ImageResource;
    QTest::newRow("picture of the test") << QStringLiteral("Т(1).files/pic.gif") << image << QVariant(QByteArray("GIF89a"));
    QTest::newRow("the page, as CP1251 text")
        << QStringLiteral("temp.htm") << int(QTextDocument::HtmlResource) << QVariant(QStringLiteral("<P>Вопрос</P>"));
    QTest::newRow("a device") << QStringLiteral("/dev/zero") << image << QVariant(QByteArray());
    QTest::newRow("a device as a file URL") << QStringLiteral("file:///dev/urandom") << image << QVariant(QByteArray());
    QTest::newRow("a pipe that never ends") << QStringLiteral("pipe.gif") << image << QVariant(QByteArray());
    QTest::newRow("a folder up") << QStringLiteral("../outside.gif") << image << QVariant(QByteArray());
    QTest::newRow("a link pointing out") << QStringLiteral("link.gif") << image << QVariant(QByteArray());
    QTest::newRow("a file elsewhere") << QStringLiteral("/etc/passwd") << image << QVariant(QByteArray());
    QTest::newRow("the network") << QStringLiteral("http://127.0.0.1:1/x.gif") << image << QVariant(QByteArray());
    QTest::newRow("missing") << QStringLiteral("Т(1).files/none.gif") << image << QVariant(QByteArray());
}

void TstPageBrowser::resources()
{
    QFETCH(QString, link);
    QFETCH(int, type);
    QFETCH(QVariant, expected);
    PageBrowser browser;
    browser.showPage(m_tests + QStringLiteral("/temp.htm"));
    QCOMPARE(browser.loadResource(type, QUrl(link)), expected);
}

void TstPageBrowser::hostilePageShowsWithoutItsResources()
{
    // A real picture outside the folder: had the view read it, the document would hold it.
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(m_dir.filePath(QStringLiteral("outside.png"))));
    const QString page = m_tests + QStringLiteral("/hostile.htm");
    textfile::writeBytes(page, "<P>x</P><IMG src=\"/dev/zero\"><IMG src=\"pipe.gif\"><IMG src=\"../outside.png\">"
                               "<IMG src=\"" + QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("outside.png"))).toEncoded() +
                               "\">");
    PageBrowser browser;
    browser.resize(300, 200);
    browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser));
    browser.showPage(page); // laid out and painted: every picture is asked for
    QCoreApplication::processEvents();
    browser.grab();
    QCOMPARE(browser.toPlainText().left(1), QStringLiteral("x"));
    for (const QString &link : {QStringLiteral("../outside.png"), QStringLiteral("/dev/zero"),
                                QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("outside.png"))).toString()}) {
        const QVariant held = browser.document()->resource(QTextDocument::ImageResource, QUrl(link));
        QVERIFY2(held.toByteArray().isEmpty() && held.value<QImage>().isNull(), qPrintable(link));
    }
}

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
    textfile::writeBytes(page, QStringLiteral("<HTML>\n<BODY BGCOLOR=\"#FFFFCC\">\n<TABLE WIDTH=\"100%\" HEIGHT=\"100%\">\n"
                                              "<TR>\n<TD ALIGN=\"RIGHT\" VALIGN=\"X\" STYLE=\"vertical-align:%1\">\n"
                                              "<P>x</P>\n</TD>\n</TR>\n</TABLE>\n</BODY>\n</HTML>")
                                   .arg(valign)
                                   .toLatin1());
    PageBrowser browser;
    browser.resize(400, 300);
    browser.show();
    for (const int height : {300, 600}) {
        browser.resize(400, height);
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
