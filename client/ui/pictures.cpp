/*
 * Loads the test window's pictures from the pic folder and maps, pixel by pixel, the three blues
 * they are drawn in to the current scheme's colours. It also cuts a window-button picture into its
 * normal or hover half, with white made transparent.
 */
#include "client/ui/pictures.h"

#include <QDebug>

namespace client {

namespace {

QRgb toRgb(TColor colour)
{
    return qRgb(config::red(colour), config::green(colour), config::blue(colour));
}

} // namespace

QString picturePath(const QString &clientFolder, Picture picture)
{
    return clientFolder + QStringLiteral("/pic/") + pictureFile(picture);
}

QImage recolourPicture(const QImage &picture, const SchemeColors &colours)
{
    // In RGB32 each pixel is a QRgb with full alpha, so it compares equal to the qRgb values
    // below.
    QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const QRgb from[3] = {toRgb(kPictureBlue4), toRgb(kPictureBlue3), toRgb(kPictureBlue2)};
    const QRgb to[3] = {toRgb(colours[4]), toRgb(colours[3]), toRgb(colours[2])};
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            for (int k = 0; k < 3; ++k) {
                // Only exact matches change, so shades between the blues keep their colour.
                if (row[x] == from[k]) {
                    row[x] = to[k];
                    break;
                }
            }
        }
    }
    return image;
}

QImage loadPicture(const QString &clientFolder, Picture picture, const SchemeColors &colours)
{
    const QString path = picturePath(clientFolder, picture);
    const QImage image(path);
    if (image.isNull()) {
        qWarning().noquote() << "picture not loaded:" << path;
        return {};
    }
    return recolourPicture(image, colours);
}

QImage windowButtonHalf(const QImage &picture, bool hover)
{
    // Converted to ARGB32 so that a pixel can take zero alpha; qRgb white has full alpha and
    // matches only opaque white.
    QImage half = picture.copy(hover ? kHoverHalf : kNormalHalf).convertToFormat(QImage::Format_ARGB32);
    const QRgb white = qRgb(255, 255, 255);
    for (int y = 0; y < half.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(half.scanLine(y));
        for (int x = 0; x < half.width(); ++x)
            if (row[x] == white)
                row[x] = qRgba(0, 0, 0, 0);
    }
    return half;
}

} // namespace client
