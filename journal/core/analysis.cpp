/*
 * Builds the per-question analysis of one class's topic on one date. analyseTopic reads each
 * pupil's record once, takes the last entry of the topic, and groups the pupils by the test file
 * they took. Each group's test is opened once by openTest to get its answer keys and block length,
 * and each pupil's whole answer block becomes an Attempt. analyse turns a group's attempts into
 * QuestionStats: facility, mean score, upper-minus-lower-third discrimination and the most common
 * wrong answers. The pupils' marks and percentages go to distribution for the mark chart, and the
 * remaining functions format these figures as table text in the column order questionHeader sets.
 */
#include "journal/core/analysis.h"

#include "journal/core/report.h"
#include "journal/core/testview.h"

#include "shared/lang.h"
#include "shared/record.h"
#include "shared/testdoc.h"
#include "shared/testfile.h"
#include "shared/usererror.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <map>
#include <numeric>
#include <set>

namespace journal {
namespace {

// Shown in place of any figure that cannot be computed, such as the share for a question nobody
// saw.
const QString kNone = QStringLiteral("—");
// Upper bound on the questions a test may declare; openTest turns a larger count into a note.
constexpr int kMaxQuestions = 10000;
// The built-in verdict of a wrong option: what tells a wrong tick when the option is not in the test.
const QString kWrongVerdict = QStringLiteral("неправильно");

// One question as a pupil answered it.
struct Answer
{
    // Question number from the answer record; analyseTopic accepts only numbers of 1 or more.
    int question = 0;
    // 0 to 100 from questionScore; only 100 counts as fully right.
    int score = 0;
    QString answer;
};

struct Attempt
{
    // The whole-test percentage that ranks the pupil into the thirds.
    int percent = 0;
    QList<Answer> answers;
};

// What the analysis needs of a question of the test.
struct QuestionKey
{
    std::optional<testdoc::AnswerKind> kind = testdoc::AnswerKind::Choice;
    QStringList options;  // Otv1 .. Otv<cntO>
    QList<int> rightOnes; // tOtv1 .. tOtv<cntTO>, positions from 0
};

struct TestGroup
{
    TestAnalysis analysis;
    int questionCount = -1; // from the test; -1: the block's own length tells it
    // Keyed by question number. Empty when the test was not read, and in that case analyseTopic
    // accepts every answered question.
    std::map<int, QuestionKey> keys;
    // One per pupil whose answer block was whole, in the class list's order.
    QList<Attempt> attempts;
};

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The analysis takes a kind it does not know for none, and a count or position that is no number
// ends the question's answers there: the verdicts written in the answers tell right from wrong.
QuestionKey readKey(const TTest &test, int question)
{
    const testdoc::QuestionReading how{testdoc::KindSpelling::TrimmedNumber, testdoc::UnknownKind::Keep,
                                       testdoc::BadNumber::Stop, testdoc::LongCount::Clamp};
    const testdoc::StoredQuestion stored = testdoc::readQuestion(test, question, how);
    QuestionKey key;
    key.kind = stored.kind;
    if (stored.kind == testdoc::AnswerKind::Choice) {
        key.options = stored.options;
        key.rightOnes = stored.rightPositions;
    }
    return key;
}

// Reads the entry's test once for the group: where it is, its questions and how many a block holds.
void openTest(TestGroup &group, const QString &root, QStringList &notes)
{
    // testPath is set before the file check, so the note names where the test was looked for.
    TestAnalysis &a = group.analysis;
    try {
        a.testPath = results::testPath(root, a.testFile);
        if (!QFileInfo(a.testPath).isFile()) {
            notes.append(LangText(QStringLiteral("anNoTestFile"),
                                  QStringLiteral("Файл теста не найден, вопросы видны только по ответам: %1"))
                             .arg(native(a.testPath)));
            // The group keeps questionCount -1 and no keys, and testRead stays false.
            return;
        }
        const TTest test = testfile::load(a.testPath);
        group.questionCount = results::blockQuestionCount(test);
        const int questions = testdoc::questionCount(test);
        // A count no editor writes would only make the table endless.
        if (questions > kMaxQuestions)
            throw UserError(LangText(QStringLiteral("anTooManyQuestions"),
                                     QStringLiteral("В тесте %1 указано вопросов: %2, разобрать можно не больше %3"))
                                .arg(native(a.testPath))
                                .arg(questions)
                                .arg(kMaxQuestions));
        for (int q = 1; q <= questions; ++q)
            group.keys[q] = readKey(test, q);
        // Set only after every key was read, so a failure part-way leaves testRead false.
        a.testRead = true;
    } catch (const UserError &e) {
        // Whatever was read before the error is dropped, so the group falls back to the answers
        // alone.
        group.questionCount = -1;
        group.keys.clear();
        notes.append(e.message());
    }
}

// Counts one more of a wrong answer, matched on its display text. A text not met before is
// appended with count 1, and the full answer it came from is stored beside it.
void countWrongAnswer(QList<CommonAnswer> &answers, const QString &text, const QString &answer)
{
    for (CommonAnswer &a : answers)
        if (a.text == text) {
            ++a.count;
            return;
        }
    answers.append({text, answer, 1});
}

// The wrong options a choice answer ticked: by the test's right positions when the option is in the
// test, else by the verdict written after it (the pupil's language may have another word).
void countWrongOptions(QList<CommonAnswer> &answers, const QuestionKey &key, const QString &answer)
{
    for (const QString &item : itemsBefore(answer, u';')) {
        // The last " - " splits option from verdict, so an option that itself holds " - " stays
        // whole.
        const qsizetype verdictAt = item.lastIndexOf(QStringLiteral(" - "));
        if (verdictAt < 0)
            continue; // "Ответ отсутствует!"
        const QString option = item.left(verdictAt);
        const qsizetype position = key.options.indexOf(option);
        // Example: with options Paris and Rome and rightOnes {0}, the item "Rome - неправильно"
        // finds Rome at position 1, which is not a right one, so it is counted. An option missing
        // from the test is judged by its verdict word alone.
        const bool wrong =
            position >= 0 ? !key.rightOnes.contains(int(position)) : item.mid(verdictAt + 3) == kWrongVerdict;
        if (wrong)
            countWrongAnswer(answers, option, item + u';');
    }
}

TestAnalysis analyse(TestGroup &group)
{
    TestAnalysis a = group.analysis;
    const QList<Attempt> &attempts = group.attempts;
    a.pupils = int(attempts.size());
    // A third rounded up: 7 pupils give 3, 2 give 1, 1 gives 1.
    a.third = (a.pupils + 2) / 3;

    // Ranked by percentage, equal ones in list order; the thirds only when they do not overlap.
    QList<int> ranking(attempts.size());
    // The ranking holds indices into attempts, so the thirds are sets of pupil positions, and ties
    // keep the class list's order.
    std::iota(ranking.begin(), ranking.end(), 0);
    std::stable_sort(ranking.begin(), ranking.end(),
                     [&](int x, int y) { return attempts[x].percent > attempts[y].percent; });
    std::set<int> upper, lower;
    // With one pupil the top and bottom thirds would be the same pupil, so none are formed. From 2
    // pupils up, a third rounded up never exceeds half: 4 pupils give the first two as upper and
    // the last two as lower.
    if (a.pupils >= 2)
        for (int i = 0; i < a.third; ++i) {
            upper.insert(ranking[i]);
            lower.insert(ranking[a.pupils - 1 - i]);
        }

    std::map<int, QuestionStats> stats;
    // Every question of the test gets a row, so a question nobody answered still shows, with seen
    // 0 and no figures.
    for (const auto &[q, key] : group.keys) {
        stats[q].question = q;
        stats[q].kind = key.kind;
    }
    for (int p = 0; p < attempts.size(); ++p) {
        for (const Answer &answer : attempts[p].answers) {
            // A question without a key, as when the test was unread, gets its row here.
            QuestionStats &s = stats[answer.question];
            s.question = answer.question;
            // Partial credit adds to the mean score but not to the fully-right count.
            const bool right = answer.score == 100;
            ++s.seen;
            s.scoreSum += answer.score;
            s.fullyRight += right;
            if (upper.count(p)) {
                ++s.upperSeen;
                s.upperRight += right;
            }
            if (lower.count(p)) {
                ++s.lowerSeen;
                s.lowerRight += right;
            }
            if (right)
                continue;
            const auto key = group.keys.find(answer.question);
            // Choice answers with a key are counted per ticked wrong option. Matching answers are
            // counted whole, by their items joined with "; ". Any other kind, and a choice
            // question without a key, is counted by the raw answer.
            if (s.kind == testdoc::AnswerKind::Choice && key != group.keys.end())
                countWrongOptions(s.wrongAnswers, key->second, answer.answer);
            else if (s.kind == testdoc::AnswerKind::Matching)
                countWrongAnswer(s.wrongAnswers, itemsBefore(answer.answer, u';').join(QStringLiteral("; ")),
                                 answer.answer);
            else
                countWrongAnswer(s.wrongAnswers, answer.answer, answer.answer);
        }
    }
    for (auto &[q, s] : stats) {
        // Most frequent first, with ties kept in the order first met; then only kCommonAnswers are
        // kept.
        std::stable_sort(s.wrongAnswers.begin(), s.wrongAnswers.end(),
                         [](const CommonAnswer &x, const CommonAnswer &y) { return x.count > y.count; });
        if (s.wrongAnswers.size() > kCommonAnswers)
            s.wrongAnswers.resize(kCommonAnswers);
        // The map is ordered by question number, so rows come out ascending.
        a.questions.append(s);
    }
    return a;
}

MarkDistribution distribution(const QStringList &marks, QList<int> percents, int markCount)
{
    MarkDistribution d;
    d.pupils = int(marks.size());
    std::map<int, int> numeric;
    // Bars for 1 to markCount exist even when empty, so the chart shows the whole scale; markCount
    // is clamped to 0 … 100 first.
    for (int mark = 1; mark <= std::clamp(markCount, 0, 100); ++mark)
        numeric[mark] = 0;
    int other = 0;
    for (const QString &mark : marks) {
        // A numeric mark above markCount still gets its own bar, inserted in order. Every mark
        // that numericMark rejects goes to a single bar with an empty label.
        if (const std::optional<int> n = numericMark(mark))
            ++numeric[*n];
        else
            ++other;
    }
    for (const auto &[mark, count] : numeric)
        d.bars.append({QString::number(mark), count});
    if (other > 0)
        d.bars.append({QString(), other});

    d.withPercent = int(percents.size());
    if (!percents.isEmpty()) {
        // percents is taken by value because it is sorted here for the median.
        std::sort(percents.begin(), percents.end());
        double sum = 0;
        for (int p : percents)
            sum += p;
        d.meanPercent = sum / percents.size();
        // Median of the sorted list: [60, 70, 80, 90] gives middle 2 and (70 + 80) / 2 = 75; with
        // an odd count it is the middle value itself.
        const qsizetype middle = percents.size() / 2;
        d.medianPercent = percents.size() % 2 ? percents[middle] : (percents[middle - 1] + percents[middle]) / 2.0;
    }
    return d;
}

} // namespace

// Reads the number before the first '%'. "75%" gives 75. No '%', a non-number, or a value outside
// 1 … 100 gives 0, the same as a wrong answer.
int questionScore(const QString &result)
{
    const qsizetype percent = result.indexOf(u'%');
    if (percent < 0)
        return 0;
    const std::optional<int> score = results::wholeNumber(result.left(percent));
    return score && *score >= 1 && *score <= 100 ? *score : 0;
}

// Only whole numbers from 1 to 100 count as numeric marks; distribution puts everything else in
// the "other" bar.
std::optional<int> numericMark(const QString &mark)
{
    const std::optional<int> n = results::wholeNumber(mark);
    if (!n || *n < 1 || *n > 100)
        return std::nullopt;
    return n;
}

// Share of those who saw the question that got all of it right; none when nobody saw it.
std::optional<double> QuestionStats::facility() const
{
    return seen > 0 ? std::optional<double>(double(fullyRight) / seen) : std::nullopt;
}

std::optional<double> QuestionStats::meanScore() const
{
    return seen > 0 ? std::optional<double>(double(scoreSum) / seen) : std::nullopt;
}

// The upper third's share right minus the lower third's: 3 of 3 against 1 of 3 gives 1 − 0.33 =
// 0.67. None when either third never saw the question.
std::optional<double> QuestionStats::discrimination() const
{
    if (upperSeen == 0 || lowerSeen == 0)
        return std::nullopt;
    return double(upperRight) / upperSeen - double(lowerRight) / lowerSeen;
}

bool QuestionStats::nearlyAllRight() const
{
    // At least 90 % fully right, in whole numbers so no rounding enters: 9 of 10 is marked, 8 of
    // 10 is not.
    return seen > 0 && fullyRight * 10 >= seen * 9;
}

bool QuestionStats::nearlyNoneRight() const
{
    // At most 20 % fully right: 2 of 10 is marked, 3 of 10 is not.
    return seen > 0 && fullyRight * 5 <= seen;
}

bool QuestionStats::negativeDiscrimination() const
{
    // The two shares are compared cross-multiplied, so nothing is divided; equal shares are not
    // marked.
    return upperSeen > 0 && lowerSeen > 0 && upperRight * lowerSeen < lowerRight * upperSeen;
}

TopicAnalysis analyseTopic(const QString &root, const LoadedTopic &loaded, int markCount)
{
    // Without the class folder no record can be read, so the whole analysis fails with a
    // UserError.
    if (!QFileInfo(loaded.classFolder).isDir())
        throw UserError(LangText(QStringLiteral("msgNoClassFolder"), QStringLiteral("Папка класса не найдена: %1"))
                            .arg(native(loaded.classFolder)));
    TopicAnalysis out{loaded.klass, loaded.date, loaded.topic, {}, {}, {}};

    QStringList files; // each pupil once, in the list's order
    // A pupil listed on several rows is read only once.
    for (const PupilRow &row : inListOrder(loaded.rows))
        if (!files.contains(row.recordFile))
            files.append(row.recordFile);

    QStringList marks;
    QList<int> percents;
    QList<TestGroup> groups;
    for (const QString &file : std::as_const(files)) {
        const results::PupilName name = results::splitRecordName(file);
        const QString pupil = name.surname + u' ' + name.firstName;
        // Notes a problem under the pupil's name. In the answer loop below it drops only that one
        // answer; elsewhere the whole pupil is skipped by the continue that follows.
        const auto leaveOut = [&](const QString &why) { out.notes.append(pupil + QStringLiteral(": ") + why); };
        results::Record record;
        try {
            record = results::Record::read(loaded.classFolder + u'/' + file);
        } catch (const UserError &e) {
            leaveOut(e.message());
            continue;
        }
        const QList<results::Entry> entries = record.entriesOfTopic(loaded.date, loaded.topic);
        if (entries.isEmpty()) {
            leaveOut(LangText(QStringLiteral("anNoEntryNow"), QStringLiteral("в записи больше нет этой темы")));
            continue;
        }
        // When a pupil has several entries for the topic, the last one is analysed.
        const results::Entry &entry = entries.last();
        // The mark is taken before the percentage checks, so the mark chart counts every pupil
        // with an entry, including those left out below.
        marks.append(entry.mark.value_or(kNoMark));
        if (!entry.percent) {
            leaveOut(LangText(QStringLiteral("msgNoResult"),
                              QStringLiteral("Тест записан без результата: процентов и ответов нет")));
            continue;
        }
        const std::optional<int> percent = results::percentage(*entry.percent);
        if (!percent) {
            leaveOut(LangText(QStringLiteral("msgBadPercent"),
                              QStringLiteral("Процент \"%1\" не является числом от 0 до 100"))
                         .arg(*entry.percent));
            continue;
        }
        percents.append(*percent);

        const QString testFile = entry.testFile.value_or(QString());
        // Pupils are grouped by test file; entries without one share a group with an empty name.
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const TestGroup &g) { return g.analysis.testFile == testFile; });
        if (group == groups.end()) {
            groups.append(TestGroup{});
            group = groups.end() - 1;
            group->analysis.testFile = testFile;
            // Each test file is opened once, when its first pupil is met.
            openTest(*group, root, out.notes);
        }

        // The entry's own topic and variant name the block, falling back to the analysed topic and
        // kNoVariant.
        const QString header =
            results::blockHeader(loaded.date, entry.topic.value_or(loaded.topic), entry.variant.value_or(kNoVariant));
        // The expected block length is passed only when the test gave one; otherwise the block's
        // own length decides.
        const results::BlockReading reading = record.readBlock(
            header, group->questionCount >= 0 ? std::optional<int>(group->questionCount) : std::nullopt,
            results::BlockSearch::LastContaining);
        // A partial attempt would count its unanswered questions as wrong: the pupil is left out, and named.
        const std::optional<results::ResultBlock> block = reading.whole();
        if (!block) {
            leaveOut(!reading.found
                         ? LangText(QStringLiteral("anNoBlock"), QStringLiteral("ответов нет в записи"))
                         : LangText(QStringLiteral("anShortBlock"), QStringLiteral("ответы записаны не полностью")));
            continue;
        }
        const int n = reading.questionCount;
        Attempt attempt{*percent, {}};
        for (int i = 0; i < n; ++i) {
            const std::optional<results::AnswerCells> cells = results::splitAnswerRecord(block->answerRecords[i]);
            if (!cells) {
                leaveOut(
                    LangText(QStringLiteral("anBadRecord"), QStringLiteral("в записи ответа нет номера вопроса: %1"))
                        .arg(block->answerRecords[i]));
                continue;
            }
            // When the test could not be read, every question number is accepted, since there are
            // no keys to check against.
            const bool inTest = !group->analysis.testRead || group->keys.count(cells->question);
            const bool again = std::any_of(attempt.answers.cbegin(), attempt.answers.cend(),
                                           [&](const Answer &a) { return a.question == cells->question; });
            // Each rejected answer is noted by itself, and the pupil's other answers are kept.
            if (!inTest || again || cells->question < 1) {
                leaveOut(LangText(QStringLiteral("anStrayQuestion"),
                                  QStringLiteral("ответ на вопрос №%1 не учтён: его нет в тесте или он повторён"))
                             .arg(cells->question));
                continue;
            }
            attempt.answers.append({cells->question,
                                    questionScore(results::splitQuestionLine(block->questionLines[i]).result),
                                    cells->answer});
        }
        // Appended even when some of its answers were skipped above.
        group->attempts.append(attempt);
    }

    for (TestGroup &group : groups)
        out.tests.append(analyse(group));
    // Tests taken by more pupils come first; equal counts are ordered by file name.
    std::stable_sort(out.tests.begin(), out.tests.end(), [](const TestAnalysis &x, const TestAnalysis &y) {
        return x.pupils != y.pupils ? x.pupils > y.pupils : x.testFile < y.testFile;
    });
    // Marks include pupils left out of the question figures, while percents hold only those with a
    // valid percentage.
    out.marks = distribution(marks, percents, markCount);
    return out;
}

// Each label is looked up by its language key, with a Russian default text.
AnalysisTexts AnalysisTexts::lookUp()
{
    AnalysisTexts t;
    t.title = LangText(QStringLiteral("anTitle"), QStringLiteral("Анализ теста"));
    t.question = LangText(QStringLiteral("anQuestion"), QStringLiteral("Вопрос"));
    t.kind = LangText(QStringLiteral("anKind"), QStringLiteral("Тип"));
    t.seen = LangText(QStringLiteral("anSeen"), QStringLiteral("Видели"));
    t.facility = LangText(QStringLiteral("anFacility"), QStringLiteral("Доля верных"));
    t.meanScore = LangText(QStringLiteral("anMeanScore"), QStringLiteral("Средний балл"));
    t.discrimination = LangText(QStringLiteral("anDiscrimination"), QStringLiteral("Различение"));
    t.wrongAnswers = LangText(QStringLiteral("anWrongAnswers"), QStringLiteral("Частые ошибки"));
    t.marked = LangText(QStringLiteral("anMarked"), QStringLiteral("Отметка"));
    t.kindNames[0] = LangText(QStringLiteral("anKind1"), QStringLiteral("выбор"));
    t.kindNames[1] = LangText(QStringLiteral("anKind2"), QStringLiteral("соотношение"));
    t.kindNames[2] = LangText(QStringLiteral("anKind3"), QStringLiteral("ввод"));
    t.nearlyAll = LangText(QStringLiteral("anNearlyAll"), QStringLiteral("почти все верно"));
    t.nearlyNone = LangText(QStringLiteral("anNearlyNone"), QStringLiteral("почти никто"));
    t.negative = LangText(QStringLiteral("anNegative"), QStringLiteral("слабые лучше"));
    t.testLine = LangText(QStringLiteral("anTestLine"), QStringLiteral("Тест: %1, учеников: %2"));
    t.marksTitle = LangText(QStringLiteral("anMarksTitle"), QStringLiteral("Распределение оценок"));
    t.pupilsAxis = LangText(QStringLiteral("anPupilsAxis"), QStringLiteral("Учеников"));
    t.otherMarks = LangText(QStringLiteral("anOtherMarks"), QStringLiteral("Другие"));
    t.meanPercent = LangText(QStringLiteral("anMeanPercent"), QStringLiteral("Средний процент"));
    t.median = LangText(QStringLiteral("anMedian"), QStringLiteral("медиана"));
    t.markedLegend = LangText(QStringLiteral("anMarkedLegend"), QStringLiteral("* отмеченный вопрос"));
    t.definition = LangText(QStringLiteral("anDefinition"),
                            QStringLiteral("Различение: доля верных ответов в сильной трети класса минус доля в "
                                           "слабой трети (трети по общему проценту теста)"));
    t.emptyAnswer = LangText(QStringLiteral("anEmptyAnswer"), QStringLiteral("(пусто)"));
    t.questionsChart = LangText(QStringLiteral("anQuestionsChart"), QStringLiteral("Вопросы теста"));
    return t;
}

QString percentText(std::optional<double> share)
{
    // A share from 0 to 1 as a whole percentage: 0.666 gives "67%".
    return share ? QString::number(qRound(*share * 100)) + u'%' : kNone;
}

QString scoreText(std::optional<double> score)
{
    // A score already in percent: 66.6 gives "67%".
    return score ? QString::number(qRound(*score)) + u'%' : kNone;
}

QString signedText(std::optional<double> value)
{
    if (!value)
        return kNone;
    // Two decimals with an explicit sign: -0.333 gives "-0.33". Anything that rounds to "0.00" is
    // shown unsigned, so -0.001 never appears as "-0.00".
    const QString text = QString::number(std::abs(*value), 'f', 2);
    if (text == u"0.00")
        return text;
    return (*value > 0 ? u'+' : u'-') + text;
}

QString decimalText(std::optional<double> value)
{
    if (!value)
        return kNone;
    // One decimal with a trailing ".0" dropped: 75.0 gives "75", while 72.5 stays "72.5".
    QString text = QString::number(*value, 'f', 1);
    if (text.endsWith(QStringLiteral(".0")))
        text.chop(2);
    return text;
}

QString kindText(std::optional<testdoc::AnswerKind> kind, const AnalysisTexts &texts)
{
    // kindNames holds three names, indexed by the kind's value minus one.
    return kind ? texts.kindNames[int(*kind) - 1] : kNone;
}

QString wrongAnswersText(const QuestionStats &question, const AnalysisTexts &texts)
{
    // Each common wrong answer as "text (count)", joined with "; "; an empty answer is shown as
    // texts.emptyAnswer.
    QStringList parts;
    for (const CommonAnswer &a : question.wrongAnswers)
        parts.append(QStringLiteral("%1 (%2)").arg(a.text.isEmpty() ? texts.emptyAnswer : a.text).arg(a.count));
    return parts.join(QStringLiteral("; "));
}

QString marksText(const QuestionStats &question, const AnalysisTexts &texts)
{
    // Up to three flags joined with ", "; empty when none applies.
    QStringList marks;
    if (question.nearlyAllRight())
        marks.append(texts.nearlyAll);
    if (question.nearlyNoneRight())
        marks.append(texts.nearlyNone);
    if (question.negativeDiscrimination())
        marks.append(texts.negative);
    return marks.join(QStringLiteral(", "));
}

QString percentSummary(const MarkDistribution &marks, const AnalysisTexts &texts)
{
    return QStringLiteral("%1: %2; %3: %4")
        .arg(texts.meanPercent, decimalText(marks.meanPercent), texts.median, decimalText(marks.medianPercent));
}

QStringList questionHeader(const AnalysisTexts &texts)
{
    // The column order must match questionRow cell by cell.
    return {texts.question,  texts.kind,           texts.seen,         texts.facility,
            texts.meanScore, texts.discrimination, texts.wrongAnswers, texts.marked};
}

QStringList questionRow(const QuestionStats &question, const AnalysisTexts &texts)
{
    return {QString::number(question.question), kindText(question.kind, texts),  QString::number(question.seen),
            percentText(question.facility()),   scoreText(question.meanScore()), signedText(question.discrimination()),
            wrongAnswersText(question, texts),  marksText(question, texts)};
}

} // namespace journal
