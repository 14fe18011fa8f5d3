// The editor's main window: its temporary folder, importing an HTML page as the question text, its
// texts in another language, and the splash window's gradient.
#include "../support/editorroot.h"
#include "../support/translations.h"

#include "editor/ui/answerpane.h"
#include "editor/ui/mainwindow.h"
#include "editor/ui/splash.h"
#include "editor/ui/textpane.h"

#include "shared/lang.h"
#include "shared/textfile.h"
#include "shared/ui/controls.h"
#include "shared/ui/dialogs.h"
#include "shared/ui/pagebrowser.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QtTest>

using editor::TextPane;
using editor::TForm1;

namespace {

using editortest::writeFile;

// Folder of the editor's language files in the source tree; init hands it to EditorRoot::make, and
// the English caption check reads English.lng from it.
const QString kLanguages = QStringLiteral(SOURCE_DIR "/data/lang/editor");

} // namespace

// Qt Test runs each private slot as a test function and calls init before and cleanup after every
// one, so each function starts with a fresh root folder and no window left over.
class TstEditorWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void unsavedResourceFolderLivesWithTheWindow();
    void importedPageBecomesAnExternalQuestion();
    void buildingATestThroughTheWindow();
    void closingAsksAboutUnsavedWork_data();
    void closingAsksAboutUnsavedWork();
    void newTestAsksFirst();
    void everyCaptionHasAnEnglishText();
    void splashGradient_data();
    void splashGradient();

private:
    // Builds a main window over the temporary root's paths and waits until it is exposed; callers
    // QVERIFY the result, because a null return means the window never appeared.
    std::unique_ptr<TForm1> open();

    std::unique_ptr<editortest::EditorRoot> m_root;
    // Borrowed from m_root and valid only between init and cleanup; it is never deleted here.
    QTemporaryDir *m_dir = nullptr;
    // Copied from the root, so every window opened by open() points at the same temporary folders.
    editor::EditorPaths m_paths;
};

void TstEditorWindow::init()
{
    m_root = std::make_unique<editortest::EditorRoot>();
    // A failing QVERIFY inside init fails the current test function, so no test body runs against
    // a half-made root.
    QVERIFY(m_root->make(kLanguages));
    m_dir = m_root->dir.get();
    m_paths = m_root->paths;
}

void TstEditorWindow::cleanup()
{
    // Dropping the root after every function leaves nothing for the next one; m_dir then dangles
    // until the next init sets it again.
    m_root.reset();
}

std::unique_ptr<TForm1> TstEditorWindow::open()
{
    auto form = std::make_unique<TForm1>(m_paths);
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        return nullptr;
    return form;
}

void TstEditorWindow::unsavedResourceFolderLivesWithTheWindow()
{
    const QString unsaved = m_dir->filePath(QStringLiteral("Tests/temp.files"));
    // A leftover from an earlier session, planted before the window exists, to show that opening
    // the window clears the folder instead of reusing it.
    writeFile(unsaved + QStringLiteral("/left/over.gif"), "GIF89a");
    auto form = open();
    QVERIFY(form);
    // The folder is kept but emptied, and the window reports it by its name relative to Tests, not
    // by its full path.
    QVERIFY(QFileInfo(unsaved).isDir());
    QVERIFY(QDir(unsaved).isEmpty());
    QCOMPARE(form->resourceFolder(), QStringLiteral("temp.files"));
    QVERIFY(form->minimumSize().width() >= 786 && form->minimumSize().height() >= 543);
    QVERIFY(form->close());
    // Closing an unchanged window removes the folder with it and asks nothing, since the scripted
    // message log stays empty.
    QVERIFY(!QFileInfo::exists(unsaved));
    QVERIFY(ui::scripted::shown().isEmpty());
}

void TstEditorWindow::importedPageBecomesAnExternalQuestion()
{
    // Two pages in separate folders, each beside its own pic.gif with different bytes, so a name
    // clash in the resource folder can be seen; the first page also points at gone.png, which does
    // not exist.
    const QString pages = m_dir->filePath(QStringLiteral("pages"));
    writeFile(pages + QStringLiteral("/first/pic.gif"), "first picture");
    writeFile(pages + QStringLiteral("/first/page.htm"),
              "<HTML>\r\n<BODY><IMG src=\"pic.gif\"><IMG SRC=\"gone.png\"></BODY>\r\n</HTML>\r\n");
    writeFile(pages + QStringLiteral("/second/pic.gif"), "second picture");
    writeFile(pages + QStringLiteral("/second/page.html"), "<HTML><BODY><IMG src=\"pic.gif\"></BODY></HTML>\r\n");

    auto form = open();
    QVERIFY(form);
    TextPane *text = form->text();
    // fileNext queues the path the next open-file dialog will return, so the click below imports
    // without a real dialog.
    ui::scripted::fileNext(pages + QStringLiteral("/first/page.htm"));
    form->tbIQ->click();
    // The CRLF page comes back as three lines; the found picture's src becomes temp.files/pic.gif,
    // while the missing gone.png stays exactly as written, upper-case SRC included.
    QCOMPARE(text->htmlLines(),
             (QStringList{QStringLiteral("<HTML>"),
                          QStringLiteral("<BODY><IMG src=\"temp.files/pic.gif\"><IMG SRC=\"gone.png\"></BODY>"),
                          QStringLiteral("</HTML>")}));
    // An imported page is kept as external HTML and shown in preview: VV visible, pnPrss hidden.
    QVERIFY(text->external());
    QCOMPARE(text->mode(), TextPane::Mode::Preview);
    QVERIFY(text->VV->isVisible());
    QVERIFY(!form->pnPrss->isVisible());
    QCOMPARE(textfile::readBytes(m_dir->filePath(QStringLiteral("Tests/temp.files/pic.gif"))),
             QByteArray("first picture"));
    // The teacher learns which picture stayed behind; the import went on.
    QCOMPARE(ui::scripted::shown().size(), 1);
    QVERIFY(ui::scripted::shown().first().contains(QStringLiteral("gone.png")));

    // A second page with a picture of the same name: the new one gets a name of its own.
    ui::scripted::clearShown();
    // The pane's own btnIQ leads to the same import as the toolbar's tbIQ; with no file queued
    // this click returns without a message.
    text->btnIQ->click();
    QVERIFY(ui::scripted::shown().isEmpty()); // nothing chosen, nothing happens
    ui::scripted::fileNext(pages + QStringLiteral("/second/page.html"));
    text->btnIQ->click();
    // The second pic.gif would overwrite the first in temp.files, so it is stored as f0.gif and
    // the counter goes from 0 to 1, while the first copy keeps its bytes.
    QCOMPARE(text->htmlLines(),
             QStringList{QStringLiteral("<HTML><BODY><IMG src=\"temp.files/f0.gif\"></BODY></HTML>")});
    QCOMPARE(form->resourceCounter(), 1);
    QCOMPARE(textfile::readBytes(m_dir->filePath(QStringLiteral("Tests/temp.files/f0.gif"))),
             QByteArray("second picture"));
    QCOMPARE(textfile::readBytes(m_dir->filePath(QStringLiteral("Tests/temp.files/pic.gif"))),
             QByteArray("first picture"));
    QVERIFY(ui::scripted::shown().isEmpty());

    // A page that cannot be read is an error box, and the question keeps its text.
    ui::scripted::fileNext(pages + QStringLiteral("/none.htm"));
    text->btnIQ->click();
    QCOMPARE(ui::scripted::shown().size(), 1);
    QVERIFY(ui::scripted::shown().first().startsWith(QStringLiteral("error:")));
    // Still the single line of the second page: a failed read leaves the question as it was.
    QCOMPARE(text->htmlLines().size(), 1);
}

void TstEditorWindow::buildingATestThroughTheWindow()
{
    auto form = open();
    QVERIFY(form);
    editor::AnswerPane *a = form->answers();
    QVERIFY(!form->unsaved());
    // A new window starts with one empty question in saved state; neither btnUV nor btnDV is
    // enabled while only one row exists.
    QCOMPARE(form->lstVpr->count(), 1);
    QVERIFY(!form->btnUV->isEnabled() && !form->btnDV->isEnabled());

    // Question 1: a text and three choices, the second one right.
    QTest::keyClicks(form->text()->txtEdit, QStringLiteral("Capital of France?"));
    // Each Return in txtAddO adds the typed text as a numbered answer, which is why the third item
    // reads "3. Rome" further down.
    for (const char *answer : {"Paris", "London", "Rome"}) {
        QTest::keyClicks(a->txtAddO, QString::fromLatin1(answer));
        QTest::keyClick(a->txtAddO, Qt::Key_Return);
    }
    // Checking the second item marks it right, and that change alone turns the window unsaved.
    a->lstOtv->item(1)->setCheckState(Qt::Checked);
    QVERIFY(form->unsaved());

    // Question 2: a typed answer in capitals.
    form->btnAddV->click();
    QCOMPARE(form->lstVpr->count(), 2);
    QCOMPARE(form->lstVpr->currentRow(), 1);
    QVERIFY(form->btnUV->isEnabled() && !form->btnDV->isEnabled());
    QVERIFY(form->text()->txtEdit->toPlainText().isEmpty());
    QVERIFY(a->lstOtv->count() == 0 && a->txtAddO->text().isEmpty());
    // mnuEOtv switches the pane to a typed answer: pnEText replaces the answer list and its add
    // button.
    a->mnuEOtv->trigger();
    QVERIFY(a->pnEText->isVisible() && !a->lstOtv->isVisible() && !a->btnAddO->isVisible());
    a->chkReg->click();
    // With chkReg clicked, lower-case typing is shown in capitals.
    QTest::keyClicks(a->txtEOtv, QStringLiteral("paris"));
    QCOMPARE(a->txtEOtv->text(), QStringLiteral("PARIS"));

    // Back to question 1 by a click in the list: everything is as it was typed.
    const QRect first = form->lstVpr->visualItemRect(form->lstVpr->item(0));
    // Clicking inside the item's rectangle on the viewport goes through the list's own mouse
    // handling, as a teacher's click would, instead of setting the row directly.
    QTest::mouseClick(form->lstVpr->viewport(), Qt::LeftButton, {}, first.center());
    // current() counts from 0, while the document's question sections count from 1.
    QCOMPARE(form->core().current(), 0);
    QCOMPARE(a->lstOtv->count(), 3);
    QCOMPARE(a->lstOtv->item(1)->checkState(), Qt::Checked);
    QCOMPARE(a->lstOtv->item(2)->text(), QStringLiteral("3. Rome"));
    QCOMPARE(form->text()->txtEdit->toPlainText(), QStringLiteral("Capital of France?"));
    QVERIFY(!form->btnUV->isEnabled() && form->btnDV->isEnabled());

    // The document holds both, as a saving would write them.
    const TTest &doc = form->core().document(0);
    QCOMPARE(doc.ReadKey(TTest::QuestionSection(1), QStringLiteral("tOtv1")), QStringLiteral("1"));
    QCOMPARE(doc.ReadKey(TTest::QuestionSection(2), QStringLiteral("AStr")), QStringLiteral("PARIS"));
    QCOMPARE(doc.ReadKey(TTest::QuestionSection(2), QStringLiteral("Registr")), QStringLiteral("false"));
    QStringList text;
    doc.ReadQuestionText(1, text);
    QVERIFY(text.join(u'\n').contains(QStringLiteral("Capital of France?")));
    QVERIFY(ui::scripted::shown().isEmpty());
}

// Each row gives the reply to the unsaved-work question, as an int cast back to ui::Answer, and
// whether close() should then succeed.
void TstEditorWindow::closingAsksAboutUnsavedWork_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");
    QTest::newRow("No closes without saving") << int(ui::Answer::No) << true;
    QTest::newRow("Cancel keeps the window and the work") << int(ui::Answer::Cancel) << false;
    // A test without a name is saved through the library dialog; the window stays meanwhile.
    QTest::newRow("Yes without a name keeps the window") << int(ui::Answer::Yes) << false;
}

void TstEditorWindow::closingAsksAboutUnsavedWork()
{
    QFETCH(int, answer);
    QFETCH(bool, closes);
    auto form = open();
    QVERIFY(form);
    // An untouched window closes at once and records no message.
    QVERIFY(form->close()); // nothing changed: no question
    QVERIFY(ui::scripted::shown().isEmpty());

    // Reassigning destroys the first window before the second is built.
    form = open();
    // Adding one answer is enough for close() to ask.
    QTest::keyClicks(form->answers()->txtAddO, QStringLiteral("answer"));
    form->answers()->btnAddO->click();
    // answerNext queues the reply the next question box will get, so close() runs without
    // blocking.
    ui::scripted::answerNext(ui::Answer(answer));
    QCOMPARE(form->close(), closes);
    QCOMPARE(ui::scripted::shown().size(), 1);
    QVERIFY(ui::scripted::shown().first().startsWith(QStringLiteral("Выход ...: Тест не был сохранён!")));
    if (!closes)
        QCOMPARE(form->answers()->lstOtv->count(), 1);
}

void TstEditorWindow::newTestAsksFirst()
{
    auto form = open();
    QVERIFY(form);
    form->btnAddV->click();
    // Two more questions give three rows, so it shows whether the work survived.
    form->btnAddV->click();
    QCOMPARE(form->lstVpr->count(), 3);
    ui::scripted::answerNext(true); // save first: the work stays
    form->mnuCr->trigger();
    QCOMPARE(form->lstVpr->count(), 3);
    // No discards: the window returns to a single question named "Вопрос №1" and to saved state.
    ui::scripted::answerNext(false);
    form->mnuCr->trigger();
    QCOMPARE(form->lstVpr->count(), 1);
    QCOMPARE(form->lstVpr->item(0)->text(), QStringLiteral("Вопрос №1"));
    QVERIFY(!form->unsaved());
    // One question box per trigger of mnuCr.
    QCOMPARE(ui::scripted::shown().size(), 2);
}

void TstEditorWindow::everyCaptionHasAnEnglishText()
{
    // The language is set before the window is built, so its first captions are English too.
    lang::setCurrentLanguage(QStringLiteral("English"));
    auto form = open();
    QVERIFY(form);
    QStringList keys;
    // The observer records each caption key that LLang looks up; it is cleared afterwards because
    // the lambda holds a reference to this local list.
    lang::setKeyObserver([&](const QString &key) { keys << key; });
    form->LLang();
    lang::setKeyObserver({});
    QVERIFY(keys.contains(QStringLiteral("Form1btnViewHint")));
    QVERIFY(keys.contains(QStringLiteral("Form1mnuIQ")));
    // Any key read by LLang that English.lng lacks is named in the failure message.
    const QStringList missing = translations::missingKeys(keys, kLanguages + QStringLiteral("/English.lng"));
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
    // The [*] placeholder stays in the title; Qt shows it only while the window is marked
    // modified.
    QCOMPARE(form->windowTitle(), QStringLiteral("New test[*] - Test editor"));
    QCOMPARE(form->text()->btnB->text(), QStringLiteral("B"));
    QCOMPARE(form->text()->btnView->toolTip(), QStringLiteral("View the question"));
    QCOMPARE(form->tbIQ->toolTip(), QStringLiteral("Import a question from an HTML page"));
    // The toolbar's tbIQ and the pane's btnIQ share one caption.
    QCOMPARE(form->text()->btnIQ->toolTip(), form->tbIQ->toolTip());
}

void TstEditorWindow::splashGradient_data()
{
    QTest::addColumn<int>("band");
    QTest::addColumn<QColor>("colour");
    // Expected colours run from the face colour 0xF0 at band 0 to white at band 255, with 0xF7 at
    // band 128.
    const QColor face(0xF0, 0xF0, 0xF0);
    QTest::newRow("top") << 0 << face;
    QTest::newRow("middle") << 128 << QColor(0xF7, 0xF7, 0xF7);
    QTest::newRow("bottom") << 255 << QColor(Qt::white);
}

void TstEditorWindow::splashGradient()
{
    QFETCH(int, band);
    // QTEST compares splashBand's result with the row's "colour" column.
    QTEST(editor::splashBand(band, QColor(0xF0, 0xF0, 0xF0)), "colour");
    editor::TViewForm splash;
    // The splash window itself has a fixed 473 by 96 size and stays on top.
    QCOMPARE(splash.size(), QSize(473, 96));
    QVERIFY(splash.windowFlags() & Qt::WindowStaysOnTopHint);
}

QTEST_MAIN(TstEditorWindow)
#include "tst_editorwindow.moc"
