// Opening a report in the teacher's office programs: the real LibreOffice takes the journal's command
// line and opens the document; a program that gives up at once is told to the teacher with the path.
#include "journal/core/programwatch.h"
#include "journal/core/report.h"

#include "shared/textfile.h"

#include <QDir>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// A shell script standing in for a program.
QString script(const QTemporaryDir &dir, const QString &name, const QString &body)
{
    const QString path = dir.filePath(name);
    textfile::writeBytes(path, (u"#!/bin/sh\n"_s + body + u'\n').toUtf8());
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// The process and everything it started, children first, by their ids.
void killTree(qint64 pid)
{
    const QStringList tasks = QDir(u"/proc/%1/task"_s.arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        const QString children =
            QString::fromLatin1(textfile::readBytes(u"/proc/%1/task/%2/children"_s.arg(pid).arg(task)));
        for (const QString &child : children.split(u' ', Qt::SkipEmptyParts))
            killTree(child.toLongLong());
    }
    ::kill(pid_t(pid), SIGKILL);
}

} // namespace

class TstProgramWatch : public QObject
{
    Q_OBJECT

private slots:
    void earlyErrorIsReported();
    void programStillRunningAfterTheWatchIsLeftAlone();
    void programThatCannotStart();
    void libreOfficeOpensTheReport_data();
    void libreOfficeOpensTheReport();
};

void TstProgramWatch::earlyErrorIsReported()
{
    QTemporaryDir dir;
    const QString program = script(dir, u"soffice"_s, u"echo \"Error in option: --n\"; exit 1"_s);
    journal::ProgramWatch watch;
    watch.setWatchTime(600000);
    QSignalSpy failed(&watch, &journal::ProgramWatch::failed);
    const QString report = dir.filePath(u"Reports/5А 10.03.25 т.odt"_s);
    QVERIFY(watch.start(journal::wordProcessorCommand(program, report), report) > 0);
    QTRY_COMPARE(failed.size(), 1);
    QCOMPARE(failed.first().at(0).toString(), report);
    QCOMPARE(failed.first().at(1).toString(), u"Error in option: --n"_s);

    // A program that does its work and ends well is no failure.
    const QString fine = script(dir, u"fine"_s, u"exit 0"_s);
    const qint64 pid = watch.start({fine, {report}}, report);
    QVERIFY(pid > 0);
    QTRY_VERIFY(!QFileInfo::exists(u"/proc/%1"_s.arg(pid)));
    QTest::qWait(50);
    QCOMPARE(failed.size(), 1);
}

void TstProgramWatch::programStillRunningAfterTheWatchIsLeftAlone()
{
    QTemporaryDir dir;
    const QString program = script(dir, u"slow"_s, u"exec sleep 600"_s);
    journal::ProgramWatch watch;
    watch.setWatchTime(0);
    QSignalSpy failed(&watch, &journal::ProgramWatch::failed);
    const qint64 pid = watch.start({program, {}}, dir.filePath(u"r.odt"_s));
    QVERIFY(pid > 0);
    QTest::qWait(20); // the watch of no time at all is over
    ::kill(pid_t(pid), SIGKILL);
    QTRY_VERIFY(!QFileInfo::exists(u"/proc/%1"_s.arg(pid)));
    QTest::qWait(50);
    QCOMPARE(failed.size(), 0);
}

void TstProgramWatch::programThatCannotStart()
{
    QTemporaryDir dir;
    journal::ProgramWatch watch;
    QCOMPARE(watch.start({dir.filePath(u"no-such-program"_s), {}}, dir.filePath(u"r.odt"_s)), 0);
}

void TstProgramWatch::libreOfficeOpensTheReport_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("spreadsheet");
    QTest::newRow("text") << u"5А 10.03.25 тема.odt"_s << false;
    QTest::newRow("workbook") << u"5А 10.03.25 тема.xlsx"_s << true;
}

void TstProgramWatch::libreOfficeOpensTheReport()
{
    QFETCH(QString, file);
    QFETCH(bool, spreadsheet);
    const QString soffice = QStandardPaths::findExecutable(u"soffice"_s);
    QVERIFY2(!soffice.isEmpty(), "scripts/setup installs libreoffice-writer-nogui and libreoffice-calc-nogui");
    QTemporaryDir dir;
    const QString path = dir.filePath(file);
    journal::Report report{
        u"5А"_s, u"10.03.25"_s, u"тема"_s, {{u"Петров Иван"_s, u"1"_s, u"5"_s}}, journal::ReportTexts::lookUp()};
    journal::writeReport(report, spreadsheet ? journal::ReportFormat::Xlsx : journal::ReportFormat::Odt, path);

    // Exactly the journal's command; LibreOffice gets a home of its own, so a fresh profile and no
    // running instance of the machine's user is asked instead.
    const journal::OpenCommand command =
        spreadsheet ? journal::spreadsheetCommand(soffice, path) : journal::wordProcessorCommand(soffice, path);
    QCOMPARE(command.program, soffice);
    journal::ProgramWatch watch;
    watch.setWatchTime(600000);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_s, dir.filePath(u"home"_s));
    environment.remove(u"XDG_CONFIG_HOME"_s);
    watch.setEnvironment(environment);
    QSignalSpy failed(&watch, &journal::ProgramWatch::failed);
    const qint64 pid = watch.start(command, path);
    QVERIFY(pid > 0);

    // LibreOffice marks a document it has opened for editing with a lock file beside it.
    const QString lock = dir.filePath(u".~lock."_s + file + u'#');
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(lock) || !failed.isEmpty(), 300000);
    killTree(pid);
    QVERIFY2(failed.isEmpty(), qPrintable(failed.value(0).value(1).toString()));

    // The same check catches the option LibreOffice rejects (a watch of its own: the one above
    // sees the program it started being killed).
    journal::ProgramWatch second;
    second.setWatchTime(600000);
    second.setEnvironment(environment);
    QSignalSpy rejected(&second, &journal::ProgramWatch::failed);
    QVERIFY(second.start({soffice, {u"--n"_s, path}}, path) > 0);
    QTRY_VERIFY_WITH_TIMEOUT(!rejected.isEmpty(), 300000);
    QVERIFY2(rejected.first().at(1).toString().contains(u"Error in option: --n"_s),
             qPrintable(rejected.first().at(1).toString()));
    QCOMPARE(rejected.first().at(0).toString(), path);
}

QTEST_MAIN(TstProgramWatch)
#include "tst_programwatch.moc"
