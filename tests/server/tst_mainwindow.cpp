// The server's main window driven offscreen by object names: completion, clearing and removing
// pupils, the port change, the language switch and the mark scale page.
#include "server/core/listener.h"
#include "server/ui/mainwindow.h"

#include "../support/translations.h"
#include "shared/config.h"
#include "shared/lang.h"
#include "shared/textfile.h"
#include "shared/ui/dialogs.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTcpServer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using namespace server;

namespace {

// Asks the system for a free local port. The probe is destroyed on return, which releases the port
// for the caller to use.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Builds a monitor row with a fixed variant "1" and class "5А". `connection` is the id the form
// hands to the connection closer when it disconnects this pupil.
MonitorRow pupil(const QString &first, const QString &surname, const QString &progress, bool done, quint64 connection)
{
    MonitorRow r;
    r.firstName = first;
    r.surname = surname;
    r.variant = QStringLiteral("1");
    r.klass = QStringLiteral("5А");
    r.progress = progress;
    r.done = done;
    r.connection = connection;
    return r;
}

} // namespace

// Each test opens a fresh main form on a temporary root. The root's config and language files can
// be written before open() is called. Injected callbacks record disconnected connections and fix
// every test at 20 questions.
class TstMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void completionInTheStatusBar();
    void clearingTheMonitor();
    void removingAPupil();
    void editorAndJournalStartsAreLoggedOnce();
    void portChangeReopensTheSocket();
    void languageSwitchRecaptions();
    void markScalePage();
    void everyCaptionHasAnEnglishText();

private:
    TForm1 *open();
    // Finds a descendant of the form by object name. Returns null when the name or type does not
    // match.
    template <typename T> T *child(const char *name) { return m_form->findChild<T *>(QString::fromLatin1(name)); }
    QStringList logLines() const;

    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<TForm1> m_form;
    quint16 m_port = 0;
    // Collects, in order, the connection ids the form asked to close.
    QList<quint64> m_closed;
};

void TstMainWindow::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    m_port = freePort();
    // The port is written before any form exists, so open() listens on it.
    config::RootConfig(m_root->path()).setServerPort(m_port);
    lang::setLanguageFolder(m_root->path());
    lang::setCurrentLanguage(QStringLiteral("Русский"));
    m_closed.clear();
    ui::scripted::begin();
}

void TstMainWindow::cleanup()
{
    m_form.reset();
    ui::scripted::end();
}

// Creates the form only when a test calls it, after that test has prepared the root. The closer
// records ids instead of closing sockets, and the counter returns 20 for any variant.
TForm1 *TstMainWindow::open()
{
    m_form = std::make_unique<TForm1>(m_root->path());
    m_form->setConnectionCloser([this](quint64 c) { m_closed << c; });
    m_form->setQuestionCounter([](const QString &) { return 20; });
    m_form->show();
    return m_form.get();
}

QStringList TstMainWindow::logLines() const
{
    QStringList lines;
    auto *log = m_form->findChild<QListWidget *>(QStringLiteral("txtLog"));
    for (int i = 0; i < log->count(); ++i)
        lines << log->item(i)->text();
    return lines;
}

// Иван is done, which counts as 20 of 20, and Анна is at 5 of 20. That gives 25 of 40, or 62.5%,
// which is shown as 62%.
void TstMainWindow::completionInTheStatusBar()
{
    TForm1 *f = open();
    QCOMPARE(logLines().first(), QStringLiteral("Лог событий:"));
    QVERIFY(logLines().at(1).startsWith(QStringLiteral("Сервер открыт -> Хост: ")));
    // The window title ends with " - " and the record date.
    QVERIFY(f->windowTitle().endsWith(QStringLiteral(" - ") + f->recordDate()));

    f->addRow(pupil(QStringLiteral("Иван"), QStringLiteral("Петров"), QString(), true, 1));
    f->addRow(pupil(QStringLiteral("Анна"), QStringLiteral("Сидорова"), QStringLiteral("5/20"), false, 2));
    f->updateCompletion();
    QCOMPARE(child<QLabel>("lblBegin")->text(), QStringLiteral("Тестирование выполнено на 62%"));
    QCOMPARE(child<QProgressBar>("PB1")->value(), 62);
    QCOMPARE(child<QTreeWidget>("lstMon")->topLevelItem(0)->text(4), QStringLiteral("Выполнено"));

    MonitorRow second = f->rows().at(1);
    second.done = true;
    // With both pupils done, it is 40 of 40, so both the label and the bar read 100.
    f->updateRow(1, second);
    f->updateCompletion();
    QCOMPARE(child<QLabel>("lblBegin")->text(), QStringLiteral("Тестирование выполнено на 100%"));
    QCOMPARE(child<QProgressBar>("PB1")->value(), 100);
}

void TstMainWindow::clearingTheMonitor()
{
    TForm1 *f = open();
    // With an empty monitor, clearing does nothing, not even asking.
    f->btnclearClick(); // empty monitor: not even the question
    QVERIFY(ui::scripted::shown().isEmpty());

    f->addRow(pupil(QStringLiteral("Иван"), QStringLiteral("Петров"), QString(), true, 1));
    f->addRow(pupil(QStringLiteral("Анна"), QStringLiteral("Сидорова"), QStringLiteral("3/10"), false, 2));
    // Answering No to the confirmation keeps both rows.
    ui::scripted::answerNext(false);
    f->btnclearClick();
    QCOMPARE(ui::scripted::shown(),
             QStringList{QStringLiteral("Удаление ...: Вы действительно хотите удалить всех участников?")});
    QCOMPARE(f->rows().size(), 2);

    ui::scripted::answerNext(true);
    f->btnclearClick();
    QVERIFY(f->rows().isEmpty());
    QCOMPARE(child<QTreeWidget>("lstMon")->topLevelItemCount(), 0);
    // Иван was already done, so only Анна's connection 2 is closed. The log notes the clearing,
    // and the completion resets to 0.
    QCOMPARE(m_closed, QList<quint64>{2}); // only the pupil still testing is disconnected
    QCOMPARE(logLines().last(), QStringLiteral("Список очищен!;"));
    QCOMPARE(child<QProgressBar>("PB1")->value(), 0);
    QCOMPARE(child<QLabel>("lblBegin")->text(), QStringLiteral("Тестирование выполнено на 0%"));
}

void TstMainWindow::editorAndJournalStartsAreLoggedOnce()
{
    open();
    // No editor in the root; a journal that runs.
    QVERIFY(QDir(m_root->path()).mkpath(QStringLiteral("Pupils")));
    const QString journal = m_root->filePath(QStringLiteral("Pupils/Jorvane"));
    textfile::writeBytes(journal, "#!/bin/sh\nexit 0\n");
    QVERIFY(QFile::setPermissions(journal, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    const qsizetype before = logLines().size();
    m_form->mnuETClick();
    m_form->mnuDBClick();
    const QStringList added = logLines().mid(before);
    // Each menu action adds exactly one log line.
    QCOMPARE(added.size(), 2);
    QVERIFY2(added[0].startsWith(QStringLiteral("Не удалось запустить программу:")), qPrintable(added[0]));
    // The failure line names the editor path in native separators.
    QVERIFY(added[0].endsWith(QDir::toNativeSeparators(m_root->filePath(QStringLiteral("Quirnel/Quirnel")))));
    QCOMPARE(added[1], QStringLiteral("Запущена база данных (журнал);"));
}

void TstMainWindow::removingAPupil()
{
    TForm1 *f = open();
    auto *list = child<QTreeWidget>("lstMon");
    f->addRow(pupil(QStringLiteral("Иван"), QStringLiteral("Петров"), QString(), true, 1));
    f->addRow(pupil(QStringLiteral("Анна"), QStringLiteral("Сидорова"), QStringLiteral("3/10"), false, 2));

    // With no current row, removing does nothing.
    f->mnuClUsClick(); // nothing selected: nothing happens
    QCOMPARE(f->rows().size(), 2);

    list->setCurrentItem(list->topLevelItem(0));
    // A pupil who is done is removed without a question and without a disconnect, and the removal
    // is logged.
    f->mnuClUsClick(); // done: no question
    QVERIFY(ui::scripted::shown().isEmpty());
    QCOMPARE(logLines().last(), QStringLiteral("Удалён участник -> Петров Иван;"));
    QCOMPARE(f->rows().size(), 1);
    QVERIFY(m_closed.isEmpty());

    list->setCurrentItem(list->topLevelItem(0));
    ui::scripted::answerNext(false);
    // A pupil still testing triggers a question, and answering No keeps the row.
    f->mnuClUsClick(); // still testing: asked, and No keeps the pupil
    QCOMPARE(ui::scripted::shown().size(), 1);
    QVERIFY(ui::scripted::shown().first().contains(QStringLiteral("ещё не закончил тестирование")));
    QCOMPARE(f->rows().size(), 1);

    ui::scripted::answerNext(true);
    f->mnuClUsClick();
    QVERIFY(f->rows().isEmpty());
    // Answering Yes removes the row and closes that pupil's connection 2.
    QCOMPARE(m_closed, QList<quint64>{2});
    QCOMPARE(logLines().last(), QStringLiteral("Удалён участник -> Сидорова Анна;"));
}

void TstMainWindow::portChangeReopensTheSocket()
{
    TForm1 *f = open();
    QVERIFY(f->listener().isListening());
    QCOMPARE(f->listener().port(), m_port);
    const int linesBefore = int(logLines().size());

    f->mnuParamClick();
    QVERIFY(child<QWidget>("pnOpt")->isVisible());
    // Confirming an unchanged port adds no log line, and the options panel closes.
    QTest::mouseClick(child<QPushButton>("btnOK"), Qt::LeftButton); // unchanged: no reopening
    QCOMPARE(logLines().size(), linesBefore);
    QVERIFY(!child<QWidget>("pnOpt")->isVisible());

    const quint16 other = freePort();
    f->mnuParamClick();
    auto *port = child<QLineEdit>("txtPort");
    QCOMPARE(port->text(), QString::number(m_port));
    port->setText(QString::number(other));
    QTest::mouseClick(child<QPushButton>("btnOK"), Qt::LeftButton);
    // A new port is saved to the root config, the server is reopened and logged with host and
    // port, and the listener moves to it.
    QCOMPARE(config::RootConfig(m_root->path()).serverPort(), int(other));
    QVERIFY(logLines().last().startsWith(QStringLiteral("Сервер открыт -> Хост: ")));
    QVERIFY(logLines().last().endsWith(QStringLiteral("; Порт: %1;").arg(other)));
    QCOMPARE(f->listener().port(), other);

    // A port that is taken cannot be opened: the failure is logged and the program goes on.
    QTcpServer taken;
    // Listening on any address takes a port, so the form's listener cannot open it.
    QVERIFY(taken.listen(QHostAddress::Any, 0));
    f->mnuParamClick();
    port->setText(QString::number(taken.serverPort()));
    QTest::mouseClick(child<QPushButton>("btnOK"), Qt::LeftButton);
    QCOMPARE(logLines().last(),
             QStringLiteral("Ошибка сервера -> открыть сервер невозможно, перезапустите программу!"));
    // The failure is logged and the listener is left closed, but the form keeps running.
    QVERIFY(!f->listener().isListening());
}

void TstMainWindow::languageSwitchRecaptions()
{
    // Both language files start with no texts. The English file is then rewritten with a few
    // captions.
    for (const char *name : {"English.lng", "Deutsch.lng"})
        textfile::writeLines(m_root->filePath(QString::fromLatin1(name)), {QStringLiteral("[lang]")});
    textfile::writeLines(m_root->filePath(QStringLiteral("English.lng")),
                         {QStringLiteral("[lang]"), QStringLiteral("Form1=Testing control centre"),
                          QStringLiteral("Form1lstMonColumn[0]=First name"),
                          QStringLiteral("Form1lstMonColumn[6]=IP address"), QStringLiteral("Form1mnuLT=Load ..."),
                          QStringLiteral("Complit=Done"), QStringLiteral("Form1btnclear=Clear list")});
    // The config language starts as Русский so the test can tell that the switch stores English.
    config::RootConfig(m_root->path()).setLanguage(QStringLiteral("Русский"));
    TForm1 *f = open();
    f->addRow(pupil(QStringLiteral("Иван"), QStringLiteral("Петров"), QString(), true, 1));

    QMenu *languages = nullptr;
    // The language menu is found by looking for the menu that holds an "English" action.
    for (QMenu *menu : f->findChildren<QMenu *>())
        for (QAction *a : menu->actions())
            if (a->text() == QStringLiteral("English"))
                languages = menu;
    QVERIFY(languages);
    QCOMPARE(languages->actions().size(), 2);
    QAction *english = languages->actions().at(1);
    QCOMPARE(english->text(), QStringLiteral("English"));
    QVERIFY(!english->isChecked());
    // Triggering the action sets the current language, saves it to the config, checks the action,
    // and recaptions the form from English.lng.
    english->trigger();

    QCOMPARE(lang::currentLanguage(), QStringLiteral("English"));
    QCOMPARE(config::RootConfig(m_root->path()).language(), QStringLiteral("English"));
    QVERIFY(english->isChecked());
    QCOMPARE(f->windowTitle(), QStringLiteral("Testing control centre - ") + f->recordDate());
    auto *header = child<QTreeWidget>("lstMon")->headerItem();
    QCOMPARE(header->text(0), QStringLiteral("First name"));
    QCOMPARE(header->text(6), QStringLiteral("IP address"));
    // Keys missing from the file keep their earlier text.
    QCOMPARE(header->text(1), QStringLiteral("Фамилия")); // no English text: unchanged
    QCOMPARE(child<QAction>("mnuLT")->text(), QStringLiteral("Load ..."));
    auto *clear = child<QToolButton>("btnclear");
    QCOMPARE(clear->text(), QStringLiteral("Clear list"));
    QCOMPARE(clear->toolTip(), QStringLiteral("Clear list"));
    // A finished pupil stays finished and shows the new done text.
    QCOMPARE(child<QTreeWidget>("lstMon")->topLevelItem(0)->text(4), QStringLiteral("Done"));
    QVERIFY(f->rows().first().done);

    // Back to the built-in language, which has a file of no texts here: the built-in texts return.
    textfile::writeLines(m_root->filePath(QStringLiteral("Русский.lng")), {QStringLiteral("[lang]")});
    f->languageChosen(QStringLiteral("Русский"));
    QCOMPARE(f->windowTitle(), QStringLiteral("Центр управления тестированием - ") + f->recordDate());
    QCOMPARE(header->text(0), QStringLiteral("Имя"));
    QCOMPARE(child<QAction>("mnuLT")->text(), QStringLiteral("Загрузить ..."));
    QCOMPARE(clear->toolTip(), QStringLiteral("Очистить список"));
    QCOMPARE(child<QTreeWidget>("lstMon")->topLevelItem(0)->text(4), QStringLiteral("Выполнено"));
}

void TstMainWindow::markScalePage()
{
    TForm1 *f = open();
    f->mnuParamClick();
    auto *marks = child<QListWidget>("lstball");
    auto *count = child<QSpinBox>("ball");
    auto *from = child<QSpinBox>("pfor");
    auto *to = child<QSpinBox>("pto");
    // The default scale has 5 marks, and mark 1 runs from 0 to 20.
    QCOMPARE(count->value(), 5);
    QCOMPARE(marks->count(), 5);
    QCOMPARE(from->value(), 0);
    QCOMPARE(to->value(), 20);

    // "До:" of mark 2 set to 45, then mark 3 chosen: its "От:" is 45.
    marks->setCurrentRow(1);
    QCOMPARE(from->value(), 20);
    QCOMPARE(to->value(), 40);
    to->setValue(45);
    marks->setCurrentRow(2);
    QCOMPARE(from->value(), 45);
    QCOMPARE(to->value(), 60);

    // btnokball spreads the marks evenly. The step is 100 divided by the count, rounded, and the
    // last bound is always 100. For 6 marks: 16.67 rounds to 17, giving 17, 34, …, 85, then 100.
    // For 8 marks: 12.5 rounds to 13, giving 13, …, 91, then 100.
    const QList<QList<int>> expected{
        {17, 34, 51, 68, 85, 100}, {14, 28, 42, 56, 70, 84, 100}, {13, 26, 39, 52, 65, 78, 91, 100}};
    for (int m = 6; m <= 8; ++m) {
        count->setValue(m);
        QTest::mouseClick(child<QPushButton>("btnokball"), Qt::LeftButton);
        QCOMPARE(marks->count(), m);
        QList<int> bounds;
        for (int i = 0; i < m; ++i) {
            // Each mark's upper bound is read by selecting its row.
            marks->setCurrentRow(i);
            bounds << to->value();
        }
        QCOMPARE(bounds, expected[m - 6]);
    }
    // Checking chksball makes the saved scale strict. btnOK writes it to the root config, and the
    // form's scale must equal what is read back.
    child<QCheckBox>("chksball")->setChecked(true);
    QTest::mouseClick(child<QPushButton>("btnOK"), Qt::LeftButton);
    const MarkScale saved = MarkScale::read(config::RootConfig(m_root->path()));
    QCOMPARE(saved.bounds, expected[2]);
    QVERIFY(saved.strict);
    QCOMPARE(f->markScale(), saved);
}

void TstMainWindow::everyCaptionHasAnEnglishText()
{
    TForm1 *f = open();
    QStringList keys;
    // Records every key that LLang looks up.
    lang::setKeyObserver([&](const QString &key) { keys << key; });
    f->LLang();
    // The observer is cleared because it captures `keys` by reference, and later lookups must not
    // write to it.
    lang::setKeyObserver({});
    QVERIFY(keys.contains(QStringLiteral("Form1lstMonColumn[6]")));
    // Every recorded key must appear in the server's English.lng under the source tree. Any
    // missing keys are listed in the failure message.
    const QStringList missing =
        translations::missingKeys(keys, QStringLiteral(SOURCE_DIR "/data/lang/server/English.lng"));
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
}

QTEST_MAIN(TstMainWindow)
#include "tst_mainwindow.moc"
