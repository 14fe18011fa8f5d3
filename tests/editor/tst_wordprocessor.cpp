// Writing questions in the word processor: links pointed at the folder handed over, how the processor
// is started, and stand-in processors that save pictures the ways real ones do, fail to start, or are
// LibreOffice itself.
#include "../support/editorroot.h"

#include "editor/ui/mainwindow.h"
#include "editor/ui/textpane.h"
#include "editor/core/wordprocessor.h"

#include "shared/lang.h"
#include "shared/textfile.h"
#include "shared/ui/controls.h"
#include "shared/ui/dialogs.h"

#include <QApplication>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>

#include <csignal>

using namespace editor;

namespace {

using editortest::writeFile;

void writeScript(const QString &path, const QByteArray &body)
{
    // Adds a sh interpreter line and makes the file executable by its owner, so the path can be
    // handed to the editor as a program to start.
    writeFile(path, "#!/bin/sh\n" + body);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

// Each test builds a new editor root from the language folder in init(). cleanup() drops that
// root, so no folder or setting carries over between tests.
class TstWordProcessor : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void relinking_data();
    void relinking();
    void startingTheProcessor_data();
    void startingTheProcessor();
    void newQuestionTakesThePicturesFromWhereTheyAre();
    void editingMovesPicturesOutAndBack();
    void processorThatCannotStartGivesThePicturesBack_data();
    void processorThatCannotStartGivesThePicturesBack();
    void teacherCanStopWaiting();
    void libreOfficeSavesThePageBack();

private:
    // Writes config.ini with PathWord in section [PO] before the form is built, so the form reads
    // the processor path from it. Gives null if the window never appears, which the caller's
    // QVERIFY turns into a failure.
    std::unique_ptr<TForm1> open(const QString &pathWord);

    std::unique_ptr<editortest::EditorRoot> m_root;
    // Borrowed from m_root and not owned; it is valid only until cleanup() resets the root.
    QTemporaryDir *m_dir = nullptr;
    QString m_tests;
    editor::EditorPaths m_paths;
};

void TstWordProcessor::init()
{
    m_root = std::make_unique<editortest::EditorRoot>();
    // The language files are loaded from the source tree so that message texts can be matched.
    QVERIFY(m_root->make(QStringLiteral(SOURCE_DIR "/data/lang/editor")));
    m_dir = m_root->dir.get();
    m_paths = m_root->paths;
    m_tests = m_root->tests;
}

void TstWordProcessor::cleanup()
{
    m_root.reset();
}

std::unique_ptr<TForm1> TstWordProcessor::open(const QString &pathWord)
{
    textfile::writeLines(m_dir->filePath(QStringLiteral("config.ini")),
                         {QStringLiteral("[PO]"), QStringLiteral("PathWord=") + pathWord});
    auto form = std::make_unique<TForm1>(m_paths);
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        return nullptr;
    return form;
}

void TstWordProcessor::relinking_data()
{
    // Each row starts with counter 5. A name already in tmp.files is replaced by f plus the
    // counter, and the counter then goes up by one.
    QTest::addColumn<QStringList>("taken"); // names already in the folder
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("relinked");
    QTest::addColumn<int>("counter");
    // The folder part is dropped, a backslash counts as a separator, and %20 is decoded to a
    // space. No name clashed, so the counter stays 5.
    QTest::newRow("into the folder") << QStringList{} << "<IMG src=\"T(1).files/f0.gif\"><IMG SRC=\"x\\my%20p.png\">"
                                     << "<IMG src=\"tmp.files/f0.gif\"><IMG SRC=\"tmp.files/my p.png\">" << 5;
    QTest::newRow("a taken name gets f and the counter")
        << QStringList{QStringLiteral("pic.gif")} << "<IMG src=\"pic.gif\">"
        << "<IMG src=\"tmp.files/f5.gif\">" << 6;
    // Both links end in pic.gif, which is taken. They share the one new name f5.gif and the
    // counter rises only once, to 6.
    QTest::newRow("the same picture twice keeps one name")
        << QStringList{QStringLiteral("pic.gif")} << "<IMG src=\"a/pic.gif\"><IMG src=\"pic.gif\">"
        << "<IMG src=\"tmp.files/f5.gif\"><IMG src=\"tmp.files/f5.gif\">" << 6;
    QTest::newRow("web links stay") << QStringList{} << "<A HREF=\"http://example.org/a.gif\">"
                                    << "<A HREF=\"http://example.org/a.gif\">" << 5;
}

void TstWordProcessor::relinking()
{
    QFETCH(QStringList, taken);
    QFETCH(QString, line);
    for (const QString &name : taken)
        writeFile(m_tests + QStringLiteral("/tmp.files/") + name, "x");
    // The picture folder is given relative to m_tests, which is where the taken names were
    // written.
    const Relinked r = RelinkForEditing({line}, m_tests, QStringLiteral("tmp.files"), 5);
    QTEST(r.lines.value(0), "relinked");
    QTEST(int(r.counter), "counter");
}

void TstWordProcessor::startingTheProcessor_data()
{
    QTest::addColumn<QString>("pathWord");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    const QString page = QStringLiteral("/r/Tests/tmp.htm");
    // lowriter is started with a user profile in the given folder and without a splash screen, the
    // page last.
    QTest::newRow("LibreOffice gets a profile of its own")
        << "/usr/bin/lowriter"
        << "/usr/bin/lowriter"
        << QStringList{QStringLiteral("-env:UserInstallation=file:///p/writer"), QStringLiteral("--nologo"), page};
    // The whole path, with its blanks, quotes and semicolon, stays the program name and no shell
    // splits it; any other program gets only the page.
    QTest::newRow("spaces and quotes are the program's name, not a command line")
        << "/opt/My Word/\"w\"; rm -rf ~"
        << "/opt/My Word/\"w\"; rm -rf ~" << QStringList{page};
}

void TstWordProcessor::startingTheProcessor()
{
    QFETCH(QString, pathWord);
    // The page path and profile folder are plain strings; no file needs to exist for the command
    // to be built.
    const ProcessorCommand c =
        processorCommand(pathWord, QStringLiteral("/r/Tests/tmp.htm"), QStringLiteral("/p/writer"));
    QTEST(c.program, "program");
    QTEST(c.arguments, "arguments");
}

void TstWordProcessor::newQuestionTakesThePicturesFromWhereTheyAre()
{
    const QString elsewhere = m_dir->filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(elsewhere));
    // A processor in a folder with a blank and a quote in its name, saving one picture in tmp.files,
    // one beside the page and one by absolute path.
    const QString processor = m_dir->filePath(QStringLiteral("my \"word\"/proc.sh"));
    // The script writes one picture into tmp.files, one beside the page and one by absolute path
    // elsewhere. It then writes the page linking all three and a web address.
    writeScript(processor, QStringLiteral(R"(page="$1"; dir=$(dirname "$page")
printf A > "$dir/tmp.files/a.png"; printf B > "$dir/b.png"; printf C > "%1/c.png"
cat > "$page" <<'END'
<HTML><BODY>
<IMG src="tmp.files/a.png"><IMG src="b.png"><IMG src="%1/c.png"><A HREF="http://example.org/x.gif">w</A>
</BODY></HTML>
END
)")
                               .arg(elsewhere)
                               .toUtf8());
    // This picture belongs to another question. It is written before the form opens and again
    // after, to show the picture survives the clash of names.
    writeFile(m_tests + QStringLiteral("/temp.files/a.png"), "picture of another question");
    auto form = open(processor);
    QVERIFY(form);
    // The unsaved folder is emptied at start: the other question's picture comes back after it.
    writeFile(m_tests + QStringLiteral("/temp.files/a.png"), "picture of another question");
    // Starts the processor on a new question; the click returns only once the processor has ended
    // and its page has been taken in.
    form->btnEditWord->click();
    const QStringList lines = form->text()->htmlLines();
    // a.png is already taken in temp.files, so its picture becomes f0.png. b.png and c.png keep
    // their names after being copied in from beside the page and from elsewhere, and the web link
    // is left alone.
    QCOMPARE(lines.value(1),
             QStringLiteral("<IMG src=\"temp.files/f0.png\"><IMG src=\"temp.files/b.png\">"
                            "<IMG src=\"temp.files/c.png\"><A HREF=\"http://example.org/x.gif\">w</A>"));
    QCOMPARE(textfile::readBytes(m_tests + QStringLiteral("/temp.files/f0.png")), QByteArray("A"));
    QCOMPARE(textfile::readBytes(m_tests + QStringLiteral("/temp.files/a.png")),
             QByteArray("picture of another question"));
    QCOMPARE(textfile::readBytes(m_tests + QStringLiteral("/temp.files/b.png")), QByteArray("B"));
    QCOMPARE(textfile::readBytes(m_tests + QStringLiteral("/temp.files/c.png")), QByteArray("C"));
    // The page from the processor is treated as external text and shown in preview.
    QVERIFY(form->text()->external());
    QCOMPARE(form->text()->mode(), TextPane::Mode::Preview);
    // The processor's page and its tmp.files folder are gone once it has finished, and the form is
    // usable again.
    QVERIFY(!QFileInfo::exists(m_tests + QStringLiteral("/tmp.htm")));
    QVERIFY(!QFileInfo::exists(m_tests + QStringLiteral("/tmp.files")));
    QVERIFY(form->isEnabled());
    QVERIFY(ui::scripted::shown().isEmpty());

    // A second new question replaces the text: asked first.
    ui::scripted::answerNext(false);
    form->btnEditWord->click();
    QCOMPARE(form->text()->htmlLines(), lines);
    QCOMPARE(ui::scripted::shown().size(), 1);
}

void TstWordProcessor::editingMovesPicturesOutAndBack()
{
    // The processor adds a line and notes which pictures it was given.
    const QString processor = m_dir->filePath(QStringLiteral("edit.sh"));
    // The script lists what it finds in tmp.files and adds a paragraph before </BODY>, so the test
    // can see both what went out and what came back.
    writeScript(processor, QStringLiteral(R"(dir=$(dirname "$1"); ls "$dir/tmp.files" > "%1/given.txt"
sed -i 's#</BODY>#<P>добавлено</P></BODY>#' "$1"
)")
                               .arg(m_dir->path())
                               .toUtf8());
    auto form = open(processor);
    QVERIFY(form);
    writeFile(m_tests + QStringLiteral("/temp.files/f0.gif"), "zero");
    writeFile(m_tests + QStringLiteral("/temp.files/f1.gif"), "one");
    form->text()->setHtmlLines({QStringLiteral("<HTML><BODY>"),
                                QStringLiteral("<IMG SRC=\"temp.files/f0.gif\"><IMG SRC=\"temp.files/f1.gif\">"),
                                QStringLiteral("</BODY></HTML>")});
    form->text()->setExternal(true);
    // For an external text the edit button starts the processor instead of the rich-text editor.
    form->text()->btnEdit->click();
    // The processor was given both pictures under their own names.
    QCOMPARE(textfile::readLines(m_dir->filePath(QStringLiteral("given.txt"))),
             (QStringList{QStringLiteral("f0.gif"), QStringLiteral("f1.gif")}));
    const QStringList lines = form->text()->htmlLines();
    // The links point at temp.files again, and the same two pictures with unchanged bytes are the
    // only files there.
    QCOMPARE(lines.value(1), QStringLiteral("<IMG SRC=\"temp.files/f0.gif\"><IMG SRC=\"temp.files/f1.gif\">"));
    QVERIFY(lines.value(2).contains(QStringLiteral("добавлено")));
    QCOMPARE(textfile::readBytes(m_tests + QStringLiteral("/temp.files/f0.gif")), QByteArray("zero"));
    QCOMPARE(textfile::readBytes(m_tests + QStringLiteral("/temp.files/f1.gif")), QByteArray("one"));
    QCOMPARE(QDir(m_tests + QStringLiteral("/temp.files")).entryList(QDir::Files).size(), 2);
}

void TstWordProcessor::processorThatCannotStartGivesThePicturesBack_data()
{
    QTest::addColumn<QString>("pathWord");
    QTest::addColumn<QString>("message");
    // A program path that does not exist is reported as "Невозможно запустить"; an empty one as
    // "не задан".
    QTest::newRow("no such program") << QStringLiteral("/nonexistent/no word") << "Невозможно запустить";
    QTest::newRow("not set") << QString() << "не задан";
}

void TstWordProcessor::processorThatCannotStartGivesThePicturesBack()
{
    QFETCH(QString, pathWord);
    QFETCH(QString, message);
    auto form = open(pathWord);
    QVERIFY(form);
    writeFile(m_tests + QStringLiteral("/temp.files/f0.gif"), "zero");
    const QStringList page{QStringLiteral("<HTML>"), QStringLiteral("<IMG SRC=\"temp.files/f0.gif\">"),
                           QStringLiteral("</HTML>")};
    form->text()->setHtmlLines(page);
    form->text()->setExternal(true);
    form->text()->btnEdit->click();
    // Exactly one message is shown, and whatever the failure the picture is back in temp.files,
    // the page is unchanged, tmp.files is removed and the form is enabled again.
    QCOMPARE(ui::scripted::shown().size(), 1);
    QVERIFY2(ui::scripted::shown().first().contains(message), qPrintable(ui::scripted::shown().first()));
    QCOMPARE(textfile::readBytes(m_tests + QStringLiteral("/temp.files/f0.gif")), QByteArray("zero"));
    QCOMPARE(form->text()->htmlLines(), page);
    QVERIFY(!QFileInfo::exists(m_tests + QStringLiteral("/tmp.files")));
    QVERIFY(form->isEnabled());
}

// A processor that hands the page on, or shows no window, does not keep the editor waiting.
void TstWordProcessor::teacherCanStopWaiting()
{
    const QString processor = m_dir->filePath(QStringLiteral("slow.sh"));
    const QString pidFile = m_dir->filePath(QStringLiteral("slow.pid"));
    // exec replaces the shell with sleep, so the PID written is the one to end.
    writeScript(processor, QStringLiteral("echo $$ > '%1'\nexec sleep 30\n").arg(pidFile).toUtf8());
    // The processor lives on by design once the teacher comes back; the test ends it, or it would
    // hold the test runner's output open for its 30 s.
    const auto endProcessor = qScopeGuard([&] {
        // Waits up to 5 s for the PID file and sends SIGTERM only for a positive PID read from it.
        if (!QTest::qWaitFor([&] { return QFileInfo(pidFile).size() > 0; }, 5000))
            return; // the processor never started: nothing to end
        const qint64 pid = QString::fromLatin1(textfile::readBytes(pidFile)).trimmed().toLongLong();
        if (pid > 0)
            ::kill(pid_t(pid), SIGTERM);
    });
    auto form = open(processor);
    QVERIFY(form);
    // The edit click waits for the processor while still running events, so this timer fires
    // during that wait. It presses the button of the visible waiting window that lets the teacher
    // go back.
    QTimer::singleShot(300, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == u"frmWordWait" && w->isVisible())
                w->findChild<QPushButton *>(QStringLiteral("btnWordBack"))->click();
    });
    QElapsedTimer clock;
    clock.start();
    form->btnEditWord->click();
    // The click returns long before the 30 s sleep ends.
    QVERIFY(clock.elapsed() < 10000);
    QVERIFY(form->isEnabled());
    // Going back leaves the editor usable and its page as it was, still starting with <HTML>, and
    // removes tmp.htm.
    QCOMPARE(form->text()->htmlLines().value(0), QStringLiteral("<HTML>"));
    QVERIFY(!QFileInfo::exists(m_tests + QStringLiteral("/tmp.htm")));
}

void TstWordProcessor::libreOfficeSavesThePageBack()
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    // Without soffice on the path this test is skipped rather than failed.
    if (soffice.isEmpty())
        QSKIP("LibreOffice is not installed here (scripts/setup installs libreoffice-writer-nogui)");
    // LibreOffice opens the page and saves it again as HTML, as a teacher's Ctrl+S would, with a
    // profile of its own; the picture stays linked in tmp.files.
    const QString processor = m_dir->filePath(QStringLiteral("lo.sh"));
    // The script writes the GIF89a bytes as a picture and a page linking it. LibreOffice, headless
    // and with its own profile, converts that page to HTML in an out folder, and the result is
    // moved back over the page.
    writeScript(processor, QStringLiteral(R"(dir=$(dirname "$1"); out="%1/out"
printf 'GIF89a' > "$dir/tmp.files/p.gif"
printf '<HTML><BODY><P>Вопрос из LibreOffice</P><P><IMG SRC="tmp.files/p.gif" WIDTH=10 HEIGHT=10></P></BODY></HTML>\r\n' > "$1"
"%2" -env:UserInstallation=file://%1/profile --headless --convert-to html:HTML --outdir "$out" "$1" >/dev/null 2>&1
mv "$out/tmp.html" "$1"
)")
                               .arg(m_dir->path(), soffice)
                               .toUtf8());
    auto form = open(processor);
    QVERIFY(form);
    form->btnEditWord->click();
    const QString text = form->text()->htmlLines().join(u'\n');
    QVERIFY2(text.contains(QStringLiteral("Вопрос из LibreOffice")), qPrintable(text));
    // After LibreOffice's save the link is rewritten to temp.files and the picture's bytes arrive
    // there unchanged, with no message shown.
    QVERIFY2(text.contains(QStringLiteral("temp.files/p.gif")), qPrintable(text));
    QCOMPARE(textfile::readBytes(m_tests + QStringLiteral("/temp.files/p.gif")), QByteArray("GIF89a"));
    QVERIFY(ui::scripted::shown().isEmpty());
}

QTEST_MAIN(TstWordProcessor)
#include "tst_wordprocessor.moc"
