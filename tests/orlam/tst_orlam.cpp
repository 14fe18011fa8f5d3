// The viewer library as the programs call it: the viewer window opened at a question, moving between
// questions, a pupil's answer beside the right one, unreadable tests, its language, and the about box.
#include "orlam/orlam.h"
#include "orlam/viewer.h"

#include "shared/lang.h"
#include "shared/textfile.h"

#include <QtTest>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTreeWidget>

#include <functional>

using orlam::TfrmView;

namespace {

// The demo test's name holds "&&" and a bracketed number. Its picture folder is the same stem
// followed by ".files".
const QString kData = QStringLiteral(TEST_DATA_DIR "/orlam/");
const QString kStem = QStringLiteral("Demo&&Three kinds(1)");
const QString kDemo = kData + kStem + QStringLiteral(".tst");

// Lists every top-level TfrmView. ViewTest creates its window without returning it, so the tests
// find it this way, and cleanup uses the list to delete viewers.
QList<TfrmView *> openViewers()
{
    QList<TfrmView *> views;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *view = qobject_cast<TfrmView *>(w))
            views.append(view);
    return views;
}

// The one viewer a call opened.
TfrmView *theViewer()
{
    // Returns null when no viewer or more than one is open, so a call that opened nothing, or an
    // extra window, fails the check.
    const QList<TfrmView *> views = openViewers();
    return views.size() == 1 ? views.first() : nullptr;
}

template <typename T> T *control(const QWidget *window, const char *name)
{
    // Finds a child by type and object name; every helper below reaches the viewer's parts this
    // way.
    return window->findChild<T *>(QString::fromLatin1(name));
}

QString heading(const QWidget *view)
{
    return control<QLabel>(view, "lblQuestion")->text();
}

QString page(const QWidget *view)
{
    return control<QTextBrowser>(view, "txtQuestion")->toPlainText();
}

QTreeWidget *answers(const QWidget *view)
{
    return control<QTreeWidget>(view, "lstAnswers");
}

// The answer list's rows, columns joined by "|".
QStringList rowsOf(const QWidget *view)
{
    // Each row's cells are joined by '|', so an empty cell shows as two bars side by side. For
    // example, "2. Лондон||неправильно" has an empty middle column.
    const QTreeWidget *list = answers(view);
    QStringList rows;
    for (int r = 0; r < list->topLevelItemCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c)
            cells << list->topLevelItem(r)->text(c);
        rows << cells.join(u'|');
    }
    return rows;
}

// Rows whose last column is drawn in red: the pupil's wrong choices.
QList<int> markedRows(const QWidget *view)
{
    // Only the last column is checked; in result mode it holds the pupil's answer.
    const QTreeWidget *list = answers(view);
    QList<int> rows;
    for (int r = 0; r < list->topLevelItemCount(); ++r)
        if (list->topLevelItem(r)->foreground(list->columnCount() - 1).color() == QColor(Qt::red))
            rows << r;
    return rows;
}

void click(const QWidget *view, const char *button)
{
    // A real mouse click does nothing on a disabled button, unlike calling the click slot
    // directly.
    QTest::mouseClick(control<QPushButton>(view, button), Qt::LeftButton);
}

// What a modal window showed: its object name and the text of each of its labels by object name.
struct Modal
{
    // The object name of the modal dialog that appeared.
    QString window;
    // Label texts keyed by object name. A message box's main text has the object name
    // qt_msgbox_label.
    QMap<QString, QString> labels;
};

// Runs the action and answers the modal window it opens: notes its texts and closes it, so that no
// box is left blocking the test.
Modal answerModal(const std::function<void()> &action)
{
    // Stays empty if no modal dialog appears while the action runs.
    Modal seen;
    QTimer poll;
    // The timer starts before the action because a modal dialog runs its own event loop, and the
    // action returns only after the dialog closes. The timer fires inside that loop, reads the
    // dialog and rejects it.
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Stopped first, so the timer does not fire again while the dialog is being read and
        // rejected.
        poll.stop();
        seen.window = dialog->objectName();
        for (const QLabel *label : dialog->findChildren<QLabel *>())
            seen.labels.insert(label->objectName(), label->text());
        dialog->reject();
    });
    poll.start();
    action();
    return seen;
}

// Copies the demo test and its resource folder into dir.
bool copyDemo(const QString &dir)
{
    // Copies the test under the same name and a ".files" folder holding its one picture. The chain
    // stops and returns false at the first step that fails.
    const QString files = kStem + QStringLiteral(".files");
    return QFile::copy(kDemo, dir + u'/' + kStem + QStringLiteral(".tst")) && QDir(dir).mkdir(files) &&
           QFile::copy(kData + files + QStringLiteral("/flag small.bmp"),
                       dir + u'/' + files + QStringLiteral("/flag small.bmp"));
}

// The pictures a question page refers to, as the page's document loads them.
QList<QSize> pictureSizes(QTextDocument *document)
{
    // Walks every fragment of every block. For each image it asks the document for the resource by
    // the image's name. A picture that cannot be loaded gives an invalid QSize.
    QList<QSize> sizes;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const QVariant picture =
                document->resource(QTextDocument::ImageResource, QUrl(format.toImageFormat().name()));
            sizes << (picture.canConvert<QImage>() ? picture.value<QImage>().size() : QSize());
        }
    return sizes;
}

} // namespace

class TstOrlam : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void viewOpensAtRequestedQuestion_data();
    void viewOpensAtRequestedQuestion();
    void headingAndCaption_data();
    void headingAndCaption();
    void prevAndNextStayInsideTheTest();
    void rightAnswersOfEachKind_data();
    void rightAnswersOfEachKind();
    void resultShowsPupilAnswerBesideRightOne_data();
    void resultShowsPupilAnswerBesideRightOne();
    void pupilAnswerStaysWithItsQuestion();
    void testFileMayGoOnceTheCallReturns();
    void unreadableTestGivesMessageAndNoViewer_data();
    void unreadableTestGivesMessageAndNoViewer();
    void brokenQuestionIsShownAsAnError();
    void textsFollowTheProgramLanguage();
    void aboutNamesTheProgram_data();
    void aboutNamesTheProgram();
};

void TstOrlam::cleanup()
{
    // Deletes any viewer a test left open, so the next test starts with none, which theViewer
    // relies on.
    qDeleteAll(openViewers());
}

void TstOrlam::viewOpensAtRequestedQuestion_data()
{
    // An index out of range, whether negative, one past the last or the largest int, opens at the
    // first question and does not clamp to the last.
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("words");
    QTest::newRow("first") << 0 << 0 << QStringLiteral("Какие города стоят во Франции?");
    QTest::newRow("middle") << 1 << 1 << QStringLiteral("Сопоставьте назначение и язык");
    QTest::newRow("last") << 2 << 2 << QStringLiteral("Как по-русски «example»?");
    QTest::newRow("before the first") << -1 << 0 << QStringLiteral("Какие города стоят во Франции?");
    QTest::newRow("one past the last") << 3 << 0 << QStringLiteral("Какие города стоят во Франции?");
    QTest::newRow("far past the last") << 2147483647 << 0 << QStringLiteral("Какие города стоят во Франции?");
}

void TstOrlam::viewOpensAtRequestedQuestion()
{
    QFETCH(int, index);
    QFETCH(int, shown);
    QFETCH(QString, words);
    orlam::ViewTest(kDemo, QStringLiteral("view#"), QStringLiteral("Demo"), QString(), index);
    // A QPointer clears when the window is deleted, which lets the test see the window remove
    // itself after it is closed.
    QPointer<TfrmView> view = theViewer();
    QVERIFY(view);
    QVERIFY(view->isVisible());
    QCOMPARE(view->objectName(), QStringLiteral("frmView"));
    QCOMPARE(view->questionCount(), 3);
    QCOMPARE(view->currentIndex(), shown);
    // Opened in view mode, no question carries a pupil answer, so answeredIndex is -1.
    QCOMPARE(view->answeredIndex(), -1);
    QCOMPARE(heading(view), QStringLiteral("Вопрос №%1").arg(shown + 1));
    QVERIFY2(page(view).contains(words), qPrintable(page(view)));

    view->close();
    // Deletion is deferred to the event loop, so QTRY_VERIFY waits for it.
    QTRY_VERIFY(view.isNull()); // the window goes away with its closing
}

void TstOrlam::headingAndCaption_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("heading");
    // A given title becomes the window caption, and a given word replaces "Вопрос" in the heading.
    // When both are empty the caption and the heading fall back to built-in texts. The heading
    // number is the index plus one.
    QTest::newRow("given") << QStringLiteral("Информатика->Основы") << QStringLiteral("Задание")
                           << QStringLiteral("Информатика->Основы") << QStringLiteral("Задание №2");
    QTest::newRow("empty") << QString() << QString() << QStringLiteral("Просмотр теста") << QStringLiteral("Вопрос №2");
}

void TstOrlam::headingAndCaption()
{
    QFETCH(QString, title);
    QFETCH(QString, word);
    QFETCH(QString, caption);
    QFETCH(QString, heading);
    orlam::ViewTest(kDemo, QStringLiteral("view#"), title, word, 1);
    TfrmView *view = theViewer();
    QVERIFY(view);
    QCOMPARE(view->windowTitle(), caption);
    QCOMPARE(::heading(view), heading);
}

void TstOrlam::prevAndNextStayInsideTheTest()
{
    // Built directly rather than through ViewTest, so the test owns the window on the stack.
    TfrmView view(kDemo, QStringLiteral("view#"), QString(), QString(), 0);
    view.show();
    QVERIFY(!control<QPushButton>(&view, "btnPrev")->isEnabled());
    // The button is disabled at the first question, and calling its slot anyway leaves the index
    // unchanged.
    view.btnPrevClick();
    QCOMPARE(view.currentIndex(), 0);

    click(&view, "btnNext");
    QCOMPARE(view.currentIndex(), 1);
    QCOMPARE(heading(&view), QStringLiteral("Вопрос №2"));
    QVERIFY(page(&view).contains(QStringLiteral("Сопоставьте")));
    click(&view, "btnNext");
    QCOMPARE(view.currentIndex(), 2);
    QVERIFY(!control<QPushButton>(&view, "btnNext")->isEnabled());
    // The same holds at the last question: the slot does not move past index 2.
    view.btnNextClick();
    QCOMPARE(view.currentIndex(), 2);

    click(&view, "btnPrev");
    QCOMPARE(view.currentIndex(), 1);
    // Going back to question 2 rebuilds its answer list, with the first pair in the first row.
    QCOMPARE(rowsOf(&view).first(), QStringLiteral("Разметка|HTML"));
    QVERIFY(control<QPushButton>(&view, "btnPrev")->isEnabled());
    QVERIFY(control<QPushButton>(&view, "btnNext")->isEnabled());
}

void TstOrlam::rightAnswersOfEachKind_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QStringList>("rows");
    // Only the typed question has a rule line. Choice rows mark right options with "верный" in the
    // second column, matching rows show each pair, and the typed row shows the right answer alone.
    QTest::newRow("choice") << 0 << QStringLiteral("Выбор ответа из списка") << QString()
                            << QStringList{QStringLiteral("1. Париж|верный"), QStringLiteral("2. Лондон|"),
                                           QStringLiteral("3. Марсель|верный")};
    QTest::newRow("matching") << 1 << QStringLiteral("Сопоставление двух столбцов") << QString()
                              << QStringList{QStringLiteral("Разметка|HTML"), QStringLiteral("Оформление|CSS"),
                                             QStringLiteral("Сценарии|JS")};
    QTest::newRow("typed") << 2 << QStringLiteral("Ввод ответа")
                           << QStringLiteral("Ключевые слова; Регистр букв не различается")
                           << QStringList{QStringLiteral("ПРИМЕР")};
}

void TstOrlam::rightAnswersOfEachKind()
{
    QFETCH(int, index);
    QFETCH(QString, kind);
    QFETCH(QString, rule);
    QFETCH(QStringList, rows);
    TfrmView view(kDemo, QStringLiteral("view#"), QString(), QString(), index);
    QCOMPARE(control<QLabel>(&view, "lblKind")->text(), kind);
    QCOMPARE(control<QLabel>(&view, "lblRule")->text(), rule);
    QCOMPARE(rowsOf(&view), rows);
}

void TstOrlam::resultShowsPupilAnswerBesideRightOne_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QList<int>>("marked");
    // After "result#" comes the pupil's raw answer, which fills a third column. Wrong choices and
    // wrong pairs are drawn in red. A choice is found by its text even without its number. An item
    // matching no option gets a row of its own with two empty cells. A matching answer cut off
    // mid-item fills what it has and leaves the rest empty and red. A typed answer keeps its
    // semicolon and is not marked, although its letter case differs.
    QTest::newRow("choice, one right and one wrong")
        << QStringLiteral("result#1. Париж - верно;2. Лондон - неправильно;") << 0
        << QStringList{QStringLiteral("1. Париж|верный|верно"), QStringLiteral("2. Лондон||неправильно"),
                       QStringLiteral("3. Марсель|верный|")}
        << QList<int>{1};
    QTest::newRow("choice named without its position")
        << QStringLiteral("result#Марсель - верно;") << 0
        << QStringList{QStringLiteral("1. Париж|верный|"), QStringLiteral("2. Лондон||"),
                       QStringLiteral("3. Марсель|верный|верно")}
        << QList<int>{};
    QTest::newRow("choice scored nothing")
        << QStringLiteral("result#2. Лондон - неправильно;Ответ отсутствует!;") << 0
        << QStringList{QStringLiteral("1. Париж|верный|"), QStringLiteral("2. Лондон||неправильно"),
                       QStringLiteral("3. Марсель|верный|"), QStringLiteral("||Ответ отсутствует!")}
        << QList<int>{1};
    QTest::newRow("matching in the pupil's order")
        << QStringLiteral("result#CSS;HTML;JS;") << 1
        << QStringList{QStringLiteral("Разметка|HTML|CSS"), QStringLiteral("Оформление|CSS|HTML"),
                       QStringLiteral("Сценарии|JS|JS")}
        << QList<int>{0, 1};
    QTest::newRow("matching cut short by the caller")
        << QStringLiteral("result#HTML;CS") << 1
        << QStringList{QStringLiteral("Разметка|HTML|HTML"), QStringLiteral("Оформление|CSS|CS"),
                       QStringLiteral("Сценарии|JS|")}
        << QList<int>{1, 2};
    QTest::newRow("typed") << QStringLiteral("result#пример") << 2 << QStringList{QStringLiteral("ПРИМЕР|пример")}
                           << QList<int>{};
    QTest::newRow("typed with a semicolon")
        << QStringLiteral("result#при;мер") << 2 << QStringList{QStringLiteral("ПРИМЕР|при;мер")} << QList<int>{};
}

void TstOrlam::resultShowsPupilAnswerBesideRightOne()
{
    QFETCH(QString, mode);
    QFETCH(int, index);
    QFETCH(QStringList, rows);
    QFETCH(QList<int>, marked);
    // The word "Вопрос" is passed for the heading. The index given is both the question opened and
    // the one the answer belongs to.
    orlam::ViewTest(kDemo, mode, QString(), QStringLiteral("Вопрос"), index);
    TfrmView *view = theViewer();
    QVERIFY(view);
    QCOMPARE(view->currentIndex(), index);
    QCOMPARE(view->answeredIndex(), index);
    QCOMPARE(heading(view), QStringLiteral("Вопрос №%1").arg(index + 1));
    const QTreeWidget *list = answers(view);
    // In result mode the last column is headed "Ответ ученика".
    QCOMPARE(list->headerItem()->text(list->columnCount() - 1), QStringLiteral("Ответ ученика"));
    QCOMPARE(rowsOf(view), rows);
    QCOMPARE(markedRows(view), marked);
}

void TstOrlam::pupilAnswerStaysWithItsQuestion()
{
    // The answer belongs to the question index given at creation. Moving on shows the next
    // question without a pupil column, and coming back shows the three columns again.
    TfrmView view(kDemo, QStringLiteral("result#CSS;HTML;JS;"), QString(), QString(), 1);
    QCOMPARE(answers(&view)->columnCount(), 3);
    view.btnNextClick();
    QCOMPARE(rowsOf(&view), QStringList{QStringLiteral("ПРИМЕР")});
    view.btnPrevClick();
    QCOMPARE(rowsOf(&view).first(), QStringLiteral("Разметка|HTML|CSS"));

    // An answer for a question the test does not have is shown nowhere.
    TfrmView outside(kDemo, QStringLiteral("result#CSS;HTML;JS;"), QString(), QString(), 7);
    QCOMPARE(outside.currentIndex(), 0);
    QCOMPARE(outside.answeredIndex(), -1);
    QCOMPARE(answers(&outside)->columnCount(), 2);
}

void TstOrlam::testFileMayGoOnceTheCallReturns()
{
    // As the editor does with its unsaved test: the file is deleted right after the call. The viewer
    // runs in another folder, so the picture resolves only from the test file's own folder.
    QTemporaryDir dir;
    QVERIFY(copyDemo(dir.path()));
    const QString path = dir.filePath(kStem + QStringLiteral(".tst"));
    orlam::ViewTest(path, QStringLiteral("view#"), QStringLiteral("temp"), QString(), 0);
    QVERIFY(QFile::remove(path));
    TfrmView *view = theViewer();
    QVERIFY(view);

    const auto *browser = control<QTextBrowser>(view, "txtQuestion");
    // The first question's picture loads at 4 by 4, and it still loads after moving away and back,
    // although the test file was removed right after the call.
    QCOMPARE(pictureSizes(browser->document()), QList<QSize>{QSize(4, 4)});
    click(view, "btnNext");
    click(view, "btnNext");
    QCOMPARE(view->currentIndex(), 2);
    // The questions after the first are still shown once the file is gone.
    QVERIFY(page(view).contains(QStringLiteral("example")));
    QCOMPARE(rowsOf(view), QStringList{QStringLiteral("ПРИМЕР")});
    click(view, "btnPrev");
    click(view, "btnPrev");
    QVERIFY(page(view).contains(QStringLiteral("Франции")));
    QCOMPARE(pictureSizes(browser->document()), QList<QSize>{QSize(4, 4)});
}

void TstOrlam::unreadableTestGivesMessageAndNoViewer_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason");
    // Three kinds of unreadable input: a missing file, a folder, and a question count that is not
    // a number. The message box must name the path and, in the last case, the key cntV. An empty
    // reason is contained in any text.
    QTest::newRow("missing file") << kData + QStringLiteral("no such test(1).tst") << QString();
    QTest::newRow("a folder") << kData + kStem + QStringLiteral(".files") << QString();
    QTest::newRow("question count not a number")
        << kData + QStringLiteral("question-count-not-a-number.tst") << QStringLiteral("cntV");
}

void TstOrlam::unreadableTestGivesMessageAndNoViewer()
{
    QFETCH(QString, path);
    QFETCH(QString, reason);
    const Modal box = answerModal([&] { orlam::ViewTest(path, QStringLiteral("view#"), QString(), QString(), 0); });
    QCOMPARE(box.window, QStringLiteral("msgOrlam"));
    const QString text = box.labels.value(QStringLiteral("qt_msgbox_label"));
    QVERIFY2(text.contains(path), qPrintable(text));
    QVERIFY2(text.contains(reason), qPrintable(text));
    // No viewer may be left open after the message.
    QVERIFY(openViewers().isEmpty());
}

void TstOrlam::brokenQuestionIsShownAsAnError()
{
    // A question whose option count is not a number still opens a viewer. Its page begins with the
    // error text and names cntO, and the answer list stays empty.
    TfrmView view(kData + QStringLiteral("option-count-not-a-number.tst"), QStringLiteral("view#"), QString(),
                  QString(), 0);
    QCOMPARE(view.currentIndex(), 0);
    QVERIFY2(page(&view).startsWith(QStringLiteral("Вопрос не может быть показан")), qPrintable(page(&view)));
    QVERIFY(page(&view).contains(QStringLiteral("cntO")));
    QCOMPARE(answers(&view)->topLevelItemCount(), 0);
}

void TstOrlam::textsFollowTheProgramLanguage()
{
    // The library takes its texts from the language the calling program has set.
    QTemporaryDir dir;
    // The file defines only three keys, so the previous button, which has no key here, keeps its
    // built-in text. The heading keeps its number after the translated word.
    textfile::writeLines(dir.filePath(QStringLiteral("English.lng")),
                         {QStringLiteral("[lang]"), QStringLiteral("Question=Question"),
                          QStringLiteral("orlamNext=Next"), QStringLiteral("orlamRightMark=right")});
    const QString folderBefore = lang::languageFolder();
    const QString languageBefore = lang::currentLanguage();
    lang::setLanguageFolder(dir.path());
    lang::setCurrentLanguage(QStringLiteral("English"));
    // Restores the global language folder and language even when a QCOMPARE returns early, so
    // later tests see the built-in texts again.
    const auto restore = qScopeGuard([&] {
        lang::setLanguageFolder(folderBefore);
        lang::setCurrentLanguage(languageBefore);
    });

    orlam::ViewTest(kDemo, QStringLiteral("view#"), QString(), QString(), 0);
    TfrmView *view = theViewer();
    QVERIFY(view);
    QCOMPARE(heading(view), QStringLiteral("Question №1"));
    QCOMPARE(control<QPushButton>(view, "btnNext")->text(), QStringLiteral("Next"));
    QCOMPARE(rowsOf(view).first(), QStringLiteral("1. Париж|right"));
    QCOMPARE(control<QPushButton>(view, "btnPrev")->text(), QStringLiteral("Предыдущий"));
}

void TstOrlam::aboutNamesTheProgram_data()
{
    QTest::addColumn<QString>("identity");
    QTest::addColumn<QString>("program");
    // The identity is a tag ending in '#', then " - ", then the program name, and the label shows
    // the part after " - ". An editor tag with an empty name gives the built-in editor name. A
    // string with no tag is shown whole.
    QTest::newRow("server") << QStringLiteral("server# - Сервер") << QStringLiteral("Сервер");
    QTest::newRow("journal") << QStringLiteral("database# - База Данных") << QStringLiteral("База Данных");
    QTest::newRow("editor, named by its language")
        << QStringLiteral("edit# - Test editor") << QStringLiteral("Test editor");
    QTest::newRow("editor, no name in its language") << QStringLiteral("edit# - ") << QStringLiteral("Редактор тестов");
    QTest::newRow("no tag") << QStringLiteral("Сервер") << QStringLiteral("Сервер");
}

void TstOrlam::aboutNamesTheProgram()
{
    QFETCH(QString, identity);
    QFETCH(QString, program);
    const Modal about = answerModal([&] { orlam::VAbout(identity); });
    QCOMPARE(about.window, QStringLiteral("frmAbout"));
    QCOMPARE(about.labels.value(QStringLiteral("lblProgram")), program);
    // The product label is fixed whatever the identity.
    QCOMPARE(about.labels.value(QStringLiteral("lblProduct")), QStringLiteral("Velorium"));
    // The version label is "Версия" followed by the version defined at build time.
    QCOMPARE(about.labels.value(QStringLiteral("lblVersion")), QStringLiteral("Версия " VELORIUM_VERSION));
}

QTEST_MAIN(TstOrlam)
#include "tst_orlam.moc"
