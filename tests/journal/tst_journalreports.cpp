// The main window's reports: what the list shows, in its order and with the marks just changed, goes
// into a report kept in Reports/ and opened in the word processor of the settings.
#include "journal/ui/mainwindow.h"
#include "journal/core/report.h"
#include "journal/ui/reportprinter.h"

#include "shared/config.h"
#include "shared/lang.h"
#include "shared/textfile.h"
#include "shared/ui/controls.h"
#include "shared/ui/dialogs.h"
#include "shared/usererror.h"

#include "../support/journalstore.h"
#include "reportfiles.h"

#include <QPrinter>
#include <QtTest>

using namespace Qt::StringLiterals;

class TstJournalReports : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void wordReportShowsTheList();
    void nothingLoaded();
    void printWithoutPrinter();
    void printerThatCannotStart();

private:
    // Loads 5А, 10.03.25 and Информатика->Столицы without showing the window; these tests only
    // click and read files.
    std::unique_ptr<journal::TForm1> openLoaded();
    std::unique_ptr<journaltest::StoreCopy> m_store;
};

void TstJournalReports::init()
{
    // A fresh fixture copy, the built-in language and scripted dialogs for each test, so reports
    // written in one test are not seen by the next.
    m_store = std::make_unique<journaltest::StoreCopy>(QStringLiteral(TEST_DATA_DIR "/journal/school"));
    lang::setCurrentLanguage(lang::builtInLanguage());
    ui::scripted::begin();
}

void TstJournalReports::cleanup()
{
    ui::scripted::end();
    m_store.reset();
}

std::unique_ptr<journal::TForm1> TstJournalReports::openLoaded()
{
    auto form = std::make_unique<journal::TForm1>(journal::JournalPaths{m_store->path(u"Pupils"_s), m_store->root()});
    form->loadTopic(u"5А"_s, u"10.03.25"_s, u"Информатика->Столицы"_s);
    return form;
}

void TstJournalReports::wordReportShowsTheList()
{
    // A stand-in word processor that notes what it was asked to open.
    const QString program = m_store->path(u"soffice"_s);
    // The program writes each argument on its own line to a .part file and then renames it, so the
    // noted file appears only once it is complete.
    const QString noted = m_store->path(u"arguments"_s);
    textfile::writeBytes(
        program, u"#!/bin/sh\nprintf '%s\\n' \"$@\" > \"%1.part\" && mv \"%1.part\" \"%1\"\n"_s.arg(noted).toUtf8());
    // The owner may run it; without the execute bit the window could not start the program.
    QFile(program).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    config::RootConfig(m_store->root()).setWordProcessorPath(program);

    auto form = openLoaded();
    // The first row is Кузнецов; the note click gives him 5-, and the report must carry that mark
    // rather than the one on file.
    form->lstPps->setCurrentItem(form->lstPps->topLevelItem(0)); // Кузнецов
    form->cmbNoteClick(u"5-"_s);
    form->tbeword->click();

    const QStringList reports = QDir(m_store->path(u"Reports"_s)).entryList(QDir::Files);
    // Exactly one file, named class, date and topic: Информатика->Столицы becomes
    // Информатика-_Столицы, the > turned into _ while the - stays.
    QCOMPARE(reports, QStringList{u"5А 10.03.25 Информатика-_Столицы.odt"_s});
    const QString report = m_store->path(u"Reports/"_s + reports.first());
    // The program runs apart from the test, so its output is waited for rather than read at once.
    QTRY_VERIFY(QFileInfo::exists(noted));
    // One argument only: the report's full path.
    QCOMPARE(textfile::readBytes(noted), (report + u'\n').toUtf8());

    const reporttest::OdtDocument doc = reporttest::readOdt(report);
    QVERIFY(doc.wellFormed);
    // Rows in the list's order, the name column as the list shows it, and Кузнецов's changed mark.
    const QList<QStringList> expected = {
        {u"Ученик"_s, u"Вариант"_s, u"Оценка"_s},   {u"Кузнецов Олег"_s, u"1"_s, u"5-"_s},
        {u"Мария Сидорова Анна"_s, u"3"_s, u"3"_s}, {u"Петров Иван"_s, u"1"_s, u"4"_s},
        {u"Петров Иван"_s, u"2"_s, u"5"_s},         {u"Смирнова Ольга"_s, u"1"_s, u"3"_s}};
    QCOMPARE(doc.texts(), expected);
    QVERIFY(ui::scripted::shown().isEmpty());
}

void TstJournalReports::nothingLoaded()
{
    journal::TForm1 form(journal::JournalPaths{m_store->path(u"Pupils"_s), m_store->root()});
    // The workbook report with no topic loaded: exactly one message asking for a topic, and
    // Reports is not created.
    form.tbeexel->click();
    QCOMPARE(ui::scripted::shown().size(), 1);
    QVERIFY(ui::scripted::shown().first().contains(u"загрузите тему"_s));
    QVERIFY(!QFileInfo::exists(m_store->path(u"Reports"_s)));
}

void TstJournalReports::printWithoutPrinter()
{
    // With a default printer present the report would really be printed, so the test runs only
    // without one.
    if (journal::hasDefaultPrinter())
        QSKIP("this computer has a printer: the report would be printed");
    auto form = openLoaded();
    // The one question, whose text mentions PDF, is answered no, and nothing is written to
    // Reports.
    ui::scripted::answerNext(false);
    form->mnuprint->trigger();
    QCOMPARE(ui::scripted::shown().size(), 1);
    QVERIFY(ui::scripted::shown().first().contains(u"PDF"_s));
    QVERIFY(!QFileInfo::exists(m_store->path(u"Reports"_s)));
}

void TstJournalReports::printerThatCannotStart()
{
    // A PDF printer whose file lies in a folder that does not exist, so printing cannot start;
    // printReport must turn that into a UserError even for a report with no rows.
    QPrinter unreachable;
    unreachable.setOutputFormat(QPrinter::PdfFormat);
    unreachable.setOutputFileName(m_store->path(u"no-such-folder/printed.pdf"_s));
    journal::Report report = journal::makeReport(u"5А"_s, u"10.03.25"_s, u"Тема"_s, {});
    QVERIFY_THROWS_EXCEPTION(UserError, journal::printReport(report, unreachable));
}

QTEST_MAIN(TstJournalReports)
#include "tst_journalreports.moc"
