// Pictures the teacher puts into a question from the editor itself (a file chosen, pasted or dropped):
// copied into the test's resource folder and linked as an imported page's pictures are.
#pragma once

#include <QString>
#include <QStringList>

namespace editor {

// The picture files taken in, by suffix: what the rich text, the preview and the pupil program show.
QStringList pictureSuffixes();
// "Рисунки (*.png *.jpg …)" for a file dialog.
QString pictureFilter();
bool isPictureFileName(const QString &path);

// Copies the picture file into testsFolder/folderName (made when missing) under a safe name of its
// own: its name when every program takes it as a file of the test and it is free, else another one.
// Returns the relative link, folderName + "/" + name; counter moves past the names used. Throws
// UserError naming the file when it is no regular picture file, is larger than kMaxPictureBytes, or
// cannot be copied.
QString storePicture(const QString &source, const QString &testsFolder, const QString &folderName, qint32 &counter);

} // namespace editor
