// The test window driven offscreen by object names: a whole run through the three answer kinds with the
// progress, the result file and its upload, the question timer's time-out, the layout on resize, the
// question page, colours, hints, the menu, leaving and re-captioning.
#include "client/ui/testwindow.h"

#include "client/ui/pictures.h"
#include "client/ui/regwindow.h"
#include "shared/lang.h"
#include "shared/results.h"
#include "shared/testfile.h"
#include "shared/textfile.h"
#include "shared/ui/controls.h"
#include "shared/ui/dialogs.h"
#include "shared/ui/drawplayer.h"
#include "shared/ui/llang.h"

#include "../support/bytes.h"
#include "../support/openwatch.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QSignalSpy>
#include <QTextBrowser>
#include <QToolButton>
#include <QtTest>

using namespace client;
using namespace Qt::StringLiterals;

// Checks TfrmTest against the rest of the client, working on each window through the widgets'
// object names. Small writers build a TTest in memory with the three answer kinds, and
// ClientFolder gives each test its own folder holding the window pictures and a question resource.
// Shuffles are fixed by scripted random numbers, so lists appear in known orders. Outcomes are
// compared with an independent TestRun, layoutTestWindow, the scheme colours or the language
// files. Dialogs go through ui::scripted, and the metatype declaration lets AnswerKind serve as a
// data column.
Q_DECLARE_METATYPE(client::AnswerKind)

namespace {

// The section where cntV is written; each test sets cntV to the number of questions the run has,
// and missingQuestionShowsNothingToAnswer sets it one higher than the questions written.
const QString kConf = u"<Conf>"_s;
const QString kPictures = QStringLiteral(CLIENT_PICTURES_PARENT "/pic");
const QString kLanguages = QStringLiteral(SOURCE_DIR "/data/lang/client");
// The right column in the order the test stores it, which is also the order wholeRun answers with
// for a 100 percent result.
const QStringList kRight{u"кот"_s, u"пёс"_s, u"конь"_s};

// Typing as a keyboard does, character by character (QTest::keyClicks takes Latin-1 only).
void type(QWidget *widget, const QString &text)
{
    // Each character is sent as the event's text with Qt::Key_unknown, so the line edit inserts it
    // by text rather than by key code.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Hands out the scripted numbers in turn; 1 once the script has run out.
RandomSource scripted(QList<int> numbers)
{
    // The position is kept in a shared_ptr, so every copy of the returned function moves through
    // the same script, and the argument is ignored. For example, scripted({2}) yields 2, then 1 on
    // every later call.
    auto next = std::make_shared<qsizetype>(0);
    return [numbers, next](int) { return *next < numbers.size() ? numbers[(*next)++] : 1; };
}

// Writes a choice question: TypAnsw 1, options under Otv1, Otv2 and so on, counting from one, and
// right positions under tOtv1 and onwards, stored as given. wholeRun ticks {0, 2} against right
// {0, 2}, so these positions count from zero.
void writeChoice(TTest &test, int q, const QStringList &options, const QList<int> &right)
{
    const QString s = TTest::QuestionSection(q);
    test.WriteQuestionText(q, {u"<html><body><p>Выберите города</p></body></html>"_s});
    test.WriteKey(s, u"TypAnsw"_s, u"1"_s);
    test.WriteIntKey(s, u"cntO"_s, int(options.size()));
    for (int i = 0; i < options.size(); ++i)
        test.WriteKey(s, u"Otv"_s + QString::number(i + 1), options[i]);
    test.WriteIntKey(s, u"cntTO"_s, int(right.size()));
    for (int i = 0; i < right.size(); ++i)
        test.WriteIntKey(s, u"tOtv"_s + QString::number(i + 1), right[i]);
}

// Writes a matching question, TypAnsw 2, with both columns joined into single keys; the right
// column is stored in kRight's order.
void writeMatching(TTest &test, int q)
{
    const QString s = TTest::QuestionSection(q);
    test.WriteQuestionText(q, {u"<html><body><p>Кто как говорит</p></body></html>"_s});
    test.WriteKey(s, u"TypAnsw"_s, u"2"_s);
    test.WriteKey(s, u"AnswL"_s, testfile::joinAnswerList({u"мяу"_s, u"гав"_s, u"иго-го"_s}));
    test.WriteKey(s, u"AnswR"_s, testfile::joinAnswerList(kRight));
}

// Writes a typed question, TypAnsw 3, expecting МИР. With withPicture the page also links
// quiz.files/dot.png relative to the page, which ClientFolder creates.
void writeTyped(TTest &test, int q, bool withPicture)
{
    const QString s = TTest::QuestionSection(q);
    QStringList page{u"<html><body>"_s, u"<p>Что на картинке? Ёлка</p>"_s};
    if (withPicture)
        page.append(u"<img src=\"quiz.files/dot.png\">"_s);
    page.append(u"</body></html>"_s);
    test.WriteQuestionText(q, page);
    test.WriteKey(s, u"TypAnsw"_s, u"3"_s);
    test.WriteKey(s, u"AStr"_s, u"МИР"_s);
}

// Choice (right positions 0 and 2), matching, typed with a picture.
TTest threeKinds()
{
    TTest test;
    writeChoice(test, 1, {u"Москва"_s, u"Волга"_s, u"Киев"_s, u"Урал"_s}, {0, 2});
    writeMatching(test, 2);
    writeTyped(test, 3, true);
    test.WriteIntKey(kConf, u"cntV"_s, 3);
    return test;
}

// With the default of 0 minutes no question is timed. header(1) shows "1 : 0" when the test
// starts, and the timed tests treat that as each question's limit.
wire::TestHeader header(int minutes = 0)
{
    return wire::TestHeader{{20, 40, 60, 80, 100}, false, u"Проверочная"_s, minutes};
}

// A client folder with the window's pictures and the test's resource folder.
struct ClientFolder
{
    // QTemporaryDir deletes the folder and everything in it when the ClientFolder goes out of
    // scope, so tests never share files.
    QTemporaryDir dir;

    ClientFolder()
    {
        QDir root(dir.path());
        // The window loads its pictures from pic under its own folder, as
        // loadPicture(folder.path(), ...) in colours shows, so every file from the source pictures
        // is copied there.
        root.mkpath(u"pic"_s);
        for (const QString &name : QDir(kPictures).entryList(QDir::Files))
            QFile::copy(kPictures + u'/' + name, root.filePath(u"pic/"_s + name));
        root.mkpath(u"Tests/quiz.files"_s);
        // Its 7 by 5 size is what questionPage and the hostile-page test look for once the picture
        // is resolved.
        QImage dot(7, 5, QImage::Format_RGB32);
        dot.fill(Qt::red);
        dot.save(root.filePath(u"Tests/quiz.files/dot.png"_s));
    }
    QString path() const { return dir.path(); }
};

// Finds a descendant by type and object name and returns null when none matches; the tests
// dereference the result directly.
template <typename T> T *child(const QWidget &window, const char *name)
{
    return window.findChild<T *>(QString::fromLatin1(name));
}

// Collects the item texts from top to bottom, so they can be compared with expected orders.
QStringList items(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out.append(list->item(i)->text());
    return out;
}

} // namespace

// Each slot builds its own window and folder; init resets the language and the recorded dialogs
// before every slot.
class TstTestWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void wholeRun();
    void timeOutAnswersAsItStands();
    void resumedRunCountsTheTimeTheProgramWasDown_data();
    void resumedRunCountsTheTimeTheProgramWasDown();
    void layoutOnResize_data();
    void layoutOnResize();
    void questionPage();
    void hostileQuestionPageShowsAtOnce();
    void missingQuestionShowsNothingToAnswer();
    void colours();
    void hints_data();
    void hints();
    void menuAndLeave();
    void recaption();
};

void TstTestWindow::initTestCase()
{
    // The folder path is put in the failure message, so a missing copy of the pictures shows where
    // the test looked.
    QVERIFY2(QFile::exists(kPictures + u"/CloseWin.bmp"_s), qPrintable(kPictures));
    // Begins scripted dialogs for the whole case; later tests read them with shown() and answer
    // them with answerNext.
    ui::scripted::begin();
}

void TstTestWindow::cleanupTestCase()
{
    ui::scripted::end();
}

void TstTestWindow::init()
{
    // recaption switches to English, so the built-in language is restored before every test.
    lang::setLanguageFolder(kLanguages);
    lang::setCurrentLanguage(lang::builtInLanguage());
    ui::scripted::clearShown();
}

void TstTestWindow::wholeRun()
{
    ClientFolder folder;
    TfrmTest window(folder.path());
    window.setTimeDivisor(30);
    QList<QPair<int, int>> progress;
    QStringList sent;
    QStringList sendingTexts;
    auto *lblSend = child<QLabel>(window, "lblSend");
    // Every answer reports how many questions are answered and how many there are; the tests keep
    // these pairs in order.
    window.onProgress = [&](int answered, int total) { progress.append({answered, total}); };
    window.onSendResult = [&](const QString &path) {
        sent.append(path);
        // The label is read at the moment of each send, so the test sees the text shown while
        // sending rather than the text shown after it.
        sendingTexts.append(lblSend->text());
    };
    QSignalSpy finished(&window, &TfrmTest::finished);

    const TTest test = threeKinds();
    // n = 3: every draw of 1 .. 2 gives 1, so each item swaps with the first.
    window.start(test, header(), u"Иван"_s, u"Петров"_s, scripted({1, 1, 1}));
    QVERIFY(window.isVisible());
    QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(window.size(), kTestStartClientSize);
    QCOMPARE(window.resultPath(), QDir(folder.path()).filePath(u"Петров Иван.rst"_s));
    QCOMPARE(child<QLabel>(window, "lblCap")->text(), u"Проверочная"_s);

    // Choice: two options ticked, one ticked and unticked again with double-clicks.
    auto *lstOtv = child<QListWidget>(window, "lstOtv");
    QCOMPARE(child<QLabel>(window, "lblQues")->text(), u"Вопрос №1"_s);
    QCOMPARE(child<QLabel>(window, "lblAVO")->text(), u"Всего вопросов: 3; Ответов 0"_s);
    QCOMPARE(child<QLabel>(window, "lblAnsw")->text(), u"Выберите правильные ответы:"_s);
    QCOMPARE(items(lstOtv), (QStringList{u"Москва"_s, u"Волга"_s, u"Киев"_s, u"Урал"_s}));
    QVERIFY(lstOtv->isVisible());
    QVERIFY(!child<QListWidget>(window, "lstROtv")->isVisible());
    QVERIFY(!child<QLineEdit>(window, "txtEOtv")->isVisible());
    lstOtv->item(0)->setCheckState(Qt::Checked);
    lstOtv->item(2)->setCheckState(Qt::Checked);
    // A double-click toggles the item, here item 3 (Урал), on and then off, leaving only the right
    // positions 0 and 2 ticked.
    emit lstOtv->itemDoubleClicked(lstOtv->item(3));
    QCOMPARE(lstOtv->item(3)->checkState(), Qt::Checked);
    emit lstOtv->itemDoubleClicked(lstOtv->item(3));
    QCOMPARE(lstOtv->item(3)->checkState(), Qt::Unchecked);
    QTest::mouseClick(child<QWidget>(window, "btnAnsw"), Qt::LeftButton);
    QCOMPARE(progress, (QList<QPair<int, int>>{{1, 3}}));

    // Matching: the right column as the shuffle left it, put back in order with the move buttons.
    auto *lstLOtv = child<QListWidget>(window, "lstLOtv");
    auto *lstROtv = child<QListWidget>(window, "lstROtv");
    QCOMPARE(child<QLabel>(window, "lblQues")->text(), u"Вопрос №2"_s);
    QCOMPARE(child<QLabel>(window, "lblAVO")->text(), u"Всего вопросов: 3; Ответов 1"_s);
    QCOMPARE(child<QLabel>(window, "lblAnsw")->text(), u"Соотнесите следующие варианты:"_s);
    QVERIFY(lstROtv->isVisible() && lstLOtv->isVisible() && !lstOtv->isVisible());
    QCOMPARE(items(lstLOtv), (QStringList{u"мяу"_s, u"гав"_s, u"иго-го"_s}));
    // The same script fed to shuffleRightColumn must reproduce the window's order; for {кот, пёс,
    // конь} that is {конь, кот, пёс}.
    QCOMPARE(items(lstROtv), shuffleRightColumn(kRight, scripted({1, 1, 1})));
    QCOMPARE(items(lstROtv), (QStringList{u"конь"_s, u"кот"_s, u"пёс"_s}));
    auto *btnUO = child<QToolButton>(window, "btnUO");
    auto *btnDO = child<QToolButton>(window, "btnDO");
    // Trace with конь selected: up does nothing; down gives кот, конь, пёс; down again gives кот,
    // пёс, конь, which is kRight; a third down does nothing at the last row.
    lstROtv->setCurrentRow(0);
    QTest::mouseClick(btnUO, Qt::LeftButton); // already first: stays
    QCOMPARE(items(lstROtv).first(), u"конь"_s);
    QTest::mouseClick(btnDO, Qt::LeftButton);
    QTest::mouseClick(btnDO, Qt::LeftButton);
    QTest::mouseClick(btnDO, Qt::LeftButton); // already last: stays
    QCOMPARE(items(lstROtv), kRight);
    QCOMPARE(lstROtv->currentRow(), 2);
    // The left column's current row follows the right one, so the pair being moved stays lined up.
    QCOMPARE(lstLOtv->currentRow(), 2);
    // Up then down swaps конь and пёс and swaps them back, checking that the left row follows in
    // both directions.
    QTest::mouseClick(btnUO, Qt::LeftButton);
    QCOMPARE(lstLOtv->currentRow(), 1);
    QTest::mouseClick(btnDO, Qt::LeftButton);
    QCOMPARE(items(lstROtv), kRight);
    QTest::mouseClick(child<QWidget>(window, "btnAnsw"), Qt::LeftButton);
    QCOMPARE(progress.last(), (QPair<int, int>{2, 3}));
    // Both columns are emptied once the matching answer is given.
    QVERIFY(lstROtv->count() == 0 && lstLOtv->count() == 0);

    // Typed: the question ignores letter case, so the field types capitals.
    auto *txtEOtv = child<QLineEdit>(window, "txtEOtv");
    QCOMPARE(child<QLabel>(window, "lblAnsw")->text(), u"Введите ответ:"_s);
    QVERIFY(txtEOtv->isVisible() && !lstROtv->isVisible() && !lstOtv->isVisible());
    type(txtEOtv, u"мир"_s);
    QCOMPARE(txtEOtv->text(), u"МИР"_s);
    // The run must not finish before the last answer.
    QVERIFY(finished.isEmpty());
    QTest::mouseClick(child<QWidget>(window, "btnAnsw"), Qt::LeftButton);
    QCOMPARE(progress, (QList<QPair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));

    // The same answers given to a run of its own make the result the window finished with.
    TestRun reference(test, header(), scripted({1, 1, 1}));
    PupilAnswer choice;
    choice.ticked = {0, 2};
    PupilAnswer matching;
    matching.rightOrder = kRight;
    PupilAnswer typed;
    typed.typed = u"МИР"_s;
    for (const PupilAnswer &a : {choice, matching, typed})
        QVERIFY(reference.answer(a));
    const FinalResult expected = *reference.finish();
    QCOMPARE(expected.percent, 100);
    QCOMPARE(window.run()->answerRecords(), reference.answerRecords());

    QCOMPARE(finished.size(), 1);
    // The finished signal's first argument carries the FinalResult.
    const auto result = finished.first().first().value<FinalResult>();
    QCOMPARE(result.percent, 100);
    QCOMPARE(result.mark, u"5"_s);
    QCOMPARE(result.file, expected.file);

    // Sending: the panel is up, the answer button dead; four ticks later the file goes.
    QVERIFY(child<QWidget>(window, "pnSend")->isVisible());
    QVERIFY(!child<QWidget>(window, "btnAnsw")->isEnabled());
    // Clicking the disabled button adds no progress.
    QTest::mouseClick(child<QWidget>(window, "btnAnsw"), Qt::LeftButton);
    QCOMPARE(progress.size(), 3);
    QVERIFY(sent.isEmpty());
    // QTRY keeps polling until the send timer has delivered the file, so the send is never
    // expected straight after finishing.
    QTRY_COMPARE(sent.size(), 1);
    QCOMPARE(sent.first(), window.resultPath());
    QCOMPARE(sendingTexts.first(), u"Подождите, идёт отправка результатов ..."_s);
    QCOMPARE(lblSend->text(), u"Отправка завершена!!!"_s);
    QVERIFY(!window.isVisible());

    // Refused: the four ticks run again, from the sending text, and the same file goes again.
    window.uploadRefused();
    QVERIFY(sent.size() == 1);
    QTRY_COMPARE(sent.size(), 2);
    QCOMPARE(sent.last(), window.resultPath());
    QCOMPARE(sendingTexts.last(), u"Подождите, идёт отправка результатов ..."_s);
    // Once the timer stops, the count must stay at two, so a refusal causes one resend and no
    // repeating sends.
    QTRY_VERIFY(!window.findChild<QTimer *>(u"tmrSend"_s)->isActive());
    QCOMPARE(sent.size(), 2);
    QCOMPARE(finished.size(), 1);
    // A complete run shows no dialog at any point.
    QVERIFY(ui::scripted::shown().isEmpty());
}

void TstTestWindow::timeOutAnswersAsItStands()
{
    ClientFolder folder;
    TfrmTest window(folder.path());
    TTest test;
    writeTyped(test, 1, false);
    writeTyped(test, 2, false);
    test.WriteIntKey(kConf, u"cntV"_s, 2);
    QList<QPair<int, int>> progress;
    QStringList labels;
    auto *lblTime = child<QLabel>(window, "lblTime");
    window.onProgress = [&](int answered, int total) {
        progress.append({answered, total});
        labels.append(lblTime->text());
    };
    window.setTimeDivisor(100);

    window.start(test, header(1), u"Анна"_s, u"Орлова"_s);
    // The clock reads minutes : seconds from the full limit.
    QCOMPARE(lblTime->text(), u"1 : 0"_s);
    auto *Timer1 = child<QTimer>(window, "Timer1");
    QVERIFY(Timer1->isActive());

    // Untouched, the first question is answered empty on the tick that shows 0 : 0.
    QTRY_COMPARE_WITH_TIMEOUT(progress.size(), 1, 10000);
    QCOMPARE(progress.first(), (QPair<int, int>{1, 2}));
    // The label is read inside onProgress, after the clock has already been reset for the next
    // question.
    QCOMPARE(labels.first(), u"1 : 0"_s); // the next question starts from the full limit
    QCOMPARE(window.run()->answerRecords(), (QStringList{u"1;"_s}));
    // An empty typed answer earns nothing, so the running sum stays at 0.
    QCOMPARE(window.run()->runningSum(), 0);

    // The second question is answered in time with what was typed.
    type(child<QLineEdit>(window, "txtEOtv"), u"мир"_s);
    QTest::mouseClick(child<QWidget>(window, "btnAnsw"), Qt::LeftButton);
    QCOMPARE(progress.last(), (QPair<int, int>{2, 2}));
    // Answering the last question stops the question timer.
    QVERIFY(!Timer1->isActive());
    QCOMPARE(window.run()->answerRecords(), (QStringList{u"1;"_s, u"2;МИР"_s}));
    // One right answer out of two gives 50 percent.
    QCOMPARE(window.run()->finish()->percent, 50);
}

void TstTestWindow::resumedRunCountsTheTimeTheProgramWasDown_data()
{
    QTest::addColumn<int>("downSeconds"); // since the question on screen was first shown
    QTest::addColumn<bool>("timedOut");
    QTest::newRow("started again at once") << 0 << false;
    QTest::newRow("twenty seconds gone") << 20 << false;
    // 100 seconds is past the one-minute limit that header(1) gives, so the resumed question runs
    // out at once; 20 seconds leaves time on the clock.
    QTest::newRow("longer than the limit") << 100 << true;
}

// A restarted program goes on at the next unanswered question with the saved answers; the minutes it
// was down are spent on that question, so killing the program never wins time.
void TstTestWindow::resumedRunCountsTheTimeTheProgramWasDown()
{
    QFETCH(int, downSeconds);
    QFETCH(bool, timedOut);
    ClientFolder folder;
    TfrmTest window(folder.path());
    TTest test;
    for (int q = 1; q <= 3; ++q)
        writeTyped(test, q, false);
    test.WriteIntKey(kConf, u"cntV"_s, 3);
    QList<QPair<int, int>> progress;
    window.onProgress = [&](int answered, int total) { progress.append({answered, total}); };
    auto *lblTime = child<QLabel>(window, "lblTime");
    PupilAnswer saved;
    saved.typed = u"МИР"_s;

    // The saved list holds the answer to question 1, so the run goes on at question 2 with
    // downSeconds already spent on it.
    window.resume(test, header(1), u"Анна"_s, u"Орлова"_s, {}, {saved}, downSeconds);
    QVERIFY(window.isVisible());
    QCOMPARE(window.run()->answerRecords().first(), u"1;МИР"_s);
    if (timedOut) {
        // Answered empty at once; the next question has its whole minute.
        QCOMPARE(progress, (QList<QPair<int, int>>{{2, 3}}));
        QCOMPARE(window.run()->answerRecords(), (QStringList{u"1;МИР"_s, u"2;"_s}));
        QCOMPARE(window.run()->currentQuestion(), 3);
        QCOMPARE(lblTime->text(), u"1 : 0"_s);
        return;
    }
    QVERIFY(progress.isEmpty());
    QCOMPARE(window.run()->currentQuestion(), 2);
    QCOMPARE(window.run()->answered(), 1);
    // Only when no time passed does the clock still show the full minute; after 20 seconds it must
    // show less.
    QCOMPARE(lblTime->text() == u"1 : 0"_s, downSeconds == 0);
    QVERIFY(child<QTimer>(window, "Timer1")->isActive());
}

void TstTestWindow::layoutOnResize_data()
{
    QTest::addColumn<AnswerKind>("kind");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("heading");
    QTest::newRow("choice, one right") << AnswerKind::Choice << QSize(1000, 700) << u"Выберите правильный ответ:"_s;
    QTest::newRow("matching") << AnswerKind::Matching << QSize(900, 650) << u"Соотнесите следующие варианты:"_s;
    QTest::newRow("typed") << AnswerKind::Typed << QSize(1200, 800) << u"Введите ответ:"_s;
}

void TstTestWindow::layoutOnResize()
{
    QFETCH(AnswerKind, kind);
    QFETCH(QSize, size);
    QFETCH(QString, heading);
    ClientFolder folder;
    TfrmTest window(folder.path());
    TTest test;
    if (kind == AnswerKind::Choice)
        writeChoice(test, 1, {u"да"_s, u"нет"_s}, {0});
    else if (kind == AnswerKind::Matching)
        writeMatching(test, 1);
    else
        writeTyped(test, 1, false);
    test.WriteIntKey(kConf, u"cntV"_s, 1);
    window.start(test, header(), u"Иван"_s, u"Петров"_s);
    QCOMPARE(child<QLabel>(window, "lblAnsw")->text(), heading);

    // Both the start size and the row's size are checked, so the layout must be redone on every
    // resize and not only at start.
    for (const QSize s : {kTestStartClientSize, size}) {
        window.resize(s);
        QCOMPARE(window.size(), s);
        const TestLayout expected = layoutTestWindow(s, kind);
        // Every answer control is placed, visible or not, so a later kind finds its controls
        // already in place.
        const std::pair<const char *, QRect> places[] = {
            {"txtVpr", expected.txtVpr},   {"imgtime", expected.imgtime}, {"lstOtv", expected.lstOtv},
            {"lstLOtv", expected.lstLOtv}, {"lstROtv", expected.lstROtv}, {"btnUO", expected.btnUO},
            {"btnDO", expected.btnDO},     {"picCWin", expected.picCWin}, {"picFWin", expected.picFWin},
        };
        for (const auto &[name, rect] : places)
            QVERIFY2(child<QWidget>(window, name)->geometry() == rect, name);
        // Only the vertical position of txtEOtv is compared with the layout.
        QCOMPARE(child<QWidget>(window, "txtEOtv")->y(), expected.txtEOtv.y());
        QCOMPARE(child<QWidget>(window, "lblTime")->geometry(), expected.lblTime);
    }
    // Only the controls of the question's kind are shown.
    QCOMPARE(child<QWidget>(window, "lstOtv")->isVisible(), kind == AnswerKind::Choice);
    QCOMPARE(child<QWidget>(window, "btnUO")->isVisible(), kind == AnswerKind::Matching);
    QCOMPARE(child<QWidget>(window, "txtEOtv")->isVisible(), kind == AnswerKind::Typed);
}

void TstTestWindow::questionPage()
{
    ClientFolder folder;
    TfrmTest window(folder.path());
    TTest test;
    writeTyped(test, 1, true);
    test.WriteIntKey(kConf, u"cntV"_s, 1);
    window.start(test, header(), u"Иван"_s, u"Петров"_s);

    // The question page is written to Tests/temp.htm under the client folder and shown from there.
    const QString page = QDir(folder.path()).filePath(u"Tests/temp.htm"_s);
    QStringList text;
    test.ReadQuestionText(1, text);
    // The file's bytes must be the stored question text joined as textfile::joinLines writes it
    // for that path.
    QCOMPARE(testbytes::fileBytes(page), textfile::joinLines(text, page));
    QVERIFY(testbytes::fileBytes(page).contains(
        "\xd7\xf2\xee \xed\xe0 \xea\xe0\xf0\xf2\xe8\xed\xea\xe5? \xa8\xeb\xea\xe0"));
    auto *txtVpr = child<QTextBrowser>(window, "txtVpr");
    QCOMPARE(txtVpr->source(), QUrl::fromLocalFile(page));
    QVERIFY2(txtVpr->toPlainText().contains(u"Что на картинке? Ёлка"_s), qPrintable(txtVpr->toPlainText()));
    // The picture link is resolved relative to temp.htm, so it finds Tests/quiz.files/dot.png.
    const QVariant picture = txtVpr->document()->resource(QTextDocument::ImageResource, QUrl(u"quiz.files/dot.png"_s));
    QVERIFY(picture.isValid());
    // The resource may be stored as encoded bytes or as a decoded image, so both forms are
    // accepted.
    const QImage image =
        picture.userType() == QMetaType::QByteArray ? QImage::fromData(picture.toByteArray()) : picture.value<QImage>();
    QVERIFY2(image.size() == QSize(7, 5), picture.typeName());
}

// A page from a hostile server names devices, pipes and files elsewhere: the window shows at once,
// with stand-ins for them, and opens none of them.
void TstTestWindow::hostileQuestionPageShowsAtOnce()
{
    ClientFolder folder;
    // A folder outside the client folder, holding the targets the page links to.
    QTemporaryDir elsewhere;
    QImage secret(40, 30, QImage::Format_RGB32);
    secret.fill(Qt::blue);
    QVERIFY(secret.save(elsewhere.filePath(u"secret.png"_s)));
    // Two pipes, one outside and one inside quiz.files; the end of the test requires
    // outsidePipe.opened() and insidePipe.rescued() both to be false.
    const openwatch::NoticedPipe outsidePipe(elsewhere.filePath(u"pipe.png"_s));
    const openwatch::TrapPipe insidePipe(QDir(folder.path()).filePath(u"Tests/quiz.files/pipe.png"_s),
                                         std::chrono::seconds(20));
    {
        QFile sparse(QDir(folder.path()).filePath(u"Tests/quiz.files/big.png"_s));
        QVERIFY(sparse.open(QIODevice::WriteOnly));
        // A sparse file of 2 * 1024 * 1024 * 1024 + 1 = 2147483649 bytes, just over 2 GiB, inside
        // quiz.files.
        QVERIFY(sparse.resize(2LL * 1024 * 1024 * 1024 + 1));
    }
    // A symbolic link inside quiz.files that points at the image in the outside folder.
    QVERIFY(
        QFile::link(elsewhere.filePath(u"secret.png"_s), QDir(folder.path()).filePath(u"Tests/quiz.files/out.png"_s)));
    // Seven links: a device, an absolute path, a relative path climbing out of the client folder,
    // the symbolic link, both pipes and the oversized file.
    const QStringList hostile{u"/dev/zero"_s,
                              elsewhere.filePath(u"secret.png"_s),
                              u"../../"_s + QFileInfo(elsewhere.path()).fileName() + u"/secret.png"_s,
                              u"quiz.files/out.png"_s,
                              u"quiz.files/pipe.png"_s,
                              elsewhere.filePath(u"pipe.png"_s),
                              u"quiz.files/big.png"_s};
    TTest test;
    QStringList page{u"<html><body><p>Что на картинке?</p><img src=\"quiz.files/dot.png\">"_s};
    for (const QString &link : hostile)
        page << u"<img src=\"%1\">"_s.arg(link);
    page << u"</body></html>"_s;
    test.WriteQuestionText(1, page);
    test.WriteKey(TTest::QuestionSection(1), u"TypAnsw"_s, u"3"_s);
    test.WriteKey(TTest::QuestionSection(1), u"AStr"_s, u"МИР"_s);
    test.WriteIntKey(kConf, u"cntV"_s, 1);

    // Recording starts before the window exists, so every file the window opens is captured.
    const openwatch::Recording recording;
    TfrmTest window(folder.path());
    // The test's name, shown in the caption, is the server's too.
    const QString name = u"<img src=\"%1\">Проверочная"_s.arg(elsewhere.filePath(u"pipe.png"_s));
    window.start(test, wire::TestHeader{{20, 40, 60, 80, 100}, false, name, 0}, u"Иван"_s, u"Петров"_s);
    // Waiting for exposure and grabbing force real painting, so any picture load has happened
    // before the checks.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.grab();
    QCOMPARE(child<QLabel>(window, "lblCap")->text(), name);
    auto *txtVpr = child<QTextBrowser>(window, "txtVpr");
    txtVpr->grab();
    QVERIFY2(txtVpr->toPlainText().startsWith(u"Что на картинке?"_s), qPrintable(txtVpr->toPlainText()));
    // The ordinary picture in the same page must still load at its 7 by 5 size.
    QCOMPARE(txtVpr->document()
                 ->resource(QTextDocument::ImageResource, QUrl(u"quiz.files/dot.png"_s))
                 .value<QImage>()
                 .size(),
             QSize(7, 5));
    // Each listed link must resolve to ui::missingPicture().
    for (const QString &link : hostile)
        QVERIFY2(txtVpr->document()->resource(QTextDocument::ImageResource, QUrl(link)).value<QImage>() ==
                     ui::missingPicture(),
                 qPrintable(link));
    // No file under the outside folder, and not /dev/zero, may show up among the opens that were
    // recorded.
    const QStringList reached = recording.within({elsewhere.path(), u"/dev/zero"_s});
    QVERIFY2(reached.isEmpty(), qPrintable(reached.join(u", "_s)));
    QVERIFY(!outsidePipe.opened());
    QVERIFY(!insidePipe.rescued());
}

void TstTestWindow::missingQuestionShowsNothingToAnswer()
{
    ClientFolder folder;
    TfrmTest window(folder.path());
    TTest test;
    writeChoice(test, 1, {u"да"_s, u"нет"_s}, {0});
    test.WriteIntKey(kConf, u"cntV"_s, 2); // the test has no question 2
    QSignalSpy finished(&window, &TfrmTest::finished);
    window.start(test, header(), u"Иван"_s, u"Петров"_s);
    auto *lstOtv = child<QListWidget>(window, "lstOtv");
    // Ticks да, the only right position, so question 1 scores.
    lstOtv->item(0)->setCheckState(Qt::Checked);
    QTest::mouseClick(child<QWidget>(window, "btnAnsw"), Qt::LeftButton);

    // The missing question shows no options at all.
    QCOMPARE(lstOtv->count(), 0);
    // The page written for it is an empty body followed by a CRLF line ending.
    QCOMPARE(testbytes::fileBytes(QDir(folder.path()).filePath(u"Tests/temp.htm"_s)),
             QByteArray("<html><body></body></html>\r\n"));
    QCOMPARE(child<QTextBrowser>(window, "txtVpr")->toPlainText(), QString());
    QTest::mouseClick(child<QWidget>(window, "btnAnsw"), Qt::LeftButton);
    QCOMPARE(finished.size(), 1);
    // One right answer out of the two counted questions gives 50 percent.
    QCOMPARE(finished.first().first().value<FinalResult>().percent, 50);
}

void TstTestWindow::colours()
{
    ClientFolder folder;
    TfrmTest window(folder.path());
    window.start(threeKinds(), header(), u"Иван"_s, u"Петров"_s);
    // Every scheme is applied in turn to the same window, so each one must replace the previous
    // colours completely.
    for (int scheme = 0; scheme < TfrmReg::kSchemeCount; ++scheme) {
        const SchemeColors c = TfrmReg::schemeColors(scheme);
        window.setColours(c);
        // Answer lists and the answer field take the scheme's colour 0 as their background; labels
        // and btnAnsw take colour 4 as their text colour.
        QCOMPARE(child<QWidget>(window, "lstOtv")->palette().color(QPalette::Base), draw::toQColor(c[0]));
        QCOMPARE(child<QWidget>(window, "txtEOtv")->palette().color(QPalette::Base), draw::toQColor(c[0]));
        for (const char *label : {"lblQues", "lblAVO", "lblAnsw", "lblHelp", "lblCap", "btnAnsw"})
            QVERIFY2(child<QWidget>(window, label)->palette().color(QPalette::WindowText) == draw::toQColor(c[4]),
                     label);

        // The close button's normal half, recoloured: its outermost blue becomes colour 4.
        const QImage close = child<QLabel>(window, "picCWin")->pixmap().toImage();
        // The label holds the normal half of the close picture, the size of kNormalHalf.
        QCOMPARE(close.size(), kNormalHalf.size());
        QCOMPARE(close.convertToFormat(QImage::Format_ARGB32),
                 windowButtonHalf(loadPicture(folder.path(), Picture::CloseWin, c), false));

        // The painted frame starts with colour 4 at the corner pixel, then colour 2, then colour 3
        // moving inward diagonally.
        const QImage painted = window.grab().toImage();
        QCOMPARE(painted.pixelColor(0, 0), draw::toQColor(c[4]));
        QCOMPARE(painted.pixelColor(1, 1), draw::toQColor(c[2]));
        QCOMPARE(painted.pixelColor(2, 2), draw::toQColor(c[3]));
    }
}

void TstTestWindow::hints_data()
{
    QTest::addColumn<int>("question"); // of the three kinds, in the order they come
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("hint"); // of the question's kind: shown with it and over its answer controls
    QTest::newRow("choice") << 0 << u"lstOtv"_s
                            << u"Для того, чтобы ответить на вопрос, поставте флажок на нужный ответ(ы) и нажмите "
                               u"\"Ответить\""_s;
    QTest::newRow("matching, left column")
        << 1 << u"lstLOtv"_s
        << u"Выделите слово в правом списке и поставьте его напротив нужного слова в левом списке"_s;
    QTest::newRow("matching, right column")
        << 1 << u"lstROtv"_s
        << u"Выделите слово в правом списке и поставьте его напротив нужного слова в левом списке"_s;
    QTest::newRow("typed") << 2 << u"txtEOtv"_s << u"Напишите в это поле ответ и нажмите на кнопку \"Ответить\""_s;
}

void TstTestWindow::hints()
{
    QFETCH(int, question);
    QFETCH(QString, control);
    QFETCH(QString, hint);
    ClientFolder folder;
    TfrmTest window(folder.path());
    window.start(threeKinds(), header(), u"Иван"_s, u"Петров"_s);
    // Each call answers the current question as it stands, moving on to the row's question without
    // entering anything.
    for (int i = 0; i < question; ++i)
        window.btnAnswClick();
    auto *lblHelp = child<QLabel>(window, "lblHelp");
    // Shown with the question, and never cut: the line is as wide as its text.
    const auto shownWhole = [&] {
        // The hint counts as shown whole when the label is at least as wide as its text's advance
        // in the label's font.
        return lblHelp->width() >= lblHelp->fontMetrics().horizontalAdvance(lblHelp->text());
    };
    QCOMPARE(lblHelp->text(), hint);
    QVERIFY(shownWhole());

    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    // Entering the answer button shows the button's own hint; entering the row's control brings
    // back the hint for the question's kind.
    QCoreApplication::sendEvent(child<QWidget>(window, "btnAnsw"), &enter);
    QCOMPARE(lblHelp->text(), u"Нажмите эту кнопку, чтобы ответить на вопрос"_s);
    QVERIFY(shownWhole());
    QCoreApplication::sendEvent(window.findChild<QWidget *>(control), &enter);
    QCOMPARE(lblHelp->text(), hint);
    QVERIFY(shownWhole());
    QMouseEvent move(QEvent::MouseMove, QPointF(400, 12), QPointF(400, 12), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // A move over the window itself, away from the controls, shows the general hint.
    QCoreApplication::sendEvent(&window, &move);
    QCOMPARE(lblHelp->text(), u"Здесь вы можете видеть подсказки"_s);
    QVERIFY(shownWhole());
}

void TstTestWindow::menuAndLeave()
{
    ClientFolder folder;
    TfrmTest window(folder.path());
    int options = 0;
    int about = 0;
    int left = 0;
    window.onOptions = [&] { ++options; };
    window.onAbout = [&] { ++about; };
    window.onLeave = [&] { ++left; };
    window.start(threeKinds(), header(5), u"Иван"_s, u"Петров"_s);

    auto *pmAO = child<QMenu>(window, "pmAO");
    // The menu is opened on a press and may appear later, so QTRY waits for it, and it is hidden
    // again before the actions are triggered directly.
    QTest::mousePress(child<QWidget>(window, "picAbout"), Qt::LeftButton);
    QTRY_VERIFY(pmAO->isVisible());
    pmAO->hide();
    window.findChild<QAction *>(u"mnuOpt"_s)->trigger();
    QCOMPARE(options, 1);
    window.findChild<QAction *>(u"mnuAbout"_s)->trigger();
    QCOMPARE(about, 1);

    // Leaving asks first; No keeps the test going.
    ui::scripted::answerNext(false);
    // A right-button press on picCWin also asks before leaving; refusing leaves the window up and
    // onLeave uncalled.
    QTest::mousePress(child<QWidget>(window, "picCWin"), Qt::RightButton);
    QCOMPARE(ui::scripted::shown(),
             (QStringList{u"Выход ...: Вы ответили не на все вопросы! Вы действительно хотите выйти?"_s}));
    QVERIFY(window.isVisible());
    QCOMPARE(left, 0);
    ui::scripted::answerNext(true);
    // Agreeing hides the window, calls onLeave once and stops the question timer.
    QTest::mousePress(child<QWidget>(window, "picCWin"), Qt::LeftButton);
    QVERIFY(!window.isVisible());
    QCOMPARE(left, 1);
    QVERIFY(!child<QTimer>(window, "Timer1")->isActive());
}

void TstTestWindow::recaption()
{
    ClientFolder folder;
    TfrmTest window(folder.path());
    window.start(threeKinds(), header(), u"Иван"_s, u"Петров"_s);
    lang::setCurrentLanguage(u"English"_s);
    {
        // The Recaptioner is kept in its own block, so it is destroyed before anything is checked.
        ui::Recaptioner r;
        window.LLang(r);
    }
    const QString englishFile = kLanguages + u"/English.lng"_s;
    // A key missing from the language gives "?", so the final loop proves every compared text
    // actually came from the file.
    const auto english = [&](const char *key) { return lang::Snapshot().text(QString::fromLatin1(key), u"?"_s); };
    QVERIFY(QFile::exists(englishFile));
    QCOMPARE(child<QLabel>(window, "btnAnsw")->text(), english("frmTestbtnAnsw"));
    QCOMPARE(child<QWidget>(window, "picCWin")->toolTip(), english("frmTestpicCWin"));
    QCOMPARE(child<QLabel>(window, "lblSend")->text(), english("frmTestlblSend"));
    // The shown question keeps its own heading, now in English.
    QCOMPARE(child<QLabel>(window, "lblAnsw")->text(), english("tquest12"));
    // The question number keeps its position and is added after the translated word.
    QCOMPARE(child<QLabel>(window, "lblQues")->text(), english("Question") + u" №1"_s);
    for (const char *key : {"frmTestbtnAnsw", "frmTestpicCWin", "frmTestlblSend", "tquest12", "Question"})
        QVERIFY2(english(key) != u"?"_s, key);
}

QTEST_MAIN(TstTestWindow)
#include "tst_testwindow.moc"
