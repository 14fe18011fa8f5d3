// The pictures of the test window: loaded from the client folder's pic folder and recoloured from the
// blue scheme they are drawn in to the scheme in use.
#pragma once

#include "client/core/testlayout.h"

#include <QImage>

namespace client {

// The blues every picture is drawn in, and the scheme colour each one becomes.
inline constexpr TColor kPictureBlue4 = 0xFF8811; // -> colour 4
inline constexpr TColor kPictureBlue3 = 0xFFA74F; // -> colour 3
inline constexpr TColor kPictureBlue2 = 0xFFB66C; // -> colour 2

QString picturePath(const QString &clientFolder, Picture picture); // <client folder>/pic/<name>

// Every pixel of the three blues takes colours 4, 3 and 2 of `colours`; other pixels stay. The result is RGB32.
QImage recolourPicture(const QImage &picture, const SchemeColors &colours);

// The picture, recoloured. A picture that is missing or unreadable gives an empty image and a warning
// in the log; the test goes on without it.
QImage loadPicture(const QString &clientFolder, Picture picture, const SchemeColors &colours);

// One half of a window-button picture with its white pixels made transparent.
QImage windowButtonHalf(const QImage &picture, bool hover);

} // namespace client
