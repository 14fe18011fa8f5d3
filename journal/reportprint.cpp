// The report on a printer, laid out as the word processor's document: same texts, sizes, widths
// and shading, drawn by Qt's text layout.
#include "report.h"

#include "shared/textfile.h"
#include "shared/usererror.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

namespace journal {
namespace {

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

QString printerName(const QPrinter &printer)
{
    return printer.outputFormat() == QPrinter::PdfFormat ? QDir::toNativeSeparators(printer.outputFileName())
                                                         : printer.printerName();
}

void fillCell(QTextTable *table, int row, int column, const QString &text, const QTextCharFormat &format)
{
    QTextCursor cursor = table->cellAt(row, column).firstCursorPosition();
    cursor.setBlockCharFormat(format);
    cursor.insertText(text, format);
}

} // namespace

void printReport(const Report &report, QPrinter &printer)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        throw UserError(QStringLiteral("Для печати нужен QGuiApplication"));
    if (!printer.isValid())
        throw UserError(QStringLiteral("Принтер \"%1\" недоступен").arg(printerName(printer)));
    // The margins of the word processor's page: 2 cm top and bottom, 3 cm left, 1.5 cm right.
    printer.setPageMargins(QMarginsF(30, 20, 15, 20), QPageLayout::Millimeter);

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
            // With collapsed borders each cell draws its own.
            format.setBorder(0.5 * point);
            format.setBorderBrush(Qt::black);
            format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            format.setLeftPadding(5.4 * point);
            format.setRightPadding(5.4 * point);
            table->cellAt(row, column).setFormat(format);
        }
    cursor = table->lastCursorPosition();
    cursor.movePosition(QTextCursor::NextBlock);
    cursor.setBlockCharFormat(plain);
    cursor.insertText(QString(kFooterIndent, u' ') + kReportFooter, plain);

    // Laid out once, when all is in, with the printer's own font metrics.
    document.documentLayout()->setPaintDevice(&printer);
    document.setPageSize(printer.pageLayout().paintRectPixels(printer.resolution()).size());

    // Page by page on a painter of our own, so a printer that cannot start is an error, not a silent nothing.
    QPainter painter;
    if (!painter.begin(&printer))
        throw UserError(QStringLiteral("Не удаётся начать печать на принтере \"%1\"").arg(printerName(printer)));
    const QSizeF page = document.pageSize();
    for (int i = 0; i < document.pageCount(); ++i) {
        if (i > 0 && !printer.newPage())
            break;
        painter.save();
        painter.translate(0, -i * page.height());
        document.drawContents(&painter, QRectF(QPointF(0, i * page.height()), page));
        painter.restore();
    }
    if (!painter.end() || printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted)
        throw UserError(QStringLiteral("Не удаётся напечатать отчёт на принтере \"%1\"").arg(printerName(printer)));
}

void writePdf(const Report &report, const QString &path)
{
    // The printer writes a file of its own; it is made aside and then put in place in one atomic write.
    QTemporaryDir work;
    if (!work.isValid())
        throw UserError(QStringLiteral("Не удаётся создать временную папку: %1").arg(work.errorString()));
    const QString made = work.filePath(QStringLiteral("report.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(made);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setDocName(report.texts.title);
    printReport(report, printer);
    const QByteArray bytes = textfile::readBytes(made);
    if (!bytes.startsWith("%PDF"))
        throw UserError(QStringLiteral("Не удаётся записать \"%1\"").arg(QDir::toNativeSeparators(path)));
    textfile::writeBytes(path, bytes);
}

bool hasDefaultPrinter()
{
    return !QPrinterInfo::defaultPrinter().isNull();
}

} // namespace journal
