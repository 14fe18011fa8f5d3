// Where the editor finds the root and keeps its files: the tests, the resource folder of a test not
// yet saved and the page the preview shows.
#pragma once

#include <QString>

namespace editor {

struct EditorPaths
{
    QString programFolder; // the editor's own folder: language files, the library index, the start page
    QString root;          // the server's folder, holding Tests/ and config.ini; the current folder when unknown

    // The program folder is the folder "Quirnel" inside the root. Anywhere else the root is the
    // current folder.
    static EditorPaths forProgramFolder(const QString &programFolder);

    QString testsFolder() const;  // <root>/Tests
    QString previewPage() const;  // <root>/Tests/temp.htm: beside the resource folders, so links resolve
    QString startPage() const;    // <program folder>/temp.htm
    QString settingsFile() const; // <program folder>/editor.ini: the editor's own settings (recent tests)
};

// The resource folder of a test that has not been saved yet, relative to the tests folder.
inline constexpr char16_t kUnsavedResourceFolder[] = u"temp.files";

// Removes a folder with everything in it. Throws UserError naming what could not be removed; a
// folder that is not there is no error.
void removeFolder(const QString &path);

} // namespace editor
