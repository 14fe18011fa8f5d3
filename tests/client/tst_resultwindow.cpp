// The pupil program's result, answer-detail and about windows driven offscreen by object names: the
// figures and the bar, the list toggle, the per-question rows and what they open, closing with and
// without the server's confirmation, and the about box.
#include "client/ui/aboutwindow.h"
#include "client/ui/answerwindow.h"
#include "client/ui/resultwindow.h"
#include "shared/ui/drawplayer.h"
#include "shared/ui/resultview.h"

#include "../support/translations.h"
#include "shared/cp1251.h"
#include "shared/lang.h"
#include "shared/results.h"
#include "shared/testfile.h"
#include "shared/ui/controls.h"
#include "shared/ui/dialogs.h"
#include "shared/ui/llang.h"

#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTextBrowser>
#include <QtTest>

#include <map>

using namespace client;
using namespace Qt::StringLiterals;

namespace {

// The English language file from the source tree: recaptioned checks each looked-up key against it
// and then copies it into the language folder to switch language.
const QString kEnglish = QStringLiteral(SOURCE_DIR "/data/lang/client/English.lng");
// The fixture's question n is of kind n: choice, matching and typed.
const QString kFixture = QStringLiteral(TEST_DATA_DIR "/client/three-kinds.tst");
// Scheme colours handed to showResult; figuresAndColour expects entry 1 as the window's
// background.
const SchemeColors kColours{0x102030, 0xC0E0F0, 0x405060, 0x708090, 0xA0B0C0};
// Fill of the picture init writes; finding it in a grab shows the page's image was loaded.
const QColor kDotColour(255, 0, 255);

using Answers = std::map<int, PupilAnswer>; // by question number

// Right on 1 and 3, every pair wrong on 2: 100, 0 and 100 make 66 %, mark 4.
Answers usualAnswers()
{
    // Keyed by question number, so a run asking in any order still finds each answer: ticked
    // positions, the pupil's pairing and the typed text.
    return {{1, PupilAnswer{{0, 2}, {}, {}}},
            {2, PupilAnswer{{}, {u"9"_s, u"2"_s, u"4"_s}, {}}},
            {3, PupilAnswer{{}, {}, u"МОСКВА"_s}}};
}

// Plays the whole test with fixed answers; a dynamic run asks 3, 1, 2 in that order.
TestRun playTest(const Answers &answers, bool dynamic = false)
{
    // The fixture is loaded afresh on every call, so the dynamic edits to <Conf> never reach
    // another run.
    TTest test = testfile::load(kFixture);
    RandomSource random = systemRandom();
    if (dynamic) {
        test.WriteKey(u"<Conf>"_s, u"TypeTest"_s, u"Dynamic"_s);
        test.WriteIntKey(u"<Conf>"_s, u"countView"_s, 3);
        // The random source ignores its argument and pops the next of 3, 1, 2; the list lives
        // behind a shared_ptr because the lambda's call operator is const and every copy of the
        // lambda must share one queue.
        auto draws = std::make_shared<QList<int>>(QList<int>{3, 1, 2});
        random = [draws](int) { return draws->takeFirst(); };
    }
    TestRun run(test, wire::TestHeader{{20, 40, 60, 80, 100}, false, u"Тест"_s, 0}, random);
    // Each step answers whatever question is current, which is how the dynamic order is followed;
    // at() throws if the run asks a number the map lacks.
    while (!run.isFinished())
        run.answer(answers.at(run.currentQuestion()));
    return run;
}

QStringList listLines(const QListWidget *list)
{
    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
        lines << list->item(i)->text();
    return lines;
}

// Scans row by row and stops at the first exact colour match; an empty image yields false.
bool imageHolds(const QImage &image, const QColor &colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}

} // namespace

class TstResultWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void figuresAndColour();
    void bar_data();
    void bar();
    void listToggle();
    void listRows();
    void rowOpensAnswer_data();
    void rowOpensAnswer();
    void rowOfMissingQuestionOpensNothing();
    void answerDetailLayout_data();
    void answerDetailLayout();
    void closing_data();
    void closing();
    void recaptioned();
    void aboutBox();

private:
    TfrmResult *open(const TestRun &run);
    template <typename T> T *child(const char *name) const { return m_form->findChild<T *>(QString::fromLatin1(name)); }
    void doubleClickRow(int row);
    TfrmARes *detail() const { return m_form->findChild<TfrmARes *>(u"frmARes"_s); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TfrmResult> m_form;
};

// Each test gets a new temporary folder serving both as the language folder and as the program
// folder the windows write into; scripted mode lets dialogs be checked later through
// ui::scripted::shown().
void TstResultWindow::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    lang::setLanguageFolder(m_dir->path());
    lang::setCurrentLanguage(lang::builtInLanguage());
    ui::scripted::begin();

    // The downloaded test's picture folder lies beside the page, as the download lays it out.
    QVERIFY(QDir(m_dir->path()).mkpath(u"Tests/three-kinds.files"_s));
    // A 16 × 16 bitmap in the dot colour, saved where the fixture page's picture is looked up.
    QImage dot(16, 16, QImage::Format_RGB32);
    dot.fill(kDotColour);
    QVERIFY(dot.save(m_dir->filePath(u"Tests/three-kinds.files/dot.bmp"_s), "BMP"));
}

void TstResultWindow::cleanup()
{
    // The form, and the detail window that is its child, go before scripted mode ends; the folder
    // stays until the next init replaces it.
    m_form.reset();
    ui::scripted::end();
}

TfrmResult *TstResultWindow::open(const TestRun &run)
{
    // When finish() yields no result the helper returns null for the caller's QVERIFY; otherwise
    // the form gets the folder, the result, the run for its per-question rows and the colours.
    const std::optional<FinalResult> result = run.finish();
    if (!result)
        return nullptr;
    m_form = std::make_unique<TfrmResult>(m_dir->path());
    m_form->showResult(*result, run, kColours);
    return m_form.get();
}

void TstResultWindow::doubleClickRow(int row)
{
    // QVERIFY inside this void helper only returns from it on failure; the caller's later checks
    // then fail on their own.
    auto *list = child<ui::ReportList>("lstRes");
    QVERIFY(list);
    QTreeWidgetItem *item = list->topLevelItem(row);
    QVERIFY(item);
    // As a mouse does it: press and release, then the second press arrives as the double click.
    const QPoint at = list->visualItemRect(item).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

void TstResultWindow::figuresAndColour()
{
    TfrmResult *f = open(playTest(usualAnswers()));
    QVERIFY(f && f->isVisible());
    QCOMPARE(f->windowTitle(), u"Подождите, идёт отправка результатов "_s);
    QCOMPARE(child<QLabel>("lblT")->text(), u"Правильно: 66%"_s);
    QCOMPARE(child<QLabel>("lblF")->text(), u"Не правильно: 34%"_s);
    QCOMPARE(child<QLabel>("Label2")->text(), u"Предварительная оценка:"_s);
    QCOMPARE(child<QLabel>("lblE")->text(), u"4"_s);
    QCOMPARE(child<QLabel>("lblE")->font().pixelSize(), 16);
    QVERIFY(child<QLabel>("lblE")->font().bold());

    // lblF stands right-aligned, 8 pixels from the right edge.
    const auto *lblF = child<QLabel>("lblF");
    QCOMPARE(lblF->x(), ui::rightLabelLeft(f->width(), lblF->width()));
    // geometry().right() is left + width − 1, so a left edge of window width − label width − 8
    // puts the label's last column at width − 9.
    QCOMPARE(lblF->geometry().right(), f->width() - 9);

    // Colour 1 of the scheme replaces the built-in colour: the free corner below the labels shows it.
    const QImage window = f->grab().toImage();
    QCOMPARE(window.pixelColor(2, child<QWidget>("picRes")->y() + 2), draw::toQColor(kColours[1]));

    // The bar at 66 %: lime up to x 196, red from x 197, inside the black frame.
    const QImage bar = child<QWidget>("picRes")->grab().toImage();
    // Grabbed alone, the bar has exactly its fixed size, so the pixel coordinates below are bar
    // coordinates.
    QCOMPARE(bar.size(), ui::kResultBarSize);
    QCOMPARE(bar.pixelColor(196, 10), QColor(Qt::green));
    QCOMPARE(bar.pixelColor(197, 10), QColor(Qt::red));
}

void TstResultWindow::bar_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<QColor>("colour");
    // Pixels on both sides of each seam and on the frame: at 50 % the seam lies at 3 × 50 − 1 =
    // 149, so 148 is lime and 149 red, and rows 1 and 18 show the shares fill the whole inside
    // height.
    QTest::newRow("0: red from the frame on") << 0 << QPoint(1, 10) << QColor(Qt::red);
    QTest::newRow("0: frame left") << 0 << QPoint(0, 10) << QColor(Qt::black);
    QTest::newRow("50: last lime") << 50 << QPoint(148, 1) << QColor(Qt::green);
    QTest::newRow("50: first red") << 50 << QPoint(149, 18) << QColor(Qt::red);
    QTest::newRow("100: lime to the frame") << 100 << QPoint(298, 10) << QColor(Qt::green);
    QTest::newRow("100: frame right") << 100 << QPoint(299, 10) << QColor(Qt::black);
    QTest::newRow("100: frame bottom") << 100 << QPoint(150, 19) << QColor(Qt::black);
}

void TstResultWindow::bar()
{
    QFETCH(int, percent);
    QFETCH(QPoint, pixel);
    QFETCH(QColor, colour);
    // A bare ResultBar needs no result window around it.
    ui::ResultBar bar;
    bar.setPercent(percent);
    QCOMPARE(bar.grab().toImage().pixelColor(pixel), colour);
}

void TstResultWindow::listToggle()
{
    TfrmResult *f = open(playTest(usualAnswers()));
    QVERIFY(f);
    auto *btnAdv = child<QPushButton>("btnAdv");
    auto *btnOK = child<QPushButton>("btnOK");
    auto *lstRes = child<QWidget>("lstRes");
    QCOMPARE(btnOK->text(), u"Закрыть"_s);

    // A separate toggle is clicked in step with btnAdv, so each check compares the window with the
    // placement of the same state.
    ui::ResultListToggle toggle;
    const auto check = [&](const ui::ResultListPlacement &p) {
        QCOMPARE(btnAdv->text(), p.captionDefault);
        QCOMPARE(lstRes->y(), p.listTop);
        QCOMPARE(btnAdv->y(), p.buttonsTop);
        QCOMPARE(btnOK->y(), p.buttonsTop);
        // The placement's window height includes the frame allowance, so the client height is that
        // value minus kFrameAllowance.
        QCOMPARE(f->height() + TfrmResult::kFrameAllowance, p.windowHeight);
        QVERIFY(btnOK->geometry().bottom() < f->height());
        if (p.collapsed) {
            QVERIFY(lstRes->y() >= f->height()); // outside the client area
        } else {
            // geometry().bottom() is the list's last row, so the buttons start after 8 free rows
            // below it.
            QCOMPARE(btnAdv->y(), lstRes->geometry().bottom() + 1 + 8);
            QCOMPARE(lstRes->height(), ui::kResultListHeight);
        }
    };
    check(toggle.placement());
    QCOMPARE(btnAdv->text(), u"Подробно"_s);

    QTest::mouseClick(btnAdv, Qt::LeftButton);
    check(toggle.click());
    QCOMPARE(btnAdv->text(), u"Кратко"_s);
    QCOMPARE(f->height(), 394 - TfrmResult::kFrameAllowance);

    QTest::mouseClick(btnAdv, Qt::LeftButton);
    check(toggle.click());
    QCOMPARE(btnAdv->text(), u"Подробно"_s);
}

void TstResultWindow::listRows()
{
    // Question 2 scored 0, so its row shows the no-right-answer text.
    open(playTest(usualAnswers()));
    auto *list = child<ui::ReportList>("lstRes");
    QCOMPARE(list->columnCount(), 2);
    QCOMPARE(list->headerItem()->text(0), u"Вопрос"_s);
    QCOMPARE(list->headerItem()->text(1), u"Результат"_s);
    QCOMPARE(list->columnWidth(0), 70);
    QCOMPARE(list->columnWidth(1), 236);
    const QList<QStringList> expected{
        {u"№1"_s, u"100% - верно"_s}, {u"№2"_s, u"Правильный ответ отсутствует!"_s}, {u"№3"_s, u"100% - верно"_s}};
    QCOMPARE(list->topLevelItemCount(), expected.size());
    for (int row = 0; row < expected.size(); ++row) {
        QCOMPARE(list->topLevelItem(row)->text(0), expected[row][0]);
        QCOMPARE(list->topLevelItem(row)->text(1), expected[row][1]);
        // textAlignment returns an int, hence the cast of the flag.
        QCOMPARE(list->topLevelItem(row)->textAlignment(1), int(Qt::AlignCenter));
    }
}

void TstResultWindow::rowOpensAnswer_data()
{
    // Each row names the list row to open, a text the page must contain, the expected kind as a
    // number and the contents of that kind's widgets; columns of other kinds stay empty.
    QTest::addColumn<bool>("dynamic");
    QTest::addColumn<bool>("tickNothing");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("choiceLines");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QStringList>("right");
    QTest::addColumn<QString>("typed");

    // The choice lines are the ';'-separated items of the choice record for ticks 0 and 2.
    QTest::newRow("choice") << false << false << 0 << u"Какие города стоят на реке?"_s << 1
                            << QStringList{u"1. Париж - верно"_s, u"3. Рим - верно"_s} << QStringList{} << QStringList{}
                            << QString();
    QTest::newRow("choice, nothing ticked")
        << false << true << 0 << u"Какие города стоят на реке?"_s << 1 << QStringList{u"Ответ отсутствует!"_s}
        << QStringList{} << QStringList{} << QString();
    // The left list shows the question's column, the right list the pupil's pairing 9, 2, 4.
    QTest::newRow("matching") << false << false << 1 << u"Сопоставьте"_s << 2 << QStringList{}
                              << QStringList{u"2+2"_s, u"3*3"_s, u"1+1"_s} << QStringList{u"9"_s, u"2"_s, u"4"_s}
                              << QString();
    QTest::newRow("typed") << false << false << 2 << u"Столица России?"_s << 3 << QStringList{} << QStringList{}
                           << QStringList{} << u"МОСКВА"_s;
    // Row №1 of a dynamic test is the question asked first, number 3 in the file.
    QTest::newRow("dynamic, first row") << true << false << 0 << u"Столица России?"_s << 3 << QStringList{}
                                        << QStringList{} << QStringList{} << u"МОСКВА"_s;
    // In the draw order 3, 1, 2 the last row is question 2, the matching one.
    QTest::newRow("dynamic, last row") << true << false << 2 << u"Сопоставьте"_s << 2 << QStringList{}
                                       << QStringList{u"2+2"_s, u"3*3"_s, u"1+1"_s}
                                       << QStringList{u"9"_s, u"2"_s, u"4"_s} << QString();
}

void TstResultWindow::rowOpensAnswer()
{
    QFETCH(bool, dynamic);
    QFETCH(bool, tickNothing);
    QFETCH(int, row);
    QFETCH(QString, page);
    QFETCH(int, kind);
    QFETCH(QStringList, choiceLines);
    QFETCH(QStringList, left);
    QFETCH(QStringList, right);
    QFETCH(QString, typed);

    Answers answers = usualAnswers();
    if (tickNothing)
        answers[1].ticked.clear();
    open(playTest(answers, dynamic));
    // The list lies below the client area until the toggle expands it, so no row can be clicked
    // before.
    QTest::mouseClick(child<QPushButton>("btnAdv"), Qt::LeftButton);
    // No detail window exists before a row is opened; it is found as a child named frmARes.
    QVERIFY(!detail());
    doubleClickRow(row);
    TfrmARes *d = detail();
    QVERIFY(d);
    QVERIFY(d->isVisible());
    QCOMPARE(d->windowTitle(), u"Результат ответа на вопрос"_s);
    QCOMPARE(int(d->kind()), kind);

    // The page is written as CP1251 text and shown from the file.
    const QString pagePath = m_dir->filePath(u"Tests/temp.htm"_s);
    QCOMPARE(d->pagePath(), pagePath);
    QFile file(pagePath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString written = cp1251::decode(file.readAll());
    QVERIFY(written.contains(page));
    QVERIFY(written.endsWith(u"</HTML>\r\n"_s));
    auto *txtVpr = d->findChild<QTextBrowser *>(u"txtVpr"_s);
    QCOMPARE(txtVpr->source(), QUrl::fromLocalFile(pagePath));
    QVERIFY2(txtVpr->toPlainText().contains(page), qPrintable(txtVpr->toPlainText()));
    if (kind == 1) // the picture in the test's folder is found from the page
        QVERIFY(imageHolds(txtVpr->viewport()->grab().toImage(), kDotColour));

    auto *pnAnsw = d->findChild<QWidget *>(u"pnAnsw"_s);
    auto *lstOtv = d->findChild<QListWidget *>(u"lstOtv"_s);
    auto *lstLOtv = d->findChild<QListWidget *>(u"lstLOtv"_s);
    auto *lstROtv = d->findChild<QListWidget *>(u"lstROtv"_s);
    auto *txtOtv = d->findChild<QLineEdit *>(u"txtOtv"_s);
    QCOMPARE(pnAnsw->isVisible(), kind == 1);
    QCOMPARE(lstLOtv->isVisible(), kind == 2);
    QCOMPARE(lstROtv->isVisible(), kind == 2);
    QCOMPARE(txtOtv->isVisible(), kind == 3);
    if (kind == 1)
        QCOMPARE(listLines(lstOtv), choiceLines);
    if (kind == 2) {
        QCOMPARE(listLines(lstLOtv), left);
        QCOMPARE(listLines(lstROtv), right);
    }
    if (kind == 3) {
        QCOMPARE(txtOtv->text(), typed);
        QVERIFY(txtOtv->isReadOnly());
    }

    // Another row reuses the window and reads the page afresh.
    const int other = row == 0 ? 1 : 0;
    doubleClickRow(other);
    // The second row is shown in the same TfrmARes, so there is still one child of that type, and
    // its page no longer contains the first question's text.
    QCOMPARE(m_form->findChildren<TfrmARes *>().size(), 1);
    QVERIFY(!txtVpr->toPlainText().contains(page));
    doubleClickRow(row);
    QVERIFY(txtVpr->toPlainText().contains(page));
}

void TstResultWindow::rowOfMissingQuestionOpensNothing()
{
    // A run whose records name a question the document lacks: its question 3 has gone.
    TTest shorter = testfile::load(kFixture);
    // The section runs from its header to the matching End line; remove() takes both ends, hence
    // to − from + 1.
    const qsizetype from = shorter.Lines.indexOf(TTest::QuestionSection(3));
    const qsizetype to = shorter.Lines.indexOf(u"End "_s + TTest::QuestionSection(3));
    QVERIFY(from > 0 && to > from);
    shorter.Lines.remove(from, to - from + 1);
    TestRun other(shorter, wire::TestHeader{{20, 40, 60, 80, 100}, false, u"Тест"_s, 0});
    // The answers follow questions 1, 2 and 3: the usual choice answer, then empty ones.
    other.answer(usualAnswers().at(1));
    other.answer(PupilAnswer{});
    // Question 3 is missing from the document yet still asked, and its record still starts with
    // its number, so the result list gets a row for it.
    QVERIFY(!other.questionAt(3).present);
    other.answer(PupilAnswer{});
    QVERIFY(other.isFinished());
    QVERIFY(other.answerRecords().at(2).startsWith(u"3;"_s));

    m_form = std::make_unique<TfrmResult>(m_dir->path());
    m_form->showResult(*other.finish(), other, kColours);
    // Row 2 opens neither a detail window nor a dialog, while row 0 still opens one: the missing
    // question blocks nothing else.
    doubleClickRow(2);
    QVERIFY(!detail());
    doubleClickRow(0);
    QVERIFY(detail());
    QVERIFY(ui::scripted::shown().isEmpty());
}

void TstResultWindow::answerDetailLayout_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QSize>("size");
    // The sizes include the window's minimum and odd values, where halving a width leaves a pixel
    // over.
    QTest::newRow("choice, smallest") << 1 << kAnswerDetailMinimumSize;
    QTest::newRow("matching, larger") << 2 << QSize(900, 700);
    QTest::newRow("typed, odd sizes") << 3 << QSize(801, 613);
}

void TstResultWindow::answerDetailLayout()
{
    QFETCH(int, kind);
    QFETCH(QSize, size);
    TfrmARes d(m_dir->path());
    // The fixture's question n is of kind n.
    const Question question = playTest(usualAnswers()).questionAt(kind);
    QCOMPARE(int(question.kind), kind);
    // "x;" is a one-item record; showAnswer must accept it for every kind.
    QVERIFY(d.showAnswer(question, u"x;"_s));
    QCOMPARE(d.minimumSize(), kAnswerDetailMinimumSize);
    d.resize(size);
    // The requested size must not be altered by the minimum, so it equals the layout's input.
    QCOMPARE(d.size(), size);
    const AnswerDetailLayout expected = layoutAnswerDetail(size, AnswerKind(kind));
    // All six rectangles are compared, including those of widgets the kind hides, so those follow
    // the computed layout too.
    QCOMPARE(d.findChild<QWidget *>(u"txtVpr"_s)->geometry(), expected.txtVpr);
    QCOMPARE(d.findChild<QWidget *>(u"pnAnsw"_s)->geometry(), expected.pnAnsw);
    QCOMPARE(d.findChild<QWidget *>(u"lstOtv"_s)->geometry(), expected.lstOtv);
    QCOMPARE(d.findChild<QWidget *>(u"lstLOtv"_s)->geometry(), expected.lstLOtv);
    QCOMPARE(d.findChild<QWidget *>(u"lstROtv"_s)->geometry(), expected.lstROtv);
    QCOMPARE(d.findChild<QWidget *>(u"txtOtv"_s)->geometry(), expected.txtOtv);
}

void TstResultWindow::closing_data()
{
    QTest::addColumn<bool>("byButton");
    QTest::newRow("Закрыть") << true;
    QTest::newRow("closed otherwise") << false;
}

// A detail window is opened first to show that closing the result window hides it as well.
void TstResultWindow::closing()
{
    QFETCH(bool, byButton);
    TfrmResult *f = open(playTest(usualAnswers()));
    QSignalSpy closed(f, &TfrmResult::closed);
    QTest::mouseClick(child<QPushButton>("btnAdv"), Qt::LeftButton);
    doubleClickRow(0);
    QVERIFY(detail() && detail()->isVisible());

    if (byButton)
        QTest::mouseClick(child<QPushButton>("btnOK"), Qt::LeftButton);
    else
        f->close();
    QVERIFY(!f->isVisible());
    QVERIFY(!detail()->isVisible());
    // closed fires once whether btnOK or close() ends the window.
    QCOMPARE(closed.size(), 1);

    // A second close does not end the program twice.
    f->close();
    QCOMPARE(closed.size(), 1);
}

void TstResultWindow::recaptioned()
{
    TfrmResult *f = open(playTest(usualAnswers()));
    QTest::mouseClick(child<QPushButton>("btnAdv"), Qt::LeftButton);
    // The list is expanded and a row opened, so the detail window's keys are looked up as well.
    doubleClickRow(0);
    TfrmAbout about;

    QStringList keys;
    // The observer collects every language key looked up while both forms recaption; it is cleared
    // before the checks so later lookups are not counted.
    lang::setKeyObserver([&](const QString &key) { keys << key; });
    ui::Recaptioner r;
    f->LLang(r);
    about.LLang(r);
    lang::setKeyObserver({});
    const QStringList missing = translations::missingKeys(keys, kEnglish);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u", "_s)));
    for (const QString &key : {u"frmResult"_s, u"frmResultLabel2"_s, u"frmResultbtnOK"_s, u"frmResultbtnAdvC"_s,
                               u"frmARes"_s, u"frmARespnAnsw"_s, u"frmAbout"_s})
        QVERIFY2(keys.contains(key), qPrintable(key));
    // Keys the toggle and the closing look up outside LLang.
    QVERIFY(translations::missingKeys({u"frmResultbtnAdvO"_s, u"frmResultbtnAdvC"_s}, kEnglish).isEmpty());

    // In English, with the list open: the toggle keeps its state's caption.
    QVERIFY(QFile::copy(kEnglish, m_dir->filePath(u"English.lng"_s)));
    lang::setCurrentLanguage(u"English"_s);
    ui::Recaptioner english;
    f->LLang(english);
    QCOMPARE(f->windowTitle(), u"Please wait, the results are being sent"_s);
    QCOMPARE(child<QLabel>("lblT")->text(), u"Correct: 66%"_s);
    QCOMPARE(child<QLabel>("lblF")->text(), u"Wrong: 34%"_s);
    QCOMPARE(child<QLabel>("Label2")->text(), u"Preliminary mark:"_s);
    QCOMPARE(child<QPushButton>("btnOK")->text(), u"Close"_s);
    // The list is still expanded, so btnAdv reads Brief, the expanded state's caption; one click
    // back gives Details.
    QCOMPARE(child<QPushButton>("btnAdv")->text(), u"Brief"_s);
    QCOMPARE(child<ui::ReportList>("lstRes")->headerItem()->text(1), u"Result"_s);
    QCOMPARE(detail()->windowTitle(), u"Answer to the question"_s);
    QTest::mouseClick(child<QPushButton>("btnAdv"), Qt::LeftButton);
    QCOMPARE(child<QPushButton>("btnAdv")->text(), u"Details"_s);
}

void TstResultWindow::aboutBox()
{
    // Another window is shown and active first, so it can later take the focus back.
    QWidget other;
    other.resize(200, 100);
    other.show();
    QVERIFY(QTest::qWaitForWindowActive(&other));

    TfrmAbout about;
    about.popUp();
    QVERIFY(QTest::qWaitForWindowActive(&about));
    QCOMPARE(about.findChild<QLabel *>(u"lblProduct"_s)->text(), u"Velorium"_s);
    // The version text joins the built-in prefix with the build's version macro.
    QCOMPARE(about.findChild<QLabel *>(u"lblVersion"_s)->text(), u"Версия "_s + QStringLiteral(VELORIUM_VERSION));

    // The gradient: the button face at the top, white at the bottom, lighter on the way down.
    const QImage image = about.grab().toImage();
    const QColor top = image.pixelColor(2, 0);
    const QColor bottom = image.pixelColor(2, image.height() - 1);
    QCOMPARE(top, about.palette().color(QPalette::Button));
    QCOMPARE(bottom, QColor(Qt::white));
    QVERIFY(image.pixelColor(2, image.height() / 2).lightness() >= top.lightness());

    // Another window takes the focus: the about box is gone.
    other.activateWindow();
    // Losing activation arrives through events, so QTRY_VERIFY polls until the box hides or the
    // timeout passes.
    QTRY_VERIFY(!about.isVisible());
}

// A full application is needed, since the windows are real widgets.
QTEST_MAIN(TstResultWindow)
#include "tst_resultwindow.moc"
