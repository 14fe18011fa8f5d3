// The teacher's review of a finished pupil: the main window's "results" button on a monitor row opens
// a result window filled from the pupil's record of today, and its rows open the answers in the viewer.
#include "server/ui/mainwindow.h"
#include "server/core/review.h"
#include "server/ui/reviewwindow.h"

#include "shared/config.h"
#include "shared/lang.h"
#include "shared/results.h"
#include "shared/textfile.h"
#include "shared/ui/controls.h"
#include "shared/ui/dialogs.h"

#include "../support/headless.h"

#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using namespace server;

namespace {

// kHtml and kFractions are used both as the nftest values written into records and as the names
// the test files get under Tests. kHtmlTopic appears in the thema keys and in answer-block headers
// of the form [date&topic&variant].
const QString kHtml = QStringLiteral("Информатика&&Основы HTML(1).tst");
const QString kFractions = QStringLiteral("Математика&&Дроби(2).tst");
const QString kHtmlTopic = QStringLiteral("Информатика->Основы HTML");

// Builds the monitor row the form receives. The class carries spaces around it, unlike the "5А"
// folder that writeRecord uses.
MonitorRow pupil(const QString &first, const QString &surname, const QString &variant, bool done = true)
{
    MonitorRow r;
    r.firstName = first;
    r.surname = surname;
    r.variant = variant;
    r.klass = QStringLiteral(" 5А ");
    // A finished pupil has no progress text; an unfinished one shows 1/3.
    r.progress = done ? QString() : QStringLiteral("1/3");
    r.done = done;
    return r;
}

// An entry's keys; a value left empty is not written.
QStringList entry(int n, const QString &topic, const QString &variant, const QString &test, const QString &percent,
                  const QString &mark)
{
    // For n = 2, topic kHtmlTopic, variant "1", percent "66" and mark "4" this yields thema2=…,
    // var2=1, nftest2=…, true2=66 and ball2=4, in that order.
    QStringList lines{QStringLiteral("thema%1=%2").arg(n).arg(topic), QStringLiteral("var%1=%2").arg(n).arg(variant),
                      QStringLiteral("nftest%1=%2").arg(n).arg(test)};
    if (!percent.isEmpty())
        lines << QStringLiteral("true%1=%2").arg(n).arg(percent);
    if (!mark.isEmpty())
        lines << QStringLiteral("ball%1=%2").arg(n).arg(mark);
    return lines;
}

// The three-question block of the HTML test with this typed answer.
QStringList htmlBlock(const QString &header, const QString &typed)
{
    // The header, then three "№k&text" result lines, then three "k;…" answer records. The third
    // record is "3;" followed by the typed text, so "ПРИМЕР" becomes "3;ПРИМЕР", the value later
    // compared with answerRecords.last().
    return {header,
            QStringLiteral("№1&100% - верно"),
            QStringLiteral("№2&Правильный ответ отсутствует!"),
            QStringLiteral("№3&100% - верно"),
            QStringLiteral("1;Париж - верно;"),
            QStringLiteral("2;CSS;HTML;JS;"),
            QStringLiteral("3;") + typed};
}

QStringList cells(const QTreeWidget *list)
{
    // Joins columns 0 and 1 of each top-level row with '|', e.g. "№1|100% - верно"; child items
    // are not visited.
    QStringList rows;
    for (int r = 0; r < list->topLevelItemCount(); ++r)
        rows << list->topLevelItem(r)->text(0) + u'|' + list->topLevelItem(r)->text(1);
    return rows;
}

QList<TfrmResult *> reviews(const TForm1 *form)
{
    // Only review windows parented directly to the form are counted; the tests treat the list's
    // order as opening order (first is oldest, last is newest).
    return form->findChildren<TfrmResult *>(Qt::FindDirectChildrenOnly);
}

} // namespace

// init gives each test function its own temporary root, language and scripted dialogs; cleanup
// destroys the form before scripting ends.
class TstReview : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void lastEntryOfTheDayWithBarAndList();
    void headerFoundIgnoringLetterCase();
    void answersMissing_data();
    void answersMissing();
    void refused_data();
    void refused();
    void toggleKeptBetweenReviews();
    void eachWindowOpensItsOwnPupilsAnswer();

private:
    // Creates and shows the main window on the temporary root; m_form keeps it so cleanup can
    // destroy it.
    TForm1 *open();
    // Writes the pupil's record file of class 5А under the temporary root, one string per line.
    void writeRecord(const QString &first, const QString &surname, const QStringList &lines);
    // Selects the row and clicks the toolbar's results button.
    void review(int row);
    // QList::value returns a null pointer when no review window exists (index -1), so callers can
    // test the result with QVERIFY.
    TfrmResult *lastReview() const { return reviews(m_form.get()).value(reviews(m_form.get()).size() - 1); }

    // Destroyed after m_form when the fixture goes, so the root the form was built on outlives it.
    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<TForm1> m_form;
};

void TstReview::init()
{
    // A fresh root per test function, so records and settings from one test never reach the next.
    m_root = std::make_unique<QTemporaryDir>();
    // Each run writes a port found free into this root's settings.
    config::RootConfig(m_root->path()).setServerPort(testserver::freePort());
    // The language folder is the temporary root; lastEntryOfTheDayWithBarAndList later copies
    // English.lng into it to switch languages.
    lang::setLanguageFolder(m_root->path());
    lang::setCurrentLanguage(QStringLiteral("Русский"));
    // Tests holds the test files a review opens; Pupils/5А is the class folder for the records.
    QDir(m_root->path()).mkpath(QStringLiteral("Tests"));
    QDir(m_root->path()).mkpath(QStringLiteral("Pupils/5А"));
    // A test of three questions, the third typed; and one whose question count is all there is.
    QVERIFY(QFile::copy(QStringLiteral(TEST_DATA_DIR "/orlam/Demo&&Three kinds(1).tst"),
                        m_root->filePath(QStringLiteral("Tests/") + kHtml)));
    QVERIFY(QFile::copy(QStringLiteral(TEST_DATA_DIR "/results/Tests/") + kFractions,
                        m_root->filePath(QStringLiteral("Tests/") + kFractions)));
    // From here on ui::scripted::shown() collects the dialog texts that the tests check, such as
    // the single "error: …" entry in refused.
    ui::scripted::begin();
}

void TstReview::cleanup()
{
    // The form, and the review windows parented to it, go before dialog scripting is ended.
    m_form.reset();
    ui::scripted::end();
}

TForm1 *TstReview::open()
{
    m_form = std::make_unique<TForm1>(m_root->path());
    m_form->show();
    return m_form.get();
}

void TstReview::writeRecord(const QString &first, const QString &surname, const QStringList &lines)
{
    // The record path is derived from the class folder and the pupil's first name and surname, so
    // review finds it for the matching monitor row.
    const QString folder = results::classFolder(m_root->path(), QStringLiteral("5А"));
    textfile::writeLines(results::recordPath(folder, first, surname), lines);
}

void TstReview::review(int row)
{
    // Both the current item and the selection are set on lstMon before tbSR is clicked.
    auto *list = m_form->findChild<QTreeWidget *>(QStringLiteral("lstMon"));
    list->setCurrentItem(list->topLevelItem(row));
    list->topLevelItem(row)->setSelected(true);
    QTest::mouseClick(m_form->findChild<QToolButton *>(QStringLiteral("tbSR")), Qt::LeftButton);
}

void TstReview::lastEntryOfTheDayWithBarAndList()
{
    TForm1 *f = open();
    // The record's section header uses the form's own date string, so it matches what the form
    // looks up as today.
    const QString today = f->recordDate();
    // Two entries are filed today, fractions first, with cntthm=2. The review must show entry 2,
    // the last of the day, and take its answers from the block headed [today&kHtmlTopic&1], not
    // from the fractions block before it.
    writeRecord(QStringLiteral("Иван"), QStringLiteral("Петров"),
                QStringList{u'[' + today + u']', QStringLiteral("cntthm=2")} +
                    entry(1, QStringLiteral("Математика->Дроби"), QStringLiteral("2"), kFractions, QStringLiteral("40"),
                          QStringLiteral("3")) +
                    entry(2, kHtmlTopic, QStringLiteral("1"), kHtml, QStringLiteral("66"), QStringLiteral("4")) +
                    QStringList{u'[' + today + QStringLiteral("&Математика->Дроби&2]"), QStringLiteral("№1&0%"),
                                QStringLiteral("№2&0%"), QStringLiteral("3;1/2"), QStringLiteral("1;x;")} +
                    htmlBlock(u'[' + today + u'&' + kHtmlTopic + QStringLiteral("&1]"), QStringLiteral("ПРИМЕР")));
    // The variant is given as " 1 " while the entry and header use "1"; the checks below require
    // the review still to match them.
    f->addRow(pupil(QStringLiteral("Иван"), QStringLiteral("Петров"), QStringLiteral(" 1 ")));
    review(0);

    TfrmResult *w = lastReview();
    QVERIFY(w && w->isVisible());
    QCOMPARE(w->windowTitle(), QStringLiteral("Результаты тестирования"));
    // Entry 2's true2=66 gives "Правильно: 66%", and the rest, 100 − 66 = 34, gives "Не правильно:
    // 34%".
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("lblT"))->text(), QStringLiteral("Правильно: 66%"));
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("lblF"))->text(), QStringLiteral("Не правильно: 34%"));
    // lblE shows ball2, the last entry's mark, not ball1=3.
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("lblE"))->text(), QStringLiteral("4"));
    const QImage bar = w->findChild<QWidget *>(QStringLiteral("picRes"))->grab().toImage();
    // At 66% the green part of the bar ends between columns 196 and 197.
    QCOMPARE(bar.pixelColor(196, 10), QColor(Qt::green));
    QCOMPARE(bar.pixelColor(197, 10), QColor(Qt::red));
    // Each list row is a "№k&text" line of the block split at '&'.
    QCOMPARE(cells(w->findChild<QTreeWidget *>(QStringLiteral("lstRes"))),
             (QStringList{QStringLiteral("№1|100% - верно"), QStringLiteral("№2|Правильный ответ отсутствует!"),
                          QStringLiteral("№3|100% - верно")}));
    QCOMPARE(w->review().answerRecords.last(), QStringLiteral("3;ПРИМЕР"));
    // With answers found, the note stays hidden and no dialog was shown.
    QVERIFY(!w->findChild<QLabel *>(QStringLiteral("lblNote"))->isVisibleTo(w));
    QVERIFY(ui::scripted::shown().isEmpty());

    // A review opened later speaks the language in use then.
    QVERIFY(QFile::copy(QStringLiteral(SOURCE_DIR "/data/lang/server/English.lng"),
                        m_root->filePath(QStringLiteral("English.lng"))));
    f->languageChosen(QStringLiteral("English"));
    // The window opened before the switch is relabelled as well.
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("Label2"))->text(), QStringLiteral("Preliminary mark:"));
    review(0);
    QCOMPARE(lastReview()->findChild<QLabel *>(QStringLiteral("Label2"))->text(), QStringLiteral("Preliminary mark:"));
    QCOMPARE(lastReview()->findChild<QPushButton *>(QStringLiteral("btnOK"))->text(), QStringLiteral("Close"));
    QCOMPARE(lastReview()->windowTitle(), QStringLiteral("Test results"));
    // Puts the process-wide language back to Russian.
    lang::setCurrentLanguage(QStringLiteral("Русский"));
}

void TstReview::headerFoundIgnoringLetterCase()
{
    const QString date = QStringLiteral("15.03.07");
    // The record path is spelt out here rather than built with the results helpers.
    const QString record = m_root->filePath(QStringLiteral("Pupils/5А/Иван Петров.ppl"));
    textfile::writeLines(
        record, QStringList{u'[' + date + u']', QStringLiteral("cntthm=1")} +
                    entry(1, kHtmlTopic, QStringLiteral("1"), kHtml, QStringLiteral("66"), {}) +
                    htmlBlock(QStringLiteral("[15.03.07&ИНФОРМАТИКА->основы html&1]"), QStringLiteral("пример")));
    // The core lookup is called directly, with no window, and the date is passed in. The header's
    // topic differs from kHtmlTopic only in letter case, yet the block is still found.
    const Review r = reviewResult(m_root->path(),
                                  pupil(QStringLiteral("Иван"), QStringLiteral("Петров"), QStringLiteral("1")), date);
    // One question line for each of the block's three "№k&…" lines.
    QCOMPARE(r.questionLines.size(), 3);
    QCOMPARE(r.answerRecords.last(), QStringLiteral("3;пример"));
    QCOMPARE(r.mark, QStringLiteral("5")); // no ball1
    QVERIFY(!r.answersMissing);
}

// "%1" in a header stands for today's record date and is filled in by answersMissing. In every row
// the window still opens, with an empty list and the note shown.
void TstReview::answersMissing_data()
{
    QTest::addColumn<QStringList>("tail");
    QTest::addColumn<QString>("percent");
    QTest::addColumn<int>("shownPercent");
    QTest::newRow("no block") << QStringList{} << QStringLiteral("66") << 66;
    // The block exists but is headed for variant 2, while the pupil's entry and row are variant 1.
    QTest::newRow("block of another variant")
        << htmlBlock(QStringLiteral("[%1&") + kHtmlTopic + QStringLiteral("&2]"), QStringLiteral("x"))
        << QStringLiteral("50") << 50;
    // Two lines where six belong, then another section: its lines are never taken for answers.
    QTest::newRow("short block") << QStringList{QStringLiteral("[%1&") + kHtmlTopic + QStringLiteral("&1]"),
                                                QStringLiteral("№1&100% - верно"),
                                                QStringLiteral("1;Париж;"),
                                                QStringLiteral("[01.01.99]"),
                                                QStringLiteral("cntthm=1"),
                                                QStringLiteral("thema1=x"),
                                                QStringLiteral("var1=1"),
                                                QStringLiteral("nftest1=x.tst"),
                                                QStringLiteral("true1=1")}
                                 << QStringLiteral("66") << 66;
    // An empty percent means entry() writes no true1 key, and the window shows 0.
    QTest::newRow("no percentage") << QStringList{} << QString() << 0;
}

void TstReview::answersMissing()
{
    QFETCH(QStringList, tail);
    QFETCH(QString, percent);
    QFETCH(int, shownPercent);
    TForm1 *f = open();
    // Placeholders are replaced before the record is written, so the block headers carry the same
    // date as the record's section.
    for (QString &line : tail)
        line.replace(QStringLiteral("%1"), f->recordDate());
    writeRecord(QStringLiteral("Иван"), QStringLiteral("Петров"),
                QStringList{u'[' + f->recordDate() + u']', QStringLiteral("cntthm=1")} +
                    entry(1, kHtmlTopic, QStringLiteral("1"), kHtml, percent, QStringLiteral("3")) + tail);
    f->addRow(pupil(QStringLiteral("Иван"), QStringLiteral("Петров"), QStringLiteral("1")));
    review(0);

    TfrmResult *w = lastReview();
    QVERIFY(w);
    // The entry's percent and its ball1=3 are still shown even though no answers were read.
    QCOMPARE(w->percent(), shownPercent);
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("lblE"))->text(), QStringLiteral("3"));
    QCOMPARE(w->findChild<QTreeWidget *>(QStringLiteral("lstRes"))->topLevelItemCount(), 0);
    QVERIFY(w->findChild<QLabel *>(QStringLiteral("lblNote"))->isVisibleTo(w));
    QVERIFY(!w->findChild<QLabel *>(QStringLiteral("lblNote"))->text().isEmpty());
}

// Three cases in which the review is refused: no window opens and exactly one error dialog names
// the cause. message only needs to be contained in that text.
void TstReview::refused_data()
{
    QTest::addColumn<bool>("done");
    QTest::addColumn<QString>("test");
    QTest::addColumn<bool>("filed");
    QTest::addColumn<QString>("message");
    QTest::newRow("not finished") << false << kHtml << true
                                  << QStringLiteral("error: Данный участник ещё не выполнил тестирование!");
    // The entry names a test file that was never copied into Tests, and the error text must
    // contain its name.
    QTest::newRow("test file missing") << true << QStringLiteral("Пропавший(1).tst") << true
                                       << QStringLiteral("Пропавший(1).tst");
    QTest::newRow("nothing filed today") << true << kHtml << false
                                         << QStringLiteral("Результат ученика не найден в журнале за сегодня:");
}

void TstReview::refused()
{
    QFETCH(bool, done);
    QFETCH(QString, test);
    QFETCH(bool, filed);
    QFETCH(QString, message);
    TForm1 *f = open();
    // With filed false no record is written at all, so nothing is found for today.
    if (filed)
        writeRecord(QStringLiteral("Иван"), QStringLiteral("Петров"),
                    QStringList{u'[' + f->recordDate() + u']', QStringLiteral("cntthm=1")} +
                        entry(1, kHtmlTopic, QStringLiteral("1"), test, QStringLiteral("66"), QStringLiteral("4")));
    f->addRow(pupil(QStringLiteral("Иван"), QStringLiteral("Петров"), QStringLiteral("1"), done));
    review(0);
    // No review window was created; the one scripted dialog starts with "error: " and contains the
    // expected text.
    QVERIFY(reviews(f).isEmpty());
    QCOMPARE(ui::scripted::shown().size(), 1);
    QVERIFY2(ui::scripted::shown().first().startsWith(QStringLiteral("error: ")) &&
                 ui::scripted::shown().first().contains(message),
             qPrintable(ui::scripted::shown().first()));
}

void TstReview::toggleKeptBetweenReviews()
{
    TForm1 *f = open();
    writeRecord(QStringLiteral("Иван"), QStringLiteral("Петров"),
                QStringList{u'[' + f->recordDate() + u']', QStringLiteral("cntthm=1")} +
                    entry(1, kHtmlTopic, QStringLiteral("1"), kHtml, QStringLiteral("66"), QStringLiteral("4")));
    f->addRow(pupil(QStringLiteral("Иван"), QStringLiteral("Петров"), QStringLiteral("1")));
    review(0);
    // A QPointer becomes null once the window is deleted, which the check after close() relies on.
    QPointer<TfrmResult> first = lastReview();
    // Window height plus ui::ResultWindow::kFrameAllowance is 145 in the short form and 394 after
    // btnAdv expands it.
    QCOMPARE(first->height() + ui::ResultWindow::kFrameAllowance, 145);
    QTest::mouseClick(first->findChild<QPushButton *>(QStringLiteral("btnAdv")), Qt::LeftButton);
    QCOMPARE(first->height() + ui::ResultWindow::kFrameAllowance, 394);
    first->close();
    // QTRY_VERIFY lets the event loop run until the deletion has happened.
    QTRY_VERIFY(first.isNull()); // each review window goes when closed

    // The expanded state outlives the closed window: the next review opens at 394, and its button
    // offers "Кратко".
    review(0);
    TfrmResult *second = lastReview();
    QCOMPARE(second->height() + ui::ResultWindow::kFrameAllowance, 394);
    QCOMPARE(second->findChild<QPushButton *>(QStringLiteral("btnAdv"))->text(), QStringLiteral("Кратко"));
}

void TstReview::eachWindowOpensItsOwnPupilsAnswer()
{
    TForm1 *f = open();
    // Two pupils share a surname but typed different answers. Their rows are 0 and 1, in this
    // order.
    for (const auto &[first, typed] : {std::pair{QStringLiteral("Иван"), QStringLiteral("ПРИМЕР")},
                                       std::pair{QStringLiteral("Анна"), QStringLiteral("образец")}}) {
        writeRecord(first, QStringLiteral("Петров"),
                    QStringList{u'[' + f->recordDate() + u']', QStringLiteral("cntthm=1")} +
                        entry(1, kHtmlTopic, QStringLiteral("1"), kHtml, QStringLiteral("66"), QStringLiteral("4")) +
                        htmlBlock(u'[' + f->recordDate() + u'&' + kHtmlTopic + QStringLiteral("&1]"), typed));
        f->addRow(pupil(first, QStringLiteral("Петров"), QStringLiteral("1")));
    }
    // Reviewing both rows leaves two windows open at once.
    review(0);
    review(1);
    QCOMPARE(reviews(f).size(), 2);

    // The older window's third row: Ivan's typed answer, shown by the viewer at the third question.
    TfrmResult *older = reviews(f).first();
    // The older window is expanded first, so its list is shown when the row rectangle is measured.
    QTest::mouseClick(older->findChild<QPushButton *>(QStringLiteral("btnAdv")), Qt::LeftButton);
    auto *list = older->findChild<QTreeWidget *>(QStringLiteral("lstRes"));
    const QRect third = list->visualItemRect(list->topLevelItem(2));
    // A click selects the third row before the double-click opens it in the viewer.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, third.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, third.center());
    QWidget *viewer = nullptr;
    // The viewer is a separate top-level window and is found by object name; if several are
    // visible, the last one listed wins.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("frmView") && w->isVisible())
            viewer = w;
    // On failure, any dialog texts shown in place of the viewer are printed.
    QVERIFY2(viewer, qPrintable(ui::scripted::shown().join(u'\n')));
    QCOMPARE(viewer->findChild<QLabel *>(QStringLiteral("lblQuestion"))->text(), QStringLiteral("Вопрос №3"));
    const QStringList answers = cells(viewer->findChild<QTreeWidget *>(QStringLiteral("lstAnswers")));
    // The viewer must show Иван's answer from the older window, not Анна's from the newer one.
    QVERIFY2(answers.join(u' ').contains(QStringLiteral("ПРИМЕР")) &&
                 !answers.join(u' ').contains(QStringLiteral("образец")),
             qPrintable(answers.join(u' ')));
    // The viewer is a top-level window not owned by the form, so it is closed here.
    viewer->close();
}

// QTEST_MAIN gives a full GUI application, which these windows and clicks need.
QTEST_MAIN(TstReview)
#include "tst_review.moc"
