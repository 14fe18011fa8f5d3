// A Moodle XML bank converted on the command line becomes a test the real server loads and serves:
// the pupil program downloads it with its pictures, every question answered right scores 100% and is
// filed with the mark 5.
#include "client/ui/program.h"

#include "shared/ini.h"
#include "shared/lang.h"
#include "shared/textfile.h"
#include "shared/ui/dialogs.h"

#include "../support/headless.h"
#include "../support/pupilwindows.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace client;

namespace {

constexpr int kWaitMs = 15000;
const QString kFixtures = QStringLiteral(TEST_DATA_DIR "/editor/");

// The right answer to the question on screen; a typed one as stored, since its letter case may count.
void answerRight(TfrmTest &test)
{
    const Question q = test.run()->question();
    if (q.kind == AnswerKind::Typed) {
        // Key by key, as typed: the field may turn letters into capitals. Cyrillic has no key code here.
        auto *field = test.findChild<QLineEdit *>(QStringLiteral("txtEOtv"));
        for (const QChar c : q.stored)
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
    } else
        pupilwindows::giveRightAnswer(test);
    test.btnAnswClick();
}

} // namespace

class TstBankClassroom : public QObject
{
    Q_OBJECT

private slots:
    void convertedBankIsServedAndScored();
};

void TstBankClassroom::convertedBankIsServedAndScored()
{
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("Tests")) && QDir(root.path()).mkpath(QStringLiteral("Pupils")));
    const QString test = root.filePath(QStringLiteral("Tests/Банк(1).tst"));
    QProcess quirnel;
    quirnel.start(QStringLiteral(QUIRNEL_PATH),
                  {QStringLiteral("--convert"), kFixtures + QStringLiteral("moodle-every-kind.xml"), test});
    QVERIFY(quirnel.waitForFinished(30000));
    QCOMPARE(quirnel.exitCode(), 0);

    lang::setLanguageFolder(root.path());
    lang::setCurrentLanguage(lang::builtInLanguage());
    ui::scripted::begin();
    testserver::Headless server;
    QVERIFY2(server.start(QStringLiteral(TAVOLT_PATH), root.path(), {QStringLiteral("Банк(1)")}),
             qPrintable(server.output()));

    QTemporaryDir computer;
    textfile::writeLines(computer.filePath(QStringLiteral("config.ini")),
                         {QStringLiteral("[Connected]"), QStringLiteral("Host=127.0.0.1"),
                          QStringLiteral("port=%1").arg(server.port())});
    {
        PupilProgram pupil(computer.path());
        pupil.test().setTimeDivisor(20);
        pupil.start();
        QVERIFY(pupilwindows::fillRegistration(pupil.reg(), QStringLiteral("Иван"), QStringLiteral("Петров"),
                                               QStringLiteral("5А"), QStringLiteral("1")));
        QTest::mouseClick(pupil.reg().findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return pupil.test().isVisible() && pupil.test().run(); }, kWaitMs));

        // The pictures came along with the test.
        QCOMPARE(textfile::readBytes(computer.filePath(QStringLiteral("Tests/Банк(1).files/карта.png"))),
                 textfile::readBytes(kFixtures + QStringLiteral("red.png")));
        QCOMPARE(textfile::readBytes(computer.filePath(QStringLiteral("Tests/Банк(1).files/схема 1.png"))),
                 textfile::readBytes(kFixtures + QStringLiteral("blue.png")));

        QList<AnswerKind> kinds;
        while (!pupil.test().run()->isFinished()) {
            kinds << pupil.test().run()->question().kind;
            answerRight(pupil.test());
        }
        QCOMPARE(kinds,
                 (QList<AnswerKind>{AnswerKind::Choice, AnswerKind::Choice, AnswerKind::Choice, AnswerKind::Choice,
                                    AnswerKind::Matching, AnswerKind::Typed, AnswerKind::Typed, AnswerKind::Choice}));
        QVERIFY(QTest::qWaitFor([&] { return pupil.result().isVisible(); }, kWaitMs));
    }

    const QString record = root.filePath(QStringLiteral("Pupils/5А/Иван Петров.ppl"));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), kWaitMs);
    const IniSnapshot filed(record);
    const QString date = QDate::currentDate().toString(QStringLiteral("dd.MM.yy"));
    QCOMPARE(filed.value(date, QStringLiteral("thema1")), QStringLiteral("Банк"));
    QCOMPARE(filed.value(date, QStringLiteral("true1")), QStringLiteral("100"));
    QCOMPARE(filed.value(date, QStringLiteral("ball1")), QStringLiteral("5"));
    ui::scripted::end();
    QVERIFY(server.stop());
}

QTEST_MAIN(TstBankClassroom)
#include "tst_bankclassroom.moc"
