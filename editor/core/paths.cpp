/*
 * Works out the editor's two base folders from the program folder and builds the fixed file
 * locations from them. It also removes a folder recursively, throwing UserError at the first entry
 * it cannot delete. forProgramFolder must run first, because the other path methods only join
 * names onto the folders it stored.
 */
#include "editor/core/paths.h"

#include "shared/testfile.h"
#include "shared/usererror.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace editor {

EditorPaths EditorPaths::forProgramFolder(const QString &programFolder)
{
    EditorPaths paths;
    paths.programFolder = QDir::cleanPath(programFolder);
    // Only the program's own folder counts: a "Quirnel" higher up the path (a user's name, say) is
    // not the editor's folder.
    const QFileInfo folder(paths.programFolder);
    // Example: /srv/x/Quirnel gives the root /srv/x. /home/Quirnel/bin gives the process's current
    // folder instead, so that result depends on where the editor was started.
    paths.root = folder.fileName() == u"Quirnel" ? folder.absolutePath() : QDir::currentPath();
    return paths;
}

QString EditorPaths::testsFolder() const
{
    return testfile::testsFolder(root);
}

QString EditorPaths::previewPage() const
{
    // previewPage and startPage share the name temp.htm but lie in different folders.
    return QDir(testsFolder()).filePath(QStringLiteral("temp.htm"));
}

QString EditorPaths::startPage() const
{
    return QDir(programFolder).filePath(QStringLiteral("temp.htm"));
}

QString EditorPaths::settingsFile() const
{
    return QDir(programFolder).filePath(QStringLiteral("editor.ini"));
}

void removeFolder(const QString &path)
{
    const QFileInfo info(path);
    // A dangling link does not exist, yet it is still a link, so it goes on to be removed instead
    // of being taken as already gone.
    if (!info.exists() && !info.isSymLink())
        return;
    // A link to a folder is removed as a file, so the folder it points to is never entered.
    if (info.isSymLink() || !info.isDir()) {
        if (!QFile::remove(path))
            throw UserError(QStringLiteral("Not remove file: ") + QDir::toNativeSeparators(path));
        return;
    }
    if (!QDir(path).isReadable())
        throw UserError(QStringLiteral("Failed open directory: ") + QDir::toNativeSeparators(path));
    // Links inside are removed, never followed.
    QDirIterator it(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        // Recursion is depth-first, so each subfolder is empty by the time its rmdir runs. An
        // error part-way leaves everything removed before it gone.
        if (entry.isDir() && !entry.isSymLink())
            removeFolder(entry.filePath());
        else if (!QFile::remove(entry.filePath()))
            throw UserError(QStringLiteral("Not remove file: ") + entry.fileName());
    }
    if (!QDir().rmdir(path))
        throw UserError(QStringLiteral("Not remove file: ") + QDir::toNativeSeparators(path));
}

} // namespace editor
