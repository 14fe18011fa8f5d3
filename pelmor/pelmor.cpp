#include "pelmor.h"

#include "shared/cp1251.h"

#include <QColor>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextTable>

namespace pelmor {

namespace {

// Line 5 of a page: the TD tag of the position cell.
constexpr qsizetype kCellLine = 4;

// Paragraphs keep their blanks and tabs, and have no gaps between them, in every viewer alike.
const QString kParagraphStyle = QStringLiteral("margin-top:0; margin-bottom:0; white-space:pre-wrap");

QString hexColor(const QColor &color)
{
    return color.name(QColor::HexRgb).toUpper();
}

QString horizontalOf(const QString &value)
{
    return value == u"LEFT" || value == u"RIGHT" ? value : QStringLiteral("CENTER");
}

QString verticalOf(const QString &value)
{
    return value == u"TOP" || value == u"BOTTOM" ? value : QStringLiteral("CENTER");
}

// Text for an HTML text or attribute value: the mark-up characters escaped, line breaks that a
// document may still hold kept out of the stored lines, characters outside the code page as references.
QString escaped(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'&')
            out += u"&amp;";
        else if (c == u'<')
            out += u"&lt;";
        else if (c == u'>')
            out += u"&gt;";
        else if (c == u'"')
            out += u"&quot;";
        else if (c == u'\r' || c == u'\n')
            out += QStringLiteral("&#%1;").arg(c.unicode());
        else if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += QStringLiteral("&#%1;").arg(QChar::surrogateToUcs4(c, text[i + 1]));
            ++i;
        } else if (!cp1251::canEncode(c))
            out += QStringLiteral("&#%1;").arg(c.unicode());
        else
            out += c;
    }
    return out;
}

// A font family inside a quoted CSS value: quotes and mark-up characters cannot stand there.
QString familyName(const QString &family)
{
    QString out;
    for (const QChar c : family)
        if (!QStringView(u"'\"<>&;\\").contains(c))
            out += c;
    return escaped(out);
}

// The style of a run of text, every property written out, so that the page looks the same in any viewer
// whatever its own default font.
QString charStyle(const QTextCharFormat &format, const QFont &documentFont)
{
    const QFont font = format.font();
    const QString family = format.hasProperty(QTextFormat::FontFamilies) || format.hasProperty(QTextFormat::FontFamily)
                               ? font.family()
                               : documentFont.family();
    qreal size = font.pointSizeF();
    if (size <= 0)
        size = documentFont.pointSizeF() > 0 ? documentFont.pointSizeF() : 12;
    QStringList style{QStringLiteral("font-family:'%1'").arg(familyName(family)),
                      QStringLiteral("font-size:%1pt").arg(QString::number(size))};
    const QBrush foreground = format.foreground();
    style << QStringLiteral("color:%1")
                 .arg(hexColor(foreground.style() == Qt::NoBrush ? QColor(Qt::black) : foreground.color()));
    const QBrush background = format.background();
    if (background.style() != Qt::NoBrush)
        style << QStringLiteral("background-color:%1").arg(hexColor(background.color()));
    if (font.weight() >= QFont::DemiBold)
        style << QStringLiteral("font-weight:bold");
    if (font.italic())
        style << QStringLiteral("font-style:italic");
    QStringList decoration;
    if (font.underline())
        decoration << QStringLiteral("underline");
    if (font.strikeOut())
        decoration << QStringLiteral("line-through");
    // Written even when plain: a link is underlined unless its text says otherwise.
    style << QStringLiteral("text-decoration:") +
                 (decoration.isEmpty() ? QStringLiteral("none") : decoration.join(u' '));
    return style.join(QStringLiteral("; "));
}

QString imageTag(const QTextImageFormat &image)
{
    QString tag = QStringLiteral("<IMG SRC=\"%1\"").arg(escaped(image.name()));
    if (image.width() > 0)
        tag += QStringLiteral(" WIDTH=\"%1\"").arg(qRound(image.width()));
    if (image.height() > 0)
        tag += QStringLiteral(" HEIGHT=\"%1\"").arg(qRound(image.height()));
    return tag + u'>';
}

QString runHtml(const QTextFragment &fragment, const QFont &documentFont)
{
    const QTextCharFormat format = fragment.charFormat();
    QString inner;
    if (format.isImageFormat()) {
        // One object character per picture.
        for (qsizetype i = 0; i < fragment.length(); ++i)
            inner += imageTag(format.toImageFormat());
    } else {
        const QStringList parts = fragment.text().split(QChar::LineSeparator);
        for (qsizetype i = 0; i < parts.size(); ++i)
            inner += (i > 0 ? QStringLiteral("<BR>") : QString()) + escaped(parts[i]);
        inner = QStringLiteral("<SPAN STYLE=\"%1\">%2</SPAN>").arg(charStyle(format, documentFont), inner);
    }
    if (format.isAnchor() && !format.anchorHref().isEmpty())
        inner = QStringLiteral("<A HREF=\"%1\">%2</A>").arg(escaped(format.anchorHref()), inner);
    return inner;
}

QString paragraphHtml(const QTextBlock &block, const QFont &documentFont)
{
    // An empty paragraph still takes a line of its own font's height.
    if (block.length() <= 1)
        return QStringLiteral("<P STYLE=\"%1; -qt-paragraph-type:empty; %2\"><BR></P>")
            .arg(kParagraphStyle, charStyle(block.charFormat(), documentFont));
    QString html = QStringLiteral("<P STYLE=\"%1\">").arg(kParagraphStyle);
    for (auto it = block.begin(); !it.atEnd(); ++it)
        if (it.fragment().isValid())
            html += runHtml(it.fragment(), documentFont);
    return html + QStringLiteral("</P>");
}

// The page is only read, never shown: it loads nothing its links name.
class PageDocument : public QTextDocument
{
protected:
    QVariant loadResource(int, const QUrl &) override { return QVariant::fromValue(QByteArray()); }
};

// The one-cell table that holds the page's text, when the text stands nowhere else.
QTextTable *positionTable(const QTextDocument &page)
{
    const QList<QTextFrame *> frames = page.rootFrame()->childFrames();
    if (frames.size() != 1)
        return nullptr;
    auto *table = qobject_cast<QTextTable *>(frames.first());
    if (!table || table->rows() != 1 || table->columns() != 1)
        return nullptr;
    for (QTextBlock block = page.begin(); block.isValid(); block = block.next())
        if (!table->cellAt(block.position()).isValid() && !block.text().trimmed().isEmpty())
            return nullptr;
    return table;
}

} // namespace

QString attributeValue(const QString &line, const QString &tag, const QString &attribute)
{
    if (!line.contains(u'<' + tag))
        return {};
    const qsizetype at = line.indexOf(attribute);
    if (at < 0)
        return {};
    const qsizetype equals = line.indexOf(u'=', at + attribute.size());
    if (equals < 0)
        return {};
    const qsizetype start = equals + 1;
    if (start < line.size() && line[start] == u'"') {
        const qsizetype close = line.indexOf(u'"', start + 1);
        return line.mid(start + 1, close < 0 ? -1 : close - start - 1);
    }
    qsizetype end = start;
    while (end < line.size() && line[end] != u' ' && line[end] != u'>')
        ++end;
    return line.mid(start, end - start);
}

QStringList QuestionPage::write() const
{
    QStringList lines{QStringLiteral(
        "<HTML><HEAD><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=windows-1251\"></HEAD>")};
    lines << (colour ? QStringLiteral("<BODY BGCOLOR=\"%1\">")
                           .arg(hexColor(QColor(config::red(*colour), config::green(*colour), config::blue(*colour))))
                     : QStringLiteral("<BODY>"));
    if (position) {
        const QString valign = verticalOf(position->vertical);
        const QString cssAlign = valign == u"TOP"      ? QStringLiteral("top")
                                 : valign == u"BOTTOM" ? QStringLiteral("bottom")
                                                       : QStringLiteral("middle");
        // A table of the window's whole height places the text; browsers without a document type honour it.
        lines << QStringLiteral(
                     "<TABLE WIDTH=\"100%\" HEIGHT=\"100%\" BORDER=\"0\" CELLSPACING=\"0\" CELLPADDING=\"0\">")
              << QStringLiteral("<TR>")
              << QStringLiteral("<TD ALIGN=\"%1\" VALIGN=\"%2\" STYLE=\"vertical-align:%3\">")
                     .arg(horizontalOf(position->horizontal), valign, cssAlign);
    }
    lines << body;
    if (position)
        lines << QStringLiteral("</TD>") << QStringLiteral("</TR>") << QStringLiteral("</TABLE>");
    lines << QStringLiteral("</BODY>") << QStringLiteral("</HTML>");
    return lines;
}

QuestionPage QuestionPage::parse(const QStringList &lines)
{
    QuestionPage page;
    if (lines.size() > 1)
        page.colour = cnvColor(attributeValue(lines[1], QStringLiteral("BODY"), QStringLiteral("BGCOLOR")));
    if (lines.size() > kCellLine && lines[kCellLine].contains(u"<TD"))
        page.position = Position{attributeValue(lines[kCellLine], QStringLiteral("TD"), QStringLiteral("ALIGN")),
                                 attributeValue(lines[kCellLine], QStringLiteral("TD"), QStringLiteral("VALIGN"))};
    const qsizetype cellEnd = lines.indexOf(QStringLiteral("</TD>"), kCellLine + 1);
    page.hasCell =
        lines.size() > kCellLine && lines[0].contains(u"<HTML>") && lines[kCellLine].startsWith(u"<TD") && cellEnd > 0;
    page.body = page.hasCell ? lines.mid(kCellLine + 1, cellEnd - kCellLine - 1) : lines;
    return page;
}

QStringList RTFtoHTML(const QTextDocument &rich, const QString &horizontal, const QString &vertical, TColor pageColor)
{
    QuestionPage page;
    page.colour = pageColor;
    page.position = QuestionPage::Position{horizontal, vertical};
    const QFont documentFont = rich.defaultFont();
    for (QTextBlock block = rich.begin(); block.isValid(); block = block.next())
        page.body << paragraphHtml(block, documentFont);
    return page.write();
}

void HTMLtoRTF(const QStringList &html, QTextDocument &rich)
{
    PageDocument page;
    page.setDefaultFont(rich.defaultFont());
    // A page as written here is read from its paragraphs alone: inside a table cell the reader would
    // take an empty first paragraph for two.
    page.setHtml(QuestionPage::parse(html).body.join(u'\n'));

    QTextCursor source(&page);
    if (QTextTable *table = positionTable(page)) {
        const QTextTableCell cell = table->cellAt(0, 0);
        source = cell.firstCursorPosition();
        source.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    } else {
        source.select(QTextCursor::Document);
    }
    const QTextDocumentFragment text = source.selection();
    const QTextCharFormat firstParagraphFont = page.findBlock(source.selectionStart()).charFormat();

    rich.clear();
    QTextCursor target(&rich);
    target.insertFragment(text);
    // The fragment goes into the paragraph already there, which keeps its own font: an empty first
    // paragraph would lose its size.
    QTextCursor(rich.begin()).setBlockCharFormat(firstParagraphFont);
    // The page places the text; the paragraphs themselves are plain.
    target.select(QTextCursor::Document);
    target.setBlockFormat(QTextBlockFormat());
}

std::optional<TColor> cnvColor(const QString &text)
{
    QString name = text.trimmed();
    static const QRegularExpression bareHex(QStringLiteral("^[0-9A-Fa-f]{6}$"));
    if (bareHex.match(name).hasMatch())
        name.prepend(u'#');
    const QColor color = QColor::fromString(name);
    if (!color.isValid())
        return std::nullopt;
    return config::rgb(color.red(), color.green(), color.blue());
}

} // namespace pelmor
