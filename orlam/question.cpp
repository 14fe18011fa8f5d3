/*
 * Turns a stored test question into what the viewer shows. readQuestion copies testdoc's reading
 * into a Question, parseMode separates a result view from a plain one, and answerTable picks the
 * table builder for the question's kind. Each builder fills headers and rows from the right
 * answers and, when a pupil's answer is given, adds a column holding it and flags rows where it
 * differs. Pupil answers arrive as items separated by ";".
 */
#include "question.h"

#include "shared/lang.h"
#include "shared/testdoc.h"

#include <algorithm>

namespace orlam {
namespace {

// Items each followed by ";". A piece after the last ";" is kept as well: a caller may have cut the
// answer short, and what is left of it is still worth showing.
QStringList splitItems(const QString &answer)
{
    // An empty answer splits to one empty item, which is dropped, giving no items; "a;b;" gives a
    // and b, and "a;b" keeps b too.
    QStringList items = answer.split(u';');
    if (items.last().isEmpty())
        items.removeLast();
    return items;
}

// "2. Лондон" -> "Лондон": the list position the editor writes in front of each option.
QString withoutPosition(const QString &option)
{
    qsizetype i = 0;
    while (i < option.size() && option[i].isDigit())
        ++i;
    // Needs at least one digit and then ". ": "12. Рим" gives "Рим", while "12.Рим" and ". Рим"
    // stay as they are.
    if (i > 0 && option.mid(i, 2) == QStringLiteral(". "))
        return option.mid(i + 2);
    return option;
}

QString cell(const QStringList &items, qsizetype i)
{
    // Positions past the end read as empty, so shorter columns pad with blank cells.
    return i < items.size() ? items[i] : QString();
}

AnswerTable choiceTable(const Question &q, const std::optional<QString> &pupilAnswer)
{
    AnswerTable table;
    table.headers = {LangText(QStringLiteral("orlamOption"), QStringLiteral("Вариант ответа")),
                     LangText(QStringLiteral("orlamRightColumn"), QStringLiteral("Правильный"))};
    const QString rightMark = LangText(QStringLiteral("orlamRightMark"), QStringLiteral("верный"));

    // One verdict and one tick flag per option; rightOption has the same size, since readQuestion
    // sizes it from the options.
    QStringList verdicts(q.options.size());
    QList<bool> ticked(q.options.size(), false);
    QList<AnswerRow> unmatched;
    if (pupilAnswer) {
        table.headers << LangText(QStringLiteral("orlamPupil"), QStringLiteral("Ответ ученика"));
        for (const QString &item : splitItems(*pupilAnswer)) {
            // An item is "<option> - <verdict>", split at the last " - " so an option containing "
            // - " stays whole: "2. Лондон - верно" gives "2. Лондон" and "верно".
            const qsizetype sep = item.lastIndexOf(QStringLiteral(" - "));
            qsizetype found = -1;
            if (sep >= 0) {
                const QString text = item.left(sep);
                // The first option not yet ticked that equals the text, with or without its
                // position, so two items with the same text tick two equal options rather than one
                // twice.
                for (qsizetype j = 0; j < q.options.size() && found < 0; ++j)
                    if (!ticked[j] && (q.options[j] == text || withoutPosition(q.options[j]) == text))
                        found = j;
            }
            if (found < 0) {
                // Not one of the options (the "no answer" note, or an option changed since): shown as it stands.
                unmatched.append(AnswerRow{{QString(), QString(), item}, false, false});
                continue;
            }
            ticked[found] = true;
            // Skips the three characters of " - ".
            verdicts[found] = item.mid(sep + 3);
        }
    }
    for (qsizetype i = 0; i < q.options.size(); ++i) {
        AnswerRow row{{q.options[i], q.rightOption[i] ? rightMark : QString()}, q.rightOption[i], false};
        if (pupilAnswer) {
            row.cells << verdicts[i];
            // Only a wrong option the pupil ticked is a mismatch; a right option left unticked is
            // not flagged.
            row.mismatch = ticked[i] && !q.rightOption[i];
        }
        table.rows.append(row);
    }
    // Unmatched items follow all options, in the order the pupil's answer gave them.
    table.rows.append(unmatched);
    return table;
}

AnswerTable matchingTable(const Question &q, const std::optional<QString> &pupilAnswer)
{
    AnswerTable table;
    table.headers = {LangText(QStringLiteral("orlamLeftColumn"), QStringLiteral("Левый столбец")),
                     LangText(QStringLiteral("orlamRightPartner"), QStringLiteral("Правый столбец"))};
    const QStringList pupil = pupilAnswer ? splitItems(*pupilAnswer) : QStringList();
    if (pupilAnswer)
        table.headers << LangText(QStringLiteral("orlamPupil"), QStringLiteral("Ответ ученика"));
    // Rows run to the longest of the three lists: with three left, three right and two pupil items
    // the third row has an empty pupil cell, which differs from its partner and so is a mismatch.
    const qsizetype count = std::max({q.left.size(), q.right.size(), pupil.size()});
    for (qsizetype i = 0; i < count; ++i) {
        AnswerRow row{{cell(q.left, i), cell(q.right, i)}, false, false};
        if (pupilAnswer) {
            row.cells << cell(pupil, i);
            // The pupil program counts a place right only when the item is exactly the stored partner.
            row.mismatch = cell(pupil, i) != cell(q.right, i);
        }
        table.rows.append(row);
    }
    return table;
}

AnswerTable typedTable(const Question &q, const std::optional<QString> &pupilAnswer)
{
    AnswerTable table;
    table.headers = {LangText(QStringLiteral("orlamRight"), QStringLiteral("Правильный ответ"))};
    // A single row marked right; the pupil's text goes in whole, not split at ";".
    AnswerRow row{{q.expected}, true, false};
    if (pupilAnswer) {
        table.headers << LangText(QStringLiteral("orlamPupil"), QStringLiteral("Ответ ученика"));
        row.cells << *pupilAnswer;
    }
    table.rows.append(row);
    return table;
}

} // namespace

Question readQuestion(const TTest &test, int number)
{
    // Blanks around the kind are dropped; any kind but 1, 2 and 3 is shown as unknown, without answers.
    const testdoc::QuestionReading how{testdoc::KindSpelling::TrimmedDigit, testdoc::UnknownKind::Keep,
                                       testdoc::BadNumber::Refuse, testdoc::LongCount::Clamp};
    testdoc::StoredQuestion stored = testdoc::readQuestion(test, number, how);
    Question q;
    q.page = std::move(stored.text);
    q.kindValue = stored.kindText.trimmed();
    q.kind = stored.kind;
    q.options = std::move(stored.options);
    q.rightOption = QList<bool>(q.options.size(), false);
    // Positions outside the option list are ignored, so rightOption always has one flag per
    // option.
    for (const int position : std::as_const(stored.rightPositions))
        if (position >= 0 && position < q.rightOption.size())
            q.rightOption[position] = true;
    q.left = std::move(stored.left);
    q.right = std::move(stored.right);
    q.expected = std::move(stored.expected);
    q.keyWords = stored.keyWords;
    q.caseMatters = stored.caseMatters;
    return q;
}

ViewMode parseMode(const QString &mode)
{
    static const QString result = QStringLiteral("result#");
    // "result#3 - верно;" gives a result view with answer "3 - верно;"; anything else, "view#"
    // included, gives a plain view with an empty answer.
    if (mode.startsWith(result))
        return ViewMode{true, mode.mid(result.size())};
    return ViewMode{};
}

AnswerTable answerTable(const Question &question, const std::optional<QString> &pupilAnswer)
{
    // A question of unknown kind gets a table with no headers and no rows.
    if (!question.kind)
        return {};
    switch (*question.kind) {
    case AnswerKind::Choice:
        return choiceTable(question, pupilAnswer);
    case AnswerKind::Matching:
        return matchingTable(question, pupilAnswer);
    case AnswerKind::Typed:
        return typedTable(question, pupilAnswer);
    }
    // Reached only for a value outside the three kinds handled above.
    return {};
}

} // namespace orlam
