// Client: the pupil program. The registration window owns the connection for the whole run; the
// test window presents the questions; the result window ends the program.
#include "client/ui/program.h"

#include "shared/config.h"
#include "shared/lang.h"
#include "shared/ui/dialogs.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velorium"));
    ui::setProgramTitle(QStringLiteral("TEST"));

    const QString folder = QCoreApplication::applicationDirPath();
    lang::setLanguageFolder(folder);
    ui::guarded(nullptr, [&] { lang::setCurrentLanguage(config::ClientConfig(folder).language()); });

    client::PupilProgram program(folder);
    QObject::connect(&program, &client::PupilProgram::ended, &app, &QCoreApplication::quit);
    program.start();
    return app.exec();
}
