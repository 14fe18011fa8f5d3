// The question analysis and the marks of a topic against a fixture store whose figures are worked out
// by hand below: a dynamic test, a pupil with two entries, an English-speaking client, a result filed
// without answers, and ties at the edge of a third.
#include "journal/core/analysis.h"
#include "journal/core/browser.h"

#include "shared/textfile.h"
#include "shared/usererror.h"

#include "../support/journalstore.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using journal::CommonAnswer;
using journal::MarkBar;

Q_DECLARE_METATYPE(QList<journal::MarkBar>)

namespace {

const QString kStore = QStringLiteral(TEST_DATA_DIR "/journal/analysis");
const QString kOptics = u"Физика->Оптика"_s;
const QString kDynamic = u"Физика&&Оптика(1).tst"_s;
const QString kStandard = u"Физика&&Оптика(2).tst"_s;

journal::TopicAnalysis analyse(const QString &root, int markCount = 5)
{
    return journal::analyseTopic(root, journal::loadTopic(root, u"7А"_s, u"14.04.25"_s, kOptics), markCount);
}

QList<QStringList> tableOf(const journal::TestAnalysis &test)
{
    const journal::AnalysisTexts texts = journal::AnalysisTexts::lookUp();
    QList<QStringList> rows;
    for (const journal::QuestionStats &q : test.questions)
        rows.append(journal::questionRow(q, texts));
    return rows;
}

} // namespace

class TstAnalysis : public QObject
{
    Q_OBJECT

private slots:
    void questionScore_data();
    void questionScore();
    void questionTableWorkedOutByHand();
    void theOtherVariantIsATestOfItsOwn();
    void markDistribution_data();
    void markDistribution();
    void recordsAreReadAfresh();
    void unusableTestFile_data();
    void unusableTestFile();
};

void TstAnalysis::questionScore_data()
{
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("score");
    QTest::newRow("full") << u"100% - верно"_s << 100;
    QTest::newRow("partial") << u"25% - верно"_s << 25;
    QTest::newRow("another language") << u"66% - right"_s << 66;
    QTest::newRow("no score") << u"Правильный ответ отсутствует!"_s << 0;
    QTest::newRow("no score, another language") << u"No correct answer!"_s << 0;
    QTest::newRow("blanks around the number") << u" 50 % - верно"_s << 50;
    QTest::newRow("zero") << u"0% - верно"_s << 0;
    QTest::newRow("above 100") << u"150% - верно"_s << 0;
    QTest::newRow("no number") << u"много% - верно"_s << 0;
    QTest::newRow("empty") << QString() << 0;
}

void TstAnalysis::questionScore()
{
    QFETCH(QString, result);
    QFETCH(int, score);
    QCOMPARE(journal::questionScore(result), score);
}

// Test 1 is dynamic: 4 questions, 3 shown to each pupil. Its 7 pupils (the later entry of Зайцев),
// in list order, with (question, score) as their blocks hold them, and true<i>:
//   Алексеев (1,100) (2,100) (4,100) 100    Дмитриев (4,0) (2,0) (3,100)   33
//   Борисова (2,25) (3,100) (4,0)     41    Егорова  (2,0) (3,100) (4,0)   33  (English client)
//   Волков   (3,0) (1,100) (2,100)    66    Зайцев   (1,100) (2,25) (4,0)  41
//   Громова  (1,100) (3,0) (2,100)    66
// Ranked: Алексеев 100, Волков 66, Громова 66, Борисова 41, Зайцев 41, Дмитриев 33, Егорова 33
// (equal ones in list order). n = 7, a third = ceil(7/3) = 3: upper {Алексеев, Волков, Громова},
// lower {Зайцев, Дмитриев, Егорова}; Борисова, tied with Зайцев, stays in the middle.
//   q1: seen by Алексеев, Волков, Громова, Зайцев, all 100: facility 4/4, mean 100%;
//       upper 3/3, lower 1/1 (Зайцев): D = 0.           facility >= 0.9: nearly all right
//   q2: seen by all 7; 100 Алексеев, Волков, Громова; 25 Борисова, Зайцев; 0 Дмитриев, Егорова:
//       facility 3/7 = 43%, mean 350/7 = 50%; upper 3/3, lower 0/3: D = +1.
//       Wrong options: Магнит (Борисова, Дмитриев) 2, Зеркало (Дмитриев, Егорова by the test's
//       right options although her verdict reads "wrong", Зайцев) 3: Зеркало first.
//   q3: seen by Борисова 100, Волков 0, Громова 0, Дмитриев 100, Егорова 100: facility 3/5 = 60%,
//       mean 60%; upper 0/2 (Волков, Громова), lower 2/2 (Дмитриев, Егорова): D = -1. Marked.
//   q4: seen by Алексеев 100, Борисова 0, Дмитриев 0, Егорова 0, Зайцев 0: facility 1/5 = 20%,
//       mean 20%; upper 1/1, lower 0/3: D = +1; facility <= 0.2: nearly none right.
//       Wrong: ФАКУС (Борисова), ФОКС (Дмитриев), ЛИНЗА (Егорова), ФОКС (Зайцев).
void TstAnalysis::questionTableWorkedOutByHand()
{
    const journal::TopicAnalysis analysis = analyse(kStore);
    QCOMPARE(analysis.tests.size(), 2);
    const journal::TestAnalysis &test = analysis.tests[0];
    QCOMPARE(test.testFile, kDynamic);
    QVERIFY(test.testRead);
    QCOMPARE(test.pupils, 7);
    QCOMPARE(test.third, 3);

    const QList<QStringList> expected{
        {u"1"_s, u"выбор"_s, u"4"_s, u"100%"_s, u"100%"_s, u"0.00"_s, QString(), u"почти все верно"_s},
        {u"2"_s, u"выбор"_s, u"7"_s, u"43%"_s, u"50%"_s, u"+1.00"_s, u"2. Зеркало (3); 4. Магнит (2)"_s, QString()},
        {u"3"_s, u"соотношение"_s, u"5"_s, u"60%"_s, u"60%"_s, u"-1.00"_s, u"короткая; длинная (2)"_s,
         u"слабые лучше"_s},
        {u"4"_s, u"ввод"_s, u"5"_s, u"20%"_s, u"20%"_s, u"+1.00"_s, u"ФОКС (2); ФАКУС (1); ЛИНЗА (1)"_s,
         u"почти никто"_s}};
    QCOMPARE(tableOf(test), expected);

    // The counts behind the thirds: {upper saw, upper right, lower saw, lower right} per question.
    const QList<QList<int>> thirds{{3, 3, 1, 1}, {3, 3, 3, 0}, {2, 0, 2, 2}, {1, 1, 3, 0}};
    for (qsizetype i = 0; i < thirds.size(); ++i) {
        const journal::QuestionStats &q = test.questions[i];
        QCOMPARE((QList<int>{q.upperSeen, q.upperRight, q.lowerSeen, q.lowerRight}), thirds[i]);
    }
    QCOMPARE(*test.questions[1].facility(), 3.0 / 7);

    // What the test view gets for the most common wrong answer: the item as the record holds it.
    QCOMPARE(test.questions[1].wrongAnswers, (QList<CommonAnswer>{{u"2. Зеркало"_s, u"2. Зеркало - неправильно;"_s, 3},
                                                                  {u"4. Магнит"_s, u"4. Магнит - неправильно;"_s, 2}}));
    QCOMPARE(test.questions[2].wrongAnswers.value(0).answer, u"короткая;длинная;"_s);

    QCOMPARE(analysis.notes, (QStringList{u"Ильина Кира: Тест записан без результата: процентов и ответов нет"_s,
                                          u"Маслов Максим: ответов нет в записи"_s}));
}

// Test 2 is standard; only Клименко counts (Зайцев's earlier entry took it, his later one test 1):
// n = 1, so there are no thirds and no discrimination.
void TstAnalysis::theOtherVariantIsATestOfItsOwn()
{
    const journal::TopicAnalysis analysis = analyse(kStore);
    const journal::TestAnalysis &test = analysis.tests.value(1);
    QCOMPARE(test.testFile, kStandard);
    QCOMPARE(test.pupils, 1);
    QCOMPARE(
        tableOf(test),
        (QList<QStringList>{{u"1"_s, u"выбор"_s, u"1"_s, u"100%"_s, u"100%"_s, u"—"_s, QString(), u"почти все верно"_s},
                            {u"2"_s, u"ввод"_s, u"1"_s, u"0%"_s, u"0%"_s, u"—"_s, u"ЛУЧИ (1)"_s, u"почти никто"_s}}));
    QVERIFY(!test.questions[0].negativeDiscrimination());
}

void TstAnalysis::markDistribution_data()
{
    // One mark per pupil, the later entry's: Алексеев 5, Борисова 3, Волков 4, Громова 4, Дмитриев 2,
    // Егорова 2, Зайцев 3 (not his earlier 2), Ильина "Error: not ball", Клименко 3, Маслов "зачёт".
    // Percentages of the nine with one: 100 41 66 66 33 33 41 50 50, sum 480: mean 53.3, median 50.
    QTest::addColumn<int>("markCount");
    QTest::addColumn<QString>("removed"); // a record deleted after the topic was loaded
    QTest::addColumn<QList<MarkBar>>("bars");
    QTest::addColumn<int>("pupils");
    QTest::addColumn<double>("mean");
    QTest::addColumn<double>("median");
    const MarkBar other{QString(), 2};
    QTest::newRow("scale of 5") << 5 << QString() << QList<MarkBar>{{u"1"_s, 0}, {u"2"_s, 2}, {u"3"_s, 3},
                                                                    {u"4"_s, 2}, {u"5"_s, 1}, other}
                                << 10 << 480.0 / 9 << 50.0;
    QTest::newRow("marks above the scale still have bars")
        << 3 << QString() << QList<MarkBar>{{u"1"_s, 0}, {u"2"_s, 2}, {u"3"_s, 3}, {u"4"_s, 2}, {u"5"_s, 1}, other}
        << 10 << 480.0 / 9 << 50.0;
    QTest::newRow("no scale: only the marks given")
        << 0 << QString() << QList<MarkBar>{{u"2"_s, 2}, {u"3"_s, 3}, {u"4"_s, 2}, {u"5"_s, 1}, other} << 10
        << 480.0 / 9 << 50.0;
    // Without Маслов: 33 33 41 41 50 66 66 100, sum 430: median (41 + 50) / 2.
    QTest::newRow("even count") << 5 << u"Максим Маслов.ppl"_s
                                << QList<MarkBar>{{u"1"_s, 0}, {u"2"_s, 2}, {u"3"_s, 3},
                                                  {u"4"_s, 2}, {u"5"_s, 1}, {QString(), 1}}
                                << 9 << 430.0 / 8 << 45.5;
}

void TstAnalysis::markDistribution()
{
    QFETCH(int, markCount);
    QFETCH(QString, removed);
    QFETCH(QList<MarkBar>, bars);
    QFETCH(int, pupils);
    QFETCH(double, mean);
    QFETCH(double, median);
    journaltest::StoreCopy store(kStore);
    const journal::LoadedTopic loaded = journal::loadTopic(store.root(), u"7А"_s, u"14.04.25"_s, kOptics);
    if (!removed.isEmpty())
        QVERIFY(QFile::remove(store.path(u"Pupils/7А/"_s + removed)));
    const journal::MarkDistribution marks = journal::analyseTopic(store.root(), loaded, markCount).marks;
    QCOMPARE(marks.bars, bars);
    QCOMPARE(marks.pupils, pupils);
    QCOMPARE(*marks.meanPercent, mean);
    QCOMPARE(*marks.medianPercent, median);
}

void TstAnalysis::recordsAreReadAfresh()
{
    // Клименко's entry is removed after the load: test 2 loses its only pupil, and the teacher is told.
    journaltest::StoreCopy store(kStore);
    const journal::LoadedTopic loaded = journal::loadTopic(store.root(), u"7А"_s, u"14.04.25"_s, kOptics);
    const journal::PupilRow row = *std::find_if(loaded.rows.cbegin(), loaded.rows.cend(),
                                                [](const journal::PupilRow &r) { return r.surname == u"Клименко"; });
    journal::LoadedTopic changed = loaded;
    QVERIFY(journal::removeTest(changed, row));
    const journal::TopicAnalysis analysis = journal::analyseTopic(store.root(), loaded, 5);
    QCOMPARE(analysis.tests.size(), 1);
    QVERIFY(analysis.notes.contains(u"Клименко Лев: в записи больше нет этой темы"_s));

    // The class folder gone altogether is an error, not an empty analysis.
    QVERIFY(QDir(store.path(u"Pupils/7А"_s)).removeRecursively());
    QVERIFY_THROWS_EXCEPTION(UserError, journal::analyseTopic(store.root(), loaded, 5));
}

void TstAnalysis::unusableTestFile_data()
{
    QTest::addColumn<QByteArray>("content"); // of test 2's file; empty: the file is gone
    QTest::addColumn<QString>("note");
    QTest::newRow("gone") << QByteArray() << u"Файл теста не найден, вопросы видны только по ответам"_s;
    QTest::newRow("a count no editor writes")
        << QByteArray("<Conf>\r\n=:cntV\r\n2000000000\r\nEnd <Conf>\r\n") << u"разобрать можно не больше 10000"_s;
    QTest::newRow("a count that is no number") << QByteArray("<Conf>\r\n=:cntV\r\nдва\r\nEnd <Conf>\r\n") << u"cntV"_s;
}

void TstAnalysis::unusableTestFile()
{
    // Test 2's questions then come from Клименко's block alone: numbers and scores, no kinds.
    QFETCH(QByteArray, content);
    QFETCH(QString, note);
    journaltest::StoreCopy store(kStore);
    const QString file = store.path(u"Tests/"_s + kStandard);
    QVERIFY(QFile::remove(file));
    if (!content.isEmpty())
        textfile::writeBytes(file, content);
    const journal::TopicAnalysis analysis = analyse(store.root());
    const journal::TestAnalysis &test = analysis.tests.value(1);
    QCOMPARE(test.testFile, kStandard);
    QVERIFY(!test.testRead);
    QCOMPARE(tableOf(test), (QList<QStringList>{
                                {u"1"_s, u"—"_s, u"1"_s, u"100%"_s, u"100%"_s, u"—"_s, QString(), u"почти все верно"_s},
                                {u"2"_s, u"—"_s, u"1"_s, u"0%"_s, u"0%"_s, u"—"_s, u"ЛУЧИ (1)"_s, u"почти никто"_s}}));
    QVERIFY2(
        std::any_of(analysis.notes.cbegin(), analysis.notes.cend(), [&](const QString &n) { return n.contains(note); }),
        qPrintable(analysis.notes.join(u" | ")));
}

QTEST_MAIN(TstAnalysis)
#include "tst_analysis.moc"
