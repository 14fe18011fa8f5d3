/*
 * Checks a picture file chosen in the editor and copies it into the test's resource folder,
 * returning the link the page uses. A single suffix list drives both the file-dialog filter and
 * the check, so adding a suffix widens both. Choosing the name and copying the file are done by
 * safePictureName and copyIntoResourceFolder, with counter passed through to them.
 */
#include "editor/core/pictures.h"

#include "editor/core/htmlimport.h"
#include "editor/core/questionbank.h"

#include "shared/lang.h"
#include "shared/usererror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace editor {

QStringList pictureSuffixes()
{
    return {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
            QStringLiteral("gif"), QStringLiteral("bmp"), QStringLiteral("svg")};
}

QString pictureFilter()
{
    QStringList patterns;
    // Each suffix becomes a pattern such as *.png. The patterns are joined by blanks inside the
    // parentheses after the translated caption.
    for (const QString &suffix : pictureSuffixes())
        patterns << QStringLiteral("*.") + suffix;
    return LangText(QStringLiteral("picFilter"), QStringLiteral("Рисунки")) + QStringLiteral(" (") +
           patterns.join(u' ') + u')';
}

bool isPictureFileName(const QString &path)
{
    // Only the suffix is checked, without regard to case, so "Photo.JPG" passes. The file's
    // contents are not examined here.
    return pictureSuffixes().contains(QFileInfo(path).suffix().toLower());
}

QString storePicture(const QString &source, const QString &testsFolder, const QString &folderName, qint32 &counter)
{
    const QFileInfo file(source);
    const QString shown = QDir::toNativeSeparators(source);
    if (!file.isFile() || !isPictureFileName(source))
        throw UserError(LangText(QStringLiteral("picNotPicture"), QStringLiteral("Файл не является рисунком:")) + u' ' +
                        shown);
    // The size is checked before opening the file. The test is strictly greater-than, so a file of
    // exactly kMaxPictureBytes passes.
    if (file.size() > kMaxPictureBytes)
        throw UserError(LangText(QStringLiteral("picTooLarge"), QStringLiteral("Рисунок больше 16 МБ:")) + u' ' +
                        shown);
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw UserError(LangText(QStringLiteral("picNoRead"), QStringLiteral("Не удаётся прочитать файл:")) + u' ' +
                        shown);
    // Only the first 16 bytes are read. safePictureName uses them to pick an extension when the
    // name has no usable one.
    const QByteArray head = in.read(16);
    in.close();
    const QString folder = QDir(testsFolder).filePath(folderName);
    // mkpath also succeeds when the folder already exists. The isDir check catches a plain file
    // that has the folder's name.
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())
        throw UserError(QStringLiteral("Не удаётся создать папку \"%1\"").arg(QDir::toNativeSeparators(folder)));
    // A name no program could mistake: bare, in the code page, one dot before a short extension.
    const QString name = copyIntoResourceFolder(source, safePictureName(file.fileName(), head), folder, counter);
    if (name.isEmpty())
        throw UserError(LangText(QStringLiteral("picNoCopy"), QStringLiteral("Не удаётся скопировать рисунок:")) +
                        u' ' + shown);
    // The link always uses "/", whatever the platform, for example "temp.files/picture.png".
    return folderName + u'/' + name;
}

} // namespace editor
