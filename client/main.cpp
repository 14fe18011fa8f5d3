// Client: the pupil program. The registration window owns the connection for the whole run; the
// test window presents the questions; the result window ends the program.
#include "aboutwindow.h"
#include "connection.h"
#include "regwindow.h"
#include "resultwindow.h"
#include "testwindow.h"

#include "shared/config.h"
#include "shared/lang.h"
#include "shared/ui/dialogs.h"
#include "shared/ui/llang.h"

#include <QApplication>

namespace {

// Carries what the session says to the windows.
class Windows : public client::SessionListener
{
public:
    client::TfrmReg *reg = nullptr;
    client::TfrmTest *test = nullptr;
    client::TfrmResult *result = nullptr;
    std::optional<client::FinalResult> final;
    bool ended = false;

    void status(const QString &text) override { reg->showStatus(text); }
    void downloadProgress(int percent) override { reg->showProgress(percent); }
    void testStarted(const TTest &t, const wire::TestHeader &header) override
    {
        ui::guarded(reg, [&] {
            test->setColours(reg->colors());
            test->start(t, header, reg->firstName(), reg->surname());
            reg->hide();
        });
    }
    void resultStored() override
    {
        result->setDelivered(true);
        if (!final || !test->run())
            return;
        test->hide();
        result->showResult(*final, *test->run(), reg->colors(), test->resultPath());
    }
    void uploadRefused() override { test->uploadRefused(); }
    void connectionEnded(bool) override
    {
        if (ended)
            return;
        ended = true;
        test->hide();
        // The result window deletes the result file on closing only once the server has it.
        if (result->isVisible())
            result->close();
        reg->connectionEnded();
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velorium"));
    QApplication::setApplicationDisplayName(QStringLiteral("TEST"));

    const QString folder = QCoreApplication::applicationDirPath();
    lang::setLanguageFolder(folder);
    ui::guarded(nullptr, [&] { lang::setCurrentLanguage(config::ClientConfig(folder).language()); });

    client::TfrmReg reg(folder);
    client::TfrmTest test(folder);
    client::TfrmResult result(folder);
    client::TfrmAbout about;
    Windows windows;
    windows.reg = &reg;
    windows.test = &test;
    windows.result = &result;

    client::SessionEnvironment env;
    env.clientFolder = folder;
    env.listener = &windows;
    client::Connection connection(env);

    reg.addRecaptioner([&](ui::Recaptioner &r) {
        test.LLang(r);
        result.LLang(r);
        about.LLang(r);
    });
    reg.testRunning = [&] { return test.isVisible(); };
    QObject::connect(&reg, &client::TfrmReg::registerRequested, [&] {
        connection.session().setRegistration(reg.firstName(), reg.surname(), reg.klass(), reg.variant());
        connection.registerPupil(reg.host(), reg.port());
    });
    QObject::connect(&reg, &client::TfrmReg::coloursChanged, [&] {
        if (test.isVisible())
            test.setColours(reg.colors());
    });
    QObject::connect(&reg, &client::TfrmReg::aboutRequested, [&] { about.popUp(); });
    QObject::connect(&reg, &client::TfrmReg::closeRequested, [&] { connection.close(); });
    QObject::connect(&reg, &client::TfrmReg::finished, &app, &QCoreApplication::quit);
    QObject::connect(&connection, &client::Connection::socketError, [&](int code, const QString &) {
        reg.setEnabled(true);
        reg.showStatus(LangText(QStringLiteral("msgErrorSock"), QStringLiteral("Ошибка сокета")) +
                       QStringLiteral(" (%1)").arg(code));
    });

    test.onProgress = [&](int answered, int total) { connection.session().sendProgress(answered, total); };
    test.onSendResult = [&](const QString &path) {
        ui::guarded(&test, [&] { connection.session().sendResult(path); });
    };
    test.onOptions = [&] { reg.openColoursFromTest(); };
    test.onAbout = [&] { about.popUp(); };
    // Leaving the test ends the connection; its end closes the program the usual way.
    test.onLeave = [&] { connection.close(); };
    QObject::connect(&test, &client::TfrmTest::finished, [&](const client::FinalResult &r) { windows.final = r; });
    QObject::connect(&result, &client::TfrmResult::closed, [&] {
        connection.close();
        QCoreApplication::quit();
    });

    reg.show();
    return app.exec();
}
