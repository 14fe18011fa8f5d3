// The pupil program's registration window driven offscreen by object names: the entries and their
// checks, the status panel, the options panel, the colour picker, closing and the end of the connection.
#include "client/ui/regwindow.h"

#include "../support/translations.h"
#include "shared/config.h"
#include "shared/ini.h"
#include "shared/lang.h"
#include "shared/textfile.h"
#include "shared/ui/controls.h"
#include "shared/ui/dialogs.h"
#include "shared/ui/llang.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

using namespace client;

namespace {

// Reference English language file from the source tree; it is copied into the temporary folder to
// give the window real English texts, and it is the list that every caption key is checked
// against.
const QString kEnglish = QStringLiteral(SOURCE_DIR "/data/lang/client/English.lng");

// Builds a QString from UTF-8 bytes, for texts given as escaped byte sequences and for the
// mixed-language disconnection message.
QString fromUtf8(const char *text)
{
    return QString::fromUtf8(text);
}

// The pupil picks an entry of a drop-down list: it becomes current, then activated() tells of the pick.
void pick(QComboBox *list, const QString &entry)
{
    // findText gives -1 when the entry is not in the list; the QVERIFY then records a failure and
    // returns from this helper only, so the caller goes on.
    const int index = list->findText(entry);
    QVERIFY(index >= 0);
    // setCurrentIndex alone does not emit activated(), which Qt sends only for user picks, so the
    // signal is emitted by hand to reach the window's handler exactly as a real pick would.
    list->setCurrentIndex(index);
    emit list->activated(index);
}

// Typing as a keyboard does, character by character (QTest::keyClicks takes Latin-1 only).
void type(QWidget *widget, const QString &text)
{
    // Each character goes as one key click with Key_unknown and the character as text, so the edit
    // inserts it as typed; this keeps Cyrillic letters such as "б" and "ё" that keyClicks would
    // mangle.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

} // namespace

// Each slot runs between init() and cleanup(), so every case gets its own empty folder, the
// built-in language and a new window from open().
class TstRegWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void shownWithSettingsAndLanguages();
    void classIsUpperCase_data();
    void classIsUpperCase();
    void okNeedsEveryEntry_data();
    void okNeedsEveryEntry();
    void unfitCharacterRefused_data();
    void unfitCharacterRefused();
    void statusPanel();
    void pageButtons_data();
    void pageButtons();
    void optionsConfirmed_data();
    void optionsConfirmed();
    void cancelWritesNothing();
    void languagePickRecaptionsAtOnce();
    void coloursReadAtCreation();
    void pickerChoosesScheme_data();
    void pickerChoosesScheme();
    void pickerDrawing_data();
    void pickerDrawing();
    void coloursFromTheTestWindow();
    void closeWhileTestRunsOnlyHides();
    void connectionEndedTellsThePupil();
    void everyCaptionHasAnEnglishText();

private:
    TfrmReg *open();
    // Looks a control up by object name under the window; findChild gives nullptr when no child
    // has that name and type, so a renamed control fails at the first use.
    template <typename T> T *child(const char *name) { return m_form->findChild<T *>(QString::fromLatin1(name)); }
    ui::LabeledEdit *entry(const char *name) { return child<ui::LabeledEdit>(name); }
    // Clicks the middle of the button with the left mouse button, which fires clicked() as a real
    // press does.
    void click(const char *button) { QTest::mouseClick(child<QAbstractButton>(button), Qt::LeftButton); }
    void fillEntries(const QString &name, const QString &surname, const QString &klass, const QString &variant);
    QString setting(const QString &section, const QString &key) const;
    void addLanguage(const QString &name, const QStringList &texts = {});

    // Declared before m_form, so on destruction the window goes first while its settings folder
    // still exists; init() replaces the folder for each case, deleting the previous one.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TfrmReg> m_form;
};

void TstRegWindow::init()
{
    // A new temporary folder per case serves both as the language folder and as the place of
    // config.ini, so no case sees files left by another.
    m_dir = std::make_unique<QTemporaryDir>();
    lang::setLanguageFolder(m_dir->path());
    // Starts from the built-in language, whose captions are the Russian texts the cases expect
    // before any .lng file is picked.
    lang::setCurrentLanguage(lang::builtInLanguage());
    // From here on, message boxes are not shown but recorded, and ui::scripted::shown() lists them
    // as "error: ..." or plain text in the order raised.
    ui::scripted::begin();
}

void TstRegWindow::cleanup()
{
    // The window is destroyed while scripted mode is still on, so anything it raises while closing
    // down is still recorded and not shown.
    m_form.reset();
    ui::scripted::end();
}

TfrmReg *TstRegWindow::open()
{
    // The window reads config.ini and the .lng files from the folder at construction, so settings
    // and language files must be written before calling open(); replacing m_form destroys any
    // earlier window first.
    m_form = std::make_unique<TfrmReg>(m_dir->path());
    m_form->show();
    return m_form.get();
}

// Sets the four registration entries in their order on the form: first name, surname, class,
// variant.
void TstRegWindow::fillEntries(const QString &name, const QString &surname, const QString &klass,
                               const QString &variant)
{
    entry("txtName")->setText(name);
    entry("txtFam")->setText(surname);
    entry("txtKlass")->setText(klass);
    entry("txtVar")->setText(variant);
}

QString TstRegWindow::setting(const QString &section, const QString &key) const
{
    // Reads straight from config.ini on disk, so cases see what the window actually wrote rather
    // than its values in memory; a key never written is expected as an empty string.
    return IniFile(config::fileIn(m_dir->path())).read(section, key);
}

void TstRegWindow::addLanguage(const QString &name, const QStringList &texts)
{
    // Writes "<name>.lng" as a "[lang]" header followed by key=value lines; with no texts the
    // language is listed but supplies no keys.
    textfile::writeLines(m_dir->filePath(name + QStringLiteral(".lng")), QStringList{QStringLiteral("[lang]")} + texts);
}

void TstRegWindow::shownWithSettingsAndLanguages()
{
    // Written through a config object before the window exists, because the window takes host,
    // port and language only at creation.
    config::ClientConfig settings(m_dir->path());
    settings.setHost(QStringLiteral("teacher-pc"));
    settings.setPort(2002);
    settings.setLanguage(QStringLiteral("English"));
    addLanguage(QStringLiteral("English"), {QStringLiteral("frmReg=Pupil registration")});
    addLanguage(QStringLiteral("Deutsch"));
    TfrmReg *f = open();

    QCOMPARE(f->windowTitle(), QStringLiteral("Pupil registration"));
    // The window is made slightly see-through: 240 of 255, about 0.941; QCOMPARE on doubles allows
    // for rounding.
    QCOMPARE(f->windowOpacity(), 240.0 / 255.0);
    QCOMPARE(lang::currentLanguage(), QStringLiteral("English"));
    QCOMPARE(f->host(), QStringLiteral("teacher-pc"));
    QCOMPARE(child<QLineEdit>("txtPort")->text(), QStringLiteral("2002"));
    QCOMPARE(int(f->port()), 2002);
    auto *languages = child<QComboBox>("cmbLang");
    // One entry per .lng file in the folder: English and Deutsch give 2.
    QCOMPARE(languages->count(), 2);
    QCOMPARE(languages->currentText(), QStringLiteral("English"));
    // Not editable, so the pupil can choose only a language that has a file.
    QVERIFY(!languages->isEditable());
    // The status panel, the options panel and the second OK button, used only when called from the
    // test window, all start hidden.
    for (const char *hidden : {"msgB", "pnOpt", "btnOk2"})
        QVERIFY2(child<QWidget>(hidden)->isHidden(), hidden);

    // Shown again (after the test window's options), the list is built afresh, not doubled.
    f->hide();
    // Showing again rebuilds the language list; the count stays 2 rather than growing to 4.
    f->show();
    QCOMPARE(languages->count(), 2);
}

void TstRegWindow::classIsUpperCase_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // Rows cover Cyrillic, Latin, and "ё" among mixed letters, e.g. "11ёЖ" is shown as "11ЁЖ".
    QTest::newRow("cyrillic") << QStringLiteral("10 б") << QStringLiteral("10 Б");
    QTest::newRow("latin") << QStringLiteral("5a") << QStringLiteral("5A");
    QTest::newRow("yo and mixed") << QStringLiteral("11ёЖ") << QStringLiteral("11ЁЖ");
}

void TstRegWindow::classIsUpperCase()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    TfrmReg *f = open();
    QLineEdit *edit = entry("txtKlass")->edit();
    type(edit, typed);
    QCOMPARE(f->klass(), shown);
    // After upper-casing, the cursor stays at the end: "10 б" has 4 characters, so the cursor is
    // at 4 and further typing appends.
    QCOMPARE(edit->cursorPosition(), shown.size());
    // The other entries keep what was typed.
    type(entry("txtName")->edit(), QStringLiteral("иван"));
    // Only the class is upper-cased; the first name keeps "иван" as typed.
    QCOMPARE(f->firstName(), QStringLiteral("иван"));
}

void TstRegWindow::okNeedsEveryEntry_data()
{
    // Entries in form order: first name, surname, class, variant; "requested" says whether
    // registerRequested should fire.
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<bool>("requested");
    QTest::newRow("all filled") << QStringList{QStringLiteral("Иван"), QStringLiteral("Петров"), QStringLiteral("5А"),
                                               QStringLiteral("2")}
                                << true;
    QTest::newRow("no first name")
        << QStringList{{}, QStringLiteral("Петров"), QStringLiteral("5А"), QStringLiteral("2")} << false;
    QTest::newRow("no surname") << QStringList{QStringLiteral("Иван"), {}, QStringLiteral("5А"), QStringLiteral("2")}
                                << false;
    QTest::newRow("no class") << QStringList{QStringLiteral("Иван"), QStringLiteral("Петров"), {}, QStringLiteral("2")}
                              << false;
    QTest::newRow("no variant")
        << QStringList{QStringLiteral("Иван"), QStringLiteral("Петров"), QStringLiteral("5А"), {}} << false;
}

void TstRegWindow::okNeedsEveryEntry()
{
    QFETCH(QStringList, entries);
    QFETCH(bool, requested);
    TfrmReg *f = open();
    // Counts registerRequested emissions made by the OK click.
    QSignalSpy spy(f, &TfrmReg::registerRequested);
    fillEntries(entries[0], entries[1], entries[2], entries[3]);
    click("btnOk");
    // Exactly one request when all four entries are filled; any single empty entry gives none.
    QCOMPARE(spy.size(), requested ? 1 : 0);
    QVERIFY(ui::scripted::shown().isEmpty()); // an empty entry is passed over in silence
    // The status panel appears only when a registration was requested.
    QCOMPARE(child<QWidget>("msgB")->isVisible(), requested);
    if (requested) {
        QCOMPARE(f->statusText(), QStringLiteral("Connecting ..."));
        // The entries are passed on unchanged, e.g. "5А" stays "5А".
        QCOMPARE(QStringList({f->firstName(), f->surname(), f->klass(), f->variant()}), entries);
    }
}

void TstRegWindow::unfitCharacterRefused_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // %1 is the label of the field, %2 the first character refused in it.
    const QString message = QStringLiteral("В поле \"%1\" стоит знак \"%2\", который нельзя использовать. "
                                           "Исправьте, пожалуйста.");
    QTest::newRow("umlaut") << QStringLiteral("txtFam") << QStringLiteral("Müller")
                            << message.arg(QStringLiteral("Фамилия"), QStringLiteral("ü"));
    QTest::newRow("emoji") << QStringLiteral("txtName") << fromUtf8("Ива\xF0\x9F\x98\x80н")
                           << message.arg(QStringLiteral("Имя"), fromUtf8("\xF0\x9F\x98\x80"));
    // Rows named after the role of the refused character: "&", "#" and "/" are each refused even
    // in text that is otherwise plain.
    QTest::newRow("message separator") << QStringLiteral("txtVar") << QStringLiteral("1&2")
                                       << message.arg(QStringLiteral("Вариант"), QStringLiteral("&"));
    QTest::newRow("file header separator") << QStringLiteral("txtFam") << QStringLiteral("Петров#2")
                                           << message.arg(QStringLiteral("Фамилия"), QStringLiteral("#"));
    QTest::newRow("folder separator") << QStringLiteral("txtName") << QStringLiteral("Ив/ан")
                                      << message.arg(QStringLiteral("Имя"), QStringLiteral("/"));
    // "5#Ä" holds two refused characters; only the first, "#", is named, so one box per OK click.
    QTest::newRow("first of two") << QStringLiteral("txtKlass") << QStringLiteral("5#Ä")
                                  << message.arg(QStringLiteral("Класс"), QStringLiteral("#"));
}

void TstRegWindow::unfitCharacterRefused()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    TfrmReg *f = open();
    QSignalSpy spy(f, &TfrmReg::registerRequested);
    fillEntries(QStringLiteral("Иван"), QStringLiteral("Петров"), QStringLiteral("5А"), QStringLiteral("2"));
    // Looked up with the QString field name from the data, since child() takes a Latin-1 char
    // pointer.
    auto *edit = f->findChild<ui::LabeledEdit *>(field);
    edit->setText(text);
    click("btnOk");
    // Exactly one error box, its text built from the row's message.
    QCOMPARE(ui::scripted::shown(), QStringList{QStringLiteral("error: ") + message});
    QCOMPARE(spy.size(), 0);
    QVERIFY(!child<QWidget>("msgB")->isVisible());
    QCOMPARE(edit->text(), text); // nothing is changed behind the pupil's back

    // Corrected, it goes.
    edit->setText(QStringLiteral("1"));
    // Clears the recorded boxes, so the next check sees only those raised by the second click.
    ui::scripted::clearShown();
    click("btnOk");
    QCOMPARE(spy.size(), 1);
    QVERIFY(ui::scripted::shown().isEmpty());
}

void TstRegWindow::statusPanel()
{
    TfrmReg *f = open();
    auto *panel = child<QWidget>("msgB");
    auto *bar = child<QProgressBar>("PB1");
    // The range is 0 to 100, so showProgress(40) fills 40 percent.
    QCOMPARE(bar->minimum(), 0);
    QCOMPARE(bar->maximum(), 100);

    f->showStatus(QStringLiteral("Получение теста..."));
    QVERIFY(panel->isVisible());
    // The bar stays hidden until a progress value is given.
    QVERIFY(!bar->isVisible());
    QCOMPARE(f->statusText(), QStringLiteral("Получение теста..."));
    f->showProgress(40);
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->value(), 40);

    // A click anywhere on the panel, its text included, hides it.
    QTest::mouseClick(panel->findChild<QLabel *>(), Qt::LeftButton);
    QVERIFY(!panel->isVisible());
    // The panel's own close button and hideStatus() hide it too.
    f->showStatus(QStringLiteral("DownLoad: OK!"));
    click("btnCloseMsg");
    QVERIFY(!panel->isVisible());
    f->showStatus(QStringLiteral("x"));
    f->hideStatus();
    QVERIFY(!panel->isVisible());
}

void TstRegWindow::pageButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("page");
    // Each row pairs a page button with the space-separated names of the widgets that page must
    // show.
    QTest::newRow("Сервер") << QStringLiteral("btnServer") << QStringLiteral("txtHost txtPort lblPort");
    QTest::newRow("Язык") << QStringLiteral("btnLang") << QStringLiteral("cmbLang lblLang");
    QTest::newRow("Цвет") << QStringLiteral("btnColor") << QStringLiteral("pnColor picCl lblCl");
}

void TstRegWindow::pageButtons()
{
    QFETCH(QString, button);
    QFETCH(QString, page);
    open();
    click("btnOpt");
    QVERIFY(child<QWidget>("pnOpt")->isVisible());
    // The server page is selected when the options panel opens.
    QVERIFY(child<QToolButton>("btnServer")->isChecked()); // "Сервер" is down at first
    QTest::mouseClick(m_form->findChild<QToolButton *>(button), Qt::LeftButton);
    QVERIFY(m_form->findChild<QToolButton *>(button)->isChecked());
    const QStringList shown = page.split(u' ');
    // All eight page widgets are checked: each must be visible exactly when it is named in the
    // row, e.g. the "Язык" row shows cmbLang and lblLang and hides the other six.
    for (const char *name : {"txtHost", "txtPort", "lblPort", "cmbLang", "lblLang", "pnColor", "picCl", "lblCl"}) {
        const QString n = QString::fromLatin1(name);
        QCOMPARE(m_form->findChild<QWidget *>(n)->isVisible(), shown.contains(n));
    }
    // The three page buttons are one group: one is down at a time.
    int down = 0;
    for (const char *name : {"btnServer", "btnLang", "btnColor"})
        down += child<QToolButton>(name)->isChecked() ? 1 : 0;
    QCOMPARE(down, 1);
}

void TstRegWindow::optionsConfirmed_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("withLanguage");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<bool>("panelClosed");
    // "boxes" lists the expected error boxes in order; "panelClosed" says whether confirming
    // closes the options panel.
    QTest::addColumn<QStringList>("written"); // host, lang, port as config.ini holds them afterwards

    const QString noHost = QStringLiteral("error: Введите имя (хост) компьютера учителя!!!");
    const QString noLang = QStringLiteral("error: Выберите язык интерфейса программы!!!");
    const QString english = QStringLiteral("English");
    QTest::newRow("all filled") << QStringLiteral("teacher") << true << QStringLiteral("2005") << QStringList{} << true
                                << QStringList{QStringLiteral("teacher"), english, QStringLiteral("2005")};
    // An empty host is not written, leaving "old-host", while language and port are still saved
    // and the panel stays open.
    QTest::newRow("empty host") << QString() << true << QStringLiteral("2005") << QStringList{noHost} << false
                                << QStringList{QStringLiteral("old-host"), english, QStringLiteral("2005")};
    QTest::newRow("no language") << QStringLiteral("teacher") << false << QStringLiteral("2005") << QStringList{noLang}
                                 << false << QStringList{QStringLiteral("teacher"), QString(), QStringLiteral("2005")};
    // With both missing, the host error comes first, then the language error.
    QTest::newRow("neither") << QString() << false << QStringLiteral("2005") << QStringList{noHost, noLang} << false
                             << QStringList{QStringLiteral("old-host"), QString(), QStringLiteral("2005")};
    // An empty port raises no box, but nothing is written for it and the panel stays open; port()
    // then falls back to 1001.
    QTest::newRow("empty port") << QStringLiteral("teacher") << true << QString() << QStringList{} << false
                                << QStringList{QStringLiteral("teacher"), english, QString()};
    // A port that is no port number is refused before anything is written.
    QTest::newRow("port with letters") << QStringLiteral("teacher") << true << QStringLiteral("10o1")
                                       << QStringList{QStringLiteral("error: Неверный номер порта: 10o1")} << false
                                       << QStringList{QStringLiteral("old-host"), QString(), QString()};
    // 70000 is above the highest port number, 65535, and 0 is not accepted either.
    QTest::newRow("port too big") << QStringLiteral("teacher") << true << QStringLiteral("70000")
                                  << QStringList{QStringLiteral("error: Неверный номер порта: 70000")} << false
                                  << QStringList{QStringLiteral("old-host"), QString(), QString()};
    QTest::newRow("port zero") << QStringLiteral("teacher") << true << QStringLiteral("0")
                               << QStringList{QStringLiteral("error: Неверный номер порта: 0")} << false
                               << QStringList{QStringLiteral("old-host"), QString(), QString()};
}

void TstRegWindow::optionsConfirmed()
{
    QFETCH(QString, host);
    QFETCH(bool, withLanguage);
    QFETCH(QString, port);
    QFETCH(QStringList, boxes);
    QFETCH(bool, panelClosed);
    QFETCH(QStringList, written);
    // Stored before the window opens, so a refused host can be seen to leave the earlier value in
    // the file.
    config::ClientConfig(m_dir->path()).setHost(QStringLiteral("old-host"));
    if (withLanguage)
        addLanguage(QStringLiteral("English"));
    // The current language (built in, no file) is not in the list: nothing is selected until picked.
    TfrmReg *f = open();
    // English is then the only file, so index 0 selects it; without this the list has no current
    // entry.
    if (withLanguage)
        child<QComboBox>("cmbLang")->setCurrentIndex(0);
    click("btnOpt");
    entry("txtHost")->setText(host);
    child<QLineEdit>("txtPort")->setText(port);
    click("btnOok");

    QCOMPARE(ui::scripted::shown(), boxes);
    QCOMPARE(child<QWidget>("pnOpt")->isVisible(), !panelClosed);
    QCOMPARE(setting(QStringLiteral("Connected"), QStringLiteral("Host")), written[0]);
    QCOMPARE(setting(QStringLiteral("language"), QStringLiteral("lang")), written[1]);
    QCOMPARE(setting(QStringLiteral("Connected"), QStringLiteral("port")), written[2]);
    // port() follows what was saved: "2005" gives 2005, nothing saved gives 1001.
    QCOMPARE(int(f->port()), written[2].isEmpty() ? 1001 : written[2].toInt());
}

void TstRegWindow::cancelWritesNothing()
{
    addLanguage(QStringLiteral("English"));
    TfrmReg *f = open();
    click("btnOpt");
    entry("txtHost")->setText(QStringLiteral("elsewhere"));
    child<QLineEdit>("txtPort")->setText(QStringLiteral("3003"));
    child<QComboBox>("cmbLang")->setCurrentIndex(0);
    // Cancel closes the panel and discards host, port and language typed there.
    click("btnCls");
    QVERIFY(!child<QWidget>("pnOpt")->isVisible());
    // Nothing at all is written: config.ini is never created.
    QVERIFY(!QFile::exists(config::fileIn(m_dir->path())));
    QCOMPARE(int(f->port()), 1001);
    QVERIFY(ui::scripted::shown().isEmpty());

    // Opened again, the host comes from the settings, not from what was left typed.
    click("btnOpt");
    // Reopening refills the host from settings; with none stored it is "localhost", not
    // "elsewhere".
    QCOMPARE(f->host(), QStringLiteral("localhost"));
}

void TstRegWindow::languagePickRecaptionsAtOnce()
{
    // The real English file gives every caption an English text to switch to.
    QVERIFY(QFile::copy(kEnglish, m_dir->filePath(QStringLiteral("English.lng"))));
    addLanguage(QStringLiteral("Deutsch"));
    TfrmReg *f = open();
    int otherWindows = 0;
    // The callback stands in for other windows that must be re-captioned on a language change; it
    // should run once per pick.
    f->addRecaptioner([&](ui::Recaptioner &) { ++otherWindows; });
    QCOMPARE(f->windowTitle(), QStringLiteral("Регистрация ученика"));
    click("btnOpt");
    click("btnLang");
    auto *languages = child<QComboBox>("cmbLang");
    // The built-in language has no file, so nothing is selected at first.
    QCOMPARE(languages->currentIndex(), -1);
    // Picking switches the language, saves it to config.ini and re-captions this window and the
    // registered callbacks, all before returning.
    pick(languages, QStringLiteral("English"));

    QCOMPARE(lang::currentLanguage(), QStringLiteral("English"));
    QCOMPARE(setting(QStringLiteral("language"), QStringLiteral("lang")), QStringLiteral("English"));
    QCOMPARE(otherWindows, 1);
    QCOMPARE(f->windowTitle(), QStringLiteral("Pupil registration"));
    QCOMPARE(child<QGroupBox>("RegBox1")->title(), QStringLiteral("Enter your details in the fields below"));
    QCOMPARE(entry("txtName")->label()->text(), QStringLiteral("First name:"));
    QCOMPARE(entry("txtName")->toolTip(), QStringLiteral("Format: your first name with a capital letter"));
    QCOMPARE(child<QLabel>("lblLang")->text(), QStringLiteral("Interface language:"));
    QCOMPARE(child<QAbstractButton>("btnCls")->text(), QStringLiteral("Cancel"));
    QCOMPARE(child<QAbstractButton>("btnColor")->text(), QStringLiteral("Colour"));
    // Not re-captioned: the about button keeps its face and hint.
    QCOMPARE(child<QAbstractButton>("btnAbout")->text(), QStringLiteral(":)"));
    QCOMPARE(child<QAbstractButton>("btnAbout")->toolTip(), QStringLiteral("О программе"));
    // Messages follow the new language too.
    entry("txtHost")->setText(QString());
    click("btnOok");
    QCOMPARE(ui::scripted::shown(),
             QStringList{QStringLiteral("error: Enter the name (host) of the teacher's computer!!!")});

    // Back to a language whose file lacks the keys: the texts shown stay.
    pick(languages, QStringLiteral("Deutsch"));
    QCOMPARE(setting(QStringLiteral("language"), QStringLiteral("lang")), QStringLiteral("Deutsch"));
    QCOMPARE(f->windowTitle(), QStringLiteral("Pupil registration"));
}

void TstRegWindow::coloursReadAtCreation()
{
    {
        // The block ends the IniFile's life before the window is created and reads the same file.
        IniFile ini(config::fileIn(m_dir->path()));
        // These five values with SelCl 1 are the colours of scheme 1, so the window should take
        // them as one whole scheme.
        const QStringList stored{QStringLiteral("c4e1ff"), QStringLiteral("b0d8ff"), QStringLiteral("6cb6ff"),
                                 QStringLiteral("4fa7ff"), QStringLiteral("1188ff")};
        for (int i = 0; i < 5; ++i)
            ini.write(QStringLiteral("colors"), QStringLiteral("cl%1").arg(i), stored[i]);
        ini.write(QStringLiteral("colors"), QStringLiteral("SelCl"), QStringLiteral("1"));
    }
    TfrmReg *f = open();
    QCOMPARE(f->colorScheme(), 1);
    QCOMPARE(f->colors(), TfrmReg::schemeColors(1));
    // The stored hex "1188ff" is read as the TColor 0x1188FF.
    QCOMPARE(f->colors()[4], TColor(0x1188FF));
    QCOMPARE(child<ColourPicker>("picCl")->selected(), 1);
    // Destroys the first window before the file is changed and a second window reads it.
    m_form.reset();

    // A value that is no colour is reported; the window comes up white.
    IniFile(config::fileIn(m_dir->path())).write(QStringLiteral("colors"), QStringLiteral("cl2"), QStringLiteral("zz"));
    f = open();
    // Exactly one box reports the bad value, naming it.
    QCOMPARE(ui::scripted::shown().size(), 1);
    QVERIFY(ui::scripted::shown().first().contains(QStringLiteral("zz")));
    SchemeColors white;
    // With a bad value, all five colours become white, 0xFFFFFF, rather than keeping the readable
    // ones.
    white.fill(0xFFFFFF);
    QCOMPARE(f->colors(), white);
}

void TstRegWindow::pickerChoosesScheme_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("scheme");
    // Expected cl0 to cl4 in config.ini after closing with that scheme picked.
    QTest::addColumn<QStringList>("stored"); // cl0 .. cl4
    const QStringList blue{QStringLiteral("ffe1c4"), QStringLiteral("ffd8b0"), QStringLiteral("ffb66c"),
                           QStringLiteral("ffa74f"), QStringLiteral("ff8811")};
    const QStringList orange{QStringLiteral("c4e1ff"), QStringLiteral("b0d8ff"), QStringLiteral("6cb6ff"),
                             QStringLiteral("4fa7ff"), QStringLiteral("1188ff")};
    const QStringList green{QStringLiteral("a0ffa0"), QStringLiteral("00ff00"), QStringLiteral("00dc00"),
                            QStringLiteral("00b400"), QStringLiteral("008000")};
    // The 60-pixel picker has three cells 20 pixels wide: x 0 to 19 picks scheme 0, 20 to 39
    // scheme 1, 40 to 59 scheme 2, so x 19 gives 0 and x 20 gives 1.
    QTest::newRow("x 45: green") << 45 << 2 << green;
    QTest::newRow("x 59: green") << 59 << 2 << green;
    QTest::newRow("x 20: orange") << 20 << 1 << orange;
    QTest::newRow("x 19: blue") << 19 << 0 << blue;
    QTest::newRow("x 0: blue") << 0 << 0 << blue;
}

void TstRegWindow::pickerChoosesScheme()
{
    QFETCH(int, x);
    QFETCH(int, scheme);
    QFETCH(QStringList, stored);
    TfrmReg *f = open();
    QSignalSpy changed(f, &TfrmReg::coloursChanged);
    click("btnOpt");
    click("btnColor");
    auto *picker = child<ColourPicker>("picCl");
    QCOMPARE(picker->size(), QSize(60, 20));
    // y 10 is mid-height in the 20-pixel picker, so only x decides the cell.
    QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(x, 10));
    QCOMPARE(f->colorScheme(), scheme);
    QCOMPARE(picker->selected(), scheme);
    QCOMPARE(f->colors(), TfrmReg::schemeColors(scheme));
    // One click emits coloursChanged once.
    QCOMPARE(changed.size(), 1);
    QVERIFY(!QFile::exists(config::fileIn(m_dir->path()))); // written at close, not before

    // close() succeeds here, with no test running, and writes the colours and the selected scheme.
    QVERIFY(f->close());
    for (int i = 0; i < 5; ++i)
        QCOMPARE(setting(QStringLiteral("colors"), QStringLiteral("cl%1").arg(i)), stored[i]);
    QCOMPARE(setting(QStringLiteral("colors"), QStringLiteral("SelCl")), QString::number(scheme));
    // Read back as the next start does.
    config::ClientConfig settings(m_dir->path());
    for (int i = 0; i < 5; ++i)
        QCOMPARE(settings.color(i), TfrmReg::schemeColors(scheme)[i]);
}

void TstRegWindow::pickerDrawing_data()
{
    QTest::addColumn<int>("scheme");
    QTest::addColumn<QPoint>("at");
    // "window" stands for the palette's Window colour, which unselected cells keep as background.
    QTest::addColumn<QString>("colour"); // "#rrggbb", or "window"
    const QString window = QStringLiteral("window");
    const QString frame = QStringLiteral("#555555"), cell = QStringLiteral("#f0f0f0");
    const QString mark = QStringLiteral("#cccccc"), black = QStringLiteral("#000000");
    const QString blue = QStringLiteral("#1188ff"), orange = QStringLiteral("#ff8811");
    const QString green = QStringLiteral("#008000");
    // Worked layout for selected cell 0, x 0 to 19: frame at pixels 0 and 19, cell fill at 1 and
    // 18, mark ring at 2 and 17, swatch colour from 3.
    QTest::newRow("0: cell frame, top left") << 0 << QPoint(0, 0) << frame;
    QTest::newRow("0: cell frame, bottom right") << 0 << QPoint(19, 19) << frame;
    QTest::newRow("0: cell inside") << 0 << QPoint(1, 1) << cell;
    QTest::newRow("0: swatch mark") << 0 << QPoint(2, 2) << mark;
    QTest::newRow("0: swatch mark, far corner") << 0 << QPoint(17, 17) << mark;
    QTest::newRow("0: blue swatch") << 0 << QPoint(3, 3) << blue;
    QTest::newRow("0: beside the swatch") << 0 << QPoint(18, 18) << cell;
    // Unselected cells keep the window background; their swatch has a black outline at offset 2,
    // e.g. (22, 2) in the cell at x 20.
    QTest::newRow("0: other cell") << 0 << QPoint(20, 0) << window;
    QTest::newRow("0: other swatch outline") << 0 << QPoint(22, 2) << black;
    QTest::newRow("0: orange swatch") << 0 << QPoint(30, 10) << orange;
    QTest::newRow("0: green swatch") << 0 << QPoint(50, 10) << green;
    QTest::newRow("0: last pixel") << 0 << QPoint(59, 19) << window;
    QTest::newRow("2: first cell plain") << 2 << QPoint(0, 0) << window;
    QTest::newRow("2: first swatch outline") << 2 << QPoint(17, 17) << black;
    // With scheme 2 selected, the same layout shifts by 40: frame at 40 and 59, mark at 42 and 57,
    // swatch from 43.
    QTest::newRow("2: cell frame") << 2 << QPoint(40, 0) << frame;
    QTest::newRow("2: cell frame, last pixel") << 2 << QPoint(59, 19) << frame;
    QTest::newRow("2: swatch mark") << 2 << QPoint(42, 2) << mark;
    QTest::newRow("2: swatch mark, far corner") << 2 << QPoint(57, 17) << mark;
    QTest::newRow("2: green swatch") << 2 << QPoint(43, 3) << green;
}

void TstRegWindow::pickerDrawing()
{
    QFETCH(int, scheme);
    QFETCH(QPoint, at);
    QFETCH(QString, colour);
    open();
    auto *picker = child<ColourPicker>("picCl");
    picker->setSelected(scheme);
    QImage image(picker->size(), QImage::Format_RGB32);
    // Magenta appears in none of the expected colours, so any pixel the picker leaves unpainted
    // makes the case fail.
    image.fill(Qt::magenta);
    picker->render(&image);
    const QColor expected =
        colour == QStringLiteral("window") ? picker->palette().color(QPalette::Window) : QColor(colour);
    // Comparing name() checks only #rrggbb and ignores alpha.
    QCOMPARE(QColor(image.pixel(at)).name(), expected.name());
}

void TstRegWindow::coloursFromTheTestWindow()
{
    TfrmReg *f = open();
    // Hidden, as the registration window is while the test window is up.
    f->hide(); // the test is running
    // Shows the window on top, on the colour page alone: the other page buttons and Cancel are
    // disabled, and btnOk2 stands in for btnOok.
    f->openColoursFromTest();
    QVERIFY(f->isVisible());
    QVERIFY(f->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(child<QWidget>("pnOpt")->isVisible());
    QVERIFY(child<QWidget>("picCl")->isVisible());
    QVERIFY(!child<QWidget>("txtHost")->isVisible());
    QVERIFY(child<QToolButton>("btnColor")->isChecked());
    for (const char *name : {"btnServer", "btnLang", "btnCls"})
        QVERIFY2(!child<QWidget>(name)->isEnabled(), name);
    QVERIFY(child<QWidget>("btnColor")->isEnabled());
    QVERIFY(!child<QWidget>("btnOok")->isVisible());
    QVERIFY(child<QWidget>("btnOk2")->isVisible());

    QSignalSpy changed(f, &TfrmReg::coloursChanged);
    // x 45 falls in the third cell, scheme 2, whose cl1 is 0x00FF00.
    QTest::mouseClick(child<QWidget>("picCl"), Qt::LeftButton, {}, QPoint(45, 5));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(f->colors()[1], TColor(0x00FF00));

    // btnOk2 hides the window, drops stay-on-top, and restores the options panel and buttons to
    // their normal state.
    click("btnOk2");
    QVERIFY(!f->isVisible());
    QVERIFY(!f->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(child<QWidget>("pnOpt")->isHidden());
    for (const char *name : {"btnServer", "btnLang", "btnCls"})
        QVERIFY2(child<QWidget>(name)->isEnabled(), name);
    QVERIFY(!child<QWidget>("btnOok")->isHidden());
    QVERIFY(child<QWidget>("btnOk2")->isHidden());
    QCOMPARE(f->colorScheme(), 2);
}

void TstRegWindow::closeWhileTestRunsOnlyHides()
{
    TfrmReg *f = open();
    bool running = true;
    // close() asks this callback whether a test runs.
    f->testRunning = [&] { return running; };
    QSignalSpy closing(f, &TfrmReg::closeRequested);
    click("btnOpt");
    click("btnColor");
    // x 25 falls in the middle cell, scheme 1.
    QTest::mouseClick(child<QWidget>("picCl"), Qt::LeftButton, {}, QPoint(25, 5));

    // While a test runs, close() is refused but the window is hidden; no closeRequested is emitted
    // and nothing is written.
    QVERIFY(!f->close());
    QVERIFY(!f->isVisible());
    QCOMPARE(closing.size(), 0);
    QVERIFY(!QFile::exists(config::fileIn(m_dir->path())));

    running = false;
    f->show();
    // With no test running, the exit button really closes: closeRequested fires once and the pick
    // made earlier, scheme 1, is saved.
    click("btnExit");
    QVERIFY(!f->isVisible());
    QCOMPARE(closing.size(), 1);
    QCOMPARE(setting(QStringLiteral("colors"), QStringLiteral("SelCl")), QStringLiteral("1"));
}

void TstRegWindow::connectionEndedTellsThePupil()
{
    TfrmReg *f = open();
    // A test is reported running, yet connectionEnded() must still close the window for real.
    f->testRunning = [] { return true; };
    f->hide();
    QSignalSpy finished(f, &TfrmReg::finished);
    QSignalSpy closing(f, &TfrmReg::closeRequested);
    f->connectionEnded();
    QCOMPARE(
        ui::scripted::shown(),
        QStringList{fromUtf8("Switching-off from a server...: Вы отключены от сервера! Для выхода нажмите \"ОК\"")});
    QCOMPARE(finished.size(), 1);
    // No closeRequested, since there is no connection left to end.
    QCOMPARE(closing.size(), 0); // the connection is already gone
    // The window really closed, so the colours were written although the test window was up.
    QCOMPARE(setting(QStringLiteral("colors"), QStringLiteral("SelCl")), QStringLiteral("0"));
    // With no colours stored yet, the program took those of scheme 0 (the blue one).
    QCOMPARE(setting(QStringLiteral("colors"), QStringLiteral("cl0")), QStringLiteral("ffe1c4"));
    // The window's colours are those of scheme 0 as well.
    QCOMPARE(f->colors(), TfrmReg::schemeColors(0));

    // A second report of the same end (an error after the disconnection) shows nothing more.
    f->connectionEnded();
    QCOMPARE(ui::scripted::shown().size(), 1);
    QCOMPARE(finished.size(), 1);

    // The pupil's own close that ends the connection: one box, one close.
    m_form.reset();
    ui::scripted::clearShown();
    f = open();
    // Wires the close request straight to connectionEnded(), as the program does when the pupil's
    // close ends the connection.
    connect(f, &TfrmReg::closeRequested, f, &TfrmReg::connectionEnded);
    QSignalSpy finishedToo(f, &TfrmReg::finished);
    QVERIFY(f->close());
    QCOMPARE(ui::scripted::shown().size(), 1);
    // Even along this path, one box and one finished() result.
    QCOMPARE(finishedToo.size(), 1);
}

void TstRegWindow::everyCaptionHasAnEnglishText()
{
    TfrmReg *f = open();
    QStringList keys;
    // Collects every language key looked up while LLang() re-captions the window.
    lang::setKeyObserver([&](const QString &key) { keys << key; });
    ui::Recaptioner r;
    f->LLang(r);
    // Cleared before returning, since the observer holds a reference to the local list.
    lang::setKeyObserver({});

    // Keys are "frmReg" plus a control name; each of the five labelled edits gives two, its hint
    // and its "...Caption", so 2 + 10 + 15 = 27 keys in all.
    QStringList expected{QStringLiteral("frmReg"), QStringLiteral("frmRegRegBox1")};
    for (const char *edit : {"txtName", "txtFam", "txtKlass", "txtVar", "txtHost"})
        expected << QStringLiteral("frmReg") + QString::fromLatin1(edit)
                 << QStringLiteral("frmReg") + QString::fromLatin1(edit) + QStringLiteral("Caption");
    for (const char *control : {"lblLang", "lblPort", "lblCl", "btnOk", "btnExit", "btnOpt", "btnOok", "btnCls",
                                "btnOk2", "btnCloseMsg", "btnServer", "btnLang", "btnColor", "btnFind", "msgText"})
        expected << QStringLiteral("frmReg") + QString::fromLatin1(control);
    // Both lists are sorted, so the order of lookups does not matter.
    keys.sort();
    expected.sort();
    QCOMPARE(keys, expected);
    // Every key used must have a text in the English file; on failure the missing ones are listed.
    const QStringList missing = translations::missingKeys(keys, kEnglish);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
}

// Creates the application object and runs every private slot as a test; the class is declared in
// this file, so its meta-object code comes from the included .moc file.
QTEST_MAIN(TstRegWindow)
#include "tst_regwindow.moc"
