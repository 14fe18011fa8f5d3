// A teacher's work in the editor's window: nothing replaced without Yes / No / Cancel, the title and
// the status line telling what the test is and where it went, pictures put in by button, menu, paste
// and drop ending in a saved test the server sends, undo and redo, and the recent tests.
#include "../support/editorroot.h"

#include "editor/ui/answerpane.h"
#include "editor/ui/librarydialog.h"
#include "editor/ui/mainwindow.h"
#include "editor/core/recenttests.h"
#include "editor/ui/textpane.h"

#include "server/core/loadedtests.h"
#include "shared/markscale.h"
#include "shared/testfile.h"
#include "shared/textfile.h"
#include "shared/ui/controls.h"
#include "shared/ui/dialogs.h"

#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTextEdit>
#include <QTreeWidget>
#include <QtTest>

using editor::TextPane;
using editor::TForm1;

namespace {

// Same language folder as the window tests; init hands it to EditorRoot::make.
const QString kLanguages = QStringLiteral(SOURCE_DIR "/data/lang/editor");

// The five ways the test on screen can be replaced; Q_DECLARE_METATYPE below lets it serve as a
// data column.
enum class Action { New, Open, Import, BankImport, Close };

// Builds in memory a test with one question and one answer, numbered "1. " plus the given text,
// along with the other keys the editor writes; saved to disk, it serves as a file to open, import
// or save over.
TTest oneQuestionTest(const QString &answer)
{
    TTest t;
    t.WriteQuestionText(1,
                        {QStringLiteral("<HTML>"), QStringLiteral("<BODY>Сколько?</BODY>"), QStringLiteral("</HTML>")});
    t.WriteKey(TTest::QuestionSection(1), QStringLiteral("tVpr"), QStringLiteral("1"));
    t.WriteKey(TTest::QuestionSection(1), QStringLiteral("cntO"), QStringLiteral("1"));
    t.WriteKey(TTest::QuestionSection(1), QStringLiteral("Otv1"), QStringLiteral("1. ") + answer);
    t.WriteKey(TTest::QuestionSection(1), QStringLiteral("AnswR"), QStringLiteral("1#"));
    t.WriteIntKey(QStringLiteral("<Conf>"), QStringLiteral("cntV"), 1);
    t.WriteIntKey(QStringLiteral("<Conf>"), QStringLiteral("cntF"), 0);
    return t;
}

QString storedText(TForm1 &form)
{
    // The rich text as it would be stored: converted the way saving converts it.
    form.text()->RichToHtml();
    return form.text()->htmlLines().join(u'\n');
}

} // namespace

// Needed for QTest::addColumn<Action> and QFETCH to accept the enum.
Q_DECLARE_METATYPE(Action)

class TstEditorWork : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void replacingTheTestAsksFirst_data();
    void replacingTheTestAsksFirst();
    void yesSavesANamedTestBeforeItGoes();
    void titleAndStatusLineFollowTheTest();
    void newTestOpensForWriting();
    void picturesGoIntoTheTest_data();
    void picturesGoIntoTheTest();
    void undoAndRedoCoverTextAndPictures();
    void recentTestsAreKept();

private:
    std::unique_ptr<TForm1> open();
    // Writes a 12 by 8 picture of one colour under pictures/ in the temporary root, creating
    // folders as needed; QImage::save picks the format from the suffix. Returns the full path.
    QString picture(const QString &name, Qt::GlobalColor colour);
    // Saves the test on screen through the library dialog as Математика&&<name>(1).
    bool saveAs(TForm1 &form, const QString &name);

    // Rebuilt in init and dropped in cleanup, so every function starts with an empty library.
    std::unique_ptr<editortest::EditorRoot> m_root;
};

void TstEditorWork::init()
{
    m_root = std::make_unique<editortest::EditorRoot>();
    QVERIFY(m_root->make(kLanguages));
    // tests.lst names the one section, Математика, that saveAs looks for in the library dialog's
    // tree.
    textfile::writeLines(m_root->paths.programFolder + QStringLiteral("/tests.lst"), {QStringLiteral("Математика")});
}

void TstEditorWork::cleanup()
{
    // The paste case puts an image on the application-wide clipboard; clearing it keeps that image
    // out of later functions.
    QGuiApplication::clipboard()->clear();
    m_root.reset();
}

std::unique_ptr<TForm1> TstEditorWork::open()
{
    auto form = std::make_unique<TForm1>(m_root->paths);
    form->show();
    // A null return means the window never appeared; callers QVERIFY it.
    if (!QTest::qWaitForWindowExposed(form.get()))
        return nullptr;
    return form;
}

QString TstEditorWork::picture(const QString &name, Qt::GlobalColor colour)
{
    const QString path = m_root->dir->filePath(QStringLiteral("pictures/") + name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(12, 8, QImage::Format_RGB32);
    image.fill(colour);
    image.save(path);
    return path;
}

bool TstEditorWork::saveAs(TForm1 &form, const QString &name)
{
    form.mnuSaveAs->trigger();
    editor::TfrmSLT *dialog = form.frmSLT();
    const QList<QTreeWidgetItem *> found =
        dialog->TV1->findItems(QStringLiteral("Математика"), Qt::MatchExactly | Qt::MatchRecursive);
    // False when Save As did not open the dialog or the section is missing from its tree.
    if (!dialog->isVisible() || found.isEmpty())
        return false;
    dialog->TV1->setCurrentItem(found.first());
    dialog->txtNT->setText(name);
    // The name and variant 1 give the stem Математика&&<name>(1) that the callers then look for.
    dialog->txtVar->setText(QStringLiteral("1"));
    dialog->btnST->click();
    // The dialog hides only once the save went through, so a still-visible dialog counts as
    // failure.
    return !dialog->isVisible();
}

void TstEditorWork::replacingTheTestAsksFirst_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<int>("answer");
    // Each action gets a Cancel row and a No row, ten rows in all; Yes is covered separately
    // because it needs a named test.
    for (const auto &[name, action] :
         {std::pair{"new", Action::New}, std::pair{"open", Action::Open}, std::pair{"import a test", Action::Import},
          std::pair{"import a bank", Action::BankImport}, std::pair{"close", Action::Close}}) {
        QTest::newRow(qPrintable(QStringLiteral("%1, Cancel").arg(QLatin1String(name))))
            << action << int(ui::Answer::Cancel);
        QTest::newRow(qPrintable(QStringLiteral("%1, No").arg(QLatin1String(name)))) << action << int(ui::Answer::No);
    }
}

void TstEditorWork::replacingTheTestAsksFirst()
{
    QFETCH(Action, action);
    QFETCH(int, answer);
    // A saved one-question test outside the library and a GIFT text bank with two questions, so
    // the question count after import tells which source was read.
    const QString imported = m_root->dir->filePath(QStringLiteral("elsewhere/Импорт(3).tst"));
    QDir().mkpath(QFileInfo(imported).absolutePath());
    testfile::save(imported, oneQuestionTest(QStringLiteral("из файла")));
    const QString bank = m_root->dir->filePath(QStringLiteral("elsewhere/банк.gift"));
    textfile::writeBytes(bank, "::Q1:: 2+2? {=4 ~5}\n\n::Q2:: 3+3? {=6 ~7}\n");

    auto form = open();
    QVERIFY(form);
    // One added answer makes the window unsaved and marks the title modified.
    QTest::keyClicks(form->answers()->txtAddO, QStringLiteral("my work"));
    form->answers()->btnAddO->click();
    QVERIFY(form->unsaved());
    QVERIFY(form->isWindowModified());

    // The reply is queued before the action, so the unsaved-work box takes it without blocking.
    ui::scripted::answerNext(ui::Answer(answer));
    bool closed = false;
    switch (action) {
    case Action::New:
        form->mnuCr->trigger();
        break;
    case Action::Open:
        form->mnuOpen->trigger();
        break;
    case Action::Import:
        ui::scripted::fileNext(imported);
        form->mnuIT->trigger();
        break;
    case Action::BankImport:
        ui::scripted::fileNext(bank);
        form->mnuIT->trigger();
        break;
    case Action::Close:
        // Only Close reports its outcome; the other actions are judged by the window's state.
        closed = form->close();
        break;
    }
    // Every action, the file-picking ones included, asks before anything else happens.
    QVERIFY(!ui::scripted::shown().isEmpty());
    QVERIFY(ui::scripted::shown().first().contains(QStringLiteral("Тест не был сохранён!")));

    // Cancel must leave a single recorded message: the question itself.
    if (ui::Answer(answer) == ui::Answer::Cancel) {
        // Everything as it was: the work, the window, no dialog opened.
        QCOMPARE(ui::scripted::shown().size(), 1);
        QVERIFY(!closed && form->isVisible());
        QVERIFY(!form->frmSLT()->isVisible());
        QCOMPARE(form->answers()->lstOtv->count(), 1);
        QCOMPARE(form->lstVpr->count(), 1);
        QVERIFY(form->unsaved() && form->isWindowModified());
        if (action == Action::Import || action == Action::BankImport)
            QCOMPARE(ui::scripted::shown().size(), 1); // no file was asked for
        return;
    }
    switch (action) {
    case Action::New:
        QCOMPARE(form->answers()->lstOtv->count(), 0);
        QVERIFY(!form->unsaved() && !form->isWindowModified());
        break;
    // With No, Open goes on to the library dialog, which is rejected to end the case.
    case Action::Open:
        QVERIFY(form->frmSLT()->isVisible());
        form->frmSLT()->reject();
        break;
    case Action::Import:
    case Action::BankImport:
        // What came in is not in the library yet: it is unsaved, and the next New asks again.
        form->frmSLT()->reject();
        QCOMPARE(form->lstVpr->count(), action == Action::Import ? 1 : 2);
        QVERIFY(form->unsaved() && form->isWindowModified());
        ui::scripted::clearShown();
        // A second New now asks again, and Cancel keeps the imported questions.
        ui::scripted::answerNext(ui::Answer::Cancel);
        form->mnuCr->trigger();
        QCOMPARE(ui::scripted::shown().size(), 1);
        QCOMPARE(form->lstVpr->count(), action == Action::Import ? 1 : 2);
        break;
    case Action::Close:
        QVERIFY(closed);
        break;
    }
}

void TstEditorWork::yesSavesANamedTestBeforeItGoes()
{
    // A named test in the library is opened through the recent list so the window knows its file;
    // Yes must then write to that file.
    const QString file = m_root->tests + QStringLiteral("/Математика&&Дроби(1).tst");
    testfile::save(file, oneQuestionTest(QStringLiteral("половина")));
    auto form = open();
    QVERIFY(form);
    form->openRecent(QStringLiteral("Математика&&Дроби(1)"));
    QCOMPARE(form->currentTestFile(), file);
    QTest::keyClicks(form->answers()->txtAddO, QStringLiteral("third"));
    form->answers()->btnAddO->click();
    ui::scripted::answerNext(ui::Answer::Yes);
    form->mnuCr->trigger();
    // The added answer sits second in the saved file, so the save happened before New emptied the
    // window.
    QCOMPARE(testfile::load(file).ReadKey(TTest::QuestionSection(1), QStringLiteral("Otv2")),
             QStringLiteral("2. third"));
    QVERIFY(form->currentTestFile().isEmpty());
    QCOMPARE(form->answers()->lstOtv->count(), 0);
}

void TstEditorWork::titleAndStatusLineFollowTheTest()
{
    auto form = open();
    QVERIFY(form);
    // An unsaved new test shows a default name; the [*] placeholder is displayed only once the
    // window is modified.
    QCOMPARE(form->windowTitle(), QStringLiteral("Новый тест[*] - Редактор тестов"));
    QVERIFY(!form->isWindowModified());
    QTest::keyClicks(form->text()->txtEdit, QStringLiteral("What is 2+2?"));
    QVERIFY(form->isWindowModified());

    // After Save As the title carries the test's stem, the modified mark is cleared and the status
    // line shows the full path in the platform's separators.
    QVERIFY(saveAs(*form, QStringLiteral("Сложение")));
    const QString file = m_root->tests + QStringLiteral("/Математика&&Сложение(1).tst");
    QCOMPARE(form->currentTestFile(), file);
    QCOMPARE(form->windowTitle(), QStringLiteral("Математика&&Сложение(1)[*] - Редактор тестов"));
    QVERIFY(!form->isWindowModified());
    QCOMPARE(form->statusBar()->currentMessage(), QStringLiteral("Тест сохранён: ") + QDir::toNativeSeparators(file));

    QTest::keyClicks(form->text()->txtEdit, QStringLiteral(" Answer:"));
    QVERIFY(form->isWindowModified());
    // mnuSave writes straight to the current file without the dialog.
    form->mnuSave->trigger();
    QVERIFY(!form->isWindowModified());
    QVERIFY(testfile::load(file).Lines.join(u'\n').contains(QStringLiteral("Answer:")));
    QCOMPARE(form->statusBar()->currentMessage(), QStringLiteral("Тест сохранён: ") + QDir::toNativeSeparators(file));

    const QString copy = m_root->dir->filePath(QStringLiteral("copy.tst"));
    // Export writes a copy to the queued path and reports it on the status line, with no message
    // box.
    ui::scripted::fileNext(copy);
    form->mnuExT->trigger();
    QVERIFY(QFileInfo::exists(copy));
    QCOMPARE(form->statusBar()->currentMessage(),
             QStringLiteral("Тест экспортирован: ") + QDir::toNativeSeparators(copy));
    QVERIFY(ui::scripted::shown().isEmpty());
}

void TstEditorWork::newTestOpensForWriting()
{
    auto form = open();
    QVERIFY(form);
    // Activating the window lets focus move inside it; QTRY_VERIFY then waits, since focus arrives
    // through later events.
    form->activateWindow();
    form->mnuCr->trigger();
    QCOMPARE(form->text()->mode(), TextPane::Mode::Edit);
    QVERIFY(form->text()->txtEdit->isVisible());
    QTRY_VERIFY(form->text()->txtEdit->hasFocus());
    // Typing into whatever has focus shows that mnuCr left the caret in txtEdit.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Question"));
    QCOMPARE(form->text()->txtEdit->toPlainText(), QStringLiteral("Question"));
}

void TstEditorWork::picturesGoIntoTheTest_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("stored"); // the name in the test's folder
    QTest::newRow("button") << QStringLiteral("button") << QStringLiteral("круг.png");
    QTest::newRow("menu") << QStringLiteral("menu") << QStringLiteral("круг.png");
    // A clipboard picture has no name of its own; an unsafe name gets a safe one.
    QTest::newRow("paste") << QStringLiteral("paste") << QStringLiteral("picture.png");
    QTest::newRow("drop") << QStringLiteral("drop") << QStringLiteral("picture.png");
}

void TstEditorWork::picturesGoIntoTheTest()
{
    QFETCH(QString, way);
    QFETCH(QString, stored);
    auto form = open();
    QVERIFY(form);
    TextPane *text = form->text();
    QTest::keyClicks(text->txtEdit, QStringLiteral("What is drawn?"));
    // Button and menu take a named file from the queued dialog, paste takes a clipboard image, and
    // drop sends a file URL whose name holds both kinds of quote.
    if (way == u"button" || way == u"menu") {
        ui::scripted::fileNext(picture(QStringLiteral("круг.png"), Qt::red));
        if (way == u"button")
            text->btnPic->click();
        else
            form->mnuPic->trigger();
    } else if (way == u"paste") {
        QImage image(5, 5, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QGuiApplication::clipboard()->setImage(image);
        text->txtEdit->paste();
    } else {
        // The events only point at the mime data, so it is deleted by hand after the drop.
        auto *data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(picture(QStringLiteral("a\"b'c.png"), Qt::green))});
        // QTextEdit takes drag events on its viewport, so they are sent there.
        QWidget *target = text->txtEdit->viewport();
        const QPoint at(10, 10);
        QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        // Unless the enter event is accepted, the move and drop that follow would be ignored.
        QVERIFY(enter.isAccepted());
        QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        QDropEvent drop(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        delete data;
    }
    // No message box may appear; on failure the messages are printed.
    QVERIFY2(ui::scripted::shown().isEmpty(), qPrintable(ui::scripted::shown().join(u'\n')));
    // Before saving, the picture is stored in temp.files beside the tests, and the page points at
    // it with an upper-case SRC.
    QVERIFY(QFileInfo(m_root->tests + QStringLiteral("/temp.files/") + stored).isFile());
    QVERIFY2(storedText(*form).contains(QStringLiteral("<IMG SRC=\"temp.files/%1\"").arg(stored)),
             qPrintable(storedText(*form)));

    // After Save As the picture is found in the folder testfile::resourceFolderName derives from
    // the stem, and the saved page points there.
    QVERIFY(saveAs(*form, QStringLiteral("Рисунок")));
    const QString stem = QStringLiteral("Математика&&Рисунок(1)");
    const QString folder = testfile::resourceFolderName(stem);
    QVERIFY(QFileInfo(m_root->tests + u'/' + folder + u'/' + stored).isFile());
    QStringList page;
    testfile::load(form->currentTestFile()).ReadQuestionText(1, page);
    QVERIFY2(page.join(u'\n').contains(QStringLiteral("<IMG SRC=\"%1/%2\"").arg(folder, stored)),
             qPrintable(page.join(u'\n')));
    // The server sends what the test's folder holds.
    const server::LoadedTest loaded = server::loadTest(m_root->paths.root, stem, 0, MarkScale::defaultScale());
    QCOMPARE(loaded.resources, QStringList{stored});
}

void TstEditorWork::undoAndRedoCoverTextAndPictures()
{
    auto form = open();
    QVERIFY(form);
    TextPane *text = form->text();
    QTextEdit *edit = text->txtEdit;
    QTest::keyClicks(edit, QStringLiteral("Picture:"));
    ui::scripted::fileNext(picture(QStringLiteral("p.png"), Qt::red));
    form->mnuPic->trigger();
    QVERIFY(storedText(*form).contains(QStringLiteral("temp.files/p.png")));

    // Ctrl+Z removes the whole picture in one step and leaves the typed text; Ctrl+Y puts it back.
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(!storedText(*form).contains(QStringLiteral("p.png")));
    QCOMPARE(edit->toPlainText(), QStringLiteral("Picture:"));
    QTest::keyClick(edit, Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(storedText(*form).contains(QStringLiteral("temp.files/p.png")));
    // Through the menu, two undos take out the picture and then the typed text, and one redo
    // returns the text.
    form->mnuUndo->trigger();
    form->mnuUndo->trigger();
    QVERIFY(!edit->toPlainText().contains(QStringLiteral("Picture")));
    form->mnuRedo->trigger();
    QVERIFY(edit->toPlainText().contains(QStringLiteral("Picture")));

    // Another question and back: its text is where undo starts, never an empty page.
    form->btnAddV->click();
    form->SwitchQuestion(0);
    QVERIFY(edit->toPlainText().contains(QStringLiteral("Picture")));
    QVERIFY(!edit->document()->isUndoAvailable());
}

void TstEditorWork::recentTestsAreKept()
{
    editor::RecentTests recent(m_root->paths.settingsFile());
    // Trace: after Т1(1) to Т8(1) the list holds the six newest, Т8 down to Т3; adding Т5 again
    // moves it to the front with no duplicate, giving Т5, Т8, Т7, Т6, Т4, Т3.
    for (int n = 1; n <= 8; ++n)
        recent.add(QStringLiteral("Т%1(1)").arg(n));
    recent.add(QStringLiteral("Т5(1)"));
    QCOMPARE(recent.stems(), (QStringList{QStringLiteral("Т5(1)"), QStringLiteral("Т8(1)"), QStringLiteral("Т7(1)"),
                                          QStringLiteral("Т6(1)"), QStringLiteral("Т4(1)"), QStringLiteral("Т3(1)")}));

    testfile::save(m_root->tests + QStringLiteral("/Математика&&Дроби(1).tst"), oneQuestionTest(QStringLiteral("1/2")));
    auto form = open();
    QVERIFY(form);
    // The window reads the six entries from the settings file when it opens.
    QCOMPARE(form->recentMenu->actions().size(), 6);
    // Opening puts Дроби first, so Т5(1) becomes the second entry.
    form->openRecent(QStringLiteral("Математика&&Дроби(1)"));
    QCOMPARE(form->recentMenu->actions().first()->text(), QStringLiteral("Математика&&Дроби(1)"));
    // A test gone from the library leaves the list, with a word why.
    form->recentMenu->actions().at(1)->trigger();
    QCOMPARE(ui::scripted::shown().size(), 1);
    QVERIFY(ui::scripted::shown().first().startsWith(QStringLiteral("error:")));
    QVERIFY(!editor::RecentTests(m_root->paths.settingsFile()).stems().contains(QStringLiteral("Т5(1)")));
    QCOMPARE(form->currentTestFile(), m_root->tests + QStringLiteral("/Математика&&Дроби(1).tst"));

    // A second window finds the list the first one kept.
    form.reset();
    auto again = open();
    QCOMPARE(again->recentMenu->actions().first()->text(), QStringLiteral("Математика&&Дроби(1)"));
}

QTEST_MAIN(TstEditorWork)
#include "tst_editorwork.moc"
