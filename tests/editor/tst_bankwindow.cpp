// Question banks through the editor's window: a bank imported is told about, placed in the library by
// its category and saved with its pictures; a cancelled placing leaves the library as it was; a bank
// that cannot be read changes nothing; the saved test exported to Moodle XML and GIFT.
#include "../support/editorroot.h"

#include "editor/ui/librarydialog.h"
#include "editor/ui/mainwindow.h"

#include "shared/testfile.h"
#include "shared/textfile.h"
#include "shared/ui/controls.h"
#include "shared/ui/dialogs.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidget>
#include <QtTest>

using editor::TForm1;
using editor::TfrmSLT;

namespace {

const QString kFixtures = QStringLiteral(TEST_DATA_DIR "/editor/");

} // namespace

class TstBankWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void importPlaceSaveAndExport();
    void cancelledOrUnreadableImportChangesNothing();

private:
    std::unique_ptr<TForm1> open();
    QString indexPath() const { return m_root->paths.programFolder + QStringLiteral("/tests.lst"); }

    std::unique_ptr<editortest::EditorRoot> m_root;
};

void TstBankWindow::init()
{
    m_root = std::make_unique<editortest::EditorRoot>();
    QVERIFY(m_root->make(QStringLiteral(SOURCE_DIR "/data/lang/editor")));
}

void TstBankWindow::cleanup()
{
    m_root.reset();
}

std::unique_ptr<TForm1> TstBankWindow::open()
{
    auto form = std::make_unique<TForm1>(m_root->paths);
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        return nullptr;
    return form;
}

void TstBankWindow::importPlaceSaveAndExport()
{
    auto form = open();
    QVERIFY(form);
    ui::scripted::fileNext(kFixtures + QStringLiteral("moodle-every-kind.xml"));
    form->mnuIT->trigger();

    // The teacher is told what came over and what did not, before choosing the place.
    QCOMPARE(ui::scripted::shown().size(), 1);
    const QString told = ui::scripted::shown().first();
    QVERIFY2(told.startsWith(QStringLiteral("Банк вопросов: Перенесено вопросов: 8 из 11, рисунков: 2.\n")),
             qPrintable(told));
    QVERIFY(told.contains(QStringLiteral("№8 «Введение» (описание), №9 «Эссе о лете» (эссе)")));
    QCOMPARE(form->lstVpr->count(), 8);
    QVERIFY(form->currentTestFile().isEmpty());
    QCOMPARE(form->resourceFolder(), QStringLiteral("temp.files"));

    TfrmSLT *dialog = form->frmSLT();
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->mode(), TfrmSLT::Mode::Save);
    QCOMPARE(dialog->txtNT->text(), QStringLiteral("moodle-every-kind"));
    QCOMPARE(dialog->txtVar->text(), QStringLiteral("1"));
    QVERIFY(dialog->TV1->currentItem());
    QCOMPARE(TfrmSLT::pathOf(dialog->TV1->currentItem()), QStringLiteral("Математика&&Дроби"));
    dialog->txtNT->setText(QStringLiteral("Банк"));
    dialog->btnST->click();
    QVERIFY(!dialog->isVisible());

    const QString stem = QStringLiteral("Математика&&Дроби&&Банк(1)");
    const QString tests = m_root->tests + u'/';
    QCOMPARE(form->currentTestFile(), tests + stem + QStringLiteral(".tst"));
    QCOMPARE(textfile::readLines(indexPath()),
             (QStringList{QStringLiteral("Математика"), QStringLiteral("\tДроби"), QStringLiteral("\t\tБанк(1).tst")}));
    QCOMPARE(textfile::readBytes(tests + stem + QStringLiteral(".files/карта.png")),
             textfile::readBytes(kFixtures + QStringLiteral("red.png")));
    QStringList text;
    testfile::load(form->currentTestFile()).ReadQuestionText(1, text);
    QVERIFY2(text.join(u'\n').contains(QStringLiteral("<img src=\"%1.files/карта.png\"").arg(stem)),
             qPrintable(text.join(u'\n')));

    // Out as Moodle XML: the pictures inside, the library place as its category.
    ui::scripted::clearShown();
    const QString out = m_root->dir->filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out));
    ui::scripted::fileNext(out + QStringLiteral("/bank.xml"));
    form->mnuExT->trigger();
    QCOMPARE(ui::scripted::shown().value(0).section(u'\n', 0, 0),
             QStringLiteral("Банк вопросов: Перенесено вопросов: 8 из 8, рисунков: 2."));
    const QString xml = QString::fromUtf8(textfile::readBytes(out + QStringLiteral("/bank.xml")));
    QVERIFY(xml.contains(QStringLiteral("<text>Математика/Дроби</text>")));
    QVERIFY(xml.contains(QStringLiteral("<file name=\"карта.png\" path=\"/\" encoding=\"base64\">")));
    QVERIFY(xml.contains(QStringLiteral("<img src=\"@@PLUGINFILE@@/%D0%BA%D0%B0%D1%80%D1%82%D0%B0.png\"")));

    // Out as GIFT: the text only, and the teacher learns which pictures stayed behind.
    ui::scripted::clearShown();
    ui::scripted::fileNext(out + QStringLiteral("/bank.gift"));
    form->mnuExT->trigger();
    QVERIFY2(ui::scripted::shown().value(0).contains(
                 QStringLiteral("Рисунки не экспортированы (в формат GIFT переносится только текст): №1 (карта.png), "
                                "№8 (схема 1.png)")),
             qPrintable(ui::scripted::shown().join(u'\n')));
    const QString gift = QString::fromUtf8(textfile::readBytes(out + QStringLiteral("/bank.gift")));
    QVERIFY(gift.startsWith(QStringLiteral("$CATEGORY: Математика/Дроби\n")));
    QVERIFY(!gift.contains(QStringLiteral("<img")));
}

void TstBankWindow::cancelledOrUnreadableImportChangesNothing()
{
    textfile::writeLines(indexPath(), {QStringLiteral("Математика")});
    auto form = open();
    QVERIFY(form);

    ui::scripted::fileNext(kFixtures + QStringLiteral("moodle-entity-bomb.xml"));
    form->mnuIT->trigger();
    QCOMPARE(ui::scripted::shown().size(), 1);
    QVERIFY(ui::scripted::shown().first().startsWith(QStringLiteral("error: Файл не является банком вопросов")));
    QVERIFY(!form->frmSLT()->isVisible());
    QCOMPARE(form->lstVpr->count(), 1);

    // The category the bank names is made to place it, and goes again with the cancel; the one that was
    // there stays.
    ui::scripted::fileNext(kFixtures + QStringLiteral("moodle-every-kind.xml"));
    form->mnuIT->trigger();
    TfrmSLT *dialog = form->frmSLT();
    QVERIFY(dialog->isVisible());
    QCOMPARE(TfrmSLT::pathOf(dialog->TV1->currentItem()), QStringLiteral("Математика&&Дроби"));
    dialog->reject();
    QCOMPARE(textfile::readLines(indexPath()), QStringList{QStringLiteral("Математика")});
    QCOMPARE(form->lstVpr->count(), 8); // the imported test stays on screen without a file
}

QTEST_MAIN(TstBankWindow)
#include "tst_bankwindow.moc"
