// A root for the editor's tests: Quirnel/ and Tests/ in a temporary folder, the built-in language
// and dialogs answered by the test.
#pragma once

#include "editor/core/paths.h"
#include "shared/lang.h"
#include "shared/textfile.h"
#include "shared/ui/dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

namespace editortest {

// Writes a file, making its folder first.
inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    textfile::writeBytes(path, bytes);
}

struct EditorRoot
{
    std::unique_ptr<QTemporaryDir> dir;
    editor::EditorPaths paths;
    QString tests; // <root>/Tests

    // A fresh root; false when its folders cannot be made.
    bool make(const QString &languageFolder)
    {
        dir = std::make_unique<QTemporaryDir>();
        paths.root = dir->path();
        paths.programFolder = dir->filePath(QStringLiteral("Quirnel"));
        tests = dir->filePath(QStringLiteral("Tests"));
        lang::setLanguageFolder(languageFolder);
        lang::setCurrentLanguage(lang::builtInLanguage());
        ui::scripted::begin();
        return dir->isValid() && QDir().mkpath(paths.programFolder) && QDir().mkpath(tests);
    }
    ~EditorRoot() { ui::scripted::end(); }
};

} // namespace editortest
