// Jorvane: the journal, the teacher's view of the results store.
#include "mainwindow.h"

#include "shared/config.h"
#include "shared/lang.h"
#include "shared/ui/dialogs.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velorium"));
    // The program's title: message boxes without a caption of their own carry it.
    QApplication::setApplicationDisplayName(QStringLiteral("DATABASE"));

    const journal::JournalPaths paths = journal::JournalPaths::forProgramFolder(QCoreApplication::applicationDirPath());
    lang::setLanguageFolder(paths.journalFolder);
    ui::guarded(nullptr, [&] { lang::setCurrentLanguage(config::RootConfig(paths.root).language()); });

    journal::TForm1 form(paths);
    form.show();
    return app.exec();
}
