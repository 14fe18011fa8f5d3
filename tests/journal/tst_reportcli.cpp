// The journal's command line against the fixture store: each format written with the rows as the
// list shows them, and every error with its exit code and message.
#include "journal/core/commandline.h"

#include "reportfiles.h"

#include <QProcess>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The command line reads the fixture store in place; the reports it writes go to m_dir.
const QString kSchool = QStringLiteral(TEST_DATA_DIR "/journal/school");
const QString kCapitals = u"Информатика->Столицы"_s;

// The pupils of 5А on 10.03.25 as the list shows them: by surname, two entries of one pupil in order.
const QList<QStringList> kTable{{u"Ученик"_s, u"Вариант"_s, u"Оценка"_s},   {u"Кузнецов Олег"_s, u"1"_s, u"4"_s},
                                {u"Мария Сидорова Анна"_s, u"3"_s, u"3"_s}, {u"Петров Иван"_s, u"1"_s, u"4"_s},
                                {u"Петров Иван"_s, u"2"_s, u"5"_s},         {u"Смирнова Ольга"_s, u"1"_s, u"3"_s}};

struct Run
{
    // Stays -1 unless runCommandLine returns.
    int code = -1;
    QString out;
    QString err;
};

Run run(const QStringList &arguments)
{
    Run result;
    QTextStream out(&result.out);
    QTextStream err(&result.err);
    // The argument list starts with the program's name, as a process's own arguments do;
    // runCommandLine reads the options after it.
    result.code = journal::runCommandLine(QStringList{u"Jorvane"_s} + arguments, kSchool, out, err);
    return result;
}

QStringList reportArguments(const QString &file)
{
    // Positions matter to the error cases: 1 is the file, 3 the class, 5 the date, 7 the topic.
    return {u"--report"_s, file, u"--class"_s, u"5А"_s, u"--date"_s, u"10.03.25"_s, u"--topic"_s, kCapitals};
}

} // namespace

class TstReportCli : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void writesEachFormat_data();
    void writesEachFormat();
    void errors_data();
    void errors();
    void isCommandLine_data();
    void isCommandLine();
    void theProgramRunsWithoutADisplay();

private:
    QTemporaryDir m_dir;
};

void TstReportCli::initTestCase()
{
    // unzip and pdftotext read the written ODT, XLSX and PDF back.
    const QStringList missing = reporttest::missingTools({u"unzip"_s, u"pdftotext"_s});
    QVERIFY2(missing.isEmpty(), qPrintable(u"scripts/setup installs "_s + missing.join(u", ")));
}

void TstReportCli::writesEachFormat_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("odt") << u"отчёт.odt"_s;
    QTest::newRow("xlsx") << u"отчёт.xlsx"_s;
    // The extension is matched regardless of letter case: ".PDF" still makes a PDF.
    QTest::newRow("pdf, capital extension") << u"отчёт.PDF"_s;
}

void TstReportCli::writesEachFormat()
{
    QFETCH(QString, name);
    const QString file = m_dir.filePath(name);
    const Run result = run(reportArguments(file));
    QCOMPARE(result.code, int(journal::kExitOk));
    QCOMPARE(result.err, QString());
    // On success the program prints only the written file's path, with native separators, and a
    // newline.
    QCOMPARE(result.out, QDir::toNativeSeparators(file) + u'\n');

    const QString extension = QFileInfo(file).suffix().toLower();
    if (extension == u"odt") {
        QCOMPARE(reporttest::readOdt(file).texts(), kTable);
    } else if (extension == u"xlsx") {
        // Marks that are whole numbers are numbers in the sheet.
        QList<QStringList> sheet = kTable;
        for (qsizetype r = 1; r < sheet.size(); ++r)
            if (sheet[r][2] == QString::number(sheet[r][2].toInt()))
                sheet[r][2] = u"<:%1>"_s.arg(sheet[r][2]);
        QCOMPARE(reporttest::readXlsx(file).rows,
                 (sheet << QStringList{QString(), QString(), u"design by Velorium"_s}));
    } else {
        QStringList lines{u"Результаты тестирования"_s, u"Класс: 5А"_s, u"Тема: \"%1\""_s.arg(kCapitals),
                          u"Дата проведения: 10.03.25"_s};
        for (const QStringList &row : kTable)
            lines << row.join(u' ');
        lines << u"design by Velorium"_s;
        QCOMPARE(reporttest::pdfLines(reporttest::pdfWords(file)), lines);
    }
}

void TstReportCli::errors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    const QString file = m_dir.filePath(u"failed.odt"_s);
    const auto with = [&](int at, const QString &value) {
        QStringList arguments = reportArguments(file);
        arguments[at] = value;
        return arguments;
    };
    // The first six arguments drop both "--topic" and its value; the first seven keep "--topic"
    // with no value after it.
    QTest::newRow("missing option") << reportArguments(file).mid(0, 6) << int(journal::kExitUsage)
                                    << u"Не задан параметр --topic"_s;
    QTest::newRow("option without value")
        << reportArguments(file).mid(0, 7) << int(journal::kExitUsage) << u"После --topic нет значения"_s;
    QTest::newRow("unknown option") << (reportArguments(file) << u"--colour"_s << u"red"_s) << int(journal::kExitUsage)
                                    << u"Неизвестный параметр \"--colour\""_s;
    QTest::newRow("repeated option") << (reportArguments(file) << u"--class"_s << u"6Б"_s) << int(journal::kExitUsage)
                                     << u"Параметр --class задан дважды"_s;
    // with(at, value) replaces the argument at that position: 1 the file, 3 the class, 5 the date,
    // 7 the topic.
    QTest::newRow("unknown format") << with(1, m_dir.filePath(u"failed.doc"_s)) << int(journal::kExitUsage)
                                    << u"нужен .odt, .xlsx или .pdf"_s;
    QTest::newRow("unknown class") << with(3, u"5Я"_s) << int(journal::kExitNotFound) << u"Класса \"5Я\" нет"_s;
    QTest::newRow("folder with a dot is no class")
        << with(3, u"8.Г"_s) << int(journal::kExitNotFound) << u"Класса \"8.Г\" нет"_s;
    QTest::newRow("class folder without date list")
        << with(3, u"7В"_s) << int(journal::kExitNotFound) << u"Класса \"7В\" нет"_s;
    QTest::newRow("unknown date") << with(5, u"01.01.25"_s) << int(journal::kExitNotFound)
                                  << u"нет даты \"01.01.25\""_s;
    QTest::newRow("topic of another date") << with(7, u"География->Города"_s) << int(journal::kExitNotFound)
                                           << u"нет темы \"География->Города\" на дату \"10.03.25\""_s;
    // The error message for a file that cannot be written names the folder that is missing.
    QTest::newRow("unwritable file") << with(1, m_dir.filePath(u"no-such-folder/r.odt"_s))
                                     << int(journal::kExitNotWritten) << u"no-such-folder"_s;
}

void TstReportCli::errors()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, message);
    const Run result = run(arguments);
    QCOMPARE(result.code, code);
    QCOMPARE(result.out, QString());
    // Every error goes to the error stream, starting with the program's name and ": ", and nothing
    // reaches standard output.
    QVERIFY2(result.err.startsWith(u"Jorvane: "_s) && result.err.contains(message), qPrintable(result.err));
    // Every argument list keeps a file path at position 1; whatever the error, no report file may
    // be left there.
    QVERIFY(!QFileInfo::exists(arguments[1]));
}

void TstReportCli::isCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("commandLine");
    // The first element is always taken for the program's name, so "--report" counts only after
    // it, even when Qt's own options come first.
    QTest::newRow("window") << QStringList{u"Jorvane"_s} << false;
    QTest::newRow("report") << QStringList{u"Jorvane"_s, u"--report"_s, u"a.odt"_s} << true;
    QTest::newRow("after Qt's own options")
        << QStringList{u"Jorvane"_s, u"-platform"_s, u"xcb"_s, u"--report"_s} << true;
    QTest::newRow("the program's own name") << QStringList{u"--report"_s} << false;
}

void TstReportCli::isCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, commandLine);
    QCOMPARE(journal::isCommandLine(arguments), commandLine);
}

void TstReportCli::theProgramRunsWithoutADisplay()
{
    // The program itself, as a script starts it: no display, no platform named, the store in the
    // working folder's Pupils.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without these variables no windowing system is named, so the report run must work without
    // any display.
    environment.remove(u"DISPLAY"_s);
    environment.remove(u"WAYLAND_DISPLAY"_s);
    environment.remove(u"QT_QPA_PLATFORM"_s);
    // Returns -1 if the program does not finish within a minute, -2 if it crashes, and otherwise
    // its exit code.
    const auto start = [&](const QStringList &arguments, QByteArray *errors) {
        QProcess jorvane;
        jorvane.setProcessEnvironment(environment);
        jorvane.setWorkingDirectory(kSchool);
        jorvane.start(QStringLiteral(JORVANE_PATH), arguments);
        if (!jorvane.waitForFinished(60000))
            return -1;
        *errors = jorvane.readAllStandardError();
        return jorvane.exitStatus() == QProcess::NormalExit ? jorvane.exitCode() : -2;
    };
    QByteArray errors;
    const QString pdf = m_dir.filePath(u"из программы.pdf"_s);
    QCOMPARE(start(reportArguments(pdf), &errors), int(journal::kExitOk));
    QCOMPARE(reporttest::pdfLines(reporttest::pdfWords(pdf)).first().trimmed(), u"Результаты тестирования"_s);
    QStringList bad = reportArguments(m_dir.filePath(u"нет.odt"_s));
    // Position 3 holds the class; "5Я" is not in the fixture store.
    bad[3] = u"5Я"_s;
    QCOMPARE(start(bad, &errors), int(journal::kExitNotFound));
    // The error text is decoded with the local 8-bit encoding and must name the class that was not
    // found.
    QVERIFY2(QString::fromLocal8Bit(errors).contains(u"5Я"_s), errors.constData());
}

QTEST_MAIN(TstReportCli)
#include "tst_reportcli.moc"
