// Tavolt: the teacher's server, with its window or, given --headless, without one.
#include "adjustwindow.h"
#include "headless.h"
#include "mainwindow.h"

#include "shared/config.h"
#include "shared/lang.h"
#include "shared/ui/dialogs.h"

#include <QApplication>

#include <cstring>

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

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velorium"));
    QApplication::setApplicationDisplayName(QStringLiteral("Velorium"));

    const QString root = QCoreApplication::applicationDirPath();
    lang::setLanguageFolder(root);
    ui::guarded(nullptr, [&] { lang::setCurrentLanguage(config::RootConfig(root).language()); });

    // A new installation is set up before the main window opens its socket with those settings.
    if (server::Tfrmadjust::needed(root)) {
        server::Tfrmadjust setup(root);
        setup.exec();
    }

    server::TForm1 form(root);
    form.show();
    return app.exec();
}
