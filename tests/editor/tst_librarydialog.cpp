// The library dialog in the editor's window: saving and opening by category, name and variant, the
// tree's categories and deletions, import and export of tests with their pictures, and a saved test
// served by the real server to a pupil with every picture.
#include "../support/editorroot.h"
#include "../support/headless.h"

#include "editor/ui/answerpane.h"
#include "editor/ui/librarydialog.h"
#include "editor/ui/mainwindow.h"
#include "editor/ui/textpane.h"

#include "shared/lang.h"
#include "shared/testfile.h"
#include "shared/textfile.h"
#include "shared/ui/controls.h"
#include "shared/ui/dialogs.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidget>
#include <QtTest>

using editor::TForm1;
using editor::TfrmSLT;

namespace {

using editortest::writeFile;

// A test file of n choice questions whose first text names a picture of its folder.
TTest testOf(int questions, const QString &picture = {})
{
    TTest t;
    for (int n = 1; n <= questions; ++n) {
        // The section name returned here addresses each of the question's keys below.
        const QString s = TTest::QuestionSection(n);
        // Every question gets an "<HTML>" line and a second line. For question 1, when a picture
        // is given, that second line is an IMG link to it, which later saves and exports must
        // repoint.
        t.WriteQuestionText(n, {QStringLiteral("<HTML>"), n == 1 && !picture.isEmpty()
                                                              ? QStringLiteral("<IMG SRC=\"%1\">").arg(picture)
                                                              : QStringLiteral("<P>q%1</P>").arg(n)});
        // This is a choice question with a single answer. The count keys are set to match that one
        // answer.
        t.WriteIntKey(s, QStringLiteral("TypAnsw"), 1);
        t.WriteKey(s, QStringLiteral("Otv1"), QStringLiteral("1. да"));
        t.WriteIntKey(s, QStringLiteral("tOtv1"), 0);
        t.WriteIntKey(s, QStringLiteral("cntO"), 1);
        t.WriteIntKey(s, QStringLiteral("cntTO"), 1);
        // A page with a picture comes from outside the rich-text editor.
        t.WriteKey(s, QStringLiteral("TEdt"),
                   n == 1 && !picture.isEmpty() ? QStringLiteral("-1") : QStringLiteral("0"));
    }
    // cntV holds the number of questions. savingOverAnExistingTestAsksFirst reads it back to tell
    // the old file from the overwritten one.
    t.WriteIntKey(QStringLiteral("<Conf>"), QStringLiteral("cntV"), questions);
    t.WriteIntKey(QStringLiteral("<Conf>"), QStringLiteral("cntF"), 0);
    return t;
}

// Walks every item in the tree and returns the last one whose path equals the given text, or
// nullptr when none does. Passing that nullptr to setCurrentItem clears the selection.
QTreeWidgetItem *node(QTreeWidget *tree, const QString &path)
{
    QTreeWidgetItem *found = nullptr;
    QTreeWidgetItemIterator it(tree);
    for (; *it; ++it)
        if (TfrmSLT::pathOf(*it) == path)
            found = *it;
    return found;
}

} // namespace

// init builds a new editor root with the language files before each test, and cleanup destroys it
// afterwards. m_dir points into that root, so it is valid only between the two calls.
class TstLibraryDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void savePlacesTheTest_data();
    void savePlacesTheTest();
    void savingOverAnExistingTestAsksFirst();
    void invalidNameIsRefusedBeforeAnythingIsWritten();
    void openingATestWithoutQuestionsKeepsTheDialog();
    void deletingTestsAndCategories();
    void unreadableIndexIsNotWrittenOver();
    void importSaveExportAndServe();
    void exportOfATestNeverSavedSaysSo();

private:
    std::unique_ptr<TForm1> open();
    void writeIndex(const QStringList &lines);
    QStringList index() const;

    std::unique_ptr<editortest::EditorRoot> m_root;
    QTemporaryDir *m_dir = nullptr;
    QString m_tests;
    editor::EditorPaths m_paths;
};

void TstLibraryDialog::init()
{
    m_root = std::make_unique<editortest::EditorRoot>();
    QVERIFY(m_root->make(QStringLiteral(SOURCE_DIR "/data/lang/editor")));
    m_dir = m_root->dir.get();
    m_paths = m_root->paths;
    m_tests = m_root->tests;
}

void TstLibraryDialog::cleanup()
{
    m_root.reset();
}

// Returns nullptr when the window is never exposed, so the caller's QVERIFY(form) fails the test
// instead of driving a hidden window.
std::unique_ptr<TForm1> TstLibraryDialog::open()
{
    auto form = std::make_unique<TForm1>(m_paths);
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        return nullptr;
    return form;
}

// The index is tests.lst in the program folder. As the data rows show, a category is a plain line
// and each test under it is indented by one tab.
void TstLibraryDialog::writeIndex(const QStringList &lines)
{
    textfile::writeLines(m_paths.programFolder + QStringLiteral("/tests.lst"), lines);
}

QStringList TstLibraryDialog::index() const
{
    return textfile::readLines(m_paths.programFolder + QStringLiteral("/tests.lst"));
}

// Each row gives the index before the save, the tree node to select, the variant, the expected
// file name and the expected index after. In the second row the new variant is inserted directly
// under its category, ahead of the existing one.
void TstLibraryDialog::savePlacesTheTest_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("variant");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("beside a top-level test")
        << QStringList{QStringLiteral("Дроби(1).tst")} << "Дроби(1)"
        << "2"
        << "Дроби(2).tst" << QStringList{QStringLiteral("Дроби(1).tst"), QStringLiteral("Дроби(2).tst")};
    QTest::newRow("a second variant into its category")
        << QStringList{QStringLiteral("Математика"), QStringLiteral("\tДроби(1).tst")} << "Математика"
        << "2"
        << "Математика&&Дроби(2).tst"
        << QStringList{QStringLiteral("Математика"), QStringLiteral("\tДроби(2).tst"),
                       QStringLiteral("\tДроби(1).tst")};
}

void TstLibraryDialog::savePlacesTheTest()
{
    QFETCH(QStringList, before);
    QFETCH(QString, selected);
    QFETCH(QString, variant);
    QFETCH(QString, file);
    writeIndex(before);
    auto form = open();
    QVERIFY(form);
    // Typing into the entry field and clicking add gives question 1 an answer, which the saved
    // file must hold as "1. answer".
    QTest::keyClicks(form->answers()->txtAddO, QStringLiteral("answer"));
    form->answers()->btnAddO->click();
    form->mnuSaveAs->trigger();
    TfrmSLT *dialog = form->frmSLT();
    QVERIFY(dialog->isVisible());
    QCOMPARE(QApplication::activeModalWidget(), dialog); // the main window takes no input meanwhile
    dialog->TV1->setCurrentItem(node(dialog->TV1, selected));
    dialog->txtNT->setText(QStringLiteral("Дроби"));
    dialog->txtVar->setText(variant);
    dialog->btnST->click();
    QVERIFY(!dialog->isVisible());
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QCOMPARE(form->currentTestFile(), m_tests + u'/' + file);
    QCOMPARE(testfile::load(form->currentTestFile()).ReadKey(TTest::QuestionSection(1), QStringLiteral("Otv1")),
             QStringLiteral("1. answer"));
    QTEST(index(), "after");
    QVERIFY(!form->unsaved());
    // A save that goes through records no message box at all.
    QVERIFY(ui::scripted::shown().isEmpty());
}

// Declining the overwrite prompt keeps the dialog open and leaves the old three-question file as
// it was. Accepting it replaces the file, so cntV becomes 1. The index keeps its single entry for
// the test, with no duplicate added. Two messages are recorded, one per attempt.
void TstLibraryDialog::savingOverAnExistingTestAsksFirst()
{
    writeIndex({QStringLiteral("Математика"), QStringLiteral("\tДроби(1).tst")});
    testfile::save(m_tests + QStringLiteral("/Математика&&Дроби(1).tst"), testOf(3));
    auto form = open();
    QVERIFY(form);
    form->mnuSaveAs->trigger();
    TfrmSLT *dialog = form->frmSLT();
    dialog->TV1->setCurrentItem(node(dialog->TV1, QStringLiteral("Математика")));
    dialog->txtNT->setText(QStringLiteral("Дроби"));
    dialog->txtVar->setText(QStringLiteral("1"));
    // The scripted answer is queued before the click, so it is used by the prompt that click
    // raises.
    ui::scripted::answerNext(false);
    dialog->btnST->click();
    QVERIFY(dialog->isVisible());
    QCOMPARE(testfile::load(m_tests + QStringLiteral("/Математика&&Дроби(1).tst"))
                 .ReadIntKey(QStringLiteral("<Conf>"), QStringLiteral("cntV")),
             3);
    ui::scripted::answerNext(true);
    dialog->btnST->click();
    QVERIFY(!dialog->isVisible());
    QCOMPARE(testfile::load(m_tests + QStringLiteral("/Математика&&Дроби(1).tst"))
                 .ReadIntKey(QStringLiteral("<Conf>"), QStringLiteral("cntV")),
             1);
    QCOMPARE(index(), (QStringList{QStringLiteral("Математика"), QStringLiteral("\tДроби(1).tst")}));
    QCOMPARE(ui::scripted::shown().size(), 2);
}

void TstLibraryDialog::invalidNameIsRefusedBeforeAnythingIsWritten()
{
    writeIndex({QStringLiteral("Математика")});
    auto form = open();
    QVERIFY(form);
    form->mnuSaveAs->trigger();
    TfrmSLT *dialog = form->frmSLT();
    dialog->TV1->setCurrentItem(node(dialog->TV1, QStringLiteral("Математика")));
    // A name with path separators must be refused with one message. No file may appear in Tests,
    // and the window must still have no current file.
    dialog->txtNT->setText(QStringLiteral("../../x"));
    dialog->txtVar->setText(QStringLiteral("1"));
    dialog->btnST->click();
    QVERIFY(dialog->isVisible());
    QCOMPARE(ui::scripted::shown().size(), 1);
    QCOMPARE(QDir(m_tests).entryList(QDir::Files), QStringList{});
    QVERIFY(form->currentTestFile().isEmpty());
}

// Choosing a test with no questions leaves the dialog open and the question list empty. Choosing
// the two-question test closes the dialog, loads both questions, and shows question 1's single
// answer.
void TstLibraryDialog::openingATestWithoutQuestionsKeepsTheDialog()
{
    writeIndex({QStringLiteral("Пустой(1).tst"), QStringLiteral("Полный(1).tst")});
    testfile::save(m_tests + QStringLiteral("/Пустой(1).tst"), testOf(0));
    testfile::save(m_tests + QStringLiteral("/Полный(1).tst"), testOf(2));
    auto form = open();
    QVERIFY(form);
    form->mnuOpen->trigger();
    TfrmSLT *dialog = form->frmSLT();
    QCOMPARE(dialog->mode(), TfrmSLT::Mode::Open);
    dialog->TV1->setCurrentItem(node(dialog->TV1, QStringLiteral("Пустой(1)")));
    dialog->btnST->click();
    QVERIFY(dialog->isVisible());
    QCOMPARE(form->lstVpr->count(), 0);
    dialog->TV1->setCurrentItem(node(dialog->TV1, QStringLiteral("Полный(1)")));
    dialog->btnST->click();
    QVERIFY(!dialog->isVisible());
    QCOMPARE(form->lstVpr->count(), 2);
    QCOMPARE(form->answers()->lstOtv->count(), 1);
    QVERIFY(!form->unsaved());
}

// Clicking delete with nothing selected only produces a message. Deleting a test with confirmation
// removes both its .tst file and its .files folder. Deleting a category takes its tests' lines out
// of the index too, as the final index shows.
void TstLibraryDialog::deletingTestsAndCategories()
{
    writeIndex({QStringLiteral("Математика"), QStringLiteral("\tДроби(1).tst"), QStringLiteral("Гео(1).tst")});
    testfile::save(m_tests + QStringLiteral("/Математика&&Дроби(1).tst"), testOf(1));
    testfile::save(m_tests + QStringLiteral("/Гео(1).tst"), testOf(1));
    writeFile(m_tests + QStringLiteral("/Гео(1).files/p.gif"), "p");
    auto form = open();
    QVERIFY(form);
    form->mnuOpen->trigger();
    TfrmSLT *dialog = form->frmSLT();
    dialog->TV1->setCurrentItem(nullptr);
    dialog->btnDD->click(); // nothing selected: said so
    dialog->TV1->setCurrentItem(node(dialog->TV1, QStringLiteral("Гео(1)")));
    ui::scripted::answerNext(true);
    dialog->btnDD->click();
    QVERIFY(!QFileInfo::exists(m_tests + QStringLiteral("/Гео(1).tst")));
    QVERIFY(!QFileInfo::exists(m_tests + QStringLiteral("/Гео(1).files")));
    dialog->TV1->setCurrentItem(node(dialog->TV1, QStringLiteral("Математика")));
    ui::scripted::answerNext(true);
    dialog->btnDD->click();
    // A category goes from the index only; its tests' files stay.
    QVERIFY(QFileInfo::exists(m_tests + QStringLiteral("/Математика&&Дроби(1).tst")));
    // The scripted text answers the name prompt raised by btnAD, which adds that category to the
    // index.
    ui::scripted::textNext(QStringLiteral("История"));
    dialog->btnAD->click();
    dialog->reject();
    QCOMPARE(index(), QStringList{QStringLiteral("История")});
    // The four recorded messages include the one for the empty selection.
    QCOMPARE(ui::scripted::shown().size(), 4);
}

void TstLibraryDialog::unreadableIndexIsNotWrittenOver()
{
    // An index line with a blank after its ".tst" comes back as it was.
    const QStringList odd{QStringLiteral("Алгебра"), QStringLiteral("\tДроби(1).tst ")};
    writeIndex(odd);
    {
        auto form = open();
        QVERIFY(form);
        form->mnuOpen->trigger();
        form->frmSLT()->reject();
        // Opening and cancelling must write the index back byte for byte, keeping the trailing
        // blank.
        QCOMPARE(index(), odd);
    }
    // A line indented two tabs under a category that sits at the top level is refused. The error
    // must appear exactly once, and tests.lst must stay as it was written.
    const QStringList broken{QStringLiteral("Математика"), QStringLiteral("\t\tДроби(1).tst"),
                             QStringLiteral("Гео(1).tst")};
    writeIndex(broken);
    auto form = open();
    QVERIFY(form);
    form->mnuOpen->trigger();
    QCOMPARE(ui::scripted::shown().size(), 1);
    QVERIFY(ui::scripted::shown().first().contains(QStringLiteral("Invalid item level assignment")));
    form->frmSLT()->reject();
    QCOMPARE(index(), broken);
}

void TstLibraryDialog::importSaveExportAndServe()
{
    // A test from elsewhere with its picture.
    const QString usb = m_dir->filePath(QStringLiteral("usb"));
    // A 20 by 10 PNG is saved next to a test whose first question links it. Its bytes later serve
    // as the reference for every copy.
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QVERIFY(QDir().mkpath(usb + QStringLiteral("/Опрос(2).files")));
    QVERIFY(picture.save(usb + QStringLiteral("/Опрос(2).files/q.png")));
    testfile::save(usb + QStringLiteral("/Опрос(2).tst"), testOf(2, QStringLiteral("Опрос(2).files/q.png")));
    writeIndex({QStringLiteral("Опросы")});

    auto form = open();
    QVERIFY(form);
    // The scripted file name answers the import's file dialog. The import then opens the library
    // dialog in Save mode, with name and variant taken from "Опрос(2)", and the questions on
    // screen but no file yet.
    ui::scripted::fileNext(usb + QStringLiteral("/Опрос(2).tst"));
    form->mnuIT->trigger();
    TfrmSLT *dialog = form->frmSLT();
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->mode(), TfrmSLT::Mode::Save);
    QCOMPARE(dialog->txtNT->text(), QStringLiteral("Опрос"));
    QCOMPARE(dialog->txtVar->text(), QStringLiteral("2"));
    QCOMPARE(form->lstVpr->count(), 2);
    QVERIFY(form->currentTestFile().isEmpty());
    // Cancelled: the test stays on screen without a file.
    dialog->reject();
    QCOMPARE(form->lstVpr->count(), 2);
    // Because no file is set after the cancel, a plain save opens the same dialog again.
    form->mnuSave->trigger(); // asks for a name again
    QVERIFY(dialog->isVisible());
    dialog->txtNT->setText(QStringLiteral("Опрос"));
    dialog->txtVar->setText(QStringLiteral("2"));
    dialog->TV1->setCurrentItem(node(dialog->TV1, QStringLiteral("Опросы")));
    // Saving into the category yields the stem below. The picture is copied byte for byte into the
    // stem's .files folder, and the link in the saved file is rewritten to match.
    dialog->btnST->click();
    const QString stem = QStringLiteral("Опросы&&Опрос(2)");
    QCOMPARE(form->currentTestFile(), m_tests + u'/' + stem + QStringLiteral(".tst"));
    QCOMPARE(textfile::readBytes(m_tests + u'/' + stem + QStringLiteral(".files/q.png")),
             textfile::readBytes(usb + QStringLiteral("/Опрос(2).files/q.png")));
    QStringList text;
    testfile::load(form->currentTestFile()).ReadQuestionText(1, text);
    QCOMPARE(text.value(1), QStringLiteral("<IMG SRC=\"%1.files/q.png\">").arg(stem));

    // Export: a copy elsewhere with its own folder and links; the library's test stays as it is.
    const QByteArray library = textfile::readBytes(form->currentTestFile());
    const QString out = m_dir->filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out));
    // The export is given a path with no extension. The test then finds "Copy.tst" and
    // "Copy.files", with the link pointing into Copy.files. The library's file must keep its exact
    // bytes.
    ui::scripted::fileNext(out + QStringLiteral("/Copy"));
    form->mnuExT->trigger();
    QStringList exported;
    testfile::load(out + QStringLiteral("/Copy.tst")).ReadQuestionText(1, exported);
    QCOMPARE(exported.value(1), QStringLiteral("<IMG SRC=\"Copy.files/q.png\">"));
    QCOMPARE(textfile::readBytes(out + QStringLiteral("/Copy.files/q.png")),
             textfile::readBytes(m_tests + u'/' + stem + QStringLiteral(".files/q.png")));
    QCOMPARE(textfile::readBytes(form->currentTestFile()), library);
    QVERIFY(ui::scripted::shown().isEmpty());

    // The server lists it, loads it and serves it to a pupil with its picture, byte for byte.
    QVERIFY(testfile::libraryStems(testfile::readLibrary(m_paths.programFolder + QStringLiteral("/tests.lst")))
                .contains(stem));
    QVERIFY(QDir(m_paths.root).mkpath(QStringLiteral("Pupils")));
    testserver::Headless server;
    QVERIFY(server.start(QStringLiteral(TAVOLT_PATH), m_paths.root, {stem}));
    QTcpSocket socket;
    wire::Receiver receiver(wire::Side::Client);
    const wire::Registration pupil{QStringLiteral("Анна"), QStringLiteral("Иванова"), QStringLiteral("2"),
                                   QStringLiteral("5А"), QStringLiteral("127.0.0.1")};
    socket.connectToHost(QHostAddress::LocalHost, server.port());
    QVERIFY(socket.waitForConnected(5000));
    socket.write(wire::registration(pupil));
    QMap<QString, QByteArray> files;
    bool header = false;
    QElapsedTimer clock;
    clock.start();
    // Reads for up to 10 seconds, waiting 200 ms at a time. Each file message is stored by name
    // and answered with fileReceived for the pupil's address. The loop ends when the test header
    // arrives.
    while (!header && clock.elapsed() < 10000) {
        socket.waitForReadyRead(200);
        for (const wire::Receiver::Event &e : receiver.feed(socket.readAll())) {
            // Any event other than a decoded message fails the test at once.
            QVERIFY(e.kind == wire::Receiver::Event::Kind::Message);
            if (const auto *file = std::get_if<wire::File>(&*e.message)) {
                files.insert(file->name, file->data);
                socket.write(wire::fileReceived(pupil.address));
            } else if (std::holds_alternative<wire::TestHeader>(*e.message)) {
                header = true;
            }
        }
    }
    QVERIFY(header);
    QCOMPARE(files.value(stem + QStringLiteral(".tst")), textfile::readBytes(form->currentTestFile()));
    QCOMPARE(files.value(QStringLiteral("q.png")),
             textfile::readBytes(m_tests + u'/' + stem + QStringLiteral(".files/q.png")));
    // Exactly two files must arrive: the test file and its one picture, each equal to the library
    // copy.
    QCOMPARE(files.size(), 2);
}

// Exporting from a window that has never saved a test records one message containing the expected
// phrase.
void TstLibraryDialog::exportOfATestNeverSavedSaysSo()
{
    auto form = open();
    QVERIFY(form);
    form->mnuExT->trigger();
    QCOMPARE(ui::scripted::shown().size(), 1);
    QVERIFY(ui::scripted::shown().first().contains(QStringLiteral("не сохранён")));
}

QTEST_MAIN(TstLibraryDialog)
#include "tst_librarydialog.moc"
