// One pupil's run through a loaded test: which question is shown, judging each answer as it comes,
// the progress the server is told, and the percentage, mark and result file at the end.
#pragma once

#include "client/core/scoring.h"
#include "shared/results.h"
#include "shared/testdoc.h"
#include "shared/ttest.h"
#include "shared/wire.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace client {

// A whole number drawn uniformly from 1 .. n (n >= 1).
using RandomSource = std::function<int(int n)>;
RandomSource systemRandom();

// The right column of a matching question as the window first shows it: for i = 0 .. n - 1 item i
// swaps with item j, j drawn uniformly from 0 .. n - 2 (0 when n is 1). Two pairs always come reversed.
QStringList shuffleRightColumn(QStringList items, const RandomSource &random);

using AnswerKind = testdoc::AnswerKind;

// What the test file says about one question.
struct Question
{
    int number = 0;       // q
    bool present = false; // the test has the section; without it the question has no text and no answers
    QString readError;    // a count or position that is no number; the question is then shown and judged empty
    QStringList text;     // the lines of the HTML page
    AnswerKind kind = AnswerKind::Choice;

    QStringList options;         // in list order
    QList<int> rightPositions;   // 0-based list positions
    bool oneRightOption = false; // the right-answer count is the text "1": the heading asks for one answer

    QStringList left;
    QStringList right; // in the order that pairs it with the left column

    QString stored;             // the expected answer
    bool keywordMode = false;   // key words rather than an exact match
    bool caseSensitive = false; // otherwise the answer field types capitals
};

// The answer inputs as they stand when the pupil answers or the time runs out. An untouched question
// is the empty answer: nothing ticked, or an empty typed text.
struct PupilAnswer
{
    QList<int> ticked;      // choice: ticked list positions
    QStringList rightOrder; // matching: the right column from top to bottom
    QString typed;          // typed answer, exactly as in the field
    friend bool operator==(const PupilAnswer &, const PupilAnswer &) = default;
};

struct AnswerOutcome
{
    int score = 0;
    bool finished = false;
    int answered = 0; // the progress to send: answered of total
    int total = 0;
};

struct FinalResult
{
    int percent = 0;          // running sum ÷ questions asked, truncated
    QString mark;             // decimal grade, empty when the scale gives none
    results::ResultFile file; // ready for results::writeResultFile
};

class TestRun
{
public:
    // Starts the run on question 1, or on a drawn question in a "Dynamic" test. Throws UserError when the
    // test has no questions, a dynamic test asks for none or for more than it holds, or the mark scale
    // does not fit the pupil program's byte-sized grades.
    TestRun(const TTest &test, const wire::TestHeader &header, RandomSource random = systemRandom());

    int questionsInFile() const { return m_inFile; } // N, cntV
    int questionsToAsk() const { return m_toAsk; }   // A: N, or countView in a dynamic test
    bool isDynamic() const { return m_dynamic; }
    int currentQuestion() const { return m_question.number; } // q
    int ordinal() const { return m_ordinal; }                 // k, the heading's number
    int answered() const { return m_answered; }
    int runningSum() const { return m_sum; }
    const QList<int> &usedQuestions() const { return m_used; } // dynamic: the questions drawn so far
    const Question &question() const { return m_question; }
    // Question `number` of the test file as it would be shown; `present` is false when the test lacks it.
    Question questionAt(int number) const;
    bool isFinished() const { return m_finished; }

    int gradeCount() const { return m_gradeCount; }
    QList<int> gradeBounds() const; // bounds of grades 1 .. gradeCount
    bool strict() const { return m_strict; }
    const QString &title() const { return m_title; }
    int minutes() const { return m_minutes; }

    // Judges the shown question, records it and moves on to the next question or finishes.
    // nullopt, with nothing changed, once the run has finished.
    std::optional<AnswerOutcome> answer(const PupilAnswer &pupil);

    // The pupil's inputs, one for each question answered, in the order answered: replayed into a new run
    // of the same test, they give the same run again.
    const QList<PupilAnswer> &givenAnswers() const { return m_given; }

    const QStringList &questionLines() const { return m_questionLines; }
    const QStringList &answerRecords() const { return m_answerRecords; }

    // The result once the last question is answered; nullopt before.
    std::optional<FinalResult> finish() const;

private:
    int draw();
    void show(int number);

    TTest m_test;
    RandomSource m_random;
    quint8 m_gradeCount = 0;
    QList<quint8> m_bounds; // entry 0 is 0, entries 1 .. grade count from the header
    bool m_strict = false;
    QString m_title;
    int m_minutes = 0;

    int m_inFile = 0;
    int m_toAsk = 0;
    bool m_dynamic = false;
    QList<int> m_used;
    Question m_question;
    int m_ordinal = 1;
    int m_answered = 0;
    int m_sum = 0;
    bool m_finished = false;
    QStringList m_questionLines;
    QStringList m_answerRecords;
    QList<PupilAnswer> m_given;
};

// A random source that gives the numbers of `replay` first, then those of `then`: a dynamic test drawn
// again in the order it was drawn before.
RandomSource replayedRandom(QList<int> replay, RandomSource then);

} // namespace client
