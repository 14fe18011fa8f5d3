// The one loader behind every view of a question page or an HTML page: a page may come from anywhere,
// so what it names is taken only from regular files of its own folder, opened so that no device, pipe
// or link elsewhere can block the program or show what lies outside the folder.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <optional>

namespace ui {

// Largest file a page may bring in; a picture of a test is far smaller.
inline constexpr qint64 kMaxPageResourceBytes = 64 * 1024 * 1024;

// The bytes of `path` when it is a regular file inside `folder` of at most maxBytes; nothing otherwise.
// The path is judged by its text before anything is opened, so a file outside the folder is never
// opened, not even to be refused. Inside, every step is taken without following links; a link is
// followed only where its target, again by its text, stays inside. Nothing opened can block: a pipe
// or a device is seen for what it is and left unread.
std::optional<QByteArray> readFolderFile(const QString &folder, const QString &path, qint64 maxBytes);

// What a picture that is refused or cannot be read shows as: a small framed cross.
QImage missingPicture();

// A picture from its bytes, in one of the plain raster formats; the stand-in for anything else.
QImage pagePicture(const QByteArray &bytes);

// A resource a page names, read as readFolderFile reads it; relative names resolve against base.
// Pictures come as images (the stand-in when refused or broken), pages and styles as CP1251 text
// (empty when refused), anything else as bytes (empty when refused). Never as nothing: the document
// would then open the name itself.
QVariant loadPageResource(int type, const QUrl &name, const QUrl &base, const QString &folder,
                          qint64 maxBytes = kMaxPageResourceBytes);

} // namespace ui
