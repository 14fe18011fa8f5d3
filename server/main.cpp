// Tavolt: the teacher's server.
#include "mainwindow.h"

#include "shared/config.h"
#include "shared/lang.h"
#include "shared/ui/dialogs.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velorium"));
    QApplication::setApplicationDisplayName(QStringLiteral("Velorium"));

    const QString root = QCoreApplication::applicationDirPath();
    lang::setLanguageFolder(root);
    ui::guarded(nullptr, [&] { lang::setCurrentLanguage(config::RootConfig(root).language()); });

    server::TForm1 form(root);
    form.show();
    return app.exec();
}
