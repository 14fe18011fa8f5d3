// The journal's windows driven by object name on a small store: the open dialog's tree, loading a
// topic, removing empty dates and classes with the Delete key, the topic menu, a pupil's results, the
// mark box, the test view opened from a result row, and the texts in English.
#include "../support/translations.h"

#include "journal/ui/mainwindow.h"
#include "journal/ui/openwindow.h"
#include "journal/ui/testviewwindow.h"

#include "shared/lang.h"
#include "shared/results.h"
#include "shared/textfile.h"
#include "shared/ui/controls.h"
#include "shared/ui/dialogs.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QLockFile>
#include <QMenu>
#include <QtTest>

using namespace Qt::StringLiterals;
using journal::TForm1;

namespace {

// Fixture store; init copies it into a fresh temporary folder for each test, so the deletes and
// mark writes below never touch this source tree.
const QString kStore = QStringLiteral(TEST_DATA_DIR "/journal/ui-store");
// Language folder handed to lang::setLanguageFolder; its English.lng is also the file checked for
// missing keys in the English test.
const QString kLanguages = QStringLiteral(SOURCE_DIR "/data/lang/journal");
// Topic texts exactly as they appear as topic nodes in the open tree, as data of the topic menu's
// actions and in lThema.
const QString kInformatics = QStringLiteral("Информатика->Основы HTML");
const QString kFractions = QStringLiteral("Математика->Дроби");

// Copies depth first: a directory recurses into its own copy, and a file goes through QFile::copy,
// which refuses to overwrite. The first failure stops the walk and returns false, so init can
// QVERIFY the whole copy.
bool copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    for (const QFileInfo &entry : QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        const QString target = to + u'/' + entry.fileName();
        if (entry.isDir() ? !copyTree(entry.filePath(), target) : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

// First-column texts of the top-level items in display order, so the class list can be compared as
// one QStringList.
QStringList topTexts(const QTreeWidget *tree)
{
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        out.append(tree->topLevelItem(i)->text(0));
    return out;
}

// A null node yields an empty list instead of a crash, because the loop condition checks node
// before each childCount call.
QStringList childTexts(const QTreeWidgetItem *node)
{
    QStringList out;
    for (int i = 0; node && i < node->childCount(); ++i)
        out.append(node->child(i)->text(0));
    return out;
}

// Walks one level per path text, taking the first child whose column-0 text matches; for {"5А",
// "15.03.07", kInformatics} it finds the class, then its date, then that date's topic. It returns
// nullptr as soon as a level has no match, and also for an empty path.
QTreeWidgetItem *nodeAt(QTreeWidget *tree, const QStringList &path)
{
    QTreeWidgetItem *node = nullptr;
    for (const QString &text : path) {
        QTreeWidgetItem *next = nullptr;
        // A null node means the walk is still at the top level, where items come from the tree
        // rather than from a parent.
        const int count = node ? node->childCount() : tree->topLevelItemCount();
        for (int i = 0; i < count && !next; ++i) {
            QTreeWidgetItem *candidate = node ? node->child(i) : tree->topLevelItem(i);
            if (candidate->text(0) == text)
                next = candidate;
        }
        if (!next)
            return nullptr;
        node = next;
    }
    return node;
}

// Every column of each top-level item, row by row, so a whole list or result table can be compared
// in one QCOMPARE.
QList<QStringList> rows(const QTreeWidget *list)
{
    QList<QStringList> out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c)
            cells.append(list->topLevelItem(i)->text(c));
        out.append(cells);
    }
    return out;
}

// Typed as the keyboard gives it, any character (QTest::keyClicks takes Latin-1 only).
void type(QWidget *edit, const QString &text)
{
    // Each character becomes a KeyPress and KeyRelease with Key_unknown and the character as text,
    // which lets Cyrillic letters and a symbol such as ★ reach the edit.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &release);
    }
}

// Sends both press and release, because deleteOnAClass shows that a class is removed only when the
// key is released.
void pressDelete(QWidget *tree)
{
    QTest::keyPress(tree, Qt::Key_Delete);
    QTest::keyRelease(tree, Qt::Key_Delete);
}

} // namespace

// The tests drive the main form and its child windows by member name. Each slot runs between init
// and cleanup on its own copy of the store.
class TstJournalWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void openDialogShowsTheStore();
    void onlyATopicLoads_data();
    void onlyATopicLoads();
    void deleteRemovesAnEmptyDateOfOneClassOnly();
    void deleteOnAClass_data();
    void deleteOnAClass();
    void topicMenuSwitchesTheTopic();
    void pupilClickShowsResults();
    void markIsWrittenWhenCommitted();
    void markThatCannotBeWritten_data();
    void markThatCannotBeWritten();
    void resultRowOpensTheTestView();
    void everyCaptionHasAnEnglishText();

private:
    std::unique_ptr<TForm1> open();
    QTreeWidget *openTree(TForm1 &form);
    bool loadInformatics(TForm1 &form);
    bool selectPupil(TForm1 &form, const QString &surname, const QString &variant = {});
    // Resolves a path relative to this test's temporary copy, for example "Pupils/5А/date.lst".
    QString path(const QString &relative) const { return m_dir->filePath(relative); }

    // Owned per test: created in init, and reset in cleanup, which deletes the copied store with
    // everything the test wrote into it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Pupil folder and store root of the temporary copy; every TForm1 the tests open is built with
    // these paths.
    journal::JournalPaths m_paths;
};

// The copy must exist before m_paths points into it. The built-in language makes the Russian
// captions the ones compared. Once scripting begins, messages are collected in
// ui::scripted::shown(), and questions take answers queued with answerNext.
void TstJournalWindow::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(copyTree(kStore, m_dir->path()));
    m_paths = journal::JournalPaths{path(u"Pupils"_s), m_dir->path()};
    lang::setLanguageFolder(kLanguages);
    lang::setCurrentLanguage(lang::builtInLanguage());
    ui::scripted::begin();
}

// Ends scripting first, then drops the temporary folder, so the next test starts with a fresh
// store and an empty message list.
void TstJournalWindow::cleanup()
{
    ui::scripted::end();
    m_dir.reset();
}

// Returns null when the window is never exposed; each caller QVERIFYs the result before using it.
std::unique_ptr<TForm1> TstJournalWindow::open()
{
    auto form = std::make_unique<TForm1>(m_paths);
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        return nullptr;
    return form;
}

// Opens the dialog through the toolbar button, as a user would, and returns its tree, or null if
// the dialog never appears.
QTreeWidget *TstJournalWindow::openTree(TForm1 &form)
{
    form.tbOpen->click();
    if (!QTest::qWaitForWindowExposed(form.frmOpen()))
        return nullptr;
    return form.frmOpen()->TV1;
}

// Makes 5А's Informatics topic on 15.03.07 current and presses Load. It returns true only when the
// form reports something loaded, and false at once when the dialog or the node is missing.
bool TstJournalWindow::loadInformatics(TForm1 &form)
{
    QTreeWidget *tree = openTree(form);
    QTreeWidgetItem *topic = tree ? nodeAt(tree, {u"5А"_s, u"15.03.07"_s, kInformatics}) : nullptr;
    if (!topic)
        return false;
    tree->setCurrentItem(topic);
    form.frmOpen()->btnLoad->click();
    return form.loaded().has_value();
}

// Takes the first row whose surname matches and, when a variant is given, whose column 2 matches
// too. The result is whether setCurrentItem really selected it; no match gives false.
bool TstJournalWindow::selectPupil(TForm1 &form, const QString &surname, const QString &variant)
{
    for (int i = 0; i < form.lstPps->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = form.lstPps->topLevelItem(i);
        if (item->text(0) == surname && (variant.isEmpty() || item->text(2) == variant)) {
            form.lstPps->setCurrentItem(item);
            return item->isSelected();
        }
    }
    return false;
}

void TstJournalWindow::openDialogShowsTheStore()
{
    auto form = open();
    QVERIFY(form);
    QTreeWidget *tree = openTree(*form);
    QVERIFY(tree);
    QCOMPARE(form->frmOpen()->windowTitle(), u"Загрузить класс..."_s);
    // Non-modal, so the main form stays usable while the dialog is open.
    QVERIFY(!form->frmOpen()->isModal());
    // No folder with a "." in its name, none without a date list.
    QCOMPARE(topTexts(tree), (QStringList{u"10Е"_s, u"5А"_s, u"6Б"_s, u"9Д"_s}));
    QTreeWidgetItem *klass = nodeAt(tree, {u"5А"_s});
    QCOMPARE(childTexts(klass), (QStringList{u"15.03.07"_s, u"16.03.07"_s}));
    // Each topic once per date, in the order first met; a date without entries is a leaf.
    QCOMPARE(childTexts(klass->child(0)), (QStringList{kInformatics, kFractions}));
    QCOMPARE(klass->child(1)->childCount(), 0);
    // Each level has its own picture.
    const QTreeWidgetItem *topic = klass->child(0)->child(0);
    // Icons are compared by cacheKey against nodePicture of the node's depth: 0 for a class, 1 for
    // a date, 2 for a topic.
    QCOMPARE(topic->icon(0).cacheKey(), journal::nodePicture(2).cacheKey());
    QCOMPARE(klass->icon(0).cacheKey(), journal::nodePicture(0).cacheKey());
    QCOMPARE(klass->child(0)->icon(0).cacheKey(), journal::nodePicture(1).cacheKey());

    // Shown again, the tree has what was filed meanwhile.
    form->frmOpen()->btnClose->click();
    QVERIFY(!form->frmOpen()->isVisible());
    // Files a date into 6Б's list while the dialog is hidden; reopening must rebuild the tree from
    // disk and show it.
    QVERIFY(results::addDate(path(u"Pupils/6Б"_s), u"20.03.07"_s));
    tree = openTree(*form);
    QCOMPARE(childTexts(nodeAt(tree, {u"6Б"_s})), (QStringList{u"15.03.07"_s, u"20.03.07"_s}));
}

// The node column is a path for nodeAt; an empty path means nothing is selected. Only the two
// topic rows expect a load.
void TstJournalWindow::onlyATopicLoads_data()
{
    QTest::addColumn<QStringList>("node");
    QTest::addColumn<bool>("doubleClick");
    QTest::addColumn<bool>("loads");
    const QStringList topic{u"5А"_s, u"15.03.07"_s, kInformatics};
    QTest::newRow("topic, button") << topic << false << true;
    QTest::newRow("topic, double click") << topic << true << true;
    QTest::newRow("date, button") << QStringList{u"5А"_s, u"15.03.07"_s} << false << false;
    QTest::newRow("date, double click") << QStringList{u"5А"_s, u"15.03.07"_s} << true << false;
    QTest::newRow("class, double click") << QStringList{u"5А"_s} << true << false;
    QTest::newRow("nothing selected") << QStringList{} << false << false;
}

void TstJournalWindow::onlyATopicLoads()
{
    QFETCH(QStringList, node);
    QFETCH(bool, doubleClick);
    QFETCH(bool, loads);
    auto form = open();
    QVERIFY(form);
    QTreeWidget *tree = openTree(*form);
    QVERIFY(tree);
    if (!node.isEmpty()) {
        QTreeWidgetItem *item = nodeAt(tree, node);
        QVERIFY(item);
        // Parents are expanded so the item has a visible rect and the mouse can reach it.
        for (QTreeWidgetItem *p = item->parent(); p; p = p->parent())
            p->setExpanded(true);
        if (doubleClick) {
            // The single click makes the item current before the double click, as a real user's
            // first click would.
            const QPoint at = tree->visualItemRect(item).center();
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
        } else {
            tree->setCurrentItem(item);
            form->frmOpen()->btnLoad->click();
        }
    } else {
        // No current item at all: Load must do nothing.
        form->frmOpen()->btnLoad->click();
    }
    QCOMPARE(form->loaded().has_value(), loads);
    // The dialog closes only when something loaded; after a refused load it stays open for another
    // choice.
    QCOMPARE(form->frmOpen()->isVisible(), !loads);
    if (!loads) {
        QCOMPARE(form->lKlass->text(), QString());
        QCOMPARE(form->lstPps->topLevelItemCount(), 0);
        return;
    }
    QCOMPARE(form->lKlass->text(), u"5А"_s);
    QCOMPARE(form->lDate->text(), u"15.03.07"_s);
    QCOMPARE(form->lThema->text(), kInformatics);
    // Sorted by surname; first name and surname stay apart.
    QCOMPARE(rows(form->lstPps), (QList<QStringList>{{u"Петров"_s, u"Иван"_s, u"1"_s, u"4"_s},
                                                     {u"Сидорова"_s, u"Мария"_s, u"1"_s, u"5"_s}}));
    // Polled, because the mark box hides only after the load finishes; it stays hidden until a
    // pupil is chosen.
    QTRY_VERIFY(!form->cmbNote->isVisible());
    QVERIFY(form->shPole->isEmpty());
    QCOMPARE(form->lblT->text(), QString());
}

void TstJournalWindow::deleteRemovesAnEmptyDateOfOneClassOnly()
{
    auto form = open();
    QVERIFY(form);
    QTreeWidget *tree = openTree(*form);
    QVERIFY(tree);
    // Saved so the test can prove that deleting in 6Б leaves another class's date list byte for
    // byte as it was.
    const QByteArray datesOf5A = textfile::readBytes(path(u"Pupils/5А/date.lst"_s));

    // 6Б's 15.03.07 has no entries: it goes from 6Б's list alone, and the stroke leaves 6Б itself.
    tree->setCurrentItem(nodeAt(tree, {u"6Б"_s, u"15.03.07"_s}));
    pressDelete(tree);
    QVERIFY(!nodeAt(tree, {u"6Б"_s, u"15.03.07"_s}));
    QVERIFY(nodeAt(tree, {u"6Б"_s}));
    tree->setCurrentItem(nodeAt(tree, {u"6Б"_s}));
    // A lone release must not act, so 6Б, now without dates, has to survive it; only a full press
    // and release later removes it.
    QTest::keyRelease(tree, Qt::Key_Delete); // a release without its press
    QVERIFY(nodeAt(tree, {u"6Б"_s}));
    QCOMPARE(results::readDates(path(u"Pupils/6Б"_s)), QStringList{});
    QCOMPARE(textfile::readBytes(path(u"Pupils/5А/date.lst"_s)), datesOf5A);
    QVERIFY(ui::scripted::shown().isEmpty());

    // 5А's 15.03.07 has results: the teacher is told, nothing changes.
    tree->setCurrentItem(nodeAt(tree, {u"5А"_s, u"15.03.07"_s}));
    pressDelete(tree);
    // The caption before ": " is empty here; the message text alone says results must be removed
    // first.
    QCOMPARE(ui::scripted::shown(), QStringList{u": Удалите сначала все результаты тестирования в этой директории!"_s});
    QVERIFY(nodeAt(tree, {u"5А"_s, u"15.03.07"_s}));
    QCOMPARE(textfile::readBytes(path(u"Pupils/5А/date.lst"_s)), datesOf5A);

    // A topic node: nothing.
    ui::scripted::clearShown();
    tree->setCurrentItem(nodeAt(tree, {u"5А"_s, u"15.03.07"_s, kInformatics}));
    pressDelete(tree);
    QVERIFY(nodeAt(tree, {u"5А"_s, u"15.03.07"_s, kInformatics}));
    QVERIFY(ui::scripted::shown().isEmpty());

    // Its next stroke removes the class that lost its last date.
    tree->setCurrentItem(nodeAt(tree, {u"6Б"_s}));
    pressDelete(tree);
    QVERIFY(!nodeAt(tree, {u"6Б"_s}));
    QVERIFY(!QFileInfo::exists(path(u"Pupils/6Б"_s)));
}

void TstJournalWindow::deleteOnAClass_data()
{
    QTest::addColumn<QString>("klass");
    QTest::addColumn<int>("answer"); // -1: no question expected; 0 No, 1 Yes
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("removed");
    // The question is the dialog caption, ": ", the text, CRLF and then the class name.
    const QString ask = u"Загрузить класс...: В папке класса остались файлы (записи учеников, карточки, фотографии). "
                        u"Удалить класс вместе с ними?\r\n9Д"_s;
    QTest::newRow("empty class, no question") << u"10Е"_s << -1 << QString() << true;
    QTest::newRow("a card left, No") << u"9Д"_s << 0 << ask << false;
    QTest::newRow("a card left, Yes") << u"9Д"_s << 1 << ask << true;
    QTest::newRow("dates left") << u"5А"_s << -1
                                << u": Удалите сначала все результаты тестирования в этой директории!"_s << false;
}

void TstJournalWindow::deleteOnAClass()
{
    QFETCH(QString, klass);
    QFETCH(int, answer);
    QFETCH(QString, shown);
    QFETCH(bool, removed);
    auto form = open();
    QVERIFY(form);
    QTreeWidget *tree = openTree(*form);
    QVERIFY(tree);
    // An answer is queued only in rows that expect a question, so the other rows would fail if one
    // were asked.
    if (answer >= 0)
        ui::scripted::answerNext(answer == 1);
    tree->setCurrentItem(nodeAt(tree, {klass}));
    QTest::keyPress(tree, Qt::Key_Delete);
    QVERIFY(nodeAt(tree, {klass})); // the class goes when the key is released
    QTest::keyRelease(tree, Qt::Key_Delete);
    QCOMPARE(ui::scripted::shown(), shown.isEmpty() ? QStringList{} : QStringList{shown});
    QCOMPARE(nodeAt(tree, {klass}) == nullptr, removed);
    // The folder on disk disappears exactly when the node does.
    QCOMPARE(QFileInfo::exists(path(u"Pupils/"_s + klass)), !removed);
}

void TstJournalWindow::topicMenuSwitchesTheTopic()
{
    auto form = open();
    QVERIFY(form);
    QVERIFY(loadInformatics(*form));
    // One action per topic of the loaded date, in tree order; the checked action is the loaded
    // topic.
    QMenu *menu = form->mnuOT();
    const QList<QAction *> items = menu->actions();
    QCOMPARE(items.size(), 2);
    QCOMPARE(items[0]->data().toString(), kInformatics);
    QCOMPARE(items[1]->data().toString(), kFractions);
    QVERIFY(items[0]->isChecked() && !items[1]->isChecked());

    QVERIFY(selectPupil(*form, u"Петров"_s));
    // The topic link is usable only once a pupil is chosen, which the visible mark box confirms.
    QTRY_VERIFY(form->cmbNote->isVisible());
    QTest::mouseClick(form->lblOtherThm, Qt::LeftButton);
    QTRY_VERIFY(menu->isVisible());
    // Dropped 15 pixels below the link (the screen may push it left; the layout test checks x).
    const QRect link(form->lblOtherThm->mapToGlobal(QPoint(0, 0)), form->lblOtherThm->size());
    // The top edge is exactly 15 pixels below the link's last row: link.top() + height() is one
    // past the bottom, so a link at y 100 and 20 high gives 135.
    QCOMPARE(menu->pos().y(), link.top() + link.height() + 15);
    // The 3-pixel allowance is the only horizontal bound checked here.
    QVERIFY(menu->pos().x() <= link.left() + link.width() + 3);
    menu->close();

    // Triggered directly, so no popup must be open.
    items[1]->trigger();
    QVERIFY(items[1]->isChecked() && !items[0]->isChecked());
    QCOMPARE(form->lThema->text(), kFractions);
    QCOMPARE(form->loaded()->topic, kFractions);
    QCOMPARE(form->lKlass->text(), u"5А"_s);
    // Only one pupil has a result in Fractions, so the list shrinks to one row carrying that
    // topic's variant and mark.
    QCOMPARE(rows(form->lstPps), (QList<QStringList>{{u"Петров"_s, u"Иван"_s, u"2"_s, u"3"_s}}));
    // The results of the topic before are gone; the box hides until a pupil is chosen.
    QCOMPARE(form->txtRT->topLevelItemCount(), 0);
    QTRY_VERIFY(!form->cmbNote->isVisible());
    QVERIFY(form->shPole->isEmpty());
}

void TstJournalWindow::pupilClickShowsResults()
{
    auto form = open();
    QVERIFY(form);
    QVERIFY(loadInformatics(*form));
    // Before any pupil is chosen the bar is drawn empty: black at its corner and the palette's
    // button colour inside.
    const QImage empty = form->shPole->grab().toImage();
    QCOMPARE(empty.pixelColor(0, 0), QColor(Qt::black));
    QCOMPARE(empty.pixelColor(150, 10), form->shPole->palette().color(QPalette::Button));

    QVERIFY(selectPupil(*form, u"Петров"_s));
    QCOMPARE(rows(form->txtRT), (QList<QStringList>{{u"№1"_s, u"100% - верно"_s},
                                                    {u"№2"_s, u"Правильный ответ отсутствует!"_s},
                                                    {u"№3"_s, u"100% - верно"_s}}));
    // A long result is read whole: its column is wide enough, or its row high enough to wrap it.
    const QTreeWidgetItem *wrong = form->txtRT->topLevelItem(1);
    const QRect cell = form->txtRT->visualItemRect(wrong);
    const int needed = QFontMetrics(form->txtRT->font()).horizontalAdvance(wrong->text(1));
    // Either the column fits the text plus 6 pixels, or the row is at least two lines high so the
    // text wraps; the failure message gives both widths.
    QVERIFY2(form->txtRT->columnWidth(1) >= needed + 6 ||
                 cell.height() >= 2 * QFontMetrics(form->txtRT->font()).height(),
             qPrintable(u"%1 px for %2 px of text"_s.arg(form->txtRT->columnWidth(1)).arg(needed)));
    // The result column must end inside the viewport, so no horizontal scrolling hides the text.
    QVERIFY(form->txtRT->columnViewportPosition(1) + form->txtRT->columnWidth(1) <= form->txtRT->viewport()->width());
    // Two of three rows are right: 2/3 is shown as 66, and wrong is shown as the rest, 34, so the
    // two labels add up to 100.
    QCOMPARE(form->lblT->text(), u"Правильно: 66%"_s);
    QCOMPARE(form->lblF->text(), u"Не правильно: 34%"_s);
    // lblF ends one pixel inside the bar's right edge, and lblT starts at the bar's left edge.
    QCOMPARE(form->lblF->geometry().right(), form->shPole->geometry().right() - 1);
    QCOMPARE(form->lblT->x(), form->shPole->x());
    const QImage bar = form->shPole->grab().toImage();
    // Green is sampled near the left edge and red near the right edge.
    QCOMPARE(bar.pixelColor(10, 10), QColor(Qt::green));
    QCOMPARE(bar.pixelColor(290, 10), QColor(Qt::red));
    QTRY_VERIFY(form->cmbNote->isVisible());
    QCOMPARE(form->cmbNote->currentText(), u"Оценка"_s);

    // A topic whose test is gone: the block's rows, and a row that says what is missing.
    form->mnuOT()->actions().at(1)->trigger();
    QVERIFY(selectPupil(*form, u"Петров"_s));
    QCOMPARE(form->txtRT->topLevelItemCount(), 3);
    QCOMPARE(form->txtRT->topLevelItem(1)->text(1), u"100% - верно"_s);
    // The row names the missing test file and spans every column.
    QVERIFY(form->txtRT->topLevelItem(2)->text(0).contains(u"Математика&&Дроби(2).tst"_s));
    QVERIFY(form->txtRT->topLevelItem(2)->isFirstColumnSpanned());
    // The Fractions result gives 40 percent right.
    QCOMPARE(form->lblT->text(), u"Правильно: 40%"_s);

    // No row: the box hides, what was shown stays.
    form->lstPps->clearSelection();
    QTRY_VERIFY(!form->cmbNote->isVisible());
    QCOMPARE(form->txtRT->topLevelItemCount(), 3);
    QVERIFY(ui::scripted::shown().isEmpty());
}

void TstJournalWindow::markIsWrittenWhenCommitted()
{
    auto form = open();
    QVERIFY(form);
    QVERIFY(loadInformatics(*form));
    // Focus moves only inside the active window.
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    const QString record = path(u"Pupils/5А/Иван Петров.ppl"_s);
    // The first line of the record containing "ball1="; value(0) gives an empty string when there
    // is none.
    const auto mark = [&] { return textfile::readLines(record).filter(u"ball1="_s).value(0); };
    QVERIFY(selectPupil(*form, u"Петров"_s));
    QTRY_VERIFY(form->cmbNote->isVisible());
    QLineEdit *edit = form->cmbNote->lineEdit();

    // Typing writes nothing; Enter writes what was typed.
    const QByteArray before = textfile::readBytes(record);
    edit->setFocus();
    edit->selectAll();
    type(edit, u"3-"_s);
    QCOMPARE(textfile::readBytes(record), before);
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(mark(), u"ball1=3-"_s);
    // Column 3 of the pupil's row shows the written mark at once.
    QCOMPARE(form->lstPps->currentItem()->text(3), u"3-"_s);

    // Typed, then the box left for the list.
    edit->selectAll();
    type(edit, u"2"_s);
    QCOMPARE(mark(), u"ball1=3-"_s);
    // Moving focus away commits what was typed; QTRY polls because the write follows the focus
    // change.
    form->lstPps->setFocus();
    QTRY_COMPARE(mark(), u"ball1=2"_s);

    // Leaving the box without typing writes nothing, even when its text differs from the mark.
    const QByteArray written = textfile::readBytes(record);
    edit->setFocus();
    // setEditText is not typing, so even though the text now differs from the mark, leaving the
    // box and pressing Return write nothing.
    form->cmbNote->setEditText(u"Оценка"_s);
    form->lstPps->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(textfile::readBytes(record), written);

    // An item chosen from the list.
    form->cmbNote->showPopup();
    QAbstractItemView *list = form->cmbNote->view();
    QTRY_VERIFY(list->isVisible());
    // Row 0 of the mark list is "5"; clicking it commits without Return.
    const QModelIndex five = list->model()->index(0, 0);
    QCOMPARE(five.data().toString(), u"5"_s);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(five).center());
    QCOMPARE(mark(), u"ball1=5"_s);
    QCOMPARE(form->lstPps->currentItem()->text(3), u"5"_s);
    // The other entry of the record is untouched.
    QVERIFY(textfile::readLines(record).contains(u"ball2=3"_s));
    QVERIFY(ui::scripted::shown().isEmpty());
}

void TstJournalWindow::markThatCannotBeWritten_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QString>("error");
    // Each row gives a mark that must be refused, whether the journal rejects the text or finds
    // the record locked, and part of the error text it must show.
    QTest::newRow("opens a section") << u"[5]"_s << false << u"Оценка \"[5]\" не записана"_s;
    QTest::newRow("outside the code page") << u"5★"_s << false << u"Оценка \"5★\" не записана"_s;
    QTest::newRow("record locked") << u"3"_s << true << u"занят другой программой"_s;
}

void TstJournalWindow::markThatCannotBeWritten()
{
    QFETCH(QString, text);
    QFETCH(bool, locked);
    QFETCH(QString, error);
    auto form = open();
    QVERIFY(form);
    // The server holds the record for longer than any wait: the journal gives up at once.
    form->setLockWait(0);
    QVERIFY(loadInformatics(*form));
    QVERIFY(selectPupil(*form, u"Петров"_s));
    const QString record = path(u"Pupils/5А/Иван Петров.ppl"_s);
    // The server, filing a result, holds the record for longer than the journal waits.
    QLockFile server(results::RecordLock::lockFilePath(record));
    if (locked)
        QVERIFY(server.tryLock(0));
    const QByteArray before = textfile::readBytes(record);
    QLineEdit *edit = form->cmbNote->lineEdit();
    edit->selectAll();
    type(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
    // Exactly one message, prefixed with "error: ", and the record and the shown mark both keep
    // their old value 4.
    QCOMPARE(ui::scripted::shown().size(), 1);
    const QString shown = ui::scripted::shown().first();
    QVERIFY2(shown.startsWith(u"error: "_s) && shown.contains(error), qPrintable(shown));
    QCOMPARE(textfile::readBytes(record), before);
    QCOMPARE(form->lstPps->currentItem()->text(3), u"4"_s);
}

void TstJournalWindow::resultRowOpensTheTestView()
{
    auto form = open();
    QVERIFY(form);
    QVERIFY(loadInformatics(*form));
    QVERIFY(selectPupil(*form, u"Петров"_s));
    QTreeWidget *results = form->txtRT;
    QTreeWidgetItem *second = results->topLevelItem(1);
    results->scrollToItem(second);
    const QPoint at = results->visualItemRect(second).center();
    // The click makes the row current before the double click opens it.
    QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(results->viewport(), Qt::LeftButton, {}, at);
    journal::TfrmVT *view = form->frmVT();
    QTRY_VERIFY(view->isVisible());
    QCOMPARE(view->windowTitle(), u"Просмотр теста"_s);
    QVERIFY(view->lstROtv->isVisible());
    QCOMPARE(view->lstROtv->count(), 2);
    // The correct partner's entry carries a ✔ after its text.
    QCOMPARE(view->lstROtv->item(0)->text(), u"4   \u2714"_s); // the right partner
    // The view writes temp.htm into the store's Tests folder.
    QVERIFY(QFileInfo::exists(path(u"Tests/temp.htm"_s)));
    view->close();

    // An answer record whose question number is no number: the teacher is told, nothing opens.
    form->mnuOT()->actions().at(1)->trigger();
    QVERIFY(selectPupil(*form, u"Петров"_s));
    // The slot is called directly with the item, so no mouse placement is needed.
    form->txtRTDblClick(form->txtRT->topLevelItem(1));
    QCOMPARE(ui::scripted::shown(), QStringList{u": Номер вопроса в записи ответа не является целым числом: x"_s});
    QVERIFY(!view->isVisible());
    // The row that tells what is missing opens nothing either.
    form->txtRTDblClick(form->txtRT->topLevelItem(2));
    // Still one message: the missing-test row adds none and opens nothing.
    QCOMPARE(ui::scripted::shown().size(), 1);
    QVERIFY(!view->isVisible());
}

void TstJournalWindow::everyCaptionHasAnEnglishText()
{
    // Set before open, so the form and its child windows are built with English captions.
    lang::setCurrentLanguage(u"English"_s);
    auto form = open();
    QVERIFY(form);
    QStringList keys;
    // Records every key LLang looks up. It is cleared right after, because the lambda captures
    // keys by reference and later lookups must not reach it.
    lang::setKeyObserver([&](const QString &key) { keys << key; });
    form->LLang();
    lang::setKeyObserver({});
    for (const QString &key : {u"Form1mnuDK"_s, u"Form1lstPpsColumn[3]"_s, u"Form1txtRTColumn[1]"_s, u"Form1cmbNote"_s,
                               u"frmOpenLabel1"_s, u"frmVTbtnAdv"_s, u"Form1N2"_s})
        QVERIFY2(keys.contains(key), qPrintable(key));
    // Every key looked up must have a line in English.lng; missing keys are listed in the failure
    // message.
    const QStringList missing = translations::missingKeys(keys, kLanguages + u"/English.lng"_s);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u", "_s)));

    QCOMPARE(form->windowTitle(), u"Pupil database (journal)"_s);
    // The toolbar tooltip is taken from the Open menu item's text.
    QCOMPARE(form->tbOpen->toolTip(), form->mnuOpen->text());
    QCOMPARE(form->tbDK->toolTip(), u"Delete class"_s);
    QCOMPARE(form->lstPps->headerItem()->text(0), u"Surname"_s);
    QCOMPARE(form->txtRT->headerItem()->text(1), u"Result"_s);
    QCOMPARE(form->cmbNote->currentText(), u"Mark"_s);
    QCOMPARE(form->frmOpen()->windowTitle(), u"Load a class..."_s);
    QCOMPARE(form->frmVT()->btnAdv->text(), u"Details"_s);

    QVERIFY(loadInformatics(*form));
    QVERIFY(selectPupil(*form, u"Сидорова"_s));
    // Сидорова has every answer right, giving 100 and 0.
    QCOMPARE(form->lblT->text(), u"Right: 100%"_s);
    QCOMPARE(form->lblF->text(), u"Wrong: 0%"_s);
}

QTEST_MAIN(TstJournalWindow)
#include "tst_journalwindow.moc"
