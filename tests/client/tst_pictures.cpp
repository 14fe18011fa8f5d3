// Tests of the test window's pictures and of drawing steps played onto an image: recolouring for each
// scheme, a missing or broken picture, the generated pic folder, and the pixels the canvas rules give.
#include "client/ui/pictures.h"
#include "client/ui/regwindow.h"
#include "client/core/resultlayout.h"
#include "shared/ui/drawplayer.h"
#include "shared/ui/resultview.h"

#include <QPainter>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace client;

Q_DECLARE_METATYPE(client::Picture)

namespace {

// Reads a pixel back as a TColor, so it compares directly with the colour constants and scheme
// entries.
TColor at(const QImage &image, int x, int y)
{
    return draw::fromQColor(image.pixelColor(x, y));
}

// The magenta fill marks untouched pixels. Any pixel that still reads 0xFF00FF after playing was
// not painted, which is how the end-point rules are checked.
QImage played(QSize size, const QList<draw::DrawOp> &ops)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    draw::playDrawing(painter, ops);
    return image;
}

// Scans every pixel and collects each distinct colour.
QSet<TColor> coloursOf(const QImage &image)
{
    QSet<TColor> found;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            found.insert(at(image, x, y));
    return found;
}

} // namespace

class PicturesTest : public QObject
{
    Q_OBJECT
private slots:
    void recolour_data();
    void recolour();
    void unusable_data();
    void unusable();
    void windowButtonHalves();
    void generatedPictures_data();
    void generatedPictures();
    void canvasRules();
    void testWindowPixels();
    void resultBarPixels_data();
    void resultBarPixels();
};

void PicturesTest::recolour_data()
{
    QTest::addColumn<int>("scheme");
    QTest::addColumn<TColor>("c2");
    QTest::addColumn<TColor>("c3");
    QTest::addColumn<TColor>("c4");
    // Each row gives a scheme index and the colours expected in place of kPictureBlue2,
    // kPictureBlue3 and kPictureBlue4.
    QTest::newRow("blue") << 0 << TColor(0xFFB66C) << TColor(0xFFA74F) << TColor(0xFF8811);
    QTest::newRow("orange") << 1 << TColor(0x6CB6FF) << TColor(0x4FA7FF) << TColor(0x1188FF);
    QTest::newRow("green") << 2 << TColor(0x00DC00) << TColor(0x00B400) << TColor(0x008000);
}

void PicturesTest::recolour()
{
    QFETCH(int, scheme);
    QFETCH(TColor, c2);
    QFETCH(TColor, c3);
    QFETCH(TColor, c4);

    QTemporaryDir folder;
    // The picture is saved under the pic subfolder, so that folder must exist before the save.
    QVERIFY(QDir(folder.path()).mkdir(u"pic"_s));
    // The three blues, a near-blue that must stay, white and black.
    const TColor source[] = {kPictureBlue4, kPictureBlue3, kPictureBlue2, 0xFF8812, 0xFFFFFF, 0x000000};
    // Column x holds source[x] in both rows, so each column checks one colour mapping twice.
    QImage picture(6, 2, QImage::Format_RGB32);
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 2; ++y)
            picture.setPixelColor(x, y, draw::toQColor(source[x]));
    QVERIFY(picture.save(picturePath(folder.path(), Picture::picTF), "BMP"));

    const QImage loaded = loadPicture(folder.path(), Picture::picTF, TfrmReg::schemeColors(scheme));
    QCOMPARE(loaded.size(), QSize(6, 2));
    // 0xFF8812 stays unchanged beside the replaced blues, so only those exact colours are swapped
    // for the scheme's.
    const TColor expected[] = {c4, c3, c2, 0xFF8812, 0xFFFFFF, 0x000000};
    for (int x = 0; x < 6; ++x) {
        QCOMPARE(at(loaded, x, 0), expected[x]);
        QCOMPARE(at(loaded, x, 1), expected[x]);
    }
}

void PicturesTest::unusable_data()
{
    // An empty content means the file is not written at all.
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("not a picture") << QByteArray("BM this is no bitmap");
}

void PicturesTest::unusable()
{
    QFETCH(QByteArray, content);
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkdir(u"pic"_s));
    const QString path = picturePath(folder.path(), Picture::picFalse);
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // QtTest fails the test if this warning is not emitted. Both a missing file and an unreadable
    // one must log the path and give a null image.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"picture not loaded: .*/pic/picFalse\\.bmp$"_s));
    QVERIFY(loadPicture(folder.path(), Picture::picFalse, TfrmReg::schemeColors(0)).isNull());
}

void PicturesTest::windowButtonHalves()
{
    // The picture is 48 pixels wide here. The normal half covers x 0..23 and the hover half starts
    // at x 24, so pixel (29, 6) appears at (5, 6) in the hover half.
    QImage picture(kWindowButtonPictureSize, QImage::Format_RGB32);
    picture.fill(Qt::white);
    picture.setPixelColor(3, 4, draw::toQColor(kPictureBlue4));
    picture.setPixelColor(24 + 5, 6, draw::toQColor(kPictureBlue2));

    const QImage normal = windowButtonHalf(picture, false);
    const QImage hover = windowButtonHalf(picture, true);
    QCOMPARE(normal.size(), QSize(24, 21));
    QCOMPARE(hover.size(), QSize(24, 21));
    // White pixels come out fully transparent in either half, while the blue pixels keep their
    // colour.
    QCOMPARE(qAlpha(normal.pixel(0, 0)), 0);
    QCOMPARE(normal.pixelColor(3, 4), draw::toQColor(kPictureBlue4));
    QCOMPARE(qAlpha(normal.pixel(5, 6)), 0);
    QCOMPARE(hover.pixelColor(5, 6), draw::toQColor(kPictureBlue2));
    QCOMPARE(qAlpha(hover.pixel(3, 4)), 0);
}

void PicturesTest::generatedPictures_data()
{
    QTest::addColumn<Picture>("picture");
    // One data row per picture, named by its file name.
    for (Picture p : kAllPictures)
        QTest::newRow(qPrintable(pictureFile(p))) << p;
}

// The pictures drawn at build time: the stated sizes, the scheme showing in the blues, and nothing of
// the blue scheme left once they are recoloured to another one.
void PicturesTest::generatedPictures()
{
    QFETCH(Picture, picture);
    // CLIENT_PICTURES_PARENT is set by the build. It is the folder whose pic subfolder holds the
    // generated pictures.
    const QString client = QStringLiteral(CLIENT_PICTURES_PARENT);
    const QImage blue = loadPicture(client, picture, TfrmReg::schemeColors(0));
    QVERIFY(!blue.isNull());
    // Only the three window buttons hold two halves side by side, so they have their own size.
    const bool button = picture == Picture::CloseWin || picture == Picture::FullWin || picture == Picture::SmallWin;
    QCOMPARE(blue.size(), button ? kWindowButtonPictureSize : kIdlePictureSize);
    const QSet<TColor> blues = coloursOf(blue);
    QVERIFY(blues.contains(kPictureBlue4));
    QVERIFY(blues.contains(kPictureBlue3));
    QVERIFY(blues.contains(kPictureBlue2));

    const SchemeColors green = TfrmReg::schemeColors(2);
    const QSet<TColor> greens = coloursOf(loadPicture(client, picture, green));
    for (TColor c : {kPictureBlue4, kPictureBlue3, kPictureBlue2})
        QVERIFY(!greens.contains(c));
    // Index 4 of the green scheme replaces kPictureBlue4, so it must appear once the picture is
    // recoloured.
    QVERIFY(greens.contains(green[4]));

    if (button) {
        // Both halves differ, and the normal half lets the window show through around the glyph.
        QVERIFY(blue.copy(kNormalHalf) != blue.copy(kHoverHalf));
        // At (12, 1) the normal half is transparent, while the hover half is opaque at the same
        // spot.
        QCOMPARE(qAlpha(windowButtonHalf(blue, false).pixel(12, 1)), 0);
        QCOMPARE(qAlpha(windowButtonHalf(blue, true).pixel(12, 1)), 255);
    }
}

void PicturesTest::canvasRules()
{
    // A line leaves out its end point; a rectangle stops before its bottom-right corner.
    const QImage image = played(QSize(12, 12), {draw::DrawOp::line({1, 1}, {6, 1}, 0x0000FF),
                                                draw::DrawOp::line({1, 3}, {5, 7}, 0x00FF00),
                                                draw::DrawOp::rectangle({7, 7}, {11, 11}, 0xFF0000, 0xFFFFFF)});
    // The line from (1, 1) to (6, 1) paints x 1..5. Its end point (6, 1) stays magenta.
    QCOMPARE(at(image, 1, 1), TColor(0x0000FF));
    QCOMPARE(at(image, 5, 1), TColor(0x0000FF));
    QCOMPARE(at(image, 6, 1), TColor(0xFF00FF));
    // The diagonal from (1, 3) to (5, 7) reaches (4, 6) but leaves its end point (5, 7) untouched.
    QCOMPARE(at(image, 4, 6), TColor(0x00FF00));
    QCOMPARE(at(image, 5, 7), TColor(0xFF00FF));
    // The rectangle from (7, 7) to (11, 11) draws its frame on rows and columns 7 and 10. Row and
    // column 11 stay magenta, and the inside is filled white.
    QCOMPARE(at(image, 7, 7), TColor(0xFF0000));
    QCOMPARE(at(image, 10, 10), TColor(0xFF0000));
    QCOMPARE(at(image, 11, 11), TColor(0xFF00FF));
    QCOMPARE(at(image, 8, 8), TColor(0xFFFFFF));
    // Points run from the start towards the end, with the end excluded: (3, 3), (2, 2), (1, 1).
    QCOMPARE(draw::linePixels({3, 3}, {0, 0}), (QList<QPoint>{{3, 3}, {2, 2}, {1, 1}}));
}

void PicturesTest::testWindowPixels()
{
    // The width of 841 makes the rightmost column 840, mirroring column 0.
    const QSize size(841, 600);
    const SchemeColors c = TfrmReg::schemeColors(0);
    const QImage image = played(size, paintTestWindow(size, layoutTestWindow(size, AnswerKind::Choice), c));

    // The frame is layered from the outside in: c[4] at x 0 and 840, c[2] at 1 and 839, then c[3]
    // at 2 and 838.
    QCOMPARE(at(image, 0, 0), c[4]);
    QCOMPARE(at(image, 840, 599), c[4]);
    QCOMPARE(at(image, 1, 300), c[2]);
    QCOMPARE(at(image, 839, 300), c[2]);
    QCOMPARE(at(image, 2, 300), c[3]);
    QCOMPARE(at(image, 838, 300), c[3]);
    QCOMPARE(at(image, 400, 200), c[1]); // where the page goes
    QCOMPARE(at(image, 400, 35), c[0]);  // the band under the caption
    QCOMPARE(at(image, 400, 21), c[3]);  // the caption line …
    QCOMPARE(at(image, 769, 21), c[3]);
    QCOMPARE(at(image, 770, 21), c[1]);  // … stops before its end point
    QCOMPARE(at(image, 300, 418), c[0]); // the band below the page
    QCOMPARE(at(image, 400, 575), c[0]); // the band above the hint line
}

void PicturesTest::resultBarPixels_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("lastLime"); // 0: no lime at all
    // The interior runs from x 1 to x 298, which is 298 columns. 100% fills all of them. The 66%
    // value, 196, agrees with 298·66/100 = 196.68 with the fraction dropped.
    QTest::newRow("66") << 66 << 196;
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("100") << 100 << 298;
}

void PicturesTest::resultBarPixels()
{
    QFETCH(int, percent);
    QFETCH(int, lastLime);
    const QImage bar = played(ui::kResultBarSize, ui::resultBar(percent));
    // The frame sits on columns 0 and 299 and on rows 0 and 19.
    for (int x : {0, 299})
        QCOMPARE(at(bar, x, 10), ui::kBarFrame);
    QCOMPARE(at(bar, 150, 0), ui::kBarFrame);
    QCOMPARE(at(bar, 150, 19), ui::kBarFrame);
    // Only the first and last interior rows are checked, for every interior column.
    for (int x = 1; x < 299; ++x) {
        QCOMPARE(at(bar, x, 1), x <= lastLime ? ui::kBarRight : ui::kBarWrong);
        QCOMPARE(at(bar, x, 18), x <= lastLime ? ui::kBarRight : ui::kBarWrong);
    }
}

QTEST_MAIN(PicturesTest)
#include "tst_pictures.moc"
