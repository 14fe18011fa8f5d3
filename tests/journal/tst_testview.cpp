// The test view: a pupil's answer beside the question read from the test file, for each answer kind,
// with the test or the question missing; the page it writes; and the test information of
// "Дополнительно". The window itself is driven offscreen.
#include "journal/core/layout.h"
#include "journal/core/testview.h"
#include "journal/ui/testviewwindow.h"

#include "shared/lang.h"
#include "shared/testfile.h"
#include "shared/textfile.h"
#include "shared/ui/controls.h"
#include "shared/ui/dialogs.h"
#include "shared/ui/pagebrowser.h"

#include <QLineEdit>
#include <QListWidget>
#include <QtTest>

using namespace Qt::StringLiterals;
using journal::TestView;

namespace {

// The three-question test file read from the test data folder and never written. The rows below
// use index 0 as a choice question, 1 as a matching question and 2 as a typed-answer question.
const QString kThreeKinds = QStringLiteral(TEST_DATA_DIR "/testfile/three-kinds.tst");

// Gathers the text of each row of a list widget in display order, so a whole list can be checked
// with one QCOMPARE. An empty list gives an empty QStringList.
QStringList texts(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out.append(list->item(i)->text());
    return out;
}

} // namespace

// Every test runs against a fresh temporary folder that holds a Tests subfolder and also serves as
// the language folder. Pages written by writePage and test files saved here vanish with that
// folder after each test.
class TstTestView : public QObject
{
    Q_OBJECT

private slots:
    // The temporary folder must exist before it becomes the language folder. That folder holds no
    // language file, so selecting the built-in language makes every caption and message compared
    // below the built-in text. Scripted dialogs start last here and end first in cleanup, so each
    // test gets its own recording.
    void init();
    void cleanup();
    void itemsBeforeSeparator_data();
    void itemsBeforeSeparator();
    void questionOfEachKind_data();
    void questionOfEachKind();
    void kindMissingFromTheQuestionIsAChoice();
    void missingQuestionOrTestStillShowsTheAnswer();
    void testInformation_data();
    void testInformation();
    void windowShowsTheQuestionAndReadsTheTestAfresh();
    void wholeQuestionBesideTheAnswer_data();
    void wholeQuestionBesideTheAnswer();

private:
    // Held through a unique_ptr so cleanup decides when the folder and its contents are deleted,
    // after the scripted dialogs have ended.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TstTestView::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir(m_dir->path()).mkdir(u"Tests"_s));
    lang::setLanguageFolder(m_dir->path());
    lang::setCurrentLanguage(lang::builtInLanguage());
    ui::scripted::begin();
}

void TstTestView::cleanup()
{
    ui::scripted::end();
    // Deletes the temporary folder together with temp.htm and any test file saved into it.
    m_dir.reset();
}

// The rows fix the rule of itemsBefore: only text followed by the separator counts as an item. For
// example, "Париж;Рим" yields just "Париж" because no ';' follows "Рим". Empty pieces between
// separators stay as empty strings, so ";;" gives two. Text with no separator, or empty text,
// yields no items.
void TstTestView::itemsBeforeSeparator_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("each followed") << u"Париж;Рим;"_s << QStringList{u"Париж"_s, u"Рим"_s};
    QTest::newRow("text after the last dropped") << u"Париж;Рим"_s << QStringList{u"Париж"_s};
    QTest::newRow("no separator") << u"Париж"_s << QStringList{};
    QTest::newRow("empty items kept") << u";;"_s << QStringList{QString(), QString()};
    QTest::newRow("empty") << QString() << QStringList{};
}

void TstTestView::itemsBeforeSeparator()
{
    QFETCH(QString, text);
    // Compares the call's result with the "items" column of the current row.
    QTEST(journal::itemsBefore(text, u';'), "items");
}

// Each row pairs a question index and the pupil's raw answer with what the view should derive. In
// the choice row the answer has three pieces but answerItems keeps two, because nothing follows
// "лишнее". The typed row keeps the whole answer, semicolon and all, as answerText. The caption
// key runs frmVTlbl11 to frmVTlbl13 with the kind, each with its own built-in text.
void TstTestView::questionOfEachKind_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("leftColumn");
    QTest::addColumn<QStringList>("answerItems");
    QTest::addColumn<QString>("answerText");
    QTest::addColumn<QString>("captionKey");
    QTest::addColumn<QString>("captionDefault");
    QTest::addColumn<QString>("pageLine");
    QTest::newRow("choice") << 0 << u"Париж - верно;Ответ отсутствует!;лишнее"_s << 1 << QStringList{}
                            << QStringList{u"Париж - верно"_s, u"Ответ отсутствует!"_s} << QString() << u"frmVTlbl11"_s
                            << u"Ответы:"_s << u"<BODY>Столица Франции?</BODY>"_s;
    QTest::newRow("matching") << 1 << u"9;4;"_s << 2 << QStringList{u"2+2"_s, u"3*3"_s} << QStringList{u"9"_s, u"4"_s}
                              << QString() << u"frmVTlbl12"_s << u"Соотношение слов:"_s
                              << u"<BODY>Сопоставьте выражения и значения</BODY>"_s;
    QTest::newRow("typed") << 2 << u"МОСКВА;и ещё"_s << 3 << QStringList{} << QStringList{} << u"МОСКВА;и ещё"_s
                           << u"frmVTlbl13"_s << u"Ответ:"_s << u"<BODY>Столица России?</BODY>"_s;
}

// Opens one row's question and checks every derived field. An empty problem means both the test
// and the question were found.
void TstTestView::questionOfEachKind()
{
    QFETCH(int, index);
    QFETCH(QString, answer);
    TestView view;
    view.open(kThreeKinds, index, answer);
    const journal::QuestionView &v = view.view();
    QTEST(int(v.kind), "kind");
    QTEST(v.leftColumn, "leftColumn");
    QTEST(v.answerItems, "answerItems");
    QTEST(v.answerText, "answerText");
    QTEST(v.captionKey, "captionKey");
    QTEST(v.captionDefault, "captionDefault");
    QVERIFY(v.problem.isEmpty());
    // The page has three lines, and its middle line is the question body wrapped in BODY tags.
    QCOMPARE(v.page.size(), 3);
    QTEST(v.page[1], "pageLine");

    // The page goes into the tests folder, in the code page of the test files.
    const QString tests = m_dir->filePath(u"Tests"_s);
    // writePage returns the path of temp.htm inside the given folder. Reading the file back must
    // give exactly the page lines.
    const QString page = view.writePage(tests);
    QCOMPARE(page, tests + u"/temp.htm"_s);
    QCOMPARE(textfile::readLines(page), v.page);
}

// A question saved with only its Vpr text and no kind key. Opened at index 0, it is treated as
// kind 1, a choice, and the answer "a;b;" is split by the separator rule into two items.
void TstTestView::kindMissingFromTheQuestionIsAChoice()
{
    TTest test;
    test.WriteKey(TTest::QuestionSection(1), u"Vpr"_s, u"<P>Без вида ответа</P>"_s);
    const QString path = m_dir->filePath(u"Tests/no-kind.tst"_s);
    testfile::save(path, test);
    TestView view;
    view.open(path, 0, u"a;b;"_s);
    QCOMPARE(int(view.view().kind), 1);
    QCOMPARE(view.view().answerItems, (QStringList{u"a"_s, u"b"_s}));
}

// The first open sets kind 2 from a matching question. The later opens show which fields survive
// when the question or the whole file cannot be found.
void TstTestView::missingQuestionOrTestStillShowsTheAnswer()
{
    TestView view;
    view.open(kThreeKinds, 1, u"9;4;"_s);
    QCOMPARE(int(view.view().kind), 2);

    // The test has three questions: the kind shown before stays, the page says what is missing.
    view.open(kThreeKinds, 9, u"4;9;"_s);
    QCOMPARE(int(view.view().kind), 2);
    QCOMPARE(view.view().answerItems, (QStringList{u"4"_s, u"9"_s}));
    QCOMPARE(view.view().problem, u"Этого вопроса нет в файле теста: Вопрос №10"_s);
    QVERIFY(view.view().page.join(u'\n').contains(u"Этого вопроса нет в файле теста: Вопрос №10"_s));
    QVERIFY(view.testRead());

    // A file that does not exist: testRead becomes false, yet the answer is still split into
    // items. The problem names only the file name, without its folder.
    view.open(m_dir->filePath(u"Tests/gone & lost.tst"_s), 0, u"Рим;"_s);
    QVERIFY(!view.testRead());
    QCOMPARE(view.view().answerItems, QStringList{u"Рим"_s});
    QCOMPARE(view.view().problem, u"Файл теста не найден или не читается: gone & lost.tst"_s);
    // The name stands on the page as text, escaped.
    QVERIFY(view.view().page.join(u'\n').contains(u"gone &amp; lost.tst"_s));
    // When no test was read, the information text is the problem message itself.
    QCOMPARE(view.information(), view.view().problem);
}

// TypeTest picks the text. "Standart", or no key at all, gives the standard text with the cntV
// count of 12. "Dynamic" gives the dynamic text with the countView count of 5. Any other value,
// including "dynamic" in lower case, is shown as it stands with no count line, so the match is
// case-sensitive. Every line ends in CR LF.
void TstTestView::testInformation_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("text");
    const QString head = u"Тип теста:"_s + QString(21, u' ');
    QTest::newRow("standard") << u"Standart"_s << head + u"Стандартный\r\nКоличество вопросов:   12\r\n"_s;
    QTest::newRow("no type") << QString() << head + u"Стандартный\r\nКоличество вопросов:   12\r\n"_s;
    QTest::newRow("dynamic") << u"Dynamic"_s << head + u"       Динамический\r\nБудет показано вопросов:   5\r\n"_s;
    QTest::newRow("other") << u"Адаптивный"_s << head + u"Адаптивный\r\n"_s;
    QTest::newRow("letter case counts") << u"dynamic"_s << head + u"dynamic\r\n"_s;
}

// Both counts are written in every row, so each row shows which one its type reads. The TypeTest
// key is left out for the empty type to test the default.
void TstTestView::testInformation()
{
    QFETCH(QString, type);
    TTest test;
    if (!type.isEmpty())
        test.WriteKey(u"<Conf>"_s, u"TypeTest"_s, type);
    test.WriteKey(u"<Conf>"_s, u"cntV"_s, u"12"_s);
    test.WriteKey(u"<Conf>"_s, u"countView"_s, u"5"_s);
    QTEST(journal::testInformation(test), "text");
}

// The window gets a shown parent of fixed size, so it can be exposed on the offscreen platform and
// laid out against a known size.
void TstTestView::windowShowsTheQuestionAndReadsTheTestAfresh()
{
    QWidget main;
    main.resize(800, 600);
    main.show();
    const QString tests = m_dir->filePath(u"Tests"_s);
    const QString path = tests + u"/Информатика&&Основы HTML(1).tst"_s;
    // The copied file's name holds "&&", spaces and brackets, so showQuestion is checked on such a
    // path.
    QVERIFY(QFile::copy(kThreeKinds, path));
    journal::TfrmVT window(tests, &main);
    // The window's minimum size must be the shared constant from the layout header.
    QVERIFY(window.minimumSize() == journal::kTestViewMinimumSize);

    // For a matching question, only the two matching lists may be visible.
    window.showQuestion(path, 1, u"9;4;"_s);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.lstLOtv->isVisible() && window.lstROtv->isVisible());
    QVERIFY(!window.lstV->isVisible() && !window.txtOtv->isVisible());
    QCOMPARE(texts(window.lstLOtv), (QStringList{u"2+2"_s, u"3*3"_s}));
    // The pupil's pairs, each with the right partner beside it where it differs.
    QCOMPARE(texts(window.lstROtv), (QStringList{u"9   (верно: 4)"_s, u"4   (верно: 9)"_s}));
    QCOMPARE(window.lbl1->text(), u"Соотношение слов:"_s);
    QVERIFY(window.VV->toPlainText().contains(u"Сопоставьте выражения и значения"_s));
    // The browser shows the temp.htm that was written into the tests folder given to the window.
    QCOMPARE(window.VV->source(), QUrl::fromLocalFile(tests + u"/temp.htm"_s));
    // The expected places come from the pure layout function, fed the window's size and its
    // controls' sizes. The browser and the right list must sit exactly where that function puts
    // them for a matching question.
    const journal::TestViewLayout l =
        journal::layoutTestView(window.size(), testdoc::AnswerKind::Matching, window.lbl1->sizeHint(),
                                window.btnOK->size(), window.btnAdv->size(), window.txtOtv->sizeHint().height());
    QCOMPARE(window.VV->geometry(), l.VV);
    QCOMPARE(window.lstROtv->geometry(), l.lstROtv);

    // The window stays open for the next question; a test changed meanwhile is read again.
    TTest changed = testfile::load(path);
    changed.WriteKey(u"<Conf>"_s, u"TypeTest"_s, u"Dynamic"_s);
    changed.WriteKey(u"<Conf>"_s, u"countView"_s, u"2"_s);
    testfile::save(path, changed);
    window.showQuestion(path, 2, u"МОСКВА"_s);
    QVERIFY(window.txtOtv->isVisible() && !window.lstLOtv->isVisible() && !window.lstV->isVisible());
    QCOMPARE(window.txtOtv->text(), u"МОСКВА"_s);
    // For a typed answer the caption adds the right answer after three spaces.
    QCOMPARE(window.lbl1->text(), u"Ответ:   Правильный ответ: МОСКВА"_s);
    QVERIFY(window.VV->toPlainText().contains(u"Столица России?"_s));
    // btnAdv shows the test information through the scripted dialogs. The recorded text begins
    // with ": " before the information itself.
    window.btnAdv->click();
    QCOMPARE(ui::scripted::shown().value(0),
             u": Тип теста:"_s + QString(21, u' ') + u"       Динамический\r\nБудет показано вопросов:   2\r\n"_s);

    // A choice: every option, the pupil's ticks checked, the right one named.
    window.showQuestion(path, 0, u"1. Париж - верно;3. Рим - неправильно;"_s);
    QVERIFY(window.lstV->isVisible());
    QCOMPARE(texts(window.lstV), (QStringList{u"1. Париж   \u2714 верный ответ"_s, u"2. Лондон"_s, u"3. Рим"_s}));
    QCOMPARE(window.lstV->item(0)->checkState(), Qt::Checked);
    QCOMPARE(window.lstV->item(1)->checkState(), Qt::Unchecked);
    QCOMPARE(window.lstV->item(2)->checkState(), Qt::Checked);
    QVERIFY(window.lbl1->text().startsWith(u"Ответы: (отмечен выбор ученика"_s));

    // OK hides the window.
    window.btnOK->click();
    QVERIFY(!window.isVisible());
}

// Columns for the whole question shown beside the answer. options holds each option's text,
// whether it is right and whether the pupil ticked it. extraItems holds pupil items that match no
// option. rightColumn holds the right matching order, and expected holds the right typed answer.
void TstTestView::wholeQuestionBesideTheAnswer_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QList<journal::OptionRow>>("options");
    QTest::addColumn<QStringList>("extraItems");
    QTest::addColumn<QStringList>("rightColumn");
    QTest::addColumn<QString>("expected");
    // Builds the three option rows of the choice question with only Paris right. The three flags
    // say which options the pupil ticked.
    const auto options = [](bool paris, bool london, bool rome) {
        return QList<journal::OptionRow>{
            {u"1. Париж"_s, true, paris}, {u"2. Лондон"_s, false, london}, {u"3. Рим"_s, false, rome}};
    };
    QTest::newRow("choice, right and wrong ticked")
        << 0 << u"1. Париж - верно;3. Рим - неправильно;"_s << options(true, false, true) << QStringList{}
        << QStringList{} << QString();
    // The tick is recognised with the English " - wrong" suffix too. "Ответ отсутствует!" matches
    // no option, so it goes to extraItems.
    QTest::newRow("choice in English, nothing right")
        << 0 << u"2. Лондон - wrong;Ответ отсутствует!;"_s << options(false, true, false)
        << QStringList{u"Ответ отсутствует!"_s} << QStringList{} << QString();
    QTest::newRow("choice, nothing ticked") << 0 << u"Ответ отсутствует!;"_s << options(false, false, false)
                                            << QStringList{u"Ответ отсутствует!"_s} << QStringList{} << QString();
    // For matching, rightColumn lists the right partners in order, 4 then 9, whatever the pupil
    // answered.
    QTest::newRow("matching") << 1 << u"9;4;"_s << QList<journal::OptionRow>{} << QStringList{}
                              << QStringList{u"4"_s, u"9"_s} << QString();
    // expected is the right answer as stored in upper case, although the pupil typed it in lower
    // case.
    QTest::newRow("typed") << 2 << u"москва"_s << QList<journal::OptionRow>{} << QStringList{} << QStringList{}
                           << u"МОСКВА"_s;
}

// Checks only the whole-question fields; the other fields are covered by questionOfEachKind.
void TstTestView::wholeQuestionBesideTheAnswer()
{
    QFETCH(int, index);
    QFETCH(QString, answer);
    TestView view;
    view.open(kThreeKinds, index, answer);
    QTEST(view.view().options, "options");
    QTEST(view.view().extraItems, "extraItems");
    QTEST(view.view().rightColumn, "rightColumn");
    QTEST(view.view().expected, "expected");
}

QTEST_MAIN(TstTestView)
#include "tst_testview.moc"
