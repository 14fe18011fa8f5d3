// The editor's main window: its temporary folder, importing an HTML page as the question text, its
// texts in another language, and the splash window's gradient.
#include "../support/translations.h"

#include "editor/mainwindow.h"
#include "editor/splash.h"
#include "editor/textpane.h"

#include "shared/lang.h"
#include "shared/textfile.h"
#include "shared/ui/controls.h"
#include "shared/ui/dialogs.h"
#include "shared/ui/pagebrowser.h"

#include <QPlainTextEdit>
#include <QtTest>

using editor::TextPane;
using editor::TForm1;

namespace {

const QString kLanguages = QStringLiteral(SOURCE_DIR "/data/lang/editor");

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    textfile::writeBytes(path, bytes);
}

} // namespace

class TstEditorWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void unsavedResourceFolderLivesWithTheWindow();
    void importedPageBecomesAnExternalQuestion();
    void everyCaptionHasAnEnglishText();
    void splashGradient_data();
    void splashGradient();

private:
    std::unique_ptr<TForm1> open();

    std::unique_ptr<QTemporaryDir> m_dir;
    editor::EditorPaths m_paths;
};

void TstEditorWindow::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_paths.root = m_dir->path();
    m_paths.programFolder = m_dir->filePath(QStringLiteral("Quirnel"));
    QVERIFY(QDir().mkpath(m_paths.programFolder));
    lang::setLanguageFolder(kLanguages);
    lang::setCurrentLanguage(lang::builtInLanguage());
    ui::scripted::begin();
}

void TstEditorWindow::cleanup()
{
    ui::scripted::end();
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
    writeFile(unsaved + QStringLiteral("/left/over.gif"), "GIF89a");
    auto form = open();
    QVERIFY(form);
    QVERIFY(QFileInfo(unsaved).isDir());
    QVERIFY(QDir(unsaved).isEmpty());
    QCOMPARE(form->resourceFolder(), QStringLiteral("temp.files"));
    QVERIFY(form->minimumSize().width() >= 786 && form->minimumSize().height() >= 543);
    QVERIFY(form->close());
    QVERIFY(!QFileInfo::exists(unsaved));
    QVERIFY(ui::scripted::shown().isEmpty());
}

void TstEditorWindow::importedPageBecomesAnExternalQuestion()
{
    const QString pages = m_dir->filePath(QStringLiteral("pages"));
    writeFile(pages + QStringLiteral("/first/pic.gif"), "first picture");
    writeFile(pages + QStringLiteral("/first/page.htm"),
              "<HTML>\r\n<BODY><IMG src=\"pic.gif\"><IMG SRC=\"gone.png\"></BODY>\r\n</HTML>\r\n");
    writeFile(pages + QStringLiteral("/second/pic.gif"), "second picture");
    writeFile(pages + QStringLiteral("/second/page.html"), "<HTML><BODY><IMG src=\"pic.gif\"></BODY></HTML>\r\n");

    auto form = open();
    QVERIFY(form);
    TextPane *text = form->text();
    ui::scripted::fileNext(pages + QStringLiteral("/first/page.htm"));
    form->tbIQ->click();
    QCOMPARE(text->htmlLines(),
             (QStringList{QStringLiteral("<HTML>"),
                          QStringLiteral("<BODY><IMG src=\"temp.files/pic.gif\"><IMG SRC=\"gone.png\"></BODY>"),
                          QStringLiteral("</HTML>")}));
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
    text->btnIQ->click();
    QVERIFY(ui::scripted::shown().isEmpty()); // nothing chosen, nothing happens
    ui::scripted::fileNext(pages + QStringLiteral("/second/page.html"));
    text->btnIQ->click();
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
    QCOMPARE(text->htmlLines().size(), 1);
}

void TstEditorWindow::everyCaptionHasAnEnglishText()
{
    lang::setCurrentLanguage(QStringLiteral("English"));
    auto form = open();
    QVERIFY(form);
    QStringList keys;
    lang::setKeyObserver([&](const QString &key) { keys << key; });
    form->LLang();
    lang::setKeyObserver({});
    QVERIFY(keys.contains(QStringLiteral("Form1btnViewHint")));
    QVERIFY(keys.contains(QStringLiteral("Form1mnuIQ")));
    const QStringList missing = translations::missingKeys(keys, kLanguages + QStringLiteral("/English.lng"));
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
    QCOMPARE(form->windowTitle(), QStringLiteral("Test editor"));
    QCOMPARE(form->text()->btnB->text(), QStringLiteral("B"));
    QCOMPARE(form->text()->btnView->toolTip(), QStringLiteral("View the question"));
    QCOMPARE(form->tbIQ->toolTip(), QStringLiteral("Import a question from an HTML page"));
    QCOMPARE(form->text()->btnIQ->toolTip(), form->tbIQ->toolTip());
}

void TstEditorWindow::splashGradient_data()
{
    QTest::addColumn<int>("band");
    QTest::addColumn<QColor>("colour");
    const QColor face(0xF0, 0xF0, 0xF0);
    QTest::newRow("top") << 0 << face;
    QTest::newRow("middle") << 128 << QColor(0xF7, 0xF7, 0xF7);
    QTest::newRow("bottom") << 255 << QColor(Qt::white);
}

void TstEditorWindow::splashGradient()
{
    QFETCH(int, band);
    QTEST(editor::splashBand(band, QColor(0xF0, 0xF0, 0xF0)), "colour");
    editor::TViewForm splash;
    QCOMPARE(splash.size(), QSize(473, 96));
    QVERIFY(splash.windowFlags() & Qt::WindowStaysOnTopHint);
}

QTEST_MAIN(TstEditorWindow)
#include "tst_editorwindow.moc"
