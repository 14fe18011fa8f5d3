/*
 * Reads and writes GIFT text. readGift decodes the bytes, drops lines whose trimmed text starts
 * with "//", and collects the rest into blocks that end at blank lines. Each block goes to a fresh
 * BlockReader, which shares the current category and the running question number with readGift, so
 * a $CATEGORY block sets the category for the questions after it. BlockReader splits a block into
 * title, format tag, text and braced answers, then picks true/false, matching, choice or short
 * answer from the answer marks, noting in the bank whatever a test cannot hold. writeGift writes
 * each question that has answers as an [html] block and notes what GIFT drops.
 */
#include "editor/core/gift.h"

#include "editor/core/htmlimport.h"

#include "shared/lang.h"
#include "shared/textfile.h"

#include <QRegularExpression>

#include <optional>

namespace editor {

namespace {

// A character after an odd run of backslashes is escaped.
bool escapedAt(const QString &s, qsizetype at)
{
    // Counts the backslashes directly before at: one or three escape the character, none or two
    // leave it plain, since a pair is an escaped backslash.
    qsizetype run = 0;
    while (at - run - 1 >= 0 && s[at - run - 1] == u'\\')
        ++run;
    return run % 2 == 1;
}

qsizetype findUnescaped(const QString &s, QStringView token, qsizetype from = 0)
{
    // Each hit is checked and the search resumes one past it, so in a\{b{ the escaped brace is
    // passed over and the second one is found; -1 when every hit is escaped.
    for (qsizetype at = s.indexOf(token, from); at >= 0; at = s.indexOf(token, at + 1))
        if (!escapedAt(s, at))
            return at;
    return -1;
}

QString unescape(const QString &s)
{
    // Only these seven characters lose their backslash, and \n becomes a line break; any other
    // backslash, including a trailing one, stays as written.
    static const QString escapable = QStringLiteral("~=#{}:\\");
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u'\\' && i + 1 < s.size()) {
            if (escapable.contains(s[i + 1])) {
                // The escaped character is consumed here, so in \\~ the second backslash is kept
                // as text and the tilde after it is read on its own.
                out += s[++i];
                continue;
            }
            if (s[i + 1] == u'n') {
                out += u'\n';
                ++i;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// Puts a backslash before the same seven characters unescape removes, so unescape(escape(s)) gives
// s back; real line breaks are left as they are.
QString escape(const QString &s)
{
    QString out;
    out.reserve(s.size() + 8);
    for (const QChar c : s) {
        if (QStringView(u"~=#{}:\\").contains(c))
            out += u'\\';
        out += c;
    }
    return out;
}

const QRegularExpression &formatTag()
{
    // Leading white space is allowed here, unlike in the tag read at the start of a question text,
    // because this one is matched against answers and against texts about to be written.
    static const QRegularExpression tag(QStringLiteral("^\\s*\\[(html|moodle|plain|markdown)\\]"),
                                        QRegularExpression::CaseInsensitiveOption);
    return tag;
}

// A text that starts with a format tag gets a tag of its own in front, so a reader takes the first
// one as the format and shows the text as it was.
QString guardedTag(const QString &text)
{
    // A choice "[plain] x" is written as "[html][plain] x", and takeFormat on reading removes only
    // the first tag.
    return formatTag().match(text).hasMatch() ? QStringLiteral("[html]") + text : text;
}

struct Item
{
    QChar mark; // '=' or '~'
    // The percentage from a leading %n%, when the item has one.
    std::optional<double> weight;
    QString text; // still escaped
};

class BlockReader
{
public:
    // The category and the number are readGift's own variables, so changes to them carry over to
    // the next block.
    BlockReader(QuestionBank &bank, QStringList &category, int &number)
        : m_bank(bank), m_category(category), m_number(number)
    {}

    void read(QString b)
    {
        // A block that holds only a $CATEGORY line sets the category and ends; a question may also
        // follow on the next line of the same block.
        b = b.trimmed();
        if (b.startsWith(QStringLiteral("$CATEGORY:"))) {
            const qsizetype end = b.indexOf(u'\n');
            // Ten is the length of "$CATEGORY:"; without a line break the whole rest of the block
            // is the path.
            m_category = categoryPath(b.mid(10, end < 0 ? -1 : end - 10).trimmed());
            if (end < 0)
                return;
            b = b.mid(end + 1).trimmed();
            if (b.isEmpty())
                return;
        }
        // Every question started is numbered, even one skipped later, so the notes and bank.seen
        // refer to its position in the file.
        m_q.number = ++m_number;
        countQuestion(m_number);
        m_q.category = m_category;
        // The title runs to the next unescaped "::"; an unclosed title skips the question, with
        // its first 30 characters as the detail.
        if (b.startsWith(QStringLiteral("::"))) {
            const qsizetype end = findUnescaped(b, u"::", 2);
            if (end < 0) {
                skip(Loss::Malformed, u'«' + b.left(30).simplified() + QStringLiteral("…»"));
                return;
            }
            m_q.name = unescape(b.mid(2, end - 2)).simplified();
            b = b.mid(end + 2).trimmed();
        }
        static const QRegularExpression format(QStringLiteral("^\\[(html|moodle|plain|markdown)\\]"),
                                               QRegularExpression::CaseInsensitiveOption);
        // Without a format the text is Moodle's own: tags pass, line breaks stay.
        QString textFormat = QStringLiteral("moodle");
        // Only [html] sets m_html, which takeFormat then uses as the answers' default format;
        // [markdown] is noted as a loss.
        if (const QRegularExpressionMatch m = format.match(b); m.hasMatch()) {
            textFormat = m.captured(1).toLower();
            m_html = textFormat == u"html";
            if (textFormat == u"markdown")
                m_bank.notes.add(Loss::Markdown, m_q.number);
            b = b.mid(m.capturedEnd());
        }
        // Text without braces is a description, which a test cannot hold.
        const qsizetype open = findUnescaped(b, u"{");
        if (open < 0) {
            skip(Loss::Skipped, QStringLiteral("(%1)").arg(questionTypeName(QStringLiteral("description"))));
            return;
        }
        const qsizetype close = findUnescaped(b, u"}", open + 1);
        const QString after = close < 0 ? QString() : b.mid(close + 1).trimmed();
        // A second braced part after the first is treated as malformed.
        if (close < 0 || findUnescaped(after, u"{") >= 0) {
            skip(Loss::Malformed);
            return;
        }
        // An answer inside the sentence leaves a blank where it stood.
        const QString text = b.left(open).trimmed() + (after.isEmpty() ? QString() : QStringLiteral(" _____ ") + after);
        // For "Paris is {=the capital} of France" the text is "Paris is _____ of France"; an html
        // text is kept after unescaping, a Moodle one goes through htmlOfMoodleText and a plain or
        // markdown one through htmlOfText.
        m_q.html = m_html                    ? unescape(text)
                   : textFormat == u"moodle" ? htmlOfMoodleText(unescape(text))
                                             : htmlOfText(unescape(text));
        // The question joins the bank only when its answers are understood; every false return has
        // already written its note.
        if (answers(b.mid(open + 1, close - open - 1)))
            m_bank.questions << m_q;
    }

private:
    bool skip(Loss loss, const QString &detail = {})
    {
        // The label comes first with the detail after it, and either stands alone when the other
        // is empty; returning false lets callers return skip directly.
        const QString label = questionLabel(m_q);
        m_bank.notes.add(loss, m_q.number, label.isEmpty() ? detail : detail.isEmpty() ? label : label + u' ' + detail);
        return false;
    }

    // The format tag in front of an answer or a matching item goes; without one the item has the
    // question text's format.
    QString takeFormat(QString &escaped)
    {
        const QRegularExpressionMatch m = formatTag().match(escaped);
        if (!m.hasMatch())
            return m_html ? QStringLiteral("html") : QStringLiteral("moodle");
        escaped = escaped.mid(m.capturedEnd());
        const QString format = m.captured(1).toLower();
        if (format == u"markdown")
            m_bank.notes.add(Loss::Markdown, m_q.number);
        return format;
    }

    QString shown(QString escaped)
    {
        // An html item is reduced to plain text; any other format is kept as unescaped.
        const bool html = takeFormat(escaped) == u"html";
        const QString text = unescape(escaped).trimmed();
        return html ? plainText(text) : text;
    }

    // Cuts the feedback after an unescaped "#" from an answer, noting it when it says anything.
    QString withoutFeedback(const QString &text)
    {
        const qsizetype at = findUnescaped(text, u"#");
        if (at < 0)
            return text;
        // A bare "#" with nothing after it is cut without a note.
        if (!unescape(text.mid(at + 1)).trimmed().isEmpty())
            m_bank.notes.add(Loss::Feedback, m_q.number);
        return text.left(at);
    }

    bool answers(QString a)
    {
        // General feedback after "####" is cut first, so its hashes are not taken for an answer's
        // feedback.
        if (const qsizetype general = findUnescaped(a, u"####"); general >= 0) {
            if (!unescape(a.mid(general + 4)).trimmed().isEmpty())
                m_bank.notes.add(Loss::Feedback, m_q.number);
            a = a.left(general);
        }
        a = a.trimmed();
        // After that cut, empty braces mean an essay and a leading "#" a numerical question; both
        // are skipped.
        if (a.isEmpty())
            return skip(Loss::Skipped, QStringLiteral("(%1)").arg(questionTypeName(QStringLiteral("essay"))));
        if (a.startsWith(u'#'))
            return skip(Loss::Skipped, QStringLiteral("(%1)").arg(questionTypeName(QStringLiteral("numerical"))));
        // {TRUE#Right} gives the two localized words true and false, the first one correct, plus a
        // feedback note because "Right" is not empty.
        static const QRegularExpression trueFalse(QStringLiteral("^(T|TRUE|F|FALSE)\\s*(#.*)?$"),
                                                  QRegularExpression::CaseInsensitiveOption |
                                                      QRegularExpression::DotMatchesEverythingOption);
        if (const QRegularExpressionMatch m = trueFalse.match(a); m.hasMatch()) {
            if (!unescape(m.captured(2)).remove(u'#').trimmed().isEmpty())
                m_bank.notes.add(Loss::Feedback, m_q.number);
            const bool isTrue = m.captured(1).startsWith(u'T', Qt::CaseInsensitive);
            m_q.choices << LangText(QStringLiteral("bnkTrue"), QStringLiteral("Верно"))
                        << LangText(QStringLiteral("bnkFalse"), QStringLiteral("Неверно"));
            m_q.correct << isTrue << !isTrue;
            return true;
        }

        QList<Item> items;
        qsizetype start = -1;
        // Running one past the end closes the last item; each unescaped = or ~ ends the item
        // before it and starts a new one.
        for (qsizetype i = 0; i <= a.size(); ++i) {
            const bool end = i == a.size();
            if (!end && !((a[i] == u'=' || a[i] == u'~') && !escapedAt(a, i)))
                continue;
            // Text before the first mark makes the answer part malformed.
            if (start < 0 && !a.left(i).trimmed().isEmpty())
                return skip(Loss::Malformed);
            if (start >= 0) {
                Item item{a[start], std::nullopt, a.mid(start + 1, i - start - 1).trimmed()};
                // A weight such as %50% or %-33.3% is taken off the front before the feedback is
                // cut.
                static const QRegularExpression weight(QStringLiteral("^%(-?[0-9]+(?:\\.[0-9]+)?)%"));
                if (const QRegularExpressionMatch m = weight.match(item.text); m.hasMatch()) {
                    item.weight = m.captured(1).toDouble();
                    item.text = item.text.mid(m.capturedEnd());
                }
                item.text = withoutFeedback(item.text);
                items << item;
            }
            start = i;
        }
        if (items.isEmpty())
            return skip(Loss::Malformed);

        // All "=" with some "->" is matching, any "~" is choice, and all "=" without arrows is
        // short answer: {=a->1 =b->2} matches, {=Paris ~London} is a choice, {=Paris =paris} is
        // short answer.
        const bool onlyRight = std::all_of(items.cbegin(), items.cend(), [](const Item &i) { return i.mark == u'='; });
        const bool pairs = std::any_of(items.cbegin(), items.cend(),
                                       [](const Item &i) { return i.text.contains(QStringLiteral("->")); });
        if (onlyRight && pairs)
            return matching(items);
        if (!onlyRight)
            return choice(items);
        return shortAnswer(items);
    }

    bool matching(const QList<Item> &items)
    {
        m_q.kind = AnswerKind::Matching;
        for (const Item &item : items) {
            const qsizetype arrow = item.text.indexOf(QStringLiteral("->"));
            if (arrow < 0)
                return skip(Loss::Malformed);
            const QString left = shown(item.text.left(arrow));
            const QString right = shown(item.text.mid(arrow + 2));
            // A pair with an empty left side cannot be kept; it is noted and left out.
            if (left.isEmpty()) {
                m_bank.notes.add(Loss::Distractors, m_q.number);
                continue;
            }
            m_q.left << left;
            m_q.right << right;
        }
        return !m_q.left.isEmpty() || skip(Loss::Malformed);
    }

    bool choice(const QList<Item> &items)
    {
        QList<double> positive;
        for (const Item &item : items) {
            // Without a weight, "=" counts 100 and "~" counts 0; any positive weight marks the
            // choice right.
            const double weight = item.weight.value_or(item.mark == u'=' ? 100.0 : 0.0);
            m_q.choices << shown(item.text);
            m_q.correct << (weight > 0);
            if (weight > 0)
                positive << weight;
        }
        if (positive.isEmpty())
            m_bank.notes.add(Loss::NoRight, m_q.number);
        // Weights are partial when a lone right choice has under 100% or right choices differ by
        // more than 0.01: {~%50%a ~%50%b ~c} gets no note, while {~%30%a ~%70%b} and {~%50%a ~b}
        // are noted.
        const bool partial = (positive.size() == 1 && positive.first() < 99.99) ||
                             std::any_of(positive.cbegin(), positive.cend(),
                                         [&](double w) { return std::abs(w - positive.first()) > 0.01; });
        if (partial)
            m_bank.notes.add(Loss::Weights, m_q.number);
        return true;
    }

    bool shortAnswer(const QList<Item> &items)
    {
        m_q.kind = AnswerKind::Typed;
        bool found = false;
        for (const Item &item : items) {
            QString escaped = item.text;
            takeFormat(escaped);
            const QString text = unescape(escaped).trimmed();
            // The first item with no weight or exactly 100% becomes the expected answer; later
            // non-empty items are noted, so {=Paris =%50%Lyon} keeps Paris and notes Lyon.
            if (!found && (!item.weight || std::abs(*item.weight - 100.0) < 1e-6)) {
                m_q.expected = text;
                found = true;
            } else if (!text.isEmpty()) {
                m_bank.notes.add(Loss::ExtraAnswers, m_q.number);
            }
        }
        if (!found)
            return skip(Loss::NoFullMarks);
        takeWildcards(m_q, m_bank.notes);
        return true;
    }

    QuestionBank &m_bank;
    QStringList &m_category;
    int &m_number;
    BankQuestion m_q;
    bool m_html = false;
};

// The question text of a GIFT file: its lines without blank ones (a blank line ends a question) and
// without a leading "//" (a comment there); pictures cannot come along and go.
QString giftText(const QString &html)
{
    // Pictures linked through @@PLUGINFILE@@ are removed, as the GIFT output carries no files.
    static const QRegularExpression picture(QStringLiteral("<img\\b[^>]*@@PLUGINFILE@@[^>]*>"),
                                            QRegularExpression::CaseInsensitiveOption);
    QString text = html;
    text.remove(picture);
    QStringList kept;
    // A blank line would end the question early, and a line starting "//" would be read back as a
    // comment, so its first slash becomes the entity &#47;.
    for (QString line : textfile::splitLines(text)) {
        if (line.trimmed().isEmpty())
            continue;
        const qsizetype slash = line.indexOf(u'/');
        if (line.trimmed().startsWith(QStringLiteral("//")))
            line.replace(slash, 1, QStringLiteral("&#47;"));
        kept << line;
    }
    return escape(kept.join(u'\n'));
}

} // namespace

QuestionBank readGift(const QByteArray &bytes)
{
    QuestionBank bank;
    QStringList category;
    int number = 0;
    QStringList block;
    // flush hands the collected lines to a new BlockReader; it runs at each blank line and once
    // more at the end for a last block without a blank line after it.
    const auto flush = [&] {
        if (!block.isEmpty())
            BlockReader(bank, category, number).read(block.join(u'\n'));
        block.clear();
    };
    for (const QString &line : textfile::splitLines(decodeText(bytes))) {
        const QString trimmed = line.trimmed();
        // A comment line does not end the block, so a comment inside a question leaves it whole.
        if (trimmed.startsWith(QStringLiteral("//")))
            continue;
        if (trimmed.isEmpty())
            flush();
        else
            block << line;
    }
    flush();
    // seen counts every question started, kept or skipped.
    bank.seen = number;
    return bank;
}

QByteArray writeGift(QuestionBank &bank, int *written)
{
    QString out;
    QStringList category = bank.category();
    // A slash inside a category name is doubled, because a single slash separates the levels.
    if (!category.isEmpty()) {
        for (QString &name : category)
            name.replace(u'/', QStringLiteral("//"));
        out += QStringLiteral("$CATEGORY: ") + category.join(u'/') + QStringLiteral("\n\n");
    }
    int count = 0;
    for (const BankQuestion &q : bank.questions) {
        // A question without answers is noted, not written, and not counted in written.
        if (!hasAnswers(q)) {
            bank.notes.add(Loss::NoAnswers, q.number);
            continue;
        }
        ++count;
        QStringList pictures = linkedPictures(q.html);
        // A picture the test lacked is noted as missing already.
        pictures.removeIf([&](const QString &name) { return !bank.picture(name); });
        if (!pictures.isEmpty())
            bank.notes.add(Loss::NotExported, q.number, u'(' + pictures.join(QStringLiteral(", ")) + u')');
        // An untitled question gets the localized word and its number as a title.
        const QString name = q.name.isEmpty() ? LangText(QStringLiteral("Question"), QStringLiteral("Вопрос")) +
                                                    QStringLiteral(" №") + QString::number(q.number)
                                              : q.name;
        out += QStringLiteral("::") + escape(name) + QStringLiteral("::[html]") + giftText(q.html) +
               QStringLiteral(" {\n");
        if (q.kind == AnswerKind::Choice) {
            // One right choice is written as "=" and the rest as "~"; with several, each right
            // choice carries an equal positive share of 100 and each wrong one the same share
            // negative, so two right choices give +50 and -50; with none, all are "~".
            const auto right = int(std::count(q.correct.cbegin(), q.correct.cend(), true));
            if (right == 0)
                bank.notes.add(Loss::NoRight, q.number);
            const QString share = percentText(right > 0 ? 100.0 / right : 0.0);
            for (qsizetype c = 0; c < q.choices.size(); ++c) {
                const bool correct = q.correct.value(c);
                const QString mark = right == 1  ? (correct ? QStringLiteral("=") : QStringLiteral("~"))
                                     : correct   ? QStringLiteral("~%") + share + u'%'
                                     : right > 1 ? QStringLiteral("~%-") + share + u'%'
                                                 : QStringLiteral("~");
                // Choices are HTML-escaped for the [html] question, guarded against a leading
                // format tag, then GIFT-escaped.
                out += u'\t' + mark + escape(guardedTag(q.choices[c].toHtmlEscaped())) + u'\n';
            }
        } else if (q.kind == AnswerKind::Matching) {
            for (qsizetype i = 0; i < q.left.size(); ++i)
                out += QStringLiteral("\t=") + escape(guardedTag(q.left[i].toHtmlEscaped())) + QStringLiteral(" -> ") +
                       escape(guardedTag(q.right.value(i).toHtmlEscaped())) + u'\n';
        } else {
            // Whether case matters cannot be written, so it is noted.
            if (q.caseMatters)
                bank.notes.add(Loss::CaseLost, q.number);
            QString expected = q.expected;
            // A key-word answer becomes a wildcard pattern and is noted; otherwise a literal *
            // gets a backslash so it is not read back as a wildcard.
            if (q.keyWords) {
                expected = wildcardOf(expected);
                bank.notes.add(Loss::KeyWords, q.number);
            } else {
                expected.replace(u'*', QStringLiteral("\\*"));
            }
            out += QStringLiteral("\t=") + escape(guardedTag(expected)) + u'\n';
        }
        out += QStringLiteral("}\n\n");
    }
    if (written)
        *written = count;
    return out.toUtf8();
}

} // namespace editor
