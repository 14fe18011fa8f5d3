/*
 * Links a pupil row of the loaded topic to the files kept beside its record: the card, the BMP
 * copy of the photo, and the overall percentage that gives the rating. Every path starts from the
 * class folder and the row's record file, and results' helpers derive the card and photo paths
 * from that record. Saving loads the chosen picture, scales and flattens it to a BMP, writes it
 * beside the card, and then writes the card that names it. The rest computes the card viewer's
 * outline and frame colour.
 */
#include "journal/core/pupilcard.h"

#include "shared/lang.h"
#include "shared/textfile.h"
#include "shared/usererror.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

namespace journal {
namespace {

QString recordOf(const LoadedTopic &loaded, const PupilRow &row)
{
    return loaded.classFolder + u'/' + row.recordFile;
}

// Resolved paths are compared, so a link or another spelling of the same file counts as the same
// file. A missing file never matches, because its canonical path is empty.
bool sameFile(const QString &a, const QString &b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

QByteArray bitmapOf(const QImage &picture, const QString &source)
{
    QImage image = picture;
    // The picture is scaled only when one of its sides is over the limit, and its proportions are
    // kept. For example, a 960x960 picture becomes 480x480.
    if (image.width() > kMaxPhotoSize.width() || image.height() > kMaxPhotoSize.height())
        image = image.scaled(kMaxPhotoSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // A bitmap has no transparency: what was transparent shows white, as on paper.
    if (image.hasAlphaChannel()) {
        QImage opaque(image.size(), QImage::Format_RGB32);
        opaque.fill(Qt::white);
        // The temporary QPainter is destroyed at the end of this statement, which ends the
        // painting before the opaque image is copied.
        QPainter(&opaque).drawImage(0, 0, image);
        image = opaque;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The encoding goes to memory, so a failure throws before any file is touched.
    if (!image.save(&buffer, "BMP"))
        throw UserError(LangText(QStringLiteral("msgPhotoNotSaved"),
                                 QStringLiteral("Не удаётся сохранить фото \"%1\" в формате BMP"))
                            .arg(QDir::toNativeSeparators(source)));
    return bytes;
}

} // namespace

std::optional<results::TPupil> readCard(const LoadedTopic &loaded, const PupilRow &row)
{
    return results::readCard(results::cardPathOf(recordOf(loaded, row)), {row.firstName, row.surname}, loaded.klass);
}

results::TPupil newCard(const LoadedTopic &loaded, const PupilRow &row)
{
    results::TPupil card;
    card.firstName = row.firstName;
    card.surname = row.surname;
    card.klass = loaded.klass;
    return card;
}

QString photoFilter()
{
    const QList<QByteArray> supported = QImageReader::supportedImageFormats();
    QStringList patterns;
    // Each pattern is offered only when the image readers in use support that format, and the
    // patterns keep this order.
    for (const char *format : {"bmp", "jpg", "jpeg", "png", "gif", "tif", "tiff", "webp"})
        if (supported.contains(QByteArray(format)))
            patterns.append(QStringLiteral("*.") + QString::fromLatin1(format));
    return LangText(QStringLiteral("msgPhotoFilter"), QStringLiteral("Рисунки")) + QStringLiteral(" (") +
           patterns.join(u' ') + u')';
}

QImage loadPhoto(const QString &path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // A camera's photo is far larger than the card shows: read it at a size near the copy's.
    const QSize size = reader.size();
    // Only pictures more than twice the limit are reduced while reading, to fit within 960x1280,
    // and bitmapOf later brings them to the final size. An invalid size skips this step.
    if (size.isValid() && (size.width() > 2 * kMaxPhotoSize.width() || size.height() > 2 * kMaxPhotoSize.height()))
        reader.setScaledSize(size.scaled(2 * kMaxPhotoSize, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    if (image.isNull())
        throw UserError(LangText(QStringLiteral("msgNoPicture"), QStringLiteral("Файл не является рисунком:")) + u' ' +
                        QDir::toNativeSeparators(path) + QStringLiteral(" (") + reader.errorString() + u')');
    return image;
}

QString saveCard(const LoadedTopic &loaded, const PupilRow &row, const results::TPupil &card)
{
    const QString record = recordOf(loaded, row);
    std::optional<QString> foto;
    // A photo path that names no existing file leaves foto empty and writes no copy.
    if (!card.photoPath.isEmpty() && QFileInfo(card.photoPath).isFile()) {
        const QString copy = results::photoPathOf(record);
        // The card's own copy chosen again needs no copying.
        if (!sameFile(card.photoPath, copy))
            textfile::writeBytes(copy, bitmapOf(loadPhoto(card.photoPath), card.photoPath));
        foto = QDir::toNativeSeparators(copy);
    }
    // The card is written after the copy, so a photo that fails to load or to be written leaves
    // the card file as it was.
    results::writeCard(results::cardPathOf(record), card, foto);
    return foto.value_or(QString());
}

Rating ratingOf(std::optional<int> mean)
{
    if (!mean)
        return {};
    // Each band's upper edge belongs to that band: 25 is e1, 26 is e2, 60 is e3, 61 is e4, and
    // anything above 80 is e5.
    if (*mean <= 25)
        return {QStringLiteral("e1"), QStringLiteral("Очень плохая")};
    if (*mean <= 40)
        return {QStringLiteral("e2"), QStringLiteral("Плохая")};
    if (*mean <= 60)
        return {QStringLiteral("e3"), QStringLiteral("Посредственная")};
    if (*mean <= 80)
        return {QStringLiteral("e4"), QStringLiteral("Хорошая")};
    return {QStringLiteral("e5"), QStringLiteral("Отличная")};
}

QString ratingText(const LoadedTopic &loaded, const PupilRow &row)
{
    const Rating rating = ratingOf(results::overallMean(recordOf(loaded, row)));
    // A pupil with no mean gets an empty string instead of a looked-up text.
    return rating.key.isEmpty() ? QString() : LangText(rating.key, rating.text);
}

QPolygon cardOctagon(QSize client)
{
    const int w = client.width();
    const int h = client.height();
    // Eight points go clockwise from the top edge, each corner cut 4 pixels along both of its
    // edges. A 100x50 client starts (4,0), (100-4,0), (100,4).
    return QPolygon({{4, 0}, {w - 4, 0}, {w, 4}, {w, h - 4}, {w - 4, h}, {4, h}, {0, h - 4}, {0, 4}});
}

TColor cardFrameColour(TColor windowColour)
{
    // The colour is darkened by plain subtraction in the 0x00BBGGRR layout. For example, 0xF0CAA6
    // gives 0xD0AA56: 0x20 less blue and green, and 0x50 less red.
    return windowColour - 0x202050;
}

} // namespace journal
