// The command line's gradebook and the reports' analysis page, written from the fixture store and
// read back: each file format, and every error with its exit code.
#include "journal/core/commandline.h"

#include "reportfiles.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The fixture store that tst_analysis works out by hand. run() reads from it unless a test passes
// a root of its own.
const QString kStore = QStringLiteral(TEST_DATA_DIR "/journal/analysis");
const QString kOptics = u"Физика->Оптика"_s;

// One call of the command line: its exit code and all it wrote to stdout and stderr.
struct Run
{
    int code = -1;
    QString out;
    QString err;
};

// Prepends "Jorvane" as the program name, so errors() can expect stderr to begin with "Jorvane: ".
// The store root is passed separately from the arguments.
Run run(const QStringList &arguments, const QString &root = kStore)
{
    Run result;
    QTextStream out(&result.out);
    QTextStream err(&result.err);
    result.code = journal::runCommandLine(QStringList{u"Jorvane"_s} + arguments, root, out, err);
    return result;
}

// Nine arguments for the analysis report of the fixture topic. errors() uses mid(0, 8) to drop the
// trailing --analysis, or appends a second one.
QStringList analysisReport(const QString &file)
{
    return {u"--report"_s, file,         u"--class"_s, u"7А"_s,        u"--date"_s,
            u"14.04.25"_s, u"--topic"_s, kOptics,      u"--analysis"_s};
}

// The question tables of the analysis page as the reports print them (the hand computation is in
// tst_analysis): test 1, then test 2.
const QStringList kHeader{u"Вопрос"_s,       u"Тип"_s,        u"Видели"_s,        u"Доля верных"_s,
                          u"Средний балл"_s, u"Различение"_s, u"Частые ошибки"_s, u"Отметка"_s};
// The header row stands before each test's table: header, four rows of test 1, header, two rows of
// test 2, so eight rows in all.
const QList<QStringList> kQuestionTables{
    kHeader,
    {u"1"_s, u"выбор"_s, u"4"_s, u"100%"_s, u"100%"_s, u"0.00"_s, QString(), u"почти все верно"_s},
    {u"2"_s, u"выбор"_s, u"7"_s, u"43%"_s, u"50%"_s, u"+1.00"_s, u"2. Зеркало (3); 4. Магнит (2)"_s, QString()},
    {u"3"_s, u"соотношение"_s, u"5"_s, u"60%"_s, u"60%"_s, u"-1.00"_s, u"короткая; длинная (2)"_s, u"слабые лучше"_s},
    {u"4"_s, u"ввод"_s, u"5"_s, u"20%"_s, u"20%"_s, u"+1.00"_s, u"ФОКС (2); ФАКУС (1); ЛИНЗА (1)"_s, u"почти никто"_s},
    kHeader,
    {u"1"_s, u"выбор"_s, u"1"_s, u"100%"_s, u"100%"_s, u"—"_s, QString(), u"почти все верно"_s},
    {u"2"_s, u"ввод"_s, u"1"_s, u"0%"_s, u"0%"_s, u"—"_s, u"ЛУЧИ (1)"_s, u"почти никто"_s}};

// readXlsx writes a cell that is not a shared string as "<type:value>". A plain number has an
// empty type, so "<:5>" gives 5 here. Any other cell gives NaN, which matches no number a test
// expects.
double numberIn(const QString &cell)
{
    return cell.startsWith(u"<:"_s) ? cell.mid(2).chopped(1).toDouble() : qQNaN();
}

// "unzip -Z1" lists one entry name per line. Blank lines, such as the one after the final newline,
// are dropped. A failed unzip yields an empty list.
QStringList packageParts(const QString &file)
{
    QStringList parts;
    for (const QString &line : QString::fromUtf8(reporttest::run(u"unzip"_s, {u"-Z1"_s, file})).split(u'\n'))
        if (!line.isEmpty())
            parts << line;
    return parts;
}

} // namespace

// Every test writes into the one m_dir, so the file names must not clash. errors() relies on no
// other test writing a file named "не.*".
class TstAnalysisCli : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void gradebookFiles_data();
    void gradebookFiles();
    void errors_data();
    void errors();
    void noClassAtAll();
    void gradebookIsACommandLine();
    void odtHasTheAnalysisPage();
    void workbookHasTheAnalysisSheet();
    void pdfHasTheAnalysisPage();

private:
    QTemporaryDir m_dir;
};

// A failed check in initTestCase skips every other test, so missing tools fail the whole run once,
// with a hint.
void TstAnalysisCli::initTestCase()
{
    const QStringList missing = reporttest::missingTools({u"unzip"_s, u"pdftotext"_s, u"pdfimages"_s});
    QVERIFY2(missing.isEmpty(), qPrintable(u"scripts/setup installs "_s + missing.join(u", ")));
}

// A one-class file keeps its given name, even with an upper-case extension. A CSV of every class
// becomes one file per class, with the class inserted before the extension.
void TstAnalysisCli::gradebookFiles_data()
{
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("written"); // the files on stdout, in order
    QTest::newRow("workbook, every class") << QStringList{} << u"все.xlsx"_s << QStringList{u"все.xlsx"_s};
    QTest::newRow("workbook, one class") << QStringList{u"--class"_s, u"8Б"_s} << u"8Б.XLSX"_s
                                         << QStringList{u"8Б.XLSX"_s};
    QTest::newRow("CSV, one class") << QStringList{u"--class"_s, u"8Б"_s} << u"один.csv"_s
                                    << QStringList{u"один.csv"_s};
    QTest::newRow("CSV, every class: a file each")
        << QStringList{} << u"журнал.csv"_s << QStringList{u"журнал 7А.csv"_s, u"журнал 8Б.csv"_s};
}

// stdout must list each written path in native separators, one per line, each ending in a newline,
// and stderr must stay empty.
void TstAnalysisCli::gradebookFiles()
{
    QFETCH(QStringList, extra);
    QFETCH(QString, name);
    QFETCH(QStringList, written);
    const QString file = m_dir.filePath(name);
    const Run result = run(QStringList{u"--gradebook"_s, file} + extra);
    QCOMPARE(result.code, int(journal::kExitOk));
    QCOMPARE(result.err, QString());
    QStringList expected;
    for (const QString &w : written)
        expected << QDir::toNativeSeparators(m_dir.filePath(w));
    QCOMPARE(result.out, expected.join(u'\n') + u'\n');

    for (const QString &w : written) {
        const QString path = m_dir.filePath(w);
        // Without --class the class is taken from the name: "журнал 8Б.csv" gives "8Б". For
        // "все.xlsx" this yields an empty string, but klass is only used on the CSV branch.
        const QString klass = extra.isEmpty() ? w.section(u' ', 1).section(u'.', 0, 0) : extra.last();
        if (path.endsWith(u".csv"_s)) {
            // The first CSV line is the class followed by its dates, each ending in a comma. For
            // example, "Класс: 8Б,20.04.25,20.04.25,18.04.25,".
            const QHash<QString, QString> dates{{u"7А"_s, u"14.04.25,"_s}, {u"8Б"_s, u"20.04.25,20.04.25,18.04.25,"_s}};
            QFile csv(path);
            QVERIFY(csv.open(QIODevice::ReadOnly));
            const QByteArray bytes = csv.readAll();
            // A UTF-8 byte order mark. Its three bytes are skipped before decoding.
            QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
            const QString text = QString::fromUtf8(bytes.mid(3));
            QCOMPARE(text.section(u"\r\n"_s, 0, 0), u"Класс: "_s + klass + u',' + dates.value(klass));
        } else {
            // The every-class book has two sheets, 7А then 8Б, and a one-class book has one.
            // Either way the last sheet starts with "Класс: 8Б", and asking unzip for the sheet
            // after it yields nothing.
            const int sheets = extra.isEmpty() ? 2 : 1;
            QCOMPARE(reporttest::readXlsx(path, sheets).rows.value(0).value(0), u"Класс: 8Б"_s);
            QVERIFY(reporttest::unzipPart(path, u"xl/worksheets/sheet%1.xml"_s.arg(sheets + 1)).isEmpty());
        }
    }
}

// Every target is named "не.*" inside m_dir, so errors() can check that no failing run left a file
// behind.
void TstAnalysisCli::errors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    const QString book = m_dir.filePath(u"не.xlsx"_s);
    QTest::newRow("bad class") << QStringList{u"--gradebook"_s, book, u"--class"_s, u"5Я"_s}
                               << int(journal::kExitNotFound) << u"Класса \"5Я\" нет в журнале"_s;
    QTest::newRow("a path for a class") << QStringList{u"--gradebook"_s, book, u"--class"_s, u"../7А"_s}
                                        << int(journal::kExitNotFound) << u"Класса \"../7А\" нет"_s;
    QTest::newRow("unknown format") << QStringList{u"--gradebook"_s, m_dir.filePath(u"не.ods"_s)}
                                    << int(journal::kExitUsage) << u"нужен .xlsx или .csv"_s;
    QTest::newRow("no file") << QStringList{u"--gradebook"_s} << int(journal::kExitUsage)
                             << u"После --gradebook нет значения"_s;
    QTest::newRow("a date is the report's")
        << QStringList{u"--gradebook"_s, book, u"--date"_s, u"14.04.25"_s} << int(journal::kExitUsage)
        << u"Параметр --date не задаётся с --gradebook"_s;
    QTest::newRow("the analysis is the report's") << QStringList{u"--gradebook"_s, book, u"--analysis"_s}
                                                  << int(journal::kExitUsage) << u"Параметр --analysis не задаётся"_s;
    // mid(0, 8) drops --analysis, so the only conflict left is --report with --gradebook.
    QTest::newRow("report and gradebook at once")
        << (analysisReport(m_dir.filePath(u"не.odt"_s)).mid(0, 8) << u"--gradebook"_s << book)
        << int(journal::kExitUsage) << u"Параметр --report не задаётся с --gradebook"_s;
    QTest::newRow("analysis twice") << (analysisReport(m_dir.filePath(u"не.odt"_s)) << u"--analysis"_s)
                                    << int(journal::kExitUsage) << u"Параметр --analysis задан дважды"_s;
    // The folder "нет" does not exist in m_dir and is not created, so the write fails. Only that
    // name is checked in the message.
    QTest::newRow("unwritable") << QStringList{u"--gradebook"_s, m_dir.filePath(u"нет/не.csv"_s), u"--class"_s, u"8Б"_s}
                                << int(journal::kExitNotWritten) << u"нет"_s;
}

void TstAnalysisCli::errors()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, message);
    const Run result = run(arguments);
    QCOMPARE(result.code, code);
    QCOMPARE(result.out, QString());
    QVERIFY2(result.err.startsWith(u"Jorvane: "_s) && result.err.contains(message), qPrintable(result.err));
    // Whatever the error, nothing was written: no "не.*" file exists in m_dir.
    QVERIFY(QDir(m_dir.path()).entryList({u"не.*"_s}).isEmpty());
}

// A Pupils subfolder without a date list counts as no class. The run exits with kExitNotFound and
// creates no workbook.
void TstAnalysisCli::noClassAtAll()
{
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath(u"Pupils/пусто"_s)); // no date list: no class
    const Run result = run({u"--gradebook"_s, m_dir.filePath(u"пусто.xlsx"_s)}, root.path());
    QCOMPARE(result.code, int(journal::kExitNotFound));
    QVERIFY2(result.err.contains(u"нет ни одного класса"_s), qPrintable(result.err));
    QVERIFY(!QFileInfo::exists(m_dir.filePath(u"пусто.xlsx"_s)));
}

// --gradebook alone makes a command line. --analysis without --report does not.
void TstAnalysisCli::gradebookIsACommandLine()
{
    QVERIFY(journal::isCommandLine({u"Jorvane"_s, u"--gradebook"_s, u"a.csv"_s}));
    QVERIFY(!journal::isCommandLine({u"Jorvane"_s, u"--analysis"_s}));
}

void TstAnalysisCli::odtHasTheAnalysisPage()
{
    const QString file = m_dir.filePath(u"анализ.odt"_s);
    const Run result = run(analysisReport(file));
    QCOMPARE(result.code, int(journal::kExitOk));
    const reporttest::OdtDocument doc = reporttest::readOdt(file);
    QVERIFY(doc.wellFormed);
    // 10 pupils, Зайцев twice, and the header: then the question tables.
    QCOMPARE(doc.rows.size(), 12 + kQuestionTables.size());
    QCOMPARE(doc.texts().mid(12), kQuestionTables);
    // The analysis page opens with the "Анализ теста" paragraph, and its automatic style carries
    // the page break. page > 0 requires some paragraph before it.
    const qsizetype page = doc.paragraphs.indexOf(u"Анализ теста"_s);
    QVERIFY(page > 0);
    QCOMPARE(doc.styles.value(doc.paragraphStyles[page]).value(u"fo:break-before"_s), u"page"_s);
    QVERIFY(doc.paragraphs.contains(u"Тест: Физика&&Оптика(1).tst, учеников: 7"_s));
    QVERIFY(doc.paragraphs.contains(u"Маслов Максим: ответов нет в записи"_s));

    // The charts are pictures of the package, listed in its manifest, as large as drawn.
    const QStringList pictures{u"Pictures/marks.png"_s, u"Pictures/questions1.png"_s, u"Pictures/questions2.png"_s};
    const QByteArray manifest = reporttest::unzipPart(file, u"META-INF/manifest.xml"_s);
    for (const QString &picture : pictures) {
        QVERIFY2(manifest.contains(picture.toUtf8()), qPrintable(picture));
        QVERIFY(reporttest::unzipPart(file, u"content.xml"_s).contains((u"xlink:href=\""_s + picture + u'"').toUtf8()));
        const QImage image = QImage::fromData(reporttest::unzipPart(file, picture), "PNG");
        // 1380 by 690 pixels is the size every chart picture must have.
        QCOMPARE(image.size(), QSize(1380, 690));
    }
}

void TstAnalysisCli::workbookHasTheAnalysisSheet()
{
    const QString file = m_dir.filePath(u"анализ.xlsx"_s);
    QCOMPARE(run(analysisReport(file)).code, int(journal::kExitOk));
    // The list stays the first sheet as it was.
    QCOMPARE(reporttest::readXlsx(file, 1).rows.value(1),
             (QStringList{u"Алексеев Антон"_s, u"1"_s, u"<:5>"_s})); // the mark a number
    // On the second sheet, row 6 is the marks header and rows 7 to 11 are marks 1 to 5. So row 9
    // is mark 3 with three pupils, row 12 holds the two pupils without a mark on the scale, and
    // rows 13 and 14 hold the mean 480/9 and the median 50.
    const QList<QStringList> rows = reporttest::readXlsx(file, 2).rows;
    QCOMPARE(rows.value(0).value(0), u"Анализ теста"_s);
    // The marks: 1 .. 5, then the others; mean and median.
    QCOMPARE(rows.value(6), (QStringList{u"Оценка"_s, u"Учеников"_s}));
    QCOMPARE(rows.value(9), (QStringList{u"<:3>"_s, u"<:3>"_s}));
    QCOMPARE(rows.value(12), (QStringList{u"Другие"_s, u"<:2>"_s}));
    QCOMPARE(rows.value(13).value(0), u"Средний процент"_s);
    QCOMPARE(numberIn(rows.value(13).value(1)), 480.0 / 9);
    QCOMPARE(numberIn(rows.value(14).value(1)), 50.0);

    // Question 2 of test 1 as figures: facility and mean score as shares, D signed.
    const auto at = std::find_if(rows.cbegin(), rows.cend(),
                                 [](const QStringList &r) { return r.value(1) == u"выбор" && r.value(2) == u"<:7>"; });
    QVERIFY(at != rows.cend());
    QCOMPARE(numberIn(at->value(0)), 2.0);
    // Shares, not percentages: 3/7, not 43.
    QCOMPARE(numberIn(at->value(3)), 3.0 / 7);
    QCOMPARE(numberIn(at->value(4)), 0.5);
    QCOMPARE(numberIn(at->value(5)), 1.0);
    QCOMPARE(at->value(6), u"2. Зеркало (3); 4. Магнит (2)"_s);

    // Three pictures: the marks chart and one question chart per test.
    const QStringList parts = packageParts(file);
    QCOMPARE(parts.filter(QRegularExpression(u"^xl/media/image\\d+\\.png$"_s)).size(), 3);
}

void TstAnalysisCli::pdfHasTheAnalysisPage()
{
    const QString file = m_dir.filePath(u"анализ.pdf"_s);
    QCOMPARE(run(analysisReport(file)).code, int(journal::kExitOk));
    const QList<reporttest::PdfWord> words = reporttest::pdfWords(file);
    // pdfWords counts pages from 0, so page 1 is the second page, the analysis page after the
    // pupil list.
    const reporttest::PdfWord *title = reporttest::findWord(words, u"Анализ"_s);
    QVERIFY(title);
    QCOMPARE(title->page, 1);
    const QStringList lines = reporttest::pdfLines(words);
    // The row of question 3; its last cell may wrap onto a line of its own.
    QVERIFY2(std::any_of(lines.cbegin(), lines.cend(),
                         [](const QString &line) {
                             // pdfLines joins a row's cells with single blanks. startsWith leaves
                             // room for the wrapped "Отметка" cell.
                             return line.startsWith(u"3 соотношение 5 60% 60% -1.00 короткая; длинная (2)"_s);
                         }),
             qPrintable(lines.join(u" | ")));
    // The charts are drawn on the page, their texts as text; each test's heading stands on the page
    // of its chart.
    QVERIFY(QString::fromUtf8(reporttest::run(u"pdfimages"_s, {u"-list"_s, file})).count(u'\n') <= 2);
    // The marks chart's title sits on the analysis page too.
    const reporttest::PdfWord *marks = reporttest::findWord(words, u"Распределение"_s);
    QVERIFY(marks && marks->page == 1);
    // Each test's heading contains "учеников:", and each question chart is titled "Вопросы".
    // Comparing the two page lists in order ties the nth heading to the nth chart's page, for both
    // tests.
    QList<int> headings;
    QList<int> charts;
    for (const reporttest::PdfWord &word : words) {
        if (word.text == u"учеников:")
            headings << word.page;
        if (word.text == u"Вопросы")
            charts << word.page;
    }
    QCOMPARE(headings.size(), 2);
    QCOMPARE(charts, headings);
}

// One executable per test class, with its own main.
QTEST_MAIN(TstAnalysisCli)
#include "tst_analysiscli.moc"
