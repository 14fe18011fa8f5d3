#include "client/core/scoring.h"

#include "shared/cp1251.h"
#include "shared/lang.h"

using namespace Qt::StringLiterals;

namespace client {
namespace {

// The notansw text closes a choice question's record as one more item of its list. A language file
// may give the text without the ";" that every item ends with; the record still gets it, or readers
// that split the record into items would lose the text.
QString noAnswerItem()
{
    QString text = LangText(u"notansw"_s, u"Ответ отсутствует!;"_s);
    if (!text.endsWith(u';'))
        text += u';';
    return text;
}

// Key word mode: the pieces of the stored answer between single blanks. A trailing blank asks for
// nothing more; an empty piece anywhere else (a leading blank, two blanks in a row, an empty stored
// answer) is a key word that never occurs.
bool hasKeywords(const QString &stored, const QString &typed)
{
    QStringList keywords = stored.split(u' ');
    if (keywords.size() > 1 && keywords.last().isEmpty())
        keywords.removeLast();
    for (const QString &keyword : keywords)
        if (keyword.isEmpty() || !typed.contains(keyword))
            return false;
    return true;
}

} // namespace

int clampScore(int raw, bool strict)
{
    int s = raw;
    if (s < 0)
        s = 0;
    if (s == 98 || s == 99)
        s = 100;
    if (s <= 5)
        s = 0;
    if (strict && s != 100)
        s = 0;
    return s;
}

Verdict ScoreChoice(const QStringList &options, const QList<int> &rightPositions, const QList<int> &ticked, bool strict)
{
    Verdict v;
    const int share = rightPositions.isEmpty() ? 0 : 100 / int(rightPositions.size());
    for (int position = 0; position < options.size(); ++position) {
        if (!ticked.contains(position))
            continue;
        if (rightPositions.contains(position)) {
            v.raw += share;
            v.answer += options[position] + u" - "_s + LangText(u"ResTrue"_s, u"верно"_s) + u';';
        } else {
            v.raw -= share / 2;
            v.answer += options[position] + u" - "_s + LangText(u"ResFalse"_s, u"неправильно"_s) + u';';
        }
    }
    v.score = clampScore(v.raw, strict);
    if (v.score == 0)
        v.answer += noAnswerItem();
    return v;
}

Verdict ScoreMatching(const QStringList &left, const QStringList &right, const QStringList &pupilRight, bool strict)
{
    Verdict v;
    const int share = left.isEmpty() ? 0 : 100 / int(left.size());
    for (qsizetype i = 0; i < pupilRight.size(); ++i) {
        if (i < left.size() && i < right.size() && pupilRight[i] == right[i])
            v.raw += share;
        v.answer += pupilRight[i] + u';';
    }
    v.score = clampScore(v.raw, strict);
    return v;
}

Verdict ScoreTyped(const QString &stored, bool keywordMode, bool caseSensitive, const QString &typed, bool strict)
{
    Verdict v;
    v.answer = caseSensitive ? typed : cp1251::toUpper(typed);
    const QString expected = caseSensitive ? stored : cp1251::toUpper(stored);
    const bool right = keywordMode ? hasKeywords(expected, v.answer) : v.answer == expected;
    v.raw = right ? 100 : 0;
    v.score = clampScore(v.raw, strict);
    return v;
}

QString questionResult(int score)
{
    if (score > 0)
        return QString::number(score) + u"% - "_s + LangText(u"ResTrue"_s, u"верно"_s);
    return LangText(u"notansw"_s, u"Правильный ответ отсутствует!"_s);
}

} // namespace client
