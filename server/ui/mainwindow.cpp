/*
 * Runs the server's main window. It builds the monitor list, the log, the settings panel, the
 * menus and the tool bar, then creates the TCP serving with itself as the monitor sink, so the
 * serving core reports pupils through addRow, connectionEnded, rowOf and setProgress. Rows live in
 * m_rows in the same order as lstMon's top-level items; each change goes through refreshRow to the
 * list and updateCompletion to the progress bar. LLang re-captions this window and, through the
 * registered callbacks, the other windows. The first show reads the view settings and the mark
 * scale; closing cuts unfinished pupils' connections and stops the listener.
 */
#include "server/ui/mainwindow.h"

#include "server/core/announce.h"
#include "server/core/listener.h"
#include "server/ui/loadedwindow.h"
#include "server/ui/markpage.h"
#include "server/ui/opentest.h"
#include "server/ui/reviewwindow.h"
#include "server/core/tcpserving.h"
#include "server/core/updates.h"
#include "server/ui/updatewindow.h"

#include "orlam/orlam.h"
#include "shared/lang.h"
#include "shared/safename.h"
#include "shared/ui/controls.h"
#include "shared/ui/dialogs.h"
#include "shared/ui/help.h"
#include "shared/ui/llang.h"

#include <QActionGroup>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QProgressBar>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace server {
namespace {

// A class journal: a blue book with a label and ruled lines, drawn at the tool bar's size.
QIcon journalIcon()
{
    // A 24 by 24 pixmap filled transparent, so only the book shows on the tool bar.
    QPixmap picture(24, 24);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor dark(0x1f, 0x4e, 0x8c);
    p.setPen(QPen(dark, 1));
    p.setBrush(QColor(0x3a, 0x7b, 0xd5));
    // The half-pixel offsets put the one-pixel outline on whole pixels while antialiasing is on.
    p.drawRoundedRect(QRectF(4.5, 2.5, 15, 19), 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9, 5, 8, 3));
    p.setPen(QPen(QColor(0xe8, 0xf0, 0xfb), 1));
    for (const qreal y : {11.5, 14.5, 17.5})
        p.drawLine(QPointF(9, y), QPointF(17, y));
    p.setPen(QPen(dark, 2));
    // The thick dark line along the left edge is the book's spine, drawn last so it lies over the
    // cover.
    p.drawLine(QPointF(7, 3), QPointF(7, 21));
    return QIcon(picture);
}

} // namespace
namespace {

// Window heights with and without the log list, 48 pixels apart; applyLogShown switches between
// them.
constexpr int kHeightWithLog = 506;
constexpr int kHeightWithoutLog = 458;
constexpr int kWidth = 780;

QString builtInCaption()
{
    return QStringLiteral("Центр управления тестированием");
}

QString beginText()
{
    return LangText(QStringLiteral("Form1lblBegin"), QStringLiteral("Тестирование выполнено на"));
}

} // namespace

TForm1::TForm1(const QString &root, QWidget *parent)
    : QMainWindow(parent), m_root(root), m_config(root), m_listener(new Listener(this))
{
    setObjectName(QStringLiteral("Form1"));
    // The date is taken once, at start, and used both in the title and as the serving record date,
    // so a lesson running past midnight keeps it.
    m_recordDate = QDate::currentDate().toString(QStringLiteral("dd.MM.yy"));
    m_caption = builtInCaption();
    setWindowTitle(m_caption + QStringLiteral(" - ") + m_recordDate);
    // Russian defaults until LLang sets the texts of the language in use on the first show.
    m_doneText = QStringLiteral("Выполнено");
    m_questionWord = QStringLiteral("Вопрос");
    m_scale = MarkScale::defaultScale();
    // The number of questions for a variant, 0 when no loaded test has it; the overall completion
    // uses it.
    m_questionCount = [this](const QString &variant) {
        const LoadedTest *test = m_tests.forVariant(variant);
        return test ? test->questionCount : 0;
    };

    buildCentre();
    m_openTest = new TfrmOpenT(
        m_root, m_tests, [this] { return m_scale; }, [this](const QString &line) { log(line); }, this);
    m_llt = new TfrmLLT(
        m_tests, [this](const QString &line) { log(line); }, this);
    // A test loaded in the open-test window appears in the loaded-tests list at once.
    connect(m_openTest, &TfrmOpenT::testLoaded, m_llt, &TfrmLLT::refresh);
    connect(m_llt, &TfrmLLT::hint, lblHelp, &QLabel::setText);
    // Registered so each language switch also re-captions the loaded-tests window, the open-test
    // window and every review window that is a direct child of this one.
    addRecaptioner([this](ui::Recaptioner &r) {
        m_llt->LLang(r);
        m_openTest->LLang(r);
        for (TfrmResult *review : findChildren<TfrmResult *>(Qt::FindDirectChildrenOnly))
            review->LLang(r);
    });
    buildMenus();
    buildToolBar();
    buildLanguageMenu();
    resize(kWidth, kHeightWithLog);

    // The environment gets what this window owns; TcpServing then sets the send, close, unread,
    // clock and filing parts itself.
    ServingEnvironment env;
    env.root = m_root;
    env.recordDate = m_recordDate;
    env.tests = &m_tests;
    env.monitor = this;
    env.scale = [this] { return m_scale; };
    env.log = [this](const QString &line) { log(line); };
    // The slot count set here is kept for the status bar's serving figure.
    readServingLimits(env, m_config);
    m_servingSlots = env.servingSlots;
    m_serving = new TcpServing(m_listener->socket(), std::move(env), this);
    // Closing a pupil's connection from the monitor goes through TcpServing::close, which defers
    // the end to the event loop.
    m_closeConnection = [this](quint64 connection) { m_serving->close(connection); };

    log(LangText(QStringLiteral("LogBeg"), QStringLiteral("Лог событий:")));
    // 1001 is put in first so the field holds a port even when reading the stored one fails in the
    // guarded call below.
    txtPort->setText(QString::number(1001));
    ui::guarded(this, [&] { txtPort->setText(QString::number(m_config.serverPort())); });
    // The server opens on whatever port the field now holds.
    openServer();
    announceIfWanted(
        m_config, *m_listener, m_tests, [this](const QString &line) { log(line); }, this);
    ui::guarded(this, [&] {
        // An update installed by an earlier run is folded in at start, and only success is
        // reported.
        if (foldInstalledUpdate(m_root))
            ui::information(this, {},
                            LangText(QStringLiteral("msgUpdOK"), QStringLiteral("Обновление произведено успешно!")));
    });
}

TForm1::~TForm1()
{
    // The serving core refers to the listener, the loaded tests and this monitor: it goes first.
    delete m_serving;
}

void TForm1::buildCentre()
{
    auto *centre = new QWidget(this);
    centre->setObjectName(QStringLiteral("pnMain"));
    auto *layout = new QVBoxLayout(centre);
    layout->setContentsMargins(4, 4, 4, 4);

    // The headers follow the order of MonitorRow::columns, which refreshRow writes by index.
    lstMon = ui::named(new ui::ReportList(centre), QStringLiteral("lstMon"));
    lstMon->setHeaderLabels({QStringLiteral("Имя"), QStringLiteral("Фамилия"), QStringLiteral("Вариант"),
                             QStringLiteral("Класс"), QStringLiteral("Выполнено"), QStringLiteral("Тема теста"),
                             QStringLiteral("IP-адресс")});
    lstMon->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstMon->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstMon->setContextMenuPolicy(Qt::CustomContextMenu);
    lstMon->header()->setStretchLastSection(true);

    popMon = new QMenu(this);
    popMon->addAction(ui::menuItem(this, QStringLiteral("mnuClAll"), QStringLiteral("Очистить список")));
    popMon->addAction(ui::menuItem(this, QStringLiteral("mnuClUs"), QStringLiteral("Удалить выделенного ученика")));
    connect(findChild<QAction *>(QStringLiteral("mnuClAll")), &QAction::triggered, this, &TForm1::btnclearClick);
    connect(findChild<QAction *>(QStringLiteral("mnuClUs")), &QAction::triggered, this, &TForm1::mnuClUsClick);
    // The pop-up opens only over a selected row, so its items are not offered with nothing
    // selected.
    connect(lstMon, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        if (lstMon->currentItem() && lstMon->currentItem()->isSelected())
            popMon->popup(lstMon->viewport()->mapToGlobal(at));
    });

    btnclear = ui::named(new ui::SpeedButton(centre), QStringLiteral("btnclear"));
    btnclear->setText(QStringLiteral("Очистить список"));
    btnclear->setToolTip(QStringLiteral("Очистить список"));
    btnclear->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
    connect(btnclear, &QToolButton::clicked, this, &TForm1::btnclearClick);

    txtLog = ui::named(new QListWidget(centre), QStringLiteral("txtLog"));
    txtLog->setMaximumHeight(110);

    // The settings panel takes the monitor's place while it is open.
    pnOpt = ui::named(new QWidget(centre), QStringLiteral("pnOpt"));
    auto *opt = new QVBoxLayout(pnOpt);
    auto *pageButtons = new QHBoxLayout;
    auto *btnSrv = ui::named(new ui::SpeedButton(pnOpt), QStringLiteral("btnSrv"));
    btnSrv->setText(QStringLiteral("Сервер"));
    btnSrv->setToolTip(QStringLiteral("Сервер"));
    auto *btnMark = ui::named(new ui::SpeedButton(pnOpt), QStringLiteral("btnMark"));
    btnMark->setText(QStringLiteral("Оценка"));
    btnMark->setToolTip(QStringLiteral("Оценка"));
    pageButtons->addWidget(btnSrv);
    pageButtons->addWidget(btnMark);
    pageButtons->addStretch();
    opt->addLayout(pageButtons);
    pnPages = new QStackedWidget(pnOpt);
    auto *serverPage = new QWidget(pnPages);
    auto *serverLayout = new QHBoxLayout(serverPage);
    lblPort = ui::named(new QLabel(QStringLiteral("Порт:"), serverPage), QStringLiteral("lblPort"));
    txtPort = ui::named(new QLineEdit(serverPage), QStringLiteral("txtPort"));
    txtPort->setValidator(new QIntValidator(1, 65535, txtPort));
    txtPort->setMaximumWidth(90);
    serverLayout->addWidget(lblPort);
    serverLayout->addWidget(txtPort);
    serverLayout->addStretch();
    pnBall = new MarkScalePage(pnPages);
    connect(pnBall, &MarkScalePage::helpRequested, this, [this] { ui::showHelp(m_root, 7); });
    pnPages->addWidget(serverPage);
    pnPages->addWidget(pnBall);
    opt->addWidget(pnPages, 1);
    auto *okCancel = new QHBoxLayout;
    auto *btnOK = ui::named(new ui::BitmapButton(QStringLiteral("OK"), pnOpt), QStringLiteral("btnOK"));
    btnOK->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    auto *btnCancel = ui::named(new ui::BitmapButton(QStringLiteral("Отмена"), pnOpt), QStringLiteral("btnCancel"));
    btnCancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    okCancel->addStretch();
    okCancel->addWidget(btnOK);
    okCancel->addWidget(btnCancel);
    opt->addLayout(okCancel);
    pnOpt->hide();
    // The button of the page shown stays pressed.
    auto *pages = new QButtonGroup(pnOpt);
    for (auto *button : {btnSrv, btnMark}) {
        button->setCheckable(true);
        pages->addButton(button);
    }
    btnSrv->setChecked(true);
    connect(btnSrv, &QToolButton::clicked, this, [this] { pnPages->setCurrentIndex(0); });
    connect(btnMark, &QToolButton::clicked, this, [this] { pnPages->setCurrentIndex(1); });
    connect(btnOK, &QPushButton::clicked, this, &TForm1::btnOKClick);
    // Cancel only swaps the panels back. Nothing typed is stored, and mnuParamClick reloads the
    // fields the next time the panel opens.
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        pnOpt->hide();
        lstMon->show();
    });

    // The monitor and the settings panel share the same place and stretch; only one of them is
    // visible at a time.
    layout->addWidget(lstMon, 1);
    layout->addWidget(pnOpt, 1);
    auto *clearRow = new QHBoxLayout;
    clearRow->addStretch();
    clearRow->addWidget(btnclear);
    layout->addLayout(clearRow);
    layout->addWidget(txtLog);
    setCentralWidget(centre);

    lblHelp =
        ui::named(new ui::Label(QStringLiteral("Здесь вы можете видеть подсказки"), this), QStringLiteral("lblHelp"));
    lblBegin = ui::named(new ui::Label(QStringLiteral("Тестирование выполнено на"), this), QStringLiteral("lblBegin"));
    // Its text is built from two language texts and the counts, not re-captioned as a whole.
    lblServing = ui::named(new QLabel(this), QStringLiteral("lblServing"));
    PB1 = ui::named(new QProgressBar(this), QStringLiteral("PB1"));
    PB1->setRange(0, 100);
    PB1->setValue(0);
    PB1->setMaximumWidth(160);
    // The hint line takes the spare width, while the serving counts, the completion text and the
    // progress bar stay at the right.
    statusBar()->addWidget(lblHelp, 1);
    statusBar()->addPermanentWidget(lblServing);
    statusBar()->addPermanentWidget(lblBegin);
    statusBar()->addPermanentWidget(PB1);
    statusBar()->setSizeGripEnabled(false);

    // The hint keys are looked up on each Enter, so the hints follow the current language without
    // being re-captioned.
    hintOn(centre, QStringLiteral("Form1lblHelp"), QStringLiteral("Здесь вы можете видеть подсказки"));
    hintOn(lblHelp, QStringLiteral("Form1lblHelp"), QStringLiteral("Здесь вы можете видеть подсказки"));
    hintOn(lstMon->viewport(), QStringLiteral("HintList"),
           QStringLiteral("Здесь отображаются ученики выполняющие тест"));
    hintOn(txtLog->viewport(), QStringLiteral("HintLog"), QStringLiteral("Все действия записываются сюда"));
    hintOn(lblBegin, QStringLiteral("HintBegin"), QStringLiteral("Поцент выполнения тестирования всеми учениками"));
    hintOn(PB1, QStringLiteral("HintBegin"), QStringLiteral("Поцент выполнения тестирования всеми учениками"));
    hintOn(btnclear, QStringLiteral("Form1btnclear"), QStringLiteral("Очистить список"));
}

void TForm1::buildMenus()
{

    // Items are created under object names, and LLang later re-captions the menu items by those
    // names.
    QMenu *file = ui::barMenu(this, QStringLiteral("mnuFile"), QStringLiteral("Файл"));
    auto *mnuLT = ui::menuItem(this, QStringLiteral("mnuLT"), QStringLiteral("Загрузить ..."),
                               QKeySequence(Qt::CTRL | Qt::Key_L));
    auto *mnuET = ui::menuItem(this, QStringLiteral("mnuET"), QStringLiteral("Редактор тестов"),
                               QKeySequence(Qt::CTRL | Qt::Key_E));
    auto *mnuDB =
        ui::menuItem(this, QStringLiteral("mnuDB"), QStringLiteral("База данных"), QKeySequence(Qt::CTRL | Qt::Key_B));
    auto *mnuExit = ui::menuItem(this, QStringLiteral("mnuExit"), QStringLiteral("Выход"));
    file->addAction(mnuLT);
    file->addSeparator();
    file->addAction(mnuET);
    file->addAction(mnuDB);
    file->addSeparator();
    file->addAction(mnuExit);
    connect(mnuLT, &QAction::triggered, this, &TForm1::mnuLTClick);
    connect(mnuET, &QAction::triggered, this, &TForm1::mnuETClick);
    connect(mnuDB, &QAction::triggered, this, &TForm1::mnuDBClick);
    // Exit closes the window the usual way, so closeEvent still runs and cuts the connections.
    connect(mnuExit, &QAction::triggered, this, &QWidget::close);

    QMenu *view = ui::barMenu(this, QStringLiteral("mnuView"), QStringLiteral("Вид"));
    mnuLog = ui::menuItem(this, QStringLiteral("mnuLog"), QStringLiteral("Лог событий"));
    mnuLLT = ui::menuItem(this, QStringLiteral("mnuLLT"), QStringLiteral("Список загруженных тестов"));
    // Both view items are checkable; the checked state is what their handlers receive and what is
    // stored in the settings.
    mnuLog->setCheckable(true);
    mnuLLT->setCheckable(true);
    view->addAction(mnuLog);
    view->addAction(mnuLLT);
    connect(mnuLog, &QAction::triggered, this, &TForm1::mnuLogClick);
    connect(mnuLLT, &QAction::triggered, this, &TForm1::mnuLLTClick);

    QMenu *service = ui::barMenu(this, QStringLiteral("mnuService"), QStringLiteral("Сервис"));
    mnuLangMenu = new QMenu(this);
    auto *mnuLang = ui::menuItem(this, QStringLiteral("mnuLang"), QStringLiteral("Язык"));
    mnuLang->setMenu(mnuLangMenu);
    service->addAction(mnuLang);
    auto *mnuParam =
        ui::menuItem(this, QStringLiteral("mnuParam"), QStringLiteral("Настройки"), QKeySequence(Qt::CTRL | Qt::Key_N));
    service->addAction(mnuParam);
    connect(mnuParam, &QAction::triggered, this, &TForm1::mnuParamClick);
    auto *mnuupd = ui::menuItem(this, QStringLiteral("mnuupd"), QStringLiteral("Проверить обновление"));
    service->addAction(mnuupd);
    // The update window is created once and opened again each time the item is chosen.
    auto *frmUpd = new TfrmUpd(m_root, this);
    connect(mnuupd, &QAction::triggered, frmUpd, &QDialog::open);

    QMenu *help = ui::barMenu(this, QStringLiteral("mnuQuestion"), QStringLiteral("Помощь"));
    auto *mnuHelp = ui::menuItem(this, QStringLiteral("mnuHelp"), QStringLiteral("Справка"), QKeySequence(Qt::Key_F1));
    auto *mnuAbout = ui::menuItem(this, QStringLiteral("mnuAbout"), QStringLiteral("О программе"));
    help->addAction(mnuHelp);
    help->addAction(mnuAbout);
    connect(mnuHelp, &QAction::triggered, this, &TForm1::mnuHelpClick);
    connect(mnuAbout, &QAction::triggered, this, &TForm1::mnuAboutClick);
}

void TForm1::buildToolBar()
{
    auto *bar = addToolBar(QStringLiteral("tools"));
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setMovable(false);
    // Each tool button gets an icon from the style, a tooltip, and a hint line text under its own
    // key.
    auto add = [&](const QString &name, QStyle::StandardPixmap icon, const QString &hint, const QString &hintKey,
                   const QString &hintText) {
        auto *button = ui::named(new ui::ToolButton(bar), name);
        button->setIcon(style()->standardIcon(icon));
        button->setToolTip(hint);
        button->setAutoRaise(true);
        bar->addWidget(button);
        hintOn(button, hintKey, hintText);
        return button;
    };
    auto *tbLT = add(QStringLiteral("tbLT"), QStyle::SP_DialogOpenButton, QStringLiteral("Загрузить тест"),
                     QStringLiteral("HintLoadTest"), QStringLiteral("Загрузить тест для его выполнения учениками"));
    connect(tbLT, &QToolButton::clicked, this, &TForm1::mnuLTClick);
    auto *tbSR =
        add(QStringLiteral("tbSR"), QStyle::SP_FileDialogDetailedView, QStringLiteral("Результаты ученика"),
            QStringLiteral("HintResView"), QStringLiteral("Посмотреть результаты ученика, выделенного в списке"));
    connect(tbSR, &QToolButton::clicked, this, &TForm1::tbSRClick);
    bar->addSeparator();
    auto *tbET =
        add(QStringLiteral("tbET"), QStyle::SP_FileDialogContentsView, QStringLiteral("Запустить \"Редактор тестов\""),
            QStringLiteral("Form1tbET"), QStringLiteral("Запустить \"Редактор тестов\""));
    auto *tbDB = add(QStringLiteral("tbDB"), QStyle::SP_DriveHDIcon, QStringLiteral("Запустить \"Базу данных\""),
                     QStringLiteral("Form1tbDB"), QStringLiteral("Запустить \"Базу данных\""));
    // The style's grey drive reads as a disabled button: the journal gets a book of its own.
    tbDB->setIcon(journalIcon());
    bar->addSeparator();
    auto *tbHelp = add(QStringLiteral("tbHelp"), QStyle::SP_DialogHelpButton, QStringLiteral("Справка"),
                       QStringLiteral("HintHelp"), QStringLiteral("Справка!"));
    auto *tbAbout = add(QStringLiteral("tbAbout"), QStyle::SP_MessageBoxInformation, QStringLiteral("О программе"),
                        QStringLiteral("HintAbout"), QStringLiteral("О программе...  :)"));
    connect(tbET, &QToolButton::clicked, this, &TForm1::mnuETClick);
    connect(tbDB, &QToolButton::clicked, this, &TForm1::mnuDBClick);
    connect(tbHelp, &QToolButton::clicked, this, &TForm1::mnuHelpClick);
    connect(tbAbout, &QToolButton::clicked, this, &TForm1::mnuAboutClick);
}

void TForm1::buildLanguageMenu()
{
    // Exclusive, so checking one language unchecks the rest.
    m_languages = new QActionGroup(this);
    m_languages->setExclusive(true);
    for (const QString &name : lang::availableLanguages(m_root)) {
        // Language items carry their own names and are never re-captioned.
        QAction *item = mnuLangMenu->addAction(name);
        item->setCheckable(true);
        item->setChecked(name == lang::currentLanguage());
        m_languages->addAction(item);
        connect(item, &QAction::triggered, this, [this, name] { languageChosen(name); });
    }
}

// Records the key and fallback text for the widget and filters its events; a widget given twice
// keeps the later hint, as the hash entry is replaced.
void TForm1::hintOn(QWidget *widget, const QString &key, const QString &defaultText)
{
    m_hints.insert(widget, {key, defaultText});
    widget->installEventFilter(this);
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Enter) {
        const auto hint = m_hints.constFind(watched);
        if (hint != m_hints.constEnd())
            lblHelp->setText(LangText(hint->first, hint->second));
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::log(const QString &line)
{
    // Lines can carry text that came over the network, such as pupils' names, so each is made
    // printable before it is shown.
    txtLog->addItem(safename::printable(line));
    // The newest line is selected and scrolled to, so the log follows the latest event.
    txtLog->setCurrentRow(txtLog->count() - 1);
    txtLog->scrollToBottom();
}

void TForm1::openServer()
{
    bool ok = false;
    // A text that is not a number, such as an empty field, skips the open and logs the error line.
    const int port = txtPort->text().toInt(&ok);
    if (ok && m_listener->open(quint16(port)))
        log(openedLogLine(quint16(port)));
    else
        log(LangText(QStringLiteral("ErrorOpenServer"),
                     QStringLiteral("Ошибка сервера -> открыть сервер невозможно, перезапустите программу!")));
}

// Only the first show does the work: captions, the view settings and the mark scale are read then,
// once the window exists, not in the constructor.
void TForm1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_firstShow)
        return;
    m_firstShow = false;
    LLang();
    // Stays true if reading the settings fails inside the guarded call, so the loaded-tests window
    // is shown by default.
    bool lltShown = true;
    ui::guarded(this, [&] {
        const bool logShown = m_config.showLog();
        lltShown = m_config.showLoadedTests();
        mnuLog->setChecked(logShown);
        mnuLLT->setChecked(lltShown);
        applyLogShown(logShown);
    });
    showLoadedTests(lltShown);
    QString scaleError;
    // A scale that cannot be read falls back to the default, and the reason is shown.
    m_scale = MarkScale::readOrDefault(m_config, scaleError);
    if (!scaleError.isEmpty())
        ui::error(this, scaleError);
}

// Centred on the screen, counting the loaded-tests window and its 5-pixel gap when it is shown.
void TForm1::centre()
{
    const QScreen *screen = this->screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // A 780-pixel frame and a 300-pixel loaded-tests frame count as 780 + 5 + 300 = 1085, so the
    // main window starts 542 pixels left of the screen's centre.
    const int width = frameGeometry().width() + (m_llt->isVisible() ? 5 + m_llt->frameGeometry().width() : 0);
    // Down from the top as well, so a window manager's title bar stays on the screen.
    move(available.center().x() - width / 2,
         std::max(available.top(), available.center().y() - frameGeometry().height() / 2));
    // Docked after the move, so the loaded-tests window sits in the space the width above left for
    // it.
    m_llt->dockTo(this);
}

void TForm1::showLoadedTests(bool shown)
{
    m_llt->setVisible(shown);
    centre();
}

// Each move and resize of the main window takes the loaded-tests window along, when it is shown.
void TForm1::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    if (m_llt && m_llt->isVisible())
        m_llt->dockTo(this);
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    if (m_llt && m_llt->isVisible())
        m_llt->dockTo(this);
}

void TForm1::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Re-docks when the main window becomes active, which brings a loaded-tests window that was
    // dragged away back beside it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_llt && m_llt->isVisible())
        m_llt->dockTo(this);
}

void TForm1::mnuLTClick()
{
    m_openTest->open();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // Set first, so clearMonitor neither asks nor logs while the window closes.
    m_closing = true;
    // Unfinished pupils' connections are closed before the listener stops.
    clearMonitor(false);
    m_listener->close();
    QMainWindow::closeEvent(event);
}

void TForm1::LLang()
{
    ui::Recaptioner r;
    // With the built-in texts the caption goes back to the built-in one; otherwise the caption in
    // use is the fallback when the language has no text for it.
    m_caption = r.text(objectName(), r.builtInTexts() ? builtInCaption() : m_caption);
    setWindowTitle(m_caption + QStringLiteral(" - ") + m_recordDate);
    // The old done text is kept to tell whether finished rows must be rewritten.
    const QString oldDone = m_doneText;
    m_doneText = r.text(QStringLiteral("Complit"), QStringLiteral("Выполнено"));
    m_questionWord = r.text(QStringLiteral("Question"), QStringLiteral("Вопрос"));
    r.owned(this, ui::Kind::SpeedButton, ui::Part::Caption, ui::KeyForm::Name);
    r.owned(this, ui::Kind::SpeedButton, ui::Part::Hint, ui::KeyForm::Name);
    r.owned(this, ui::Kind::BitmapButton, ui::Part::Caption, ui::KeyForm::Name);
    r.owned(this, ui::Kind::Label, ui::Part::Caption, ui::KeyForm::Name);
    r.owned(this, ui::Kind::MenuItem, ui::Part::Caption, ui::KeyForm::Name);
    r.owned(this, ui::Kind::ToolButton, ui::Part::Hint, ui::KeyForm::Name);
    r.caption(findChild<QObject *>(QStringLiteral("chksball")), QStringLiteral("Form1chksball"));
    // Column headers are re-captioned for all kMonitorColumns columns.
    r.columns(this, lstMon, 0, kMonitorColumns - 1);
    r.caption(lblPort, QStringLiteral("Port"));
    // The other windows are re-captioned in the same pass.
    for (const auto &recaption : m_otherWindows)
        recaption(r);
    // Finished pupils show the done text of the language now in use.
    if (oldDone != m_doneText)
        for (int i = 0; i < m_rows.size(); ++i)
            if (m_rows[i].done)
                refreshRow(i);
    // Completion is recomputed so lblBegin gets the new language's words.
    if (!m_rows.isEmpty())
        updateCompletion();
    // The serving label is rebuilt from the last counts with the new texts.
    servingChanged(m_servingNow, m_queuedNow);
}

void TForm1::languageChosen(const QString &name)
{
    ui::guarded(this, [&] {
        lang::switchLanguage(
            name, [this](const QString &n) { m_config.setLanguage(n); }, [this] { LLang(); });
    });
    // The checks follow the language in use after the switch, which is not the clicked one if the
    // switch did not happen.
    for (QAction *item : m_languages->actions())
        item->setChecked(item->text() == lang::currentLanguage());
}

void TForm1::addRow(const MonitorRow &row)
{
    // placeRow gives the row's index and whether it is new. A new row is appended, and only then
    // does lstMon get an item, keeping items and m_rows in the same order.
    const auto [index, added] = placeRow(m_rows, row);
    if (added)
        lstMon->addTopLevelItem(new QTreeWidgetItem(row.columns()));
    refreshRow(int(index));
    updateCompletion();
}

void TForm1::connectionEnded(quint64 connection)
{
    // A negative index means no row holds the connection, and nothing is redrawn.
    if (const qsizetype i = markDisconnected(m_rows, connection); i >= 0)
        refreshRow(int(i));
}

std::optional<MonitorRow> TForm1::rowOf(quint64 connection) const
{
    return server::rowOf(m_rows, connection);
}

void TForm1::setProgress(quint64 connection, const QString &progress, bool done)
{
    if (const qsizetype i = setRowProgress(m_rows, connection, progress, done); i >= 0)
        refreshRow(int(i));
}

// Several pupils download at once: the status bar says how many, of how many slots, and how many wait.
void TForm1::servingChanged(int serving, int queued)
{
    m_servingNow = serving;
    m_queuedNow = queued;
    // With 2 serving, 4 slots and 3 waiting, the label reads the serving text, 2/4, then the
    // waiting text and 3.
    lblServing->setText(LangText(QStringLiteral("msgServingNow"), QStringLiteral("Получают тест:")) + u' ' +
                        QString::number(serving) + u'/' + QString::number(m_servingSlots) + QStringLiteral(", ") +
                        LangText(QStringLiteral("msgQueuedNow"), QStringLiteral("ждут:")) + u' ' +
                        QString::number(queued));
}

// Indexes outside m_rows are ignored.
void TForm1::updateRow(int index, const MonitorRow &row)
{
    if (index < 0 || index >= m_rows.size())
        return;
    m_rows[index] = row;
    refreshRow(index);
}

void TForm1::refreshRow(int index)
{
    QTreeWidgetItem *item = lstMon->topLevelItem(index);
    MonitorRow &row = m_rows[index];
    // A done row's progress is replaced by the current language's done text before its columns are
    // written.
    if (row.done)
        row.progress = m_doneText;
    const QStringList columns = row.columns();
    for (int c = 0; c < kMonitorColumns; ++c)
        item->setText(c, columns[c]);
}

void TForm1::updateCompletion()
{
    // Show::Nothing leaves the bar and the label as they were.
    const Completion c = overallCompletion(m_rows, m_questionCount);
    if (c.show == Completion::Show::Nothing)
        return;
    PB1->setValue(c.percent);
    lblBegin->setText(beginText() + u' ' + QString::number(c.percent) + u'%');
}

void TForm1::btnclearClick()
{
    clearMonitor(true);
}

void TForm1::clearMonitor(bool ask)
{
    // An empty monitor is left alone: no question, no log line.
    if (m_rows.isEmpty())
        return;
    if (ask && !m_closing &&
        !ui::askYesNo(
            this, LangText(QStringLiteral("msgDelCaption"), QStringLiteral("Удаление ...")),
            LangText(QStringLiteral("msgDelAll"), QStringLiteral("Вы действительно хотите удалить всех участников?"))))
        return;
    // The rows are taken out first. TcpServing defers the closes, so when the ends are reported
    // later, markDisconnected finds no row for them.
    const QList<MonitorRow> rows = std::exchange(m_rows, {});
    lstMon->clear();
    // Only unfinished pupils with a connection are cut.
    for (const MonitorRow &row : rows)
        if (!row.done && row.connection != 0 && m_closeConnection)
            m_closeConnection(row.connection);
    if (m_closing)
        return;
    log(LangText(QStringLiteral("ListClear"), QStringLiteral("Список очищен!;")));
    PB1->setValue(0);
    lblBegin->setText(beginText() + QStringLiteral(" 0%"));
}

void TForm1::mnuClUsClick()
{
    QTreeWidgetItem *item = lstMon->currentItem();
    if (!item || !item->isSelected())
        return;
    // The item's index is also the row's index in m_rows, as both lists are kept in the same
    // order.
    const int index = lstMon->indexOfTopLevelItem(item);
    const MonitorRow row = m_rows[index];
    // A finished pupil is removed without a question; an unfinished one only after a yes, and its
    // connection is closed as well.
    if (!row.done) {
        if (!ui::askYesNo(this, LangText(QStringLiteral("msgDelCaption"), QStringLiteral("Удаление ...")),
                          LangText(QStringLiteral("msgDelPpl"),
                                   QStringLiteral("Данный участник ещё не закончил тестирование! Вы действительно "
                                                  "хотите его удалить?"))))
            return;
        if (row.connection != 0 && m_closeConnection)
            m_closeConnection(row.connection);
    }
    log(LangText(QStringLiteral("DelPupils"), QStringLiteral("Удалён участник ->")) + u' ' + row.surname + u' ' +
        row.firstName + u';');
    // The row and its item are removed at the same index, keeping both lists aligned.
    m_rows.removeAt(index);
    delete lstMon->takeTopLevelItem(index);
}

void TForm1::tbSRClick()
{
    QTreeWidgetItem *item = lstMon->currentItem();
    if (!item || !item->isSelected())
        return;
    // Results can be reviewed only for finished pupils.
    const MonitorRow row = m_rows[lstMon->indexOfTopLevelItem(item)];
    if (!row.done) {
        ui::error(this, LangText(QStringLiteral("msgNoBeginT"),
                                 QStringLiteral("Данный участник ещё не выполнил тестирование!")));
        return;
    }
    ui::guarded(this, [&] {
        const Review review = reviewResult(m_root, row, m_recordDate);
        // Each review opens a window of its own, owned by this one. The question word is read
        // through the callback, so it follows later language switches, and all review windows
        // share m_resultToggle.
        auto *window = new TfrmResult([this] { return m_questionWord; }, this);
        window->shareToggle(&m_resultToggle);
        window->showReview(review);
    });
}

void TForm1::mnuParamClick()
{
    // The fields are reloaded from the settings each time, dropping anything left from a cancelled
    // visit.
    ui::guarded(this, [&] {
        txtPort->setText(QString::number(m_config.serverPort()));
        pnBall->load(MarkScale::read(m_config));
    });
    pnPages->setCurrentIndex(0);
    // The server page and its button are reset, whichever page was shown last.
    findChild<QToolButton *>(QStringLiteral("btnSrv"))->setChecked(true);
    lstMon->hide();
    pnOpt->show();
}

void TForm1::btnOKClick()
{
    // The scale is taken and stored first, so a rejected port still leaves the new scale saved
    // while the panel stays open.
    ui::guarded(this, [&] {
        m_scale = pnBall->scale();
        m_scale.write(m_config);
        const QString typed = txtPort->text().trimmed();
        // An empty port field leaves the stored port unchanged.
        if (!typed.isEmpty()) {
            bool ok = false;
            const int port = typed.toInt(&ok);
            if (!ok || port < 1 || port > 65535)
                throw UserError(LangText(QStringLiteral("msgBadPort"), QStringLiteral("Неверный номер порта:")) + u' ' +
                                typed);
            // The listener is closed and reopened only when the port differs from the stored one.
            if (port != m_config.serverPort()) {
                m_config.setServerPort(port);
                m_listener->close();
                openServer();
            }
        }
        pnOpt->hide();
        lstMon->show();
    });
}

void TForm1::applyLogShown(bool shown)
{
    txtLog->setVisible(shown);
    // The window's height switches between the two heights, keeping its width.
    resize(width(), shown ? kHeightWithLog : kHeightWithoutLog);
}

void TForm1::mnuLogClick(bool shown)
{
    ui::guarded(this, [&] {
        m_config.setShowLog(shown);
        applyLogShown(shown);
    });
}

void TForm1::mnuLLTClick(bool shown)
{
    // The window is shown or hidden even when storing the choice fails, as that call sits outside
    // the guarded one.
    ui::guarded(this, [&] { m_config.setShowLoadedTests(shown); });
    showLoadedTests(shown);
}

void TForm1::startProgram(const QString &folder, const QString &program, const QString &logKey, const QString &logText)
{
    const QString dir = QDir(m_root).filePath(folder);
    const QString path = QDir(dir).filePath(program);
    // isExecutable is checked first, so a missing file gives the failure line with no start
    // attempted. The program starts in its own folder.
    const bool started = QFileInfo(path).isExecutable() && QProcess::startDetached(path, {}, dir);
    // One line: the start, or the failure with the path looked for, never both.
    if (started)
        log(LangText(logKey, logText));
    else
        log(LangText(QStringLiteral("ErrStart"), QStringLiteral("Не удалось запустить программу:")) + u' ' +
            QDir::toNativeSeparators(path));
}

void TForm1::mnuETClick()
{
    // The test editor is looked for under the root's Quirnel folder.
    startProgram(QStringLiteral("Quirnel"), QStringLiteral("Quirnel"), QStringLiteral("LoadE-T"),
                 QStringLiteral("Запущен редактор тестов;"));
}

void TForm1::mnuDBClick()
{
    // The journal is looked for under the root's Pupils folder, where results are also filed.
    startProgram(QStringLiteral("Pupils"), QStringLiteral("Jorvane"), QStringLiteral("LoadDB"),
                 QStringLiteral("Запущена база данных (журнал);"));
}

void TForm1::mnuHelpClick()
{
    ui::showHelp(m_root, 1);
}

void TForm1::mnuAboutClick()
{
    orlam::VAbout(QStringLiteral("server# - Сервер"));
}

} // namespace server
