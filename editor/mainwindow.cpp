/*
 * Builds the editor's main window around a TextPane: a help menu, a tool bar, and a progress panel
 * that floats over the window's centre. It also sets up the resource folder for a test not yet
 * saved, which is emptied on construction and removed again on close. The first show event runs
 * FormShow once, which loads the language captions and the start page. An import runs from the
 * tool bar or from the pane's importRequested signal, through tbIQClick into ImportHtml.
 * ImportHtml shows the progress panel while importHtml copies the page's pictures into the
 * resource folder and advances m_resourceCounter, then hands the page's lines to the pane.
 */
#include "mainwindow.h"

#include "htmlimport.h"
#include "textpane.h"

#include "orlam/orlam.h"
#include "shared/config.h"
#include "shared/lang.h"
#include "shared/ui/controls.h"
#include "shared/ui/dialogs.h"
#include "shared/ui/help.h"
#include "shared/ui/llang.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace editor {

namespace {

// The caption set by the constructor, before LLang runs on the first show.
QString builtInCaption()
{
    return QStringLiteral("Редактор тестов");
}

} // namespace

// The resource folder starts as the unsaved-test folder, relative to the tests folder; ImportHtml
// copies pictures into it.
TForm1::TForm1(const EditorPaths &paths, QWidget *parent)
    : QMainWindow(parent), m_paths(paths), m_resourceFolder(QString::fromUtf16(kUnsavedResourceFolder))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(builtInCaption());
    setMinimumSize(kMinimumSize);
    resize(kMinimumSize.width() + 114, kMinimumSize.height() + 57);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        // Centres the window on the primary screen's free area, but never above that area's top
        // edge, so a window taller than the area keeps its title bar on screen.
        move(available.center().x() - width() / 2, std::max(available.top(), available.center().y() - height() / 2));
    }

    // The resource folder of a test not yet saved starts empty.
    ui::guarded(this, [&] {
        // Pictures left there by an earlier run are removed before the folder is made again. A
        // folder that cannot be made throws a UserError, which goes to ui::guarded, and
        // construction goes on.
        const QString unsaved = QDir(m_paths.testsFolder()).filePath(m_resourceFolder);
        removeFolder(unsaved);
        if (!QDir().mkpath(unsaved))
            throw UserError(QStringLiteral("Failed open directory: ") + QDir::toNativeSeparators(unsaved));
    });
    const config::RootConfig settings(m_paths.root);
    // Read once here and not again while the window is open.
    m_wordProcessor = settings.wordProcessorPath();
    m_questionWord = LangText(QStringLiteral("Question"), QStringLiteral("Вопрос"));

    auto *centre = ui::named(new QWidget(this), QStringLiteral("pnMain"));
    auto *layout = new QVBoxLayout(centre);
    layout->setContentsMargins(8, 4, 8, 5);
    m_text = new TextPane(m_paths.previewPage(), centre);
    layout->addWidget(m_text);
    setCentralWidget(centre);

    // A child of the window outside any layout, so it can cover the centre; resizeEvent keeps it
    // there and showProgress raises it above the pane.
    pnPrss = ui::named(new QWidget(this), QStringLiteral("pnPrss"));
    pnPrss->setAutoFillBackground(true);
    pnPrss->setFixedSize(260, 56);
    auto *progress = new QVBoxLayout(pnPrss);
    lblP1 = ui::named(new QLabel(pnPrss), QStringLiteral("lblP1"));
    PB1 = ui::named(new QProgressBar(pnPrss), QStringLiteral("PB1"));
    PB1->setRange(0, 100);
    progress->addWidget(lblP1);
    progress->addWidget(PB1);
    pnPrss->hide();

    buildMenus();
    buildToolBar();
    // The pane's own import button and the tool bar's tbIQ both end in tbIQClick.
    connect(m_text, &TextPane::importRequested, this, &TForm1::tbIQClick);
    connect(m_text, &TextPane::conversionFailed, this, [this] {
        ui::error(this, LangText(QStringLiteral("error")) + QStringLiteral("№201\r\n") +
                            LangText(QStringLiteral("error201")));
    });
}

TForm1::~TForm1() = default;

void TForm1::buildMenus()
{
    auto *help = new QMenu(this);
    auto *mnuHelpTop = ui::menuItem(this, QStringLiteral("N5"), QStringLiteral("Справка"));
    mnuHelpTop->setMenu(help);
    menuBar()->addAction(mnuHelpTop);
    mnuHelp = ui::menuItem(this, QStringLiteral("mnuHelp"), QStringLiteral("Справка"), QKeySequence(Qt::Key_F1));
    mnuAbout = ui::menuItem(this, QStringLiteral("mnuAbout"), QStringLiteral("О программе"));
    help->addAction(mnuHelp);
    help->addAction(mnuAbout);
    connect(mnuHelp, &QAction::triggered, this, [this] { ui::showHelp(m_paths.root, 2); });
    connect(mnuAbout, &QAction::triggered, this,
            [] { orlam::VAbout(QStringLiteral("edit# - ") + LangText(QStringLiteral("editor"))); });
}

void TForm1::buildToolBar()
{
    auto *bar = ui::named(new QToolBar(this), QStringLiteral("TB1"));
    bar->setMovable(false);
    bar->setIconSize(QSize(20, 20));
    addToolBar(bar);
    auto tool = [&](const QString &name, const QIcon &icon, const QString &hint) {
        auto *button = ui::named(new ui::ToolButton(bar), name);
        button->setIcon(icon);
        button->setToolTip(hint);
        button->setAutoRaise(true);
        bar->addWidget(button);
        return button;
    };
    // Takes the icon of the pane's btnIQ, so m_text must exist before buildToolBar is called.
    tbIQ = tool(QStringLiteral("tbIQ"), m_text->btnIQ->icon(), QStringLiteral("Импорт вопроса"));
    bar->addSeparator();
    // Uses the text of mnuHelp and mnuAbout as hints, so buildMenus must run first.
    tbHelp = tool(QStringLiteral("tbHelp"), style()->standardIcon(QStyle::SP_DialogHelpButton), mnuHelp->text());
    tbAbout =
        tool(QStringLiteral("tbAbout"), style()->standardIcon(QStyle::SP_MessageBoxInformation), mnuAbout->text());
    connect(tbIQ, &QToolButton::clicked, this, &TForm1::tbIQClick);
    // The buttons trigger the menu actions, so a tool button and its menu item always do the same
    // thing.
    connect(tbHelp, &QToolButton::clicked, mnuHelp, &QAction::trigger);
    connect(tbAbout, &QToolButton::clicked, mnuAbout, &QAction::trigger);
}

void TForm1::LLang()
{
    ui::Recaptioner r;
    r.windowCaption(this);
    r.owned(this, ui::Kind::MenuItem, ui::Part::Caption, ui::KeyForm::Name);
    // Tool buttons take their hints from the key of the menu item they share; tbIQ has no menu
    // item, so it is given its own key below.
    r.owned(this, ui::Kind::ToolButton, ui::Part::Hint, ui::KeyForm::MenuOfTool);
    r.owned(this, ui::Kind::SpeedButton, ui::Part::Caption, ui::KeyForm::Name);
    r.owned(this, ui::Kind::SpeedButton, ui::Part::Hint, ui::KeyForm::NameHint);
    r.owned(this, ui::Kind::Label, ui::Part::Caption, ui::KeyForm::Name);
    r.hint(tbIQ, QStringLiteral("Form1tbIQ"));
    m_text->LLang(r);
}

void TForm1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // m_shown keeps FormShow to the first show, not every later show after minimising or hiding.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TForm1::FormShow()
{
    LLang();
    m_text->showStartPage(m_paths.startPage());
    m_text->setPosition(4);
    m_text->fillFormatBoxes();
    // Marked saved so that loading the start page does not count as a change by the user.
    m_text->setUnsaved(false);
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    pnPrss->move((width() - pnPrss->width()) / 2, (height() - pnPrss->height()) / 2);
}

void TForm1::closeEvent(QCloseEvent *event)
{
    ui::guarded(
        this, [&] { removeFolder(QDir(m_paths.testsFolder()).filePath(QString::fromUtf16(kUnsavedResourceFolder))); });
    event->accept();
}

void TForm1::tbIQClick()
{
    // An empty path means the dialog was cancelled.
    const QString page = ui::openFileName(this, {}, QDir::homePath(), QStringLiteral("HTML-файлы (*.htm *.html)"));
    if (!page.isEmpty())
        ImportHtml(page);
}

ProgressSink TForm1::showProgress(const QString &caption)
{
    lblP1->setText(caption);
    PB1->setValue(0);
    pnPrss->raise();
    pnPrss->show();
    // Override cursors stack, so every showProgress must be matched by one hideProgress.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ProgressSink sink;
    // The window repaints but takes no clicks meanwhile.
    sink.pump = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    sink.bar = [this](int percent) { PB1->setValue(percent); };
    // The label reads the caption, a blank, then the percent text the import reports.
    sink.text = [this, caption](const QString &percent) { lblP1->setText(caption + u' ' + percent); };
    return sink;
}

void TForm1::hideProgress()
{
    QApplication::restoreOverrideCursor();
    PB1->setValue(0);
    pnPrss->hide();
}

void TForm1::ImportHtml(const QString &page)
{
    HtmlImport imported;
    const ProgressSink sink = showProgress(LangText(QStringLiteral("convhtml")));
    try {
        // importHtml is given the current counter and returns the advanced one in
        // imported.counter.
        imported = importHtml(page, m_paths.testsFolder(), m_resourceFolder, m_resourceCounter, sink);
    } catch (const UserError &e) {
        // hideProgress runs on both the failing and the succeeding path, so the wait cursor is
        // always restored.
        hideProgress();
        ui::error(this, e.message());
        return;
    }
    hideProgress();
    m_resourceCounter = imported.counter;
    m_text->setHtmlLines(imported.lines);
    m_text->txtEdit->clear();
    m_text->setExternal(true);
    ui::guarded(this, [&] {
        // Redraws the new lines in whichever mode the pane is already in.
        if (m_text->mode() == TextPane::Mode::Html)
            m_text->btnHTMLClick();
        else
            m_text->btnViewClick();
    });
    // The missing files are listed one per line under the message.
    if (!imported.missing.isEmpty())
        ui::information(this, {},
                        LangText(QStringLiteral("msgNoPictures"),
                                 QStringLiteral("Не найдены файлы, на которые ссылается страница:")) +
                            QStringLiteral("\n") + imported.missing.join(u'\n'));
}

} // namespace editor
