// Quirnel: the test editor.
#include "mainwindow.h"
#include "splash.h"

#include "shared/config.h"
#include "shared/lang.h"
#include "shared/ui/dialogs.h"

#include <QApplication>
#include <QDir>
#include <QLockFile>
#include <QMessageBox>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velorium"));
    QApplication::setApplicationDisplayName(QStringLiteral("Velorium"));

    editor::TViewForm splash;
    splash.show();
    splash.setProgress(0);

    const editor::EditorPaths paths = editor::EditorPaths::forProgramFolder(QCoreApplication::applicationDirPath());
    lang::setLanguageFolder(paths.programFolder);
    ui::guarded(nullptr, [&] { lang::setCurrentLanguage(config::RootConfig(paths.root).language()); });

    // Two editors on one root would empty each other's folder of unsaved pictures.
    QLockFile running(QDir(paths.programFolder).filePath(QStringLiteral(".editor.lock")));
    // Only another editor holding the lock stops this one; a folder that cannot hold it does not.
    if (!running.tryLock(0) && running.error() == QLockFile::LockFailedError) {
        splash.close();
        QMessageBox::information(
            nullptr, QStringLiteral("Velorium"),
            LangText(QStringLiteral("msgEditorRuns"), QStringLiteral("Редактор тестов уже запущен.")));
        return 0;
    }

    editor::TForm1 form(paths);
    splash.setProgress(40);
    splash.setProgress(80);
    form.show();
    splash.setProgress(100);
    splash.raise();
    splash.closeSoon();
    return app.exec();
}
