// The analysis and gradebook windows driven from the main window on the analysis fixture store: the
// question table and the test view it opens, the gradebook of a chosen class saved as the teacher
// names it, a report with the analysis page, and the texts in English.
#include "../support/translations.h"

#include "journal/ui/analysiswindow.h"
#include "journal/ui/gradebookwindow.h"
#include "journal/ui/mainwindow.h"
#include "journal/ui/testviewwindow.h"

#include "shared/config.h"
#include "shared/lang.h"
#include "shared/textfile.h"
#include "shared/ui/controls.h"
#include "shared/ui/dialogs.h"

#include "../support/journalstore.h"
#include "reportfiles.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Language folder for every test: init points the language module at it, and englishTexts checks
// the keys it collects against English.lng inside it.
const QString kLanguages = QStringLiteral(SOURCE_DIR "/data/lang/journal");
const QString kOptics = u"Физика->Оптика"_s;

// Reads each top-level item's text in every column, so a whole table row can be compared as one
// QStringList; child items are not read.
QList<QStringList> rowsOf(const QTreeWidget *list)
{
    QList<QStringList> rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c)
            cells << list->topLevelItem(i)->text(c);
        rows << cells;
    }
    return rows;
}

// A cell with no item gives an empty string, so the returned list always has one entry per column
// and can be compared whole.
QStringList gridRow(const QTableWidget *grid, int row)
{
    QStringList cells;
    for (int c = 0; c < grid->columnCount(); ++c)
        cells << (grid->item(row, c) ? grid->item(row, c)->text() : QString());
    return cells;
}

} // namespace

// Each test function, and each data row, gets a fresh copy of the analysis fixture store from
// init. The main window is opened over that copy by open().
class TstAnalysisWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void analysisShowsTheLoadedTopic();
    void questionOpensInTheTestView_data();
    void questionOpensInTheTestView();
    void nothingLoaded();
    void gradebookOfAChosenClass();
    void reportGetsTheAnalysisPage();
    void englishTexts();

private:
    std::unique_ptr<journal::TForm1> open(bool loaded = true);
    std::unique_ptr<journaltest::StoreCopy> m_store;
};

// Runs before every test, so no test sees files changed by another. ui::scripted::begin makes the
// dialogs record their messages in ui::scripted::shown() and take file names queued with fileNext,
// instead of waiting for the user.
void TstAnalysisWindow::init()
{
    m_store = std::make_unique<journaltest::StoreCopy>(QStringLiteral(TEST_DATA_DIR "/journal/analysis"));
    lang::setLanguageFolder(kLanguages);
    lang::setCurrentLanguage(lang::builtInLanguage());
    ui::scripted::begin();
}

// Undoes init in reverse order. The language is reset because englishTexts switches it to English.
// Dropping m_store discards the copy.
void TstAnalysisWindow::cleanup()
{
    ui::scripted::end();
    lang::setCurrentLanguage(lang::builtInLanguage());
    m_store.reset();
}

// The window works on the copy's Pupils folder and root. With loaded left true it loads class 7А,
// date 14.04.25, kOptics. nothingLoaded passes false to reach the window's state before any topic.
std::unique_ptr<journal::TForm1> TstAnalysisWindow::open(bool loaded)
{
    auto form = std::make_unique<journal::TForm1>(journal::JournalPaths{m_store->path(u"Pupils"_s), m_store->root()});
    form->show();
    if (loaded)
        form->loadTopic(u"7А"_s, u"14.04.25"_s, kOptics);
    return form;
}

void TstAnalysisWindow::analysisShowsTheLoadedTopic()
{
    auto form = open();
    form->tbAnalysis->click();
    journal::TfrmAnalysis *window = form->frmAnalysis();
    QVERIFY(window->isVisible());
    QCOMPARE(window->lblTopic->text(), u"Класс: 7А   Дата проведения: 14.04.25   Тема: Физика->Оптика"_s);
    // Test 1 first (7 pupils), test 2 in the box; figures as tst_analysis works them out.
    QCOMPARE(window->cmbTest->count(), 2);
    QCOMPARE(window->cmbTest->currentText(), u"Тест: Физика&&Оптика(1).tst, учеников: 7"_s);
    // Four question rows. Index 2 is question 3, the matching question. Column 6 gives the order
    // most often given with its count in brackets, and column 7 gives the verdict text.
    const QList<QStringList> rows = rowsOf(window->lstQuestions);
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows[2], (QStringList{u"3"_s, u"соотношение"_s, u"5"_s, u"60%"_s, u"60%"_s, u"-1.00"_s,
                                   u"короткая; длинная (2)"_s, u"слабые лучше"_s}));
    QVERIFY(window->lblNotes->text().contains(u"Ильина Кира"_s));

    // Choosing the second entry of the box rebuilds the table from test 2. Row 1 then carries a
    // typed answer with its count, and shownTest() follows the box.
    window->cmbTest->setCurrentIndex(1);
    QCOMPARE(rowsOf(window->lstQuestions).value(1).value(6), u"ЛУЧИ (1)"_s);
    QCOMPARE(window->shownTest()->testFile, u"Физика&&Оптика(2).tst"_s);
    // Both charts are drawn from what is shown.
    QVERIFY(!window->chtQuestions->grab().isNull());
    // No message box was raised anywhere in this sequence.
    QVERIFY(ui::scripted::shown().isEmpty());
}

void TstAnalysisWindow::questionOpensInTheTestView_data()
{
    // row is the question row that is double-clicked. kind is compared with the test view's kind
    // read as an int.
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("items"); // the options ticked or the right column's order given
    QTest::addColumn<QString>("typed");
    QTest::newRow("choice: the wrong option most often ticked")
        << 1 << 1 << QStringList{u"2. Зеркало - неправильно"_s} << QString();
    QTest::newRow("matching: the order most often given")
        << 2 << 2 << QStringList{u"короткая"_s, u"длинная"_s} << QString();
    QTest::newRow("typed") << 3 << 3 << QStringList{} << u"ФОКС"_s;
    // On question 1, which every pupil answered right, nothing is handed to the view: no items and
    // no typed text.
    QTest::newRow("all right: no answer") << 0 << 1 << QStringList{} << QString();
}

void TstAnalysisWindow::questionOpensInTheTestView()
{
    QFETCH(int, row);
    QFETCH(int, kind);
    QFETCH(QStringList, items);
    QFETCH(QString, typed);
    auto form = open();
    form->mnuAnalysis->trigger();
    journal::TfrmAnalysis *window = form->frmAnalysis();
    // The slot is called directly with the item rather than through a simulated double click.
    window->lstQuestionsDblClick(window->lstQuestions->topLevelItem(row));
    journal::TfrmVT *view = form->frmVT();
    QVERIFY(view->isVisible());
    QCOMPARE(int(view->model().view().kind), kind);
    // The answer handed over; the lists show it beside the whole question.
    QCOMPARE(view->model().view().answerItems, items);
    QCOMPARE(view->txtOtv->text(), typed);
    // The question's own page, from the dynamic test, question row + 1.
    const QString page = textfile::readLines(m_store->path(u"Tests/temp.htm"_s)).join(u'\n');
    const QStringList questions{u"Что даёт тень?"_s, u"Что преломляет свет?"_s, u"Сопоставьте цвет"_s, u"Точка"_s};
    QVERIFY2(page.contains(questions[row]), qPrintable(page));
}

void TstAnalysisWindow::nothingLoaded()
{
    auto form = open(false);
    form->tbAnalysis->click();
    // Exactly one message is shown, asking for a topic to be loaded, and the analysis window stays
    // hidden.
    QCOMPARE(ui::scripted::shown().size(), 1);
    QVERIFY(ui::scripted::shown().first().contains(u"загрузите тему"_s));
    QVERIFY(!form->frmAnalysis()->isVisible());
    // The gradebook needs no topic: the store's first class.
    form->tbGradebook->click();
    QCOMPARE(form->frmGradebook()->cmbClass->currentText(), u"7А"_s);
}

void TstAnalysisWindow::gradebookOfAChosenClass()
{
    auto form = open();
    form->mnuGradebook->trigger();
    journal::TfrmGradebook *window = form->frmGradebook();
    QVERIFY(window->isVisible());
    QCOMPARE(window->cmbClass->currentText(), u"7А"_s);
    // Choosing 8Б through findText refills the grid with 6 rows. In row 4 the last cell is the
    // mean of 4, 5 and 3: 12 / 3 = 4, shown as "4,00".
    window->cmbClass->setCurrentIndex(window->cmbClass->findText(u"8Б"_s));
    QCOMPARE(window->tblGrid->rowCount(), 6);
    QCOMPARE(gridRow(window->tblGrid, 4),
             (QStringList{u"Яковлева Анна"_s, u"4"_s, u"5"_s, u"3"_s, u"4,00"_s})); // the interface's decimal comma
    QVERIFY(window->lblNote->text().contains(u"только по оценкам-числам"_s));

    // Saved where the teacher says, the extension added when left out.
    const QString csv = m_store->path(u"Reports/восьмой"_s);
    // The name is queued without an extension. The saved file gets ".csv" appended, and that full
    // path appears in the message.
    ui::scripted::fileNext(csv);
    window->btnCsv->click();
    QVERIFY(QFileInfo::exists(csv + u".csv"_s));
    QCOMPARE(ui::scripted::shown().value(0), u": Журнал сохранён в файле: "_s + csv + u".csv"_s);
    const QString all = m_store->path(u"все.xlsx"_s);
    ui::scripted::fileNext(all);
    window->btnAllXlsx->click();
    QCOMPARE(reporttest::readXlsx(all, 2).rows.value(4).value(0), u"Яковлева Анна"_s);
    // A cancelled dialog writes nothing.
    ui::scripted::fileNext(QString());
    window->btnXlsx->click();
    QCOMPARE(ui::scripted::shown().size(), 2);
}

void TstAnalysisWindow::reportGetsTheAnalysisPage()
{
    // A stand-in word processor, so nothing is really opened.
    const QString program = m_store->path(u"soffice"_s);
    // A shell script that exits with 0. It is made executable by its owner so it can be run, and
    // recorded as the word processor in the root's config.
    textfile::writeBytes(program, "#!/bin/sh\nexit 0\n");
    QFile(program).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    config::RootConfig(m_store->root()).setWordProcessorPath(program);

    auto form = open();
    // The first click, with the analysis page off, writes one report. Checking mnuRepAnalysis and
    // clicking again writes a second one under a "(2)" name, so the folder ends with two files.
    form->tbeword->click();
    form->mnuRepAnalysis->setChecked(true);
    form->tbeword->click();
    // Sorted by name, which puts the "(2)" report first, as the comments on the checks below note.
    const QStringList reports = QDir(m_store->path(u"Reports"_s)).entryList(QDir::Files, QDir::Name);
    QCOMPARE(reports.size(), 2);
    const auto paragraphs = [&](const QString &name) {
        return reporttest::readOdt(m_store->path(u"Reports/"_s + name)).paragraphs;
    };
    QVERIFY(!paragraphs(reports[1]).contains(u"Анализ теста"_s)); // "7А ... Оптика.odt", the first one
    QVERIFY(paragraphs(reports[0]).contains(u"Анализ теста"_s));  // "... (2).odt"
    QVERIFY(ui::scripted::shown().isEmpty());
}

void TstAnalysisWindow::englishTexts()
{
    // The language is switched before the window is built, so its texts come out in English from
    // the start.
    lang::setCurrentLanguage(u"English"_s);
    auto form = open();
    QStringList keys;
    // Every key looked up while LLang retranslates and the analysis window opens is recorded. The
    // observer is cleared before the checks, so lookups made by them are not counted.
    lang::setKeyObserver([&](const QString &key) { keys << key; });
    form->LLang();
    form->mnuAnalysis->trigger();
    lang::setKeyObserver({});
    // missingKeys lists the recorded keys that English.lng lacks; they are joined into the failure
    // message.
    const QStringList missing = translations::missingKeys(keys, kLanguages + u"/English.lng"_s);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u", "_s)));

    QCOMPARE(form->tbAnalysis->toolTip(), u"Question and mark analysis"_s);
    QCOMPARE(form->mnuGradebook->text(), u"Class gradebook"_s);
    journal::TfrmAnalysis *window = form->frmAnalysis();
    QCOMPARE(window->windowTitle(), u"Test analysis"_s);
    QCOMPARE(window->lstQuestions->headerItem()->text(3), u"Share right"_s);
    QCOMPARE(rowsOf(window->lstQuestions).value(0).value(7), u"nearly all right"_s);
    QCOMPARE(form->frmGradebook()->btnCsv->text(), u"Save as CSV"_s);
}

QTEST_MAIN(TstAnalysisWindow)
#include "tst_analysiswindow.moc"
