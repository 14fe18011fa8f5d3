// The journal's reports read back as other programs see them: the ODF text through its XML, the
// workbook through its sheet, the printout as a PDF through poppler, and both files through LibreOffice.
#include "journal/core/gradebook.h"
#include "journal/core/report.h"

#include "shared/config.h"
#include "shared/textfile.h"
#include "shared/usererror.h"

#include "reportfiles.h"

#include <QPdfWriter>
#include <QtTest>

using namespace Qt::StringLiterals;
using journal::Report;
using journal::ReportRow;

// Registers Report with the meta-type system so it can be a QTest data column and be fetched with
// QFETCH.
Q_DECLARE_METATYPE(journal::Report)

namespace {

// The fixture store is read here in place, through loadTopic only; nothing in this file writes
// into it.
const QString kSchool = QStringLiteral(TEST_DATA_DIR "/journal/school");
const QString kCapitals = u"Информатика->Столицы"_s;

Report reportOf(const QString &topic, const QList<ReportRow> &rows)
{
    // Every report built here is for class 5А on 10.03.25; its texts come from
    // ReportTexts::lookUp().
    Report report{u"5А"_s, u"10.03.25"_s, topic, rows, journal::ReportTexts::lookUp()};
    return report;
}

QList<ReportRow> numberedRows(int count)
{
    QList<ReportRow> rows;
    // Names are zero-padded to two digits so that they sort in number order. Variants cycle
    // through 2, 3, 1 and marks through 3, 4, 5, 2: row 1 is "Фамилия01 Имя01", variant "2", mark
    // "3"; row 4 has variant "2" and mark "2".
    for (int i = 1; i <= count; ++i)
        rows.append(
            {u"Фамилия%1 Имя%1"_s.arg(i, 2, 10, QChar(u'0')), QString::number(i % 3 + 1), QString::number(i % 4 + 2)});
    return rows;
}

QList<QStringList> tableOf(const Report &report)
{
    // The header row followed by one row per report row in report order; this is the expected cell
    // text for the ODT table, the workbook and the printed lines.
    QList<QStringList> table{{u"Ученик"_s, u"Вариант"_s, u"Оценка"_s}};
    for (const ReportRow &row : report.rows)
        table.append({row.pupil, row.variant, row.mark});
    return table;
}

// The table as the workbook holds it: marks that are whole numbers as numbers ("<:5>").
QList<QStringList> sheetOf(const Report &report)
{
    QList<QStringList> rows = tableOf(report);
    // Starts at 1 to leave the header's "Оценка" as text.
    for (qsizetype r = 1; r < rows.size(); ++r) {
        bool whole = false;
        const int mark = rows[r][2].toInt(&whole);
        // Only marks that read back unchanged count as numbers: "05" parses to 5, but "5" differs
        // from "05", so it stays text, while "4" becomes "<:4>".
        if (whole && QString::number(mark) == rows[r][2])
            rows[r][2] = u"<:%1>"_s.arg(mark);
    }
    return rows;
}

QStringList sheetNames(const QString &workbook)
{
    QStringList names;
    // Reads the workbook part of the .xlsx and collects each sheet element's name attribute in
    // document order.
    QXmlStreamReader xml(reporttest::unzipPart(workbook, u"xl/workbook.xml"_s));
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"sheet")
            names << xml.attributes().value(u"name"_s).toString();
    return names;
}

// What a reader of the printed page sees, line by line, blanks folded.
QStringList printedLines(const Report &report)
{
    // Title, class, topic and date lines, then the table, then the footer: the order a reader
    // meets them top to bottom.
    QStringList lines{report.texts.title, report.classLine(), report.topicLine(), report.dateLine()};
    for (const QStringList &row : tableOf(report))
        lines << QStringList(row).filter(QRegularExpression(u"\\S"_s)).join(u' ');
    lines << journal::kReportFooter;
    for (QString &line : lines)
        line = line.simplified();
    return lines;
}

// The page as the word processor lays it out, measured on a PDF of it; empty when all is as set.
QString layoutProblems(const QString &pdf, const QString &rowWord)
{
    using namespace reporttest;
    // The words are located by their text, so each one must occur on the page; rowWord picks the
    // first table row, whose name differs between reports.
    const QList<PdfWord> words = pdfWords(pdf);
    const PdfWord *title = findWord(words, u"Результаты"_s);
    const PdfWord *klass = findWord(words, u"Класс:"_s);
    const PdfWord *pupil = findWord(words, u"Ученик"_s);
    const PdfWord *variant = findWord(words, u"Вариант"_s);
    const PdfWord *mark = findWord(words, u"Оценка"_s);
    const PdfWord *row = findWord(words, rowWord);
    const PdfWord *footer = findWord(words, u"design"_s);
    if (!title || !klass || !pupil || !variant || !mark || !row || !footer)
        return u"words missing from: "_s + pdfLines(words).join(u" | ");
    QStringList problems;
    // Records every measurement outside its tolerance instead of stopping at the first, so one run
    // lists all deviations.
    const auto near = [&](const QString &what, double got, double want, double tolerance) {
        if (std::abs(got - want) > tolerance)
            problems << u"%1 is %2, not %3"_s.arg(what).arg(got).arg(want);
    };
    // Sizes are compared as ratios of word heights to the class line's, which makes them
    // independent of the scale the PDF was produced at.
    const auto height = [](const PdfWord *w) { return w->yMax - w->yMin; };
    // Columns of 250 and 70 points; text starts inside each cell at the same padding.
    near(u"second column's offset"_s, variant->xMin - pupil->xMin, 250, 1.5);
    near(u"third column's offset"_s, mark->xMin - variant->xMin, 70, 1.5);
    // 11 blanks of 24 pt and 89 blanks of 12 pt (a blank is a quarter of the size), less the cell padding.
    near(u"title's indent"_s, title->xMin - pupil->xMin, 11 * 6 - 5.4, 3);
    // That is 89 × 3 − 5.4 = 261.6 pt for the footer and 11 × 6 − 5.4 = 60.6 pt for the title,
    // each allowed 3 pt either way.
    near(u"footer's indent"_s, footer->xMin - pupil->xMin, 89 * 3 - 5.4, 3);
    // Expected ratios: title 24/16 = 1.5, header 16/16 = 1, data rows 12/16 = 0.75.
    near(u"title size / class line size"_s, height(title) / height(klass), 24.0 / 16, 0.05);
    near(u"header size / class line size"_s, height(pupil) / height(klass), 1, 0.05);
    near(u"row size / class line size"_s, height(row) / height(klass), 12.0 / 16, 0.05);
    const QImage page = pdfPage(pdf);
    if (page.isNull())
        return u"page not rendered"_s;
    // Shades are sampled just left of each header word, inside its cell: 0xe6, 0xf2, 0xe6 match
    // the #e6e6e6, #f2f2f2, #e6e6e6 backgrounds the ODT styles set, and the title stands on white.
    near(u"shade of the first column"_s, greyLeftOf(page, *pupil), 0xe6, 4);
    near(u"shade of the second column"_s, greyLeftOf(page, *variant), 0xf2, 4);
    near(u"shade of the third column"_s, greyLeftOf(page, *mark), 0xe6, 4);
    near(u"shade beside the title"_s, greyLeftOf(page, *title), 0xff, 1);
    // Two strips are checked, one just left of "Ученик" and one between it and the second column;
    // a value above 100 in either is reported as missing cell borders.
    if (darkestBetween(page, *pupil, pupil->xMin - 8, pupil->xMin - 1) > 100 ||
        darkestBetween(page, *pupil, pupil->xMax + 1, variant->xMin - 1) > 100)
        problems << u"no borders around the cells"_s;
    // pdffonts lists the fonts embedded in the PDF; one with "Bold" in its name must be among
    // them.
    if (!run(u"pdffonts"_s, {pdf}).contains("Bold"))
        problems << u"no bold font for the marks"_s;
    return problems.join(u"; ");
}

} // namespace

class TstReport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void writtenFilesHoldTheReport_data();
    void writtenFilesHoldTheReport();
    void odtIsAPackageWithTheLayout();
    void printoutHasTheLayout();
    void libreOfficeReadsBothFiles();
    void listOrder();
    void reportNames_data();
    void reportNames();
    void savedReportsNeverReplaceEarlierOnes();
    void unwritableDestination_data();
    void unwritableDestination();
    void wordProcessorCommand_data();
    void wordProcessorCommand();

private:
    // Shared by all tests and removed with the test object; file names are built from data tags so
    // the rows do not overwrite each other.
    QTemporaryDir m_dir;
};

void TstReport::initTestCase()
{
    // All four tools read the written files back; the test run fails up front, naming the missing
    // ones, rather than failing later inside a comparison.
    const QStringList missing = reporttest::missingTools({u"unzip"_s, u"pdftotext"_s, u"pdftoppm"_s, u"pdffonts"_s});
    QVERIFY2(missing.isEmpty(), qPrintable(u"scripts/setup installs "_s + missing.join(u", ")));
}

void TstReport::writtenFilesHoldTheReport_data()
{
    QTest::addColumn<Report>("report");
    // Even with no pupils the table keeps its header row.
    QTest::newRow("empty list: header row only") << reportOf(kCapitals, {});
    QTest::newRow("30 rows") << reportOf(kCapitals, numberedRows(30));
    // More than 40 rows spill onto a second page: 30 rows must end on page 0, and 80 on page 1.
    QTest::newRow("80 rows: a second page") << reportOf(kCapitals, numberedRows(80));
    // The topic is both longer than a sheet name may be and full of characters a sheet name may
    // not hold.
    QTest::newRow("sheet name characters, long topic")
        << reportOf(u"Алгебра: [уравнения] / * ? \\ квадратные и не только"_s, {{u"Петров Иван"_s, u"1"_s, u"05"_s}});
    QTest::newRow("quotation mark in the topic")
        << reportOf(u"Кавычка \" внутри"_s, {{u"Петров Иван"_s, u"1"_s, u"4"_s}});

    // The list's rows after the teacher changed a mark: in list order, with the new mark.
    QList<journal::PupilRow> rows = journal::loadTopic(kSchool, u"5А"_s, u"10.03.25"_s, kCapitals).rows;
    for (journal::PupilRow &row : rows)
        if (row.surname == u"Кузнецов")
            row.mark = u"5"_s;
    Report changed = journal::makeReport(u"5А"_s, u"10.03.25"_s, kCapitals, journal::inListOrder(rows));
    // Rows start with the surname, so "Мария Сидорова Анна" sorts under М; Петров Иван's two
    // entries stay in entry order.
    QCOMPARE(changed.rows, (QList<ReportRow>{{u"Кузнецов Олег"_s, u"1"_s, u"5"_s},
                                             {u"Мария Сидорова Анна"_s, u"3"_s, u"3"_s},
                                             {u"Петров Иван"_s, u"1"_s, u"4"_s},
                                             {u"Петров Иван"_s, u"2"_s, u"5"_s},
                                             {u"Смирнова Ольга"_s, u"1"_s, u"3"_s}}));
    QTest::newRow("changed mark, list order") << changed;
}

void TstReport::writtenFilesHoldTheReport()
{
    QFETCH(Report, report);
    // One data tag contains a colon, which is replaced so the tag can be used as a file name.
    const QString base = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(u':', u'_'));

    journal::writeOdt(report, base + u".odt"_s);
    const reporttest::OdtDocument odt = reporttest::readOdt(base + u".odt"_s);
    QVERIFY(odt.wellFormed);
    // The paragraphs around the table: the title indented by 11 blanks, an empty paragraph, the
    // class, topic and date lines, a paragraph of a single blank and the footer indented by 89
    // blanks. The table cells are checked separately through texts().
    QCOMPARE(odt.paragraphs, (QStringList{QString(11, u' ') + u"Результаты тестирования"_s, QString(), u"Класс: 5А"_s,
                                          u"Тема: \"%1\""_s.arg(report.topic), u"Дата проведения: 10.03.25"_s, u" "_s,
                                          QString(89, u' ') + u"design by Velorium"_s}));
    QCOMPARE(odt.texts(), tableOf(report));

    journal::writeXlsx(report, base + u".xlsx"_s);
    const reporttest::Sheet sheet = reporttest::readXlsx(base + u".xlsx"_s);
    // Header, data rows and footer row: 30 rows give "A1:C32", an empty list gives "A1:C2".
    QCOMPARE(sheet.dimension, u"A1:C%1"_s.arg(report.rows.size() + 2));
    QCOMPARE(sheet.rows, (sheetOf(report) << QStringList{QString(), QString(), u"design by Velorium"_s}));
    // Named for the class and topic, within the sheet-name rules: 31 characters, none of []:*?/\\.
    const QString name = sheetNames(base + u".xlsx"_s).value(0);
    QCOMPARE(name, journal::sheetName(u"5А "_s + report.topic, {}));
    if (report.topic.startsWith(u"Алгебра"))
        QCOMPARE(name, u"5А Алгебра_ _уравнения_ _ _ _ _"_s);

    journal::writePdf(report, base + u".pdf"_s);
    const QList<reporttest::PdfWord> words = reporttest::pdfWords(base + u".pdf"_s);
    QCOMPARE(reporttest::pdfLines(words), printedLines(report));
    // Page numbers are counted from 0.
    QCOMPARE(words.last().page, report.rows.size() > 40 ? 1 : 0);
}

void TstReport::odtIsAPackageWithTheLayout()
{
    const QString path = m_dir.filePath(u"layout.odt"_s);
    journal::writeOdt(reportOf(kCapitals, {{u"Петров Иван"_s, u"2"_s, u"5"_s}}), path);

    // An ODF package opens with its media type, stored and without an extra field, at a fixed offset.
    const QByteArray bytes = textfile::readBytes(path);
    // The ZIP local file header layout: signature, compression method at offset 8 (0 means
    // stored), extra-field length at 28, the entry name from 30, and, since "mimetype" is 8 bytes,
    // its content from 38; the media type is 39 bytes long.
    QCOMPARE(bytes.left(4), QByteArray("PK\x03\x04"));
    QCOMPARE(bytes.mid(8, 2), QByteArray("\0\0", 2));  // stored
    QCOMPARE(bytes.mid(28, 2), QByteArray("\0\0", 2)); // no extra field
    QCOMPARE(bytes.mid(30, 8), QByteArray("mimetype"));
    QCOMPARE(bytes.mid(38, 39), QByteArray("application/vnd.oasis.opendocument.text"));
    QVERIFY(!reporttest::run(u"unzip"_s, {u"-tq"_s, path}).isEmpty());

    const reporttest::OdtDocument odt = reporttest::readOdt(path);
    const auto style = [&](const QString &name) { return odt.styles.value(name); };
    // Paragraph styles are indexed like the paragraphs checked above: 0 title, 1 empty, 2 to 5
    // class, topic, date and the blank, 6 footer.
    const auto paragraph = [&](int i) { return style(odt.paragraphStyles.value(i)); };
    for (int i : {0, 1})
        QCOMPARE(paragraph(i).value(u"fo:font-size"_s), u"24pt"_s);
    for (int i : {2, 3, 4, 5}) {
        QCOMPARE(paragraph(i).value(u"fo:font-size"_s), u"16pt"_s);
        // The class, topic and date lines follow the window's text colour instead of carrying a
        // colour of their own.
        QCOMPARE(paragraph(i).value(u"style:use-window-font-color"_s), u"true"_s);
        QVERIFY(!paragraph(i).contains(u"fo:color"_s));
    }
    QVERIFY(!paragraph(6).contains(u"fo:font-size"_s)); // the footer in the document's own size

    // The table's width is the sum of its columns, 250 + 70 + 70 = 390 pt.
    QCOMPARE(style(u"Pupils"_s).value(u"style:width"_s), u"390pt"_s);
    QStringList widths;
    for (const QString &column : odt.columnStyles)
        widths << style(column).value(u"style:column-width"_s);
    QCOMPARE(widths, (QStringList{u"250pt"_s, u"70pt"_s, u"70pt"_s}));

    const QStringList shades{u"#e6e6e6"_s, u"#f2f2f2"_s, u"#e6e6e6"_s};
    // Row 0 is the header and row 1 the only pupil: header text is 16 pt, data text keeps the
    // default size, and only the mark cell of the data row is bold.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) {
            const reporttest::OdtCell &cell = odt.rows[r][c];
            QCOMPARE(style(cell.cellStyle).value(u"fo:background-color"_s), shades[c]);
            QVERIFY(style(cell.cellStyle).value(u"fo:border"_s).contains(u"solid"_s));
            const reporttest::Properties text = style(cell.paragraphStyle);
            QCOMPARE(text.value(u"fo:font-size"_s), r == 0 ? u"16pt"_s : QString());
            QCOMPARE(text.value(u"fo:font-weight"_s), r == 1 && c == 2 ? u"bold"_s : QString());
        }
}

void TstReport::printoutHasTheLayout()
{
    const QString path = m_dir.filePath(u"printed.pdf"_s);
    journal::writePdf(reportOf(kCapitals, {{u"Петров Иван"_s, u"2"_s, u"5"_s}}), path);
    // The same measurements LibreOffice's PDF of the ODT must meet, applied to the program's own
    // PDF.
    const QString problems = layoutProblems(path, u"Петров"_s);
    QVERIFY2(problems.isEmpty(), qPrintable(problems));

    // A device that cannot be opened is an error, not a silent nothing.
    QPdfWriter unreachable(m_dir.filePath(u"no-such-folder/printed.pdf"_s));
    // A QPdfWriter aimed at a folder that does not exist must make paintReport throw UserError
    // instead of quietly drawing nothing.
    QVERIFY_THROWS_EXCEPTION(UserError, journal::paintReport(reportOf(kCapitals, {}), unreachable, u"x"_s));
}

void TstReport::libreOfficeReadsBothFiles()
{
    const QString soffice = QStandardPaths::findExecutable(u"soffice"_s);
    QVERIFY2(!soffice.isEmpty(), "scripts/setup installs libreoffice-writer-nogui and libreoffice-calc-nogui");
    QTemporaryDir work;
    const Report long30 = reportOf(u"Кавычка \" внутри"_s, numberedRows(30));
    const Report empty = reportOf(kCapitals, {});
    journal::writeOdt(long30, work.filePath(u"long.odt"_s));
    journal::writeOdt(empty, work.filePath(u"empty.odt"_s));
    journal::writeXlsx(long30, work.filePath(u"long.xlsx"_s));

    // One profile for both runs: the second starts faster.
    const QString profile = u"-env:UserInstallation="_s + QUrl::fromLocalFile(work.filePath(u"profile"_s)).toString();
    QElapsedTimer clock;
    clock.start();
    QProcess toPdf;
    toPdf.setWorkingDirectory(work.path());
    // File names are relative to the working folder; all converted files are written to its "out"
    // subfolder.
    toPdf.start(soffice, {profile, u"--headless"_s, u"--convert-to"_s, u"pdf"_s, u"--outdir"_s, u"out"_s, u"long.odt"_s,
                          u"empty.odt"_s});
    // Each conversion is given up to three minutes, since a fresh profile makes LibreOffice's
    // start slow.
    QVERIFY(toPdf.waitForFinished(180000));
    QProcess toCsv;
    toCsv.setWorkingDirectory(work.path());
    // Comma-separated, double quotes, UTF-8.
    toCsv.start(soffice, {profile, u"--headless"_s, u"--convert-to"_s, u"csv:Text - txt - csv (StarCalc):44,34,76"_s,
                          u"--outdir"_s, u"out"_s, u"long.xlsx"_s});
    QVERIFY(toCsv.waitForFinished(180000));
    QProcess toFods;
    toFods.setWorkingDirectory(work.path());
    toFods.start(soffice,
                 {profile, u"--headless"_s, u"--convert-to"_s, u"fods"_s, u"--outdir"_s, u"out"_s, u"long.xlsx"_s});
    QVERIFY(toFods.waitForFinished(180000));
    qInfo("LibreOffice took %lld ms for both conversions", clock.elapsed());

    const QString out = work.filePath(u"out/"_s);
    // LibreOffice's rendering of the ODT must read the same as the program's own PDF and pass the
    // same layout checks.
    QCOMPARE(reporttest::pdfLines(reporttest::pdfWords(out + u"long.pdf"_s)), printedLines(long30));
    QCOMPARE(reporttest::pdfLines(reporttest::pdfWords(out + u"empty.pdf"_s)), printedLines(empty));
    const QString problems = layoutProblems(out + u"long.pdf"_s, u"Фамилия01"_s);
    QVERIFY2(problems.isEmpty(), qPrintable(problems));

    QStringList csv;
    // Joining with plain commas works as the expected CSV only because no cell here contains a
    // comma or a double quote; the footer row gives ",,design by …".
    const QList<QStringList> cells = tableOf(long30) << QStringList{QString(), QString(), u"design by Velorium"_s};
    for (const QStringList &row : cells)
        csv << row.join(u',');
    QCOMPARE(textfile::splitLines(QString::fromUtf8(textfile::readBytes(out + u"long.csv"_s))), csv);

    // Calc sees the sheet's name and takes the marks for numbers it can count with.
    QXmlStreamReader fods(textfile::readBytes(out + u"long.fods"_s));
    QString sheet;
    QStringList markTypes;
    // Rows are counted from -1 so the first table-row, the header, becomes 0 and rows 1 to 30 are
    // the pupils.
    int row = -1, column = 0;
    while (!fods.atEnd() && !fods.hasError()) {
        if (fods.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (fods.name() == u"table" && sheet.isEmpty())
            sheet = fods.attributes().value(u"table:name"_s).toString();
        else if (fods.name() == u"table-row")
            ++row, column = 0;
        else if (fods.name() == u"table-cell" && sheet == journal::sheetName(u"5А "_s + long30.topic, {})) {
            if (column == 2 && row >= 1 && row <= 30)
                markTypes << fods.attributes().value(u"office:value-type"_s).toString();
            // A cell may stand for several repeated columns, so the column counter advances by the
            // repeat count, at least 1.
            column += std::max(1, fods.attributes().value(u"table:number-columns-repeated"_s).toInt());
        }
    }
    QCOMPARE(sheet, u"5А Кавычка \" внутри"_s);
    // All 30 marks must be numbers to Calc, not text.
    QCOMPARE(markTypes, QStringList(30, u"float"_s));
}

void TstReport::listOrder()
{
    // In Russian order: "Ё" with "Е" (so Ежов before Ёлкин), letter case aside; rows of one surname keep
    // the order they were read in.
    const auto row = [](const QString &surname, int entry) {
        journal::PupilRow r;
        r.surname = surname;
        r.entry = entry;
        return r;
    };
    // Петров's entries 1, 2 and 3 are read with other rows between them, so their order in the
    // result shows that rows of one surname keep the order they were read in.
    const QList<journal::PupilRow> read{row(u"Петров"_s, 1), row(u"арбузов"_s, 1), row(u"Кузнецов"_s, 1),
                                        row(u"Петров"_s, 2), row(u"Ёлкин"_s, 1),   row(u"Петров"_s, 3),
                                        row(u"Ежов"_s, 1)};
    QStringList order;
    for (const journal::PupilRow &r : journal::inListOrder(read))
        order << u"%1 %2"_s.arg(r.surname).arg(r.entry);
    QCOMPARE(order, (QStringList{u"арбузов 1"_s, u"Ежов 1"_s, u"Ёлкин 1"_s, u"Кузнецов 1"_s, u"Петров 1"_s,
                                 u"Петров 2"_s, u"Петров 3"_s}));
}

void TstReport::reportNames_data()
{
    QTest::addColumn<QString>("klass");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("name");
    // The only change is ">" becoming "_"; class, date and topic are joined by single blanks.
    QTest::newRow("plain") << u"5А"_s << u"10.03.25"_s << kCapitals << u"5А 10.03.25 Информатика-_Столицы"_s;
    QTest::newRow("characters a file name should not hold")
        << u"5/А"_s << u"10:03"_s << u"a\\b*c?\"d\"<e>|f\tg"_s << u"5_А 10_03 a_b_c__d__e__f_g"_s;
    // The blanks around " .5А" and "t " are dropped, and the leading dot becomes "_".
    QTest::newRow("leading dot, blanks around") << u" .5А"_s << u"d"_s << u"t "_s << u"_5А d t"_s;
    // An empty expected name marks the case checked by limits in reportNames instead of by text.
    QTest::newRow("long topic cut with a digest") << u"5А"_s << u"d"_s << QString(300, u'ж') << QString();
}

void TstReport::reportNames()
{
    QFETCH(QString, klass);
    QFETCH(QString, date);
    QFETCH(QString, topic);
    QFETCH(QString, name);
    const QString made = journal::reportBaseName(Report{klass, date, topic, {}, {}});
    if (name.isEmpty()) {
        // The limit is on the name's bytes in the local file-name encoding, not on its characters.
        QVERIFY(QFile::encodeName(made).size() <= 100);
        QVERIFY(made.contains(u'~'));
    } else {
        QCOMPARE(made, name);
    }
}

void TstReport::savedReportsNeverReplaceEarlierOnes()
{
    QTemporaryDir root;
    const Report first = reportOf(u"Тема/с: чертой"_s, {{u"Петров Иван"_s, u"1"_s, u"4"_s}});
    Report second = first;
    second.rows[0].mark = u"5"_s;
    const QString folder = root.filePath(u"Reports/"_s);
    // "/" and ":" of the topic each become "_"; the blank after the colon stays.
    const QString base = folder + u"5А 10.03.25 Тема_с_ чертой"_s;

    // The Reports folder is made inside the fresh temporary folder on the first save.
    QCOMPARE(journal::saveReport(root.path(), first, journal::ReportFormat::Odt), base + u".odt"_s);
    // A second save under the same name gets " (2)", the next " (3)"; the earlier files keep their
    // content, which is why the first still shows mark 4.
    QCOMPARE(journal::saveReport(root.path(), second, journal::ReportFormat::Odt), base + u" (2).odt"_s);
    QCOMPARE(journal::saveReport(root.path(), second, journal::ReportFormat::Odt), base + u" (3).odt"_s);
    // Numbering is per extension: the first workbook takes the plain name.
    QCOMPARE(journal::saveReport(root.path(), second, journal::ReportFormat::Xlsx), base + u".xlsx"_s);
    QCOMPARE(reporttest::readOdt(base + u".odt"_s).texts().value(1), (QStringList{u"Петров Иван"_s, u"1"_s, u"4"_s}));
    QCOMPARE(reporttest::readOdt(base + u" (2).odt"_s).texts().value(1),
             (QStringList{u"Петров Иван"_s, u"1"_s, u"5"_s}));
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 4);
}

void TstReport::unwritableDestination_data()
{
    QTest::addColumn<journal::ReportFormat>("format");
    QTest::newRow("odt") << journal::ReportFormat::Odt;
    QTest::newRow("xlsx") << journal::ReportFormat::Xlsx;
    QTest::newRow("pdf") << journal::ReportFormat::Pdf;
}

void TstReport::unwritableDestination()
{
    QFETCH(journal::ReportFormat, format);
    QTemporaryDir root;
    const Report report = reportOf(kCapitals, {{u"Петров Иван"_s, u"1"_s, u"4"_s}});
    // A file where a folder should be: tests run as root, so permissions would not stop a write.
    textfile::writeBytes(root.filePath(u"Reports"_s), "kept");
    QVERIFY_THROWS_EXCEPTION(UserError, journal::saveReport(root.path(), report, format));
    // The failed save must leave that file as it was.
    QCOMPARE(textfile::readBytes(root.filePath(u"Reports"_s)), QByteArray("kept"));
    // extensionOf returns the extension without its dot, which is appended here after "report.".
    const QString inside = root.filePath(u"Reports/report."_s) + journal::extensionOf(format);
    QVERIFY_THROWS_EXCEPTION(UserError, journal::writeReport(report, format, inside));
}

void TstReport::wordProcessorCommand_data()
{
    QTest::addColumn<QString>("pathWord");
    QTest::addColumn<bool>("spreadsheet");
    QTest::addColumn<QString>("program");
    const QString file = u"/r/Reports/5А.odt"_s;
    // LibreOffice opens any of its documents given alone ("--n" is an option it rejects).
    QTest::newRow("soffice") << u"/usr/bin/soffice"_s << false << u"/usr/bin/soffice"_s;
    QTest::newRow("soffice, workbook") << u"/usr/bin/soffice"_s << true << u"/usr/bin/soffice"_s;
    // The configured path is trimmed of surrounding blanks.
    QTest::newRow("lowriter, blanks around") << u" /usr/bin/lowriter "_s << false << u"/usr/bin/lowriter"_s;
    QTest::newRow("lowriter, workbook") << u"/usr/bin/lowriter"_s << true << u"/usr/bin/lowriter"_s;
    QTest::newRow("versioned libreoffice, workbook")
        << u"/opt/libreoffice7.6/program/LibreOffice7.6"_s << true << u"/opt/libreoffice7.6/program/LibreOffice7.6"_s;
    QTest::newRow("another word processor") << u"/usr/bin/abiword"_s << false << u"/usr/bin/abiword"_s;
    // A word processor that is not LibreOffice is not used for the workbook; the desktop's
    // spreadsheet application takes over.
    QTest::newRow("another word processor: the desktop's spreadsheet") << u"/usr/bin/abiword"_s << true << QString();
    QTest::newRow("none: the desktop's") << QString() << false << QString();
    QTest::newRow("none: the desktop's spreadsheet") << QString() << true << QString();
}

void TstReport::wordProcessorCommand()
{
    QFETCH(QString, pathWord);
    QFETCH(bool, spreadsheet);
    QFETCH(QString, program);
    const QString file = u"/r/Reports/5А.odt"_s;
    // The file is always the only argument, even where the program is left empty.
    QCOMPARE(spreadsheet ? journal::spreadsheetCommand(pathWord, file) : journal::wordProcessorCommand(pathWord, file),
             (journal::OpenCommand{program, {file}}));
}

QTEST_MAIN(TstReport)
#include "tst_report.moc"
