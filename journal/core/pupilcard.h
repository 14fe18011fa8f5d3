// A pupil's card as the journal keeps it: reading and saving it with its photo, the overall rating
// from the pupil's record, and the card viewer's shape and colours.
#pragma once

#include "journal/core/browser.h"

#include "shared/drawing.h"

#include <QImage>
#include <QPolygon>
#include <QSize>
#include <QString>

#include <optional>

namespace journal {

// The card of the row's pupil: names from the row, the class the loaded one. nullopt when there is none.
std::optional<results::TPupil> readCard(const LoadedTopic &loaded, const PupilRow &row);
// A card with only the names and the class filled, for a pupil who has none yet.
results::TPupil newCard(const LoadedTopic &loaded, const PupilRow &row);

// The photo copy beside a card is a BMP of at most this size; larger pictures are scaled down.
inline constexpr QSize kMaxPhotoSize{480, 640};
// The photo dialog's filter: the picture formats teachers' photos come in.
QString photoFilter();
// A picture file for the card. Throws UserError when the file is no picture this program can read.
QImage loadPhoto(const QString &path);

// Saves the card under its lock in one atomic write. A chosen photo that is not the copy itself is
// written beside the card first as "<first> <surname>.bmp" (a real BMP, scaled down to fit
// kMaxPhotoSize) and foto names it; without one foto keeps any earlier value. Returns the foto
// written, or empty. Throws UserError for a photo that is no picture or a file that cannot be written.
QString saveCard(const LoadedTopic &loaded, const PupilRow &row, const results::TPupil &card);

// The overall rating of a mean percentage: the key and built-in text of its band; empty for none.
struct Rating
{
    QString key;
    QString text;
    friend bool operator==(const Rating &, const Rating &) = default;
};
Rating ratingOf(std::optional<int> mean);
// The rating of the row's pupil from every percentage in the record, in the language in use.
QString ratingText(const LoadedTopic &loaded, const PupilRow &row);

// The card viewer's octagon for a client size, corners cut by 4 pixels.
QPolygon cardOctagon(QSize client);
// The viewer's painting colours (0x00BBGGRR): the frame and rule from the window colour, and the two
// shades of the octagon's outline.
inline constexpr TColor kCardColour = 0xF0CAA6; // sky blue
TColor cardFrameColour(TColor windowColour);
inline constexpr TColor kOutlineUpper = 0xA0A0A0; // top edge, upper right corner, right edge
inline constexpr TColor kOutlineLower = 0xF0F0F0; // the rest

} // namespace journal
