// The plug-ins of the root in the editor's window: one command each in "Плугины", run on the saved test.
#include "editor/ui/librarydialog.h"
#include "editor/ui/mainwindow.h"
#include "editor/core/plugin.h"

#include "shared/cp1251.h"
#include "shared/lang.h"
#include "shared/textfile.h"
#include "shared/ui/controls.h"
#include "shared/ui/dialogs.h"

#include <QLineEdit>
#include <QMenu>
#include <QTreeWidget>
#include <QtTest>

// Holds one GUI test that drives the main window's plug-in menu from start to end, with the
// recorder plug-in of the TEST role as the only plug-in in the root.
class TstPluginMenu : public QObject
{
    Q_OBJECT

private slots:
    void pluginRunsOnTheSavedTest();
};

// Builds a private root in a temporary folder, then triggers the single plug-in command twice:
// once before the test has a file and once after it is saved through the library dialog. Each time
// it reads what the recorder wrote.
void TstPluginMenu::pluginRunsOnTheSavedTest()
{
    QTemporaryDir dir;
    // The second path is the folder that holds both test.atp and the Tests folder, so the window
    // finds exactly that one plug-in.
    editor::EditorPaths paths{dir.filePath(QStringLiteral("Quirnel")), dir.path()};
    QVERIFY(QDir().mkpath(paths.programFolder) && QDir(dir.path()).mkpath(QStringLiteral("Tests")));
    QVERIFY(QFile::copy(QStringLiteral(TEST_PLUGIN_DIR "/test.atp"), dir.filePath(QStringLiteral("test.atp"))));
    const QString log = dir.filePath(QStringLiteral("runs.log"));
    // The recorder appends every run to the file this variable names. It must be set before the
    // first trigger.
    qputenv("VELORIUM_PLUGIN_LOG", QFile::encodeName(log));
    // One top-level category gives the library dialog the item 0 that the save below places the
    // test under.
    textfile::writeLines(paths.programFolder + QStringLiteral("/tests.lst"), {QStringLiteral("Опросы")});
    lang::setLanguageFolder(QStringLiteral(SOURCE_DIR "/data/lang/editor"));
    lang::setCurrentLanguage(lang::builtInLanguage());
    ui::scripted::begin();

    editor::TForm1 form(paths);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.mnuPlug->actions().size(), 1);
    QAction *command = form.mnuPlug->actions().first();
    QCOMPARE(command->text(), QStringLiteral("Запись пути"));

    // Before the test has a file the plug-in gets an empty path.
    command->trigger();
    // The record is the 6-byte tag "block:" followed by the block. Its byte 6 + 4 is the path's
    // length prefix, which comes after the 4 reserved bytes, so a zero there means an empty path.
    QByteArray runs = textfile::readBytes(log);
    QCOMPARE(runs.size(), qsizetype(6 + ATP_TEST_BLOCK_SIZE));
    QCOMPARE(runs.at(6 + 4), char(0));

    form.mnuSaveAs->trigger();
    editor::TfrmSLT *dialog = form.frmSLT();
    dialog->TV1->setCurrentItem(dialog->TV1->topLevelItem(0));
    dialog->txtNT->setText(QStringLiteral("Опрос"));
    dialog->txtVar->setText(QStringLiteral("1"));
    dialog->btnST->click();
    QVERIFY(!form.currentTestFile().isEmpty());
    // The recorder appends, so the old log is removed and the next read then holds only the second
    // run.
    QFile::remove(log);
    command->trigger();
    runs = textfile::readBytes(log);
    // The path starts after the tag, the reserved bytes and the length byte. The length goes
    // through uchar so that lengths above 127 are not read as negative.
    const QByteArray path = runs.mid(6 + 4 + 1, uchar(runs.at(6 + 4)));
    // The plug-in gets the path in CP1251, so it is compared with the encoded form of the current
    // file.
    QCOMPARE(path, cp1251::encode(form.currentTestFile()));
    // Nothing was collected by shown(), so neither run nor the save produced any message.
    QVERIFY(ui::scripted::shown().isEmpty());
    ui::scripted::end();
}

QTEST_MAIN(TstPluginMenu)
#include "tst_pluginmenu.moc"
