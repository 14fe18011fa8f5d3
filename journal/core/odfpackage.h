// The zip container of an ODF document, written through libzip: the media type first, stored as it
// is (a reader finds it at a fixed offset), then the parts in the order given, deflated.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace journal {

struct PackagePart
{
    QString name; // path inside the package, "/" between folders
    QByteArray data;
};

// The whole package: "mimetype" holding mediaType, then the parts. Every entry carries the same
// time, so the same document always makes the same bytes. Throws UserError when the package cannot
// be made.
QByteArray odfPackage(const QString &mediaType, const QList<PackagePart> &parts);

} // namespace journal
