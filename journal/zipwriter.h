// The zip container of an ODF document: its parts in the order given, the first one stored as it is
// (an ODF package's "mimetype" must be readable at a fixed offset), the others deflated.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace journal {

struct ZipPart
{
    QString name; // path inside the package, "/" between folders
    QByteArray data;
};

// The whole archive. Throws UserError when a part cannot be compressed or the archive would exceed
// what a zip without its 64-bit extension can hold.
QByteArray zipArchive(const QList<ZipPart> &parts);

} // namespace journal
