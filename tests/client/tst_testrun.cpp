// Tests of a pupil's test run: the questions in order and drawn without repeats, the answers judged into
// question lines and answer records, progress, the percentage and mark, and the result file byte for byte.
#include "client/core/testrun.h"

#include "shared/lang.h"
#include "shared/results.h"
#include "shared/testfile.h"
#include "shared/usererror.h"

#include "../support/bytes.h"

#include <QtTest>

using namespace Qt::StringLiterals;

using client::PupilAnswer;

namespace {

// Folder of the client test data; it ends in a slash so that a file name can be appended directly.
const QString kData = QStringLiteral(TEST_DATA_DIR "/client/");
// Name of the test file section that holds the run's settings (cntV, TypeTest, countView).
const QString kConf = u"<Conf>"_s;

// Header with five grade bounds 20, 40, 60, 80 and 100; per marks_data, a percentage of 58 falls
// between 40 and 60 and so gets mark "3".
wire::TestHeader defaultHeader(bool strict = false)
{
    return wire::TestHeader{{20, 40, 60, 80, 100}, strict, u"Тест"_s, 2};
}

// Hands out the scripted numbers in turn and notes every range asked for; fails the test when the
// script runs out, so an unexpected draw shows.
struct Script
{
    // The scripted numbers are consumed in order, and `next` points at the next one to hand out.
    explicit Script(QList<int> scripted) : numbers(std::move(scripted)) {}

    QList<int> numbers;
    // Each entry is the range `n` passed to one draw, so a test can check how many draws were made
    // and how wide each was.
    QList<int> asked;
    int next = 0;

    // The lambda captures `this`, so the Script must outlive every run or shuffle that holds the
    // returned source. Once the script is used up, it warns and returns 1.
    client::RandomSource source()
    {
        return [this](int n) {
            asked.append(n);
            if (next >= numbers.size()) {
                qWarning("random script ran out");
                return 1;
            }
            return numbers[next++];
        };
    }
};

// Answer that ticks the given zero-based option positions; every other field keeps its default.
PupilAnswer ticks(QList<int> positions)
{
    PupilAnswer a;
    a.ticked = std::move(positions);
    return a;
}
// Answer that gives the right-hand column of a matching question in the pupil's order.
PupilAnswer order(QStringList items)
{
    PupilAnswer a;
    a.rightOrder = std::move(items);
    return a;
}
// Answer that carries typed text only.
PupilAnswer typed(const QString &text)
{
    PupilAnswer a;
    a.typed = text;
    return a;
}

// count typed questions, each answered right by "Д".
TTest typedTest(int count)
{
    // Each question gets TypAnsw "3" and the stored answer "Д". cntV is set to `count`, so a
    // standard run asks all of them.
    TTest test;
    for (int q = 1; q <= count; ++q) {
        const QString section = TTest::QuestionSection(q);
        test.WriteKey(section, u"TypAnsw"_s, u"3"_s);
        test.WriteKey(section, u"AStr"_s, u"Д"_s);
    }
    test.WriteIntKey(kConf, u"cntV"_s, count);
    return test;
}

// The bytes of the result file the pupil program writes for this result.
QByteArray writtenBytes(const results::ResultFile &file)
{
    // The temporary folder is removed when it goes out of scope, so the bytes are read back before
    // this returns.
    QTemporaryDir dir;
    // The file is named the way results name a pupil's file, and only its bytes are compared with
    // the expected file.
    const QString path = dir.filePath(results::resultFileName(u"Иван"_s, u"Петров"_s));
    results::writeResultFile(path, file);
    return testbytes::fileBytes(path);
}

} // namespace

class TstTestRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void standardRun();
    void dynamicRun();
    void dynamicDrawsEveryQuestionOnce();
    void untouchedQuestions();
    void strictMarking();
    void marks_data();
    void marks();
    void gradesAreBytes_data();
    void gradesAreBytes();
    void refusedTests_data();
    void refusedTests();
    void damagedQuestions();
    void shuffle_data();
    void shuffle();

private:
    // Kept for the whole test run because the language module is pointed at this path.
    QTemporaryDir m_languages;
};

// Points the language folder at a freshly created, empty folder and selects the built-in language,
// so the verdict texts the tests compare come from the built-in language.
void TstTestRun::initTestCase()
{
    QVERIFY(m_languages.isValid());
    lang::setLanguageFolder(m_languages.path());
    lang::setCurrentLanguage(lang::builtInLanguage());
}

void TstTestRun::standardRun()
{
    const TTest test = testfile::load(kData + u"four-kinds.tst"_s);
    client::TestRun run(test, defaultHeader());
    QCOMPARE(run.questionsInFile(), 4);
    QCOMPARE(run.questionsToAsk(), 4);
    QVERIFY(!run.isDynamic());
    // Until the last question is answered, finish() yields nothing.
    QVERIFY(!run.finish());

    // Question 1 as the window shows it.
    QCOMPARE(run.currentQuestion(), 1);
    QCOMPARE(run.ordinal(), 1);
    const client::Question &first = run.question();
    QVERIFY(first.present);
    QCOMPARE(first.kind, client::AnswerKind::Choice);
    QCOMPARE(first.text, (QStringList{u"<HTML>"_s, u"<BODY>Какие города стоят на реке?</BODY>"_s, u"</HTML>"_s}));
    QCOMPARE(first.options, (QStringList{u"1. Париж"_s, u"2. Лондон"_s, u"3. Рим"_s, u"4. Берлин"_s}));
    // Zero-based positions of the right options: 0 is Париж and 2 is Рим.
    QCOMPARE(first.rightPositions, (QList<int>{0, 2}));
    QVERIFY(!first.oneRightOption);

    // Ticking only Лондон (position 1) picks no right option, so the score is 0.
    auto out = run.answer(ticks({1}));
    QVERIFY(out);
    QCOMPARE(out->score, 0);
    QVERIFY(!out->finished);
    QCOMPARE(out->answered, 1);
    QCOMPARE(out->total, 4);

    QCOMPARE(run.currentQuestion(), 2);
    QCOMPARE(run.ordinal(), 2);
    QCOMPARE(run.question().kind, client::AnswerKind::Matching);
    QCOMPARE(run.question().left, (QStringList{u"2+2"_s, u"3*3"_s, u"1+1"_s}));
    QCOMPARE(run.question().right, (QStringList{u"4"_s, u"9"_s, u"2"_s}));
    // Against the right order 4, 9, 2, only the first item is in place: 1 of 3, which truncates to
    // 33.
    out = run.answer(order({u"4"_s, u"2"_s, u"9"_s}));
    QCOMPARE(out->score, 33);
    QCOMPARE(out->answered, 2);

    QCOMPARE(run.question().kind, client::AnswerKind::Typed);
    // The stored answer is upper case and the check is not case-sensitive, so "москва" scores 100.
    QCOMPARE(run.question().stored, u"МОСКВА"_s);
    QVERIFY(!run.question().keywordMode);
    QVERIFY(!run.question().caseSensitive);
    QCOMPARE(run.answer(typed(u"москва"_s))->score, 100);

    QCOMPARE(run.currentQuestion(), 4);
    QVERIFY(run.question().keywordMode);
    QVERIFY(run.question().caseSensitive);
    out = run.answer(typed(u"водород и кислород"_s));
    QCOMPARE(out->score, 100);
    QVERIFY(out->finished);
    QCOMPARE(out->answered, 4);
    QCOMPARE(out->total, 4);
    QVERIFY(run.isFinished());
    // The scores add up as 0 + 33 + 100 + 100 = 233.
    QCOMPARE(run.runningSum(), 233);

    const auto result = run.finish();
    QVERIFY(result);
    QCOMPARE(result->percent, 58); // 233 ÷ 4, truncated
    QCOMPARE(result->mark, u"3"_s);

    // An answer after the last one changes nothing.
    QVERIFY(!run.answer(ticks({0})));
    QCOMPARE(run.finish()->file, result->file);

    // The whole result file is compared byte for byte with the stored expected file.
    QCOMPARE(writtenBytes(result->file), testbytes::fileBytes(kData + u"four-kinds-standard.rst"_s));
}

void TstTestRun::dynamicRun()
{
    TTest test = testfile::load(kData + u"four-kinds.tst"_s);
    // Switches the test to dynamic mode, in which only countView questions are asked.
    test.WriteKey(kConf, u"TypeTest"_s, u"Dynamic"_s);
    test.WriteIntKey(kConf, u"countView"_s, 3);
    // Question 4, the last in the file, comes first: a dynamic test ends by its count, not its last number.
    Script script({4, 4, 2, 4, 2, 1});
    client::TestRun run(test, defaultHeader(), script.source());
    QVERIFY(run.isDynamic());
    QCOMPARE(run.questionsToAsk(), 3);
    QCOMPARE(run.currentQuestion(), 4);
    QCOMPARE(run.ordinal(), 1);

    auto out = run.answer(typed(u"водород, кислород"_s));
    QVERIFY(!out->finished);
    QCOMPARE(out->answered, 1);
    QCOMPARE(out->total, 3);
    QCOMPARE(run.currentQuestion(), 2);
    QCOMPARE(run.ordinal(), 2);

    out = run.answer(order({u"9"_s, u"2"_s, u"4"_s}));
    QCOMPARE(run.currentQuestion(), 1);
    QCOMPARE(run.ordinal(), 3);

    out = run.answer(ticks({0, 1, 3}));
    QVERIFY(out->finished);
    QCOMPARE(out->answered, 3);
    // usedQuestions keeps the questions in the order they were asked.
    QCOMPARE(run.usedQuestions(), (QList<int>{4, 2, 1}));
    // Every scripted number was consumed, with no extra draw after the third answer.
    QCOMPARE(script.next, script.numbers.size());
    // Each of the six draws ranged over all 4 questions in the file.
    QCOMPARE(script.asked, QList<int>(6, 4));

    const auto result = run.finish();
    // The percentage is divided by the 3 questions asked, not by the 4 in the file.
    QCOMPARE(result->percent, 33);
    QCOMPARE(result->mark, u"2"_s);
    QCOMPARE(writtenBytes(result->file), testbytes::fileBytes(kData + u"four-kinds-dynamic.rst"_s));
}

void TstTestRun::dynamicDrawsEveryQuestionOnce()
{
    TTest test = typedTest(6);
    test.WriteKey(kConf, u"TypeTest"_s, u"Dynamic"_s);
    test.WriteIntKey(kConf, u"countView"_s, 6);
    // No script is given, so the run's own random source draws; the checks hold whatever numbers
    // come up.
    client::TestRun run(test, defaultHeader());
    QList<int> asked{run.currentQuestion()};
    // Records each question the run moves on to, until an answer reports that the run is finished.
    while (!run.answer(typed(u"Д"_s))->finished)
        asked.append(run.currentQuestion());
    // The questions must come out unique, and together they must cover all six.
    QCOMPARE(run.usedQuestions(), asked);
    std::sort(asked.begin(), asked.end());
    QCOMPARE(asked, (QList<int>{1, 2, 3, 4, 5, 6}));
    QCOMPARE(run.finish()->percent, 100);
    // Question lines are indexed by question number, not by asking order, because line k is
    // compared with question k even though the order was random.
    for (int k = 1; k <= 6; ++k)
        QCOMPARE(run.questionLines().at(k - 1), results::questionLine(k, u"100% - верно"_s));
}

void TstTestRun::untouchedQuestions()
{
    // Every question left as it was shown when its time ran out.
    client::TestRun run(testfile::load(kData + u"four-kinds.tst"_s), defaultHeader());
    // An empty PupilAnswer stands for a question left as shown, and every kind of question scores
    // 0 for it.
    while (!run.isFinished())
        QCOMPARE(run.answer(PupilAnswer{})->score, 0);
    const auto result = run.finish();
    QCOMPARE(result->percent, 0);
    QCOMPARE(result->mark, u"1"_s);
    // Only the choice question records "Ответ отсутствует!"; the others record just their number.
    QCOMPARE(result->file.answerRecords, (QStringList{u"1;Ответ отсутствует!;"_s, u"2;"_s, u"3;"_s, u"4;"_s}));
    QCOMPARE(result->file.questionLines,
             (QStringList{u"№1&Правильный ответ отсутствует!"_s, u"№2&Правильный ответ отсутствует!"_s,
                          u"№3&Правильный ответ отсутствует!"_s, u"№4&Правильный ответ отсутствует!"_s}));
}

void TstTestRun::strictMarking()
{
    // A strict header gives a question full marks or nothing.
    client::TestRun run(testfile::load(kData + u"four-kinds.tst"_s), defaultHeader(true));
    QVERIFY(run.strict());
    // Two right ticks and one wrong tick would score less than 100, so strict marking gives 0.
    QCOMPARE(run.answer(ticks({0, 1, 2}))->score, 0); // 75 is not full marks
    // The matching order is fully right, so it keeps its 100.
    QCOMPARE(run.answer(order({u"4"_s, u"9"_s, u"2"_s}))->score, 100);
    // The record lists each ticked option with its verdict.
    QCOMPARE(run.answerRecords().first(),
             u"1;1. Париж - верно;2. Лондон - неправильно;3. Рим - верно;Ответ отсутствует!;"_s);
}

void TstTestRun::marks_data()
{
    QTest::addColumn<QList<int>>("bounds");
    QTest::addColumn<int>("questions");
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("percent");
    QTest::addColumn<QString>("mark");
    const QList<int> five = {20, 40, 60, 80, 100};
    // Each row answers the first `right` of `questions` typed questions correctly and expects this
    // percentage and mark.
    QTest::newRow("0") << five << 5 << 0 << 0 << u"1"_s;
    // A percentage on a bound gets the higher of the two grades.
    QTest::newRow("20 on a bound") << five << 5 << 1 << 20 << u"2"_s;
    QTest::newRow("40 on a bound") << five << 5 << 2 << 40 << u"3"_s;
    QTest::newRow("60 on a bound") << five << 5 << 3 << 60 << u"4"_s;
    QTest::newRow("80 on a bound") << five << 5 << 4 << 80 << u"5"_s;
    QTest::newRow("100") << five << 5 << 5 << 100 << u"5"_s;
    // 2 right of 3 gives 200 ÷ 3 = 66.67, truncated to 66, which lies between 60 and 80 and so
    // gets "4".
    QTest::newRow("200 of 3 truncated") << five << 3 << 2 << 66 << u"4"_s;
    // 1 of 3 gives 33, which lies between 20 and 40 and so gets "2".
    QTest::newRow("100 of 3 truncated") << five << 3 << 1 << 33 << u"2"_s;
    // With bounds 50 and 100, exactly 50 sits on the first bound and gets "2".
    QTest::newRow("own scale") << QList<int>{50, 100} << 2 << 1 << 50 << u"2"_s;
    // With no bounds, the mark is an empty string.
    QTest::newRow("no grades") << QList<int>{} << 2 << 1 << 50 << QString();
}

void TstTestRun::marks()
{
    QFETCH(QList<int>, bounds);
    QFETCH(int, questions);
    QFETCH(int, right);
    QFETCH(int, percent);
    QFETCH(QString, mark);
    client::TestRun run(typedTest(questions), wire::TestHeader{bounds, false, u"Тест"_s, 0});
    for (int q = 1; q <= questions; ++q)
        run.answer(typed(q <= right ? u"Д"_s : u"Н"_s));
    const auto result = run.finish();
    QVERIFY(result);
    QCOMPARE(result->percent, percent);
    // The percentage written into the result file matches the one the result reports.
    QCOMPARE(result->file.percent, percent);
    QCOMPARE(result->mark, mark);
}

void TstTestRun::gradesAreBytes_data()
{
    QTest::addColumn<QList<int>>("bounds");
    QTest::addColumn<bool>("accepted");
    // A bound must fit in 0..255, and the number of grades must not exceed 255.
    QTest::newRow("255 fits a byte") << QList<int>{20, 255} << true;
    QTest::newRow("256 does not") << QList<int>{20, 256} << false;
    QTest::newRow("negative bound") << QList<int>{-1, 100} << false;
    QTest::newRow("255 grades") << QList<int>(255, 100) << true;
    QTest::newRow("256 grades") << QList<int>(256, 100) << false;
}

void TstTestRun::gradesAreBytes()
{
    // The decoder never lets such a header through; a header made elsewhere must not turn into
    // another scale by being cut to a byte.
    QFETCH(QList<int>, bounds);
    QFETCH(bool, accepted);
    const wire::TestHeader header{bounds, false, u"Тест"_s, 0};
    if (!accepted) {
        // A header that breaks either limit makes the constructor throw UserError.
        QVERIFY_THROWS_EXCEPTION(UserError, client::TestRun(typedTest(1), header));
        return;
    }
    client::TestRun run(typedTest(1), header);
    // An accepted header keeps its bounds exactly as given.
    QCOMPARE(run.gradeCount(), int(bounds.size()));
    QCOMPARE(run.gradeBounds(), bounds);
}

void TstTestRun::refusedTests_data()
{
    QTest::addColumn<QString>("cntV");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("countView");
    // A count of 0, a count that is not a number, and a dynamic count of 0 or above the file's 4
    // questions are all refused.
    QTest::newRow("no questions") << u"0"_s << QString() << QString();
    QTest::newRow("count not a number") << u"три"_s << QString() << QString();
    QTest::newRow("dynamic asks none") << u"4"_s << u"Dynamic"_s << u"0"_s;
    QTest::newRow("dynamic asks more than it holds") << u"4"_s << u"Dynamic"_s << u"5"_s;
}

void TstTestRun::refusedTests()
{
    // Each would never reach its last question, so its result could never be sent.
    QFETCH(QString, cntV);
    QFETCH(QString, type);
    QFETCH(QString, countView);
    // cntV is overwritten, and TypeTest and countView are written only when a type is given.
    TTest test = testfile::load(kData + u"four-kinds.tst"_s);
    test.WriteKey(kConf, u"cntV"_s, cntV);
    if (!type.isEmpty()) {
        test.WriteKey(kConf, u"TypeTest"_s, type);
        test.WriteKey(kConf, u"countView"_s, countView);
    }
    QVERIFY_THROWS_EXCEPTION(UserError, client::TestRun(test, defaultHeader()));
}

void TstTestRun::damagedQuestions()
{
    TTest test = testfile::load(kData + u"four-kinds.tst"_s);
    // Question 2 gets TypAnsw "1" with an option count cntO that is not a number.
    test.WriteKey(TTest::QuestionSection(2), u"TypAnsw"_s, u"1"_s);
    test.WriteKey(TTest::QuestionSection(2), u"cntO"_s, u"два"_s);
    test.WriteKey(TTest::QuestionSection(3), u"TypAnsw"_s, u"1"_s);
    // Question 3 gets an option count far larger than the file's keys.
    test.WriteKey(TTest::QuestionSection(3), u"cntO"_s, u"2000000000"_s);
    // The section of question 4 is removed, while the run still counts 4 questions.
    test.DeleteQuestion(4);
    client::TestRun run(test, defaultHeader());
    // Ticking Париж and Рим is fully right on question 1 and scores 100.
    run.answer(ticks({0, 2}));

    // A count that is not a number: the question has no answers, counts 0, and the run goes on.
    QCOMPARE(run.currentQuestion(), 2);
    QVERIFY(run.question().present);
    QVERIFY(!run.question().readError.isEmpty());
    QVERIFY(run.question().options.isEmpty());
    QVERIFY(!run.question().text.isEmpty());
    QCOMPARE(run.answer(ticks({0}))->score, 0);

    // A count the file cannot hold is refused the same way instead of being walked.
    QCOMPARE(run.currentQuestion(), 3);
    QVERIFY(!run.question().readError.isEmpty());
    QVERIFY(run.question().options.isEmpty());
    QCOMPARE(run.answer(ticks({0}))->score, 0);

    // A question without a section has no text and no answers; the earlier question's data is gone.
    QCOMPARE(run.currentQuestion(), 4);
    QVERIFY(!run.question().present);
    QVERIFY(run.question().text.isEmpty());
    QVERIFY(run.question().options.isEmpty());
    const auto out = run.answer(ticks({0}));
    QCOMPARE(out->score, 0);
    QVERIFY(out->finished);
    QCOMPARE(run.finish()->file.answerRecords,
             (QStringList{u"1;1. Париж - верно;3. Рим - верно;"_s, u"2;Ответ отсутствует!;"_s,
                          u"3;Ответ отсутствует!;"_s, u"4;Ответ отсутствует!;"_s}));
    // The scores 100 + 0 + 0 + 0 are divided by 4, giving 25.
    QCOMPARE(run.finish()->percent, 25);
}

void TstTestRun::shuffle_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QList<int>>("draws");
    QTest::addColumn<QStringList>("shown");
    // An empty list and a single item need no draw.
    QTest::newRow("none") << QStringList{} << QList<int>{} << QStringList{};
    QTest::newRow("one") << QStringList{u"а"_s} << QList<int>{} << QStringList{u"а"_s};
    // Both draws range over 1..1, so j is always 0: swap (0,0) leaves а, б as they are, then swap
    // (1,0) gives б, а.
    QTest::newRow("two always reversed") << QStringList{u"а"_s, u"б"_s} << QList<int>{1, 1}
                                         << QStringList{u"б"_s, u"а"_s};
    // j = draw - 1: swaps (0,0), (1,1), (2,0).
    QTest::newRow("three, 1 2 1") << QStringList{u"а"_s, u"б"_s, u"в"_s} << QList<int>{1, 2, 1}
                                  << QStringList{u"в"_s, u"б"_s, u"а"_s};
    // swaps (0,1), (1,0), (2,1).
    QTest::newRow("three, 2 1 2") << QStringList{u"а"_s, u"б"_s, u"в"_s} << QList<int>{2, 1, 2}
                                  << QStringList{u"а"_s, u"в"_s, u"б"_s};
}

void TstTestRun::shuffle()
{
    QFETCH(QStringList, items);
    QFETCH(QList<int>, draws);
    QFETCH(QStringList, shown);
    Script script(draws);
    // shuffleRightColumn returns the reordered list built from the scripted draws.
    QCOMPARE(client::shuffleRightColumn(items, script.source()), shown);
    // Exactly one draw is made per item.
    QCOMPARE(script.next, draws.size());
    // Every draw is from 1 .. n - 1.
    QCOMPARE(script.asked, QList<int>(draws.size(), int(items.size()) - 1));
}

// Runs the tests under a non-GUI application object.
QTEST_GUILESS_MAIN(TstTestRun)
#include "tst_testrun.moc"
