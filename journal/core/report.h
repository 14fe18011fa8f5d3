// The journal's report of a loaded topic: its content, the ODF text document, the workbook, the
// printout and the PDF made from it, the folder reports are kept in, and the programs that open them.
#pragma once

#include "journal/core/analysis.h"
#include "journal/core/browser.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QPagedPaintDevice;

namespace journal {

// One line of the list as the report's table shows it.
struct ReportRow
{
    QString pupil; // surname, a blank, first name
    QString variant;
    QString mark;
    friend bool operator==(const ReportRow &, const ReportRow &) = default;
};

// The built-in texts of the report in the current language, looked up when the report is made.
struct ReportTexts
{
    QString title;         // restest
    QString classLabel;    // Form1lblKlass
    QString topicLabel;    // Form1lblThema
    QString dateLabel;     // datetest
    QString pupilHeader;   // Form1mnuPupil
    QString variantHeader; // Form1lstPpsColumn[2]
    QString markHeader;    // Form1cmbNote
    static ReportTexts lookUp();
};

// Fixed, in every language.
inline const QString kReportFooter = QStringLiteral("design by Velorium");
// The word processor's title and footer stand this many blanks from the left margin.
inline constexpr int kTitleIndent = 11;
inline constexpr int kFooterIndent = 89;

struct Report
{
    QString klass;
    QString date;
    QString topic;
    QList<ReportRow> rows;
    ReportTexts texts;
    // The second page (sheet): the question analysis and the marks, with its texts; none unless asked for.
    std::optional<TopicAnalysis> analysis = std::nullopt;
    AnalysisTexts analysisTexts = {};

    QString classLine() const; // "Класс: 5А"
    QString topicLine() const; // "Тема: "topic"", the topic as it stands between the quotation marks
    QString dateLine() const;  // "Дата проведения: 10.03.25"
};

// The rows in the pupil list's order: by surname (compareNames); rows of one surname keep their order.
QList<PupilRow> inListOrder(QList<PupilRow> rows);

// The report of the rows in the order given (the list's, with any marks changed there), texts looked up now.
Report makeReport(const QString &klass, const QString &date, const QString &topic, const QList<PupilRow> &rows);
// The report of a loaded topic, its rows as the list shows them.
Report makeReport(const LoadedTopic &loaded);
// Adds the analysis of the loaded topic (analyseTopic, the mark count of the root's config.ini) as the
// report's second page. Throws UserError as analyseTopic does.
void addAnalysis(Report &report, const QString &root, const LoadedTopic &loaded);

// --- writers: each throws UserError when the file cannot be written, and leaves an earlier file whole ---

// ODF text document: the title, class, topic and date lines, the table of pupils, the footer; with an
// analysis, a second page of its charts (PNG pictures in the package) and question tables.
void writeOdt(const Report &report, const QString &path);
// Workbook: a sheet named for the class and topic (sheetName) with the header row, a row per pupil,
// the footer in the third column of the last row; marks that are whole numbers as numbers, the rest texts.
// With an analysis, a second sheet of the marks and question tables, figures as numbers, the charts
// as pictures.
void writeXlsx(const Report &report, const QString &path);
// The word processor's document painted page by page on the device (the PDF writer, a printer), laid
// out as the ODF document, the analysis on a page of its own. Needs a QGuiApplication. Throws
// UserError, naming the device by deviceName, when painting cannot start or finish.
void paintReport(const Report &report, QPagedPaintDevice &device, const QString &deviceName);
// The same pages as a PDF file.
void writePdf(const Report &report, const QString &path);

enum class ReportFormat { Odt, Xlsx, Pdf };
// By the file's extension, without letter case: .odt, .xlsx, .pdf; nullopt for any other.
std::optional<ReportFormat> reportFormatOf(const QString &path);
QString extensionOf(ReportFormat format); // "odt", "xlsx", "pdf"
void writeReport(const Report &report, ReportFormat format, const QString &path);

// --- where reports are kept -------------------------------------------------------------------

QString reportsFolder(const QString &root); // <root>/Reports
// "<class> <date> <topic>" made a safe file name: every \ / : * ? " < > | and control character
// becomes "_", a leading "." too, blanks around it go, and a long name is cut as store names are.
QString reportBaseName(const Report &report);
// Writes the report into the reports folder (made when missing) as "<base name>.<ext>", or, when
// that name is taken, "<base name> (2).<ext>", "(3)" and so on; an earlier report is never replaced.
// Returns the file's path. Throws UserError when the folder or the file cannot be written.
QString saveReport(const QString &root, const Report &report, ReportFormat format);

// --- opening ----------------------------------------------------------------------------------

struct OpenCommand
{
    QString program; // empty: the desktop's default program for the file
    QStringList arguments;
    friend bool operator==(const OpenCommand &, const OpenCommand &) = default;
};
// The word processor of [PO] PathWord with the file, which it opens as it is (LibreOffice 7.4 takes
// the file alone; it rejects "--n"); with no PathWord, the desktop's default program.
OpenCommand wordProcessorCommand(const QString &pathWord, const QString &file);
// The workbook in LibreOffice when PathWord is one of its programs ("soffice", "libreoffice",
// "lowriter" ...: each opens any of the suite's documents); otherwise the desktop's default program.
OpenCommand spreadsheetCommand(const QString &pathWord, const QString &file);
// The desktop's default program for the file (the spreadsheet for a workbook). False when none started.
bool openWithDesktop(const QString &file);

} // namespace journal
