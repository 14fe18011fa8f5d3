// Tavolt: the teacher's server, with its window or, given --headless, without one.
#include "server/core/headless.h"

#if VELORIUM_WIDGETS
#include "server/ui/adjustwindow.h"
#include "server/ui/loadedwindow.h"
#include "server/ui/mainwindow.h"

#include "shared/config.h"
#include "shared/lang.h"
#include "shared/ui/dialogs.h"
#include "shared/usererror.h"

#include <QApplication>
#include <QTimer>
#endif

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

#if VELORIUM_WIDGETS
namespace {

// Loads the tests named with --load as the load-test dialog does, once the window is open: a test
// that cannot be loaded shows its error and the others still load.
void loadCommandLineTests(server::TForm1 &form, const server::HeadlessOptions &options)
{
    for (const QString &path : options.load)
        ui::guarded(&form, [&] {
            form.log(server::loadInto(form.loadedTests(), form.root(), path, options.minutes, form.markScale()));
        });
    form.frmLLT()->refresh();
}

} // namespace
#endif

int main(int argc, char *argv[])
{
    bool headless = false;
    for (int i = 1; i < argc; ++i)
        headless = headless || std::strcmp(argv[i], "--headless") == 0;

    if (headless) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Velorium"));
        return server::runHeadless(QCoreApplication::arguments(), QCoreApplication::applicationDirPath());
    }
#if !VELORIUM_WIDGETS
    std::fputs("Tavolt: this build has no windows; start it with --headless\n", stderr);
    return 2;
#else

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velorium"));
    ui::setProgramTitle(QStringLiteral("Velorium"));

    const QString root = QCoreApplication::applicationDirPath();
    server::HeadlessOptions options;
    try {
        options = server::parseWindowOptions(QCoreApplication::arguments(), root);
    } catch (const UserError &e) {
        std::fprintf(stderr, "Tavolt: %s\n", e.what());
        return 2;
    }
    lang::setLanguageFolder(root);
    ui::guarded(nullptr, [&] { lang::setCurrentLanguage(config::RootConfig(root).language()); });

    // A new installation is set up before the main window opens its socket with those settings.
    if (server::Tfrmadjust::needed(root)) {
        server::Tfrmadjust setup(root);
        setup.exec();
    }

    server::TForm1 form(root);
    form.show();
    QTimer::singleShot(0, &form, [&] { loadCommandLineTests(form, options); });
    return app.exec();
#endif
}
