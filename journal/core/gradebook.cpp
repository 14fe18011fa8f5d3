/*
 * Builds a per-class grid of marks from the class's records and date list, lays it out as rows of
 * texts, and writes those rows either as a UTF-8 CSV or, through libxlsxwriter, as a workbook with
 * one sheet per class. Columns are the class's (date, topic) pairs, dates in date.lst order
 * without repeats and topics as topicsOnDate gives them; rows are pupils sorted by surname. Means
 * count numeric marks only, per pupil and per column, and are kept as optional doubles, so the
 * workbook gets figures while the CSV gets locale texts. gradebookCells is the one layout both
 * writers follow.
 */
#include "journal/core/gradebook.h"

#include "journal/core/analysis.h"
#include "journal/core/browser.h"

#include "shared/lang.h"
#include "shared/record.h"
#include "shared/textfile.h"
#include "shared/usererror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <list>

#include <xlsxwriter.h>

namespace journal {
namespace {

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// nullopt on an empty list, so a pupil or column with no numeric mark shows an empty cell rather
// than 0. For {5, 4, 4} it returns 13 / 3, about 4.333.
std::optional<double> meanOf(const QList<int> &numbers)
{
    if (numbers.isEmpty())
        return std::nullopt;
    double sum = 0;
    for (int n : numbers)
        sum += n;
    return sum / numbers.size();
}

// The message, in the current language, carries the library's own error text.
[[noreturn]] void workbookFailed(const QString &path, lxw_error error)
{
    throw UserError(LangText(QStringLiteral("gbNotWritten"), QStringLiteral("Не удаётся записать журнал \"%1\": %2"))
                        .arg(native(path), QString::fromUtf8(lxw_strerror(error))));
}

} // namespace

Gradebook makeGradebook(const QString &root, const QString &klass)
{
    if (!results::listClasses(root).contains(klass))
        throw UserError(LangText(QStringLiteral("gbNoClass"), QStringLiteral("Класса \"%1\" нет в журнале \"%2\""))
                            .arg(klass, native(results::pupilsFolder(root))));
    const QString folder = results::listedClassFolder(root, klass);
    Gradebook book;
    book.klass = klass;

    // Keeps each name with its record so the sort moves them together.
    struct Pupil
    {
        results::PupilName name;
        results::Record record;
    };
    QList<Pupil> pupils;
    // The readable records in file order, used to find the topics each date has across the whole
    // class.
    QList<results::Record> records;
    for (const QString &file : results::recordFiles(folder)) {
        try {
            // A record that throws while being read becomes a note and no row, and the other
            // records are still read.
            pupils.append({results::splitRecordName(file), results::Record::read(folder + u'/' + file)});
            records.append(pupils.last().record);
        } catch (const UserError &e) {
            book.notes.append(e.message());
        }
    }
    // The pupil list's order: by surname (compareNames); one surname keeps the files' order.
    std::stable_sort(pupils.begin(), pupils.end(),
                     [](const Pupil &a, const Pupil &b) { return compareNames(a.name.surname, b.name.surname) < 0; });

    // A date listed twice in date.lst gives its columns only once, at its first place.
    QStringList dates;
    for (const QString &date : results::readDates(folder))
        if (!dates.contains(date))
            dates.append(date);
    // A date with no topic in any record adds no column.
    for (const QString &date : std::as_const(dates))
        for (const QString &topic : results::topicsOnDate(records, date))
            book.columns.append({date, topic});

    QList<QList<int>> columnNumbers(book.columns.size());
    for (const Pupil &pupil : std::as_const(pupils)) {
        GradebookRow row{pupil.name.surname + u' ' + pupil.name.firstName, {}, std::nullopt};
        QList<int> numbers;
        for (qsizetype c = 0; c < book.columns.size(); ++c) {
            const QList<results::Entry> entries =
                pupil.record.entriesOfTopic(book.columns[c].date, book.columns[c].topic);
            // The last entry of the topic gives the mark; an entry without a mark shows kNoMark,
            // and a pupil with no entry gets an empty cell.
            const QString mark = entries.isEmpty() ? QString() : entries.last().mark.value_or(kNoMark);
            row.marks.append(mark);
            // Only marks that numericMark turns into numbers count towards the pupil's mean and
            // the column's mean.
            if (const std::optional<int> n = numericMark(mark)) {
                numbers.append(*n);
                columnNumbers[c].append(*n);
            }
        }
        row.mean = meanOf(numbers);
        book.rows.append(row);
    }
    // Gives one mean per column, parallel to book.columns.
    for (const QList<int> &numbers : std::as_const(columnNumbers))
        book.columnMeans.append(meanOf(numbers));
    return book;
}

GradebookTexts GradebookTexts::lookUp()
{
    return {LangText(QStringLiteral("Form1lblKlass"), QStringLiteral("Класс:")),
            LangText(QStringLiteral("Form1mnuPupil"), QStringLiteral("Ученик")),
            LangText(QStringLiteral("gbMean"), QStringLiteral("Среднее")),
            LangText(QStringLiteral("gbNumericOnly"),
                     QStringLiteral("Средние считаются только по оценкам-числам; другие оценки в них не входят.")),
            lang::locale()};
}

// Two decimals in the given locale: 4.333 becomes "4,33" in a Russian locale; no mean becomes an
// empty text.
QString meanText(std::optional<double> mean, const QLocale &locale)
{
    return mean ? locale.toString(*mean, 'f', 2) : QString();
}

// Row 0 is the class label, then the dates, then a blank over the mean column; row 1 is the pupil
// label, the topics, then the mean label. Then come one row per pupil (name, marks, mean), the row
// of column means with a blank last cell, and a one-cell note row.
QList<QStringList> gradebookCells(const Gradebook &book, const GradebookTexts &texts)
{
    QStringList dates{texts.classLabel + u' ' + book.klass};
    QStringList topics{texts.pupil};
    for (const GradebookColumn &column : book.columns) {
        dates.append(column.date);
        topics.append(column.topic);
    }
    dates.append(QString());
    topics.append(texts.mean);
    QList<QStringList> cells{dates, topics};
    for (const GradebookRow &row : book.rows)
        cells.append(QStringList{row.pupil} + row.marks + QStringList{meanText(row.mean, texts.locale)});
    QStringList means{texts.mean};
    for (const std::optional<double> &mean : book.columnMeans)
        means.append(meanText(mean, texts.locale));
    means.append(QString());
    cells.append(means);
    cells.append({texts.numericOnly});
    return cells;
}

namespace {

// Number-looking texts such as "-3" or "+2.5" are let through csvRecord without the apostrophe, so
// they stay numbers.
bool wholeOrDecimal(const QString &text)
{
    bool ok = false;
    text.toDouble(&ok);
    return ok;
}

} // namespace

// For example "=SUM(A1)" becomes "'=SUM(A1)" and "-5" stays as it is, while "a,b" becomes "a,b" in
// double quotes, with any inner double quote doubled.
QString csvRecord(const QStringList &fields)
{
    QStringList out;
    for (QString field : fields) {
        // Names come from what pupils typed: a spreadsheet must not take "=..." for a formula.
        if (!field.isEmpty() && QStringLiteral("=+-@\t\r").contains(field.front()) && !wholeOrDecimal(field))
            field.prepend(u'\'');
        // Quoting is decided after the apostrophe is added, so the apostrophe ends up inside the
        // quotes.
        const bool quoted =
            field.contains(u',') || field.contains(u'"') || field.contains(u'\r') || field.contains(u'\n');
        out.append(quoted ? u'"' + QString(field).replace(u'"', QStringLiteral("\"\"")) + u'"' : field);
    }
    return out.join(u',');
}

void writeGradebookCsv(const Gradebook &book, const GradebookTexts &texts, const QString &path)
{
    // Starts with the UTF-8 byte order mark, so spreadsheet programs read the Cyrillic text as
    // UTF-8; each record then ends with CRLF.
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QStringList &row : gradebookCells(book, texts))
        bytes += csvRecord(row).toUtf8() + "\r\n";
    textfile::writeBytes(path, bytes);
}

void writeGradebookXlsx(const QList<Gradebook> &books, const GradebookTexts &texts, const QString &path)
{
    // The library writes a file of its own; it is made aside and then put in place in one atomic write.
    QTemporaryDir work;
    if (!work.isValid())
        throw UserError(LangText(QStringLiteral("gbNoTemp"), QStringLiteral("Не удаётся создать временную папку: %1"))
                            .arg(work.errorString()));
    // The library writes to this fixed name inside the temporary folder, never to path itself.
    const QString made = work.filePath(QStringLiteral("gradebook.xlsx"));
    lxw_workbook *book = workbook_new(QFile::encodeName(made).constData());
    if (!book)
        workbookFailed(path, LXW_ERROR_CREATING_XLSX_FILE);
    // Holds the first write error; the loops stop once it is set, but the book is still closed.
    lxw_error failed = LXW_NO_ERROR;
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format *twoPlaces = workbook_add_format(book);
    // The number format applied to means.
    format_set_num_format(twoPlaces, "0.00");
    // The library keeps the texts' pointers until the book is closed.
    std::list<QByteArray> kept;
    // std::list nodes never move, so each pointer handed to the library stays valid as more texts
    // are added.
    const auto utf8 = [&](const QString &text) { return kept.emplace_back(text.toUtf8()).constData(); };

    // Names already given, so sheetName avoids a clash that differs only in letter case.
    QStringList taken;
    for (const Gradebook &gradebook : books) {
        const QString name = sheetName(gradebook.klass, taken);
        taken.append(name);
        lxw_worksheet *sheet = workbook_add_worksheet(book, utf8(name));
        // A null sheet is reported as a name conflict and stops adding sheets.
        if (!sheet) {
            failed = LXW_ERROR_SHEETNAME_ALREADY_USED;
            break;
        }
        const QList<QStringList> cells = gradebookCells(gradebook, texts);
        // The means row comes after the header rows and one row per pupil.
        const qsizetype meansRow = kGradebookHeaderRows + gradebook.rows.size();
        for (qsizetype r = 0; r < cells.size() && failed == LXW_NO_ERROR; ++r) {
            for (qsizetype c = 0; c < cells[r].size() && failed == LXW_NO_ERROR; ++c) {
                const QString &text = cells[r][c];
                if (text.isEmpty())
                    continue;
                // Bold goes to the header rows and to the means row's label.
                const bool header = r < kGradebookHeaderRows || (r == meansRow && c == 0);
                // Mean cells are the means row past column 0, and the last cell of each pupil row;
                // with three columns a pupil row is name, three marks, mean.
                const bool mean =
                    c > 0 && (r == meansRow || (r >= kGradebookHeaderRows && r < meansRow && c == cells[r].size() - 1));
                const bool mark = r >= kGradebookHeaderRows && r < meansRow && c > 0 && !mean;
                const std::optional<int> number = mark ? numericMark(text) : std::nullopt;
                // The texts show means in the interface's locale; the sheet takes the figures themselves.
                const std::optional<double> meanValue = !mean           ? std::nullopt
                                                        : r == meansRow ? gradebook.columnMeans.value(c - 1)
                                                                        : gradebook.rows[r - kGradebookHeaderRows].mean;
                // Means are written as numbers with two places, numeric marks as plain numbers,
                // and everything else as strings.
                if (meanValue)
                    failed = worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), *meanValue, twoPlaces);
                else if (number)
                    failed = worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), *number, nullptr);
                else
                    failed =
                        worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), utf8(text), header ? bold : nullptr);
            }
        }
        // Columns 1 to columns.size() + 1 cover every mark column and the mean column.
        worksheet_set_column(sheet, 0, 0, 28, nullptr);
        worksheet_set_column(sheet, 1, lxw_col_t(gradebook.columns.size() + 1), 16, nullptr);
        // Keeps the header rows and the name column in view while scrolling.
        worksheet_freeze_panes(sheet, kGradebookHeaderRows, 1);
    }
    // The book is closed even after a failure, and the write error is reported before any close
    // error.
    const lxw_error closed = workbook_close(book);
    if (failed != LXW_NO_ERROR)
        workbookFailed(path, failed);
    if (closed != LXW_NO_ERROR)
        workbookFailed(path, closed);
    // The finished file is copied into place; the temporary folder goes when work leaves scope.
    textfile::writeBytes(path, textfile::readBytes(made));
}

// Follows Excel's sheet-name rules: at most 31 characters, none of []:*?/\, and no apostrophe at
// either end. For example "5/А" becomes "5_А"; if "5_а" is already taken, it becomes "5_А (2)".
QString sheetName(const QString &klass, const QStringList &taken)
{
    constexpr int kMaxLength = 31;
    QString base = klass;
    for (QChar &c : base)
        if (QStringView(u"[]:*?/\\").contains(c))
            c = u'_';
    while (base.startsWith(u'\''))
        base.remove(0, 1);
    while (base.endsWith(u'\''))
        base.chop(1);
    // A class name made only of apostrophes still gets a name.
    if (base.isEmpty())
        base = QStringLiteral("_");
    const auto free = [&](const QString &name) {
        return std::none_of(taken.cbegin(), taken.cend(),
                            [&](const QString &t) { return t.compare(name, Qt::CaseInsensitive) == 0; });
    };
    // Cut at a character's end: half of a surrogate pair would not encode.
    const auto cut = [&](qsizetype length) {
        QString part = base.left(length);
        if (!part.isEmpty() && part.back().isHighSurrogate())
            part.chop(1);
        return part;
    };
    QString name = cut(kMaxLength);
    // The number rises until the name is free; the base is cut shorter so that name and suffix
    // still fit 31 characters.
    for (int n = 2; !free(name); ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        name = cut(kMaxLength - suffix.size()) + suffix;
    }
    return name;
}

// For "/out/book.csv" and class "5А" it gives "/out/book 5А.csv"; the name is cut only at its last
// dot.
QString classCsvPath(const QString &path, const QString &klass)
{
    const QFileInfo file(path);
    return file.dir().filePath(file.completeBaseName() + u' ' + klass + u'.' + file.suffix());
}

} // namespace journal
