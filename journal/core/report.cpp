/*
 * Turns a loaded topic into a report and writes it to disk. The rows are sorted by surname and
 * joined into display names, an analysis can be added, and the report goes to the writer for the
 * chosen format. The XLSX writer builds a workbook with libxlsxwriter in a temporary folder: a
 * pupils' sheet and, when there is an analysis, a second sheet with tables and chart pictures. The
 * finished file is then copied into place. saveReport claims a free name in the root's Reports
 * folder before writing and removes that file again when writing fails. The last helpers choose
 * the program that opens a saved report.
 */
#include "journal/core/report.h"

#include "journal/core/analysischarts.h"
#include "journal/core/gradebook.h"

#include "shared/config.h"
#include "shared/lang.h"
#include "shared/safename.h"
#include "shared/textfile.h"
#include "shared/usererror.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <list>

#include <xlsxwriter.h>

namespace journal {
namespace {

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Characters that some file system the teacher may copy a report to (a USB stick, a Windows share)
// does not take in a name.
bool unfitForFileName(QChar c)
{
    return QStringView(u"\\/:*?\"<>|").contains(c) || c.unicode() < 0x20 || c.unicode() == 0x7F;
}

[[noreturn]] void workbookFailed(const QString &path, lxw_error error)
{
    throw UserError(QStringLiteral("Не удаётся записать книгу \"%1\": %2")
                        .arg(native(path), QString::fromUtf8(lxw_strerror(error))));
}

// The analysis sheet: the title lines, the marks with the mean and median beside their chart, then
// each test's question table with its chart under it; figures as numbers, shares as percentages.
struct AnalysisPictures
{
    // PNG of the marks chart. It stays empty without an analysis, and an empty picture is skipped
    // when the sheet is written.
    QByteArray marks;
    QList<QByteArray> tests; // in the order of the analysis's tests
};

// The pupils' sheet is named for the class and the topic.
QString reportSheetName(const Report &report)
{
    // No names are taken yet, so the pupils' sheet keeps sheetName's cleaned and shortened name.
    // The analysis sheet is then named against it.
    return sheetName((report.klass + u' ' + report.topic).trimmed(), {});
}

// A mark that reads as a whole number exactly as written ("5", "-1"; not "05" or "5 "), so that
// storing the number keeps what the list shows.
std::optional<double> wholeNumberMark(const QString &mark)
{
    bool ok = false;
    const qlonglong n = mark.toLongLong(&ok);
    // Converting back with QString::number rejects leading zeros, a "+" sign and blanks, and the
    // ±2^53 bound keeps the double exact. For example, "5" gives 5.0, while "05" and "+5" give
    // nullopt.
    if (!ok || QString::number(n) != mark || n > (1LL << 53) || n < -(1LL << 53))
        return std::nullopt;
    return double(n);
}

AnalysisPictures picturesOf(const Report &report)
{
    AnalysisPictures pictures;
    if (!report.analysis)
        return pictures;
    pictures.marks = markChartPng(report.analysis->marks, report.analysisTexts);
    // There is one picture per test, in the analysis's order, so writeAnalysisSheet finds test t's
    // chart at index t.
    for (const TestAnalysis &test : report.analysis->tests)
        pictures.tests.append(questionChartPng(test, report.analysisTexts));
    return pictures;
}

lxw_error writeAnalysisSheet(lxw_workbook *book, const Report &report, const AnalysisPictures &pictures,
                             std::list<QByteArray> &kept)
{
    const TopicAnalysis &analysis = *report.analysis;
    const AnalysisTexts &texts = report.analysisTexts;
    // Every string handed to the library is kept in a std::list, whose elements never move as more
    // are added. Each pointer therefore stays valid for as long as the caller keeps the list.
    const auto utf8 = [&](const QString &text) { return kept.emplace_back(text.toUtf8()).constData(); };
    // If the title cleans to the same name as the pupils' sheet, this sheet gets " (2)". A null
    // sheet is reported as a name already in use.
    lxw_worksheet *sheet = workbook_add_worksheet(book, utf8(sheetName(texts.title, {reportSheetName(report)})));
    if (!sheet)
        return LXW_ERROR_SHEETNAME_ALREADY_USED;
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format *share = workbook_add_format(book);
    format_set_num_format(share, "0%");
    lxw_format *signedTwo = workbook_add_format(book);
    format_set_num_format(signedTwo, "+0.00;-0.00;0.00");
    lxw_format *oneDecimal = workbook_add_format(book);
    format_set_num_format(oneDecimal, "0.0");

    // The first error sticks. Once failed is set, every writer lambda does nothing, so the sheet
    // stops at the first failing cell and that error is returned.
    lxw_error failed = LXW_NO_ERROR;
    const auto text = [&](int row, int column, const QString &value, lxw_format *format = nullptr) {
        if (failed == LXW_NO_ERROR && !value.isEmpty())
            failed = worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(column), utf8(value), format);
    };
    const auto number = [&](int row, int column, std::optional<double> value, lxw_format *format = nullptr) {
        if (failed == LXW_NO_ERROR && value)
            failed = worksheet_write_number(sheet, lxw_row_t(row), lxw_col_t(column), *value, format);
    };
    // The pictures are drawn at kChartScale pixels to the point; this brings them to about the size
    // of the report's page.
    const double pictureScale = 1.4 / kChartScale;
    const int pictureRows = int(kChartSize.height() * 1.4 / 20) + 2;
    const auto picture = [&](int row, int column, const QByteArray &png) {
        if (failed != LXW_NO_ERROR || png.isEmpty())
            return;
        const QByteArray &bytes = kept.emplace_back(png);
        lxw_image_options options{};
        options.x_scale = pictureScale;
        options.y_scale = pictureScale;
        failed = worksheet_insert_image_buffer_opt(sheet, lxw_row_t(row), lxw_col_t(column),
                                                   reinterpret_cast<const unsigned char *>(bytes.constData()),
                                                   size_t(bytes.size()), &options);
    };

    text(0, 0, texts.title, bold);
    text(1, 0, report.classLine());
    text(2, 0, report.topicLine());
    text(3, 0, report.dateLine());

    // Row 4 stays blank between the title lines and the marks table.
    int row = 5;
    text(row, 0, texts.marksTitle, bold);
    text(row + 1, 0, report.texts.markHeader, bold);
    text(row + 1, 1, texts.pupilsAxis, bold);
    int r = row + 2;
    for (const MarkBar &bar : analysis.marks.bars) {
        // A bar with no mark is the bar for other marks, and it gets that label instead of a
        // number.
        if (bar.mark.isEmpty())
            text(r, 0, texts.otherMarks);
        else
            number(r, 0, bar.mark.toDouble());
        number(r++, 1, bar.count);
    }
    text(r, 0, texts.meanPercent);
    number(r++, 1, analysis.marks.meanPercent, oneDecimal);
    text(r, 0, texts.median);
    number(r++, 1, analysis.marks.medianPercent, oneDecimal);
    picture(row, 3, pictures.marks);
    // The next block starts below whichever is taller, the table or the chart beside it, after one
    // blank row.
    row = std::max(r, row + pictureRows) + 1;

    for (qsizetype t = 0; t < analysis.tests.size(); ++t) {
        const TestAnalysis &test = analysis.tests[t];
        text(row++, 0, texts.testLine.arg(test.testFile).arg(test.pupils), bold);
        const QStringList header = questionHeader(texts);
        for (int c = 0; c < header.size(); ++c)
            text(row, c, header[c], bold);
        ++row;
        for (const QuestionStats &q : test.questions) {
            const QStringList cells = questionRow(q, texts);
            number(row, 0, q.question);
            text(row, 1, cells[1]);
            number(row, 2, q.seen);
            number(row, 3, q.facility(), share);
            // The value is divided by 100 because the "0%" format multiplies by 100 when it shows
            // a value. A meanScore of 75 is stored as 0.75 and shows as 75%.
            number(row, 4, q.meanScore() ? std::optional<double>(*q.meanScore() / 100) : std::nullopt, share);
            number(row, 5, q.discrimination(), signedTwo);
            text(row, 6, cells[6]);
            text(row++, 7, cells[7]);
        }
        // QList::value gives an empty array when there are fewer pictures than tests, and the
        // picture lambda skips an empty one.
        picture(row + 1, 0, pictures.tests.value(t));
        row += pictureRows + 2;
    }
    text(row++, 0, texts.definition);
    for (const QString &note : analysis.notes)
        text(row++, 0, note);
    // Wide enough for the labels of the marks' figures and for three wrong answers.
    const std::pair<int, double> widths[] = {{0, 18}, {1, 13}, {6, 36}, {7, 18}};
    for (const auto &[column, width] : widths)
        if (failed == LXW_NO_ERROR)
            failed = worksheet_set_column(sheet, lxw_col_t(column), lxw_col_t(column), width, nullptr);
    return failed;
}

} // namespace

ReportTexts ReportTexts::lookUp()
{
    // These seven texts are aggregate-initialised, so they must stay in the order of ReportTexts'
    // fields.
    return {LangText(QStringLiteral("restest"), QStringLiteral("Результаты тестирования")),
            LangText(QStringLiteral("Form1lblKlass"), QStringLiteral("Класс:")),
            LangText(QStringLiteral("Form1lblThema"), QStringLiteral("Тема:")),
            LangText(QStringLiteral("datetest"), QStringLiteral("Дата проведения:")),
            LangText(QStringLiteral("Form1mnuPupil"), QStringLiteral("Ученик")),
            LangText(QStringLiteral("Form1lstPpsColumn[2]"), QStringLiteral("Вариант")),
            LangText(QStringLiteral("Form1cmbNote"), QStringLiteral("Оценка"))};
}

QString Report::classLine() const
{
    return texts.classLabel + u' ' + klass;
}

QString Report::topicLine() const
{
    return texts.topicLabel + QStringLiteral(" \"") + topic + u'"';
}

QString Report::dateLine() const
{
    return texts.dateLabel + u' ' + date;
}

QList<PupilRow> inListOrder(QList<PupilRow> rows)
{
    // stable_sort keeps pupils with the same surname in the order they came in. The rows are taken
    // by value, so the caller's list is left unchanged.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const PupilRow &a, const PupilRow &b) { return compareNames(a.surname, b.surname) < 0; });
    return rows;
}

Report makeReport(const QString &klass, const QString &date, const QString &topic, const QList<PupilRow> &rows)
{
    Report report{klass, date, topic, {}, ReportTexts::lookUp()};
    for (const PupilRow &row : rows)
        report.rows.append({row.surname + u' ' + row.firstName, row.variant, row.mark});
    return report;
}

Report makeReport(const LoadedTopic &loaded)
{
    return makeReport(loaded.klass, loaded.date, loaded.topic, inListOrder(loaded.rows));
}

void addAnalysis(Report &report, const QString &root, const LoadedTopic &loaded)
{
    // Only the low byte of markCount is passed on. For example, 0x105 would give 5.
    report.analysis = analyseTopic(root, loaded, config::RootConfig(root).markCount() & 0xFF);
    report.analysisTexts = AnalysisTexts::lookUp();
}

void writeXlsx(const Report &report, const QString &path)
{
    // The library writes a file of its own; it is made aside and then put in place in one atomic write.
    QTemporaryDir work;
    if (!work.isValid())
        throw UserError(QStringLiteral("Не удаётся создать временную папку: %1").arg(work.errorString()));
    // libxlsxwriter writes to this path inside the temporary folder, and the folder goes away with
    // its contents when `work` is destroyed.
    const QString made = work.filePath(QStringLiteral("report.xlsx"));
    // Drawn before the book is opened: a chart that cannot be drawn leaves nothing half made.
    const AnalysisPictures pictures = picturesOf(report);
    lxw_workbook *book = workbook_new(QFile::encodeName(made).constData());
    if (!book)
        workbookFailed(path, LXW_ERROR_CREATING_XLSX_FILE);
    const QByteArray name = reportSheetName(report).toUtf8();
    lxw_worksheet *sheet = workbook_add_worksheet(book, name.constData());
    // A null sheet is recorded as a failure. The writes below are then skipped, but the book is
    // still closed.
    lxw_error failed = sheet ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;
    const auto put = [&](qsizetype row, int column, const QString &text) {
        if (failed != LXW_NO_ERROR || text.isEmpty())
            return;
        failed = worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(column), text.toUtf8().constData(), nullptr);
    };
    put(0, 0, report.texts.pupilHeader);
    put(0, 1, report.texts.variantHeader);
    put(0, 2, report.texts.markHeader);
    for (qsizetype r = 0; r < report.rows.size(); ++r) {
        put(r + 1, 0, report.rows[r].pupil);
        put(r + 1, 1, report.rows[r].variant);
        // Marks that are whole numbers go in as numbers, so that formulas can count with them.
        if (const std::optional<double> mark = wholeNumberMark(report.rows[r].mark); mark && failed == LXW_NO_ERROR)
            failed = worksheet_write_number(sheet, lxw_row_t(r + 1), 2, *mark, nullptr);
        else
            put(r + 1, 2, report.rows[r].mark);
    }
    // The footer goes in the mark column one row below the last pupil. With three pupils that is
    // row 4, counting the header as row 0.
    put(report.rows.size() + 1, 2, kReportFooter);
    // The library reads the texts and pictures of the second sheet when the book is closed.
    std::list<QByteArray> kept;
    if (failed == LXW_NO_ERROR && report.analysis)
        failed = writeAnalysisSheet(book, report, pictures, kept);
    // workbook_close runs even after a failure. A failure while writing is reported ahead of a
    // failure while closing.
    const lxw_error closed = workbook_close(book);
    if (failed != LXW_NO_ERROR)
        workbookFailed(path, failed);
    if (closed != LXW_NO_ERROR)
        workbookFailed(path, closed);
    textfile::writeBytes(path, textfile::readBytes(made));
}

std::optional<ReportFormat> reportFormatOf(const QString &path)
{
    // Letter case is ignored, so "Report.XLSX" is Xlsx. Any other suffix, or none, gives nullopt.
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (ReportFormat format : {ReportFormat::Odt, ReportFormat::Xlsx, ReportFormat::Pdf})
        if (suffix == extensionOf(format))
            return format;
    return std::nullopt;
}

QString extensionOf(ReportFormat format)
{
    switch (format) {
    case ReportFormat::Odt:
        return QStringLiteral("odt");
    case ReportFormat::Xlsx:
        return QStringLiteral("xlsx");
    case ReportFormat::Pdf:
        return QStringLiteral("pdf");
    }
    // This line is reached only for a value outside the three listed formats.
    return {};
}

void writeReport(const Report &report, ReportFormat format, const QString &path)
{
    switch (format) {
    case ReportFormat::Odt:
        return writeOdt(report, path);
    case ReportFormat::Xlsx:
        return writeXlsx(report, path);
    case ReportFormat::Pdf:
        return writePdf(report, path);
    }
}

QString reportsFolder(const QString &root)
{
    return QDir(root).filePath(QStringLiteral("Reports"));
}

QString reportBaseName(const Report &report)
{
    // For example, a topic "Дроби: сложение" has its colon replaced with "_" before storeName sees
    // the name.
    QString name = report.klass + u' ' + report.date + u' ' + report.topic;
    for (QChar &c : name)
        if (unfitForFileName(c))
            c = u'_';
    name = safename::storeName(name);
    // A name beginning with a dot would be hidden from the teacher's file manager.
    if (name.startsWith(u'.'))
        name[0] = u'_';
    return name;
}

QString saveReport(const QString &root, const Report &report, ReportFormat format)
{
    const QString folder = reportsFolder(root);
    if (!QDir().mkpath(folder))
        throw UserError(QStringLiteral("Не удаётся создать папку отчётов \"%1\"").arg(native(folder)));
    const QString base = QDir(folder).filePath(reportBaseName(report));
    const QString extension = u'.' + extensionOf(format);
    // The name is claimed by creating the file, so two reports made at once never share it.
    constexpr int kMaxTries = 10000;
    for (int n = 1; n <= kMaxTries; ++n) {
        // The names tried are "name.ext", then "name (2).ext", "name (3).ext" and so on, up to "
        // (10000)".
        const QString path = base + (n == 1 ? QString() : QStringLiteral(" (%1)").arg(n)) + extension;
        QFile claim(path);
        // NewOnly fails when the file already exists. The existence check separates a taken name,
        // which moves on to the next try, from a file that cannot be created, which throws at
        // once.
        if (!claim.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (QFileInfo::exists(path))
                continue;
            throw UserError(
                QStringLiteral("Не удаётся создать файл \"%1\": %2").arg(native(path), claim.errorString()));
        }
        claim.close();
        // When writing fails, the claimed file is removed before the error is passed on, so no
        // unusable report is left under that name.
        try {
            writeReport(report, format, path);
        } catch (const UserError &) {
            QFile::remove(path);
            throw;
        }
        return path;
    }
    // This is reached when all 10000 names already exist.
    throw UserError(QStringLiteral("В папке \"%1\" нет свободного имени для отчёта").arg(native(folder)));
}

OpenCommand wordProcessorCommand(const QString &pathWord, const QString &file)
{
    const QString program = pathWord.trimmed();
    // The word processor is started on the file whatever program PathWord names. An empty PathWord
    // leaves the program empty.
    return {program, {file}};
}

OpenCommand spreadsheetCommand(const QString &pathWord, const QString &file)
{
    const QString program = pathWord.trimmed();
    const QString name = QFileInfo(program).fileName().toLower();
    // LibreOffice is recognised by the file name alone, in any letter case: names starting with
    // "soffice" or "libreoffice", or exactly "lowriter" or "localc".
    const bool libreOffice = name.startsWith(QStringLiteral("soffice")) ||
                             name.startsWith(QStringLiteral("libreoffice")) || name == QStringLiteral("lowriter") ||
                             name == QStringLiteral("localc");
    // An empty program makes openReport use the desktop's default program, both for an empty
    // PathWord and for any program other than LibreOffice.
    if (program.isEmpty() || !libreOffice)
        return {{}, {file}};
    return {program, {file}};
}

bool openWithDesktop(const QString &file)
{
    // The path is made absolute first, because a file URL needs one.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
}

} // namespace journal
