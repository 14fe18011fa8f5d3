// The gradebook of a class against a fixture store: the grid with its means, a mark the teacher
// changes, and the CSV and workbook read back as a spreadsheet would read them.
#include "journal/core/browser.h"
#include "journal/core/gradebook.h"

#include "shared/lang.h"
#include "shared/textfile.h"
#include "shared/usererror.h"

#include "../support/journalstore.h"
#include "reportfiles.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const QString kStore = QStringLiteral(TEST_DATA_DIR "/journal/analysis");
const QString kNote = u"Средние считаются только по оценкам-числам; другие оценки в них не входят."_s;

// 8Б: date.lst lists 20.04.25, 18.04.25 and 22.04.25 (no entries: no column). The topics of 20.04.25
// in the order the records (by file name: Анна Яковлева, Борис Юдин, Вика Эрдман) first name them.
// Means in the locale of the interface's language: the built-in Russian writes a decimal comma.
// Юдин took Дроби twice (2, then 4): the later counts. Эрдман's "н/я" is no number.
//   Эрдман:   -, н/я, 5  -> 5         column means: Дроби (4 + 4) / 2, Углы 5 / 1, Корни (5 + 3) / 2
//   Юдин:     4, -, -    -> 4
//   Яковлева: 4, 5, 3    -> 4
const QList<QStringList> kClass8B{
    {u"Класс: 8Б"_s, u"20.04.25"_s, u"20.04.25"_s, u"18.04.25"_s, QString()},
    {u"Ученик"_s, u"Алгебра->Дроби"_s, u"Геометрия->Углы"_s, u"Алгебра->Корни"_s, u"Среднее"_s},
    {u"Эрдман Вика"_s, QString(), u"н/я"_s, u"5"_s, u"5,00"_s},
    {u"Юдин Борис"_s, u"4"_s, QString(), QString(), u"4,00"_s},
    {u"Яковлева Анна"_s, u"4"_s, u"5"_s, u"3"_s, u"4,00"_s},
    {u"Среднее"_s, u"4,00"_s, u"5,00"_s, u"4,00"_s, QString()},
    {kNote}};

QList<QStringList> cellsOf(const QString &root, const QString &klass)
{
    return journal::gradebookCells(journal::makeGradebook(root, klass), journal::GradebookTexts::lookUp());
}

// The teacher's change through the journal's own path: the topic loaded, the pupil's mark set.
void changeMark(const QString &root, const QString &date, const QString &topic, const QString &surname,
                const QString &mark)
{
    const journal::LoadedTopic loaded = journal::loadTopic(root, u"8Б"_s, date, topic);
    for (const journal::PupilRow &row : loaded.rows)
        if (row.surname == surname)
            journal::setMark(loaded, row, mark);
}

// A CSV file as RFC 4180 reads it: records of fields, quoted fields with doubled quotation marks.
QList<QStringList> parseCsv(const QString &text)
{
    QList<QStringList> records{{QString()}};
    bool quoted = false;
    const auto next = [&](qsizetype i) { return i + 1 < text.size() ? text[i + 1] : QChar(); };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        QString &field = records.last().last();
        if (quoted) {
            if (c == u'"' && next(i) == u'"')
                field += text[++i];
            else if (c == u'"')
                quoted = false;
            else
                field += c;
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            records.last().append(QString());
        } else if (c == u'\r' && next(i) == u'\n') {
            ++i;
            records.append({QString()});
        } else {
            field += c;
        }
    }
    records.removeLast(); // after the last CR LF
    return records;
}

QStringList sheetNames(const QString &workbook)
{
    QStringList names;
    QXmlStreamReader xml(reporttest::unzipPart(workbook, u"xl/workbook.xml"_s));
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"sheet")
            names << xml.attributes().value(u"name"_s).toString();
    return names;
}

} // namespace

class TstGradebook : public QObject
{
    Q_OBJECT

private slots:
    void gridAndMeans();
    void changedMarkShows();
    void unknownClass();
    void csvRecord_data();
    void csvRecord();
    void csvReadsBack();
    void workbookHasASheetPerClass();
    void sheetName_data();
    void sheetName();
    void namesInRussianOrder();
    void meansInTheInterfaceLocale();
};

void TstGradebook::gridAndMeans()
{
    QCOMPARE(cellsOf(kStore, u"8Б"_s), kClass8B);
    // One topic, the later of Зайцев's two entries (3, not 2), and two marks that are no number:
    // (5 + 3 + 4 + 4 + 2 + 2 + 3 + 3) / 8 = 3.25.
    const journal::Gradebook book = journal::makeGradebook(kStore, u"7А"_s);
    QCOMPARE(book.columns, (QList<journal::GradebookColumn>{{u"14.04.25"_s, u"Физика->Оптика"_s}}));
    QStringList pupils;
    QStringList marks;
    for (const journal::GradebookRow &row : book.rows) {
        pupils << row.pupil;
        marks << row.marks;
    }
    QCOMPARE(pupils.mid(6), (QStringList{u"Зайцев Иван"_s, u"Ильина Кира"_s, u"Клименко Лев"_s, u"Маслов Максим"_s}));
    QCOMPARE(marks, (QStringList{u"5"_s, u"3"_s, u"4"_s, u"4"_s, u"2"_s, u"2"_s, u"3"_s, u"Error: not ball"_s, u"3"_s,
                                 u"зачёт"_s}));
    QCOMPARE(book.columnMeans, (QList<std::optional<double>>{3.25}));
    QVERIFY(!book.rows[7].mean);
}

void TstGradebook::changedMarkShows()
{
    // Яковлева's 3 for Корни becomes 2: her mean (4 + 5 + 2) / 3, the column's (5 + 2) / 2.
    journaltest::StoreCopy store(kStore);
    changeMark(store.root(), u"18.04.25"_s, u"Алгебра->Корни"_s, u"Яковлева"_s, u"2"_s);
    QList<QStringList> expected = kClass8B;
    expected[4] = {u"Яковлева Анна"_s, u"4"_s, u"5"_s, u"2"_s, u"3,67"_s};
    expected[5] = {u"Среднее"_s, u"4,00"_s, u"5,00"_s, u"3,50"_s, QString()};
    QCOMPARE(cellsOf(store.root(), u"8Б"_s), expected);
}

void TstGradebook::unknownClass()
{
    QVERIFY_THROWS_EXCEPTION(UserError, journal::makeGradebook(kStore, u"5Я"_s));
    QVERIFY_THROWS_EXCEPTION(UserError, journal::makeGradebook(kStore, u"../8Б"_s));
}

void TstGradebook::csvRecord_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("record");
    QTest::newRow("plain") << QStringList{u"Юдин Борис"_s, u"4"_s, QString()} << u"Юдин Борис,4,"_s;
    QTest::newRow("comma") << QStringList{u"4,5"_s} << u"\"4,5\""_s;
    QTest::newRow("quotation mark") << QStringList{u"5 \"с плюсом\""_s, u"x"_s} << u"\"5 \"\"с плюсом\"\"\",x"_s;
    QTest::newRow("line break") << QStringList{u"a\nb"_s, u"c\rd"_s} << u"\"a\nb\",\"c\rd\""_s;
    QTest::newRow("a formula stays text") << QStringList{u"=HYPERLINK(\"x\")"_s, u"@SUM(A1)"_s, u"+1+2"_s}
                                          << u"\"'=HYPERLINK(\"\"x\"\")\",'@SUM(A1),'+1+2"_s;
    QTest::newRow("a negative number stays a number") << QStringList{u"-4.5"_s, u"-"_s} << u"-4.5,'-"_s;
    QTest::newRow("semicolon and blanks stay bare") << QStringList{u" a; b "_s} << u" a; b "_s;
}

void TstGradebook::csvRecord()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, record);
    QCOMPARE(journal::csvRecord(fields), record);
}

void TstGradebook::csvReadsBack()
{
    // A mark with a comma and quotation marks, as a teacher may type it, comes back whole.
    journaltest::StoreCopy store(kStore);
    const QString mark = u"5 \"устно\", 4"_s;
    changeMark(store.root(), u"20.04.25"_s, u"Геометрия->Углы"_s, u"Эрдман"_s, mark);
    const QString file = store.path(u"8Б.csv"_s);
    const journal::Gradebook book = journal::makeGradebook(store.root(), u"8Б"_s);
    journal::writeGradebookCsv(book, journal::GradebookTexts::lookUp(), file);

    const QByteArray bytes = textfile::readBytes(file);
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    QVERIFY(bytes.endsWith("\r\n"));
    QVERIFY(!bytes.contains("\r\n\r\n"));
    QList<QStringList> expected = kClass8B;
    expected[2][2] = mark;
    QCOMPARE(parseCsv(QString::fromUtf8(bytes.mid(3))), expected);
}

void TstGradebook::workbookHasASheetPerClass()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"журнал.xlsx"_s);
    journal::writeGradebookXlsx({journal::makeGradebook(kStore, u"7А"_s), journal::makeGradebook(kStore, u"8Б"_s)},
                                journal::GradebookTexts::lookUp(), file);
    QCOMPARE(sheetNames(file), (QStringList{u"7А"_s, u"8Б"_s}));

    // Marks that are numbers and the means are numbers in the sheet; other texts stay texts.
    const reporttest::Sheet sheet = reporttest::readXlsx(file, 2);
    QCOMPARE(sheet.rows, (QList<QStringList>{kClass8B[0].mid(0, 4),
                                             kClass8B[1],
                                             {u"Эрдман Вика"_s, QString(), u"н/я"_s, u"<:5>"_s, u"<:5>"_s},
                                             {u"Юдин Борис"_s, u"<:4>"_s, QString(), QString(), u"<:4>"_s},
                                             {u"Яковлева Анна"_s, u"<:4>"_s, u"<:5>"_s, u"<:3>"_s, u"<:4>"_s},
                                             {u"Среднее"_s, u"<:4>"_s, u"<:5>"_s, u"<:4>"_s},
                                             {kNote}}));
    const reporttest::Sheet first = reporttest::readXlsx(file, 1);
    QCOMPARE(first.rows.value(9), (QStringList{u"Ильина Кира"_s, u"Error: not ball"_s}));
    QCOMPARE(first.rows.value(12), (QStringList{u"Среднее"_s, u"<:3.25>"_s}));
}

void TstGradebook::sheetName_data()
{
    QTest::addColumn<QString>("klass");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("name");
    QTest::newRow("as it is") << u"5А"_s << QStringList{} << u"5А"_s;
    QTest::newRow("characters a sheet cannot have") << u"5[А]:*?"_s << QStringList{} << u"5_А____"_s;
    QTest::newRow("apostrophes at the ends") << u"'5А'"_s << QStringList{} << u"5А"_s;
    QTest::newRow("long") << QString(40, u'ж') << QStringList{} << QString(31, u'ж');
    QTest::newRow("taken, letter case aside") << u"5а"_s << QStringList{u"5А"_s} << u"5а (2)"_s;
    QTest::newRow("a character is not cut in two")
        << QString(30, u'ж') + u"\U0001F600"_s << QStringList{} << QString(30, u'ж');
    QTest::newRow("long and taken") << QString(40, u'ж') << QStringList{QString(31, u'ж')}
                                    << QString(27, u'ж') + u" (2)"_s;
}

void TstGradebook::sheetName()
{
    QFETCH(QString, klass);
    QFETCH(QStringList, taken);
    QFETCH(QString, name);
    QCOMPARE(journal::sheetName(klass, taken), name);
}

void TstGradebook::namesInRussianOrder()
{
    // Ё sorts with Е, small letters with capitals: the order of a Russian class register.
    QStringList names{u"Ёлкина"_s, u"Данилов"_s, u"ежов"_s, u"Егоров"_s, u"Жуков"_s, u"Елкин"_s};
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return journal::compareNames(a, b) < 0; });
    QCOMPARE(names, (QStringList{u"Данилов"_s, u"Егоров"_s, u"ежов"_s, u"Елкин"_s, u"Ёлкина"_s, u"Жуков"_s}));
}

void TstGradebook::meansInTheInterfaceLocale()
{
    QCOMPARE(journal::meanText(4.5, QLocale(u"ru"_s)), u"4,50"_s);
    QCOMPARE(journal::meanText(4.5, QLocale::c()), u"4.50"_s);
    QCOMPARE(journal::meanText(std::nullopt, QLocale::c()), QString());
    // The language file names its locale; the built-in language is Russian.
    const QString folder = lang::languageFolder();
    lang::setLanguageFolder(QStringLiteral(SOURCE_DIR "/data/lang/journal"));
    lang::setCurrentLanguage(u"English"_s);
    QCOMPARE(journal::GradebookTexts::lookUp().locale.decimalPoint(), u"."_s);
    lang::setCurrentLanguage(lang::builtInLanguage());
    QCOMPARE(journal::GradebookTexts::lookUp().locale.decimalPoint(), u","_s);
    lang::setLanguageFolder(folder);
}

QTEST_MAIN(TstGradebook)
#include "tst_gradebook.moc"
