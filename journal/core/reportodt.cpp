// The report as an ODF text document, written as the word processor's own format so that cell
// shading, column widths in points and the sizes of empty lines all arrive as they are set.
#include "journal/core/analysischarts.h"
#include "journal/core/odfpackage.h"
#include "journal/core/report.h"

#include "shared/safename.h"
#include "shared/textfile.h"

#include <QXmlStreamWriter>

namespace journal {
namespace {

// The single font face, declared in both content.xml and styles.xml; the default paragraph style
// in styles.xml names it for all three script groups, so every paragraph inherits it unless a
// style overrides it.
const QString kFont = QStringLiteral("Times New Roman");

// The namespaces every part of the document may use.
void declareNamespaces(QXmlStreamWriter &xml)
{
    // The same declarations go on the root of content.xml, styles.xml and meta.xml, so a prefix
    // used by any element in any of these parts resolves; the manifest declares its own namespace
    // separately.
    static const std::pair<const char *, const char *> kNamespaces[] = {
        {"office", "urn:oasis:names:tc:opendocument:xmlns:office:1.0"},
        {"style", "urn:oasis:names:tc:opendocument:xmlns:style:1.0"},
        {"text", "urn:oasis:names:tc:opendocument:xmlns:text:1.0"},
        {"table", "urn:oasis:names:tc:opendocument:xmlns:table:1.0"},
        {"fo", "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"},
        {"svg", "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"},
        {"meta", "urn:oasis:names:tc:opendocument:xmlns:meta:1.0"},
        {"draw", "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"},
        {"xlink", "http://www.w3.org/1999/xlink"},
    };
    // Must run right after the root's writeStartElement, before any child is written, because
    // QXmlStreamWriter only attaches attributes to the start tag that is still open.
    for (const auto &[prefix, uri] : kNamespaces)
        xml.writeAttribute(QStringLiteral("xmlns:") + QLatin1StringView(prefix), QLatin1StringView(uri));
    // Matches the manifest:version of 1.2 written in manifest().
    xml.writeAttribute(QStringLiteral("office:version"), QStringLiteral("1.2"));
}

void fontFaces(QXmlStreamWriter &xml)
{
    // style:name equals kFont, which is how the font-name attributes in styles.xml refer to this
    // face; the family is quoted because the name contains blanks.
    xml.writeStartElement(QStringLiteral("office:font-face-decls"));
    xml.writeEmptyElement(QStringLiteral("style:font-face"));
    xml.writeAttribute(QStringLiteral("style:name"), kFont);
    xml.writeAttribute(QStringLiteral("svg:font-family"), u'\'' + kFont + u'\'');
    xml.writeAttribute(QStringLiteral("style:font-family-generic"), QStringLiteral("roman"));
    xml.writeAttribute(QStringLiteral("style:font-pitch"), QStringLiteral("variable"));
    xml.writeEndElement();
}

// Text properties in all three script groups, so Cyrillic and Latin text alike take them.
void textProperties(QXmlStreamWriter &xml, const QString &fontSize, bool bold, bool windowColour)
{
    // An empty element, so the attributes below land on it; callers must write nothing in between.
    xml.writeEmptyElement(QStringLiteral("style:text-properties"));
    // Set only for PLine, the class, topic and date lines.
    if (windowColour)
        xml.writeAttribute(QStringLiteral("style:use-window-font-color"), QStringLiteral("true"));
    // An empty size writes no size attributes, so the paragraph keeps the 12pt default from
    // styles.xml (PCell and PMark rely on this).
    if (!fontSize.isEmpty())
        for (const char *name : {"fo:font-size", "style:font-size-asian", "style:font-size-complex"})
            xml.writeAttribute(QLatin1StringView(name), fontSize);
    if (bold)
        for (const char *name : {"fo:font-weight", "style:font-weight-asian", "style:font-weight-complex"})
            xml.writeAttribute(QLatin1StringView(name), QStringLiteral("bold"));
}

// An automatic paragraph style derived from Standard that differs from it only in its text
// properties.
void paragraphStyle(QXmlStreamWriter &xml, const QString &name, const QString &fontSize, bool bold, bool windowColour)
{
    xml.writeStartElement(QStringLiteral("style:style"));
    xml.writeAttribute(QStringLiteral("style:name"), name);
    xml.writeAttribute(QStringLiteral("style:family"), QStringLiteral("paragraph"));
    xml.writeAttribute(QStringLiteral("style:parent-style-name"), QStringLiteral("Standard"));
    textProperties(xml, fontSize, bold, windowColour);
    xml.writeEndElement();
}

// The width is passed with its unit, e.g. "250pt"; columns are tied to these styles by name in the
// table's column elements.
void columnStyle(QXmlStreamWriter &xml, const QString &name, const QString &width)
{
    xml.writeStartElement(QStringLiteral("style:style"));
    xml.writeAttribute(QStringLiteral("style:name"), name);
    xml.writeAttribute(QStringLiteral("style:family"), QStringLiteral("table-column"));
    xml.writeEmptyElement(QStringLiteral("style:table-column-properties"));
    xml.writeAttribute(QStringLiteral("style:column-width"), width);
    xml.writeEndElement();
}

// The shade is a #rrggbb colour. Every side gets a thin black border; the sides take the given
// padding and the top and bottom take none, so a row is as tall as its text.
void cellStyle(QXmlStreamWriter &xml, const QString &name, const QString &shade,
               const QString &padding = QStringLiteral("5.4pt"))
{
    xml.writeStartElement(QStringLiteral("style:style"));
    xml.writeAttribute(QStringLiteral("style:name"), name);
    xml.writeAttribute(QStringLiteral("style:family"), QStringLiteral("table-cell"));
    xml.writeEmptyElement(QStringLiteral("style:table-cell-properties"));
    xml.writeAttribute(QStringLiteral("fo:background-color"), shade);
    xml.writeAttribute(QStringLiteral("fo:border"), QStringLiteral("0.5pt solid #000000"));
    xml.writeAttribute(QStringLiteral("fo:padding-left"), padding);
    xml.writeAttribute(QStringLiteral("fo:padding-right"), padding);
    xml.writeAttribute(QStringLiteral("fo:padding-top"), QStringLiteral("0pt"));
    xml.writeAttribute(QStringLiteral("fo:padding-bottom"), QStringLiteral("0pt"));
    xml.writeEndElement();
}

// Text of a paragraph: blanks that ODF would fold (a run, or one at either end) become text:s.
void writeText(QXmlStreamWriter &xml, const QString &raw)
{
    // Blanks are counted in the string that safename::printable returns, not in the raw input.
    const QString text = safename::printable(raw);
    QString plain;
    // Worked example: "a   b" (three blanks) gives run 3 and inside true, so one real blank stays
    // and kept is 2, writing "a " then text:s with text:c="2" then "b". A lone leading blank gives
    // kept 1, written as text:s with no count (which means one). A single inner blank gives kept 0
    // and stays plain.
    for (qsizetype i = 0; i < text.size();) {
        if (text[i] != u' ') {
            plain += text[i++];
            continue;
        }
        qsizetype run = 1;
        while (i + run < text.size() && text[i + run] == u' ')
            ++run;
        // A run counts as inside only when there is text on both sides; runs at either end are
        // kept whole, since ODF would drop them entirely.
        const bool inside = i > 0 && i + run < text.size();
        if (inside)
            plain += u' ';
        const qsizetype kept = inside ? run - 1 : run;
        if (kept > 0) {
            // Pending plain text is flushed before the text:s element so the output keeps its
            // order.
            xml.writeCharacters(plain);
            plain.clear();
            xml.writeEmptyElement(QStringLiteral("text:s"));
            if (kept > 1)
                xml.writeAttribute(QStringLiteral("text:c"), QString::number(kept));
        }
        i += run;
    }
    // Writes whatever follows the last run; for an empty text this writes nothing visible and
    // leaves the paragraph empty.
    xml.writeCharacters(plain);
}

void paragraph(QXmlStreamWriter &xml, const QString &style, const QString &text)
{
    xml.writeStartElement(QStringLiteral("text:p"));
    xml.writeAttribute(QStringLiteral("text:style-name"), style);
    writeText(xml, text);
    xml.writeEndElement();
}

// Every cell, marks included, is typed as a string, and its text goes through paragraph() so
// blanks are kept.
void cell(QXmlStreamWriter &xml, const QString &cellStyleName, const QString &paragraphStyleName, const QString &text)
{
    xml.writeStartElement(QStringLiteral("table:table-cell"));
    xml.writeAttribute(QStringLiteral("table:style-name"), cellStyleName);
    xml.writeAttribute(QStringLiteral("office:value-type"), QStringLiteral("string"));
    paragraph(xml, paragraphStyleName, text);
    xml.writeEndElement();
}

// The analysis page's question table: its columns in points, 467 in all (the page's text width).
constexpr int kQuestionColumns[] = {46, 66, 42, 48, 48, 62, 100, 55};

// Written only when the report has an analysis. PAnalysis sets a page break before itself, so the
// analysis title always starts a new page.
void analysisStyles(QXmlStreamWriter &xml)
{
    xml.writeStartElement(QStringLiteral("style:style"));
    xml.writeAttribute(QStringLiteral("style:name"), QStringLiteral("PAnalysis"));
    xml.writeAttribute(QStringLiteral("style:family"), QStringLiteral("paragraph"));
    xml.writeAttribute(QStringLiteral("style:parent-style-name"), QStringLiteral("Standard"));
    xml.writeEmptyElement(QStringLiteral("style:paragraph-properties"));
    xml.writeAttribute(QStringLiteral("fo:break-before"), QStringLiteral("page"));
    textProperties(xml, QStringLiteral("20pt"), true, false);
    xml.writeEndElement();
    // A test's heading stays on the page of its chart.
    xml.writeStartElement(QStringLiteral("style:style"));
    xml.writeAttribute(QStringLiteral("style:name"), QStringLiteral("PHeading"));
    xml.writeAttribute(QStringLiteral("style:family"), QStringLiteral("paragraph"));
    xml.writeAttribute(QStringLiteral("style:parent-style-name"), QStringLiteral("Standard"));
    xml.writeEmptyElement(QStringLiteral("style:paragraph-properties"));
    xml.writeAttribute(QStringLiteral("fo:keep-with-next"), QStringLiteral("always"));
    textProperties(xml, QStringLiteral("14pt"), true, false);
    xml.writeEndElement();
    // PSmall is used for chart paragraphs, body cells and notes; PSmallBold is used for the header
    // row of the question tables.
    paragraphStyle(xml, QStringLiteral("PSmall"), QStringLiteral("10pt"), false, false);
    paragraphStyle(xml, QStringLiteral("PSmallBold"), QStringLiteral("10pt"), true, false);
    xml.writeStartElement(QStringLiteral("style:style"));
    xml.writeAttribute(QStringLiteral("style:name"), QStringLiteral("Questions"));
    xml.writeAttribute(QStringLiteral("style:family"), QStringLiteral("table"));
    xml.writeEmptyElement(QStringLiteral("style:table-properties"));
    // 467pt is the A4 text width: 210mm minus the 30mm and 15mm side margins in styles() leaves
    // 165mm, which is about 467.7pt, and the column widths add up to 467.
    xml.writeAttribute(QStringLiteral("style:width"), QStringLiteral("467pt"));
    xml.writeAttribute(QStringLiteral("table:align"), QStringLiteral("left"));
    xml.writeAttribute(QStringLiteral("table:border-model"), QStringLiteral("collapsing"));
    xml.writeEndElement();
    // Names the column styles Questions.A to Questions.H from the index: c = 0 gives 'A' and c = 7
    // gives 'H'. analysisPage builds the same names.
    for (int c = 0; c < int(std::size(kQuestionColumns)); ++c)
        columnStyle(xml, QStringLiteral("Questions.") + QChar(u'A' + c),
                    QStringLiteral("%1pt").arg(kQuestionColumns[c]));
    // Narrow columns: the padding of the printout's question table.
    cellStyle(xml, QStringLiteral("Questions.H"), QStringLiteral("#e6e6e6"), QStringLiteral("3pt"));
    // Body cells of the question tables are white with the same narrow padding as the header.
    cellStyle(xml, QStringLiteral("Questions.C"), QStringLiteral("#ffffff"), QStringLiteral("3pt"));
}

// A picture of the package, as wide as the page's text, on a paragraph of its own.
void picture(QXmlStreamWriter &xml, const QString &name)
{
    // The frame is anchored as a character inside a PSmall paragraph and sized from kChartSize in
    // points. The href is the package part name itself, so the caller must add a PackagePart with
    // exactly this name.
    xml.writeStartElement(QStringLiteral("text:p"));
    xml.writeAttribute(QStringLiteral("text:style-name"), QStringLiteral("PSmall"));
    xml.writeStartElement(QStringLiteral("draw:frame"));
    xml.writeAttribute(QStringLiteral("draw:name"), name);
    xml.writeAttribute(QStringLiteral("text:anchor-type"), QStringLiteral("as-char"));
    xml.writeAttribute(QStringLiteral("svg:width"), QStringLiteral("%1pt").arg(kChartSize.width()));
    xml.writeAttribute(QStringLiteral("svg:height"), QStringLiteral("%1pt").arg(kChartSize.height()));
    xml.writeEmptyElement(QStringLiteral("draw:image"));
    xml.writeAttribute(QStringLiteral("xlink:href"), name);
    xml.writeAttribute(QStringLiteral("xlink:type"), QStringLiteral("simple"));
    xml.writeAttribute(QStringLiteral("xlink:show"), QStringLiteral("embed"));
    xml.writeAttribute(QStringLiteral("xlink:actuate"), QStringLiteral("onLoad"));
    xml.writeEndElement();
    xml.writeEndElement();
}

// The second page: the marks' chart and figures, then each test's chart and question table, the
// definition of discrimination and what was left out. Its pictures are added to `pictures`.
void analysisPage(QXmlStreamWriter &xml, const Report &report, QList<PackagePart> &pictures)
{
    // Precondition: report.analysis holds a value. content() calls this function only in that
    // case.
    const TopicAnalysis &analysis = *report.analysis;
    const AnalysisTexts &texts = report.analysisTexts;
    paragraph(xml, QStringLiteral("PAnalysis"), texts.title);
    paragraph(xml, QStringLiteral("PLine"), report.classLine());
    paragraph(xml, QStringLiteral("PLine"), report.topicLine());
    paragraph(xml, QStringLiteral("PLine"), report.dateLine());
    // The marks chart is always the first picture. Each picture is appended first and then
    // referenced through pictures.last().name, which keeps the frame's href and the part's name
    // identical.
    pictures.append({QStringLiteral("Pictures/marks.png"), markChartPng(analysis.marks, texts)});
    picture(xml, pictures.last().name);
    for (qsizetype t = 0; t < analysis.tests.size(); ++t) {
        const TestAnalysis &test = analysis.tests[t];
        // The test line's placeholders take the test file and then the pupil count, the
        // lowest-numbered placeholder first.
        paragraph(xml, QStringLiteral("PHeading"), texts.testLine.arg(test.testFile).arg(test.pupils));
        // Numbering starts at 1: the test at index 0 gives Pictures/questions1.png and the table
        // Questions1.
        pictures.append({QStringLiteral("Pictures/questions%1.png").arg(t + 1), questionChartPng(test, texts)});
        picture(xml, pictures.last().name);
        xml.writeStartElement(QStringLiteral("table:table"));
        xml.writeAttribute(QStringLiteral("table:name"), QStringLiteral("Questions%1").arg(t + 1));
        xml.writeAttribute(QStringLiteral("table:style-name"), QStringLiteral("Questions"));
        // Declares one column for each width in kQuestionColumns; the rows hold as many cells as
        // questionHeader and questionRow return.
        for (int c = 0; c < int(std::size(kQuestionColumns)); ++c) {
            xml.writeEmptyElement(QStringLiteral("table:table-column"));
            xml.writeAttribute(QStringLiteral("table:style-name"), QStringLiteral("Questions.") + QChar(u'A' + c));
        }
        // Writes one table row, with every cell in the given cell and paragraph style.
        const auto row = [&](const QStringList &cells, const QString &cellStyleName, const QString &paragraphStyle) {
            xml.writeStartElement(QStringLiteral("table:table-row"));
            for (const QString &text : cells)
                cell(xml, cellStyleName, paragraphStyle, text);
            xml.writeEndElement();
        };
        row(questionHeader(texts), QStringLiteral("Questions.H"), QStringLiteral("PSmallBold"));
        for (const QuestionStats &q : test.questions)
            row(questionRow(q, texts), QStringLiteral("Questions.C"), QStringLiteral("PSmall"));
        xml.writeEndElement(); // table:table
    }
    // The definition and then each note follow the last test's table, on the analysis page.
    paragraph(xml, QStringLiteral("PSmall"), texts.definition);
    for (const QString &note : analysis.notes)
        paragraph(xml, QStringLiteral("PSmall"), note);
}

// Builds content.xml. As a side effect it fills `pictures` with the chart parts, so it must run
// before manifest(), which lists them.
QByteArray content(const Report &report, QList<PackagePart> &pictures)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("office:document-content"));
    declareNamespaces(xml);
    fontFaces(xml);

    // Sizes: PTitle 24pt, PLine and PHeader 16pt, PCell and PMark the 12pt default; only PMark is
    // bold, and only PLine uses the window font colour.
    xml.writeStartElement(QStringLiteral("office:automatic-styles"));
    paragraphStyle(xml, QStringLiteral("PTitle"), QStringLiteral("24pt"), false, false);
    paragraphStyle(xml, QStringLiteral("PLine"), QStringLiteral("16pt"), false, true);
    paragraphStyle(xml, QStringLiteral("PHeader"), QStringLiteral("16pt"), false, false);
    paragraphStyle(xml, QStringLiteral("PCell"), {}, false, false);
    paragraphStyle(xml, QStringLiteral("PMark"), {}, true, false);
    xml.writeStartElement(QStringLiteral("style:style"));
    xml.writeAttribute(QStringLiteral("style:name"), QStringLiteral("Pupils"));
    xml.writeAttribute(QStringLiteral("style:family"), QStringLiteral("table"));
    xml.writeEmptyElement(QStringLiteral("style:table-properties"));
    // 390pt is the sum of the three column widths: 250 + 70 + 70.
    xml.writeAttribute(QStringLiteral("style:width"), QStringLiteral("390pt"));
    xml.writeAttribute(QStringLiteral("table:align"), QStringLiteral("left"));
    xml.writeAttribute(QStringLiteral("table:border-model"), QStringLiteral("collapsing"));
    xml.writeEndElement();
    columnStyle(xml, QStringLiteral("Pupils.A"), QStringLiteral("250pt"));
    columnStyle(xml, QStringLiteral("Pupils.B"), QStringLiteral("70pt"));
    columnStyle(xml, QStringLiteral("Pupils.C"), QStringLiteral("70pt"));
    // Grey textures of 10 %, 5 % and 10 % ink, as solid shades.
    cellStyle(xml, QStringLiteral("Pupils.A1"), QStringLiteral("#e6e6e6"));
    cellStyle(xml, QStringLiteral("Pupils.B1"), QStringLiteral("#f2f2f2"));
    cellStyle(xml, QStringLiteral("Pupils.C1"), QStringLiteral("#e6e6e6"));
    // The analysis styles are added only when the analysis page will use them.
    if (report.analysis)
        analysisStyles(xml);
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("office:body"));
    xml.writeStartElement(QStringLiteral("office:text"));
    // writeText turns the 11 leading blanks into text:s with text:c="11", so the indent survives
    // in the word processor.
    paragraph(xml, QStringLiteral("PTitle"), QString(kTitleIndent, u' ') + report.texts.title);
    // An empty 24pt paragraph, which gives a blank line the size of the title.
    paragraph(xml, QStringLiteral("PTitle"), {});
    paragraph(xml, QStringLiteral("PLine"), report.classLine());
    paragraph(xml, QStringLiteral("PLine"), report.topicLine());
    paragraph(xml, QStringLiteral("PLine"), report.dateLine());
    // The blank after the date line keeps the heading's size on the line above the table.
    paragraph(xml, QStringLiteral("PLine"), QStringLiteral(" "));

    // The Pupils table: a header row, then one row per report row in the report's order.
    xml.writeStartElement(QStringLiteral("table:table"));
    xml.writeAttribute(QStringLiteral("table:name"), QStringLiteral("Pupils"));
    xml.writeAttribute(QStringLiteral("table:style-name"), QStringLiteral("Pupils"));
    for (const char *column : {"Pupils.A", "Pupils.B", "Pupils.C"}) {
        xml.writeEmptyElement(QStringLiteral("table:table-column"));
        xml.writeAttribute(QStringLiteral("table:style-name"), QLatin1StringView(column));
    }
    // The header cells use the same shaded cell styles as the body, in 16pt text.
    xml.writeStartElement(QStringLiteral("table:table-row"));
    cell(xml, QStringLiteral("Pupils.A1"), QStringLiteral("PHeader"), report.texts.pupilHeader);
    cell(xml, QStringLiteral("Pupils.B1"), QStringLiteral("PHeader"), report.texts.variantHeader);
    cell(xml, QStringLiteral("Pupils.C1"), QStringLiteral("PHeader"), report.texts.markHeader);
    xml.writeEndElement();
    // Marks use PMark and are therefore bold; pupil names and variants use PCell.
    for (const ReportRow &row : report.rows) {
        xml.writeStartElement(QStringLiteral("table:table-row"));
        cell(xml, QStringLiteral("Pupils.A1"), QStringLiteral("PCell"), row.pupil);
        cell(xml, QStringLiteral("Pupils.B1"), QStringLiteral("PCell"), row.variant);
        cell(xml, QStringLiteral("Pupils.C1"), QStringLiteral("PMark"), row.mark);
        xml.writeEndElement();
    }
    xml.writeEndElement(); // table:table

    // The footer is in Standard at 12pt, indented by 89 blanks, which are written as a single
    // text:s with text:c="89".
    paragraph(xml, QStringLiteral("Standard"), QString(kFooterIndent, u' ') + kReportFooter);
    // The analysis comes after the footer, so the footer stays on the first page and the analysis
    // starts on a page of its own.
    if (report.analysis)
        analysisPage(xml, report, pictures);
    // writeEndDocument closes every element still open (office:text, office:body and the root),
    // which is why they are not closed explicitly here.
    xml.writeEndDocument();
    return out;
}

// Builds styles.xml: a 12pt default paragraph style in kFont, the Standard style that every
// automatic style derives from, and an A4 portrait page layout bound to the Standard master page.
QByteArray styles()
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("office:document-styles"));
    declareNamespaces(xml);
    fontFaces(xml);

    xml.writeStartElement(QStringLiteral("office:styles"));
    xml.writeStartElement(QStringLiteral("style:default-style"));
    xml.writeAttribute(QStringLiteral("style:family"), QStringLiteral("paragraph"));
    xml.writeEmptyElement(QStringLiteral("style:text-properties"));
    for (const char *name : {"style:font-name", "style:font-name-asian", "style:font-name-complex"})
        xml.writeAttribute(QLatin1StringView(name), kFont);
    for (const char *name : {"fo:font-size", "style:font-size-asian", "style:font-size-complex"})
        xml.writeAttribute(QLatin1StringView(name), QStringLiteral("12pt"));
    xml.writeEndElement();
    xml.writeEmptyElement(QStringLiteral("style:style"));
    xml.writeAttribute(QStringLiteral("style:name"), QStringLiteral("Standard"));
    xml.writeAttribute(QStringLiteral("style:family"), QStringLiteral("paragraph"));
    xml.writeAttribute(QStringLiteral("style:class"), QStringLiteral("text"));
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("office:automatic-styles"));
    // The 30mm left and 15mm right margins fix the text width that the Questions table's 467pt is
    // sized to.
    xml.writeStartElement(QStringLiteral("style:page-layout"));
    xml.writeAttribute(QStringLiteral("style:name"), QStringLiteral("A4"));
    xml.writeEmptyElement(QStringLiteral("style:page-layout-properties"));
    xml.writeAttribute(QStringLiteral("fo:page-width"), QStringLiteral("210mm"));
    xml.writeAttribute(QStringLiteral("fo:page-height"), QStringLiteral("297mm"));
    xml.writeAttribute(QStringLiteral("style:print-orientation"), QStringLiteral("portrait"));
    xml.writeAttribute(QStringLiteral("fo:margin-top"), QStringLiteral("20mm"));
    xml.writeAttribute(QStringLiteral("fo:margin-bottom"), QStringLiteral("20mm"));
    xml.writeAttribute(QStringLiteral("fo:margin-left"), QStringLiteral("30mm"));
    xml.writeAttribute(QStringLiteral("fo:margin-right"), QStringLiteral("15mm"));
    xml.writeEndElement();
    xml.writeEndElement();

    // The master page named Standard uses the A4 layout, so every page of the document takes these
    // margins.
    xml.writeStartElement(QStringLiteral("office:master-styles"));
    xml.writeEmptyElement(QStringLiteral("style:master-page"));
    xml.writeAttribute(QStringLiteral("style:name"), QStringLiteral("Standard"));
    xml.writeAttribute(QStringLiteral("style:page-layout-name"), QStringLiteral("A4"));
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

// Builds meta.xml, which holds only the generator; writeEndDocument closes office:meta and the
// root.
QByteArray meta()
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("office:document-meta"));
    declareNamespaces(xml);
    xml.writeStartElement(QStringLiteral("office:meta"));
    xml.writeTextElement(QStringLiteral("meta:generator"), QStringLiteral("Velorium Jorvane"));
    xml.writeEndDocument();
    return out;
}

// Builds the manifest: the root entry with the package's media type, then the three XML parts,
// then one PNG entry for each picture, under the same names the content refers to.
QByteArray manifest(const QString &mediaType, const QList<PackagePart> &pictures)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("manifest:manifest"));
    xml.writeAttribute(QStringLiteral("xmlns:manifest"),
                       QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"));
    xml.writeAttribute(QStringLiteral("manifest:version"), QStringLiteral("1.2"));
    const auto entry = [&](const QString &path, const QString &type) {
        xml.writeEmptyElement(QStringLiteral("manifest:file-entry"));
        xml.writeAttribute(QStringLiteral("manifest:full-path"), path);
        // Only the root entry carries the version.
        if (path == u"/")
            xml.writeAttribute(QStringLiteral("manifest:version"), QStringLiteral("1.2"));
        xml.writeAttribute(QStringLiteral("manifest:media-type"), type);
    };
    entry(QStringLiteral("/"), mediaType);
    for (const char *part : {"content.xml", "styles.xml", "meta.xml"})
        entry(QLatin1StringView(part), QStringLiteral("text/xml"));
    for (const PackagePart &picture : pictures)
        entry(picture.name, QStringLiteral("image/png"));
    xml.writeEndDocument();
    return out;
}

} // namespace

// Content is built first because building it fills `pictures`, which both the manifest and the
// package need.
void writeOdt(const Report &report, const QString &path)
{
    const QString mediaType = QStringLiteral("application/vnd.oasis.opendocument.text");
    QList<PackagePart> pictures;
    const QByteArray text = content(report, pictures);
    // The parts go in this order: content, styles, meta and manifest, then the pictures appended
    // by QList's operator+; writeBytes puts the finished bytes at the path.
    textfile::writeBytes(path, odfPackage(mediaType, QList<PackagePart>{{QStringLiteral("content.xml"), text},
                                                                        {QStringLiteral("styles.xml"), styles()},
                                                                        {QStringLiteral("meta.xml"), meta()},
                                                                        {QStringLiteral("META-INF/manifest.xml"),
                                                                         manifest(mediaType, pictures)}} +
                                                         pictures));
}

} // namespace journal
