// The report painted page by page, laid out as the word processor's document: same texts, sizes,
// widths and shading, drawn by Qt's text layout on any paged device (the PDF writer, a printer).
#include "journal/core/analysischarts.h"
#include "journal/core/report.h"

#include "shared/textfile.h"
#include "shared/usererror.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QScreen>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextObjectInterface>
#include <QTextTable>

#include <cmath>
#include <functional>

namespace journal {
namespace {

// A table cell's thin black border and its padding at the sides, in points. With collapsed borders
// each cell draws its own.
void setCellFrame(QTextTableCellFormat &format, qreal point, qreal padding)
{
    format.setBorder(0.5 * point);
    format.setBorderBrush(Qt::black);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setLeftPadding(padding * point);
    format.setRightPadding(padding * point);
}

const QString kFont = QStringLiteral("Times New Roman");

QTextCharFormat sized(qreal points, bool bold = false)
{
    QTextCharFormat format;
    format.setFontFamilies({kFont});
    format.setFontPointSize(points);
    if (bold)
        format.setFontWeight(QFont::Bold);
    return format;
}

// The resolution Qt's text layout takes its fixed lengths in: the primary screen's, or 96 where
// the application asks for it.
qreal layoutDpi()
{
    if (QCoreApplication::testAttribute(Qt::AA_Use96Dpi))
        return 96;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        return qRound(screen->logicalDotsPerInchY());
    return 100;
}

void fillCell(QTextTable *table, int row, int column, const QString &text, const QTextCharFormat &format)
{
    QTextCursor cursor = table->cellAt(row, column).firstCursorPosition();
    cursor.setBlockCharFormat(format);
    cursor.insertText(text, format);
}

constexpr int kChartObject = QTextFormat::UserObject + 1;
constexpr int kChartNumber = QTextFormat::UserProperty + 1;

// The analysis's charts inside the printed text, drawn by the same painter as the page: lines and
// text stay sharp and searchable in a PDF.
class ChartObjects : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    using Draw = std::function<void(QPainter &, const QRectF &)>;
    explicit ChartObjects(QTextDocument *document) : QObject(document)
    {
        document->documentLayout()->registerHandler(kChartObject, this);
    }
    // The format of a chart to insert as one object character.
    QTextCharFormat add(Draw draw)
    {
        m_charts.append(std::move(draw));
        QTextCharFormat format;
        format.setObjectType(kChartObject);
        format.setProperty(kChartNumber, int(m_charts.size() - 1));
        return format;
    }

    QSizeF intrinsicSize(QTextDocument *document, int, const QTextFormat &) override
    {
        // kChartSize is in points; the layout counts in its paint device's units.
        const QPaintDevice *device = document->documentLayout()->paintDevice();
        const qreal dpi = device ? device->logicalDpiX() : layoutDpi();
        return QSizeF(kChartSize) * dpi / 72;
    }
    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *, int, const QTextFormat &format) override
    {
        const int number = format.intProperty(kChartNumber);
        if (number < 0 || number >= m_charts.size())
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->translate(rect.topLeft());
        painter->scale(rect.width() / kChartSize.width(), rect.height() / kChartSize.height());
        m_charts[number](*painter, QRectF(QPointF(0, 0), QSizeF(kChartSize)).adjusted(8, 6, -8, -6));
        painter->restore();
    }

private:
    QList<Draw> m_charts;
};

// A block that begins a page. It stands clear of the page's top edge, or the page before would also
// draw its first line (clipped, yet there in a PDF's text).
void startPage(QTextBlockFormat &format, qreal point)
{
    format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    format.setTopMargin(2 * point);
}

// A test's heading and the block of its chart, to be kept on one page.
struct Section
{
    QTextBlock heading;
    QTextBlock chart;
};

// The analysis page after the report: the same parts as the ODF document's, in the same sizes.
QList<Section> insertAnalysis(QTextDocument &document, QTextCursor &cursor, const Report &report, qreal point)
{
    const TopicAnalysis &analysis = *report.analysis;
    const AnalysisTexts &texts = report.analysisTexts;
    QTextBlockFormat newPage;
    startPage(newPage, point);
    cursor.insertBlock(newPage, sized(20, true));
    cursor.insertText(texts.title, sized(20, true));
    for (const QString &text : {report.classLine(), report.topicLine(), report.dateLine()}) {
        cursor.insertBlock(QTextBlockFormat(), sized(16));
        cursor.insertText(text, sized(16));
    }
    auto *charts = new ChartObjects(&document);
    const auto chart = [&](ChartObjects::Draw draw) {
        cursor.insertBlock(QTextBlockFormat(), sized(10));
        cursor.insertText(QString(QChar::ObjectReplacementCharacter), charts->add(std::move(draw)));
        return cursor.block();
    };
    chart([&analysis, texts](QPainter &p, const QRectF &area) { drawMarkChart(p, area, analysis.marks, texts); });

    // Columns in points as the ODF document's question table.
    const qreal columns[] = {46, 66, 42, 48, 48, 62, 100, 55};
    QTextTableFormat tableFormat;
    tableFormat.setAlignment(Qt::AlignLeft);
    tableFormat.setCellSpacing(0);
    tableFormat.setCellPadding(0);
    tableFormat.setBorderCollapse(true);
    tableFormat.setBorder(0.5 * point);
    tableFormat.setBorderBrush(Qt::black);
    QList<QTextLength> widths;
    for (qreal width : columns)
        widths.append(QTextLength(QTextLength::FixedLength, width * point));
    tableFormat.setColumnWidthConstraints(widths);
    QList<Section> sections;
    for (qsizetype t = 0; t < analysis.tests.size(); ++t) {
        const TestAnalysis &test = analysis.tests[t];
        cursor.insertBlock(QTextBlockFormat(), sized(14, true));
        cursor.insertText(texts.testLine.arg(test.testFile).arg(test.pupils), sized(14, true));
        const QTextBlock heading = cursor.block();
        sections.append({heading, chart([&analysis, t, texts](QPainter &p, const QRectF &area) {
                             drawQuestionChart(p, area, analysis.tests[t], texts);
                         })});
        cursor.insertBlock(QTextBlockFormat(), sized(10));
        QTextTable *table = cursor.insertTable(int(test.questions.size()) + 1, int(std::size(columns)), tableFormat);
        const QStringList header = questionHeader(texts);
        for (int c = 0; c < header.size(); ++c)
            fillCell(table, 0, c, header[c], sized(10, true));
        for (int r = 0; r < test.questions.size(); ++r) {
            const QStringList cells = questionRow(test.questions[r], texts);
            for (int c = 0; c < cells.size(); ++c)
                fillCell(table, r + 1, c, cells[c], sized(10));
        }
        for (int row = 0; row < table->rows(); ++row)
            for (int column = 0; column < table->columns(); ++column) {
                QTextTableCellFormat format = table->cellAt(row, column).format().toTableCellFormat();
                if (row == 0)
                    format.setBackground(QColor(0xe6, 0xe6, 0xe6));
                setCellFrame(format, point, 3);
                table->cellAt(row, column).setFormat(format);
            }
        cursor = table->lastCursorPosition();
        cursor.movePosition(QTextCursor::NextBlock);
    }
    cursor.insertText(texts.definition, sized(10));
    for (const QString &note : analysis.notes) {
        cursor.insertBlock(QTextBlockFormat(), sized(10));
        cursor.insertText(note, sized(10));
    }
    return sections;
}

// A heading whose chart does not fit below it on its page starts the next page; one at a time, as
// each move shifts what follows.
void keepWithCharts(QTextDocument &document, const QList<Section> &sections, qreal point)
{
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    const qreal page = document.pageSize().height();
    for (const Section &section : sections) {
        const QRectF heading = layout->blockBoundingRect(section.heading);
        const QRectF chart = layout->blockBoundingRect(section.chart);
        if (std::floor(heading.top() / page) == std::floor((chart.bottom() - 1) / page))
            continue;
        QTextBlockFormat format = section.heading.blockFormat();
        startPage(format, point);
        QTextCursor(section.heading).setBlockFormat(format);
    }
}

} // namespace

void paintReport(const Report &report, QPagedPaintDevice &device, const QString &deviceName)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        throw UserError(QStringLiteral("Для печати нужен QGuiApplication"));
    // The margins of the word processor's page: 2 cm top and bottom, 3 cm left, 1.5 cm right.
    device.setPageMargins(QMarginsF(30, 20, 15, 20), QPageLayout::Millimeter);

    QTextDocument document;
    document.setDefaultFont(QFont(kFont, 12));
    document.setDocumentMargin(0);
    // Widths, borders and paddings count in pixels of the screen's resolution, which the layout
    // scales to the printer.
    const qreal point = layoutDpi() / 72.0;

    QTextCursor cursor(&document);
    const QTextCharFormat title = sized(24);
    const QTextCharFormat line = sized(16);
    const QTextCharFormat plain = sized(12);
    cursor.setBlockCharFormat(title);
    cursor.insertText(QString(kTitleIndent, u' ') + report.texts.title, title);
    cursor.insertBlock(QTextBlockFormat(), title);
    for (const QString &text : {report.classLine(), report.topicLine(), report.dateLine(), QStringLiteral(" ")}) {
        cursor.insertBlock(QTextBlockFormat(), line);
        cursor.insertText(text, line);
    }

    QTextTableFormat tableFormat;
    tableFormat.setAlignment(Qt::AlignLeft);
    tableFormat.setCellSpacing(0);
    tableFormat.setCellPadding(0);
    tableFormat.setBorderCollapse(true);
    tableFormat.setBorder(0.5 * point);
    tableFormat.setBorderBrush(Qt::black);
    tableFormat.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    tableFormat.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 250 * point),
                                           QTextLength(QTextLength::FixedLength, 70 * point),
                                           QTextLength(QTextLength::FixedLength, 70 * point)});
    QTextTable *table = cursor.insertTable(int(report.rows.size()) + 1, 3, tableFormat);

    const QTextCharFormat header = sized(16);
    fillCell(table, 0, 0, report.texts.pupilHeader, header);
    fillCell(table, 0, 1, report.texts.variantHeader, header);
    fillCell(table, 0, 2, report.texts.markHeader, header);
    for (int r = 0; r < report.rows.size(); ++r) {
        fillCell(table, r + 1, 0, report.rows[r].pupil, plain);
        fillCell(table, r + 1, 1, report.rows[r].variant, plain);
        fillCell(table, r + 1, 2, report.rows[r].mark, sized(12, true));
    }

    // Grey textures of 10 %, 5 % and 10 % ink, as solid shades. The cell's format lives in its first
    // character's, so it is set once the text is in.
    const QColor shades[] = {QColor(0xe6, 0xe6, 0xe6), QColor(0xf2, 0xf2, 0xf2), QColor(0xe6, 0xe6, 0xe6)};
    for (int row = 0; row < table->rows(); ++row)
        for (int column = 0; column < 3; ++column) {
            QTextTableCellFormat format = table->cellAt(row, column).format().toTableCellFormat();
            format.setBackground(shades[column]);
            setCellFrame(format, point, 5.4);
            table->cellAt(row, column).setFormat(format);
        }
    cursor = table->lastCursorPosition();
    cursor.movePosition(QTextCursor::NextBlock);
    cursor.setBlockCharFormat(plain);
    cursor.insertText(QString(kFooterIndent, u' ') + kReportFooter, plain);
    QList<Section> sections;
    if (report.analysis)
        sections = insertAnalysis(document, cursor, report, point);

    // Laid out once, when all is in, with the device's own font metrics.
    document.documentLayout()->setPaintDevice(&device);
    document.setPageSize(device.pageLayout().paintRectPixels(device.logicalDpiY()).size());
    keepWithCharts(document, sections, point);

    // Page by page on a painter of our own, so a device that cannot start is an error, not a silent nothing.
    QPainter painter;
    if (!painter.begin(&device))
        throw UserError(QStringLiteral("Не удаётся начать печать на принтере \"%1\"").arg(deviceName));
    const QSizeF page = document.pageSize();
    for (int i = 0; i < document.pageCount(); ++i) {
        if (i > 0 && !device.newPage())
            break;
        painter.save();
        painter.translate(0, -i * page.height());
        document.drawContents(&painter, QRectF(QPointF(0, i * page.height()), page));
        painter.restore();
    }
    if (!painter.end())
        throw UserError(QStringLiteral("Не удаётся напечатать отчёт на принтере \"%1\"").arg(deviceName));
}

void writePdf(const Report &report, const QString &path)
{
    // Made in memory, then put in place in one atomic write.
    QBuffer made;
    if (!made.open(QIODevice::WriteOnly))
        throw UserError(QStringLiteral("Не удаётся записать \"%1\"").arg(QDir::toNativeSeparators(path)));
    {
        QPdfWriter writer(&made);
        writer.setResolution(1200);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setTitle(report.texts.title);
        paintReport(report, writer, QDir::toNativeSeparators(path));
    }
    if (!made.data().startsWith("%PDF"))
        throw UserError(QStringLiteral("Не удаётся записать \"%1\"").arg(QDir::toNativeSeparators(path)));
    textfile::writeBytes(path, made.data());
}

} // namespace journal

#include "reportprint.moc"
