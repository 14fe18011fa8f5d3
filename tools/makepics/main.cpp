// Draws the pictures of the test window into a folder: the three window buttons (normal and hover
// halves) and the idle and feedback faces, in the blue scheme so that the program can recolour them.
#include "client/ui/pictures.h"
#include "shared/ui/drawplayer.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

using namespace client;

namespace {

const QColor kWhite(255, 255, 255);

// Converts any TColor, not only the blues, through draw::toQColor.
QColor blue(TColor colour)
{
    return draw::toQColor(colour);
}

// Square caps and mitred joins make unantialiased lines end exactly on their end points.
QPen pen(TColor colour, int width = 1)
{
    QPen p(blue(colour));
    p.setWidth(width);
    p.setCapStyle(Qt::SquareCap);
    p.setJoinStyle(Qt::MiterJoin);
    return p;
}

// The glyphs sit in a 24 × 21 half; `face` is the colour behind them (white is transparent).
void drawGlyph(QPainter &p, Picture picture, const QColor &face)
{
    // Pictures other than the three window buttons get no glyph.
    switch (picture) {
    case Picture::CloseWin:
        p.setPen(pen(kPictureBlue4, 2));
        p.drawLine(8, 6, 15, 13);
        p.drawLine(15, 6, 8, 13);
        break;
    case Picture::SmallWin: // windowed: the button offers the full screen
        p.setPen(pen(kPictureBlue4));
        p.setBrush(Qt::NoBrush);
        p.drawRect(6, 5, 11, 10);
        p.drawLine(6, 6, 17, 6);
        break;
    case Picture::FullWin: // full screen: the button offers a window again
        p.setPen(pen(kPictureBlue4));
        p.setBrush(Qt::NoBrush);
        // Two overlapping windows: the back one first, then the front one filled with face, so it
        // hides the back one's lines beneath it.
        p.drawRect(9, 4, 8, 7);
        p.drawLine(9, 5, 17, 5);
        p.setBrush(face);
        p.drawRect(6, 8, 8, 7);
        p.drawLine(6, 9, 14, 9);
        break;
    default:
        break;
    }
}

QImage windowButton(Picture picture)
{
    // One image holds both halves, at kNormalHalf and kHoverHalf.
    QImage image(kWindowButtonPictureSize, QImage::Format_RGB32);
    image.fill(kWhite);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);

    // Normal half: a light frame on white.
    p.setPen(pen(kPictureBlue3));
    p.setBrush(Qt::NoBrush);
    // A 1-pixel pen's rectangle covers width + 1 pixels, so shrinking by one keeps the frame
    // inside the half.
    p.drawRect(kNormalHalf.adjusted(0, 0, -1, -1));
    drawGlyph(p, picture, kWhite);

    // Hover half: filled, with a dark frame.
    p.translate(kHoverHalf.topLeft());
    const QRect half(QPoint(0, 0), kHoverHalf.size());
    p.fillRect(half, blue(kPictureBlue2));
    p.setPen(pen(kPictureBlue4));
    p.setBrush(Qt::NoBrush);
    p.drawRect(half.adjusted(0, 0, -1, -1));
    drawGlyph(p, picture, blue(kPictureBlue2));
    return image;
}

enum class Mouth { Smile, Grin, Straight, Frown };

QImage face(bool eyesOpen, Mouth mouth)
{
    QImage image(kIdlePictureSize, QImage::Format_RGB32);
    image.fill(blue(kPictureBlue2));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);

    p.setPen(pen(kPictureBlue4));
    p.setBrush(Qt::NoBrush);
    // With a 1-pixel pen this frame covers pixels 0 to 24 on each side.
    p.drawRect(0, 0, 24, 24);

    p.setPen(pen(kPictureBlue3));
    p.setBrush(kWhite);
    p.drawEllipse(3, 3, 18, 18);

    p.setPen(pen(kPictureBlue4));
    if (eyesOpen) {
        p.fillRect(8, 8, 2, 3, blue(kPictureBlue4));
        p.fillRect(15, 8, 2, 3, blue(kPictureBlue4));
    } else {
        p.drawLine(7, 10, 10, 10);
        p.drawLine(14, 10, 17, 10);
    }
    p.setBrush(Qt::NoBrush);
    switch (mouth) {
    case Mouth::Smile:
        // Arcs are in sixteenths of a degree; 200° to 340° runs along the bottom of the box,
        // making a smile, while the frown's 20° to 160° runs along the top.
        p.drawArc(8, 11, 9, 5, 200 * 16, 140 * 16);
        break;
    case Mouth::Grin:
        p.drawArc(7, 9, 11, 8, 190 * 16, 160 * 16);
        p.drawLine(8, 14, 16, 14);
        break;
    case Mouth::Straight:
        p.drawLine(9, 16, 15, 16);
        break;
    case Mouth::Frown:
        p.drawArc(8, 15, 9, 5, 20 * 16, 140 * 16);
        break;
    }
    return image;
}

QImage drawPicture(Picture picture)
{
    switch (picture) {
    case Picture::CloseWin:
    case Picture::FullWin:
    case Picture::SmallWin:
        return windowButton(picture);
    case Picture::picDef:
        return face(true, Mouth::Smile);
    case Picture::picDef2:
        return face(false, Mouth::Smile);
    case Picture::picSmall:
        return face(true, Mouth::Grin);
    case Picture::picTF:
        return face(true, Mouth::Straight);
    case Picture::picFalse:
        // picFalse, like any value not listed, falls through to the frowning face below.
        break;
    }
    return face(true, Mouth::Frown);
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: makepics <folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "makepics: cannot create %s\n", argv[1]);
        return 1;
    }
    // Each picture goes to the name pictureFile gives it; a single failed write stops the run with
    // code 1.
    for (Picture picture : kAllPictures) {
        const QString path = folder + u'/' + pictureFile(picture);
        // BMP is forced whatever the file name's extension.
        if (!drawPicture(picture).save(path, "BMP")) {
            std::fprintf(stderr, "makepics: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
