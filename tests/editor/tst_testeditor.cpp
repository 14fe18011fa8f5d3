// The editor's core without a window: the answers of each kind, storing and loading questions, the
// question list, and what the written file gives the server and the pupil program.
#include "editor/core/testeditor.h"

#include "client/core/testrun.h"
#include "server/core/loadedtests.h"
#include "shared/markscale.h"
#include "shared/testfile.h"
#include "shared/usererror.h"

#include <QtTest>

#include <functional>

using editor::QuestionScreen;
using editor::TestEditor;

namespace {

using Steps = std::function<void(TestEditor &)>;

// The question text used by most rows; storedSection expects these three lines right after a
// "=:Vpr" line, just before the section's End line.
const QStringList kPage{QStringLiteral("<HTML>"), QStringLiteral("<P>Столица?</P>"), QStringLiteral("</HTML>")};

// The lines of question n's section, header and End line included.
QStringList section(const TTest &test, int n)
{
    // Finds the header and its matching "End " line. If either is missing, or the end comes before
    // the header, the result is empty. Otherwise mid() keeps both ends: a header at 0 and an End
    // at 20 give 21 lines.
    const QString header = TTest::QuestionSection(n);
    const qsizetype from = test.Lines.indexOf(header);
    const qsizetype to = test.Lines.indexOf(QStringLiteral("End ") + header);
    return from < 0 || to < from ? QStringList{} : test.Lines.mid(from, to - from + 1);
}

// Turns UTF-8 literals into a QStringList, so the Cyrillic expectations compare equal to the
// QStrings that the editor returns.
QStringList lines(std::initializer_list<const char *> texts)
{
    QStringList out;
    for (const char *t : texts)
        out << QString::fromUtf8(t);
    return out;
}

// Gives the screen the kPage text and then adds each answer in order, so a row starts from a
// question whose answers are already numbered 1., 2., and so on.
void choices(TestEditor &e, std::initializer_list<const char *> answers)
{
    e.setText(kPage);
    for (const char *a : answers)
        e.addAnswer(QString::fromUtf8(a));
}

} // namespace

// Each private slot is run by QtTest as one test, and each slot ending in _data fills the table of
// rows that its partner slot reads through QFETCH and QTEST.
class TstTestEditor : public QObject
{
    Q_OBJECT

private slots:
    void answerOperations_data();
    void answerOperations();
    void storedSection_data();
    void storedSection();
    void loadingReadsWhatStoringWrote();
    void externalFlagFromTheText_data();
    void externalFlagFromTheText();
    void brokenQuestionLeavesTheScreenAsItWas();
    void answersTheFileCannotHoldChangeNothing();
    void deletingBeforeAnUnreadableQuestionLosesNothing();
    void listOperations_data();
    void listOperations();
    void writtenTestReadsBackInServerAndPupilProgram();
};

// Each row runs its steps on a fresh editor and states the choice lines it expects, one tick per
// line and the selected index, where -1 means no answer is selected.
void TstTestEditor::answerOperations_data()
{
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<QStringList>("choices");
    QTest::addColumn<QList<bool>>("ticks");
    QTest::addColumn<int>("selected");

    // Two adds give "1." and "2." prefixes, and the selection rests on the last answer added,
    // index 1.
    QTest::newRow("add numbers the answers") << Steps([](TestEditor &e) {
        choices(e, {"Париж", "Лондон"});
    }) << lines({"1. Париж", "2. Лондон"}) << QList<bool>{false, false}
                                             << 1;
    // Deleting index 1 of three turns "3. c" into "2. c", and the selection is expected at index
    // 0.
    QTest::newRow("deleting the second of three renumbers") << Steps([](TestEditor &e) {
        choices(e, {"a", "b", "c"});
        e.selectAnswer(1);
        e.deleteAnswer();
    }) << lines({"1. a", "2. c"}) << QList<bool>{false, false}
                                                            << 0;
    // The tick set on "a" travels with it to index 1, and the selection follows the moved answer.
    QTest::newRow("a ticked answer moved down keeps its tick") << Steps([](TestEditor &e) {
        choices(e, {"a", "b", "c"});
        e.setTick(0, true);
        e.selectAnswer(0);
        e.moveAnswerDown();
    }) << lines({"1. b", "2. a", "3. c"}) << QList<bool>{false, true, false}
                                                               << 1;
    QTest::newRow("moving up the first does nothing") << Steps([](TestEditor &e) {
        choices(e, {"a", "b"});
        e.selectAnswer(0);
        e.moveAnswerUp();
    }) << lines({"1. a", "2. b"}) << QList<bool>{false, false}
                                                      << 0;
    // Only the text after the number is replaced; the answer keeps its place and its "2." prefix.
    QTest::newRow("change keeps the number") << Steps([](TestEditor &e) {
        choices(e, {"a", "b", "c"});
        e.selectAnswer(1);
        e.changeAnswer(QStringLiteral("Лондон"));
    }) << lines({"1. a", "2. Лондон", "3. c"})
                                             << QList<bool>{false, false, false} << 1;
    // Ticks are set on the first and third answers before the cut. Each paste appends the three
    // answers with their own "1."–"3." numbers and ticks, not renumbered after the list, and
    // leaves no selection.
    QTest::newRow("paste twice appends twice with the same marks") << Steps([](TestEditor &e) {
        choices(e, {"a", "b", "c"});
        e.setTick(0, true);
        e.setTick(2, true);
        e.cutAnswers();
        e.pasteAnswers();
        e.pasteAnswers();
    }) << lines({"1. a", "2. b", "3. c", "1. a", "2. b", "3. c"}) << QList<bool>{true, false, true, true, false, true}
                                                                   << -1;
    // With nothing copied yet, pasting leaves the list empty and the selection at -1.
    QTest::newRow("nothing to paste before a copy")
        << Steps([](TestEditor &e) { e.pasteAnswers(); }) << QStringList{} << QList<bool>{} << -1;
}

void TstTestEditor::answerOperations()
{
    QFETCH(Steps, steps);
    TestEditor e;
    steps(e);
    QTEST(e.screen().choices, "choices");
    QTEST(e.screen().ticks, "ticks");
    QTEST(e.selected(), "selected");
    // Any row that ends with answers on screen must have marked the editor unsaved. An empty list
    // is exempt, as in the row where only an empty paste was tried.
    QVERIFY(e.unsaved() || e.screen().choices.isEmpty());
}

// Each row expects the whole section that StoreQuestion writes for question 1, from "<№1>" to "End
// <№1>".
void TstTestEditor::storedSection_data()
{
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<QStringList>("section");
    // Every expected section ends with this page, a "=:Vpr" line followed by kPage, and then the
    // End line.
    const QStringList page = QStringList{QStringLiteral("=:Vpr")} + kPage;

    // Answers are expected in the order 3, 2, 1. "=:cntTO" holds 2 and "=:cntO" holds 3, which
    // match the two ticks and three answers. Each stored answer keeps its "n. " prefix, and
    // "=:TypAnsw" is 1 for this kind.
    QTest::newRow("ticks 1 and 3") << Steps([](TestEditor &e) {
        choices(e, {"Париж", "Лондон", "Рим"});
        e.setTick(0, true);
        e.setTick(2, true);
    })
                                   << lines({"<№1>", "=:TEdt", "0", "=:cntTO", "2", "=:cntO", "3", "=:tOtv2", "2",
                                             "=:Otv3", "3. Рим", "=:Otv2", "2. Лондон", "=:tOtv1", "0", "=:Otv1",
                                             "1. Париж", "=:TypAnsw", "1"}) +
                                          page + lines({"End <№1>"});
    // Answers added before activateColumn(true) go to the left column and the rest to the right.
    // Each column is stored as its items, each followed by '#': "4", "9" become "4#9#".
    QTest::newRow("matching") << Steps([](TestEditor &e) {
        e.setText(kPage);
        e.setKind(editor::AnswerKind::Matching);
        for (const char *l : {"2+2", "3*3"})
            e.addAnswer(QString::fromUtf8(l));
        e.activateColumn(true);
        for (const char *r : {"4", "9"})
            e.addAnswer(QString::fromUtf8(r));
    })
                              << lines({"<№1>", "=:TEdt", "0", "=:AnswR", "4#9#", "=:AnswL", "2+2#3*3#", "=:TypAnsw",
                                        "2"}) +
                                     page + lines({"End <№1>"});
    // After the kind changes to Typed, no answer keys or tick keys remain. With letter case not
    // mattering, "москва" is stored upper-cased as "МОСКВА", with "=:Registr" false.
    QTest::newRow("kind 1 changed to 3 drops the list, capitals without letter case")
        << Steps([](TestEditor &e) {
               choices(e, {"a", "b"});
               e.setTick(1, true);
               e.setKind(editor::AnswerKind::Typed);
               e.setCaseMatters(false);
               e.setExpected(QStringLiteral("москва"));
           })
        << lines({"<№1>", "=:TEdt", "0", "=:Registr", "false", "=:Maska", "false", "=:AStr", "МОСКВА", "=:TypAnsw",
                  "3"}) +
               page + lines({"End <№1>"});
    // Key words turn "=:Maska" to true. Letter case is left at its default, stored as true, and
    // the external flag makes "=:TEdt" -1 where the other rows have 0.
    QTest::newRow("key words, letter case kept, external text")
        << Steps([](TestEditor &e) {
               e.setText(kPage);
               e.setKind(editor::AnswerKind::Typed);
               e.setKeyWords(true);
               e.setExpected(QStringLiteral("Байкал"));
               e.setExternal(true);
           })
        << lines(
               {"<№1>", "=:TEdt", "-1", "=:Registr", "true", "=:Maska", "true", "=:AStr", "Байкал", "=:TypAnsw", "3"}) +
               page + lines({"End <№1>"});
}

// StoreQuestion writes the screen into the document, and then only question 1's section is
// compared.
void TstTestEditor::storedSection()
{
    QFETCH(Steps, steps);
    TestEditor e;
    steps(e);
    e.StoreQuestion();
    QTEST(section(e.test(), 1), "section");
}

// addQuestion stores question 1 and shows an empty question 2, index 1. Switching between the two
// reloads each one from the document, so the screens have to survive storing and loading
// unchanged.
void TstTestEditor::loadingReadsWhatStoringWrote()
{
    TestEditor e;
    choices(e, {"a", "b", "c"});
    e.setTick(1, true);
    const QuestionScreen first = e.screen();
    e.addQuestion();
    QCOMPARE(e.current(), 1);
    QCOMPARE(e.screen(), QuestionScreen{});
    e.setText(kPage);
    e.setKind(editor::AnswerKind::Matching);
    e.addAnswer(QStringLiteral("x"));
    e.activateColumn(true);
    e.addAnswer(QStringLiteral("y"));
    const QuestionScreen second = e.screen();
    e.SwitchQuestion(0);
    QCOMPARE(e.screen(), first);
    e.SwitchQuestion(1);
    QCOMPARE(e.screen(), second);
    // The list names the questions by number, one entry per stored question.
    QCOMPARE(e.entries(), lines({"Вопрос №1", "Вопрос №2"}));
    // Loading forgets the selection: nothing to move until an answer is chosen.
    QCOMPARE(e.selected(), -1);
    QVERIFY(!e.canMoveAnswerUp() && !e.canMoveAnswerDown());
}

// "#no#" makes the flag depend on the text: a line holding SRC=" or background=" counts as
// external, matched with the letter case as written, so "sRc" does not. "-1" is external whatever
// the text, "0" is not even with SRC, and an empty value is not external.
void TstTestEditor::externalFlagFromTheText_data()
{
    QTest::addColumn<QString>("tedt");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("external");
    QTest::newRow("#no# with SRC=\"") << QStringLiteral("#no#") << QStringLiteral("<IMG SRC=\"a.files/p.gif\">")
                                      << true;
    QTest::newRow("#no# with background=\"")
        << QStringLiteral("#no#") << QStringLiteral("<BODY background=\"x.gif\">") << true;
    QTest::newRow("#no# without") << QStringLiteral("#no#") << QStringLiteral("<P>text</P>") << false;
    QTest::newRow("#no# with another letter case")
        << QStringLiteral("#no#") << QStringLiteral("<IMG sRc=\"x.gif\">") << false;
    QTest::newRow("-1") << QStringLiteral("-1") << QStringLiteral("<P>text</P>") << true;
    QTest::newRow("0") << QStringLiteral("0") << QStringLiteral("<IMG SRC=\"x.gif\">") << false;
    QTest::newRow("missing") << QString() << QStringLiteral("<P>text</P>") << false;
}

// Question 1 is stored through addQuestion. Its "TEdt" key is then overwritten in a copy of the
// document, and a separate editor opens that copy, so only what it reads decides the flag.
void TstTestEditor::externalFlagFromTheText()
{
    QFETCH(QString, tedt);
    QFETCH(QString, line);
    TestEditor e;
    e.setText({QStringLiteral("<HTML>"), line});
    e.addQuestion(); // question 1 stored, question 2 on screen
    TTest t = e.document(0);
    // The "missing" row writes the key with an empty value.
    if (tedt.isEmpty())
        t.WriteKey(TTest::QuestionSection(1), QStringLiteral("TEdt"), QString());
    else
        t.WriteKey(TTest::QuestionSection(1), QStringLiteral("TEdt"), tedt);
    TestEditor reader;
    reader.open(t);
    QTEST(reader.screen().external, "external");
}

// Question 1 holds a non-number in "cntO". Opening the document throws, yet the editor has taken
// the document: two questions, with index 0 current but not shown.
void TstTestEditor::brokenQuestionLeavesTheScreenAsItWas()
{
    TestEditor e;
    choices(e, {"a"});
    e.addQuestion();
    e.setText(kPage);
    e.addAnswer(QStringLiteral("on screen"));
    TTest broken = e.document(0);
    broken.WriteKey(TTest::QuestionSection(1), QStringLiteral("cntO"), QStringLiteral("много"));
    QVERIFY_THROWS_EXCEPTION(UserError, e.open(broken));
    QCOMPARE(e.count(), 2);
    QCOMPARE(e.current(), 0);
    QCOMPARE(e.screen(), QuestionScreen{}); // question 1 could not be shown, and is not stored over
    // Question 2 loads normally. The key still reading "много" shows that the failed load did not
    // store the empty screen over question 1.
    e.SwitchQuestion(1);
    QCOMPARE(e.test().ReadKey(TTest::QuestionSection(1), QStringLiteral("cntO")), QStringLiteral("много"));
    e.addAnswer(QStringLiteral("on screen"));
    const QuestionScreen before = e.screen();
    // Switching back to question 1 fails before anything changes: question 2 stays current with
    // its unsaved answer still on screen.
    QVERIFY_THROWS_EXCEPTION(UserError, e.SwitchQuestion(0));
    QCOMPARE(e.current(), 1);
    QCOMPARE(e.screen(), before);
    // The broken question is still in the document as it was.
    QCOMPARE(e.test().ReadKey(TTest::QuestionSection(1), QStringLiteral("cntO")), QStringLiteral("много"));
}

// Matching answers containing '#' are refused, since '#' ends each item in a stored column. The
// left column stays empty.
void TstTestEditor::answersTheFileCannotHoldChangeNothing()
{
    TestEditor e;
    e.setText(kPage);
    e.setKind(editor::AnswerKind::Matching);
    QVERIFY_THROWS_EXCEPTION(UserError, e.addAnswer(QStringLiteral("C#")));
    QVERIFY(e.screen().left.isEmpty());

    // An expected answer that reads like a key is refused, and the stored question stays whole.
    TestEditor f;
    f.setText(kPage);
    f.setKind(editor::AnswerKind::Typed);
    f.setExpected(QStringLiteral("ok"));
    f.StoreQuestion();
    const QStringList stored = f.test().Lines;
    // A typed answer equal to a key line is refused, and the document lines must equal the
    // snapshot taken after the earlier store.
    f.setExpected(QStringLiteral("=:TypAnsw"));
    QVERIFY_THROWS_EXCEPTION(UserError, f.StoreQuestion());
    QCOMPARE(f.test().Lines, stored);
}

// Three questions with texts q1 to q3 are made. Question 3 then gets a "TypAnsw" of 7 and the
// document is opened again, so only question 3 cannot be shown.
void TstTestEditor::deletingBeforeAnUnreadableQuestionLosesNothing()
{
    TestEditor e;
    for (int n = 1; n <= 3; ++n) {
        if (n > 1)
            e.addQuestion();
        e.setText({QStringLiteral("q%1").arg(n)});
    }
    TTest doc = e.document(0);
    doc.WriteKey(TTest::QuestionSection(3), QStringLiteral("TypAnsw"), QStringLiteral("7"));
    e.open(doc);
    // Question 3 (now 2) is shown after the delete, and cannot be.
    QVERIFY_THROWS_EXCEPTION(UserError, e.deleteQuestion(0));
    // The delete itself stands even though it threw: two questions are left, index 1 is current,
    // and nothing is shown.
    QCOMPARE(e.count(), 2);
    QCOMPARE(e.current(), 1);
    QCOMPARE(e.screen(), QuestionScreen{});
    // Question 1 now holds the old q2. Section 2 keeps the value 7 and the text q3, so the
    // unreadable question moved down a number intact.
    e.SwitchQuestion(0);
    QCOMPARE(e.screen().text, QStringList{QStringLiteral("q2")});
    QCOMPARE(e.test().ReadKey(TTest::QuestionSection(2), QStringLiteral("TypAnsw")), QStringLiteral("7"));
    QStringList text;
    e.test().ReadQuestionText(2, text);
    QCOMPARE(text, QStringList{QStringLiteral("q3")});
    // A count no file can hold opens nothing.
    doc.WriteIntKey(QStringLiteral("<Conf>"), QStringLiteral("cntV"), 2147483647);
    QVERIFY_THROWS_EXCEPTION(UserError, e.open(doc));
    // The editor still holds the two questions from before the failed open.
    QCOMPARE(e.count(), 2);
}

// Each row first builds the given number of questions, with texts "q1", "q2" and so on, and leaves
// the last one current. It then expects list entries, a current index, and the first text line of
// each question in the written document.
void TstTestEditor::listOperations_data()
{
    QTest::addColumn<int>("questions");
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("current");
    QTest::addColumn<QStringList>("texts"); // question 1, 2, ... of the document, by their first text line

    // Deleting the only question leaves no entries, and current is 0.
    QTest::newRow("delete the only question")
        << 1 << Steps([](TestEditor &e) { e.deleteQuestion(0); }) << QStringList{} << 0 << QStringList{};
    // After everything is deleted, addQuestion starts over at "Вопрос №1", and the typed text is
    // what the document holds for it.
    QTest::newRow("then add starts a fresh question 1") << 1 << Steps([](TestEditor &e) {
        e.deleteQuestion(0);
        e.addQuestion();
        e.setText({QStringLiteral("new")});
        e.document(0);
    }) << lines({"Вопрос №1"}) << 0 << lines({"new"});
    // Deleting the last of three moves current to the new last question, index 1.
    QTest::newRow("delete the last of three shows question 2")
        << 3 << Steps([](TestEditor &e) { e.deleteQuestion(2); }) << lines({"Вопрос №1", "Вопрос №2"}) << 1
        << lines({"q1", "q2"});
    // Current was index 3. Deleting index 1 shifts it to index 2 with the same question, and q3
    // and q4 are renumbered to sections 2 and 3.
    QTest::newRow("delete question 2 of 4 renames 3 and 4")
        << 4 << Steps([](TestEditor &e) { e.deleteQuestion(1); }) << lines({"Вопрос №1", "Вопрос №2", "Вопрос №3"}) << 2
        << lines({"q1", "q3", "q4"});
    // q1 goes down one place per move and current follows it to index 2. At the end there is
    // nowhere further down to move.
    QTest::newRow("move question 1 down twice") << 3 << Steps([](TestEditor &e) {
        e.SwitchQuestion(0);
        e.moveQuestionDown();
        e.moveQuestionDown();
        QVERIFY(!e.canMoveQuestionDown());
    }) << lines({"Вопрос №1", "Вопрос №2", "Вопрос №3"})
                                                << 2 << lines({"q2", "q3", "q1"});
    // The text typed on question 2 is stored before the move, so it becomes question 1's text.
    QTest::newRow("moving keeps what was typed") << 2 << Steps([](TestEditor &e) {
        e.setText({QStringLiteral("typed")});
        e.moveQuestionUp();
    }) << lines({"Вопрос №1", "Вопрос №2"}) << 0 << lines({"typed", "q1"});
    // Deleting question 1 shifts the current "typed" question from index 2 to 1 without losing its
    // text.
    QTest::newRow("deleting another question keeps what was typed") << 3 << Steps([](TestEditor &e) {
        e.setText({QStringLiteral("typed")});
        e.deleteQuestion(0);
    }) << lines({"Вопрос №1", "Вопрос №2"}) << 1 << lines({"q2", "typed"});
}

// After the steps, the document must count exactly as many questions in "cntV" as the row lists.
// Each one needs its text, one header and one End line.
void TstTestEditor::listOperations()
{
    QFETCH(int, questions);
    QFETCH(Steps, steps);
    QFETCH(QStringList, texts);
    TestEditor e;
    for (int n = 1; n <= questions; ++n) {
        if (n > 1)
            e.addQuestion();
        e.setText({QStringLiteral("q%1").arg(n)});
    }
    steps(e);
    QTEST(e.entries(), "entries");
    QTEST(e.current(), "current");
    const TTest &doc = e.document(0);
    QCOMPARE(doc.ReadIntKey(QStringLiteral("<Conf>"), QStringLiteral("cntV")), texts.size());
    for (int n = 1; n <= texts.size(); ++n) {
        QStringList text;
        doc.ReadQuestionText(n, text);
        QCOMPARE(text.value(0), texts[n - 1]);
        QCOMPARE(doc.Lines.count(TTest::QuestionSection(n)), 1);
        QCOMPARE(doc.Lines.count(QStringLiteral("End ") + TTest::QuestionSection(n)), 1);
    }
    // No section numbered past the last one may remain, so a delete leaves no stale tail behind.
    QCOMPARE(doc.Lines.indexOf(TTest::QuestionSection(int(texts.size()) + 1)), -1);
}

// A three-question test is written by the editor, made dynamic with two questions shown, saved
// under a temporary root, loaded by the server, and read question by question as the pupil program
// does.
void TstTestEditor::writtenTestReadsBackInServerAndPupilProgram()
{
    TestEditor e;
    choices(e, {"Париж", "Лондон", "Рим"});
    e.setTick(0, true);
    e.addQuestion();
    e.setText(kPage);
    e.setKind(editor::AnswerKind::Matching);
    e.addAnswer(QStringLiteral("2+2"));
    e.addAnswer(QStringLiteral("3*3"));
    e.activateColumn(true);
    e.addAnswer(QStringLiteral("4"));
    e.addAnswer(QStringLiteral("9"));
    e.addQuestion();
    e.setText(kPage);
    e.setKind(editor::AnswerKind::Typed);
    e.setCaseMatters(false);
    e.setExpected(QStringLiteral("москва"));
    // The argument given here comes back as "cntF" 5 in the final check.
    TTest doc = e.document(5);
    doc.WriteKey(QStringLiteral("<Conf>"), QStringLiteral("TypeTest"), QStringLiteral("Dynamic"));
    doc.WriteIntKey(QStringLiteral("<Conf>"), QStringLiteral("countView"), 2);

    QTemporaryDir root;
    // The Tests folder is created under the temporary root before the file is saved into it.
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("Tests")));
    const testfile::TestName name{{QStringLiteral("География")}, QStringLiteral("Столицы"), QStringLiteral("1")};
    testfile::save(QDir(testfile::testsFolder(root.path())).filePath(testfile::testFileName(testfile::makeStem(name))),
                   doc);

    // The server counts 2 questions, matching the countView of 2 written above, while the file
    // itself holds 3.
    const server::LoadedTest loaded =
        server::loadTest(root.path(), testfile::makeStem(name), 5, MarkScale::defaultScale());
    QCOMPARE(loaded.questionCount, 2);
    const TTest read = testfile::load(loaded.path);
    // The server must hand back the same lines that were saved.
    QCOMPARE(read.Lines, doc.Lines);
    // The mapping passed in returns each question number unchanged, so questionAt(n) reads section
    // n.
    const client::TestRun run(read, loaded.header, [](int n) { return n; });
    QVERIFY(run.isDynamic());
    QCOMPARE(run.questionsInFile(), 3);
    const client::Question q1 = run.questionAt(1);
    QCOMPARE(q1.options, lines({"1. Париж", "2. Лондон", "3. Рим"}));
    // Only the first answer was ticked, so the one right position is 0.
    QCOMPARE(q1.rightPositions, QList<int>{0});
    QCOMPARE(q1.text, kPage);
    const client::Question q2 = run.questionAt(2);
    QCOMPARE(q2.kind, client::AnswerKind::Matching);
    QCOMPARE(q2.left, lines({"2+2", "3*3"}));
    QCOMPARE(q2.right, lines({"4", "9"}));
    const client::Question q3 = run.questionAt(3);
    QCOMPARE(q3.kind, client::AnswerKind::Typed);
    // The typed answer reaches the pupil side in the upper-cased form stored by the editor.
    QCOMPARE(q3.stored, QStringLiteral("МОСКВА"));
    QVERIFY(!q3.caseSensitive && !q3.keywordMode);
    QCOMPARE(read.ReadIntKey(QStringLiteral("<Conf>"), QStringLiteral("cntF")), 5);
}

// The editor core runs without widgets, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(TstTestEditor)
#include "tst_testeditor.moc"
