// Drives pupil programs' real windows against a running server for the README's screenshots: the
// first pupil takes the whole test while the windows are saved as PNGs (registration, one question
// of each answer kind, the result); the others stop part way, so the server's monitor shows a class
// at work. Then it hides its windows, prints "server" and waits for a line on standard input while
// the caller captures the server's window; the pupils stay connected until that line.
#include "client/ui/program.h"

#include "shared/config.h"
#include "shared/lang.h"
#include "shared/ui/controls.h"
#include "shared/ui/dialogs.h"

#include "../../tests/support/pupilwindows.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

using namespace client;

namespace {

struct Pupil
{
    QString firstName;
    QString surname;
    int answers; // questions answered before the server is captured; -1: the whole test
};

const Pupil kPupils[] = {{QStringLiteral("Иван"), QStringLiteral("Петров"), -1},
                         {QStringLiteral("Мария"), QStringLiteral("Соколова"), 2},
                         {QStringLiteral("Алексей"), QStringLiteral("Кузнецов"), 1}};

[[noreturn]] void fail(const QString &what)
{
    std::fprintf(stderr, "pupildriver: %s\n", what.toUtf8().constData());
    std::exit(1);
}

void save(QWidget &window, const QString &outDir, const QString &name)
{
    const QString path = QDir(outDir).filePath(name + QStringLiteral(".png"));
    if (!window.grab().save(path))
        fail(QStringLiteral("cannot write %1").arg(path));
    std::printf("%s\n", path.toUtf8().constData());
    std::fflush(stdout);
}

QString kindName(AnswerKind kind)
{
    switch (kind) {
    case AnswerKind::Choice:
        return QStringLiteral("choice");
    case AnswerKind::Matching:
        return QStringLiteral("matching");
    default:
        return QStringLiteral("typed");
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ui::setProgramTitle(QStringLiteral("TEST"));
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3 || args.size() - 2 > int(std::size(kPupils))) {
        std::fprintf(stderr,
                     "usage: pupildriver OUTDIR CLIENT-FOLDER... (at most %d folders, each a copy of Client/ "
                     "with its config.ini)\n",
                     int(std::size(kPupils)));
        return 2;
    }
    const QString outDir = args[1];
    const QStringList folders = args.mid(2);
    lang::setLanguageFolder(folders[0]);
    lang::setCurrentLanguage(config::ClientConfig(folders[0]).language());
    // A box would stop the run with no one to close it; its text goes to the log instead.
    ui::scripted::begin();

    std::vector<std::unique_ptr<PupilProgram>> programs;
    for (qsizetype i = 0; i < folders.size(); ++i) {
        const Pupil &pupil = kPupils[i];
        auto &program = *programs.emplace_back(std::make_unique<PupilProgram>(folders[i]));
        program.start();
        if (!pupilwindows::fillRegistration(program.reg(), pupil.firstName, pupil.surname, QStringLiteral("5А"),
                                            QStringLiteral("1")))
            fail(QStringLiteral("the registration window lacks an entry"));
        if (!QTest::qWaitForWindowExposed(&program.reg()))
            fail(QStringLiteral("the registration window did not open"));
        if (i == 0)
            save(program.reg(), outDir, QStringLiteral("registration"));
        QTest::mouseClick(program.reg().findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
        TfrmTest &test = program.test();
        if (!QTest::qWaitFor([&] { return test.isVisible() && test.run(); }, 15000))
            fail(QStringLiteral("%1 got no test: %2").arg(pupil.surname, ui::scripted::shown().join(u'\n')));
    }

    for (qsizetype i = 0; i < folders.size(); ++i) {
        const Pupil &pupil = kPupils[i];
        TfrmTest &test = programs[i]->test();
        QStringList saved;
        for (int n = 0; (pupil.answers < 0 || n < pupil.answers) && !test.run()->isFinished(); ++n) {
            pupilwindows::giveRightAnswer(test);
            const QString kind = kindName(test.run()->question().kind);
            if (i == 0 && !saved.contains(kind)) {
                QTest::qWait(200);
                save(test, outDir, QStringLiteral("test-") + kind);
                saved << kind;
            }
            test.btnAnswClick();
            QTest::qWait(300);
        }
    }

    TfrmResult &result = programs[0]->result();
    if (!QTest::qWaitFor([&] { return result.isVisible(); }, 30000))
        fail(QStringLiteral("the result window did not open: %1").arg(ui::scripted::shown().join(u'\n')));
    QTest::qWait(300);
    save(result, outDir, QStringLiteral("result"));

    // The server's window is captured from the screen: nothing of ours may cover it.
    for (auto &program : programs) {
        program->reg().hide();
        program->test().hide();
        program->result().hide();
    }
    QTest::qWait(500);
    std::printf("server\n");
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    return 0;
}
