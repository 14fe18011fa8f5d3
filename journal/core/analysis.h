// How the class did on a loaded topic, computed from the records as they stand (nothing is stored):
// each question's facility, mean score, discrimination and most common wrong answers, and the marks.
//
// Who counts. Each pupil of the topic counts once, with the later entry of the topic on the date (the
// one the result view shows). The question analysis takes the pupils whose entry has a percentage
// and a whole answer block, grouped by the entry's test file: variants are different tests, so a
// question number means a question of one test file only.
//
// Discrimination D of a question. The n pupils of a test are ranked by their percentage true<i>,
// highest first; equal percentages keep the pupil list's order (by surname). The upper third is the
// first ceil(n/3) pupils of the ranking, the lower third the last ceil(n/3). Then
//   D = (fully right ÷ saw it, among the upper third) − (fully right ÷ saw it, among the lower third),
// from −1 to +1. There is no D when n < 2 (the thirds would be one pupil) or when no pupil of either
// third saw the question (a dynamic test shows each pupil a subset).
#pragma once

#include "journal/core/browser.h"

#include "shared/testdoc.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace journal {

// The score of a question line's result column: the whole number before its "%" when it is from 1
// to 100 ("100% - верно" gives 100); 0 for anything else ("Правильный ответ отсутствует!" included).
int questionScore(const QString &result);

// A mark that counts as a number (bars of the distribution, means of the gradebook): a whole number
// from 1 to 100. Any other text ("зачёт", "Error: not ball") is not.
std::optional<int> numericMark(const QString &mark);

// A wrong answer and how many times it was given.
struct CommonAnswer
{
    QString text;   // as the table shows it: the option, the right column's order, the typed text
    QString answer; // as an answer record holds it after "<q>;", for the test view
    int count = 0;
    friend bool operator==(const CommonAnswer &, const CommonAnswer &) = default;
};

// At most this many wrong answers are kept per question, most often given first.
constexpr int kCommonAnswers = 3;

struct QuestionStats
{
    int question = 0;                        // q: the test's section <№q>
    std::optional<testdoc::AnswerKind> kind; // none when the test file could not be read or names none
    int seen = 0;                            // pupils whose block holds the question
    int fullyRight = 0;
    int scoreSum = 0;
    int upperSeen = 0, upperRight = 0;
    int lowerSeen = 0, lowerRight = 0;
    // Kind 1: the wrong options ticked; other kinds: the whole answers that did not score 100.
    QList<CommonAnswer> wrongAnswers;

    std::optional<double> facility() const;  // fullyRight ÷ seen
    std::optional<double> meanScore() const; // scoreSum ÷ seen, 0 to 100
    std::optional<double> discrimination() const;
    // The marks, from the counts (no rounding at the limits).
    bool nearlyAllRight() const;  // facility ≥ 0.9
    bool nearlyNoneRight() const; // facility ≤ 0.2
    bool negativeDiscrimination() const;
    bool marked() const { return nearlyAllRight() || nearlyNoneRight() || negativeDiscrimination(); }
};

struct TestAnalysis
{
    QString testFile; // nftest<i> of the entries
    QString testPath; // where it should be; empty when the name is unusable
    bool testRead = false;
    int pupils = 0; // n
    int third = 0;  // ceil(n / 3)
    // Every question of the test (1 .. cntV), a dynamic test's unseen ones too; without the test file
    // the questions the blocks name.
    QList<QuestionStats> questions;
};

struct MarkBar
{
    QString mark; // a numeric mark, or empty for the bar of other marks
    int count = 0;
    friend bool operator==(const MarkBar &, const MarkBar &) = default;
};

struct MarkDistribution
{
    // Marks 1 .. the scale's count and every other numeric mark given, in order, then the bar of
    // the marks that are no number.
    QList<MarkBar> bars;
    int pupils = 0;
    int withPercent = 0; // pupils whose entry has a percentage: the mean and median are theirs
    std::optional<double> meanPercent;
    std::optional<double> medianPercent; // the mean of the two middle ones for an even count
};

struct TopicAnalysis
{
    QString klass;
    QString date;
    QString topic;
    QList<TestAnalysis> tests; // most pupils first, then by file name
    MarkDistribution marks;
    QStringList notes; // what was left out and why, one line each
};

// The analysis of the loaded topic, each record read afresh. markCount: the mark scale's count (the
// bars 1 .. markCount are always drawn). Throws UserError when the class folder is gone.
TopicAnalysis analyseTopic(const QString &root, const LoadedTopic &loaded, int markCount);

// The texts of the analysis in the current language, looked up when it is shown or written.
struct AnalysisTexts
{
    QString title;    // "Анализ теста"
    QString question; // column captions
    QString kind;
    QString seen;
    QString facility;
    QString meanScore;
    QString discrimination;
    QString wrongAnswers;
    QString marked;
    QString kindNames[3];
    QString nearlyAll;
    QString nearlyNone;
    QString negative;
    QString testLine; // "Тест: %1, учеников: %2"
    QString marksTitle;
    QString pupilsAxis;
    QString otherMarks;
    QString meanPercent;
    QString median;
    QString markedLegend;
    QString definition;
    QString emptyAnswer;
    QString questionsChart;
    static AnalysisTexts lookUp();
};

// Table texts shared by the window and the reports; "—" where a figure does not exist.
QString percentText(std::optional<double> share); // 0.4286 → "43%"
QString scoreText(std::optional<double> score);   // 41.67 → "42%"
QString signedText(std::optional<double> value);  // 0.5 → "+0.50", -1 → "-1.00", 0 → "0.00"
QString decimalText(std::optional<double> value); // 53.333 → "53.3"
QString kindText(std::optional<testdoc::AnswerKind> kind, const AnalysisTexts &texts);
// "2. Зеркало (3); 4. Магнит (2)"; an empty typed answer as texts.emptyAnswer
QString wrongAnswersText(const QuestionStats &question, const AnalysisTexts &texts);
QString marksText(const QuestionStats &question, const AnalysisTexts &texts);
// "Средний процент: 53.3; медиана: 50"
QString percentSummary(const MarkDistribution &marks, const AnalysisTexts &texts);

// One row of the question table, cells in column order.
QStringList questionRow(const QuestionStats &question, const AnalysisTexts &texts);
QStringList questionHeader(const AnalysisTexts &texts);

} // namespace journal
