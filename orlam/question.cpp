#include "question.h"

#include "shared/lang.h"
#include "shared/testfile.h"

#include <algorithm>

namespace orlam {
namespace {

// A count from the file can name no more keys than the document has lines; a larger one would only
// make the viewer read empty keys for a long time.
int boundedCount(const TTest &test, const QString &section, const QString &key)
{
    const qint32 value = test.ReadIntKey(section, key);
    return int(std::clamp<qsizetype>(value, 0, test.Lines.size()));
}

// Items each followed by ";". A piece after the last ";" is kept as well: a caller may have cut the
// answer short, and what is left of it is still worth showing.
QStringList splitItems(const QString &answer)
{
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
    if (i > 0 && option.mid(i, 2) == QStringLiteral(". "))
        return option.mid(i + 2);
    return option;
}

QString cell(const QStringList &items, qsizetype i)
{
    return i < items.size() ? items[i] : QString();
}

AnswerTable choiceTable(const Question &q, const std::optional<QString> &pupilAnswer)
{
    AnswerTable table;
    table.headers = {LangText(QStringLiteral("orlamOption"), QStringLiteral("Вариант ответа")),
                     LangText(QStringLiteral("orlamRightColumn"), QStringLiteral("Правильный"))};
    const QString rightMark = LangText(QStringLiteral("orlamRightMark"), QStringLiteral("верный"));

    QStringList verdicts(q.options.size());
    QList<bool> ticked(q.options.size(), false);
    QList<AnswerRow> unmatched;
    if (pupilAnswer) {
        table.headers << LangText(QStringLiteral("orlamPupil"), QStringLiteral("Ответ ученика"));
        for (const QString &item : splitItems(*pupilAnswer)) {
            const qsizetype sep = item.lastIndexOf(QStringLiteral(" - "));
            qsizetype found = -1;
            if (sep >= 0) {
                const QString text = item.left(sep);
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
            verdicts[found] = item.mid(sep + 3);
        }
    }
    for (qsizetype i = 0; i < q.options.size(); ++i) {
        AnswerRow row{{q.options[i], q.rightOption[i] ? rightMark : QString()}, q.rightOption[i], false};
        if (pupilAnswer) {
            row.cells << verdicts[i];
            row.mismatch = ticked[i] && !q.rightOption[i];
        }
        table.rows.append(row);
    }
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
    const QString section = TTest::QuestionSection(number);
    Question q;
    test.ReadQuestionText(number, q.page);
    q.kindValue = test.ReadKey(section, QStringLiteral("TypAnsw")).trimmed();
    if (q.kindValue.isEmpty() || q.kindValue == QStringLiteral("1"))
        q.kind = AnswerKind::Choice;
    else if (q.kindValue == QStringLiteral("2"))
        q.kind = AnswerKind::Matching;
    else if (q.kindValue == QStringLiteral("3"))
        q.kind = AnswerKind::Typed;

    if (!q.kind)
        return q; // shown as a question of an unknown kind, without answers
    switch (*q.kind) {
    case AnswerKind::Choice: {
        const int count = boundedCount(test, section, QStringLiteral("cntO"));
        for (int i = 1; i <= count; ++i)
            q.options << test.ReadKey(section, QStringLiteral("Otv%1").arg(i));
        q.rightOption = QList<bool>(count, false);
        const int rightCount = boundedCount(test, section, QStringLiteral("cntTO"));
        for (int i = 1; i <= rightCount; ++i) {
            const qint32 position = test.ReadIntKey(section, QStringLiteral("tOtv%1").arg(i));
            if (position >= 0 && position < count)
                q.rightOption[position] = true;
        }
        break;
    }
    case AnswerKind::Matching:
        q.left = testfile::splitAnswerList(test.ReadKey(section, QStringLiteral("AnswL")));
        q.right = testfile::splitAnswerList(test.ReadKey(section, QStringLiteral("AnswR")));
        break;
    case AnswerKind::Typed:
        q.expected = test.ReadKey(section, QStringLiteral("AStr"));
        q.keyWords = test.ReadKey(section, QStringLiteral("Maska")) == QStringLiteral("true");
        q.caseMatters = test.ReadKey(section, QStringLiteral("Registr")) == QStringLiteral("true");
        break;
    }
    return q;
}

ViewMode parseMode(const QString &mode)
{
    static const QString result = QStringLiteral("result#");
    if (mode.startsWith(result))
        return ViewMode{true, mode.mid(result.size())};
    return ViewMode{};
}

AnswerTable answerTable(const Question &question, const std::optional<QString> &pupilAnswer)
{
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
    return {};
}

} // namespace orlam
