/*
 * Prints a report through the core's paintReport, turning a printer that is invalid, or one left
 * in an error or aborted state after painting, into a UserError that names it.
 */
#include "journal/ui/reportprinter.h"

#include "shared/usererror.h"

#include <QDir>
#include <QPrinter>
#include <QPrinterInfo>

namespace journal {

void printReport(const Report &report, QPrinter &printer)
{
    // PDF output is named by its file path with native separators, so the message points at the
    // file rather than at a printer.
    const QString name = printer.outputFormat() == QPrinter::PdfFormat
                             ? QDir::toNativeSeparators(printer.outputFileName())
                             : printer.printerName();
    if (!printer.isValid())
        throw UserError(QStringLiteral("Принтер \"%1\" недоступен").arg(name));
    paintReport(report, printer, name);
    if (printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted)
        throw UserError(QStringLiteral("Не удаётся напечатать отчёт на принтере \"%1\"").arg(name));
}

bool hasDefaultPrinter()
{
    return !QPrinterInfo::defaultPrinter().isNull();
}

} // namespace journal
