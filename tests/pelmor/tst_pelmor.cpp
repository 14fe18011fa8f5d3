// The rich text <-> HTML converter: the lines the editor reads back, what survives a round trip, and
// pages it did not write.
#include "pelmor/pelmor.h"

#include "shared/cp1251.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

#include <functional>

namespace {

using Builder = std::function<void(QTextCursor &)>;

// Builds a character format from a single-entry family list, a point size and a solid foreground
// brush; black is the default, so the brush is always set and describe reports the given colour.
QTextCharFormat format(const QString &family, qreal size, const QColor &color = Qt::black)
{
    QTextCharFormat f;
    f.setFontFamilies({family});
    f.setFontPointSize(size);
    f.setForeground(color);
    return f;
}

QTextCharFormat styled(bool bold, bool italic, bool underline)
{
    // Starts from the same family and size that newDocument gives the document, so the rows built
    // with these formats differ from the default only in weight, slant and underline.
    QTextCharFormat f = format(QStringLiteral("Times New Roman"), 12);
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(italic);
    f.setFontUnderline(underline);
    return f;
}

// Both the source and every read-back document get this default font, so when describe falls back
// to doc.defaultFont() the two sides resolve unset families and sizes to the same Times New Roman
// 12.
void newDocument(QTextDocument &doc)
{
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSize(12);
    doc.setDefaultFont(font);
}

// Every character with the attributes the teacher can set, one line per paragraph; empty paragraphs
// show their own font.
QString describe(const QTextDocument &doc)
{
    QStringList out;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        QString line;
        // A block whose length is 1 holds only its separator, so an empty paragraph is described
        // by the point size of its block character format, e.g. "(empty 24)".
        if (block.length() <= 1)
            line = QStringLiteral("(empty %1)").arg(block.charFormat().font().pointSizeF());
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat f = fragment.charFormat();
            // Pictures are described by name and size alone, since they carry no font attributes
            // worth comparing.
            if (f.isImageFormat()) {
                const QTextImageFormat image = f.toImageFormat();
                line += QStringLiteral("[img %1 %2x%3]").arg(image.name()).arg(image.width()).arg(image.height());
                continue;
            }
            const QFont font = f.font();
            const QString family =
                f.hasProperty(QTextFormat::FontFamilies) ? font.family() : doc.defaultFont().family();
            // An unset point size reads as a non-positive value, so it is replaced by the
            // document's default size to keep unset and explicit 12 alike.
            const qreal size = font.pointSizeF() > 0 ? font.pointSizeF() : doc.defaultFont().pointSizeF();
            // A fragment without a foreground brush is drawn black, so NoBrush is described as
            // #000000 to match an explicit black.
            const QColor color = f.foreground().style() == Qt::NoBrush ? QColor(Qt::black) : f.foreground().color();
            line += QStringLiteral("[%1|%2|%3%4%5|%6]%7")
                        .arg(family)
                        .arg(size)
                        .arg(QChar(font.bold() ? u'b' : u'-'))
                        .arg(QChar(font.italic() ? u'i' : u'-'))
                        .arg(QChar(font.underline() ? u'u' : u'-'))
                        .arg(color.name(), fragment.text());
        }
        out << line;
    }
    return out.join(u'\n');
}

// The value of attribute `name` in the first tag of a line.
QString attribute(const QString &line, const QString &name)
{
    // The name must follow the line start, a blank or '<', so looking up ALIGN in <TD
    // ALIGN="RIGHT" VALIGN="BOTTOM"> skips the VALIGN occurrence and yields RIGHT; a failed match
    // gives an empty string.
    const QRegularExpression re(QStringLiteral("(?:^|[\\s<])%1=\"([^\"]*)\"").arg(name));
    return re.match(line).captured(1);
}

} // namespace

// Each *_data slot fills a table of rows, and QtTest runs the slot of the same name once per row,
// reading the columns with QFETCH and QTEST.
class TstPelmor : public QObject
{
    Q_OBJECT

private slots:
    void roundTripKeepsEveryAttribute_data();
    void roundTripKeepsEveryAttribute();
    void positionAndPageColourLines_data();
    void positionAndPageColourLines();
    void foreignPages_data();
    void foreignPages();
    void colours_data();
    void colours();
    void questionPage_data();
    void questionPage();
};

void TstPelmor::roundTripKeepsEveryAttribute_data()
{
    QTest::addColumn<Builder>("build");
    QTest::newRow("plain text in the editor's font")
        << Builder([](QTextCursor &c) { c.insertText(QStringLiteral("Сколько будет 2+2?")); });
    QTest::newRow("fonts and sizes") << Builder([](QTextCursor &c) {
        c.insertText(QStringLiteral("Arial 14 "), format(QStringLiteral("Arial"), 14));
        c.insertText(QStringLiteral("Courier 8 "), format(QStringLiteral("Courier New"), 8));
        c.insertText(QStringLiteral("half 13.5 "), format(QStringLiteral("Times New Roman"), 13.5));
        c.insertText(QStringLiteral("huge"), format(QStringLiteral("DejaVu Sans"), 72));
    });
    QTest::newRow("bold italic underline") << Builder([](QTextCursor &c) {
        // The three low bits of mask pick bold, italic and underline, so the eight runs cover
        // every combination; mask 5 gives bold and underlined, not italic.
        for (int mask = 0; mask < 8; ++mask)
            c.insertText(QStringLiteral("s%1 ").arg(mask), styled(mask & 1, mask & 2, mask & 4));
    });
    QTest::newRow("text colours") << Builder([](QTextCursor &c) {
        c.insertText(QStringLiteral("red "), format(QStringLiteral("Arial"), 12, QColor(0xFF, 0, 0)));
        c.insertText(QStringLiteral("navy"), format(QStringLiteral("Arial"), 12, QColor(0, 0, 0x80)));
    });
    QTest::newRow("paragraphs, empty ones and line breaks") << Builder([](QTextCursor &c) {
        c.insertText(QStringLiteral("first"));
        // Passing a character format to insertBlock leaves a paragraph with no text but a 24-point
        // Arial block format, which describe shows as its size.
        c.insertBlock(QTextBlockFormat(), format(QStringLiteral("Arial"), 24));
        c.insertBlock(QTextBlockFormat(), format(QStringLiteral("Arial"), 12));
        // The line separator splits lines inside one paragraph, unlike insertBlock; the final
        // insertBlock then leaves a trailing empty paragraph.
        c.insertText(QStringLiteral("one") + QChar(QChar::LineSeparator) + QStringLiteral("two"));
        c.insertBlock();
    });
    QTest::newRow("empty first paragraph") << Builder([](QTextCursor &c) {
        // Setting the block character format before the first insertBlock makes the very first
        // paragraph empty, at 20 points.
        c.setBlockCharFormat(format(QStringLiteral("Arial"), 20));
        c.insertBlock();
        c.insertText(QStringLiteral("after"));
    });
    QTest::newRow("picture and link") << Builder([](QTextCursor &c) {
        QTextImageFormat image;
        // The file name mixes Cyrillic, doubled ampersands, parentheses and a blank, all of which
        // must survive as the same image name.
        image.setName(QStringLiteral("Тест&&Дроби(1).files/my pic.gif"));
        image.setWidth(40);
        image.setHeight(30);
        c.insertImage(image);
        QTextCharFormat link = format(QStringLiteral("Arial"), 12, Qt::blue);
        link.setAnchor(true);
        // The query string's ampersand and the link's blue colour must both come back unchanged on
        // the anchor.
        link.setAnchorHref(QStringLiteral("https://example.org/?a=1&b=2"));
        c.insertText(QStringLiteral("link"), link);
    });
    QTest::newRow("blanks, tabs and mark-up characters")
        << Builder([](QTextCursor &c) { c.insertText(QStringLiteral("  a   b\tc <b>&amp; \"q\" > ")); });
    QTest::newRow("characters outside the code page") << Builder([](QTextCursor &c) {
        // The row needs these characters, including a character outside the Basic Multilingual
        // Plane, to be written as lines that still pass the code-page check below and to read back
        // as the same text.
        c.insertText(QStringLiteral("ŝ \u2211 ") + QString::fromUcs4(U"\U0001F600") + QStringLiteral(" ё"));
    });
}

void TstPelmor::roundTripKeepsEveryAttribute()
{
    QFETCH(Builder, build);
    QTextDocument rich;
    newDocument(rich);
    QTextCursor cursor(&rich);
    build(cursor);

    // The arguments are the horizontal place, the vertical place and the page colour; this test
    // keeps them fixed and compares only the text.
    const QStringList html = pelmor::RTFtoHTML(rich, QStringLiteral("LEFT"), QStringLiteral("TOP"), 0xFFFFFF);
    for (const QString &line : html) {
        // A negative result from firstUnencodable means no character of the line is outside the
        // code page, so every written line must be storable as is.
        QVERIFY2(cp1251::firstUnencodable(line) < 0, qPrintable(line));
        QVERIFY(!line.startsWith(u"=:") && !line.startsWith(u"End <"));
    }

    QTextDocument back;
    newDocument(back);
    pelmor::HTMLtoRTF(html, back);
    // describe compares every run's family, size, style, colour and text, and every empty
    // paragraph's size, not only the visible text.
    QCOMPARE(describe(back), describe(rich));
    QCOMPARE(back.toPlainText(), rich.toPlainText());

    // Stable: the page written again from what came back is the same, byte for byte, and stays so.
    const QStringList again = pelmor::RTFtoHTML(back, QStringLiteral("LEFT"), QStringLiteral("TOP"), 0xFFFFFF);
    // Writing what was read back must reproduce the first page line for line, and a third
    // generation must too, so repeated saves never drift.
    QCOMPARE(again, html);
    QTextDocument third;
    newDocument(third);
    pelmor::HTMLtoRTF(again, third);
    QCOMPARE(pelmor::RTFtoHTML(third, QStringLiteral("LEFT"), QStringLiteral("TOP"), 0xFFFFFF), html);
}

void TstPelmor::positionAndPageColourLines_data()
{
    QTest::addColumn<QString>("horizontal");
    QTest::addColumn<QString>("vertical");
    QTest::addColumn<quint32>("pageColor");
    QTest::addColumn<QString>("bgcolor");
    QTest::addColumn<QString>("align");
    QTest::addColumn<QString>("valign");
    const QStringList hs{QStringLiteral("LEFT"), QStringLiteral("CENTER"), QStringLiteral("RIGHT")};
    const QStringList vs{QStringLiteral("TOP"), QStringLiteral("CENTER"), QStringLiteral("BOTTOM")};
    for (const QString &h : hs)
        for (const QString &v : vs)
            QTest::addRow("%s/%s", qPrintable(h), qPrintable(v))
                << h << v << quint32(0x00CCFFFF) << QStringLiteral("#FFFFCC") << h << v;
    // Any place other than the three known words, including one made of quotes and angle brackets,
    // is expected to be written as CENTER and not copied into the attribute.
    QTest::newRow("unknown position is the centre")
        << QStringLiteral("MIDDLE") << QStringLiteral("\"><script>") << quint32(0x00FF0000) << QStringLiteral("#0000FF")
        << QStringLiteral("CENTER") << QStringLiteral("CENTER");
}

void TstPelmor::positionAndPageColourLines()
{
    QFETCH(QString, horizontal);
    QFETCH(QString, vertical);
    QFETCH(quint32, pageColor);
    QTextDocument rich;
    newDocument(rich);
    QTextCursor(&rich).insertText(QStringLiteral("x"));
    const QStringList html = pelmor::RTFtoHTML(rich, horizontal, vertical, pageColor);
    // More than five lines are required before html[1] and html[4] are indexed, so a short page
    // fails here instead of crashing.
    QVERIFY(html.size() > 5);
    QVERIFY(html[0].contains(u"<HTML>"));
    QVERIFY(html[1].startsWith(u"<BODY"));
    // The editor's colour 0x00CCFFFF is expected as #FFFFCC, its low byte becoming the first pair,
    // and the comparison below reads it back to the same number.
    QTEST(attribute(html[1], QStringLiteral("BGCOLOR")), "bgcolor");
    QVERIFY(html[4].startsWith(u"<TD"));
    QTEST(attribute(html[4], QStringLiteral("ALIGN")), "align");
    QTEST(attribute(html[4], QStringLiteral("VALIGN")), "valign");
    // The colour comes back as the editor's colour.
    QCOMPARE(pelmor::cnvColor(attribute(html[1], QStringLiteral("BGCOLOR"))), std::optional<TColor>(pageColor));
}

void TstPelmor::foreignPages_data()
{
    QTest::addColumn<QStringList>("html");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty text") << QStringList{} << QString();
    QTest::newRow("one empty line") << QStringList{QString()} << QString();
    QTest::newRow("no HTML tag") << QStringList{QStringLiteral("Просто текст <b>жирный</b>")}
                                 << QStringLiteral("Просто текст жирный");
    QTest::newRow("word processor page")
        << QStringList{QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">"),
                       QStringLiteral(
                           "<html><head><meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"/>"),
                       QStringLiteral(
                           "<style type=\"text/css\">p { margin-bottom: 0.25cm; line-height: 115% }</style></head>"),
                       QStringLiteral("<body lang=\"ru-RU\" dir=\"ltr\"><p class=\"western\" align=\"center\">"),
                       QStringLiteral(
                           "<font face=\"Liberation Serif\"><font size=\"5\"><b>Вопрос</b></font></font></p>"),
                       QStringLiteral("<table><tr><td>a</td><td>b</td></tr></table>"),
                       QStringLiteral("<ol><li>один</li><li>два</li></ol></body></html>")}
        << QStringLiteral("Вопрос\na\nb\n\nодин\nдва");
    QTest::newRow("broken mark-up") << QStringList{QStringLiteral("<HTML><BODY BGCOLOR=\"#"),
                                                   QStringLiteral("<TABLE><TR><TD ALIGN="),
                                                   QStringLiteral("<<<>>>&&&;<P <SPAN STYLE=\"font-size:-5pt\">x")}
                                    << QStringLiteral("x");
}

void TstPelmor::foreignPages()
{
    QFETCH(QStringList, html);
    QFETCH(QString, text);
    QTextDocument rich;
    newDocument(rich);
    // The document starts with text so that each row also checks HTMLtoRTF replaces the old
    // content rather than adding to it.
    QTextCursor(&rich).insertText(QStringLiteral("what was there before"));
    pelmor::HTMLtoRTF(html, rich);
    // Trimming lets an empty page, or one that leaves blank paragraphs at the ends, compare
    // against the expected text.
    QCOMPARE(rich.toPlainText().trimmed(), text);
    // Whatever came in can be written as a question page, and that page is stable from then on.
    const QStringList page = pelmor::RTFtoHTML(rich, QStringLiteral("CENTER"), QStringLiteral("CENTER"), 0xFFFFFF);
    QTextDocument back;
    newDocument(back);
    pelmor::HTMLtoRTF(page, back);
    // After one pass through the converter, even a page it did not write must write and read back
    // to identical lines.
    QCOMPARE(pelmor::RTFtoHTML(back, QStringLiteral("CENTER"), QStringLiteral("CENTER"), 0xFFFFFF), page);
}

void TstPelmor::colours_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<TColor>>("color");
    QTest::newRow("#RRGGBB") << QStringLiteral("#FF8000") << std::optional<TColor>(0x000080FF);
    QTest::newRow("lower case") << QStringLiteral("#ff8000") << std::optional<TColor>(0x000080FF);
    QTest::newRow("no #") << QStringLiteral("FF8000") << std::optional<TColor>(0x000080FF);
    // Each digit of the short form is doubled, so F80 becomes FF8800, stored with its low byte
    // first as 0x000088FF.
    QTest::newRow("#RGB") << QStringLiteral("#F80") << std::optional<TColor>(0x000088FF);
    QTest::newRow("name") << QStringLiteral("white") << std::optional<TColor>(0x00FFFFFF);
    // Blanks around the value are ignored; text that is not hex digits or a known name, or is
    // empty, yields no colour at all.
    QTest::newRow("blanks") << QStringLiteral(" #000080 ") << std::optional<TColor>(0x00800000);
    QTest::newRow("not a colour") << QStringLiteral("#GG0000") << std::optional<TColor>();
    QTest::newRow("empty") << QString() << std::optional<TColor>();
}

void TstPelmor::colours()
{
    QFETCH(QString, text);
    QTEST(pelmor::cnvColor(text), "color");
}

void TstPelmor::questionPage_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("coloured");
    QTest::addColumn<QString>("horizontal");
    QTest::addColumn<QString>("vertical");
    QTest::addColumn<bool>("hasCell");
    QTest::addColumn<QStringList>("body");

    pelmor::QuestionPage laidOut;
    laidOut.colour = config::rgb(0xFF, 0xFF, 0xCC);
    laidOut.position = pelmor::QuestionPage::Position{QStringLiteral("RIGHT"), QStringLiteral("BOTTOM")};
    laidOut.body = {QStringLiteral("<P>один</P>"), QStringLiteral("<P>два</P>")};
    QTest::newRow("the editor's page") << laidOut.write() << true << "RIGHT"
                                       << "BOTTOM" << true << laidOut.body;
    // A page without a place for its text (a bank's) has its text right in the body.
    pelmor::QuestionPage plain;
    plain.body = {QStringLiteral("<P>текст</P>"), QStringLiteral("<P>ещё</P>"), QStringLiteral("<P>и ещё</P>")};
    const QStringList plainLines = plain.write();
    // Without a colour the body tag carries no BGCOLOR attribute, which the parse of this row then
    // reports as no colour.
    QCOMPARE(plainLines.value(1), QStringLiteral("<BODY>"));
    // With no cell, the expected body is the whole list of written lines, head and tags included.
    QTest::newRow("no colour, no cell") << plainLines << false << QString() << QString() << false << plainLines;
    // The cell never closed: the whole page is the text, though line 5 still names a position.
    QStringList open = laidOut.write();
    // removeAll drops every line equal to </TD>, leaving an open cell whose text parse must not
    // separate from the page.
    open.removeAll(QStringLiteral("</TD>"));
    QTest::newRow("cell not closed") << open << true << "RIGHT"
                                     << "BOTTOM" << false << open;
}

void TstPelmor::questionPage()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, horizontal);
    const pelmor::QuestionPage page = pelmor::QuestionPage::parse(lines);
    QTEST(page.colour.has_value(), "coloured");
    // A position is expected exactly when the row names a horizontal place, so the empty string in
    // the plain row means none.
    QCOMPARE(page.position.has_value(), !horizontal.isEmpty());
    if (page.position) {
        QCOMPARE(page.position->horizontal, horizontal);
        QTEST(page.position->vertical, "vertical");
    }
    QTEST(page.hasCell, "hasCell");
    // Only a page with a cell is required to write back identically; pages without one are checked
    // just for what parse found.
    QTEST(page.body, "body");
    // A page read back is written as it was.
    if (page.hasCell)
        QCOMPARE(page.write(), lines);
}

// QTEST_MAIN creates the application object that QTextDocument's fonts need and runs every private
// slot in declaration order.
QTEST_MAIN(TstPelmor)
#include "tst_pelmor.moc"
