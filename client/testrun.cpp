/*
 * Runs one pupil's pass through a test held in a TTest. The constructor checks the grade scale and
 * the question counts, then shows the first question: question 1, or a random one for a dynamic
 * test. Each answer() scores the shown question by its kind, records the answer and its result
 * line, and shows the next question until the last has been answered. finish() then turns the
 * summed score into a percent and a mark. Questions are read from their sections on demand, and
 * the RandomSource given to the run decides the draws.
 */
#include "testrun.h"

#include "shared/cp1251.h"
#include "shared/markscale.h"
#include "shared/testfile.h"
#include "shared/usererror.h"

#include <QRandomGenerator>

#include <algorithm>
#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

namespace client {
namespace {

const QString kConf = u"<Conf>"_s;

bool hasSection(const TTest &test, const QString &section)
{
    // A question exists when any line of the test equals its section heading, compared without
    // case under cp1251 rules.
    return std::any_of(test.Lines.cbegin(), test.Lines.cend(),
                       [&](const QString &line) { return cp1251::equalsIgnoreCase(line, section); });
}

// A count of keys that the document cannot hold (every key takes two lines) is refused before it is
// walked, so a damaged count never stalls the program.
int readCount(const TTest &test, const QString &section, const QString &key)
{
    const int count = test.ReadIntKey(section, key);
    if (count > test.Lines.size())
        throw UserError(
            u"Вопрос %1: %2 = %3, а в тесте всего %4 строк"_s.arg(section, key).arg(count).arg(test.Lines.size()));
    return count;
}

void readAnswers(const TTest &test, Question &q)
{
    const QString section = TTest::QuestionSection(q.number);
    switch (q.kind) {
    case AnswerKind::Choice: {
        const int options = readCount(test, section, u"cntO"_s);
        for (int i = 1; i <= options; ++i)
            q.options.append(test.ReadKey(section, u"Otv"_s + QString::number(i)));
        // Decided from the raw text of cntTO, before readCount reads the same key as a number and
        // bounds it.
        q.oneRightOption = test.ReadKey(section, u"cntTO"_s) == u"1"_s;
        const int right = readCount(test, section, u"cntTO"_s);
        for (int i = 1; i <= right; ++i)
            q.rightPositions.append(test.ReadIntKey(section, u"tOtv"_s + QString::number(i)));
        break;
    }
    case AnswerKind::Matching:
        q.left = testfile::splitAnswerList(test.ReadKey(section, u"AnswL"_s));
        q.right = testfile::splitAnswerList(test.ReadKey(section, u"AnswR"_s));
        break;
    case AnswerKind::Typed:
        q.stored = test.ReadKey(section, u"AStr"_s);
        q.keywordMode = test.ReadKey(section, u"Maska"_s) == u"true"_s;
        q.caseSensitive = test.ReadKey(section, u"Registr"_s) == u"true"_s;
        break;
    }
}

Question readQuestion(const TTest &test, int number)
{
    Question q;
    q.number = number;
    const QString section = TTest::QuestionSection(number);
    q.present = hasSection(test, section);
    if (!q.present)
        return q;
    test.ReadQuestionText(number, q.text);
    const QString kind = test.ReadKey(section, u"TypAnsw"_s);
    // "2" is Matching, "3" is Typed; any other text of TypAnsw gives Choice.
    q.kind = kind == u"2"_s ? AnswerKind::Matching : kind == u"3"_s ? AnswerKind::Typed : AnswerKind::Choice;
    try {
        readAnswers(test, q);
    } catch (const UserError &e) {
        // The question is shown without answers and counts 0; the window shows why, and the run still
        // goes on to the end and sends its result.
        Question empty;
        empty.number = q.number;
        empty.present = true;
        empty.text = q.text;
        empty.kind = q.kind;
        empty.readError = e.message();
        return empty;
    }
    return q;
}

quint8 asByte(qsizetype value, const QString &what)
{
    // For example, a scale of 256 grades or a bound of 300 throws instead of wrapping to 0 or 44.
    if (value < 0 || value > std::numeric_limits<quint8>::max())
        throw UserError(u"Шкала оценок не подходит: %1 %2 вне пределов 0..255"_s.arg(what).arg(value));
    return quint8(value);
}

} // namespace

RandomSource systemRandom()
{
    // bounded(n) gives 0..n-1, so the result is 1..n; n must be at least 1.
    return [](int n) { return int(QRandomGenerator::global()->bounded(n)) + 1; };
}

RandomSource replayedRandom(QList<int> replay, RandomSource then)
{
    // The position lives behind a shared pointer because the lambda is const and its copies must
    // advance one common position.
    auto next = std::make_shared<qsizetype>(0);
    return [replay = std::move(replay), then = std::move(then), next](int n) {
        // With replay {3, 1}, the first two calls return 3 and 1 whatever n is, and the third asks
        // `then`; replayed values are not range-checked here.
        return *next < replay.size() ? replay[(*next)++] : then(n);
    };
}

QStringList shuffleRightColumn(QStringList items, const RandomSource &random)
{
    const int n = int(items.size());
    for (int i = 0; i < n; ++i) {
        // random(n-1) gives 1..n-1, so j is 0..n-2. For n = 3, j is 0 or 1, and the last item is
        // only ever moved when its own turn comes; one item swaps with itself.
        const int j = n > 1 ? random(n - 1) - 1 : 0;
        // Catches replayed numbers that lie outside the range the call asked for.
        if (j < 0 || j >= n)
            throw UserError(u"Случайное число %1 вне пределов 1..%2"_s.arg(j + 1).arg(n - 1));
        items.swapItemsAt(i, j);
    }
    return items;
}

TestRun::TestRun(const TTest &test, const wire::TestHeader &header, RandomSource random)
    : m_test(test), m_random(std::move(random)), m_strict(header.strict), m_title(header.title),
      m_minutes(header.minutes)
{
    // The grades are bytes: a count or bound beyond 255 would silently become another scale.
    m_gradeCount = asByte(header.bounds.size(), u"число оценок"_s);
    // The leading 0 makes m_bounds[g] the bound of grade g; gradeBounds() leaves it out again.
    m_bounds.append(0);
    for (int bound : header.bounds)
        m_bounds.append(asByte(bound, u"граница оценки"_s));

    m_inFile = m_test.ReadIntKey(kConf, u"cntV"_s);
    // A static test asks every question in the file, in file order.
    m_toAsk = m_inFile;
    m_dynamic = m_test.ReadKey(kConf, u"TypeTest"_s) == u"Dynamic"_s;
    if (m_dynamic)
        m_toAsk = m_test.ReadIntKey(kConf, u"countView"_s);
    // Either would never reach the last question: the run could not end and its result never be sent.
    if (m_inFile < 1)
        throw UserError(u"В тесте нет вопросов (cntV = %1)"_s.arg(m_inFile));
    // A dynamic countView above cntV would make draw() loop forever once every question had been
    // used. For a static test m_toAsk equals m_inFile, so only the first check can fail.
    if (m_toAsk < 1 || m_toAsk > m_inFile)
        throw UserError(
            u"Динамический тест должен показывать от 1 до %1 вопросов, а не %2 (countView)"_s.arg(m_inFile).arg(
                m_toAsk));

    show(m_dynamic ? draw() : 1);
}

QList<int> TestRun::gradeBounds() const
{
    QList<int> bounds;
    for (qsizetype g = 1; g < m_bounds.size(); ++g)
        bounds.append(m_bounds[g]);
    return bounds;
}

// A number from 1 .. N that has not been asked yet, added to the used list.
int TestRun::draw()
{
    // Retries until it gets a number not drawn before; the constructor's checks keep at least one
    // unused number while questions remain to ask.
    for (;;) {
        const int q = m_random(m_inFile);
        if (q < 1 || q > m_inFile)
            throw UserError(u"Случайное число %1 вне пределов 1..%2"_s.arg(q).arg(m_inFile));
        if (!m_used.contains(q)) {
            m_used.append(q);
            return q;
        }
    }
}

Question TestRun::questionAt(int number) const
{
    return readQuestion(m_test, number);
}

void TestRun::show(int number)
{
    m_question = readQuestion(m_test, number);
}

std::optional<AnswerOutcome> TestRun::answer(const PupilAnswer &pupil)
{
    // Answers that arrive after the last question are ignored.
    if (m_finished)
        return std::nullopt;

    const Question &q = m_question;
    Verdict verdict;
    switch (q.kind) {
    case AnswerKind::Choice:
        verdict = ScoreChoice(q.options, q.rightPositions, pupil.ticked, m_strict);
        break;
    case AnswerKind::Matching:
        verdict = ScoreMatching(q.left, q.right, pupil.rightOrder, m_strict);
        break;
    case AnswerKind::Typed:
        verdict = ScoreTyped(q.stored, q.keywordMode, q.caseSensitive, pupil.typed, m_strict);
        break;
    }
    m_given.append(pupil);
    m_answerRecords.append(results::answerRecord(q.number, verdict.answer));
    m_questionLines.append(results::questionLine(m_ordinal, questionResult(verdict.score)));
    m_sum += verdict.score;
    // m_ordinal is the question's place in this run, while q.number is its place in the file.
    m_answered = m_ordinal;

    // A dynamic test with countView 5 finishes on its fifth answer; a static one finishes when
    // question cntV has been answered.
    m_finished = m_dynamic ? m_ordinal == m_toAsk : q.number == m_inFile;
    if (!m_finished) {
        const int next = m_dynamic ? draw() : q.number + 1;
        ++m_ordinal;
        show(next);
    }
    return AnswerOutcome{verdict.score, m_finished, m_answered, m_toAsk};
}

std::optional<FinalResult> TestRun::finish() const
{
    if (!m_finished)
        return std::nullopt;
    FinalResult r;
    // Averaged over the questions asked, not over those in the file; the constructor ensures
    // m_toAsk is at least 1.
    r.percent = m_sum / m_toAsk;
    const int mark = MarkScale::markOf(gradeBounds(), r.percent);
    // A mark of 0 or less leaves no mark text.
    if (mark > 0)
        r.mark = QString::number(mark);
    r.file = results::ResultFile{r.percent, m_questionLines, m_answerRecords};
    return r;
}

} // namespace client
