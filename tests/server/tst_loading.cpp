// Loading tests from the library, the loaded-tests list and window, driven offscreen by object names.
#include "server/ui/loadedwindow.h"
#include "server/ui/mainwindow.h"
#include "server/ui/opentest.h"

#include "shared/config.h"
#include "shared/cp1251.h"
#include "shared/lang.h"
#include "shared/testfile.h"
#include "shared/textfile.h"
#include "shared/ui/dialogs.h"
#include "shared/wire.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpServer>
#include <QTreeWidget>
#include <QtTest>

using namespace server;

namespace {

// Writes a test file with `questions` question texts and sets "cntV" to that count. A non-zero
// `dynamicCount` marks it Dynamic with "countView", so for "География(2)" (10, 5) the loaded test
// reports 5 questions, not 10.
void writeTest(const QString &root, const QString &stem, int questions, int dynamicCount = 0)
{
    TTest t;
    for (int n = 1; n <= questions; ++n)
        t.WriteQuestionText(n, {QStringLiteral("<P>Вопрос %1</P>").arg(n)});
    if (dynamicCount) {
        t.WriteKey(QStringLiteral("<Conf>"), QStringLiteral("TypeTest"), QStringLiteral("Dynamic"));
        t.WriteIntKey(QStringLiteral("<Conf>"), QStringLiteral("countView"), dynamicCount);
    }
    t.WriteIntKey(QStringLiteral("<Conf>"), QStringLiteral("cntV"), questions);
    // The stem, which may hold the "&&" between subject and topic, becomes the file name inside
    // the root's tests folder.
    testfile::save(QDir(testfile::testsFolder(root)).filePath(testfile::testFileName(stem)), t);
}

} // namespace

// Each test gets a fresh temporary root with three tests on disk and a library index, plus a new
// main form. Tests then drive the open-test dialog and the loaded-tests window through their
// object names.
class TstLoading : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void loadedEntries_data();
    void loadedEntries();
    void resourcesLeaveOutThumbsAndFolders();
    void sameTestTwiceServesTheLater();
    void variantIsComparedWhole();
    void fiftySecondTestIsRefused();
    void dialogLoadsWithAndWithoutTimeLimit();
    void dialogErrorsAddNothing();
    void unloadingKeepsLinesAndEntriesInStep();
    void viewingNeedsASelection();
    void dialogGoesWhenAnotherWindowIsTurnedTo();

private:
    QTreeWidgetItem *node(const QString &text) const;
    void loadInDialog(const QString &nodeText, int minutes);
    QStringList lines() const;

    // Freed after the form in cleanup, since the form was built on this root's path.
    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<TForm1> m_form;
};

void TstLoading::init()
{
    // A new root per test keeps loads, config and language files from leaking between tests.
    m_root = std::make_unique<QTemporaryDir>();
    const QString root = m_root->path();
    // The "sub" folder inside the resource folder is there so resourcesLeaveOutThumbsAndFolders
    // can check that subfolders are not listed as resources.
    QVERIFY(QDir(root).mkpath(QStringLiteral("Tests/Информатика&&Основы HTML(1).files/sub")));
    QVERIFY(QDir(root).mkpath(QStringLiteral("Quirnel")));
    writeTest(root, QStringLiteral("Информатика&&Основы HTML(1)"), 3);
    writeTest(root, QStringLiteral("Информатика&&Основы HTML(11)"), 4);
    writeTest(root, QStringLiteral("География(2)"), 10, 5);
    // "Thumbs.db" sits next to two real resources and is expected to be left out. The space in "my
    // pic.png" checks that names are kept whole.
    for (const char *name : {"f1.gif", "my pic.png", "Thumbs.db"})
        textfile::writeBytes(
            m_root->filePath(QStringLiteral("Tests/Информатика&&Основы HTML(1).files/") + QString::fromUtf8(name)),
            "x");
    // The index lists "Пропавший(3).tst", which is never written, so dialogErrorsAddNothing can
    // load a test that is missing. "География(2).tst" has no category and sits at the top level.
    testfile::writeLibrary(testfile::libraryIndexPath(root), {{QStringLiteral("Информатика"),
                                                               {{QStringLiteral("Основы HTML(1).tst"), {}},
                                                                {QStringLiteral("Основы HTML(11).tst"), {}},
                                                                {QStringLiteral("Пропавший(3).tst"), {}}}},
                                                              {QStringLiteral("География(2).tst"), {}}});
    // Port 0 lets the system pick a free port. It is stored in the root config so the form's
    // listener opens there, and the probe is closed first so the form can bind it.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    config::RootConfig(root).setServerPort(probe.serverPort());
    probe.close();
    lang::setLanguageFolder(root);
    lang::setCurrentLanguage(QStringLiteral("Русский"));
    // From here on, message boxes are recorded for ui::scripted::shown() instead of waiting on a
    // user. That is why tests can count and read the messages.
    ui::scripted::begin();
    m_form = std::make_unique<TForm1>(root);
    m_form->show();
}

void TstLoading::cleanup()
{
    // The form goes before ui::scripted::end() so any message it raises while closing is still
    // recorded.
    m_form.reset();
    ui::scripted::end();
}

// Searches the whole library tree for an exact caption match and returns null if there is none.
// Callers such as loadInDialog check the result with QVERIFY.
QTreeWidgetItem *TstLoading::node(const QString &text) const
{
    auto *tree = m_form->frmOpenT()->findChild<QTreeWidget *>(QStringLiteral("tvLib"));
    const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// Runs the full dialog path: choose a library node, press btnOK to show the time panel, set a
// limit, then press btnLoad. If `minutes` is zero or less, "no limit" is chosen.
void TstLoading::loadInDialog(const QString &nodeText, int minutes)
{
    TfrmOpenT *dialog = m_form->frmOpenT();
    dialog->open();
    auto *tree = dialog->findChild<QTreeWidget *>(QStringLiteral("tvLib"));
    QTreeWidgetItem *item = node(nodeText);
    QVERIFY(item);
    tree->setCurrentItem(item);
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
    // pnTime only appears for a test node, so this fails early if the node is a category.
    QVERIFY(dialog->findChild<QWidget *>(QStringLiteral("pnTime"))->isVisible());
    if (minutes > 0) {
        dialog->findChild<QRadioButton *>(QStringLiteral("rbYes"))->setChecked(true);
        dialog->findChild<QLineEdit *>(QStringLiteral("txtMin"))->setText(QString::number(minutes));
    } else {
        dialog->findChild<QRadioButton *>(QStringLiteral("rbNo"))->setChecked(true);
    }
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnLoad")), Qt::LeftButton);
}

// Returns the texts shown in the loaded-tests list in row order. Other tests compare these rows to
// the entries of loadedTests().
QStringList TstLoading::lines() const
{
    auto *list = m_form->frmLLT()->findChild<QListWidget *>(QStringLiteral("lstLT"));
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

void TstLoading::loadedEntries_data()
{
    QTest::addColumn<QString>("libraryPath");
    QTest::addColumn<QString>("display");
    QTest::addColumn<int>("questions");
    QTest::newRow("in a category") << QStringLiteral("Информатика&&Основы HTML(1)")
                                   << QStringLiteral("Тема: Основы HTML, 1В; Предмет: Информатика") << 3;
    // With no "&&" there is no category, so the subject is the whole path, "География(2)". The
    // topic drops the brackets and the variant "2" becomes "2В".
    QTest::newRow("top level: the subject is the whole path")
        << QStringLiteral("География(2)") << QStringLiteral("Тема: География, 2В; Предмет: География(2)") << 5;
}

void TstLoading::loadedEntries()
{
    QFETCH(QString, libraryPath);
    QFETCH(QString, display);
    QFETCH(int, questions);
    // Calls loadTest directly with no time limit and the default scale, without going through any
    // window.
    const LoadedTest t = loadTest(m_root->path(), libraryPath, 0, MarkScale::defaultScale());
    QCOMPARE(t.display, display);
    QCOMPARE(t.questionCount, questions); // a dynamic test counts the questions a pupil gets
    QCOMPARE(t.path, m_root->filePath(QStringLiteral("Tests/") + libraryPath + QStringLiteral(".tst")));
    // The default scale's bounds 20, 40, 60, 80 and 100 come after the count 5. The display text
    // is encoded in cp1251, and the trailing field is the limit in minutes, here 0.
    QCOMPARE(wire::testHeader(t.header),
             QByteArray("test&5&20&40&60&80&100&0&") + cp1251::encode(display) + QByteArray("&0&"));
}

void TstLoading::resourcesLeaveOutThumbsAndFolders()
{
    const LoadedTest t =
        loadTest(m_root->path(), QStringLiteral("Информатика&&Основы HTML(1)"), 0, MarkScale::defaultScale());
    QStringList names = t.resources;
    names.sort();
    // Sorted first because the order of the resource names is not checked.
    QCOMPARE(names, (QStringList{QStringLiteral("f1.gif"), QStringLiteral("my pic.png")}));
    QCOMPARE(t.resourceFolder(), m_root->filePath(QStringLiteral("Tests/Информатика&&Основы HTML(1).files")));
    // "География(2)" has no ".files" folder, so its resource list is empty.
    const LoadedTest none = loadTest(m_root->path(), QStringLiteral("География(2)"), 0, MarkScale::defaultScale());
    QVERIFY(none.resources.isEmpty());
}

void TstLoading::sameTestTwiceServesTheLater()
{
    loadInDialog(QStringLiteral("Основы HTML(1)"), 0);
    loadInDialog(QStringLiteral("Основы HTML(1)"), 3);
    QCOMPARE(lines().size(), 2);
    // A second load of the same test adds a second, identical line rather than replacing the
    // first.
    QCOMPARE(lines().at(0), lines().at(1));
    // The padded " 1 " still finds the test with variant "1".
    const LoadedTest *served = m_form->loadedTests().forVariant(QStringLiteral(" 1 "));
    QVERIFY(served);
    // Of two entries with the same variant, the later one (index 1, loaded with a 3-minute limit)
    // is served.
    QCOMPARE(served, &m_form->loadedTests().entries().at(1));
    QCOMPARE(served->header.minutes, 3);
}

void TstLoading::variantIsComparedWhole()
{
    loadInDialog(QStringLiteral("Основы HTML(1)"), 0);
    loadInDialog(QStringLiteral("Основы HTML(11)"), 0);
    // Variant "1" must not match "11" as a prefix, and "11" must not match "1". "2" matches
    // nothing because only the Informatics tests are loaded here.
    QCOMPARE(m_form->loadedTests().forVariant(QStringLiteral("1"))->variant, QStringLiteral("1"));
    QCOMPARE(m_form->loadedTests().forVariant(QStringLiteral("11"))->variant, QStringLiteral("11"));
    QVERIFY(!m_form->loadedTests().forVariant(QStringLiteral("2")));
}

void TstLoading::fiftySecondTestIsRefused()
{
    // kMaxTests loads fill the list to 51 entries without raising any message.
    for (int i = 0; i < LoadedTests::kMaxTests; ++i)
        loadInDialog(QStringLiteral("География(2)"), 0);
    QCOMPARE(m_form->loadedTests().size(), 51);
    QVERIFY(ui::scripted::shown().isEmpty());
    // One load past the limit is refused. Entries and lines both stay at 51, and exactly one
    // message names the limit.
    loadInDialog(QStringLiteral("География(2)"), 0);
    QCOMPARE(m_form->loadedTests().size(), 51);
    QCOMPARE(lines().size(), 51);
    QCOMPARE(ui::scripted::shown().size(), 1);
    QVERIFY(ui::scripted::shown().first().contains(QStringLiteral("51")));
}

void TstLoading::dialogLoadsWithAndWithoutTimeLimit()
{
    TfrmOpenT *dialog = m_form->frmOpenT();
    dialog->open();
    // Library nodes show test names without the ".tst" extension.
    QVERIFY(node(QStringLiteral("Основы HTML(1)"))); // shown without ".tst"
    QVERIFY(!node(QStringLiteral("Основы HTML(1).tst")));
    // A category: "Загрузить" does nothing.
    dialog->findChild<QTreeWidget *>(QStringLiteral("tvLib"))->setCurrentItem(node(QStringLiteral("Информатика")));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
    // With a category selected, btnOK does not show the time panel, so nothing can be loaded.
    QVERIFY(!dialog->findChild<QWidget *>(QStringLiteral("pnTime"))->isVisible());

    loadInDialog(QStringLiteral("Основы HTML(1)"), 3);
    loadInDialog(QStringLiteral("География(2)"), 0);
    const auto &entries = m_form->loadedTests().entries();
    QCOMPARE(entries.size(), 2);
    // The last header field is the limit in minutes: 3 for the first load and 0 for "no limit".
    QVERIFY(wire::testHeader(entries[0].header).endsWith("&3&"));
    QVERIFY(wire::testHeader(entries[1].header).endsWith("&0&"));
    QCOMPARE(lines(), (QStringList{QStringLiteral("Тема: Основы HTML, 1В; Предмет: Информатика"),
                                   QStringLiteral("Тема: География, 2В; Предмет: География(2)")}));
    auto *log = m_form->findChild<QListWidget *>(QStringLiteral("txtLog"));
    // Index count-2 is used because the last log line belongs to the second load.
    QCOMPARE(log->item(log->count() - 2)->text(),
             QStringLiteral("Тест загружен -> Предмет: Информатика, Тема: Основы HTML, Вариант: 1;"));
    // A successful load hides the time panel again.
    QVERIFY(!dialog->findChild<QWidget *>(QStringLiteral("pnTime"))->isVisible());
}

void TstLoading::dialogErrorsAddNothing()
{
    auto *log = m_form->findChild<QListWidget *>(QStringLiteral("txtLog"));
    const int logLines = log->count();
    // The indexed file is missing on disk, so one message naming it is shown and nothing is added.
    loadInDialog(QStringLiteral("Пропавший(3)"), 0);
    QCOMPARE(ui::scripted::shown().size(), 1);
    QVERIFY(ui::scripted::shown().first().contains(QStringLiteral("Пропавший(3).tst")));

    loadInDialog(QStringLiteral("Основы HTML(1)"), 0);
    // The list is emptied directly and the window is refreshed, so the next failed load starts
    // from no entries.
    m_form->loadedTests().remove(0);
    m_form->frmLLT()->refresh();
    TfrmOpenT *dialog = m_form->frmOpenT();
    dialog->findChild<QRadioButton *>(QStringLiteral("rbYes"))->setChecked(true);
    dialog->findChild<QLineEdit *>(QStringLiteral("txtMin"))->setText(QStringLiteral("три"));
    // btnLoad is pressed directly with a minute count that is not a number. A second message
    // quoting "три" is expected, and neither an entry nor a line may be added.
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnLoad")), Qt::LeftButton);
    QCOMPARE(ui::scripted::shown().size(), 2);
    QVERIFY(ui::scripted::shown().last().contains(QStringLiteral("три")));
    QVERIFY(m_form->loadedTests().isEmpty());
    QVERIFY(lines().isEmpty());
    QCOMPARE(log->count(), logLines + 1); // only the successful load was logged
}

void TstLoading::unloadingKeepsLinesAndEntriesInStep()
{
    loadInDialog(QStringLiteral("Основы HTML(1)"), 0);
    loadInDialog(QStringLiteral("Основы HTML(11)"), 0);
    loadInDialog(QStringLiteral("География(2)"), 0);
    auto *list = m_form->frmLLT()->findChild<QListWidget *>(QStringLiteral("lstLT"));
    // Row 1 holds "Основы HTML(11)", the middle of the three loads.
    list->setCurrentRow(1);
    QTest::mouseClick(m_form->frmLLT()->findChild<QPushButton *>(QStringLiteral("btnClsT")), Qt::LeftButton);
    QCOMPARE(lines().size(), 2);
    const auto &entries = m_form->loadedTests().entries();
    QCOMPARE(entries.size(), 2);
    for (int i = 0; i < 2; ++i)
        QCOMPARE(entries[i].display, lines()[i]);
    QCOMPARE(entries[1].libraryPath, QStringLiteral("География(2)"));
    // Variant lookup follows the shifted entries: "География(2)" is now at index 1.
    QCOMPARE(m_form->loadedTests().forVariant(QStringLiteral("2")), &entries[1]);
    auto *log = m_form->findChild<QListWidget *>(QStringLiteral("txtLog"));
    QCOMPARE(log->item(log->count() - 1)->text(),
             QStringLiteral("Тест выгружен -> Тема: Основы HTML, 11В; Предмет: Информатика;"));

    // Removing row 0 twice empties the list, and then no variant is found any more.
    for (int i = 0; i < 2; ++i) {
        list->setCurrentRow(0);
        m_form->frmLLT()->btnClsTClick();
    }
    QVERIFY(lines().isEmpty());
    QVERIFY(!m_form->loadedTests().forVariant(QStringLiteral("1")));
    QVERIFY(!m_form->loadedTests().forVariant(QStringLiteral("2")));
}

void TstLoading::dialogGoesWhenAnotherWindowIsTurnedTo()
{
    m_form->show();
    TfrmOpenT *dialog = m_form->frmOpenT();
    dialog->open();
    dialog->activateWindow();
    // Window activation happens asynchronously, so QTRY_VERIFY polls until it takes effect.
    QTRY_VERIFY(dialog->isActiveWindow());
    // A window of the dialog's own (a message box) leaves it open.
    QWidget box(dialog, Qt::Dialog);
    box.show();
    box.activateWindow();
    QTRY_VERIFY(box.isActiveWindow());
    QVERIFY(dialog->isVisible());
    box.close();
    dialog->activateWindow();
    QTRY_VERIFY(dialog->isActiveWindow());

    // Turning to the main window must hide the dialog.
    m_form->activateWindow();
    QTRY_VERIFY(!dialog->isVisible());
}

void TstLoading::viewingNeedsASelection()
{
    // Counts top-level windows named "frmView", that is, the test viewers that are open.
    const auto viewers = [] {
        int n = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            n += w->objectName() == QStringLiteral("frmView") ? 1 : 0;
        return n;
    };
    loadInDialog(QStringLiteral("Основы HTML(1)"), 0);
    // A test is loaded, but no row is selected, so viewing shows one message and opens no viewer.
    m_form->frmLLT()->btnVTClick();
    QCOMPARE(ui::scripted::shown(), QStringList{QStringLiteral(": Выделите тест в списке!")});
    QCOMPARE(viewers(), 0);
    // Unloading without a selection removes nothing either.
    m_form->frmLLT()->btnClsTClick();
    QCOMPARE(m_form->loadedTests().size(), 1);

    m_form->frmLLT()->findChild<QListWidget *>(QStringLiteral("lstLT"))->setCurrentRow(0);
    m_form->frmLLT()->btnVTClick();
    QCOMPARE(viewers(), 1);
    // The viewer is closed so it does not stay among the top-level windows after this test.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("frmView"))
            w->close();
}

QTEST_MAIN(TstLoading)
#include "tst_loading.moc"
