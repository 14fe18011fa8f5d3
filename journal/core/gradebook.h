// A class's marks at a glance: its pupils by surname against every date and topic of the class, with
// the mean of each pupil and of each column, and the workbook (a sheet per class) and CSV made of it.
#pragma once

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

namespace journal {

struct GradebookColumn
{
    QString date;
    QString topic;
    friend bool operator==(const GradebookColumn &, const GradebookColumn &) = default;
};

struct GradebookRow
{
    QString pupil;              // surname, a blank, first name
    QStringList marks;          // per column: the later entry's mark as the list shows it; empty when none
    std::optional<double> mean; // of the numeric marks (numericMark) of the row
};

struct Gradebook
{
    QString klass;
    // The dates in date.lst order, and the topics of each date in the order the open dialog lists them;
    // a date without entries has none.
    QList<GradebookColumn> columns;
    QList<GradebookRow> rows; // every readable record of the class, in the pupil list's order
    QList<std::optional<double>> columnMeans;
    QStringList notes; // records that could not be read
};

// Throws UserError when the class is no class of the store.
Gradebook makeGradebook(const QString &root, const QString &klass);

struct GradebookTexts
{
    QString classLabel; // "Класс:"
    QString pupil;      // "Ученик"
    QString mean;       // "Среднее"
    QString numericOnly;
    QLocale locale = QLocale::c(); // the means' decimal separator
    static GradebookTexts lookUp();
};

// The grid as texts, as the window, the CSV and the workbook show it: "Класс: 5А" and the dates, the
// pupil header and the topics with the mean header, a row per pupil, the row of column means, and the
// line saying that means take numeric marks only. Means with two decimals in the texts' locale.
QList<QStringList> gradebookCells(const Gradebook &book, const GradebookTexts &texts);
// Where in gradebookCells the marks and means stand, for writers that give numbers their type.
inline constexpr int kGradebookHeaderRows = 2;
// "4.33" (or "4,33" in a locale with a decimal comma); empty when there is none
QString meanText(std::optional<double> mean, const QLocale &locale);

// One CSV record per RFC 4180: fields joined by ",", a field holding ",", a quotation mark, CR or LF
// quoted, its quotation marks doubled. A field that a spreadsheet would take for a formula (one
// beginning "=", "+", "-", "@", a tab or CR, and not a number) gets a leading "'". No line end.
QString csvRecord(const QStringList &fields);
// UTF-8 with a byte-order mark, CR LF after every record. Throws UserError when it cannot be written;
// an earlier file stays whole then.
void writeGradebookCsv(const Gradebook &book, const GradebookTexts &texts, const QString &path);
// One sheet per class, named after it (sheetName). Marks that are numbers and means are written as
// numbers. Throws UserError as writeGradebookCsv.
void writeGradebookXlsx(const QList<Gradebook> &books, const GradebookTexts &texts, const QString &path);

// A worksheet's name for the class: "[]:*?/\" become "_", apostrophes at either end go, at most 31
// characters, and " (2)", " (3)" ... when a name of `taken` already has it (letter case aside).
QString sheetName(const QString &klass, const QStringList &taken);
// All classes to CSV: one file per class beside the file named, "<its name> <class>.csv".
QString classCsvPath(const QString &path, const QString &klass);

} // namespace journal
