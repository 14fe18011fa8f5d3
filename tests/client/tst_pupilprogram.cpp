// The pupil program's real windows, wired as the program wires them, against the real headless server
// on the demo library: register, take every question, see the result, close, and find the record filed.
#include "client/program.h"

#include "shared/lang.h"
#include "shared/textfile.h"
#include "shared/ui/controls.h"
#include "shared/ui/dialogs.h"

#include "../support/headless.h"

#include <QListWidget>
#include <QPushButton>
#include <QtTest>

using namespace client;

class TstPupilProgram : public QObject
{
    Q_OBJECT

private slots:
    void demoTestTakenInTheRealWindows();
};

void TstPupilProgram::demoTestTakenInTheRealWindows()
{
    QTemporaryDir root;
    QTemporaryDir folder;
    // Builds a demo library with the makedemo program into the temporary root. The server started
    // below serves from that root.
    QVERIFY(testserver::makeDemoRoot(QStringLiteral(MAKEDEMO_PATH), root.path()));
    const quint16 port = testserver::freePort();
    testserver::Headless server;
    // The server offers only the named test, on a free local port.
    QVERIFY(
        server.start(QStringLiteral(TAVOLT_PATH), root.path(), port, {QStringLiteral("Информатика&&Основы HTML(1)")}));

    // The pupil folder's config.ini points the program at the local server.
    textfile::writeLines(
        folder.filePath(QStringLiteral("config.ini")),
        {QStringLiteral("[Connected]"), QStringLiteral("Host=127.0.0.1"), QStringLiteral("port=%1").arg(port)});
    lang::setLanguageFolder(folder.path());
    lang::setCurrentLanguage(QStringLiteral("Русский"));
    // From here dialogs are recorded instead of shown. The program lives in the inner block, so it
    // is destroyed before scripted::end() and before the server is stopped.
    ui::scripted::begin();
    {
        PupilProgram program(folder.path());
        QSignalSpy ended(&program, &PupilProgram::ended);
        // Set before start(), so the run in the test window uses the divisor from the first
        // question.
        program.test().setTimeDivisor(20);
        program.start();
        TfrmReg &reg = program.reg();
        // Finds a registration field by object name. Renaming a field in the window would make
        // this a null pointer.
        const auto entry = [&](const char *name) {
            return reg.findChild<ui::LabeledEdit *>(QString::fromLatin1(name))->edit();
        };
        entry("txtName")->setText(QStringLiteral("Иван"));
        entry("txtFam")->setText(QStringLiteral("Петров"));
        entry("txtKlass")->setText(QStringLiteral("5А"));
        entry("txtVar")->setText(QStringLiteral("1"));
        QTest::mouseClick(reg.findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);

        TfrmTest &test = program.test();
        // The test window appears only after the server has accepted the registration, so this
        // waits up to ten seconds for it.
        QTRY_VERIFY_WITH_TIMEOUT(test.isVisible() && test.run(), 10000);
        QVERIFY(!reg.isVisible());
        // Every question answered right through its own controls.
        while (!test.run()->isFinished()) {
            const Question q = test.run()->question();
            if (q.kind == AnswerKind::Choice) {
                auto *list = test.findChild<QListWidget *>(QStringLiteral("lstOtv"));
                for (int i : q.rightPositions)
                    list->item(i)->setCheckState(Qt::Checked);
            } else if (q.kind == AnswerKind::Matching) {
                auto *right = test.findChild<QListWidget *>(QStringLiteral("lstROtv"));
                auto *up = test.findChild<QToolButton *>(QStringLiteral("btnUO"));
                // Bring each right item up to its place, top to bottom.
                for (int target = 0; target < q.right.size(); ++target) {
                    int at = 0;
                    while (right->item(at)->text() != q.right[target])
                        ++at;
                    right->setCurrentRow(at);
                    for (; at > target; --at)
                        QTest::mouseClick(up, Qt::LeftButton);
                }
            } else {
                auto *typed = test.findChild<QLineEdit *>(QStringLiteral("txtEOtv"));
                // The stored answer is typed in lower case, and the test still expects full marks.
                QTest::keyClicks(typed, q.stored.toLower());
            }
            test.btnAnswClick();
        }

        TfrmResult &result = program.result();
        QTRY_VERIFY_WITH_TIMEOUT(result.isVisible(), 10000);
        QVERIFY(!test.isVisible());
        // Full marks on every question must show 5 in the result window.
        QCOMPARE(result.findChild<QLabel *>(QStringLiteral("lblE"))->text(), QStringLiteral("5"));
        const QString record = root.filePath(QStringLiteral("Pupils/5А/Иван Петров.ppl"));
        // The server files the record under Pupils, then the class, then the pupil's name. Its
        // arrival is waited for because the result travels over the connection.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 5000);
        const QStringList lines = textfile::readLines(record);
        QVERIFY(lines.contains(QStringLiteral("true1=100")));
        QVERIFY(lines.contains(QStringLiteral("ball1=5")));
        // The pupil's copy of the result is still there while the result window is open.
        const QString resultFile = folder.filePath(QStringLiteral("Петров Иван.rst"));
        QVERIFY(QFile::exists(resultFile));

        // Closing the result window ends the connection and the program; the server had the result,
        // so the pupil's copy goes.
        result.close();
        // ended fires once, after the disconnect that closing the window starts.
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 5000);
        QVERIFY(!QFile::exists(resultFile));
        QVERIFY(ui::scripted::shown().last().startsWith(QStringLiteral("Switching-off from a server...")));
    }
    ui::scripted::end();
    // The server logs the pupil leaving. It is waited for only after the program has gone.
    QVERIFY(server.waitForLine(QStringLiteral("Участник выполнил тест или отключился -> Петров Иван;")));
    QVERIFY(server.stop());
}

QTEST_MAIN(TstPupilProgram)
#include "tst_pupilprogram.moc"
