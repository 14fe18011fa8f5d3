// Quirnel: the test editor.
#include "mainwindow.h"
#include "splash.h"

#include "shared/config.h"
#include "shared/lang.h"
#include "shared/ui/dialogs.h"

#include <QApplication>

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

    editor::TForm1 form(paths);
    splash.setProgress(40);
    splash.setProgress(80);
    form.show();
    splash.setProgress(100);
    splash.raise();
    splash.closeSoon();
    return app.exec();
}
