/*
 * Reads a Moodle XML question bank into a QuestionBank and writes one back out. forEachQuestion
 * streams the file, refusing entity declarations, deep nesting and files without <quiz>, and
 * builds one Element tree per <question> with readQuestion, so only one question is held at a
 * time. readMoodleXml keeps the path of the last category entry and hands every other question to
 * a QuestionReader. The reader turns four question types into BankQuestion records, adding
 * pictures and loss notes to the bank as it goes. writeMoodleXml emits a category entry, then each
 * question that has answers, with its linked pictures embedded as base64.
 */
#include "editor/core/moodlexml.h"

#include "editor/core/htmlimport.h"

#include "shared/cp1251.h"
#include "shared/lang.h"
#include "shared/usererror.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>
#include <vector>

namespace editor {

namespace {

// A bank nests five or six levels deep; a deeper file is not a bank, and reading it would only cost.
constexpr int kMaxDepth = 32;
// A question of many answers holds a few thousand elements.
constexpr int kMaxElements = 100000;

// One element held in memory: its name, its attributes, the character data directly inside it
// (runs between children joined), and its children in file order.
struct Element
{
    QString name;
    QXmlStreamAttributes attributes;
    QString text;
    QList<Element> children;

    // Empty when the attribute is missing, so callers compare against expected values without
    // checking for presence first.
    QString attribute(QStringView attributeName) const { return attributes.value(attributeName.toString()).toString(); }

    // Only the first child of that name is returned; later duplicates are ignored.
    const Element *child(QStringView childName) const
    {
        for (const Element &e : children)
            if (e.name == childName)
                return &e;
        return nullptr;
    }

    // Pointers into `children`. They stay usable only while this element lives and its children
    // are not changed.
    QList<const Element *> all(QStringView childName) const
    {
        QList<const Element *> out;
        for (const Element &e : children)
            if (e.name == childName)
                out << &e;
        return out;
    }

    // The text of a child's <text> element, as most parts of a question hold theirs.
    QString textOf(QStringView childName) const
    {
        const Element *c = child(childName);
        const Element *t = c ? c->child(u"text") : nullptr;
        return t ? t->text : QString();
    }

    // The element's own <text>, or its text when it has none.
    QString ownText() const
    {
        const Element *t = child(u"text");
        return t ? t->text : text;
    }
};

// Every refusal of a file goes through here, so all reasons share one message: the localized "not
// a Moodle XML bank" text with `why` filled in.
QString notReadable(const QString &why)
{
    return LangText(QStringLiteral("bnkBadXml"), QStringLiteral("Файл не является банком вопросов Moodle XML: %1"))
        .arg(why);
}

// A file that says it is CP1251, as a bank written by hand may, read as such.
QByteArray asUtf8(const QByteArray &bytes)
{
    // Only the first 200 bytes are looked at, and the declaration must open the file with nothing
    // but whitespace before it.
    static const QRegularExpression declaration(
        QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"'](windows-1251|cp1251)[\"']"),
        QRegularExpression::CaseInsensitiveOption);
    const QString head = QString::fromLatin1(bytes.left(200));
    const QRegularExpressionMatch m = declaration.match(head);
    if (!m.hasMatch())
        return bytes;
    QString text = cp1251::decode(bytes);
    // CP1251 has one byte per character, so the match offsets in the Latin-1 head are offsets in
    // the decoded text too. Replacing the declared name with UTF-8 (encoding="cp1251" becomes
    // encoding="UTF-8") stops the reader from decoding the bytes a second time.
    text.replace(m.capturedStart(1), m.capturedLength(1), QStringLiteral("UTF-8"));
    return text.toUtf8();
}

[[noreturn]] void tooDeep()
{
    throw UserError(
        notReadable(LangText(QStringLiteral("bnkTooDeep"), QStringLiteral("элементы вложены слишком глубоко"))));
}

// One question's elements, the reader at its start tag; depth is that of the question in the file.
Element readQuestion(QXmlStreamReader &xml, int depth)
{
    // `open` is the stack of elements not yet closed, with the question at the bottom. The loop
    // ends when the question's own end tag pops it, leaving the reader just past that tag.
    Element question{xml.name().toString(), xml.attributes(), {}, {}};
    std::vector<Element *> open{&question};
    int elements = 1;
    while (!open.empty() && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            // depth + open.size() is the file depth of the new element. With the question at depth
            // 2 and nothing else open, its first child is at 3.
            if (depth + int(open.size()) >= kMaxDepth)
                tooDeep();
            // The question itself is counted, so kMaxElements includes it.
            if (++elements > kMaxElements)
                throw UserError(notReadable(
                    LangText(QStringLiteral("bnkTooLong"), QStringLiteral("в вопросе слишком много элементов"))));
            Element &parent = *open.back();
            parent.children.append({xml.name().toString(), xml.attributes(), {}, {}});
            // Only the innermost open element's list grows, and its earlier children are already
            // closed. The pointers kept on the stack therefore point at elements no later append
            // moves.
            open.push_back(&parent.children.last());
            break;
        }
        case QXmlStreamReader::EndElement:
            open.pop_back();
            break;
        case QXmlStreamReader::Characters:
            // Whitespace between children is collected as well, so readers trim text where layout
            // could matter.
            open.back()->text += xml.text();
            break;
        default:
            break;
        }
    }
    return question;
}

// Hands each <question> of the <quiz> over as it is read: one question's elements are held at a time.
template <typename Take> void forEachQuestion(const QByteArray &bytes, Take &&take)
{
    // `depth` counts the elements open outside questions.
    QXmlStreamReader xml(asUtf8(bytes));
    int depth = 0;
    bool quiz = false;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            // Declared entities are how a small file grows into gigabytes when it is read.
            if (!xml.entityDeclarations().isEmpty())
                throw UserError(notReadable(LangText(QStringLiteral("bnkEntities"),
                                                     QStringLiteral("он объявляет сущности (DTD), такие файлы не "
                                                                    "читаются"))));
            break;
        case QXmlStreamReader::StartElement:
            if (depth == 0 && xml.name() != u"quiz")
                break;
            if (depth == 0)
                quiz = true;
            // A question directly under <quiz> is read whole by readQuestion, which consumes its
            // end tag. Depth therefore stays as it was, and that end tag never reaches this loop.
            if (depth == 1 && xml.name() == u"question") {
                take(readQuestion(xml, depth + 1));
                break;
            }
            if (++depth >= kMaxDepth)
                tooDeep();
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    // Syntax errors and a file that ends too early are reported with the reader's own position.
    // Errors thrown from `take` have already left the function.
    if (xml.hasError())
        throw UserError(
            notReadable(QStringLiteral("%1 (%2 %3, %4 %5)")
                            .arg(xml.errorString(), LangText(QStringLiteral("bnkLine"), QStringLiteral("строка")))
                            .arg(xml.lineNumber())
                            .arg(LangText(QStringLiteral("bnkColumn"), QStringLiteral("столбец")))
                            .arg(xml.columnNumber())));
    // A well-formed file whose root is not <quiz> is still refused.
    if (!quiz)
        throw UserError(
            notReadable(LangText(QStringLiteral("bnkNoQuiz"), QStringLiteral("в нём нет элемента <quiz>"))));
}

// The attribute as written when it is one of the forms the editor's programs know links by.
QString linkAttribute(const QString &written)
{
    static const QStringList forms{
        QStringLiteral("src"),        QStringLiteral("SRC"),        QStringLiteral("Src"),
        QStringLiteral("href"),       QStringLiteral("HREF"),       QStringLiteral("Href"),
        QStringLiteral("background"), QStringLiteral("BACKGROUND"), QStringLiteral("Background")};
    // Any other spelling is lower-cased, so "sRc" becomes "src".
    return forms.contains(written) ? written : written.toLower();
}

bool hasContent(const QString &html)
{
    // Feedback that holds a picture counts even when it has no text.
    return !plainText(html).isEmpty() || html.contains(QStringLiteral("<img"), Qt::CaseInsensitive);
}

double fractionOf(const Element &answer)
{
    bool ok = false;
    const double f = answer.attribute(u"fraction").toDouble(&ok);
    // A missing, non-numeric, infinite or NaN fraction counts as 0, which every reader treats as a
    // wrong answer.
    return ok && std::isfinite(f) ? f : 0.0;
}

// Builds one BankQuestion from a question element. The bank is held by reference, so pictures and
// notes reach it even when the question itself is skipped. A question is appended only when its
// type's reader returns true.
class QuestionReader
{
public:
    QuestionReader(const Element &e, int number, const QStringList &category, QuestionBank &bank) : m_e(e), m_bank(bank)
    {
        m_q.number = number;
        m_q.category = category;
        m_q.name = plainText(e.textOf(u"name"));
    }

    void read()
    {
        // Unknown types are noted with their type name and their text is never read, so their
        // pictures are not added to the bank.
        const QString type = m_e.attribute(u"type");
        const bool known =
            type == u"multichoice" || type == u"truefalse" || type == u"matching" || type == u"shortanswer";
        if (!known) {
            skip(Loss::Skipped, QStringLiteral("(%1)").arg(questionTypeName(type)));
            return;
        }
        // Text and losses are taken before the type's own reader, so notes about feedback and
        // grades are given even when that reader then skips the question.
        m_q.html = questionText() + oldPicture();
        noteLosses();
        bool taken = false;
        if (type == u"multichoice")
            taken = multichoice();
        else if (type == u"truefalse")
            taken = truefalse();
        else if (type == u"matching")
            taken = matching();
        else
            taken = shortanswer();
        if (taken)
            m_bank.questions << m_q;
    }

private:
    void note(Loss loss, const QString &detail = {}) { m_bank.notes.add(loss, m_q.number, detail); }

    // The note carries the question's label and the detail, either alone or joined: label "Q1" and
    // detail "(essay)" give "Q1 (essay)". Returning false lets a type reader return skip(...) as
    // its result.
    bool skip(Loss loss, const QString &detail = {})
    {
        const QString label = questionLabel(m_q);
        note(loss, detail.isEmpty() ? label : label.isEmpty() ? detail : label + u' ' + detail);
        return false;
    }

    QString questionText()
    {
        const Element *text = m_e.child(u"questiontext");
        if (!text)
            return {};
        // The pictures of the text, by the path and name its links give them.
        QHash<QString, QString> byPath;
        QHash<QString, QString> byName;
        QSet<QString> unreadable;
        for (const Element *file : text->all(u"file")) {
            const QString name = file->attribute(u"name");
            QString path = file->attribute(u"path");
            // A file with no path is treated as lying at the root. Keys drop the leading slash:
            // path "/" with name "a.png" gives "a.png", and "/sub/" gives "sub/a.png".
            if (path.isEmpty())
                path = QStringLiteral("/");
            QByteArray data = file->text.toLatin1();
            // Whitespace is stripped because base64 in XML is often wrapped over lines;
            // AbortOnBase64DecodingErrors then rejects any other stray character.
            data.replace(' ', "").replace('\n', "").replace('\r', "").replace('\t', "");
            const auto decoded = QByteArray::fromBase64Encoding(data, QByteArray::AbortOnBase64DecodingErrors);
            if (file->attribute(u"encoding") != u"base64" || !decoded || decoded.decoded.size() > kMaxPictureBytes) {
                note(Loss::BadPicture, u'«' + name + u'»');
                // Both keys are remembered, so resolve does not report the same picture a second
                // time as missing.
                unreadable << (path + name).mid(1) << name;
                continue;
            }
            const QString bankName = m_bank.addPicture(name, decoded.decoded);
            byPath.insert((path + name).mid(1), bankName);
            byName.insert(name, bankName);
        }
        QString html = text->ownText().trimmed();
        const QString format = text->attribute(u"format");
        // Plain text and markdown are turned into HTML, and markdown is noted as a loss.
        // moodle_auto_format has its own conversion. Any other format, such as html, is kept as
        // written.
        if (format == u"plain_text" || format == u"markdown") {
            html = htmlOfText(html);
            if (format == u"markdown")
                note(Loss::Markdown);
        } else if (format == u"moodle_auto_format") {
            html = htmlOfMoodleText(html);
        }
        // Drops any query or fragment, percent-decodes what is left, then looks the result up by
        // full path and, failing that, by its last part. For "sub/a%20b.png?time=1", it tries
        // "sub/a b.png", then "a b.png". A reference with no match is still linked under a safe
        // form of its name.
        const auto resolve = [&](const QString &reference) {
            static const QRegularExpression query(QStringLiteral("[?#]"));
            QString raw = reference;
            if (const qsizetype cut = raw.indexOf(query); cut >= 0)
                raw.truncate(cut);
            const QString path = percentDecoded(raw);
            if (const auto it = byPath.constFind(path); it != byPath.cend())
                return pictureLink(*it);
            const QString name = path.mid(path.lastIndexOf(u'/') + 1);
            if (const auto it = byName.constFind(name); it != byName.cend())
                return pictureLink(*it);
            if (!unreadable.contains(path) && !unreadable.contains(name))
                note(Loss::MissingPicture, u'«' + name + u'»');
            return pictureLink(safePictureName(name));
        };
        // The editor's programs know links by a quoted value after one of a few attribute forms.
        static const QRegularExpression reference(
            QStringLiteral("\\b(src|href|background)\\s*=\\s*([\"'])@@PLUGINFILE@@/([^\"'<>]*)\\2|"
                           "@@PLUGINFILE@@/([^\"'\\s<>()]*)"),
            QRegularExpression::CaseInsensitiveOption);
        QString out;
        qsizetype copied = 0;
        // `copied` marks the end of the previous match; the text between matches is kept verbatim.
        // SRC='@@PLUGINFILE@@/a.png' is rewritten as SRC="" around the resolved link, always in
        // double quotes.
        for (const QRegularExpressionMatch &m : reference.globalMatch(html)) {
            out += QStringView(html).mid(copied, m.capturedStart() - copied);
            if (m.capturedLength(1) > 0)
                out += linkAttribute(m.captured(1)) + QStringLiteral("=\"") + resolve(m.captured(3)) + u'"';
            else
                out += resolve(m.captured(4));
            copied = m.capturedEnd();
        }
        out += QStringView(html).mid(copied);
        return out;
    }

    // The question's picture as older banks give it: <image> names it (a file of the course, or an
    // address), <image_base64> holds it. It comes below the text; without its bytes it is listed.
    QString oldPicture()
    {
        const Element *image = m_e.child(u"image");
        const Element *data = m_e.child(u"image_base64");
        const QString raw = image ? image->text.trimmed() : QString();
        QByteArray base64 = data ? data->text.toLatin1() : QByteArray();
        base64.replace(' ', "").replace('\n', "").replace('\r', "").replace('\t', "");
        // With neither a name nor bytes there is no picture, and nothing is noted.
        if (raw.isEmpty() && base64.isEmpty())
            return {};
        const QString shownName = raw.isEmpty() ? QStringLiteral("image_base64") : raw.mid(raw.lastIndexOf(u'/') + 1);
        if (base64.isEmpty()) {
            note(Loss::MissingPicture, u'«' + shownName + u'»');
            return {};
        }
        const auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
        // Unlike pictures of the text, bytes that decode to nothing are refused here too.
        if (!decoded || decoded.decoded.isEmpty() || decoded.decoded.size() > kMaxPictureBytes) {
            note(Loss::BadPicture, u'«' + shownName + u'»');
            return {};
        }
        const QString bankName = m_bank.addPicture(raw, decoded.decoded);
        return QStringLiteral("<p><img src=\"%1\" alt=\"\"></p>").arg(pictureLink(bankName));
    }

    void noteLosses()
    {
        bool feedback = false;
        for (const QStringView part :
             {u"generalfeedback", u"correctfeedback", u"partiallycorrectfeedback", u"incorrectfeedback"})
            feedback = feedback || hasContent(m_e.textOf(part));
        for (const Element *hint : m_e.all(u"hint"))
            feedback = feedback || hasContent(hint->ownText());
        for (const Element *answer : m_e.all(u"answer"))
            feedback = feedback || hasContent(answer->textOf(u"feedback"));
        if (feedback)
            note(Loss::Feedback);
        bool ok = false;
        // A positive penalty, or a default grade other than 1, is noted. A missing grade counts as
        // 1, and values that do not parse are ignored.
        const double penalty = m_e.child(u"penalty") ? m_e.child(u"penalty")->text.trimmed().toDouble(&ok) : 0.0;
        bool gradeOk = false;
        const double grade =
            m_e.child(u"defaultgrade") ? m_e.child(u"defaultgrade")->text.trimmed().toDouble(&gradeOk) : 1.0;
        if ((ok && penalty > 0) || (gradeOk && std::abs(grade - 1.0) > 1e-9))
            note(Loss::Grades);
    }

    // An answer's text as the test shows it; the typed answer of a short answer question stays as written.
    QString answerText(const Element &answer, bool typed = false)
    {
        const QString format = answer.attribute(u"format");
        const QString text = answer.ownText();
        if (!answer.all(u"file").isEmpty() || text.contains(QStringLiteral("<img"), Qt::CaseInsensitive))
            note(Loss::AnswerPicture);
        // HTML answers are always reduced to plain text. So are other answers with a missing or
        // unknown format, unless they are typed. Typed answers in any format other than HTML are
        // only trimmed.
        if (format == u"html" || (!typed && format != u"plain_text" && format != u"markdown"))
            return plainText(text);
        return text.trimmed();
    }

    bool multichoice()
    {
        QList<double> positive;
        bool single = true;
        // A question is single-answer unless <single> says "false" or "0".
        if (const Element *s = m_e.child(u"single"))
            single = s->text.trimmed() != u"false" && s->text.trimmed() != u"0";
        for (const Element *answer : m_e.all(u"answer")) {
            const double f = fractionOf(*answer);
            m_q.choices << answerText(*answer);
            m_q.correct << (f > 0);
            if (f > 0)
                positive << f;
        }
        if (m_q.choices.isEmpty())
            return skip(Loss::Malformed);
        if (positive.isEmpty())
            note(Loss::NoRight);
        // In a single-answer question, any right answer below full marks is a weight the test
        // cannot keep: 50 and 100 are noted. In a multiple-answer question, right answers must
        // share one weight: 50 and 50 pass, while 50, 25 and 25 are noted.
        const bool partial = single
                                 ? std::any_of(positive.cbegin(), positive.cend(), [](double f) { return f < 99.99; })
                                 : std::any_of(positive.cbegin(), positive.cend(),
                                               [&](double f) { return std::abs(f - positive.first()) > 0.01; });
        if (partial)
            note(Loss::Weights);
        return true;
    }

    bool truefalse()
    {
        std::optional<bool> answer;
        // The last answer with a positive fraction and the text true or false decides.
        for (const Element *a : m_e.all(u"answer")) {
            const QString text = a->ownText().trimmed().toLower();
            if (fractionOf(*a) > 0 && (text == u"true" || text == u"false"))
                answer = text == u"true";
        }
        if (!answer)
            return skip(Loss::Malformed);
        // Choices are always True then False. A right answer of "false" gives correct = [false,
        // true].
        m_q.choices << LangText(QStringLiteral("bnkTrue"), QStringLiteral("Верно"))
                    << LangText(QStringLiteral("bnkFalse"), QStringLiteral("Неверно"));
        m_q.correct << *answer << !*answer;
        return true;
    }

    bool matching()
    {
        m_q.kind = AnswerKind::Matching;
        for (const Element *sub : m_e.all(u"subquestion")) {
            const QString left = answerText(*sub);
            const Element *answer = sub->child(u"answer");
            // The right side is only trimmed; it does not go through answerText.
            const QString right = answer ? answer->ownText().trimmed() : QString();
            // A right side with no left side is a distractor that the test cannot hold; it is
            // dropped and noted. Rows with both sides empty are dropped without a note.
            if (left.isEmpty() && !right.isEmpty()) {
                note(Loss::Distractors);
                continue;
            }
            if (left.isEmpty())
                continue;
            m_q.left << left;
            m_q.right << right;
        }
        if (m_q.left.isEmpty())
            return skip(Loss::Malformed);
        return true;
    }

    bool shortanswer()
    {
        m_q.kind = AnswerKind::Typed;
        if (const Element *usecase = m_e.child(u"usecase"))
            m_q.caseMatters = usecase->text.trimmed() == u"1";
        bool found = false;
        for (const Element *answer : m_e.all(u"answer")) {
            const QString text = answerText(*answer, true);
            // Only the first answer worth exactly 100% is expected. Every later answer with text,
            // even another 100% one, is noted as an extra answer.
            if (!found && std::abs(fractionOf(*answer) - 100.0) < 1e-6) {
                m_q.expected = text;
                found = true;
            } else if (!text.isEmpty()) {
                note(Loss::ExtraAnswers);
            }
        }
        if (!found)
            return skip(Loss::NoFullMarks);
        takeWildcards(m_q, m_bank.notes);
        return true;
    }

    // A reference, so the element must outlive the reader; readMoodleXml builds the reader and
    // reads it in the same statement.
    const Element &m_e;
    QuestionBank &m_bank;
    BankQuestion m_q;
};

// Text that XML 1.0 can hold: control characters other than tab and line breaks go.
QString xmlSafe(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (c.unicode() >= 0x20 || c == u'\t' || c == u'\n' || c == u'\r')
            if (c.unicode() != 0xFFFE && c.unicode() != 0xFFFF)
                out += c;
    return out;
}

void writeText(QXmlStreamWriter &xml, const QString &text, bool cdata = false)
{
    xml.writeStartElement(QStringLiteral("text"));
    // CDATA is used for question text, so its HTML stays readable in the file.
    if (cdata)
        xml.writeCDATA(xmlSafe(text));
    else
        xml.writeCharacters(xmlSafe(text));
    xml.writeEndElement();
}

void writeFormatted(QXmlStreamWriter &xml, const QString &element, const QString &format, const QString &text,
                    bool cdata = false)
{
    xml.writeStartElement(element);
    xml.writeAttribute(QStringLiteral("format"), format);
    writeText(xml, text, cdata);
    xml.writeEndElement();
}

// Every answer is written with an empty HTML feedback element, and its fraction is given as text
// by percentText.
void writeAnswer(QXmlStreamWriter &xml, double percent, const QString &format, const QString &text)
{
    xml.writeStartElement(QStringLiteral("answer"));
    xml.writeAttribute(QStringLiteral("fraction"), percentText(percent));
    xml.writeAttribute(QStringLiteral("format"), format);
    writeText(xml, text);
    writeFormatted(xml, QStringLiteral("feedback"), QStringLiteral("html"), {});
    xml.writeEndElement();
}

} // namespace

QuestionBank readMoodleXml(const QByteArray &bytes)
{
    QuestionBank bank;
    QStringList category;
    // `number` counts every question that is not a category entry, skipped ones included, so notes
    // name each question by its place in the file. bank.seen receives the total.
    int number = 0;
    forEachQuestion(bytes, [&](const Element &e) {
        // A category entry sets the path for all following questions until the next such entry.
        if (e.attribute(u"type") == u"category") {
            category = categoryPath(plainText(e.textOf(u"category")));
            return;
        }
        countQuestion(++number);
        QuestionReader(e, number, category, bank).read();
    });
    bank.seen = number;
    return bank;
}

QByteArray writeMoodleXml(QuestionBank &bank, int *written)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("quiz"));
    const QStringList category = bank.category();
    if (!category.isEmpty()) {
        xml.writeStartElement(QStringLiteral("question"));
        xml.writeAttribute(QStringLiteral("type"), QStringLiteral("category"));
        xml.writeStartElement(QStringLiteral("category"));
        // A slash inside a name is doubled so that it is not read as a separator: ["Maths", "a/b"]
        // is written as "Maths/a//b".
        QStringList escaped = category;
        for (QString &name : escaped)
            name.replace(u'/', QStringLiteral("//"));
        writeText(xml, escaped.join(u'/'));
        xml.writeEndElement();
        xml.writeEndElement();
    }
    int count = 0;
    for (const BankQuestion &q : bank.questions) {
        // Questions without answers are noted and left out, and only those written are counted
        // into *written.
        if (!hasAnswers(q)) {
            bank.notes.add(Loss::NoAnswers, q.number);
            continue;
        }
        ++count;
        xml.writeStartElement(QStringLiteral("question"));
        xml.writeAttribute(QStringLiteral("type"), q.kind == AnswerKind::Choice     ? QStringLiteral("multichoice")
                                                   : q.kind == AnswerKind::Matching ? QStringLiteral("matching")
                                                                                    : QStringLiteral("shortanswer"));
        xml.writeStartElement(QStringLiteral("name"));
        // A nameless question is named by the localized word for question, "№" and its number.
        writeText(xml, q.name.isEmpty() ? LangText(QStringLiteral("Question"), QStringLiteral("Вопрос")) +
                                              QStringLiteral(" №") + QString::number(q.number)
                                        : q.name);
        xml.writeEndElement();
        xml.writeStartElement(QStringLiteral("questiontext"));
        xml.writeAttribute(QStringLiteral("format"), QStringLiteral("html"));
        writeText(xml, q.html, true);
        // Only pictures that the HTML links and the bank holds are embedded; all of them are
        // placed at path "/".
        for (const QString &name : linkedPictures(q.html)) {
            const BankPicture *picture = bank.picture(name);
            if (!picture)
                continue;
            xml.writeStartElement(QStringLiteral("file"));
            xml.writeAttribute(QStringLiteral("name"), picture->name);
            xml.writeAttribute(QStringLiteral("path"), QStringLiteral("/"));
            xml.writeAttribute(QStringLiteral("encoding"), QStringLiteral("base64"));
            xml.writeCharacters(QString::fromLatin1(picture->bytes.toBase64()));
            xml.writeEndElement();
        }
        xml.writeEndElement();
        writeFormatted(xml, QStringLiteral("generalfeedback"), QStringLiteral("html"), {});
        xml.writeTextElement(QStringLiteral("defaultgrade"), QStringLiteral("1"));
        xml.writeTextElement(QStringLiteral("penalty"), QStringLiteral("0"));
        xml.writeTextElement(QStringLiteral("hidden"), QStringLiteral("0"));
        if (q.kind == AnswerKind::Choice) {
            const auto right = int(std::count(q.correct.cbegin(), q.correct.cend(), true));
            if (right == 0)
                bank.notes.add(Loss::NoRight, q.number);
            xml.writeTextElement(QStringLiteral("single"),
                                 right <= 1 ? QStringLiteral("true") : QStringLiteral("false"));
            xml.writeTextElement(QStringLiteral("shuffleanswers"), QStringLiteral("0"));
            xml.writeTextElement(QStringLiteral("answernumbering"), QStringLiteral("123"));
            for (qsizetype c = 0; c < q.choices.size(); ++c) {
                // Each right choice gets an equal share. With three choices of which two are
                // right, the percents are 50, 50 and -50. With one right answer, a wrong choice
                // scores 0. With no right answer, every choice scores 0.
                const double share = right > 0 ? 100.0 / right : 0.0;
                // A wrong tick costs in a test as well; in one of a single answer it simply scores nothing.
                const double percent = q.correct.value(c) ? share : right > 1 ? -share : 0.0;
                // The choice text is escaped because the answer is declared as HTML.
                writeAnswer(xml, percent, QStringLiteral("html"), q.choices[c].toHtmlEscaped());
            }
        } else if (q.kind == AnswerKind::Matching) {
            xml.writeTextElement(QStringLiteral("shuffleanswers"), QStringLiteral("true"));
            for (qsizetype i = 0; i < q.left.size(); ++i) {
                xml.writeStartElement(QStringLiteral("subquestion"));
                xml.writeAttribute(QStringLiteral("format"), QStringLiteral("html"));
                // The left side is HTML-escaped for its html format; the right side is written as
                // it stands.
                writeText(xml, q.left[i].toHtmlEscaped());
                xml.writeStartElement(QStringLiteral("answer"));
                writeText(xml, q.right.value(i));
                xml.writeEndElement();
                xml.writeEndElement();
            }
        } else {
            xml.writeTextElement(QStringLiteral("usecase"), q.caseMatters ? QStringLiteral("1") : QStringLiteral("0"));
            QString expected = q.expected;
            // Key words are written as a wildcard pattern and noted. Otherwise each literal "*" is
            // escaped, since a Moodle short answer reads an unescaped "*" as a wildcard.
            if (q.keyWords) {
                expected = wildcardOf(expected);
                bank.notes.add(Loss::KeyWords, q.number);
            } else {
                expected.replace(u'*', QStringLiteral("\\*"));
            }
            writeAnswer(xml, 100, QStringLiteral("moodle_auto_format"), expected);
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    if (written)
        *written = count;
    return out;
}

} // namespace editor
