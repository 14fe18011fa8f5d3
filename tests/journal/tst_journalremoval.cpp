// The main window's removals and cards as the teacher starts them: each asks first, takes exactly
// what was chosen, tells what happened and leaves nothing of it on screen.
#include "journal/ui/cardwindows.h"
#include "journal/ui/mainwindow.h"

#include "shared/lang.h"
#include "shared/record.h"
#include "shared/textfile.h"
#include "shared/ui/controls.h"
#include "shared/ui/dialogs.h"

#include "../support/journalstore.h"

#include <QComboBox>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The topic every window in these tests loads, passed as the third argument of loadTopic together
// with a class and a date.
const QString kHtml = u"Информатика->Столицы"_s;

// Makes current the first row whose column 0 holds the surname and column 2 the variant, and
// reports whether that also selected it; with no such row it returns false, so the QVERIFY around
// it stops the test before any menu acts on a wrong row.
bool select(journal::TForm1 &form, const QString &surname, const QString &variant)
{
    for (int i = 0; i < form.lstPps->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = form.lstPps->topLevelItem(i);
        if (item->text(0) == surname && item->text(2) == variant) {
            form.lstPps->setCurrentItem(item);
            return item->isSelected();
        }
    }
    return false;
}

// Each row as surname/variant, e.g. Петров/1, so that one test of a pupil can be told apart from
// his other test of the same topic.
QStringList surnames(const journal::TForm1 &form)
{
    QStringList out;
    for (int i = 0; i < form.lstPps->topLevelItemCount(); ++i)
        out.append(form.lstPps->topLevelItem(i)->text(0) + u'/' + form.lstPps->topLevelItem(i)->text(2));
    return out;
}

} // namespace

class TstJournalRemoval : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void removingOneTest();
    void removingAPupil();
    void removingTheClass();
    void cardOpensViewerOrEditor();

private:
    // Builds the main window over the copy's Pupils folder and root, shows it so that isVisible
    // checks on its parts mean something, then loads the class, date and topic.
    std::unique_ptr<journal::TForm1> openAt(const QString &klass, const QString &date, const QString &topic);
    std::unique_ptr<journaltest::StoreCopy> m_store;
};

// Each test gets a fresh copy of the school fixture, the built-in language and scripted dialogs,
// so a removal in one test never reaches the next and the expected messages are the Russian ones.
void TstJournalRemoval::init()
{
    m_store = std::make_unique<journaltest::StoreCopy>(QStringLiteral(TEST_DATA_DIR "/journal/school"));
    lang::setCurrentLanguage(lang::builtInLanguage());
    ui::scripted::begin();
}

void TstJournalRemoval::cleanup()
{
    // Ends the scripted dialogs before the store copy is dropped, the reverse of the order in
    // init.
    ui::scripted::end();
    m_store.reset();
}

std::unique_ptr<journal::TForm1> TstJournalRemoval::openAt(const QString &klass, const QString &date,
                                                           const QString &topic)
{
    auto form = std::make_unique<journal::TForm1>(journal::JournalPaths{m_store->path(u"Pupils"_s), m_store->root()});
    form->show();
    form->loadTopic(klass, date, topic);
    return form;
}

void TstJournalRemoval::removingOneTest()
{
    auto form = openAt(u"5А"_s, u"10.03.25"_s, kHtml);
    const QString record = m_store->path(u"Pupils/5А/Иван Петров.ppl"_s);
    const QByteArray before = textfile::readBytes(record);
    QVERIFY(select(*form, u"Петров"_s, u"1"_s));

    // The first question is refused: the record's bytes must match those read before, so nothing
    // may be written until the teacher agrees.
    ui::scripted::answerNext(false);
    form->mnudonly->trigger();
    QCOMPARE(textfile::readBytes(record), before);

    // Accepted this time; the last message shown must be the success text naming the pupil.
    ui::scripted::answerNext(true);
    form->mnudonly->trigger();
    QCOMPARE(ui::scripted::shown().last(), u"Removal ...: Информация об ученике  Иван Петров успешно удалена!"_s);
    // The row chosen went with its own test; the other test of the topic is still listed and filed.
    QVERIFY(!surnames(*form).contains(u"Петров/1"_s));
    QVERIFY(surnames(*form).contains(u"Петров/2"_s));
    // Read back from the file, not the list: one entry stays for 10.03.25 and it is variant 2.
    const results::Record after = results::Record::read(record);
    QCOMPARE(after.entryCount(u"10.03.25"_s), 1);
    QCOMPARE(after.entry(u"10.03.25"_s, 1).variant, u"2"_s);
    // The note box is hidden and the result tree emptied, since the row they showed is gone.
    QVERIFY(!form->cmbNote->isVisible());
    QCOMPARE(form->txtRT->topLevelItemCount(), 0);

    // Nothing selected: nothing asked.
    form->lstPps->clearSelection();
    // Earlier messages are cleared, so an empty list proves that no question was asked.
    ui::scripted::clearShown();
    form->mnudonly->trigger();
    QVERIFY(ui::scripted::shown().isEmpty());
}

void TstJournalRemoval::removingAPupil()
{
    auto form = openAt(u"5А"_s, u"10.03.25"_s, kHtml);
    // A card file beside the record: removing the pupil deletes the .ppl record but must leave
    // this .ipc in place.
    textfile::writeLines(m_store->path(u"Pupils/5А/Анна Мария Сидорова.ipc"_s), {u"[info]"_s});
    // The surname column holds both words before the first name's place, so Анна Мария Сидорова is
    // found as Мария Сидорова.
    QVERIFY(select(*form, u"Мария Сидорова"_s, u"3"_s));
    ui::scripted::answerNext(true);
    form->mnudall->trigger();
    QCOMPARE(ui::scripted::shown().last(), u"Removal ...: Ученик Анна Мария Сидорова успешно удалён!"_s);
    QVERIFY(!QFileInfo::exists(m_store->path(u"Pupils/5А/Анна Мария Сидорова.ppl"_s)));
    QVERIFY(QFileInfo::exists(m_store->path(u"Pupils/5А/Анна Мария Сидорова.ipc"_s)));
    QVERIFY(!surnames(*form).contains(u"Мария Сидорова/3"_s));

    // A record that cannot be deleted keeps its row, and the teacher sees why: here something put a
    // folder in its place after the list was loaded.
    QVERIFY(select(*form, u"Кузнецов"_s, u"1"_s));
    const QString record = m_store->path(u"Pupils/5А/Олег Кузнецов.ppl"_s);
    QVERIFY(QFile::remove(record));
    QVERIFY(QDir().mkpath(record + u"/inside"_s));
    ui::scripted::answerNext(true);
    form->mnudall->trigger();
    // The failure reaches the teacher as a message starting with error: and the row stays listed.
    QVERIFY(ui::scripted::shown().last().startsWith(u"error: "_s));
    QVERIFY(surnames(*form).contains(u"Кузнецов/1"_s));
}

void TstJournalRemoval::removingTheClass()
{
    // A window with no class loaded: the class button must neither ask nor delete, and the other
    // class folder stays.
    auto none = std::make_unique<journal::TForm1>(journal::JournalPaths{m_store->path(u"Pupils"_s), m_store->root()});
    none->tbDK->click(); // no class loaded: nothing asked, nothing removed
    QVERIFY(ui::scripted::shown().isEmpty());
    QVERIFY(QFileInfo::exists(m_store->path(u"Pupils/5А"_s)));

    auto form = openAt(u"6Б"_s, u"10.03.25"_s, kHtml);
    // Refused: the 6Б folder is still there.
    ui::scripted::answerNext(false);
    form->tbDK->click();
    QVERIFY(QFileInfo::exists(m_store->path(u"Pupils/6Б"_s)));
    ui::scripted::answerNext(true);
    form->tbDK->click();
    QCOMPARE(ui::scripted::shown().last(), u": Успешно удалена информация о 6Б"_s);
    QVERIFY(!QFileInfo::exists(m_store->path(u"Pupils/6Б"_s)));
    // Only the loaded class's folder goes; 5А and its date list are untouched.
    QVERIFY(QFileInfo::exists(m_store->path(u"Pupils/5А/date.lst"_s)));
    // With its class gone the window counts as unloaded: empty list and empty class label.
    QVERIFY(!form->loaded());
    QCOMPARE(form->lstPps->topLevelItemCount(), 0);
    QVERIFY(form->lKlass->text().isEmpty());
}

void TstJournalRemoval::cardOpensViewerOrEditor()
{
    auto form = openAt(u"5А"_s, u"10.03.25"_s, kHtml);
    // A card file with a patronymic makes the card open in the viewer, whose name line joins
    // surname, first name and patronymic.
    textfile::writeLines(m_store->path(u"Pupils/5А/Иван Петров.ipc"_s), {u"[info]"_s, u"otch=Ильич"_s});
    QVERIFY(select(*form, u"Петров"_s, u"2"_s));
    form->mnuCard->trigger();
    QVERIFY(form->frmVCard()->isVisible());
    QCOMPARE(form->frmVCard()->lblName->text(), u"Петров Иван Ильич"_s);
    form->frmVCard()->close();

    // Right after a card was viewed, a pupil without one gets an empty editor.
    QVERIFY(select(*form, u"Кузнецов"_s, u"1"_s));
    form->mnuCard->trigger();
    QVERIFY(form->frmEPC()->isVisible());
    // The editor starts from the record's own name, first name Олег, with the patronymic left
    // empty.
    QCOMPARE(form->frmEPC()->txtName->text(), u"Олег"_s);
    QVERIFY(form->frmEPC()->txtOtch->text().isEmpty());
}

QTEST_MAIN(TstJournalRemoval)
#include "tst_journalremoval.moc"
