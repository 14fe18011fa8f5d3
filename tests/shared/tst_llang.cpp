// Re-captioning a small window from two languages with the key rules and exact control kinds.
#include "shared/lang.h"
#include "shared/textfile.h"
#include "shared/ui/controls.h"
#include "shared/ui/llang.h"

#include <QtTest>

#include <QDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QVBoxLayout>

using namespace ui;

namespace {

// A label of a kind derived from Label: loops for labels must pass it by.
class DerivedLabel : public Label
{
    Q_OBJECT
public:
    using Label::Label;
};

// Builds one dialog whose object name, frmReg, starts every key. It holds one control of each kind
// the rules name, plus a few controls the rules must skip. Members are initialized in declaration
// order, so frm exists before any control given &frm as parent, bar exists before menu, and
// frmChild exists before lblInner. The Russian texts set here are the built-in ones that a
// language without a file brings back.
struct Window
{
    QDialog frm;
    // The object names given here complete the keys. For example, frmReg plus txtName gives
    // frmRegtxtName for the hint and frmRegtxtNameCaption for the edit's label.
    LabeledEdit *txtName = named(new LabeledEdit(&frm), QStringLiteral("txtName"));
    // English has frmReglblLang and German does not, so this label shows that a missing key keeps
    // whatever text the control has at that moment.
    Label *lblLang = named(new Label(QStringLiteral("Язык:"), &frm), QStringLiteral("lblLang"));
    // English holds frmReglblDerived, yet the test expects this text unchanged: the Label rule in
    // LLang matches the exact kind, and DerivedLabel is a different kind.
    DerivedLabel *lblDerived =
        named(new DerivedLabel(QStringLiteral("Производный"), &frm), QStringLiteral("lblDerived"));
    BitmapButton *btnOk = named(new BitmapButton(QStringLiteral("Ок"), &frm), QStringLiteral("btnOk"));
    // No rule names Kind::Button, so frmRegbtnPlain in the English file is not even looked up.
    Button *btnPlain = named(new Button(QStringLiteral("Обычная"), &frm), QStringLiteral("btnPlain"));
    // Gets a caption rule (key frmRegbtnServer) and a hint rule (key frmRegbtnServerHint). German
    // gives the caption key an empty value and lacks the hint key, so the test can tell an empty
    // value from an absent one.
    SpeedButton *btnServer = named(new SpeedButton(&frm), QStringLiteral("btnServer"));
    // Only a hint rule applies, with KeyForm::MenuOfTool. The test expects its tooltip to come
    // from frmRegmnuOpen, and the English line frmRegtbOpen=wrong key must stay unused.
    ToolButton *tbOpen = named(new ToolButton(&frm), QStringLiteral("tbOpen"));
    // No owned rule covers the group box; its title comes only from the explicit key passed in
    // LLang.
    GroupBox *RegBox1 = named(new GroupBox(QStringLiteral("Регистрация"), &frm), QStringLiteral("RegBox1"));
    ReportList *lstMon = named(new ReportList(&frm), QStringLiteral("lstMon"));
    QMenuBar *bar = new QMenuBar(&frm);
    QMenu *menu = bar->addMenu(QStringLiteral("Файл"));
    // Added to menu in the constructor; its key, frmRegmnuOpen, also gives tbOpen's hint.
    MenuItem *mnuOpen = named(new MenuItem(QStringLiteral("Открыть"), &frm), QStringLiteral("mnuOpen"));
    // A QDialog is a window of its own even with frm as its parent. So lblInner, though it sits
    // under frm as a QObject, belongs to another window and must keep its text.
    QDialog *frmChild = named(new QDialog(&frm), QStringLiteral("frmChild"));
    Label *lblInner = named(new Label(QStringLiteral("Внутри"), frmChild), QStringLiteral("lblInner"));

    Window()
    {
        // Set before LLang runs; every key of this window starts with this name, frmReg.
        frm.setObjectName(QStringLiteral("frmReg"));
        frm.setWindowTitle(QStringLiteral("Регистрация"));
        txtName->label()->setText(QStringLiteral("Имя:"));
        txtName->setToolTip(QStringLiteral("Введите имя"));
        btnServer->setText(QStringLiteral("Сервер"));
        btnServer->setToolTip(QStringLiteral("Настройки сервера"));
        tbOpen->setToolTip(QStringLiteral("Открыть тест"));
        // The built-in texts of columns 0, 1 and 2. With English, only column 1 changes, to
        // Surname, because Column[1] is the only column key in that file.
        lstMon->setHeaderLabels({QStringLiteral("Имя"), QStringLiteral("Фамилия"), QStringLiteral("Класс")});
        menu->addAction(mnuOpen);
        auto *layout = new QVBoxLayout(RegBox1); // controls nested inside a group box still belong to the window
        layout->addWidget(txtName);
    }

    // The window's re-captioning rules.
    void LLang()
    {
        // The test calls LLang again after each language switch, and each call re-captions the
        // same controls from the current language.
        Recaptioner r;
        r.windowCaption(&frm);
        r.caption(RegBox1, QStringLiteral("frmRegRegBox1"));
        // For LabeledEdit, the hint uses the bare name form (frmRegtxtName) and the label caption
        // uses the NameCaption form (frmRegtxtNameCaption).
        r.owned(&frm, Kind::LabeledEdit, Part::Hint, KeyForm::Name);
        r.owned(&frm, Kind::LabeledEdit, Part::Caption, KeyForm::NameCaption);
        r.owned(&frm, Kind::Label, Part::Caption, KeyForm::Name);
        r.owned(&frm, Kind::BitmapButton, Part::Caption, KeyForm::Name);
        r.owned(&frm, Kind::SpeedButton, Part::Caption, KeyForm::Name);
        r.owned(&frm, Kind::SpeedButton, Part::Hint, KeyForm::NameHint);
        r.owned(&frm, Kind::ToolButton, Part::Hint, KeyForm::MenuOfTool);
        r.owned(&frm, Kind::MenuItem, Part::Caption, KeyForm::Name);
        // Re-captions header columns 0 to 2. The test sees keys asked for up to
        // frmReglstMonColumn[2]; the English file lacks that key, so column 2 keeps Класс.
        r.columns(&frm, lstMon, 0, 2);
    }
};

} // namespace

class TstLLang : public QObject
{
    Q_OBJECT

private slots:
    void recaptionsTwiceWithTwoLanguages();
    void withoutLanguageFileTextsStay();
    void backToTheBuiltInLanguage();
    void floatingToolBarBelongsToItsWindow();
};

// Runs LLang twice on one Window. The first pass uses English, whose file has a key for each
// control. The second uses German, whose file has only some keys, to show that missing keys keep
// the texts the first pass left.
void TstLLang::recaptionsTwiceWithTwoLanguages()
{
    QTemporaryDir dir;
    // Points the language module at an empty temporary folder before any file is written, so only
    // the two files made here exist for this test.
    lang::setLanguageFolder(dir.path());
    // The LSTMONColumn[1] key is written in capitals, yet the test expects column 1 to read
    // Surname, so key lookup ignores letter case. The wrong key for tbOpen is in the file so that
    // taking it would show in the result.
    textfile::writeLines(dir.filePath(QStringLiteral("English.lng")),
                         {QStringLiteral("[lang]"), QStringLiteral("frmReg=Registration"),
                          QStringLiteral("frmRegRegBox1=Sign up"), QStringLiteral("frmRegtxtName=Type your name"),
                          QStringLiteral("frmRegtxtNameCaption=Name:"), QStringLiteral("frmReglblLang=Language:"),
                          QStringLiteral("frmReglblDerived=Derived"), QStringLiteral("frmRegbtnOk=OK"),
                          QStringLiteral("frmRegbtnPlain=Plain"), QStringLiteral("frmRegbtnServer=Server"),
                          QStringLiteral("frmRegbtnServerHint=Server settings"), QStringLiteral("frmRegmnuOpen=Open"),
                          QStringLiteral("frmReglblInner=Inner"), QStringLiteral("frmRegLSTMONColumn[1]=Surname"),
                          QStringLiteral("frmRegtbOpen=wrong key")});
    // German lacks the name field's label and the language label.
    textfile::writeLines(dir.filePath(QStringLiteral("Deutsch.lng")),
                         {QStringLiteral("[lang]"), QStringLiteral("frmReg=Anmeldung"),
                          QStringLiteral("frmRegtxtName=Namen eingeben"), QStringLiteral("frmRegbtnOk=Gut"),
                          QStringLiteral("frmRegmnuOpen=Oeffnen"), QStringLiteral("frmRegbtnServer=")});

    Window w;
    QStringList keys;
    // Collects every key looked up during the English pass, including keys the file lacks, so the
    // test can check which keys were asked for and not only which texts changed.
    lang::setKeyObserver([&](const QString &key) { keys << key; });
    lang::setCurrentLanguage(QStringLiteral("English"));
    w.LLang();
    // Cleared before the German pass, so its lookups are not recorded and no observer keeps a
    // reference to this local list after the function returns.
    lang::setKeyObserver({});

    QCOMPARE(w.frm.windowTitle(), QStringLiteral("Registration"));
    QCOMPARE(w.RegBox1->title(), QStringLiteral("Sign up"));
    QCOMPARE(w.txtName->toolTip(), QStringLiteral("Type your name"));
    QCOMPARE(w.txtName->label()->text(), QStringLiteral("Name:"));
    QCOMPARE(w.lblLang->text(), QStringLiteral("Language:"));
    QCOMPARE(w.btnOk->text(), QStringLiteral("OK"));
    QCOMPARE(w.btnServer->text(), QStringLiteral("Server"));
    QCOMPARE(w.btnServer->toolTip(), QStringLiteral("Server settings"));
    QCOMPARE(w.mnuOpen->text(), QStringLiteral("Open"));
    QCOMPARE(w.lstMon->headerItem()->text(1), QStringLiteral("Surname"));
    // English has no Column[0] key, so the first column keeps its built-in text.
    QCOMPARE(w.lstMon->headerItem()->text(0), QStringLiteral("Имя"));
    // A tool button shares its menu item's key, not its own name's.
    QCOMPARE(w.tbOpen->toolTip(), QStringLiteral("Open"));
    // Exact kinds only, and only this window's controls.
    QCOMPARE(w.btnPlain->text(), QStringLiteral("Обычная"));
    QCOMPARE(w.lblDerived->text(), QStringLiteral("Производный"));
    // lblInner sits in frmChild, a window of its own, so its English key frmReglblInner does not
    // apply.
    QCOMPARE(w.lblInner->text(), QStringLiteral("Внутри"));

    // The NameCaption, menu-item and column keys were asked for. The plain button (no rule for its
    // kind) and the inner label (another window) were not.
    QVERIFY(keys.contains(QStringLiteral("frmRegtxtNameCaption")));
    QVERIFY(keys.contains(QStringLiteral("frmRegmnuOpen")));
    QVERIFY(keys.contains(QStringLiteral("frmReglstMonColumn[2]")));
    QVERIFY(!keys.contains(QStringLiteral("frmRegbtnPlain")));
    QVERIFY(!keys.contains(QStringLiteral("frmReglblInner")));

    // The same Window now shows the English texts, and German replaces only the keys it has.
    lang::setCurrentLanguage(QStringLiteral("Deutsch"));
    w.LLang();
    QCOMPARE(w.frm.windowTitle(), QStringLiteral("Anmeldung"));
    QCOMPARE(w.txtName->toolTip(), QStringLiteral("Namen eingeben"));
    QCOMPARE(w.btnOk->text(), QStringLiteral("Gut"));
    QCOMPARE(w.mnuOpen->text(), QStringLiteral("Oeffnen"));
    // The tool button follows its menu item's German key as well.
    QCOMPARE(w.tbOpen->toolTip(), QStringLiteral("Oeffnen"));
    QCOMPARE(w.btnServer->text(), QString()); // present but empty
    // Keys German lacks keep the English texts: the current text is the default.
    QCOMPARE(w.txtName->label()->text(), QStringLiteral("Name:"));
    QCOMPARE(w.lblLang->text(), QStringLiteral("Language:"));
    QCOMPARE(w.btnServer->toolTip(), QStringLiteral("Server settings"));
}

// No file is written, so Русский has none, and every text checked stays as built, including the
// list's column 2.
void TstLLang::withoutLanguageFileTextsStay()
{
    QTemporaryDir dir;
    lang::setLanguageFolder(dir.path());
    lang::setCurrentLanguage(QStringLiteral("Русский"));
    // Here the Window is built after the language is set, unlike in the other tests.
    Window w;
    w.LLang();
    QCOMPARE(w.frm.windowTitle(), QStringLiteral("Регистрация"));
    QCOMPARE(w.txtName->label()->text(), QStringLiteral("Имя:"));
    QCOMPARE(w.btnServer->toolTip(), QStringLiteral("Настройки сервера"));
    QCOMPARE(w.lstMon->headerItem()->text(2), QStringLiteral("Класс"));
}

// A language with no file restores the texts each control was built with, not the texts the
// previous language left. Example: btnServer's hint goes from Настройки сервера, to Server from
// frmRegbtnServerHint, and back to Настройки сервера.
void TstLLang::backToTheBuiltInLanguage()
{
    QTemporaryDir dir;
    lang::setLanguageFolder(dir.path());
    textfile::writeLines(dir.filePath(QStringLiteral("English.lng")),
                         {QStringLiteral("[lang]"), QStringLiteral("frmReg=Registration"),
                          QStringLiteral("frmRegtxtNameCaption=Name:"), QStringLiteral("frmRegbtnServerHint=Server"),
                          QStringLiteral("frmReglstMonColumn[2]=Class")});
    Window w;
    lang::setCurrentLanguage(QStringLiteral("English"));
    w.LLang();
    QCOMPARE(w.txtName->label()->text(), QStringLiteral("Name:"));

    // The built-in language has no file: every control takes back the text it was built with.
    lang::setCurrentLanguage(QStringLiteral("Русский"));
    w.LLang();
    QCOMPARE(w.frm.windowTitle(), QStringLiteral("Регистрация"));
    QCOMPARE(w.txtName->label()->text(), QStringLiteral("Имя:"));
    QCOMPARE(w.btnServer->toolTip(), QStringLiteral("Настройки сервера"));
    QCOMPARE(w.lstMon->headerItem()->text(2), QStringLiteral("Класс"));

    // With a file of its own, its keys win and what it lacks is still the built-in text.
    lang::setCurrentLanguage(QStringLiteral("English"));
    // Applies English again, so the label reads Name: before the Russian file exists.
    w.LLang();
    // Written while English is current, and holding only frmReg; Русский is chosen again only
    // after this.
    textfile::writeLines(dir.filePath(QStringLiteral("Русский.lng")),
                         {QStringLiteral("[lang]"), QStringLiteral("frmReg=Вход")});
    lang::setCurrentLanguage(QStringLiteral("Русский"));
    w.LLang();
    QCOMPARE(w.frm.windowTitle(), QStringLiteral("Вход"));
    // The label read Name: after the English pass, and Русский.lng lacks its key, yet it returns
    // to Имя:. This differs from the German pass in the first test, where a missing key kept the
    // current text.
    QCOMPARE(w.txtName->label()->text(), QStringLiteral("Имя:"));
}

// A toolbar turned into a window of its own still counts as part of main, while a separate tool
// window with main as parent does not. The English file has keys for both labels, so the unchanged
// lblOwn shows that it was skipped, not that its key was missing.
void TstLLang::floatingToolBarBelongsToItsWindow()
{
    QTemporaryDir dir;
    lang::setLanguageFolder(dir.path());
    textfile::writeLines(
        dir.filePath(QStringLiteral("English.lng")),
        {QStringLiteral("[lang]"), QStringLiteral("Form1lblTool=Tool"), QStringLiteral("Form1lblOwn=Own")});
    lang::setCurrentLanguage(QStringLiteral("English"));
    QMainWindow main;
    main.setObjectName(QStringLiteral("Form1"));
    auto *bar = main.addToolBar(QStringLiteral("bar"));
    auto *inBar = named(new Label(QStringLiteral("Панель"), bar), QStringLiteral("lblTool"));
    bar->addWidget(inBar);
    bar->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint); // as when dragged off the window
    QWidget tool(&main, Qt::Tool);                           // a tool window of its own
    auto *own = named(new Label(QStringLiteral("Своё"), &tool), QStringLiteral("lblOwn"));
    // Confirms the window flags really made the toolbar a window; otherwise the test would not be
    // checking the floating case.
    QVERIFY(bar->isWindow());
    // A temporary Recaptioner with a single Label rule is enough, since both labels are of exactly
    // that kind.
    Recaptioner().owned(&main, Kind::Label, Part::Caption, KeyForm::Name);
    QCOMPARE(inBar->text(), QStringLiteral("Tool"));
    QCOMPARE(own->text(), QStringLiteral("Своё"));
}

QTEST_MAIN(TstLLang)
#include "tst_llang.moc"
