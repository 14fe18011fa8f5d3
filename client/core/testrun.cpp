/*
 * Runs one pupil's pass through a test. The constructor checks the mark scale against byte-sized
 * grades, counts the questions and shows the first. Each answer() scores the shown question by its
 * kind, appends its records, adds to the running sum and shows the next question: drawn at random
 * in a dynamic test, taken in file order otherwise. finish() turns the sum into a percentage and
 * mark once the run is over.
 */
#include "client/core/testrun.h"

#include "shared/markscale.h"
#include "shared/testdoc.h"
#include "shared/usererror.h"

#include <QRandomGenerator>

#include <algorithm>
#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

namespace client {
namespace {

// A missing section yields only the number with present false; a reading problem keeps text and
// kind but leaves every answer field empty.
Question readQuestion(const TTest &test, int number)
{
    // The pupil program has always taken any kind but "2" and "3" for a choice; a count or position
    // that is no number leaves the question shown without answers (it counts 0), with the reason.
    const testdoc::QuestionReading how{testdoc::KindSpelling::Digit, testdoc::UnknownKind::AsChoice,
                                       testdoc::BadNumber::Stop, testdoc::LongCount::Refuse};
    testdoc::StoredQuestion stored = testdoc::readQuestion(test, number, how);
    Question q;
    q.number = number;
    q.present = stored.present;
    if (!q.present)
        return q;
    q.text = std::move(stored.text);
    q.kind = *stored.kind;
    if (!stored.problem.isEmpty()) {
        q.readError = stored.problem;
        return q;
    }
    q.options = std::move(stored.options);
    q.rightPositions = std::move(stored.rightPositions);
    q.oneRightOption = stored.rightCountText == u"1"_s;
    q.left = std::move(stored.left);
    q.right = std::move(stored.right);
    q.stored = std::move(stored.expected);
    q.keywordMode = stored.keyWords;
    q.caseSensitive = stored.caseMatters;
    return q;
}

// Throws, naming `what`, instead of letting a value such as 256 wrap to 0.
quint8 asByte(qsizetype value, const QString &what)
{
    if (value < 0 || value > std::numeric_limits<quint8>::max())
        throw UserError(u"Шкала оценок не подходит: %1 %2 вне пределов 0..255"_s.arg(what).arg(value));
    return quint8(value);
}

} // namespace

RandomSource systemRandom()
{
    // bounded(n) gives 0 .. n - 1, so adding 1 yields 1 .. n.
    return [](int n) { return int(QRandomGenerator::global()->bounded(n)) + 1; };
}

RandomSource replayedRandom(QList<int> replay, RandomSource then)
{
    // The position is shared because the lambda is not mutable, so every copy of the source
    // advances the same position. Replayed numbers ignore n, so callers check the range.
    auto next = std::make_shared<qsizetype>(0);
    return [replay = std::move(replay), then = std::move(then), next](int n) {
        return *next < replay.size() ? replay[(*next)++] : then(n);
    };
}

QStringList shuffleRightColumn(QStringList items, const RandomSource &random)
{
    const int n = int(items.size());
    for (int i = 0; i < n; ++i) {
        // j is 0 .. n - 2. For n = 2 the draw gives j = 0: step 0 swaps item 0 with itself and
        // step 1 swaps items 1 and 0, so the pair comes reversed.
        const int j = n > 1 ? random(n - 1) - 1 : 0;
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
    // Entry 0 is a fixed 0 so that grade g sits at index g.
    m_bounds.append(0);
    for (int bound : header.bounds)
        m_bounds.append(asByte(bound, u"граница оценки"_s));

    m_toAsk = testdoc::questionsAsked(m_test, testdoc::AskedCount::Strict);
    m_inFile = testdoc::questionCount(m_test);
    m_dynamic = testdoc::testType(m_test) == testdoc::TestType::Dynamic;

    // This comes last because draw needs m_inFile set above.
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
    // Retries until an unused number comes; one outside 1 .. m_inFile throws. With {3, 5} used,
    // draws of 5 then 2 return 2.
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
    // Entry i of each list belongs to the i-th question asked.
    m_given.append(pupil);
    m_answerRecords.append(results::answerRecord(q.number, verdict.answer));
    m_questionLines.append(results::questionLine(m_ordinal, questionResult(verdict.score)));
    m_sum += verdict.score;
    m_answered = m_ordinal;

    // A dynamic run ends after m_toAsk answers, a file-order run on the file's last question.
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
    // Integer division truncates: a sum of 250 over 3 questions gives 83.
    r.percent = m_sum / m_toAsk;
    const int mark = MarkScale::markOf(gradeBounds(), r.percent);
    if (mark > 0)
        r.mark = QString::number(mark);
    r.file = results::ResultFile{r.percent, m_questionLines, m_answerRecords};
    return r;
}

} // namespace client
