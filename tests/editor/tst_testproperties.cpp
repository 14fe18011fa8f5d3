// The test properties window: what it shows for the settings a test holds, what the teacher's choices
// propose, and what closing writes into the test.
#include "editor/ui/testproperties.h"

#include "shared/lang.h"
#include "shared/ttest.h"
#include "shared/ui/controls.h"
#include "shared/ui/dialogs.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QtTest>

using editor::TfrmPTest;

namespace {

// The section name that all the settings checks read and write.
const QString kConf = QStringLiteral("<Conf>");

// A single stored question's section, which every test built here starts with.
QStringList questionLines()
{
    return {QStringLiteral("<№1>"), QStringLiteral("=:Vpr"), QStringLiteral("Вопрос"), QStringLiteral("End <№1>")};
}

// A test of one stored question and, when lines are given, a <Conf> section holding them.
TTest testWith(const QStringList &conf)
{
    TTest test;
    test.Lines = questionLines();
    // An empty list adds no <Conf> section at all. The "no settings" row relies on this to show
    // that OK creates the section.
    if (!conf.isEmpty())
        test.Lines << kConf << conf << QStringLiteral("End <Conf>");
    return test;
}

// countView is passed as raw text, so a row can store zero, negative, empty or non-numeric values.
TTest dynamicTest(const QString &countView)
{
    return testWith(
        {QStringLiteral("=:TypeTest"), QStringLiteral("Dynamic"), QStringLiteral("=:countView"), countView});
}

// The built-in language's label for the shown count, as the window is expected to fill it in.
QString willShow(int count)
{
    return QStringLiteral("Будет показано: %1 вопроса(ов)").arg(count);
}

// On the button's round mark, which takes a click however wide the layout makes the button.
void click(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

// The four ways the window can be closed. The rows expect only Ok to write to the test.
enum class Closing { Ok, CloseBox, Escape, Cancel };

// For the close box, close() has to return true, meaning the window accepted the close. Escape is
// sent to the dialog itself.
void closeBy(TfrmPTest &dialog, Closing way)
{
    switch (way) {
    case Closing::Ok:
        dialog.btnOK->click();
        break;
    case Closing::CloseBox:
        QVERIFY(dialog.close());
        break;
    case Closing::Escape:
        QTest::keyClick(&dialog, Qt::Key_Escape);
        break;
    case Closing::Cancel:
        dialog.btnCancel->click();
        break;
    }
}

} // namespace

// Declaring the metatype lets Closing be used as a QTest data column.
Q_DECLARE_METATYPE(Closing)

class TstTestProperties : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void opensBesideTheMainWindow();
    void switchingToDynamicProposesHalf_data();
    void switchingToDynamicProposesHalf();
    void storedTypeSelectsAndIsWrittenBack_data();
    void storedTypeSelectsAndIsWrittenBack();
    void countViewPlacesTheTrackBar_data();
    void countViewPlacesTheTrackBar();
    void onlyOkWritesTheMovedTrackBar_data();
    void onlyOkWritesTheMovedTrackBar();
    void switchingBackToStandardKeepsCountView();
    void reopeningStartsFromTheTest();
    void showingAgainKeepsTheChoiceNotYetWritten();
    void countViewNotANumberIsShownAndTheWindowOpens();
    void captionsFollowTheLanguage();

private:
    // Points the language folder at the editor's files in the source tree and selects the built-in
    // language. It runs before the tests and after each one, because one test switches to a
    // language of its own.
    void useBuiltInLanguage();

    // The dialog is created with m_main as its Qt parent, so resetting m_main in cleanup also
    // deletes the dialog.
    std::unique_ptr<QWidget> m_main;
    TfrmPTest *m_dialog = nullptr;
};

void TstTestProperties::useBuiltInLanguage()
{
    lang::setLanguageFolder(QStringLiteral(SOURCE_DIR "/data/lang/editor"));
    lang::setCurrentLanguage(lang::builtInLanguage());
}

void TstTestProperties::initTestCase()
{
    useBuiltInLanguage();
}

void TstTestProperties::init()
{
    m_main = std::make_unique<QWidget>();
    // The main window is shown first, so the dialog opens beside a visible parent.
    m_main->show();
    m_dialog = new TfrmPTest(m_main.get());
}

void TstTestProperties::cleanup()
{
    // Ends the scripted mode that one test begins, so collected messages do not carry over into
    // the next test.
    ui::scripted::end();
    useBuiltInLanguage();
    m_main.reset();
}

// The window must open non-modal and with no modal widget active, as a dialog parented by the main
// window. The total passed in, 4, shows in lblAV.
void TstTestProperties::opensBesideTheMainWindow()
{
    TTest test = testWith({});
    m_dialog->showFor(&test, 4);

    QVERIFY(m_dialog->isVisible());
    QCOMPARE(m_dialog->windowModality(), Qt::NonModal);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(m_dialog->windowType(), Qt::Dialog);
    QCOMPARE(m_dialog->parentWidget(), m_main.get());
    QCOMPARE(m_dialog->objectName(), QStringLiteral("frmPTest"));
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Свойство теста"));
    QCOMPARE(m_dialog->lblAV->text(), QStringLiteral("Всего вопросов: 4"));
    QCOMPARE(m_dialog->rbStd->text(), QStringLiteral("Стандартный"));
    QCOMPARE(m_dialog->rbDyn->text(), QStringLiteral("Динамический"));
}

// The proposal is half the total rounded down, but at least 1, and the maximum is the total, but
// at least 1. So 7 gives 3, 10 gives 5, 1 gives 1 rather than 0, and 0 gives a maximum and a
// proposal of 1.
void TstTestProperties::switchingToDynamicProposesHalf_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("proposed");

    QTest::newRow("7 questions") << 7 << 7 << 3;
    QTest::newRow("10 questions") << 10 << 10 << 5;
    QTest::newRow("one question") << 1 << 1 << 1;
    QTest::newRow("no questions: still 1") << 0 << 1 << 1;
}

void TstTestProperties::switchingToDynamicProposesHalf()
{
    QFETCH(int, total);
    QFETCH(int, maximum);
    QFETCH(int, proposed);
    TTest test = testWith({});
    QSignalSpy changed(m_dialog, &TfrmPTest::changed);
    m_dialog->showFor(&test, total);
    QVERIFY(m_dialog->rbStd->isChecked());
    QVERIFY(!m_dialog->tb1->isEnabled());

    // Clicking the dynamic button is what fills in the proposal. Before that, the standard type is
    // checked and the track bar is disabled.
    click(m_dialog->rbDyn);

    QVERIFY(m_dialog->rbDyn->isChecked());
    QVERIFY(m_dialog->tb1->isEnabled());
    QCOMPARE(m_dialog->tb1->minimum(), 1);
    QCOMPARE(m_dialog->tb1->maximum(), maximum);
    QCOMPARE(m_dialog->tb1->value(), proposed);
    QCOMPARE(m_dialog->shownCount(), proposed);
    QCOMPARE(m_dialog->lblVVpr->text(), willShow(proposed));
    // Choosing a type only changes the window; the changed signal waits for OK.
    QCOMPARE(changed.count(), 0);

    m_dialog->btnOK->click();

    QVERIFY(!m_dialog->isVisible());
    // <Conf> is added at the end, and the second key goes in above the first.
    const QStringList conf{kConf,
                           QStringLiteral("=:countView"),
                           QString::number(proposed),
                           QStringLiteral("=:TypeTest"),
                           QStringLiteral("Dynamic"),
                           QStringLiteral("End <Conf>")};
    QCOMPARE(test.Lines, questionLines() + conf);
    QCOMPARE(changed.count(), 1);
}

// Types are compared exactly, with letter case. "Standart" selects standard and "Dynamic" selects
// dynamic, while any other value checks neither button. OK then writes "Dynamic" with the shown
// count of 1 and reports a change. A missing or empty type gets "Standart" written on OK, which
// also counts as a change.
void TstTestProperties::storedTypeSelectsAndIsWrittenBack_data()
{
    QTest::addColumn<QStringList>("conf");
    QTest::addColumn<bool>("standard");
    QTest::addColumn<bool>("dynamic");
    QTest::addColumn<QString>("typeWritten");
    QTest::addColumn<QString>("countWritten");
    QTest::addColumn<bool>("changes");

    const QString type = QStringLiteral("=:TypeTest");
    const QString count = QStringLiteral("=:countView");
    const QString standard = QStringLiteral("Standart");
    const QString dynamic = QStringLiteral("Dynamic");
    const QString two = QStringLiteral("2");
    QTest::newRow("no settings") << QStringList{} << true << false << standard << QString() << true;
    QTest::newRow("empty type") << QStringList{type, QString()} << true << false << standard << QString() << true;
    QTest::newRow("standard, unchanged") << QStringList{type, standard} << true << false << standard << QString()
                                         << false;
    QTest::newRow("dynamic, unchanged") << QStringList{type, dynamic, count, two} << false << true << dynamic << two
                                        << false;
    QTest::newRow("other type: shown count written") << QStringList{type, QStringLiteral("Random"), count, two} << false
                                                     << false << dynamic << QStringLiteral("1") << true;
    QTest::newRow("letter case differs") << QStringList{type, QStringLiteral("dynamic")} << false << false << dynamic
                                         << QStringLiteral("1") << true;
}

void TstTestProperties::storedTypeSelectsAndIsWrittenBack()
{
    QFETCH(QStringList, conf);
    QFETCH(bool, standard);
    QFETCH(bool, dynamic);
    QFETCH(QString, typeWritten);
    QFETCH(QString, countWritten);
    QFETCH(bool, changes);
    TTest test = testWith(conf);
    QSignalSpy changed(m_dialog, &TfrmPTest::changed);

    m_dialog->showFor(&test, 5);

    QCOMPARE(m_dialog->rbStd->isChecked(), standard);
    QCOMPARE(m_dialog->rbDyn->isChecked(), dynamic);
    QCOMPARE(m_dialog->tb1->isEnabled(), dynamic);
    // Without the dynamic type, the shown count is 1 whatever the track bar holds.
    QCOMPARE(m_dialog->shownCount(), dynamic ? m_dialog->tb1->value() : 1);

    m_dialog->btnOK->click();

    QCOMPARE(test.ReadKey(kConf, QStringLiteral("TypeTest")), typeWritten);
    QCOMPARE(test.ReadKey(kConf, QStringLiteral("countView")), countWritten);
    QCOMPARE(changed.count(), changes ? 1 : 0);
}

// The stored count is held within 1 and the total of 7: 9 becomes 7, while 0, -3 and an empty
// value become 1.
void TstTestProperties::countViewPlacesTheTrackBar_data()
{
    QTest::addColumn<QString>("countView");
    QTest::addColumn<int>("position");

    QTest::newRow("within the questions") << QStringLiteral("5") << 5;
    QTest::newRow("all of them") << QStringLiteral("7") << 7;
    QTest::newRow("more than the test has") << QStringLiteral("9") << 7;
    QTest::newRow("zero") << QStringLiteral("0") << 1;
    QTest::newRow("negative") << QStringLiteral("-3") << 1;
    // The track bar starts at 1, so only the label shows that the position was taken.
    QTest::newRow("one") << QStringLiteral("1") << 1;
    QTest::newRow("empty") << QStringLiteral("") << 1;
}

void TstTestProperties::countViewPlacesTheTrackBar()
{
    QFETCH(QString, countView);
    QFETCH(int, position);
    TTest test = dynamicTest(countView);

    m_dialog->showFor(&test, 7);

    QVERIFY(m_dialog->rbDyn->isChecked());
    QVERIFY(m_dialog->tb1->isEnabled());
    QCOMPARE(m_dialog->tb1->minimum(), 1);
    QCOMPARE(m_dialog->tb1->maximum(), 7);
    QCOMPARE(m_dialog->tb1->value(), position);
    QCOMPARE(m_dialog->shownCount(), position);
    QCOMPARE(m_dialog->lblVVpr->text(), willShow(position));
    QCOMPARE(m_dialog->lblAV->text(), QStringLiteral("Всего вопросов: 7"));
}

// The track bar is moved in every row. Only OK is expected to write it and emit changed.
void TstTestProperties::onlyOkWritesTheMovedTrackBar_data()
{
    QTest::addColumn<Closing>("way");
    QTest::addColumn<bool>("written");

    QTest::newRow("OK") << Closing::Ok << true;
    QTest::newRow("close box") << Closing::CloseBox << false;
    QTest::newRow("Escape") << Closing::Escape << false;
    QTest::newRow("Cancel") << Closing::Cancel << false;
}

void TstTestProperties::onlyOkWritesTheMovedTrackBar()
{
    QFETCH(Closing, way);
    QFETCH(bool, written);
    TTest test = dynamicTest(QStringLiteral("5"));
    QSignalSpy changed(m_dialog, &TfrmPTest::changed);
    m_dialog->showFor(&test, 7);

    // End moves the track bar to its maximum, 7, and the label and shown count follow at once.
    QTest::keyClick(m_dialog->tb1, Qt::Key_End);
    QCOMPARE(m_dialog->lblVVpr->text(), willShow(7));
    QCOMPARE(m_dialog->shownCount(), 7);
    closeBy(*m_dialog, way);

    QVERIFY(!m_dialog->isVisible());
    // The whole test is compared, so any other close must leave every line as it was.
    QCOMPARE(test.Lines, dynamicTest(written ? QStringLiteral("7") : QStringLiteral("5")).Lines);
    QCOMPARE(changed.count(), written ? 1 : 0);
    // The next showing starts from the test, not from what was given up.
    m_dialog->showFor(&test, 7);
    QCOMPARE(m_dialog->tb1->value(), written ? 7 : 5);
    closeBy(*m_dialog, Closing::Cancel);
}

// Going back to standard writes "Standart" but leaves the stored countView of 5 untouched.
void TstTestProperties::switchingBackToStandardKeepsCountView()
{
    TTest test = dynamicTest(QStringLiteral("5"));
    QSignalSpy changed(m_dialog, &TfrmPTest::changed);
    m_dialog->showFor(&test, 7);

    click(m_dialog->rbStd);
    QVERIFY(!m_dialog->tb1->isEnabled());
    m_dialog->btnOK->click();

    const TTest expected = testWith(
        {QStringLiteral("=:TypeTest"), QStringLiteral("Standart"), QStringLiteral("=:countView"), QStringLiteral("5")});
    QCOMPARE(test.Lines, expected.Lines);
    QCOMPARE(changed.count(), 1);
}

// Nothing of an earlier showing leaks into the next: the shown count, the total, the choice.
void TstTestProperties::reopeningStartsFromTheTest()
{
    TTest dynamic = dynamicTest(QStringLiteral("5"));
    TTest standard = testWith({QStringLiteral("=:TypeTest"), QStringLiteral("Standart")});
    m_dialog->showFor(&dynamic, 7);
    // Right steps the track bar from 5 to 6, and OK writes 6.
    QTest::keyClick(m_dialog->tb1, Qt::Key_Right);
    m_dialog->btnOK->click();
    QCOMPARE(dynamic.ReadKey(kConf, QStringLiteral("countView")), QStringLiteral("6"));

    m_dialog->showFor(&standard, 2);
    QVERIFY(m_dialog->rbStd->isChecked());
    QVERIFY(!m_dialog->tb1->isEnabled());
    QCOMPARE(m_dialog->shownCount(), 1);
    QCOMPARE(m_dialog->lblAV->text(), QStringLiteral("Всего вопросов: 2"));
    m_dialog->btnOK->click();
    // OK on an unchanged standard test leaves its lines exactly as they were.
    const TTest unchanged = testWith({QStringLiteral("=:TypeTest"), QStringLiteral("Standart")});
    QCOMPARE(standard.Lines, unchanged.Lines);

    m_dialog->showFor(&dynamic, 7);
    QVERIFY(m_dialog->rbDyn->isChecked());
    QVERIFY(m_dialog->tb1->isEnabled());
    QCOMPARE(m_dialog->tb1->maximum(), 7);
    QCOMPARE(m_dialog->tb1->value(), 6);
    QCOMPARE(m_dialog->shownCount(), 6);
    QCOMPARE(m_dialog->lblAV->text(), QStringLiteral("Всего вопросов: 7"));
    m_dialog->btnOK->click();

    // With an unknown type neither button is checked. OK still writes a countView of 1.
    TTest other = testWith({QStringLiteral("=:TypeTest"), QStringLiteral("Random")});
    m_dialog->showFor(&other, 7);
    QVERIFY(!m_dialog->rbStd->isChecked());
    QVERIFY(!m_dialog->rbDyn->isChecked());
    m_dialog->btnOK->click();
    QCOMPARE(other.ReadKey(kConf, QStringLiteral("countView")), QStringLiteral("1"));
}

// Left takes the track bar from 5 to 4. Showing the same test again before OK keeps the 4, while
// the test still holds 5 until OK writes 4.
void TstTestProperties::showingAgainKeepsTheChoiceNotYetWritten()
{
    TTest test = dynamicTest(QStringLiteral("5"));
    m_dialog->showFor(&test, 7);
    QTest::keyClick(m_dialog->tb1, Qt::Key_Left);

    m_dialog->showFor(&test, 7);

    QCOMPARE(m_dialog->tb1->value(), 4);
    QCOMPARE(m_dialog->shownCount(), 4);
    QCOMPARE(test.ReadKey(kConf, QStringLiteral("countView")), QStringLiteral("5"));
    m_dialog->btnOK->click();
    QCOMPARE(test.ReadKey(kConf, QStringLiteral("countView")), QStringLiteral("4"));
}

void TstTestProperties::countViewNotANumberIsShownAndTheWindowOpens()
{
    // An earlier showing leaves the track bar elsewhere, so "at 1" is the window's doing.
    TTest earlier = dynamicTest(QStringLiteral("5"));
    m_dialog->showFor(&earlier, 7);
    m_dialog->btnOK->click();
    TTest test = dynamicTest(QStringLiteral("пять"));
    QSignalSpy changed(m_dialog, &TfrmPTest::changed);
    // From here, messages the window shows are collected for ui::scripted::shown() to return.
    ui::scripted::begin();

    m_dialog->showFor(&test, 7);

    const QStringList shown = ui::scripted::shown();
    QCOMPARE(shown.size(), 1);
    // Exactly one message is expected: an error that names the unreadable value.
    QVERIFY2(shown[0].startsWith(QStringLiteral("error: ")) && shown[0].contains(QStringLiteral("пять")),
             qPrintable(shown[0]));
    // Despite the error, the window opens as dynamic with the track bar at 1, and OK then writes 1
    // as the countView.
    QVERIFY(m_dialog->isVisible());
    QVERIFY(m_dialog->rbDyn->isChecked());
    QCOMPARE(m_dialog->tb1->value(), 1);
    QCOMPARE(m_dialog->shownCount(), 1);
    QCOMPARE(m_dialog->lblVVpr->text(), willShow(1));
    QCOMPARE(m_dialog->lblAV->text(), QStringLiteral("Всего вопросов: 7"));

    m_dialog->btnOK->click();
    QCOMPARE(test.Lines, dynamicTest(QStringLiteral("1")).Lines);
    QCOMPARE(changed.count(), 1);
}

// Every text is looked up under its key at each showing; a language written here proves the keys.
void TstTestProperties::captionsFollowTheLanguage()
{
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("Test.lng")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A language file with a [lang] section and CRLF line ends. Its keys are named for the form
    // and its controls, and "allquest", "vquest" and "quests" make up the count labels.
    file.write("[lang]\r\n"
               "frmPTest=Test properties\r\n"
               "frmPTestLabel1=How many questions to show?\r\n"
               "frmPTestLabel2=Dynamic test settings\r\n"
               "frmPTestLabel3=Test type:\r\n"
               "frmPTestrbStd=Standard\r\n"
               "frmPTestrbDyn=Dynamic\r\n"
               "allquest=Total questions:\r\n"
               "vquest=Shown:\r\n"
               "quests=question(s)\r\n");
    file.close();
    lang::setLanguageFolder(folder.path());
    lang::setCurrentLanguage(QStringLiteral("Test"));
    TTest test = dynamicTest(QStringLiteral("3"));

    m_dialog->showFor(&test, 7);

    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Test properties"));
    QCOMPARE(m_dialog->Label1->text(), QStringLiteral("How many questions to show?"));
    QCOMPARE(m_dialog->Label2->text(), QStringLiteral("Dynamic test settings"));
    QCOMPARE(m_dialog->Label3->text(), QStringLiteral("Test type:"));
    QCOMPARE(m_dialog->rbStd->text(), QStringLiteral("Standard"));
    QCOMPARE(m_dialog->rbDyn->text(), QStringLiteral("Dynamic"));
    QCOMPARE(m_dialog->lblAV->text(), QStringLiteral("Total questions: 7"));
    // The shown-count label is built from "vquest", the count and "quests".
    QCOMPARE(m_dialog->lblVVpr->text(), QStringLiteral("Shown: 3 question(s)"));

    // Back in the built-in language, the next showing has the built-in texts again.
    m_dialog->btnOK->click();
    // Reselecting the built-in language before the next showing is enough to bring its texts back.
    useBuiltInLanguage();
    m_dialog->showFor(&test, 7);
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Свойство теста"));
    QCOMPARE(m_dialog->Label1->text(), QStringLiteral("Сколько вопросов показывать?"));
    QCOMPARE(m_dialog->Label2->text(), QStringLiteral("Параметры динамического теста"));
    QCOMPARE(m_dialog->Label3->text(), QStringLiteral("Тип теста:"));
    QCOMPARE(m_dialog->rbStd->text(), QStringLiteral("Стандартный"));
    QCOMPARE(m_dialog->rbDyn->text(), QStringLiteral("Динамический"));
    QCOMPARE(m_dialog->lblVVpr->text(), willShow(3));
}

// This test drives widgets, so it needs the full application that QTEST_MAIN creates.
QTEST_MAIN(TstTestProperties)
#include "tst_testproperties.moc"
