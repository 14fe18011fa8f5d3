// Jorvane: the journal, the teacher's view of the results store.
#include "journal/core/browser.h"
#include "journal/core/commandline.h"

#include "shared/config.h"
#include "shared/lang.h"
#include "shared/usererror.h"

#if VELORIUM_WIDGETS
#include "journal/ui/mainwindow.h"

#include "shared/ui/dialogs.h"

#include <QApplication>
#endif

#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>

namespace {

journal::JournalPaths setUp()
{
    const journal::JournalPaths paths = journal::JournalPaths::forProgramFolder(QCoreApplication::applicationDirPath());
    lang::setLanguageFolder(paths.journalFolder);
    lang::setCurrentLanguage(config::RootConfig(paths.root).language());
    return paths;
}

// Reports for scripts: no window, the result on stdout, errors on stderr with an exit code.
int runWithoutWindow(int argc, char *argv[])
{
    journal::useOffscreenPlatformUnlessSet();
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    journal::JournalPaths paths;
    try {
        paths = setUp();
    } catch (const UserError &e) {
        // A settings file that cannot be read leaves the built-in language, as in the window.
        err << e.message() << Qt::endl;
        paths = journal::JournalPaths::forProgramFolder(QCoreApplication::applicationDirPath());
    }
    return journal::runCommandLine(QCoreApplication::arguments(), paths.root, out, err);
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (journal::isCommandLine(arguments))
        return runWithoutWindow(argc, argv);
#if !VELORIUM_WIDGETS
    std::fputs("Jorvane: this build has no windows; it writes reports with --report and --gradebook\n", stderr);
    return 2;
#else

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velorium"));
    // The program's title: message boxes without a caption of their own carry it.
    ui::setProgramTitle(QStringLiteral("DATABASE"));

    journal::JournalPaths paths = journal::JournalPaths::forProgramFolder(QCoreApplication::applicationDirPath());
    ui::guarded(nullptr, [&] { paths = setUp(); });

    journal::TForm1 form(paths);
    form.show();
    return app.exec();
#endif
}
