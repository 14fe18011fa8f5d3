/*
 * Runs the editor's main window. It lays out the question list and its buttons, the text pane, a
 * draggable divider and the answer pane by hand, and it owns the menus, the tool bar, a progress
 * panel and the library and properties dialogs. The open test lives in m_open, whose core m_core
 * holds the questions. Before any step that reads or changes the test, takeText moves the text
 * pane's page into the core; afterwards refreshList, showQuestion and refreshTitle bring the
 * screen back in line with it. Saving under a name and opening go through the non-blocking library
 * dialog, which calls back saveAsStem and openStem.
 */
#include "editor/ui/mainwindow.h"

#include "editor/ui/answerpane.h"
#include "editor/core/convert.h"
#include "editor/core/htmlimport.h"
#include "editor/core/layout.h"
#include "editor/core/library.h"
#include "editor/ui/librarydialog.h"
#include "editor/ui/pagewidgets.h"
#include "editor/core/pictures.h"
#include "editor/core/plugins.h"
#include "editor/core/recenttests.h"
#include "editor/ui/testproperties.h"
#include "editor/ui/textpane.h"
#include "editor/core/wordprocessor.h"

#include "orlam/orlam.h"
#include "shared/config.h"
#include "shared/lang.h"
#include "shared/testfile.h"
#include "shared/ui/controls.h"
#include "shared/ui/dialogs.h"
#include "shared/ui/help.h"
#include "shared/ui/llang.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <cerrno>

#include <signal.h>

namespace editor {

namespace {

// The answer pane's width when the window opens.
constexpr int kAnswerPaneWidth = 300;

// The built-in window caption. m_caption holds it until LLang puts the current language's caption
// in its place.
QString builtInCaption()
{
    return QStringLiteral("Редактор тестов");
}

// The caption of the question asked by mayDiscard and closeEvent before unsaved changes are thrown
// away.
QString exitCaption()
{
    return LangText(QStringLiteral("msgExitCaption"), QStringLiteral("Выход ..."));
}

// The text of that same question, shared by mayDiscard and closeEvent.
QString noSaveText()
{
    return LangText(QStringLiteral("msgNoSave"),
                    QStringLiteral("Тест не был сохранён! Вы хотите сохранить изменения?"));
}

// The caption of the reports shown after importing or exporting a question bank.
QString bankCaption()
{
    return LangText(QStringLiteral("bnkCaption"), QStringLiteral("Банк вопросов"));
}

// A picture for a button from a standard one of the style.
QIcon standard(QWidget *w, QStyle::StandardPixmap which)
{
    return w->style()->standardIcon(which);
}

} // namespace

// m_core is bound to m_open's core, so the window and the open test act on the same questions.
TForm1::TForm1(const EditorPaths &paths, QWidget *parent)
    : QMainWindow(parent), m_paths(paths),
      m_open(paths.testsFolder(), LangText(QStringLiteral("Question"), QStringLiteral("Вопрос"))),
      m_core(m_open.core()), m_splitter(kDefaultSplitter)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(builtInCaption());
    m_caption = builtInCaption();
    setMinimumSize(kMinimumSize);
    resize(1000, 640);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        // Centres the window on the primary screen but never above its available top. For example,
        // with the top at 0, an available height of 600 and a window 640 high, the centre gives
        // -20, which is raised to 0 so the title bar stays reachable.
        move(available.center().x() - width() / 2, std::max(available.top(), available.center().y() - height() / 2));
    }
    const config::RootConfig settings(m_paths.root);
    m_wordProcessor = settings.wordProcessorPath();
    // The same word that names questions for m_open, kept for the test preview.
    m_questionWord = LangText(QStringLiteral("Question"), QStringLiteral("Вопрос"));

    m_centre = ui::named(new QWidget(this), QStringLiteral("pnMain"));
    setCentralWidget(m_centre);
    buildQuestionList(m_centre);
    m_ll1 = ui::named(new QFrame(m_centre), QStringLiteral("LL1"));
    static_cast<QFrame *>(m_ll1)->setFrameShape(QFrame::VLine);
    static_cast<QFrame *>(m_ll1)->setFrameShadow(QFrame::Sunken);
    m_text = new TextPane(m_paths.previewPage(), m_centre);
    // The divider between the text pane and the answer pane: an olive strip with a horizontal
    // resize cursor whose mouse events eventFilter turns into splitter moves.
    LR1 = ui::named(new QWidget(m_centre), QStringLiteral("LR1"));
    LR1->setAutoFillBackground(true);
    QPalette olive = LR1->palette();
    olive.setColor(QPalette::Window, QColor(0x80, 0x80, 0x00));
    LR1->setPalette(olive);
    LR1->setCursor(Qt::SizeHorCursor);
    LR1->installEventFilter(this);
    m_answers = new AnswerPane(m_core, m_centre);
    // Must follow buildQuestionList, whose buttons supply the glyphs.
    m_answers->copyGlyphs(btnUV->icon(), btnDV->icon(), btnAddV->icon(), btnDelV->icon());
    // The centre has no layout manager; its resize events reach eventFilter, which calls layOut.
    m_centre->installEventFilter(this);

    // A child of the window rather than the centre, so the layout never places it; resizeEvent
    // keeps it centred, and it stays hidden until showProgress.
    pnPrss = ui::named(new QFrame(this), QStringLiteral("pnPrss"));
    static_cast<QFrame *>(pnPrss)->setFrameShape(QFrame::Panel);
    pnPrss->setAutoFillBackground(true);
    pnPrss->setFixedSize(260, 56);
    auto *progress = new QVBoxLayout(pnPrss);
    lblP1 = ui::named(new QLabel(pnPrss), QStringLiteral("lblP1"));
    PB1 = ui::named(new QProgressBar(pnPrss), QStringLiteral("PB1"));
    PB1->setRange(0, 100);
    progress->addWidget(lblP1);
    progress->addWidget(PB1);
    pnPrss->hide();

    m_properties = new TfrmPTest(this);
    m_library =
        new TfrmSLT(QDir(m_paths.programFolder).filePath(QStringLiteral("tests.lst")), m_paths.testsFolder(), this);
    // The dialog writes and opens tests only through these callbacks, and it shows the UserErrors
    // they throw.
    m_library->setActions([this](const QString &stem) { return saveAsStem(stem); },
                          [this](const QString &stem) { return openStem(stem); });
    connect(m_library, &TfrmSLT::saved, this, &TForm1::reportProblems);
    // Menus come before the tool bar because each tool button copies its menu item's text and
    // enabled state. tbIQ and tbPic take their icons from m_text, which already exists.
    buildMenus();
    buildToolBar();
    connect(m_text, &TextPane::importRequested, this, &TForm1::tbIQClick);
    connect(m_text, &TextPane::pictureRequested, this, &TForm1::mnuPicClick);
    connect(m_text, &TextPane::modified, this, &TForm1::refreshTitle);
    // Pictures put into the question text are stored through m_open, with the rest of the test's
    // resources.
    m_text->setPictureStore([this](const QString &file) { return m_open.storePicture(file); });
    connect(m_text, &TextPane::externalEditRequested, this, &TForm1::editInWordProcessor);
    connect(m_text, &TextPane::conversionFailed, this, [this] {
        ui::error(this, LangText(QStringLiteral("error")) + QStringLiteral("№201\r\n") +
                            LangText(QStringLiteral("error201")));
    });
    // A change of answers, like a change of properties below, marks the test unsaved and refreshes
    // the modified mark in the title.
    connect(m_answers, &AnswerPane::changed, this, [this] {
        m_core.setUnsaved(true);
        refreshTitle();
    });
    connect(m_properties, &TfrmPTest::changed, this, [this] {
        m_core.setUnsaved(true);
        refreshTitle();
    });
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));

    // Runs last, since it touches the list, both panes and the title.
    startNewTest();
}

TForm1::~TForm1() = default;

// Filters are installed on the list and on its viewport: a mouse release on the viewport or Enter
// on the list switches the question in eventFilter.
void TForm1::buildQuestionList(QWidget *centre)
{
    lstVpr = ui::named(new QListWidget(centre), QStringLiteral("lstVpr"));
    lstVpr->installEventFilter(this);
    lstVpr->viewport()->installEventFilter(this);
    // A button with an empty caption shows only its icon and relies on its hint.
    auto speed = [&](const QString &name, const QString &caption, const QIcon &icon, const QString &hint = {}) {
        auto *b = ui::named(new ui::SpeedButton(centre), name);
        b->setText(caption);
        b->setIcon(icon);
        b->setToolTip(hint);
        b->setToolButtonStyle(caption.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
        return b;
    };
    btnAddV = speed(QStringLiteral("btnAddV"), QStringLiteral("Добавить вопрос"), standard(this, QStyle::SP_FileIcon));
    btnDelV =
        speed(QStringLiteral("btnDelV"), QStringLiteral(" Удалить вопрос "), standard(this, QStyle::SP_TrashIcon));
    btnUV =
        speed(QStringLiteral("btnUV"), {}, standard(this, QStyle::SP_ArrowUp), QStringLiteral("Перенести вопрос выше"));
    btnDV = speed(QStringLiteral("btnDV"), {}, standard(this, QStyle::SP_ArrowDown),
                  QStringLiteral("Перенести вопрос ниже"));
    // They stay disabled until refreshList asks the core whether a move is possible.
    btnUV->setEnabled(false);
    btnDV->setEnabled(false);
    connect(btnAddV, &QToolButton::clicked, this, &TForm1::btnAddVClick);
    connect(btnDelV, &QToolButton::clicked, this, &TForm1::btnDelVClick);
    connect(btnUV, &QToolButton::clicked, this, &TForm1::btnUVClick);
    connect(btnDV, &QToolButton::clicked, this, &TForm1::btnDVClick);
}

void TForm1::buildMenus()
{
    QMenu *file = ui::barMenu(this, QStringLiteral("N1"), QStringLiteral("Файл"));
    mnuCr = ui::menuItem(this, QStringLiteral("mnuCr"), QStringLiteral("Создать"), QKeySequence(Qt::CTRL | Qt::Key_N));
    mnuOpen = ui::menuItem(this, QStringLiteral("mnuOpen"), QStringLiteral("Открыть ..."),
                           QKeySequence(Qt::CTRL | Qt::Key_O));
    mnuSave =
        ui::menuItem(this, QStringLiteral("mnuSave"), QStringLiteral("Сохранить"), QKeySequence(Qt::CTRL | Qt::Key_S));
    mnuSaveAs = ui::menuItem(this, QStringLiteral("mnuSaveAs"), QStringLiteral("Сохранить как .."),
                             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    mnuIT = ui::menuItem(this, QStringLiteral("mnuIT"), QStringLiteral("Импортировать тест ..."),
                         QKeySequence(Qt::CTRL | Qt::Key_I));
    mnuExT = ui::menuItem(this, QStringLiteral("mnuExT"), QStringLiteral("Экспортировать тест ..."),
                          QKeySequence(Qt::CTRL | Qt::Key_E));
    mnuRecent = ui::menuItem(this, QStringLiteral("mnuRecent"), QStringLiteral("Последние тесты"));
    recentMenu = new QMenu(this);
    recentMenu->setObjectName(QStringLiteral("recentMenu"));
    mnuRecent->setMenu(recentMenu);
    file->addActions({mnuCr, mnuOpen, mnuRecent, mnuSave, mnuSaveAs});
    file->addSeparator();
    file->addActions({mnuIT, mnuExT});

    QMenu *edit = ui::barMenu(this, QStringLiteral("N3"), QStringLiteral("Правка"));
    mnuUndo =
        ui::menuItem(this, QStringLiteral("mnuUndo"), QStringLiteral("Отменить"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    mnuRedo =
        ui::menuItem(this, QStringLiteral("mnuRedo"), QStringLiteral("Вернуть"), QKeySequence(Qt::CTRL | Qt::Key_Y));
    mnuPic = ui::menuItem(this, QStringLiteral("mnuPic"), QStringLiteral("Вставить рисунок ..."));
    edit->addActions({mnuUndo, mnuRedo});
    edit->addSeparator();
    edit->addAction(mnuPic);

    QMenu *test = ui::barMenu(this, QStringLiteral("N2"), QStringLiteral("Тест"));
    mnuViewt = ui::menuItem(this, QStringLiteral("mnuViewt"), QStringLiteral("Посмотреть"));
    mnuProp = ui::menuItem(this, QStringLiteral("mnuProp"), QStringLiteral("Свойства"));
    test->addActions({mnuViewt, mnuProp});

    mnuPlug = ui::barMenu(this, QStringLiteral("mnuPlug"), QStringLiteral("Плугины"));
    // Called here so the plug-in menu sits between the test menu and the help menu.
    discoverPlugins();

    QMenu *help = ui::barMenu(this, QStringLiteral("N5"), QStringLiteral("Справка"));
    mnuHelp = ui::menuItem(this, QStringLiteral("mnuHelp"), QStringLiteral("Справка"), QKeySequence(Qt::Key_F1));
    mnuAbout = ui::menuItem(this, QStringLiteral("mnuAbout"), QStringLiteral("О программе"));
    help->addActions({mnuHelp, mnuAbout});

    connect(mnuCr, &QAction::triggered, this, &TForm1::mnuCrClick);
    connect(mnuOpen, &QAction::triggered, this, &TForm1::mnuOpenClick);
    connect(mnuSave, &QAction::triggered, this, &TForm1::mnuSaveClick);
    connect(mnuSaveAs, &QAction::triggered, this, &TForm1::mnuSaveAsClick);
    connect(mnuIT, &QAction::triggered, this, &TForm1::mnuITClick);
    connect(mnuExT, &QAction::triggered, this, &TForm1::mnuExTClick);
    connect(mnuViewt, &QAction::triggered, this, &TForm1::mnuViewtClick);
    connect(mnuProp, &QAction::triggered, this, &TForm1::mnuPropClick);
    // The text editors take Ctrl+Z themselves while they have the focus; the menu serves the rest.
    connect(mnuUndo, &QAction::triggered, this, [this] { m_text->undo(); });
    connect(mnuRedo, &QAction::triggered, this, [this] { m_text->redo(); });
    connect(mnuPic, &QAction::triggered, this, &TForm1::mnuPicClick);
    // Needs recentMenu and mnuRecent, created above.
    fillRecentMenu();
    connect(mnuHelp, &QAction::triggered, this, [this] { ui::showHelp(m_paths.root, 2); });
    connect(mnuAbout, &QAction::triggered, this,
            [] { orlam::VAbout(QStringLiteral("edit# - ") + LangText(QStringLiteral("editor"))); });
}

void TForm1::discoverPlugins()
{
    // Each discovery error is reported in its own message, and the plug-ins found are still
    // listed.
    const QList<Plugin> plugins =
        editor::discoverPlugins(m_paths.root, [this](const QString &message) { ui::error(this, message); });
    for (const Plugin &plugin : plugins) {
        // Plug-in commands carry the plug-in's own caption: a plain action, not re-captioned.
        QAction *item = mnuPlug->addAction(plugin.caption);
        // The test file is read when the command is clicked, not when the menu is built, so a
        // plug-in always gets the file open at that moment.
        connect(item, &QAction::triggered, this, [this, path = plugin.path] {
            // A plug-in may change the test: what the editor holds is no longer what was saved.
            if (runPlugin(path, m_open.file()) == u"TEST") {
                m_core.setUnsaved(true);
                refreshTitle();
            }
        });
    }
    // Disables the whole menu when no plug-in is found.
    mnuPlug->menuAction()->setEnabled(!plugins.isEmpty());
}

void TForm1::buildToolBar()
{
    auto *bar = ui::named(new QToolBar(this), QStringLiteral("TB1"));
    bar->setMovable(false);
    bar->setIconSize(QSize(20, 20));
    addToolBar(bar);
    auto tool = [&](const QString &name, ui::MenuItem *item, const QIcon &icon) {
        auto *button = ui::named(new ui::ToolButton(bar), name);
        button->setIcon(icon);
        button->setToolTip(item ? item->text() : QString());
        button->setAutoRaise(true);
        bar->addWidget(button);
        if (item) {
            // A click triggers the menu item, so the tool button and the menu run the same slot.
            // The enabled state is copied here once and does not follow later changes of the item.
            connect(button, &QToolButton::clicked, item, &QAction::trigger);
            button->setEnabled(item->isEnabled());
        }
        return button;
    };
    tbCr = tool(QStringLiteral("tbCr"), mnuCr, standard(this, QStyle::SP_FileIcon));
    tbOpen = tool(QStringLiteral("tbOpen"), mnuOpen, standard(this, QStyle::SP_DialogOpenButton));
    tbSave = tool(QStringLiteral("tbSave"), mnuSave, standard(this, QStyle::SP_DialogSaveButton));
    tbSaveAs = tool(QStringLiteral("tbSaveAs"), mnuSaveAs, standard(this, QStyle::SP_DriveFDIcon));
    bar->addSeparator();
    // This button has no menu item, so its hint and slot are set by hand.
    tbIQ = tool(QStringLiteral("tbIQ"), nullptr, m_text->btnIQ->icon());
    tbIQ->setToolTip(QStringLiteral("Импорт вопроса"));
    connect(tbIQ, &QToolButton::clicked, this, &TForm1::tbIQClick);
    tbPic = tool(QStringLiteral("tbPic"), mnuPic, m_text->btnPic->icon());
    btnEditWord = tool(QStringLiteral("btnEditWord"), nullptr, standard(this, QStyle::SP_FileDialogDetailedView));
    btnEditWord->setToolTip(QStringLiteral("Создать вопрос с помощью MS Word"));
    connect(btnEditWord, &QToolButton::clicked, this, &TForm1::btnEditWordClick);
    bar->addSeparator();
    tbHelp = tool(QStringLiteral("tbHelp"), mnuHelp, standard(this, QStyle::SP_DialogHelpButton));
    tbAbout = tool(QStringLiteral("tbAbout"), mnuAbout, standard(this, QStyle::SP_MessageBoxInformation));
}

// Changes the language for the window, the library dialog, the answer pane's named controls and
// the text pane.
void TForm1::LLang()
{
    ui::Recaptioner r;
    // The bare caption is restored first, so windowCaption translates it rather than the title
    // with the test's name, which refreshTitle then rebuilds from the new m_caption.
    setWindowTitle(m_caption);
    r.windowCaption(this);
    m_caption = windowTitle();
    r.owned(this, ui::Kind::MenuItem, ui::Part::Caption, ui::KeyForm::Name);
    r.owned(this, ui::Kind::ToolButton, ui::Part::Hint, ui::KeyForm::MenuOfTool);
    r.owned(this, ui::Kind::SpeedButton, ui::Part::Caption, ui::KeyForm::Name);
    r.owned(this, ui::Kind::SpeedButton, ui::Part::Hint, ui::KeyForm::NameHint);
    r.owned(this, ui::Kind::Label, ui::Part::Caption, ui::KeyForm::Name);
    r.hint(tbIQ, QStringLiteral("Form1tbIQ"));
    r.hint(btnEditWord, QStringLiteral("Form1btnEditWord"));
    r.windowCaption(m_library, QStringLiteral("frmSLT"));
    m_library->LLang(r);
    // These answer controls are keyed as Form1 followed by their object name, as the window's own
    // controls are.
    for (QObject *control : std::initializer_list<QObject *>{m_answers->chkReg, m_answers->rbAll, m_answers->rbKChr})
        r.caption(control, QStringLiteral("Form1") + control->objectName());
    m_text->LLang(r);
    refreshTitle();
    // The label over the answers names the kind as its menu item does, now in this language.
    for (const ui::MenuItem *kind : {m_answers->mnuSelOtv, m_answers->mnuSootn, m_answers->mnuEOtv})
        if (kind->isChecked())
            m_answers->lblTOtv->setText(kind->text());
}

void TForm1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // FormShow runs on the first showing only; later ones, such as after minimising, skip it.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TForm1::FormShow()
{
    LLang();
    // Re-captioning wrote the kind's menu caption; the label shows the kind of the question.
    m_answers->SetAnswerKind(m_core.screen().kind);
    // A window wider than its least size gives the room to the question text.
    m_splitter = std::max(kDefaultSplitter, m_centre->width() - kAnswerPaneWidth);
    layOut();
    m_text->showStartPage(m_paths.startPage());
    m_text->setPosition(4);
    m_text->fillFormatBoxes();
    // Nothing shown at start counts as a change to the test.
    setUnsaved(false);
    if (m_text->mode() == TextPane::Mode::Edit)
        m_text->txtEdit->setFocus();
}

// ui::guarded catches a failing startNew, and the screen is still cleared and refreshed from
// whatever the core holds.
void TForm1::startNewTest()
{
    ui::guarded(this, [&] { m_open.startNew(); });
    m_text->clearTexts();
    m_text->setExternal(false);
    refreshList();
    m_answers->refresh();
    setUnsaved(false);
}

bool TForm1::unsaved() const
{
    // Changes live in two places: the core's answers and properties, and the text pane's page,
    // which is not yet taken into the core.
    return m_core.unsaved() || m_text->unsaved();
}

void TForm1::setUnsaved(bool unsaved)
{
    m_core.setUnsaved(unsaved);
    m_text->setUnsaved(unsaved);
    refreshTitle();
}

void TForm1::refreshTitle()
{
    const QString name = m_open.file().isEmpty() ? LangText(QStringLiteral("msgNewTest"), QStringLiteral("Новый тест"))
                                                 : testfile::stemOfFileName(QFileInfo(m_open.file()).fileName());
    // Qt replaces [*] with its modified mark while windowModified is true. For example, Alg(1)[*]
    // followed by the caption shows the mark for an unsaved Alg(1).
    setWindowTitle(name + QStringLiteral("[*] - ") + m_caption);
    setWindowModified(unsaved());
}

void TForm1::closeProperties()
{
    // Accepting lets the properties window write its choice through its changed signal before
    // anything asks whether the test is unsaved.
    if (m_properties->isVisible())
        m_properties->accept();
}

// Returns true only when the caller may go on and throw the current test away. A failed save or
// Cancel returns false.
bool TForm1::mayDiscard()
{
    closeProperties();
    if (!unsaved())
        return true;
    switch (ui::askYesNoCancel(this, exitCaption(), noSaveText())) {
    case ui::Answer::Yes:
        // A test never saved gets its name in the library dialog; the teacher then starts again.
        if (m_open.file().isEmpty()) {
            saveAs();
            return false;
        }
        return save();
    case ui::Answer::No:
        return true;
    case ui::Answer::Cancel:
        break;
    }
    return false;
}

void TForm1::confirmWritten(const QString &what, const QString &path)
{
    // Shown in the status bar with the platform's path separators.
    statusBar()->showMessage(what + u' ' + QDir::toNativeSeparators(path));
}

void TForm1::rememberRecent()
{
    if (m_open.file().isEmpty())
        return;
    // The list is a convenience: a settings file that cannot be written loses only the list.
    try {
        RecentTests(m_paths.settingsFile()).add(testfile::stemOfFileName(QFileInfo(m_open.file()).fileName()));
    } catch (const UserError &) {
    }
    // The menu is rebuilt even when writing failed, so it shows what the settings file holds.
    fillRecentMenu();
}

void TForm1::fillRecentMenu()
{
    recentMenu->clear();
    // Read from the settings file each time rather than kept in memory.
    const QStringList stems = RecentTests(m_paths.settingsFile()).stems();
    for (const QString &stem : stems) {
        QAction *item = recentMenu->addAction(stem);
        // The stem is captured by value, so each item opens its own test after the menu is
        // rebuilt.
        connect(item, &QAction::triggered, this, [this, stem] { openRecent(stem); });
    }
    mnuRecent->setEnabled(!stems.isEmpty());
}

void TForm1::openRecent(const QString &stem)
{
    if (!mayDiscard())
        return;
    bool opened = false;
    ui::guarded(this, [&] {
        // The returned question check is not used here; only a thrown error counts as a failed
        // open.
        openStem(stem);
        opened = true;
    });
    if (!opened) {
        // A test deleted or renamed since leaves the list.
        try {
            RecentTests(m_paths.settingsFile()).remove(stem);
        } catch (const UserError &) {
        }
        fillRecentMenu();
        return;
    }
    m_text->txtEdit->setFocus();
}

void TForm1::mnuPicClick()
{
    // An empty name means the teacher cancelled.
    const QString file = ui::openFileName(this, {}, QDir::homePath(), pictureFilter());
    if (!file.isEmpty())
        m_text->insertPicture(file);
}

void TForm1::refreshList()
{
    // Blocks the list's signals, so the rebuild and setCurrentRow do not count as the teacher
    // choosing a question.
    const QSignalBlocker blocker(lstVpr);
    lstVpr->clear();
    lstVpr->addItems(m_core.entries());
    if (m_core.count() > 0)
        lstVpr->setCurrentRow(m_core.current());
    btnUV->setEnabled(m_core.canMoveQuestionUp());
    btnDV->setEnabled(m_core.canMoveQuestionDown());
}

// Every call must be paired with hideProgress, which restores the override cursor and clears
// m_busy.
ProgressSink TForm1::showProgress(const QString &caption)
{
    lblP1->setText(caption);
    PB1->setValue(0);
    pnPrss->raise();
    pnPrss->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // SwitchQuestion and btnAddVClick return at once while this is set, since processEvents could
    // otherwise deliver a second switch.
    m_busy = true;
    ProgressSink sink;
    // The window repaints but takes no clicks meanwhile, so no second switch can start.
    sink.pump = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    sink.bar = [this](int percent) { PB1->setValue(percent); };
    // The caption is captured, so each update shows the caption followed by the text the core
    // sends.
    sink.text = [this, caption](const QString &percent) { lblP1->setText(caption + u' ' + percent); };
    return sink;
}

void TForm1::hideProgress()
{
    m_busy = false;
    QApplication::restoreOverrideCursor();
    PB1->setValue(0);
    pnPrss->hide();
}

void TForm1::takeText()
{
    // Only a changed page in rich-text form is converted to HTML; an external page already is HTML
    // lines.
    if (m_text->textChanged() && !m_text->external())
        m_text->RichToHtml();
    // Clearing the flag keeps the next takeText from converting the same page again.
    m_text->clearTextChanged();
    m_core.setText(m_text->htmlLines());
    m_core.setExternal(m_text->external());
}

void TForm1::showQuestion()
{
    const QuestionScreen &q = m_core.screen();
    m_text->showStoredText(q.text);
    m_text->setExternal(q.external);
    // The entry field belongs to the question it was typed for.
    m_answers->txtAddO->clear();
    m_answers->refresh();
    // The text pane re-enters its current mode for the new page; a UserError from it is shown and
    // the rest still runs.
    ui::guarded(this, [&] { m_text->enterMode(); });
    m_text->pnPT->hide();
}

// Stores the page on screen into the core, then shows the question at index with the progress
// panel up.
void TForm1::SwitchQuestion(int index)
{
    if (m_busy)
        return;
    takeText();
    const ProgressSink sink = showProgress(LangText(QStringLiteral("savequest")));
    try {
        m_core.SwitchQuestion(index, sink);
    } catch (const UserError &e) {
        hideProgress();
        ui::error(this, e.message());
        // The list is rebuilt so its highlight goes back to the question still on screen; the page
        // is not shown again.
        refreshList();
        return;
    }
    hideProgress();
    refreshList();
    showQuestion();
    refreshTitle();
}

// The page on screen is taken into the core first, so the new question does not lose the previous
// one's text.
void TForm1::btnAddVClick()
{
    if (m_busy)
        return;
    takeText();
    const ProgressSink sink = showProgress(LangText(QStringLiteral("savequest")));
    try {
        m_core.addQuestion(sink);
    } catch (const UserError &e) {
        hideProgress();
        ui::error(this, e.message());
        return;
    }
    hideProgress();
    refreshList();
    showQuestion();
    // The new question starts as an empty rich-text page, whatever showQuestion loaded.
    m_text->txtEdit->clear();
    m_text->setExternal(false);
    refreshTitle();
}

void TForm1::btnDelVClick()
{
    // The question on screen goes: the list's highlight may have moved by the keys without showing another.
    const int index = m_core.count() > 0 ? m_core.current() : -1;
    if (m_busy || index < 0)
        return;
    takeText();
    ui::guarded(this, [&] { m_core.deleteQuestion(index); });
    refreshList();
    // Cleared first, so nothing of the deleted question's page is left to be taken back by a later
    // takeText.
    m_text->clearTexts();
    showQuestion();
    refreshTitle();
}

// The question on screen stays the same, so only the list, the move buttons and the title are
// refreshed.
void TForm1::btnUVClick()
{
    takeText();
    ui::guarded(this, [&] { m_core.moveQuestionUp(); });
    refreshList();
    refreshTitle();
}

// As btnUVClick, moving the question one row down.
void TForm1::btnDVClick()
{
    takeText();
    ui::guarded(this, [&] { m_core.moveQuestionDown(); });
    refreshList();
    refreshTitle();
}

void TForm1::mnuCrClick()
{
    if (!mayDiscard())
        return;
    m_text->clearTexts();
    startNewTest();
    // A new test is written at once: the rich text with the cursor in it.
    ui::guarded(this, [&] { m_text->btnEditClick(); });
    m_text->txtEdit->setFocus();
}

// Non-blocking: the test is written later, when the library dialog calls saveAsStem.
void TForm1::saveAs()
{
    takeText();
    // No name or variant is given, so the fields start empty.
    m_library->showFor(TfrmSLT::Mode::Save);
}

QStringList TForm1::saveAsStem(const QString &stem)
{
    takeText();
    // A UserError from m_open goes out to the library dialog, which shows it and stays open with
    // the test still unsaved.
    const QStringList problems = m_open.saveAs(stem);
    setUnsaved(false);
    refreshList();
    showQuestion();
    m_text->setUnsaved(false);
    refreshTitle();
    rememberRecent();
    confirmWritten(LangText(QStringLiteral("msgSavedTo"), QStringLiteral("Тест сохранён:")), m_open.file());
    // Handed back to the library dialog, whose saved signal brings them to reportProblems.
    return problems;
}

// Returns true only when the test was written to its file. A test with no file goes to saveAs and
// returns false, because that dialog does not block.
bool TForm1::save()
{
    if (m_open.file().isEmpty()) {
        saveAs();
        return false;
    }
    takeText();
    QStringList problems;
    bool saved = false;
    ui::guarded(this, [&] {
        problems = m_open.save();
        saved = true;
    });
    if (!saved)
        return false;
    showQuestion();
    setUnsaved(false);
    confirmWritten(LangText(QStringLiteral("msgSavedTo"), QStringLiteral("Тест сохранён:")), m_open.file());
    reportProblems(problems);
    return true;
}

void TForm1::reportProblems(const QStringList &problems)
{
    // Nothing is shown when every file was copied or deleted.
    if (!problems.isEmpty())
        ui::information(this, {},
                        LangText(QStringLiteral("msgNotCopied"),
                                 QStringLiteral("Тест записан, но эти файлы не удалось скопировать или удалить:")) +
                            u'\n' + problems.join(u'\n'));
}

void TForm1::showTest(const QStringList &problems)
{
    m_text->clearTexts();
    m_answers->txtAddO->clear();
    // Each problem met while opening is shown in its own message before the test appears.
    for (const QString &problem : problems)
        ui::error(this, problem);
    refreshList();
    showQuestion();
    // A test with questions opens in view mode; an empty one stays in the mode showQuestion left.
    if (m_core.count() > 0)
        ui::guarded(this, [&] { m_text->btnViewClick(); });
    setUnsaved(false);
}

bool TForm1::openStem(const QString &stem)
{
    showTest(m_open.open(stem));
    rememberRecent();
    // False for a test without questions, which keeps the library dialog open.
    return m_core.count() > 0;
}

void TForm1::mnuOpenClick()
{
    if (!mayDiscard())
        return;
    m_library->showFor(TfrmSLT::Mode::Open);
}

void TForm1::mnuSaveClick()
{
    save();
}

void TForm1::mnuSaveAsClick()
{
    saveAs();
}

void TForm1::mnuITClick()
{
    if (!mayDiscard())
        return;
    const QString path = ui::openFileName(
        this, {}, QDir::homePath(),
        LangText(QStringLiteral("bnkImportFilter"),
                 QStringLiteral("Тесты и банки вопросов (*.tst *.xml *.gift *.txt);;Файлы тестов (*.tst);;"
                                "Moodle XML (*.xml);;GIFT (*.gift *.txt)")));
    if (path.isEmpty())
        return;
    const FileKind kind = fileKindOf(path);
    // Bank formats have their own import. Any other file is read as a test file.
    if (kind == FileKind::MoodleXml || kind == FileKind::Gift) {
        importBankFile(path);
        return;
    }
    QStringList problems;
    try {
        problems = m_open.importTestFile(path);
    } catch (const UserError &e) {
        ui::error(this, e.message());
        return;
    }
    // showTest clears the modified flag, so the flag is set again after it.
    showTest(problems);
    // Imported, not yet saved anywhere of the library.
    setUnsaved(true);
    // The library dialog takes the name and variant from the file's name.
    const testfile::TestName name = testfile::parseFileName(path);
    // The page on screen goes into the core before the save dialog appears.
    takeText();
    m_library->showFor(TfrmSLT::Mode::Save, name.name, name.variant);
}

void TForm1::importBankFile(const QString &path)
{
    BankImport imported;
    QStringList problems;
    try {
        // Problems found while reading come back through the list, and the report and the category
        // come back in the result.
        imported = m_open.importBankFile(path, problems);
    } catch (const UserError &e) {
        ui::error(this, e.message());
        return;
    }
    showTest(problems);
    setUnsaved(true);
    ui::information(this, bankCaption(), imported.report.join(u'\n'));
    // A bank has no variants: its file names the test, its category the place in the library.
    const testfile::TestName name = testfile::parseFileName(path);
    takeText();
    // A file name without a variant gets variant 1, since saving needs both a name and a variant.
    m_library->showFor(TfrmSLT::Mode::Save, name.name.trimmed(),
                       name.variant.isEmpty() ? QStringLiteral("1") : name.variant, imported.category);
}

void TForm1::mnuExTClick()
{
    if (m_open.file().isEmpty()) {
        ui::information(this, {},
                        LangText(QStringLiteral("msgExpNoFile"),
                                 QStringLiteral("Тест ещё не сохранён. Сохраните его, прежде чем экспортировать.")));
        return;
    }
    // The file is brought up to the screen first, so the copy is the test as the teacher sees it.
    if (!save())
        return;
    QString path =
        ui::saveFileName(this, {}, QDir::homePath(),
                         LangText(QStringLiteral("bnkExportFilter"),
                                  QStringLiteral("Файлы тестов (*.tst);;Moodle XML (*.xml);;GIFT (*.gift)")));
    if (path.isEmpty())
        return;
    ui::guarded(this, [&] {
        // The target's file type decides the output: a bank export has a report, and a test export
        // has a list of problems.
        const OpenTest::Exported exported = m_open.exportTo(path);
        confirmWritten(LangText(QStringLiteral("msgExportedTo"), QStringLiteral("Тест экспортирован:")), exported.path);
        if (exported.bank)
            ui::information(this, bankCaption(), exported.report.join(u'\n'));
        else
            reportProblems(exported.problems);
    });
}

void TForm1::mnuViewtClick()
{
    // The test as it stands is written for the preview: the screen goes into it first.
    if (!m_open.previewsOwnFile())
        takeText();
    ui::guarded(this, [&] {
        m_open.preview([&](const QString &file, const QString &title) {
            // The preview gets the written file, its title and the word for a question.
            orlam::ViewTest(file, QStringLiteral("view#"), title, m_questionWord, 0);
        });
    });
}

void TForm1::mnuPropClick()
{
    // Non-blocking; changes come back through the properties window's changed signal.
    m_properties->showFor(&m_core.test(), m_core.count());
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // The properties window writes its choice as it closes: before the question of saving.
    closeProperties();
    if (unsaved()) {
        switch (ui::askYesNoCancel(this, exitCaption(), noSaveText())) {
        case ui::Answer::Yes:
            // Closing goes on only after a successful save. A test with no file opens the library
            // dialog and the window stays open, so the teacher closes again after saving.
            if (m_open.file().isEmpty() || !save()) {
                if (m_open.file().isEmpty())
                    saveAs();
                event->ignore();
                return;
            }
            break;
        case ui::Answer::No:
            break;
        case ui::Answer::Cancel:
            event->ignore();
            return;
        }
    }
    // Runs on every closing that goes ahead, whichever answer led here.
    ui::guarded(
        this, [&] { removeFolder(QDir(m_paths.testsFolder()).filePath(QString::fromUtf16(kUnsavedResourceFolder))); });
    event->accept();
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // Keeps the progress panel centred. For example, a window of 1000 by 640 puts the 260 by 56
    // panel at 370, 292.
    pnPrss->move((width() - pnPrss->width()) / 2, (height() - pnPrss->height()) / 2);
}

void TForm1::layOut()
{
    // keptSplitter fits the stored splitter to the centre's present width before all the
    // rectangles are computed from it.
    m_splitter = keptSplitter(m_splitter, m_centre->width());
    const WindowLayout l = layoutWindow(m_centre->size(), m_splitter);
    lstVpr->setGeometry(l.lstVpr);
    btnAddV->setGeometry(l.btnAddV);
    btnUV->setGeometry(l.btnUV);
    btnDelV->setGeometry(l.btnDelV);
    btnDV->setGeometry(l.btnDV);
    m_ll1->setGeometry(l.LL1);
    m_text->setGeometry(l.text);
    LR1->setGeometry(l.LR1);
    m_answers->setGeometry(l.answerPane);
}

// Handles the centre's resizes, drags of the divider and the choice of a question in the list. It
// always passes the event on, so the watched widgets still get it.
bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_centre && event->type() == QEvent::Resize) {
        layOut();
    } else if (watched == LR1) {
        if (event->type() == QEvent::MouseButtonPress) {
            m_dragging = true;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            m_dragging = false;
        } else if (event->type() == QEvent::MouseMove && m_dragging) {
            // The mouse position is local to LR1, so adding LR1's x gives the position in the
            // centre, where the splitter is measured.
            const int x = LR1->x() + int(static_cast<QMouseEvent *>(event)->position().x());
            // The answer kind on screen is passed to draggedSplitter, and the layout is redone
            // only when the position it returns differs.
            const int moved = draggedSplitter(m_splitter, x, m_centre->size(), m_core.screen().kind);
            if (moved != m_splitter) {
                m_splitter = moved;
                layOut();
            }
        }
    } else if ((watched == lstVpr->viewport() && event->type() == QEvent::MouseButtonRelease) ||
               (watched == lstVpr && event->type() == QEvent::KeyPress &&
                (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return ||
                 static_cast<QKeyEvent *>(event)->key() == Qt::Key_Enter))) {
        const int row = lstVpr->currentRow();
        // Choosing the row already on screen, or no row, does nothing.
        if (row >= 0 && row != m_core.current())
            SwitchQuestion(row);
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::tbIQClick()
{
    // An empty name means the teacher cancelled.
    const QString page = ui::openFileName(this, {}, QDir::homePath(), QStringLiteral("HTML-файлы (*.htm *.html)"));
    if (!page.isEmpty())
        ImportHtml(page);
}

void TForm1::ImportHtml(const QString &page)
{
    HtmlImport imported;
    const ProgressSink sink = showProgress(LangText(QStringLiteral("convhtml")));
    // The page is converted with the progress panel up; a UserError hides the panel and leaves the
    // question as it was.
    try {
        imported = m_open.importPage(page, sink);
    } catch (const UserError &e) {
        hideProgress();
        ui::error(this, e.message());
        return;
    }
    hideProgress();
    m_text->setHtmlLines(imported.lines);
    m_text->txtEdit->clear();
    // The imported page is kept as its own HTML lines, not rich text.
    m_text->setExternal(true);
    // Re-enters HTML mode if the pane is in it, and view mode otherwise, so the imported page is
    // shown.
    ui::guarded(this, [&] {
        if (m_text->mode() == TextPane::Mode::Html)
            m_text->btnHTMLClick();
        else
            m_text->btnViewClick();
    });
    if (!imported.missing.isEmpty())
        ui::information(this, {},
                        LangText(QStringLiteral("msgNoPictures"),
                                 QStringLiteral("Не найдены файлы, на которые ссылается страница:")) +
                            QStringLiteral("\n") + imported.missing.join(u'\n'));
}

// Returns false when no processor is set or it cannot be started. It returns true once the
// processor has ended or the teacher has come back, whether or not the page was saved.
bool TForm1::runWordProcessor(const QString &page)
{
    if (m_wordProcessor.trimmed().isEmpty()) {
        ui::error(this, LangText(QStringLiteral("msgNoWord"),
                                 QStringLiteral("Текстовый процессор не задан. Укажите его в настройках сервера.")));
        return false;
    }
    const ProcessorCommand command =
        processorCommand(m_wordProcessor, page,
                         QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
                             .filePath(QStringLiteral("writer")));
    // A process of its own: a processor the teacher leaves open lives on when the editor closes.
    QProcess processor;
    processor.setProgram(command.program);
    processor.setArguments(command.arguments);
    qint64 pid = 0;
    // startDetached fills pid, which the watch below uses to see whether the process still exists.
    if (!processor.startDetached(&pid)) {
        ui::error(this, LangText(QStringLiteral("norun"),
                                 QStringLiteral("Невозможно запустить внешнюю программу редактирования!")) +
                            u'\n' + QDir::toNativeSeparators(command.program) + u'\n' + processor.errorString());
        return false;
    }
    // The teacher writes in the processor as long as it takes; the window waits, painted but closed
    // to input, and comes back when the processor ends. A small window of its own lets the teacher
    // come back earlier: a processor that handed the page to another one, or shows no window, would
    // otherwise keep the editor waiting.
    QEventLoop wait;
    QTimer watch;
    connect(&watch, &QTimer::timeout, &wait, [&] {
        // Signal 0 only checks the process. Only ESRCH, meaning no such process, ends the wait;
        // any other failure leaves it running.
        if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            wait.quit();
    });
    // Checks every 300 ms.
    watch.start(300);
    QMessageBox waiting(QMessageBox::Information, windowTitle(),
                        LangText(QStringLiteral("msgWordWait"),
                                 QStringLiteral("Вопрос редактируется в текстовом процессоре. Сохраните страницу и "
                                                "закройте процессор, чтобы вернуть её в редактор.")),
                        QMessageBox::NoButton);
    waiting.setObjectName(QStringLiteral("frmWordWait"));
    waiting.setWindowModality(Qt::NonModal);
    QPushButton *back = waiting.addButton(
        LangText(QStringLiteral("msgWordBack"), QStringLiteral("Вернуться в редактор")), QMessageBox::AcceptRole);
    back->setObjectName(QStringLiteral("btnWordBack"));
    // Both the back button and closing the message end the wait.
    connect(&waiting, &QMessageBox::finished, &wait, &QEventLoop::quit);
    // Disabled and minimised while the processor has the page; both are undone once the local loop
    // returns.
    setEnabled(false);
    showMinimized();
    waiting.show();
    wait.exec();
    waiting.hide();
    setEnabled(true);
    showNormal();
    activateWindow();
    return true;
}

void TForm1::showProcessorResult(const QStringList &lines, qint32 counter, const QStringList &missing)
{
    // The counter from the session is stored in m_open before the page is shown, so later
    // resources go on from it.
    m_open.setResourceCounter(counter);
    m_text->setHtmlLines(lines);
    m_text->txtEdit->clear();
    m_text->setExternal(true);
    ui::guarded(this, [&] { m_text->btnViewClick(); });
    if (!missing.isEmpty())
        ui::information(this, {},
                        LangText(QStringLiteral("msgNoPictures"),
                                 QStringLiteral("Не найдены файлы, на которые ссылается страница:")) +
                            QStringLiteral("\n") + missing.join(u'\n'));
}

void TForm1::btnEditWordClick()
{
    // A page of three or more HTML lines counts as a question that would be replaced, so the
    // teacher is asked first.
    if (m_text->htmlLines().size() >= 3 &&
        !ui::askYesNo(
            this, LangText(QStringLiteral("msgCrWordCap"), QStringLiteral("Создание вопроса ...")),
            LangText(QStringLiteral("msgCrWord1"), QStringLiteral("Внимание! Этот вопрос будет заменён новым!")) +
                u'\n' +
                LangText(QStringLiteral("msgCrWord2"),
                         QStringLiteral("Если вы хотите редактировать этот вопрос, то нажмите кнопку "
                                        "\"Редактировать\".")) +
                u'\n' + LangText(QStringLiteral("msgCrWord3"), QStringLiteral("Продолжить?"))))
        return;
    ProcessorSession session(m_paths.testsFolder(), m_open.resourceFolder());
    try {
        session.startNew();
    } catch (const UserError &e) {
        ui::error(this, e.message());
        return;
    }
    // Without a running processor there is nothing to take back; the session only finishes.
    if (!runWordProcessor(session.page())) {
        session.finish();
        return;
    }
    ui::guarded(this, [&] {
        // The page is taken back whether or not the teacher saved it in the processor.
        const ProcessorSession::Result result = session.takeBack(m_open.resourceCounter());
        showProcessorResult(result.lines, result.counter, result.missing);
    });
    session.finish();
}

void TForm1::editInWordProcessor()
{
    ProcessorSession session(m_paths.testsFolder(), m_open.resourceFolder());
    try {
        // On failure, giveBack returns whatever startEditing had already moved out.
        session.startEditing(m_text->htmlLines(), m_open.resourceCounter());
    } catch (const UserError &e) {
        session.giveBack();
        ui::error(this, e.message());
        return;
    }
    if (!runWordProcessor(session.page())) {
        // The pictures moved out for the processor go back, and the question stays as it was.
        session.giveBack();
        session.finish();
        return;
    }
    bool taken = false;
    ui::guarded(this, [&] {
        const ProcessorSession::Result result = session.takeBack(m_open.resourceCounter());
        showProcessorResult(result.lines, result.counter, result.missing);
        taken = true;
    });
    // A failed takeBack also gives the moved pictures back, so the question keeps its resources.
    if (!taken)
        session.giveBack();
    // Every path that got this far finishes the session.
    session.finish();
}

} // namespace editor
