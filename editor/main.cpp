// Quirnel: the test editor.
#include "editor/core/convert.h"
#include "editor/core/paths.h"

#include "shared/config.h"
#include "shared/lang.h"
#include "shared/usererror.h"

#if VELORIUM_WIDGETS
#include "editor/ui/mainwindow.h"
#include "editor/ui/splash.h"

#include "shared/ui/dialogs.h"

#include <QApplication>
#include <QDir>
#include <QLockFile>
#include <QMessageBox>
#endif

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

namespace {

void setLanguage(const editor::EditorPaths &paths)
{
    lang::setLanguageFolder(paths.programFolder);
    try {
        lang::setCurrentLanguage(config::RootConfig(paths.root).language());
    } catch (const UserError &) {
        // Settings that cannot be read leave the built-in texts.
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // A conversion needs no window, no splash and no editor lock: it may run beside an open editor.
    if (argc > 1 && qstrcmp(argv[1], "--convert") == 0) {
        QCoreApplication app(argc, argv);
        setLanguage(editor::EditorPaths::forProgramFolder(QCoreApplication::applicationDirPath()));
        QTextStream out(stdout);
        QTextStream err(stderr);
        return editor::runConvert(QCoreApplication::arguments().mid(2), out, err);
    }
#if !VELORIUM_WIDGETS
    std::fputs("Quirnel: this build has no windows; it converts question banks with --convert\n", stderr);
    return 2;
#else

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velorium"));
    ui::setProgramTitle(QStringLiteral("Velorium"));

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
#endif
}
