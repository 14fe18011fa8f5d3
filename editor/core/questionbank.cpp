/*
 * Converts between question banks and tests, recording whatever a conversion cannot carry.
 * testFromBank renders each bank question through its own TestEditor into a section, writes the
 * question's pictures into the resource folder and relinks them. bankFromTest splits a test into
 * one document per question, reads each back through a TestEditor, and pulls linked files into the
 * bank as pictures. Losses are collected in BankNotes by kind and question number, and
 * conversionReport turns them into the lines shown to the user. Picture names are kept unique in
 * the bank without regard to case, and in the folder against every entry already there.
 */
#include "editor/core/questionbank.h"

#include "editor/core/htmlimport.h"
#include "editor/core/library.h"
#include "editor/core/testeditor.h"

#include "pelmor/pelmor.h"

#include "shared/cp1251.h"
#include "shared/lang.h"
#include "shared/safename.h"
#include "shared/testdoc.h"
#include "shared/testfile.h"
#include "shared/textfile.h"
#include "shared/usererror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <limits>
#include <optional>

namespace editor {

namespace {

// Places of a loss shown before the rest are only counted.
constexpr int kShownPlaces = 15;
// A title longer than this is cut when it names a question.
constexpr int kShownTitle = 40;

// One message per kind of loss, fetched through LangText so a language file can replace the
// Russian default.
QString lossText(Loss loss)
{
    switch (loss) {
    case Loss::Skipped:
        return LangText(QStringLiteral("bnkSkipped"), QStringLiteral("Пропущены вопросы видов, которых нет в тестах"));
    case Loss::Malformed:
        return LangText(QStringLiteral("bnkMalformed"), QStringLiteral("Пропущены вопросы, записанные с ошибкой"));
    case Loss::Feedback:
        return LangText(QStringLiteral("bnkFeedback"), QStringLiteral("Не перенесены отзывы и подсказки"));
    case Loss::Grades:
        return LangText(QStringLiteral("bnkGrades"), QStringLiteral("Не перенесены штрафы и баллы за вопрос"));
    case Loss::Weights:
        return LangText(QStringLiteral("bnkWeights"),
                        QStringLiteral("Частичные баллы ответов не перенесены (верными стали все ответы с "
                                       "положительным баллом)"));
    case Loss::ExtraAnswers:
        return LangText(QStringLiteral("bnkExtraAnswers"),
                        QStringLiteral("Оставлен только первый ответ с полным баллом, другие допустимые ответы "
                                       "не перенесены"));
    case Loss::NoFullMarks:
        return LangText(QStringLiteral("bnkNoFullMarks"),
                        QStringLiteral("Пропущены вопросы с кратким ответом без ответа на полный балл"));
    case Loss::NoRight:
        return LangText(QStringLiteral("bnkNoRight"), QStringLiteral("Нет ни одного верного ответа"));
    case Loss::Distractors:
        return LangText(QStringLiteral("bnkDistractors"),
                        QStringLiteral("Не перенесены лишние ответы без пары в вопросах на соответствие"));
    case Loss::AnswerPicture:
        return LangText(QStringLiteral("bnkAnswerPicture"),
                        QStringLiteral("Не перенесены рисунки в ответах (в ответах теста хранится только текст)"));
    case Loss::MissingPicture:
        return LangText(QStringLiteral("bnkMissingPicture"), QStringLiteral("Не найдены рисунки"));
    case Loss::BadPicture:
        return LangText(QStringLiteral("bnkBadPicture"),
                        QStringLiteral("Не удалось прочитать рисунки (повреждены или больше 16 МБ)"));
    case Loss::Recoded:
        return LangText(QStringLiteral("bnkRecoded"),
                        QStringLiteral("Знаки, которых нет в кодировке тестов (Windows-1251), заменены на «?»"));
    case Loss::AnswerChanged:
        return LangText(QStringLiteral("bnkAnswerChanged"),
                        QStringLiteral("Ответы изменены, чтобы тест мог их хранить (перевод строки, знак «#», "
                                       "пустой ответ, начало «=:» или «End <»)"));
    case Loss::Wildcard:
        return LangText(QStringLiteral("bnkWildcard"),
                        QStringLiteral("Шаблон «*» краткого ответа заменён ключевыми словами (их порядок не "
                                       "проверяется)"));
    case Loss::Markdown:
        return LangText(QStringLiteral("bnkMarkdown"),
                        QStringLiteral("Текст в разметке Markdown перенесён как простой текст"));
    case Loss::Categories:
        return LangText(QStringLiteral("bnkCategories"),
                        QStringLiteral("Вопросы из нескольких категорий собраны в один тест; место в библиотеке "
                                       "выбрано по первой категории"));
    case Loss::NotExported:
        return LangText(QStringLiteral("bnkNotExported"),
                        QStringLiteral("Рисунки не экспортированы (в формат GIFT переносится только текст)"));
    case Loss::CaseLost:
        return LangText(QStringLiteral("bnkCaseLost"),
                        QStringLiteral("В формате GIFT краткий ответ проверяется без учёта регистра букв"));
    case Loss::KeyWords:
        return LangText(QStringLiteral("bnkKeyWords"),
                        QStringLiteral("Ключевые слова записаны шаблоном «*» (в нём важен порядок слов)"));
    case Loss::NoAnswers:
        return LangText(QStringLiteral("bnkNoAnswers"), QStringLiteral("Не записаны вопросы без ответов"));
    }
    return {};
}

// "№1–3, №5": runs of numbers as ranges.
QStringList numberRanges(QList<int> numbers)
{
    // Sorting and removing duplicates first lets runs be found in one pass. Example: [5, 1, 3, 2,
    // 2] becomes [1, 2, 3, 5] and gives "№1–3", "№5".
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    QStringList out;
    for (qsizetype i = 0; i < numbers.size();) {
        qsizetype j = i;
        // j walks forward while each number is one more than the one before, stopping on the last
        // number of the run.
        while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1)
            ++j;
        out << (j == i ? QStringLiteral("№%1").arg(numbers[i])
                       : QStringLiteral("№%1–%2").arg(numbers[i]).arg(numbers[j]));
        i = j + 1;
    }
    return out;
}

QString extensionOf(const QString &name)
{
    // Returns the text after the last dot: "a.tar.gz" gives "gz", and a name without a dot gives
    // an empty string.
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1);
}

// The kind of picture by its first bytes, for a name that lost its extension.
QString sniffedExtension(const QByteArray &bytes)
{
    // Matched by prefix only. Bytes that match no prefix get "dat", which plainExtension still
    // accepts.
    if (bytes.startsWith("\x89PNG"))
        return QStringLiteral("png");
    if (bytes.startsWith("GIF8"))
        return QStringLiteral("gif");
    if (bytes.startsWith("\xFF\xD8"))
        return QStringLiteral("jpg");
    if (bytes.startsWith("BM"))
        return QStringLiteral("bmp");
    if (bytes.startsWith("<svg") || bytes.startsWith("<?xml"))
        return QStringLiteral("svg");
    return QStringLiteral("dat");
}

bool plainExtension(const QString &extension)
{
    // Accepts one to five ASCII letters or digits: "jpeg" passes, while "" and "tar-gz" do not.
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9]{1,5}$"));
    return form.match(extension).hasMatch();
}

// A name every program takes as one of the test's own files: bare, in the code page, one dot before a
// short extension (the rule that tells resource links from web addresses), nothing a link or a
// file system of the pupils' computers would read otherwise.
bool usableName(const QString &name)
{
    // Every condition must hold. For example, "a.b.png" fails on its two dots, " x.png" on its
    // leading blank, and "x?.png" on the question mark.
    static const QRegularExpression bad(QStringLiteral("[\"'<>&#?%*|:\\\\/\\x00-\\x1F]"));
    return safename::bareFileName(name) && name.size() <= 100 && !name.startsWith(u'.') && name.count(u'.') == 1 &&
           plainExtension(extensionOf(name)) && !bad.match(name).hasMatch() && cp1251::firstUnencodable(name) < 0 &&
           name.trimmed() == name;
}

} // namespace

QString safePictureName(const QString &raw, const QByteArray &bytes)
{
    QString name = raw;
    // Backslashes also count as separators, so "C:\pics\cat.png" and "pics/cat.png" both reduce to
    // "cat.png".
    name.replace(u'\\', u'/');
    name = name.mid(name.lastIndexOf(u'/') + 1).trimmed();
    // A usable name is kept exactly as it is, letter case included.
    if (usableName(name))
        return name;
    const QString extension = extensionOf(name);
    // Otherwise the stem is dropped. "a:b.PNG" gives "picture.png"; a name without a plain
    // extension takes one from the bytes, so "diagram" holding PNG data gives "picture.png".
    return QStringLiteral("picture.") + (plainExtension(extension) ? extension.toLower() : sniffedExtension(bytes));
}

namespace {

// "name (2).png"
QString numberedName(const QString &name, int n)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    // The number goes before the last dot: ("cat.png", 2) gives "cat (2).png".
    return QStringLiteral("%1 (%2)%3").arg(name.left(dot)).arg(n).arg(name.mid(dot));
}

// Names in the folder, in lower case: pupils' computers may not tell letter case apart.
QSet<QString> takenNames(const QDir &folder)
{
    QSet<QString> names;
    // Hidden and system entries count too, so a written picture never takes the name of anything
    // already in the folder.
    for (const QString &entry : folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        names.insert(entry.toLower());
    return names;
}

const QRegularExpression &bankLinkPattern()
{
    // Matches only the characters of a percent-encoded name. The capture is still encoded, and
    // callers decode it.
    static const QRegularExpression link(QStringLiteral("@@PLUGINFILE@@/([A-Za-z0-9\\-._~%]+)"));
    return link;
}

// An answer as the test file can hold it: one line in the code page, not read as a key or an End line,
// and for a column no "#" (it ends an item there). Notes what changed.
QString storable(QString text, bool columnItem, int number, BankNotes &notes)
{
    bool changed = false;
    if (text.contains(u'\r') || text.contains(u'\n')) {
        // simplified turns every run of whitespace, line breaks included, into one blank and trims
        // both ends.
        text = text.simplified();
        changed = true;
    }
    // Only matching columns lose "#"; choices and the expected answer keep it.
    if (columnItem && text.contains(u'#')) {
        text.replace(u'#', u'№');
        changed = true;
    }
    // An empty answer becomes a dash.
    if (text.isEmpty()) {
        text = QStringLiteral("—");
        changed = true;
    }
    // This check runs after the steps above, so text they produced is escaped too.
    if (testdoc::takenForMarkup(text)) {
        text = testdoc::escapedLine(text);
        changed = true;
    }
    // Recoding is noted apart from AnswerChanged: an answer that is only recoded gets the Recoded
    // note alone.
    if (cp1251::firstUnencodable(text) >= 0) {
        QString recoded;
        recoded.reserve(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (cp1251::canEncode(c)) {
                recoded += c;
                continue;
            }
            recoded += u'?';
            // One question mark for a character outside the basic plane, not two.
            if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                ++i;
        }
        text = recoded;
        notes.add(Loss::Recoded, number);
    }
    if (changed)
        notes.add(Loss::AnswerChanged, number);
    return text;
}

} // namespace

void BankNotes::add(Loss loss, int number, const QString &detail)
{
    // Items keep the order in which their loss was first seen, with one item per loss. An
    // identical pair of number and detail is stored once, so noting the same picture twice lists
    // it once.
    auto it = std::find_if(m_items.begin(), m_items.end(), [&](const Item &i) { return i.loss == loss; });
    if (it == m_items.end()) {
        m_items.append({loss, {}});
        it = m_items.end() - 1;
    }
    const std::pair<int, QString> place{number, detail};
    if (!it->places.contains(place))
        it->places.append(place);
}

bool BankNotes::contains(Loss loss) const
{
    return std::any_of(m_items.cbegin(), m_items.cend(), [&](const Item &i) { return i.loss == loss; });
}

QStringList BankNotes::lines() const
{
    // Skipped questions first, then what was lost in the others, whatever order they came in.
    QList<Item> items = m_items;
    // Sorted by the Loss value. Each loss has a single item, so the order of the lines follows the
    // enum alone.
    std::stable_sort(items.begin(), items.end(), [](const Item &a, const Item &b) { return a.loss < b.loss; });
    QStringList out;
    for (const Item &item : items) {
        QList<int> bare;
        QStringList places;
        // Places without a detail are gathered as numbers and put first as ranges. Places with a
        // detail follow as "№7 «a.png»", or as the detail alone when the number is 0. Example:
        // (3), (4), (7, «a.png») gives "№3–4, №7 «a.png»".
        for (const auto &[number, detail] : item.places) {
            if (detail.isEmpty())
                bare << number;
            else
                places << (number > 0 ? QStringLiteral("№%1 %2").arg(number).arg(detail) : detail);
        }
        places = numberRanges(bare) + places;
        QString line = lossText(item.loss);
        if (!places.isEmpty()) {
            // A range counts as one place. With 20 places, 15 are listed and the line ends in "и
            // ещё 5".
            const qsizetype more = places.size() - kShownPlaces;
            line += QStringLiteral(": ") + places.mid(0, kShownPlaces).join(QStringLiteral(", "));
            if (more > 0)
                line += u' ' + LangText(QStringLiteral("bnkMore"), QStringLiteral("и ещё %1")).arg(more);
        }
        out << line;
    }
    return out;
}

QString QuestionBank::addPicture(const QString &name, const QByteArray &bytes)
{
    // Names are compared without regard to case. An existing picture with the same bytes is reused
    // under its stored name. Different bytes try numbered names, starting at 2 and remembered per
    // wanted name, so clashes go cat.png, cat (2).png, cat (3).png. A numbered name that is itself
    // taken just moves on to the next number.
    const QString wanted = safePictureName(name, bytes);
    QString candidate = wanted;
    for (;;) {
        const BankPicture *same = picture(candidate);
        if (!same) {
            // The map entry is added before the append, so pictures.size() is the index the new
            // picture is about to get.
            m_pictureAt.insert(candidate.toLower(), pictures.size());
            pictures.append({candidate, bytes});
            return candidate;
        }
        if (same->bytes == bytes)
            return same->name;
        int &n = m_nextNumber[wanted.toLower()];
        n = std::max(n, 2);
        candidate = numberedName(wanted, n++);
    }
}

const BankPicture *QuestionBank::picture(const QString &name) const
{
    const auto it = m_pictureAt.constFind(name.toLower());
    // The pointer refers into pictures, so it is good only until the next addPicture appends to
    // the list.
    return it == m_pictureAt.cend() ? nullptr : &pictures[*it];
}

void countQuestion(int seen)
{
    // Called with a running count, so it throws on the first question past kMaxBankQuestions
    // rather than after reading them all.
    if (seen > kMaxBankQuestions)
        throw UserError(LangText(QStringLiteral("bnkTooMany"),
                                 QStringLiteral("В файле больше %1 вопросов: разделите его на несколько файлов."))
                            .arg(kMaxBankQuestions));
}

QStringList QuestionBank::category()
{
    if (questions.isEmpty())
        return {};
    // The first question's category stands for the whole bank. If any question's category differs,
    // a single Categories note with number 0 names the one used, for example "«a/b»".
    const QStringList first = questions.first().category;
    for (const BankQuestion &q : questions)
        if (q.category != first) {
            notes.add(Loss::Categories, 0, u'«' + first.join(u'/') + u'»');
            break;
        }
    return first;
}

QString pictureLink(const QString &name)
{
    // The name is percent-encoded so that it fits bankLinkPattern, and the readers decode it back.
    // Example: "a b.png" gives kPictureLink + "/a%20b.png".
    return QString::fromUtf16(kPictureLink) + u'/' + QString::fromLatin1(QUrl::toPercentEncoding(name));
}

QStringList linkedPictures(const QString &html)
{
    QStringList names;
    // Names are listed in order of first appearance, each once, compared exactly after decoding.
    for (const QRegularExpressionMatch &m : bankLinkPattern().globalMatch(html)) {
        const QString name = percentDecoded(m.captured(1));
        if (!names.contains(name))
            names << name;
    }
    return names;
}

QString pageBody(const QStringList &page)
{
    // The editor's own page places its text in the cell of a table as high as the window.
    if (const pelmor::QuestionPage laidOut = pelmor::QuestionPage::parse(page); laidOut.hasCell)
        return laidOut.body.join(u'\n');
    // Reached only for pages not laid out by the editor. The body element's content is used when
    // present; otherwise, head and html tags are stripped.
    QString text = page.join(u'\n');
    static const QRegularExpression bodyOpen(QStringLiteral("<body\\b[^>]*>"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch open = bodyOpen.match(text); open.hasMatch()) {
        const qsizetype from = open.capturedEnd();
        qsizetype to = text.lastIndexOf(QStringLiteral("</body>"), -1, Qt::CaseInsensitive);
        // With no closing tag after the opening one, the body runs to the end of the text.
        if (to < from)
            to = text.size();
        return text.mid(from, to - from).trimmed();
    }
    // Lazy matching removes each head from its opening tag to the nearest closing tag, not to the
    // last one in the text.
    static const QRegularExpression frame(QStringLiteral("<head\\b.*</head\\s*>|</?html\\b[^>]*>"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption |
                                              QRegularExpression::InvertedGreedinessOption);
    return text.remove(frame).trimmed();
}

QStringList pageOf(const QString &body)
{
    // A bank's text has no colour and no place of its own on the page.
    pelmor::QuestionPage page;
    for (const QString &line : textfile::splitLines(body)) {
        // HTML takes a leading blank for none; the test file would take these lines for its own.
        page.body << toCodePage(testdoc::escapedLine(line));
    }
    return page.write();
}

QString plainText(const QString &html)
{
    static const QRegularExpression comment(QStringLiteral("<!--.*-->"),
                                            QRegularExpression::DotMatchesEverythingOption |
                                                QRegularExpression::InvertedGreedinessOption);
    static const QRegularExpression breaking(QStringLiteral("<(br|/?p|/?div|/?li|/?tr|/?td|/?th|/?h[1-6])\\b[^>]*>"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    static const QRegularExpression reference(
        QStringLiteral("&(#[0-9]{1,7}|#[xX][0-9A-Fa-f]{1,6}|[A-Za-z][A-Za-z0-9]{1,8});"));
    static const QHash<QString, char16_t> named{
        {QStringLiteral("amp"), u'&'},    {QStringLiteral("lt"), u'<'},     {QStringLiteral("gt"), u'>'},
        {QStringLiteral("quot"), u'"'},   {QStringLiteral("apos"), u'\''},  {QStringLiteral("nbsp"), u' '},
        {QStringLiteral("laquo"), u'«'},  {QStringLiteral("raquo"), u'»'},  {QStringLiteral("mdash"), u'—'},
        {QStringLiteral("ndash"), u'–'},  {QStringLiteral("hellip"), u'…'}, {QStringLiteral("copy"), u'©'},
        {QStringLiteral("reg"), u'®'},    {QStringLiteral("deg"), u'°'},    {QStringLiteral("plusmn"), u'±'},
        {QStringLiteral("times"), u'×'},  {QStringLiteral("divide"), u'÷'}, {QStringLiteral("minus"), u'−'},
        {QStringLiteral("le"), u'≤'},     {QStringLiteral("ge"), u'≥'},     {QStringLiteral("ne"), u'≠'},
        {QStringLiteral("middot"), u'·'}, {QStringLiteral("bull"), u'•'},   {QStringLiteral("lsquo"), u'‘'},
        {QStringLiteral("rsquo"), u'’'},  {QStringLiteral("ldquo"), u'“'},  {QStringLiteral("rdquo"), u'”'},
        {QStringLiteral("bdquo"), u'„'},  {QStringLiteral("sup2"), u'²'},   {QStringLiteral("sup3"), u'³'},
        {QStringLiteral("frac12"), u'½'}, {QStringLiteral("euro"), u'€'},   {QStringLiteral("shy"), u'\u00AD'},
    };
    QString text = html;
    // The order matters. Comments go first, so a tag inside one cannot split it. Block tags then
    // become blanks before every other tag is removed, so "a<br>b" gives "a b", not "ab".
    text.remove(comment);
    text.replace(breaking, QStringLiteral(" "));
    text.remove(tag);
    QString out;
    qsizetype copied = 0;
    // The text is rebuilt piecewise. A reference that maps to no character, such as "&foo;" or
    // "&#0;", is left where it is.
    for (const QRegularExpressionMatch &m : reference.globalMatch(text)) {
        const QString ref = m.captured(1);
        QString replacement;
        if (ref.startsWith(u'#')) {
            bool ok = false;
            const uint code =
                ref.at(1) == u'x' || ref.at(1) == u'X' ? ref.mid(2).toUInt(&ok, 16) : ref.mid(1).toUInt(&ok);
            // Zero, values past 0x10FFFF and surrogate code points are refused. Example: "&#x41;"
            // and "&#65;" both give "A".
            const bool character = ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
            if (character)
                replacement = QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
        } else if (const auto it = named.constFind(ref); it != named.cend()) {
            replacement = QChar(*it);
        }
        if (replacement.isNull())
            continue;
        out += QStringView(text).mid(copied, m.capturedStart() - copied);
        out += replacement;
        copied = m.capturedEnd();
    }
    out += QStringView(text).mid(copied);
    // Runs of whitespace, including those left where tags were removed, shrink to one blank.
    return out.simplified();
}

QString htmlOfText(const QString &text)
{
    // Plain text is escaped first, so "<" shows as a character. htmlOfMoodleText alone takes its
    // text as HTML already.
    return htmlOfMoodleText(text.toHtmlEscaped());
}

QString htmlOfMoodleText(const QString &text)
{
    // Only line breaks are changed: "a\nb" gives "a<br>\nb".
    return textfile::splitLines(text).join(QStringLiteral("<br>\n"));
}

QStringList categoryPath(const QString &path)
{
    // "//" stands for a "/" inside a name.
    QStringList parts;
    QString part;
    for (qsizetype i = 0; i < path.size(); ++i) {
        // Example: "$course$/top/A//B/C" splits into "$course$", "top", "A/B" and "C", and returns
        // ["A/B", "C"].
        if (path[i] == u'/' && i + 1 < path.size() && path[i + 1] == u'/') {
            part += u'/';
            ++i;
        } else if (path[i] == u'/') {
            parts << part;
            part.clear();
        } else {
            part += path[i];
        }
    }
    parts << part;
    static const QRegularExpression context(QStringLiteral("^\\$[a-z0-9]+\\$$"));
    QStringList out;
    for (const QString &p : parts) {
        const QString name = p.simplified();
        // A context marker or "top" is dropped only before the first kept name. An empty part is
        // dropped anywhere.
        if (name.isEmpty() || (out.isEmpty() && (context.match(name).hasMatch() || name == u"top")))
            continue;
        out << name;
    }
    return out;
}

QString questionTypeName(const QString &type)
{
    if (type == u"description")
        return LangText(QStringLiteral("bnkTypeDescription"), QStringLiteral("описание"));
    if (type == u"essay")
        return LangText(QStringLiteral("bnkTypeEssay"), QStringLiteral("эссе"));
    if (type == u"numerical")
        return LangText(QStringLiteral("bnkTypeNumerical"), QStringLiteral("числовой ответ"));
    if (type.startsWith(u"calculated"))
        return LangText(QStringLiteral("bnkTypeCalculated"), QStringLiteral("вычисляемый"));
    if (type == u"multianswer")
        return LangText(QStringLiteral("bnkTypeCloze"), QStringLiteral("вложенные ответы"));
    // Other types are shown by their own type name, untranslated.
    return type;
}

QString questionLabel(const BankQuestion &q)
{
    const QString name = q.name.simplified();
    if (name.isEmpty())
        return {};
    // An empty name gives no label. A name over 40 characters is cut to 40, with an ellipsis
    // added.
    return u'«' + (name.size() > kShownTitle ? name.left(kShownTitle) + u'…' : name) + u'»';
}

TTest testFromBank(QuestionBank &bank, const QString &folderPath, const QString &folderName, qint32 &counter)
{
    if (bank.questions.isEmpty())
        throw UserError(LangText(QStringLiteral("bnkNoQuestions"),
                                 QStringLiteral("В файле нет вопросов, которые может хранить тест.")));
    // Each picture is written once per conversion. Later links to it, in any letter case, reuse
    // the first name it was given.
    QHash<QString, QString> placed; // bank name (lower case) -> name in the folder
    const QDir folder(folderPath);
    std::optional<QSet<QString>> taken; // read when the first picture comes
    auto place = [&](const QString &bankName) -> QString {
        const QString key = bankName.toLower();
        if (const auto it = placed.constFind(key); it != placed.cend())
            return *it;
        const BankPicture *picture = bank.picture(bankName);
        // A link to a picture the bank lacks still gets a name, but no file is written and the
        // folder is not created.
        if (!picture)
            return placed[key] = safePictureName(bankName);
        if (!QDir().mkpath(folderPath) || !QFileInfo(folderPath).isDir())
            throw UserError(LangText(QStringLiteral("bnkNoFolder"), QStringLiteral("Не удаётся создать папку «%1»."))
                                .arg(QDir::toNativeSeparators(folderPath)));
        // The folder's names are read once, when the first picture is written, after the folder is
        // known to exist.
        if (!taken)
            taken = takenNames(folder);
        QString name = picture->name;
        const QString tail = u'.' + extensionOf(name);
        // A name that is unusable or already taken is replaced by "f", the counter and the
        // original extension, such as "f12.png", and tried again until one is free. counter ends
        // past every number used, and the header records it.
        while (!usableName(name) || taken->contains(name.toLower())) {
            if (counter == std::numeric_limits<qint32>::max())
                throw UserError(
                    LangText(QStringLiteral("bnkNoName"), QStringLiteral("Не удаётся дать рисунку имя в папке «%1»."))
                        .arg(QDir::toNativeSeparators(folderPath)));
            name = u'f' + QString::number(counter++) + tail;
        }
        // NewOnly: never through a link planted under that name, never over a file.
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
            file.write(picture->bytes) != picture->bytes.size() || !file.flush())
            throw UserError(LangText(QStringLiteral("bnkNoWrite"), QStringLiteral("Не удаётся записать файл «%1»: %2"))
                                .arg(QDir::toNativeSeparators(file.fileName()), file.errorString()));
        // Recorded as taken, so a later picture in the same run cannot take the same name.
        taken->insert(name.toLower());
        return placed[key] = name;
    };

    // Each question is stored by the editor's own rules on a document of its own and its section
    // appended: the cost grows with the bank, not with its square.
    TTest test;
    for (qsizetype i = 0; i < bank.questions.size(); ++i) {
        const BankQuestion &q = bank.questions[i];
        QString linked;
        qsizetype copied = 0;
        // Links are rewritten by copying the text between matches. For example,
        // "@@PLUGINFILE@@/cat.png" becomes folderName + "/cat.png", or the name that place gave
        // it.
        for (const QRegularExpressionMatch &m : bankLinkPattern().globalMatch(q.html)) {
            linked += QStringView(q.html).mid(copied, m.capturedStart() - copied);
            linked += folderName + u'/' + place(percentDecoded(m.captured(1)));
            copied = m.capturedEnd();
        }
        linked += QStringView(q.html).mid(copied);

        QuestionScreen screen;
        screen.text = pageOf(linked);
        screen.kind = q.kind;
        // A page with pictures is edited as the editor's imported pages are, outside the rich text.
        screen.external = testfile::referencesResources(screen.text);
        if (q.kind == AnswerKind::Choice) {
            for (qsizetype c = 0; c < q.choices.size(); ++c) {
                // Choices are stored as "1. text". bankFromTest cuts that prefix off again.
                screen.choices << QStringLiteral("%1. %2").arg(c + 1).arg(
                    storable(q.choices[c], false, q.number, bank.notes));
                // value(c) gives false when correct is shorter than choices.
                screen.ticks << q.correct.value(c);
            }
        } else if (q.kind == AnswerKind::Matching) {
            for (const QString &item : q.left)
                screen.left << storable(item, true, q.number, bank.notes);
            for (const QString &item : q.right)
                screen.right << storable(item, true, q.number, bank.notes);
        } else {
            screen.keyWords = q.keyWords;
            screen.caseMatters = q.caseMatters;
            // When letter case does not matter, the expected answer is stored in capitals through
            // cp1251::toUpper.
            const QString expected = q.caseMatters ? q.expected : cp1251::toUpper(q.expected);
            // An empty expected answer is kept as it is: the pupil's empty answer matches it.
            screen.expected = expected.isEmpty() ? expected : storable(expected, false, q.number, bank.notes);
        }
        TestEditor one;
        one.setScreen(screen);
        one.StoreQuestion();
        QStringList section = one.test().Lines;
        // The lone question was stored as question 1. Its header and End line are renumbered to
        // its place in the bank, i + 1.
        section.first() = TTest::QuestionSection(int(i) + 1);
        section.last() = testdoc::sectionEnd(section.first());
        test.Lines << section;
    }
    // The header is written last, so that it carries the final question count and the counter as
    // left by every picture.
    testdoc::writeHeader(test, {.questionCount = int(bank.questions.size()), .resourceCounter = counter});
    return test;
}

namespace {

// Each question of a test as a document of its own holding it as question 1, found in one pass over
// the lines: reading every question from the whole document would cost its length squared. A
// section runs from the first line that is its header to its End line; without one, to the next
// question's header.
QList<TTest> questionSections(const TTest &test, int count)
{
    QHash<int, qsizetype> headerAt;
    QList<qsizetype> headers;
    for (qsizetype i = 0; i < test.Lines.size(); ++i) {
        const QString &line = test.Lines[i];
        const std::optional<int> number = testdoc::questionNumberOf(line);
        if (!number)
            continue;
        // Every header line is a boundary. Only the first exact header of a number starts that
        // number's section; a later duplicate serves as a boundary only.
        headers << i;
        if (TTest::QuestionSection(*number) == line && !headerAt.contains(*number))
            headerAt.insert(*number, i);
    }
    QList<TTest> sections;
    for (int number = 1; number <= count; ++number) {
        TTest one;
        // Every document gets a count of one, whether or not its question was found. A number
        // without a header yields a document without a section.
        testdoc::writeQuestionCount(one, 1);
        const auto at = headerAt.constFind(number);
        if (at != headerAt.cend()) {
            const QString end = testdoc::sectionEnd(TTest::QuestionSection(number));
            const auto next = std::upper_bound(headers.cbegin(), headers.cend(), *at);
            const qsizetype limit = next == headers.cend() ? test.Lines.size() : *next;
            qsizetype last = *at + 1;
            while (last < limit && !test.Lines[last].startsWith(end))
                ++last;
            QStringList section = test.Lines.mid(*at, std::min(last + 1, limit) - *at);
            section.first() = TTest::QuestionSection(1);
            // The last line is renumbered only when it is the End line found. Otherwise it is
            // ordinary content and stays as it is.
            if (last < limit)
                section.last() = testdoc::sectionEnd(TTest::QuestionSection(1));
            // The section is placed before the lines that writeQuestionCount produced.
            one.Lines = section + one.Lines;
        }
        sections << one;
    }
    return sections;
}

} // namespace

bool hasAnswers(const BankQuestion &q)
{
    // A matching question counts as answered by its left column, and a short answer by a non-empty
    // expected text.
    if (q.kind == AnswerKind::Choice)
        return !q.choices.isEmpty();
    if (q.kind == AnswerKind::Matching)
        return !q.left.isEmpty();
    return !q.expected.isEmpty();
}

void takeWildcards(BankQuestion &q, BankNotes &notes)
{
    // "\*" is a star to be typed; any other star stands for any text.
    QStringList words;
    QString word;
    bool wildcard = false;
    // Example: "*red*apple*" splits into "", "red", "apple" and "", giving "red apple" as key
    // words. "a\*b" holds no wildcard and becomes "a*b".
    for (qsizetype i = 0; i < q.expected.size(); ++i) {
        if (q.expected[i] == u'\\' && i + 1 < q.expected.size() && q.expected[i + 1] == u'*') {
            word += u'*';
            ++i;
        } else if (q.expected[i] == u'*') {
            wildcard = true;
            words << word;
            word.clear();
        } else {
            word += q.expected[i];
        }
    }
    words << word;
    if (!wildcard) {
        q.expected.replace(QStringLiteral("\\*"), QStringLiteral("*"));
        return;
    }
    QStringList kept;
    // Empty parts are dropped, so "**" leaves an empty expected answer with keyWords set.
    for (const QString &w : words)
        if (!w.simplified().isEmpty())
            kept << w.simplified();
    q.expected = kept.join(u' ');
    q.keyWords = true;
    notes.add(Loss::Wildcard, q.number);
}

QString wildcardOf(const QString &keyWords)
{
    // Works in the opposite direction: "red apple" gives "*red*apple*", and a star inside a word
    // is escaped as "\*".
    QStringList words = keyWords.split(u' ', Qt::SkipEmptyParts);
    for (QString &w : words)
        w.replace(u'*', QStringLiteral("\\*"));
    return u'*' + words.join(u'*') + u'*';
}

QString percentText(double percent)
{
    // Five decimals, with trailing zeros and a bare point removed. 33.333333 gives "33.33333" and
    // 50 gives "50"; -0.000001 rounds to "-0.00000" and ends as "0".
    QString text = QString::number(percent, 'f', 5);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text == u"-0" ? QStringLiteral("0") : text;
}

QuestionBank bankFromTest(const TTest &test, const QString &resourceFolder, const QString &questionWord,
                          const QStringList &category)
{
    const int count = TestEditor::questionCount(test);
    countQuestion(count);
    // The lines are split once, so each question opens on a document of its own instead of the
    // whole test.
    const QList<TTest> sections = questionSections(test, count);
    QuestionBank bank;
    bank.seen = count;
    const QDir folder(resourceFolder);
    for (int i = 0; i < count; ++i) {
        // A fresh TestEditor for each question keeps one question's state out of the next.
        TestEditor core(questionWord);
        try {
            core.open(sections[i]);
        } catch (const UserError &) {
            // A question the editor could not show either is left out, the rest go on.
            bank.notes.add(Loss::Malformed, i + 1);
            continue;
        }
        const QuestionScreen &s = core.screen();
        BankQuestion q;
        q.number = i + 1;
        // Bank names are generated from questionWord, for example "Вопрос №3".
        q.name = questionWord + QStringLiteral(" №") + QString::number(i + 1);
        q.category = category;
        q.kind = s.kind;
        QStringList body = textfile::splitLines(pageBody(s.text));
        for (QString &line : body) {
            const QList<testfile::Link> links = testfile::findLinks(line);
            // Links are replaced from last to first, so each replacement leaves the recorded start
            // offsets of the earlier links on the line valid.
            for (auto it = links.crbegin(); it != links.crend(); ++it) {
                if (isAddress(it->value))
                    continue;
                const QString name = linkedFileName(it->value);
                const QFileInfo file(folder.filePath(name));
                // A link that is not a bare file name, or whose file is missing, becomes a bank
                // link only when it is a resource link. Any other link stays as written.
                if (!safename::bareFileName(name) || !file.isFile()) {
                    // A file of the test that is not there is linked as a picture the bank lacks.
                    if (testfile::isResourceLink(it->value)) {
                        bank.notes.add(Loss::MissingPicture, q.number, u'«' + name + u'»');
                        line.replace(it->valueStart, it->value.size(), pictureLink(safePictureName(name)));
                    }
                    continue;
                }
                QByteArray bytes;
                // A file over kMaxPictureBytes, or one that cannot be opened, reads as empty and
                // is noted as BadPicture. A file that is empty on disk is still added, with empty
                // bytes.
                if (file.size() <= kMaxPictureBytes) {
                    QFile f(file.filePath());
                    if (f.open(QIODevice::ReadOnly))
                        bytes = f.read(kMaxPictureBytes + 1);
                }
                if (bytes.isEmpty() && file.size() > 0) {
                    bank.notes.add(Loss::BadPicture, q.number, u'«' + name + u'»');
                    continue;
                }
                line.replace(it->valueStart, it->value.size(), pictureLink(bank.addPicture(name, bytes)));
            }
        }
        q.html = body.join(u'\n');
        for (qsizetype c = 0; c < s.choices.size(); ++c) {
            const QString &choice = s.choices[c];
            // The prefix is cut at the first ". ": "2. Paris" gives "Paris", and a choice without
            // ". " is kept whole.
            const qsizetype dot = choice.indexOf(QStringLiteral(". "));
            q.choices << (dot < 0 ? choice : choice.mid(dot + 2));
            q.correct << s.ticks.value(c);
        }
        q.left = s.left;
        q.right = s.right;
        q.expected = s.expected;
        q.keyWords = s.keyWords;
        q.caseMatters = s.caseMatters;
        bank.questions << q;
    }
    return bank;
}

QByteArray readBounded(const QString &path, qint64 limit)
{
    const QFileInfo info(path);
    const QString shown = QDir::toNativeSeparators(path);
    if (!info.exists())
        throw UserError(LangText(QStringLiteral("bnkNotFound"), QStringLiteral("Файл «%1» не найден.")).arg(shown));
    // A fifo or a device would be read without end.
    if (!info.isFile())
        throw UserError(LangText(QStringLiteral("bnkNotFile"), QStringLiteral("«%1» не является файлом.")).arg(shown));
    // The limit is shown in whole megabytes, rounded down: a limit of 16 777 216 bytes shows as
    // 16.
    const QString tooLarge =
        LangText(QStringLiteral("bnkTooLarge"), QStringLiteral("Файл «%1» больше %2 МБ: он не будет прочитан."))
            .arg(shown)
            .arg(limit / (1024 * 1024));
    // The limit is checked twice, first by the size on disk and then by the bytes read. Reading
    // one byte past the limit catches a file that grew after the first check.
    if (info.size() > limit)
        throw UserError(tooLarge);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw UserError(LangText(QStringLiteral("bnkNoOpen"), QStringLiteral("Не удаётся открыть файл «%1»: %2"))
                            .arg(shown, file.errorString()));
    const QByteArray bytes = file.read(limit + 1);
    if (file.error() != QFileDevice::NoError)
        throw UserError(LangText(QStringLiteral("bnkNoRead"), QStringLiteral("Ошибка чтения файла «%1»: %2"))
                            .arg(shown, file.errorString()));
    if (bytes.size() > limit)
        throw UserError(tooLarge);
    return bytes;
}

QStringList conversionReport(const QuestionBank &bank, int carried, int pictures)
{
    // carried and pictures come from the caller; seen is the number of questions the bank counted
    // in its source.
    QStringList out{
        LangText(QStringLiteral("bnkSummary"), QStringLiteral("Перенесено вопросов: %1 из %2, рисунков: %3."))
            .arg(carried)
            .arg(bank.seen)
            .arg(pictures)};
    // The list of losses, with its heading, is added only when at least one note was made.
    if (!bank.notes.isEmpty()) {
        out << QString()
            << LangText(QStringLiteral("bnkNotCarried"),
                        QStringLiteral("Не перенесено или изменено (номера вопросов — по порядку в исходном файле):"));
        for (const QString &line : bank.notes.lines())
            out << QStringLiteral("– ") + line;
    }
    return out;
}

} // namespace editor
