/*
 * Runs the journal's main window: it opens a topic of a class through TfrmOpen, lists that topic's
 * pupils, shows the selected pupil's result for each question with the percentage, and lets the
 * teacher set a mark, remove records, open the pupil's card, and export, print or analyse the
 * list. The loaded topic lives in m_loaded, and m_shownRow ties the results on screen to one of
 * its rows; every action that writes checks both, and clearResults resets m_shownRow whenever the
 * list is rebuilt. List items carry their row's index under kRowIndexRole, so the list's sorted
 * order maps back to m_loaded->rows. Widgets are placed by hand in FormResize through layoutMain,
 * which runs after each change of text or size.
 */
#include "journal/ui/mainwindow.h"

#include "journal/ui/analysiswindow.h"
#include "journal/ui/cardwindows.h"
#include "journal/ui/gradebookwindow.h"
#include "journal/core/layout.h"
#include "journal/ui/openwindow.h"
#include "journal/core/programwatch.h"
#include "journal/core/pupilcard.h"
#include "journal/core/report.h"
#include "journal/ui/reportprinter.h"
#include "journal/ui/testviewwindow.h"

#include "orlam/orlam.h"
#include "shared/config.h"
#include "shared/lang.h"
#include "shared/results.h"
#include "shared/testfile.h"
#include "shared/ui/controls.h"
#include "shared/ui/dialogs.h"
#include "shared/ui/drawplayer.h"
#include "shared/ui/help.h"
#include "shared/ui/llang.h"

#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QStyle>
#include <QToolBar>

#include <algorithm>
#include <numeric>

namespace journal {
namespace {

constexpr QSize kStartSize{800, 560};
// Each item keeps the index of its row in m_loaded->rows, or of its result, under this role,
// because the order on screen differs from the store's.
constexpr int kRowIndexRole = Qt::UserRole;
// A result row that tells what is missing rather than a question's result.
constexpr int kProblemRow = -1;
// The result column never gets narrower than this, however small the list.
constexpr int kNarrowestResult = 80;

// The ">>>" label is drawn in the first colour, and in the second while the pointer is over it
// (see eventFilter).
const QColor kLinkColour(Qt::blue);
const QColor kLinkHoverColour(Qt::white);

// The grid lines need a style sheet; with one, the selected row takes its colours from it too, or it
// is drawn white on white.
const QString kGridStyle = QStringLiteral("QTreeView::item { border-right: 1px solid #c0c0c0; "
                                          "border-bottom: 1px solid #c0c0c0; }"
                                          "QTreeView::item:selected { background: palette(highlight); "
                                          "color: palette(highlighted-text); }");

// A transparent 20 by 20 picture, the tool bar's icon size, for each drawn icon to paint on.
QPixmap toolPicture()
{
    QPixmap picture(20, 20);
    picture.fill(Qt::transparent);
    return picture;
}

// A printer with a blank sheet above and a printed sheet below, for quick print; coordinates
// ending in .5 put the 1-pixel lines on whole pixels.
QIcon printerIcon()
{
    QPixmap picture = toolPicture();
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(5.5, 1.5, 9, 6));
    p.setBrush(QColor(0x9a, 0xa4, 0xb0));
    p.drawRoundedRect(QRectF(1.5, 7.5, 17, 7), 1.5, 1.5);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(5.5, 11.5, 9, 7));
    p.setPen(QColor(0x50, 0x78, 0xc8));
    p.drawLine(QPointF(7, 14.5), QPointF(13, 14.5));
    p.drawLine(QPointF(7, 16.5), QPointF(11, 16.5));
    return QIcon(picture);
}

// Three bars of different heights: the analysis's chart.
QIcon chartIcon()
{
    QPixmap picture = toolPicture();
    QPainter p(&picture);
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1));
    p.drawLine(QPointF(1.5, 18.5), QPointF(18.5, 18.5));
    p.setBrush(QColor(0x50, 0x78, 0xc8));
    p.drawRect(QRectF(3.5, 9.5, 4, 9));
    p.setBrush(QColor(0x9a, 0xa4, 0xb0));
    p.drawRect(QRectF(8.5, 4.5, 4, 14));
    p.setBrush(QColor(0x50, 0x78, 0xc8));
    p.drawRect(QRectF(13.5, 12.5, 4, 6));
    return QIcon(picture);
}

// A ruled grid with a heading row: the gradebook.
QIcon gridIcon()
{
    QPixmap picture = toolPicture();
    QPainter p(&picture);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 2.5, 17, 15));
    p.fillRect(QRectF(2, 3, 16, 4), QColor(0x21, 0x73, 0x46));
    for (qreal y : {7.5, 12.5})
        p.drawLine(QPointF(1.5, y), QPointF(18.5, y));
    for (qreal x : {7.5, 13.5})
        p.drawLine(QPointF(x, 2.5), QPointF(x, 17.5));
    return QIcon(picture);
}

// A document of an office program: its letter on a page of its colour.
QIcon letterIcon(QChar letter, const QColor &colour)
{
    // The border is a darker shade of the page colour: darker(140) divides its brightness by 1.4.
    QPixmap picture = toolPicture();
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour.darker(140), 1));
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(1.5, 1.5, 17, 17), 2, 2);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(14);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(1, 1, 18, 18), Qt::AlignCenter, QString(letter));
    return QIcon(picture);
}

// A linear scan for the item holding this row index; nullptr when none does, for instance after
// the list was cleared.
QTreeWidgetItem *itemWithIndex(QTreeWidget *list, int index)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->data(0, kRowIndexRole).toInt() == index)
            return list->topLevelItem(i);
    return nullptr;
}

// A label draws its text in the palette's WindowText colour, so setting it recolours the label.
void setLinkColour(QLabel *link, const QColor &colour)
{
    QPalette p = link->palette();
    p.setColor(QPalette::WindowText, colour);
    link->setPalette(p);
}

} // namespace

// Empty is not 0%: paintEvent then draws the empty picture instead of a bar of zero length.
void PercentBar::setEmpty()
{
    m_empty = true;
    update();
}

// Leaves the empty state before setting the value, so the next paint draws the bar.
void PercentBar::showPercent(int percent)
{
    m_empty = false;
    setPercent(percent);
}

void PercentBar::paintEvent(QPaintEvent *event)
{
    if (!m_empty) {
        ResultBar::paintEvent(event);
        return;
    }
    QPainter painter(this);
    // The empty picture is drawn in the button colour, so it follows the current palette.
    draw::playDrawing(painter, emptyBar(draw::fromQColor(palette().color(QPalette::Button))));
}

TForm1::TForm1(const JournalPaths &paths, QWidget *parent) : QMainWindow(parent), m_paths(paths)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("База данных учеников (журнал)"));
    setMinimumSize(kMainMinimumSize);
    resize(kStartSize);
    // Centred on the primary screen's free area, but never above its top: a window taller than the
    // area starts at its top edge.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        move(available.center().x() - width() / 2, std::max(available.top(), available.center().y() - height() / 2));
    }

    auto *centre = ui::named(new QWidget(this), QStringLiteral("pnMain"));
    setCentralWidget(centre);
    // The menus are built before the tool bar, whose buttons trigger the menu actions passed to
    // them.
    buildMenus();
    buildToolBar();
    // The header and the lists get no layout; FormResize places them.
    buildHeader(centre);
    buildLists(centre);

    m_topicMenu = ui::named(new QMenu(this), QStringLiteral("mnuOT"));
    m_topicGroup = new QActionGroup(this);
    m_topicGroup->setExclusive(true);
    m_open = new TfrmOpen(m_paths.root, this);
    // The open window reports the class, date and topic the teacher picks, and loadTopic reads
    // them.
    connect(m_open, &TfrmOpen::topicChosen, this, &TForm1::loadTopic);
    m_view = new TfrmVT(testfile::testsFolder(m_paths.root), this);
    // A card keeps the main window waiting until it is closed.
    m_cardEditor = new TfrmEPC(m_paths.root, this);
    m_cardEditor->setWindowModality(Qt::WindowModal);
    m_cardViewer = new TfrmVCard(m_paths.root, this);
    m_cardViewer->setWindowModality(Qt::WindowModal);
    // The viewer's edit request goes straight to the editor with the same card context.
    connect(m_cardViewer, &TfrmVCard::editRequested, m_cardEditor, &TfrmEPC::editCard);
    m_analysis = new TfrmAnalysis(this);
    // A question picked in the analysis opens in the test viewer with the given answer.
    connect(m_analysis, &TfrmAnalysis::questionChosen, this,
            [this](const QString &testPath, int index, const QString &answer) {
                ui::guarded(this, [&] { m_view->showQuestion(testPath, index, answer); });
            });
    m_gradebook = new TfrmGradebook(m_paths.root, this);
    m_programs = new ProgramWatch(this);
    // When a program started for a report fails, the teacher is told where the report was saved,
    // with the program's output when it printed any.
    connect(m_programs, &ProgramWatch::failed, this, [this](const QString &file, const QString &output) {
        QString text = LangText(QStringLiteral("msgOpenFailed"),
                                QStringLiteral("Программа не смогла открыть отчёт. Отчёт сохранён в файле:")) +
                       u' ' + QDir::toNativeSeparators(file);
        if (!output.isEmpty())
            text += QStringLiteral("\n\n") + output;
        ui::information(this, {}, text);
    });

    // Starts with no pupil shown: no results, the mark box hidden and the bar empty.
    clearResults();
}

TForm1::~TForm1() = default;

void TForm1::buildMenus()
{
    // Each item is made with its name, which LLang uses as the key to re-caption it.
    QMenu *file = ui::barMenu(this, QStringLiteral("N1"), QStringLiteral("Файл"));
    mnuOpen = ui::menuItem(this, QStringLiteral("mnuOpen"), QStringLiteral("Открыть ..."),
                           QKeySequence(Qt::CTRL | Qt::Key_O));
    mnuprint = ui::menuItem(this, QStringLiteral("mnuprint"), QStringLiteral("Быстрая печать"));
    file->addActions({mnuOpen, mnuprint});

    QMenu *pupil = ui::barMenu(this, QStringLiteral("N2"), QStringLiteral("Ученик"));
    mnuDel = ui::menuItem(this, QStringLiteral("mnuDel"), QStringLiteral("Удалить"));
    // The two kinds of removal hang under "Удалить" as a submenu; the parent item has no handler
    // of its own.
    auto *removals = new QMenu(this);
    mnudonly = ui::menuItem(this, QStringLiteral("mnudonly"), QStringLiteral("Информацию из этого теста"));
    mnudall = ui::menuItem(this, QStringLiteral("mnudall"), QStringLiteral("Всю информацию об этом ученике"));
    removals->addActions({mnudonly, mnudall});
    mnuDel->setMenu(removals);
    mnuCard = ui::menuItem(this, QStringLiteral("mnuCard"), QStringLiteral("Карточка"));
    pupil->addActions({mnuDel, mnuCard});

    QMenu *analysis = ui::barMenu(this, QStringLiteral("N4"), QStringLiteral("Анализ"));
    mnuAnalysis = ui::menuItem(this, QStringLiteral("mnuAnalysis"), QStringLiteral("Анализ вопросов и оценок"));
    mnuGradebook = ui::menuItem(this, QStringLiteral("mnuGradebook"), QStringLiteral("Журнал класса"));
    mnuRepAnalysis = ui::menuItem(this, QStringLiteral("mnuRepAnalysis"), QStringLiteral("Анализ в отчётах"));
    // Checkable: while ticked, listReport adds the analysis to every report it makes.
    mnuRepAnalysis->setCheckable(true);
    analysis->addActions({mnuAnalysis, mnuGradebook});
    analysis->addSeparator();
    analysis->addAction(mnuRepAnalysis);
    connect(mnuAnalysis, &QAction::triggered, this, &TForm1::mnuAnalysisClick);
    connect(mnuGradebook, &QAction::triggered, this, &TForm1::mnuGradebookClick);

    QMenu *help = ui::barMenu(this, QStringLiteral("N3"), QStringLiteral("Помощь"));
    mnuHelp = ui::menuItem(this, QStringLiteral("mnuHelp"), QStringLiteral("Справка"), QKeySequence(Qt::Key_F1));
    mnuAbout = ui::menuItem(this, QStringLiteral("mnuAbout"), QStringLiteral("О программе"));
    help->addActions({mnuHelp, mnuAbout});

    connect(mnuprint, &QAction::triggered, this, &TForm1::mnuprintClick);

    connect(mnuOpen, &QAction::triggered, this, &TForm1::mnuOpenClick);
    connect(mnudonly, &QAction::triggered, this, &TForm1::mnudonlyClick);
    connect(mnudall, &QAction::triggered, this, &TForm1::mnudallClick);
    connect(mnuCard, &QAction::triggered, this, &TForm1::mnuCardClick);
    connect(mnuHelp, &QAction::triggered, this, &TForm1::mnuHelpClick);
    connect(mnuAbout, &QAction::triggered, this, &TForm1::mnuAboutClick);
}

void TForm1::buildToolBar()
{
    auto *bar = ui::named(new QToolBar(this), QStringLiteral("TB1"));
    bar->setMovable(false);
    bar->setIconSize(QSize(20, 20));
    addToolBar(bar);
    // Makes a named tool button; given a menu item, a click triggers that item, so button and menu
    // run one handler. Buttons made without one are connected separately below.
    auto tool = [&](const QString &name, const QString &hint, const QIcon &icon, ui::MenuItem *item) {
        auto *button = ui::named(new ui::ToolButton(bar), name);
        button->setIcon(icon);
        button->setToolTip(hint);
        button->setAutoRaise(true);
        bar->addWidget(button);
        if (item)
            connect(button, &QToolButton::clicked, item, &QAction::trigger);
        return button;
    };
    tbOpen = tool(QStringLiteral("tbOpen"), QStringLiteral("Открыть ..."),
                  style()->standardIcon(QStyle::SP_DialogOpenButton), mnuOpen);
    // Removing the whole class is offered only on the tool bar.
    tbDK = tool(QStringLiteral("tbDK"), QStringLiteral("Удалить класс"), style()->standardIcon(QStyle::SP_TrashIcon),
                nullptr);
    connect(tbDK, &QToolButton::clicked, this, &TForm1::tbDKClick);
    bar->addSeparator();
    tbprint = tool(QStringLiteral("tbprint"), QStringLiteral("Быстрая печать"), printerIcon(), mnuprint);
    tbeword = tool(QStringLiteral("tbeword"), QStringLiteral("Экспорт в MS Word"),
                   letterIcon(u'W', QColor(0x2b, 0x57, 0x9a)), nullptr);
    tbeexel = tool(QStringLiteral("tbeexel"), QStringLiteral("Экспорт в MS Excel"),
                   letterIcon(u'X', QColor(0x21, 0x73, 0x46)), nullptr);
    bar->addSeparator();
    tbHelp = tool(QStringLiteral("tbHelp"), QStringLiteral("Справка"),
                  style()->standardIcon(QStyle::SP_DialogHelpButton), mnuHelp);
    tbAbout = tool(QStringLiteral("tbAbout"), QStringLiteral("О программе"),
                   style()->standardIcon(QStyle::SP_MessageBoxInformation), mnuAbout);
    connect(tbeword, &QToolButton::clicked, this, &TForm1::tbewordClick);
    connect(tbeexel, &QToolButton::clicked, this, &TForm1::tbeexelClick);
    bar->addSeparator();
    tbAnalysis =
        tool(QStringLiteral("tbAnalysis"), QStringLiteral("Анализ вопросов и оценок"), chartIcon(), mnuAnalysis);
    tbGradebook = tool(QStringLiteral("tbGradebook"), QStringLiteral("Журнал класса"), gridIcon(), mnuGradebook);
    bar->addSeparator();

    cmbNote = ui::named(new QComboBox(bar), QStringLiteral("cmbNote"));
    cmbNote->setEditable(true);
    cmbNote->setInsertPolicy(QComboBox::NoInsert);
    cmbNote->setMinimumWidth(90);
    cmbNote->setToolTip(QStringLiteral("Оценка ученика"));
    // The marks come from the root configuration's mark count; when that cannot be read the error
    // is shown, the box stays without items and the window still opens.
    ui::guarded(this, [&] { cmbNote->addItems(markItems(config::RootConfig(m_paths.root).markCount())); });
    // A placeholder until a mark is picked or typed; LLang re-captions it.
    cmbNote->setEditText(QStringLiteral("Оценка"));
    // The action is kept so setMarkBoxShown can hide and show the box.
    m_markBoxAction = bar->addWidget(cmbNote);
    // A mark is written when the teacher commits it: an item chosen, Enter, or leaving the box after typing.
    connect(cmbNote, &QComboBox::activated, this, [this](int index) { cmbNoteClick(cmbNote->itemText(index)); });
    // m_markEdited records typing, so merely leaving the box writes nothing; cmbNoteClick clears
    // it, so one typed mark is written at most once even when several of these signals follow each
    // other.
    connect(cmbNote->lineEdit(), &QLineEdit::textEdited, this, [this] { m_markEdited = true; });
    connect(cmbNote->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (m_markEdited)
            cmbNoteClick(cmbNote->currentText());
    });
}

void TForm1::buildHeader(QWidget *centre)
{
    auto *panel = ui::named(new QFrame(centre), QStringLiteral("bxMsg"));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    bxMsg = panel;
    const QString captions[3] = {QStringLiteral("Класс:"), QStringLiteral("Число:"), QStringLiteral("Тема:")};
    // Pointers to the members, so the loop can set each of lKlass, lDate and lThema.
    QLabel **values[3] = {&lKlass, &lDate, &lThema};
    const QString valueNames[3] = {QStringLiteral("lKlass"), QStringLiteral("lDate"), QStringLiteral("lThema")};
    for (int line = 0; line < 3; ++line) {
        auto *caption = ui::named(new ui::Label(captions[line], bxMsg), QStringLiteral("Label%1").arg(line + 1));
        caption->move(kHeaderCaptionLeft, kHeaderLineTop[line]);
        // The values are the store's own texts, never re-captioned.
        QLabel *value = ui::named(new QLabel(bxMsg), valueNames[line]);
        // Class and topic names come from the pupils' registrations: shown as text, never as markup.
        value->setTextFormat(Qt::PlainText);
        QFont bold = value->font();
        bold.setBold(true);
        value->setFont(bold);
        value->move(kHeaderValueLeft, kHeaderLineTop[line]);
        *values[line] = value;
    }
    // Two sunken horizontal rules; FormResize gives them their place.
    for (QFrame **rule : {&TL1, &TL2}) {
        *rule = new QFrame(bxMsg);
        (*rule)->setFrameShape(QFrame::HLine);
        (*rule)->setFrameShadow(QFrame::Sunken);
    }
    TL1->setObjectName(QStringLiteral("TL1"));
    TL2->setObjectName(QStringLiteral("TL2"));

    lblOtherThm = ui::named(new ui::Label(QStringLiteral(">>>"), bxMsg), QStringLiteral("lblOtherThm"));
    QFont bold = lblOtherThm->font();
    bold.setBold(true);
    lblOtherThm->setFont(bold);
    lblOtherThm->setCursor(Qt::PointingHandCursor);
    setLinkColour(lblOtherThm, kLinkColour);
    // The label works as a link: hovering and clicks reach it through eventFilter.
    lblOtherThm->installEventFilter(this);
}

void TForm1::buildLists(QWidget *centre)
{
    lstPps = ui::named(new ui::ReportList(centre), QStringLiteral("lstPps"));
    lstPps->setColumnCount(4);
    lstPps->setHeaderLabels(
        {QStringLiteral("Фамилия"), QStringLiteral("Имя"), QStringLiteral("Вариант"), QStringLiteral("Оценка")});
    lstPps->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One selected row at most, so a selection always names a single pupil.
    lstPps->setSelectionMode(QAbstractItemView::SingleSelection);
    lstPps->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstPps->header()->setSectionsClickable(false);
    lstPps->setStyleSheet(kGridStyle);
    // The four columns fit the list at the window's least size.
    lstPps->setColumnWidth(0, 110);
    lstPps->setColumnWidth(1, 85);
    lstPps->setColumnWidth(2, 55);
    connect(lstPps, &QTreeWidget::itemSelectionChanged, this, &TForm1::lstPpsClick);

    bxRT = ui::named(new ui::GroupBox(QStringLiteral("Результаты теста:"), centre), QStringLiteral("bxRT"));
    txtRT = ui::named(new ui::ReportList(bxRT), QStringLiteral("txtRT"));
    txtRT->setColumnCount(2);
    txtRT->setHeaderLabels({QStringLiteral("Вопрос"), QStringLiteral("Результат")});
    txtRT->headerItem()->setTextAlignment(1, Qt::AlignCenter);
    txtRT->setColumnWidth(0, 85);
    txtRT->setColumnWidth(1, 196);
    txtRT->header()->setSectionsClickable(false);
    // The last column does not stretch; showResults sets the result column to the rest of the
    // width itself.
    txtRT->header()->setStretchLastSection(false);
    txtRT->setSelectionBehavior(QAbstractItemView::SelectRows);
    txtRT->setSelectionMode(QAbstractItemView::SingleSelection);
    txtRT->setEditTriggers(QAbstractItemView::NoEditTriggers);
    txtRT->setStyleSheet(kGridStyle);
    // A line saying what is missing may be longer than the two columns: it wraps.
    txtRT->setWordWrap(true);
    txtRT->setUniformRowHeights(false);
    // Courier New where it is installed, otherwise any typewriter face chosen through the style
    // hint.
    QFont courier(QStringLiteral("Courier New"));
    courier.setStyleHint(QFont::TypeWriter);
    courier.setPixelSize(13);
    txtRT->setFont(courier);
    // A double-click on a result opens that question in the test viewer.
    connect(txtRT, &QTreeWidget::itemDoubleClicked, this, &TForm1::txtRTDblClick);

    shPole = ui::named(new PercentBar(centre), QStringLiteral("shPole"));
    lblT = ui::named(new QLabel(centre), QStringLiteral("lblT"));
    lblF = ui::named(new QLabel(centre), QStringLiteral("lblF"));
}

// Re-captions this window's own widgets by kind and key, the headings of both lists, then each
// child window, and ends with FormResize, since new texts change the labels' widths.
void TForm1::LLang()
{
    ui::Recaptioner r;
    r.windowCaption(this);
    r.owned(this, ui::Kind::ToolButton, ui::Part::Hint, ui::KeyForm::MenuOfTool);
    r.owned(this, ui::Kind::BitmapButton, ui::Part::Caption, ui::KeyForm::Name);
    r.owned(this, ui::Kind::MenuItem, ui::Part::Caption, ui::KeyForm::Name);
    r.owned(this, ui::Kind::Label, ui::Part::Caption, ui::KeyForm::Name);
    r.columns(this, lstPps, 0, 3);
    r.columns(this, txtRT, 0, 1);
    r.caption(bxRT, QStringLiteral("Form1bxRT"));
    cmbNote->setEditText(r.text(QStringLiteral("Form1cmbNote"), cmbNote->currentText()));
    m_open->LLang(r);
    m_view->LLang(r);
    m_cardEditor->recaption(r);
    m_cardViewer->recaption(r);
    m_analysis->retranslate();
    m_gradebook->retranslate();
    FormResize();
}

void TForm1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The language is applied once, on the first showing, when every child window already exists.
    if (!m_shown) {
        m_shown = true;
        LLang();
    }
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TForm1::FormResize()
{
    // Labels are fitted to their text first, because layoutMain computes the places from their
    // sizes.
    for (QLabel *label : {lKlass, lDate, lThema, lblT, lblF, static_cast<QLabel *>(lblOtherThm)})
        label->adjustSize();
    // The header's ui::Label captions are fitted too; its plain QLabel values were fitted above.
    for (QObject *caption : bxMsg->children())
        if (auto *label = qobject_cast<ui::Label *>(caption))
            label->adjustSize();
    // Each widget then takes its rectangle from the one computed layout.
    const MainLayout l = layoutMain(centralWidget()->size(), lblOtherThm->size(), lblT->size(), lblF->size());
    bxMsg->setGeometry(l.bxMsg);
    TL1->setGeometry(l.TL1);
    TL2->setGeometry(l.TL2);
    lblOtherThm->setGeometry(l.lblOtherThm);
    lstPps->setGeometry(l.lstPps);
    bxRT->setGeometry(l.bxRT);
    txtRT->setGeometry(l.txtRT);
    shPole->setGeometry(l.shPole);
    lblT->setGeometry(l.lblT);
    lblF->setGeometry(l.lblF);
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    // Only the ">>>" label is watched; no event is consumed, as the base class's answer is
    // returned for all of them.
    if (watched == lblOtherThm) {
        switch (event->type()) {
        case QEvent::Enter:
            setLinkColour(lblOtherThm, kLinkHoverColour);
            break;
        case QEvent::Leave:
            setLinkColour(lblOtherThm, kLinkColour);
            break;
        case QEvent::MouseButtonRelease:
            // Only a left-button release opens the topic menu.
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
                lblOtherThmClick();
            break;
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::mnuOpenClick()
{
    ui::guarded(this, [&] {
        // The first request only shows the window.
        if (!m_open->isVisible()) {
            m_open->show();
            return;
        }
        // Asked for again while open: the store may have changed meanwhile.
        m_open->buildTree();
        m_open->raise();
        m_open->activateWindow();
    });
}

void TForm1::mnuHelpClick()
{
    ui::guarded(this, [&] { ui::showHelp(m_paths.root, 4); });
}

void TForm1::mnuAboutClick()
{
    ui::guarded(this, [] { orlam::VAbout(QStringLiteral("database# - База Данных")); });
}

void TForm1::loadTopic(const QString &klass, const QString &date, const QString &topic)
{
    ui::guarded(this, [&] {
        // The store is read before any label changes; when loading fails, guarded stops here and
        // the screen keeps the previous topic.
        m_loaded = journal::loadTopic(m_paths.root, klass, date, topic);
        lKlass->setText(klass);
        lDate->setText(date);
        lThema->setText(topic);
        showPupils();
        clearResults();
        fillTopicMenu();
        // The open window closes only when the topic loaded.
        m_open->close();
    });
}

void TForm1::showPupils()
{
    lstPps->clear();
    if (!m_loaded)
        return;
    QList<int> order(m_loaded->rows.size());
    std::iota(order.begin(), order.end(), 0);
    // The rows appear sorted by surname while m_loaded->rows keeps the store's order; stable_sort
    // keeps equal surnames in store order: rows [B, A, B] show as A(1), B(0), B(2) when
    // compareNames puts A first.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return compareNames(m_loaded->rows[a].surname, m_loaded->rows[b].surname) < 0;
    });
    for (int i : std::as_const(order)) {
        const PupilRow &row = m_loaded->rows[i];
        auto *item = new QTreeWidgetItem(lstPps, {row.surname, row.firstName, row.variant, row.mark});
        // The item remembers its row in the store, which every later action reads back.
        item->setData(0, kRowIndexRole, i);
    }
}

void TForm1::fillTopicMenu()
{
    m_topicMenu->clear();
    // Rebuilt from the loaded topic's list with the current topic checked; the exclusive group
    // keeps one item checked.
    for (const QString &topic : m_loaded->topicMenu) {
        // "&" would mark an access key: doubled, it shows as itself.
        QAction *item = m_topicMenu->addAction(nodePicture(2), QString(topic).replace(u'&', QStringLiteral("&&")));
        item->setData(topic);
        item->setCheckable(true);
        item->setChecked(topic == m_loaded->topic);
        m_topicGroup->addAction(item);
        // The topic is captured by value, so each handler keeps its own name after the loop.
        connect(item, &QAction::triggered, this, [this, topic] { topicChosen(topic); });
    }
}

void TForm1::lblOtherThmClick()
{
    // The menu opens at a point computed from the label's place in the header, mapped to the
    // screen.
    ui::guarded(this, [&] { m_topicMenu->popup(bxMsg->mapToGlobal(topicMenuPoint(lblOtherThm->geometry()))); });
}

void TForm1::topicChosen(const QString &topic)
{
    if (!m_loaded)
        return;
    ui::guarded(this, [&] {
        // switchTopic changes m_loaded in place to the chosen topic; of the header, only the topic
        // label is rewritten.
        switchTopic(*m_loaded, topic);
        lThema->setText(topic);
        showPupils();
        clearResults();
    });
}

void TForm1::clearResults()
{
    // The box may hold focus: what it hides must not be taken for a mark.
    m_shownRow = -1;
    m_markEdited = false;
    txtRT->clear();
    setMarkBoxShown(false);
    shPole->setEmpty();
    lblT->clear();
    lblF->clear();
    // Emptied labels change size, so the layout is redone.
    FormResize();
}

void TForm1::setMarkBoxShown(bool shown)
{
    m_markBoxAction->setVisible(shown);
}

std::optional<PupilRow> TForm1::shownPupil() const
{
    // A copy of the shown row, or nothing when no topic is loaded or m_shownRow is -1 or out of
    // range.
    if (!m_loaded || m_shownRow < 0 || m_shownRow >= m_loaded->rows.size())
        return std::nullopt;
    return m_loaded->rows[m_shownRow];
}

void TForm1::lstPpsClick()
{
    // value(0) gives nullptr when nothing is selected, for instance after the list was cleared.
    QTreeWidgetItem *item = lstPps->selectedItems().value(0);
    // Until the selected pupil's results are read, no mark may go to the pupil shown before.
    m_shownRow = -1;
    if (item && m_loaded) {
        const int index = item->data(0, kRowIndexRole).toInt();
        // A record that cannot be read leaves what was shown on screen.
        ui::guarded(this, [&] {
            // m_shownRow is set only after pupilResults returns; on failure it stays -1 and the
            // mark box hides.
            m_results = pupilResults(m_paths.root, *m_loaded, m_loaded->rows[index]);
            m_shownRow = index;
            showResults();
        });
    }
    // The mark box shows only while a pupil's results are on screen.
    setMarkBoxShown(m_shownRow >= 0);
}

void TForm1::showResults()
{
    txtRT->clear();
    // The result column takes the rest of the list's width, and a result longer than that wraps in a
    // row as high as it needs: "Правильный ответ отсутствует!" is read whole, not cut.
    const int resultWidth = std::max(kNarrowestResult, txtRT->viewport()->width() - txtRT->columnWidth(0));
    txtRT->setColumnWidth(1, resultWidth);
    const QFontMetrics metrics(txtRT->font());
    for (qsizetype i = 0; i < m_results.rows.size(); ++i) {
        auto *row = new QTreeWidgetItem(txtRT, {m_results.rows[i].question, m_results.rows[i].result});
        row->setTextAlignment(1, Qt::AlignCenter);
        row->setToolTip(1, m_results.rows[i].result);
        row->setData(0, kRowIndexRole, int(i));
        // The result measured wrapped to the column less 8 pixels of padding, in a box tall
        // enough; only a result that takes more than one line gets a taller row.
        const QRect needed =
            metrics.boundingRect(QRect(0, 0, resultWidth - 8, 1000), Qt::TextWordWrap, m_results.rows[i].result);
        if (needed.height() > metrics.height())
            row->setSizeHint(1, QSize(resultWidth, needed.height() + 4));
    }
    // Problem lines follow the results; they carry kProblemRow so a double-click ignores them,
    // span both columns, and cannot be selected, as they are only enabled.
    for (const QString &problem : m_results.problems) {
        auto *row = new QTreeWidgetItem(txtRT, {problem});
        row->setData(0, kRowIndexRole, kProblemRow);
        row->setFirstColumnSpanned(true);
        row->setFlags(Qt::ItemIsEnabled);
        // As high as the text needs over both columns: it says what the teacher is not shown.
        const int width = txtRT->columnWidth(0) + txtRT->columnWidth(1) - 8;
        const QRect needed =
            QFontMetrics(txtRT->font()).boundingRect(QRect(0, 0, width, 1000), Qt::TextWordWrap, problem);
        row->setSizeHint(0, QSize(width, needed.height() + 4));
        row->setForeground(0, QColor(0xa0, 0x00, 0x00));
        row->setToolTip(0, problem);
    }

    // The wrong share is the remainder: 73 gives "Правильно: 73%" and "Не правильно: 27%".
    const int p = m_results.percent;
    shPole->showPercent(p);
    lblT->setText(LangText(QStringLiteral("Form1lblT"), QStringLiteral("Правильно:")) + u' ' + QString::number(p) +
                  u'%');
    lblF->setText(LangText(QStringLiteral("Form1lblF"), QStringLiteral("Не правильно:")) + u' ' +
                  QString::number(100 - p) + u'%');
    // The new texts change the labels' widths, so the layout is redone.
    FormResize();
}

void TForm1::cmbNoteClick(const QString &text)
{
    // The flag is cleared first, so a mark that fails to write is not written again when the box
    // loses focus.
    m_markEdited = false;
    // No write without a topic, a pupil whose results are shown, and some text.
    if (!m_loaded || m_shownRow < 0 || text.isEmpty())
        return;
    ui::guarded(this, [&] {
        PupilRow &row = m_loaded->rows[m_shownRow];
        // The mark is checked, then written to the store (waiting up to m_lockWaitMs); the row and
        // its list cell change only after both succeed.
        checkMark(text);
        setMark(*m_loaded, row, text, m_results.entry, m_lockWaitMs);
        row.mark = text;
        // The item is found by its stored index, since the list is sorted differently from the
        // rows.
        if (QTreeWidgetItem *item = itemWithIndex(lstPps, m_shownRow))
            item->setText(3, text);
    });
}

void TForm1::txtRTDblClick(QTreeWidgetItem *item)
{
    if (!item)
        return;
    const int index = item->data(0, kRowIndexRole).toInt();
    // Problem rows (-1) and results with no answer record are ignored.
    if (index < 0 || index >= m_results.answerRecords.size())
        return;
    ui::guarded(this, [&] {
        const QString &record = m_results.answerRecords[index];
        const std::optional<results::AnswerCells> cells = results::splitAnswerRecord(record);
        // A record whose question number is not an integer is reported with its first ";" field,
        // and nothing opens.
        if (!cells) {
            ui::information(this, {},
                            LangText(QStringLiteral("msgnotnum"),
                                     QStringLiteral("Номер вопроса в записи ответа не является целым числом:")) +
                                u' ' + record.section(u';', 0, 0));
            return;
        }
        // The record counts questions from 1, the viewer from 0.
        m_view->showQuestion(m_results.testPath, cells->question - 1, cells->answer);
    });
}

} // namespace journal

namespace journal {

// Works from the list's selection, not from m_shownRow: -1 when nothing is selected, no topic is
// loaded or the stored index is out of range.
int TForm1::selectedRow() const
{
    const QTreeWidgetItem *item = lstPps->selectedItems().value(0);
    if (!item || !m_loaded)
        return -1;
    const int index = item->data(0, kRowIndexRole).toInt();
    return index >= 0 && index < m_loaded->rows.size() ? index : -1;
}

void TForm1::showRemoval(const QString &note)
{
    // After a removal the list is rebuilt and the results cleared; the note is shown only when not
    // empty.
    showPupils();
    clearResults();
    if (!note.isEmpty())
        ui::information(this, QStringLiteral("Removal ..."), note);
}

void TForm1::mnudonlyClick()
{
    const int index = selectedRow();
    if (index < 0)
        return;
    ui::guarded(this, [&] {
        const QString question = LangText(QStringLiteral("msgDelPplonly"),
                                          QStringLiteral("Вы действительно хотите удалить информацию об этом "
                                                         "ученике из этого теста")) +
                                 QStringLiteral("!?");
        if (!ui::askYesNo(this, QStringLiteral("Удаление ..."), question))
            return;
        // The row is copied before removal, so the message can still name the pupil.
        const PupilRow row = m_loaded->rows[index];
        // False when the pupil's record changed after the topic was loaded; nothing is removed and
        // the list is left as it was.
        if (!removeTest(*m_loaded, row)) {
            ui::information(this, QStringLiteral("Removal ..."),
                            LangText(QStringLiteral("msgDelChanged"),
                                     QStringLiteral("Запись ученика изменилась после загрузки темы, ничего не "
                                                    "удалено. Загрузите тему заново.")));
            return;
        }
        showRemoval(LangText(QStringLiteral("Pupil"), QStringLiteral("Информация об ученике ")) + u' ' + row.firstName +
                    u' ' + row.surname + u' ' +
                    LangText(QStringLiteral("msgCptDel"), QStringLiteral("успешно удалена!")));
    });
}

void TForm1::mnudallClick()
{
    const int index = selectedRow();
    if (index < 0)
        return;
    ui::guarded(this, [&] {
        const QString question =
            LangText(QStringLiteral("msgDelPpl"),
                     QStringLiteral("Вы действительно хотите удалить всю информацию об этом ученике")) +
            QStringLiteral("!?");
        if (!ui::askYesNo(this, QStringLiteral("Удаление ..."), question))
            return;
        const PupilRow row = m_loaded->rows[index];
        removePupil(*m_loaded, row); // a record that stays keeps its rows, and the teacher sees why
        showRemoval(LangText(QStringLiteral("Pupil"), QStringLiteral("Ученик")) + u' ' + row.firstName + u' ' +
                    row.surname + u' ' + LangText(QStringLiteral("msgCptDel"), QStringLiteral("успешно удалён!")));
    });
}

void TForm1::tbDKClick()
{
    if (!m_loaded || m_loaded->klass.isEmpty())
        return;
    const QString klass = m_loaded->klass;
    const QString question =
        LangText(QStringLiteral("msgDelClass"), QStringLiteral("Вы действительно хотите удалить")) + u' ' + klass +
        u' ' + LangText(QStringLiteral("class"), QStringLiteral("класс")) + u'?';
    // Asked before the guarded part, so a refusal changes nothing.
    if (!ui::askYesNo(this, QStringLiteral("Удаление ..."), question))
        return;
    ui::guarded(this, [&] {
        // Whatever the removal leaves, the window no longer shows the class.
        struct Clear
        {
            // The clean-up runs in a destructor, so the window is cleared both when
            // removeLoadedClass succeeds and when it throws out of the lambda.
            TForm1 *w;
            ~Clear()
            {
                w->m_loaded.reset();
                w->lKlass->clear();
                w->lDate->clear();
                w->lThema->clear();
                w->m_topicMenu->clear();
                w->showPupils();
                w->clearResults();
            }
        } clear{this};
        removeLoadedClass(m_paths.root, *m_loaded);
        ui::information(this, {},
                        LangText(QStringLiteral("msgOKDel"), QStringLiteral("Успешно удалена информация о")) + u' ' +
                            klass);
    });
}

void TForm1::mnuCardClick()
{
    const int index = selectedRow();
    if (index < 0)
        return;
    ui::guarded(this, [&] {
        const PupilRow &row = m_loaded->rows[index];
        // A pupil with a card sees it in the viewer; one without gets a new card straight in the
        // editor.
        if (std::optional<results::TPupil> card = readCard(*m_loaded, row))
            m_cardViewer->showCard({*m_loaded, row, *card});
        else
            m_cardEditor->editCard({*m_loaded, row, newCard(*m_loaded, row)});
    });
}

} // namespace journal

namespace journal {

std::optional<Report> TForm1::listReport()
{
    // Without a topic the teacher is told to load one and no report is made.
    if (!m_loaded) {
        ui::information(this, {},
                        LangText(QStringLiteral("msgNoTopic"),
                                 QStringLiteral("Сначала загрузите тему: \"Файл\" - \"Открыть ...\".")));
        return std::nullopt;
    }
    QList<PupilRow> rows;
    // The report takes the rows in the list's order on screen, sorted by surname, not the store's.
    for (int i = 0; i < lstPps->topLevelItemCount(); ++i) {
        const int index = lstPps->topLevelItem(i)->data(0, kRowIndexRole).toInt();
        if (index >= 0 && index < m_loaded->rows.size())
            rows.append(m_loaded->rows[index]);
    }
    Report report = makeReport(m_loaded->klass, m_loaded->date, m_loaded->topic, rows);
    if (mnuRepAnalysis->isChecked())
        addAnalysis(report, m_paths.root, *m_loaded);
    return report;
}

void TForm1::mnuAnalysisClick()
{
    if (!m_loaded) {
        ui::information(this, {},
                        LangText(QStringLiteral("msgNoTopic"),
                                 QStringLiteral("Сначала загрузите тему: \"Файл\" - \"Открыть ...\".")));
        return;
    }
    ui::guarded(this, [&] {
        // Only the low eight bits of the configured mark count are passed to the analysis.
        m_analysis->showAnalysis(
            analyseTopic(m_paths.root, *m_loaded, config::RootConfig(m_paths.root).markCount() & 0xFF));
    });
}

void TForm1::mnuGradebookClick()
{
    // With no topic loaded the empty name makes the gradebook show its first class.
    m_gradebook->showClass(m_loaded ? m_loaded->klass : QString());
}

void TForm1::tbewordClick()
{
    ui::guarded(this, [&] {
        const std::optional<Report> report = listReport();
        if (!report)
            return;
        // The report is saved as ODT first; when openReport cannot start a program the teacher
        // gets the saved path. m_programs goes along, and its failed signal is reported by the
        // handler set in the constructor.
        const QString path = saveReport(m_paths.root, *report, ReportFormat::Odt);
        if (!openReport(m_paths.root, path, ReportFormat::Odt, *m_programs))
            ui::information(this, {},
                            LangText(QStringLiteral("msgNoWord"),
                                     QStringLiteral("Текстовый редактор не запустился. Отчёт сохранён в файле:")) +
                                u' ' + QDir::toNativeSeparators(path));
    });
}

void TForm1::tbeexelClick()
{
    ui::guarded(this, [&] {
        const std::optional<Report> report = listReport();
        if (!report)
            return;
        // The same as for ODT, with a workbook.
        const QString path = saveReport(m_paths.root, *report, ReportFormat::Xlsx);
        if (!openReport(m_paths.root, path, ReportFormat::Xlsx, *m_programs))
            ui::information(this, {},
                            LangText(QStringLiteral("msgNoSheet"),
                                     QStringLiteral("Электронная таблица не запустилась. Таблица сохранена в файле:")) +
                                u' ' + QDir::toNativeSeparators(path));
    });
}

void TForm1::mnuprintClick()
{
    ui::guarded(this, [&] {
        const std::optional<Report> report = listReport();
        if (!report)
            return;
        // With a default printer the report prints at once at high resolution, with no print
        // dialog.
        if (hasDefaultPrinter()) {
            QPrinter printer(QPrinter::HighResolution);
            printReport(*report, printer);
            return;
        }
        const QString question =
            LangText(QStringLiteral("msgNoPrinter"), QStringLiteral("Принтер не найден. Сохранить отчёт в файл PDF?"));
        if (!ui::askYesNo(this, LangText(QStringLiteral("Form1mnuprint"), QStringLiteral("Быстрая печать")), question))
            return;
        // Without a printer the report can go to a PDF, opened by the desktop's program; if that
        // fails, its path is shown instead.
        const QString path = saveReport(m_paths.root, *report, ReportFormat::Pdf);
        if (!openWithDesktop(path))
            ui::information(this, {},
                            LangText(QStringLiteral("msgPdfSaved"), QStringLiteral("Отчёт сохранён в файле:")) + u' ' +
                                QDir::toNativeSeparators(path));
    });
}

} // namespace journal
