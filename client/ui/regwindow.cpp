/*
 * Builds and runs the pupil program's registration window, with all settings kept in the client's
 * config file. The entry page and the options panel share one grid cell, and the status frame
 * shares a cell with the entry fields, so showing one panel covers the other without resizing the
 * window. The entries are checked on OK before registerRequested is emitted. Host, port, language
 * and colour scheme are read from and written to m_config, with failures passed through
 * ui::guarded. One server search can serve two purposes at once: filling the options list
 * (m_listing) and offering a replacement for an unreachable server (m_offering). The close path
 * and connectionEnded share the flags m_closing, m_ending and m_ended, which prevent a second
 * close or a second notice.
 */
#include "client/ui/regwindow.h"

#include "shared/cp1251.h"
#include "shared/lang.h"
#include "shared/ui/controls.h"
#include "shared/ui/dialogs.h"
#include "shared/ui/llang.h"

#include <QAbstractSocket>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace client {
namespace {

// Side of one picker cell in pixels. The picker is three cells wide, and a press at x falls in
// cell x / kCell.
constexpr int kCell = 20;

// Characters that may not stand in an entry although the code page has them: the separators of the
// registration message ("&") and of a file header ("#"), and the folder separators, because the
// surname and first name name the result file that is uploaded at the end of the test.
constexpr char16_t kForbiddenSigns[] = u"&#/\\";

// Splits a stored colour into its channels through the config helpers, so the picker draws the
// same values that the settings store.
QColor colorOf(TColor c)
{
    return QColor(config::red(c), config::green(c), config::blue(c));
}

// A rectangle as the picker draws it: outline on the pixels x1 .. x2 - 1 and y1 .. y2 - 1, the
// inside filled with the brush unless there is none.
void rectangle(QPainter &p, int x1, int y1, int x2, int y2, const QColor &pen, const QColor &brush = {})
{
    // The fill comes first so that the outline drawn next stays on top of it.
    if (brush.isValid())
        p.fillRect(QRect(x1, y1, x2 - x1, y2 - y1), brush);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // With a one-pixel pen, QRect(x, y, w, h) outlines the pixels x .. x + w. Subtracting 1
    // therefore keeps the outline inside x1 .. x2 - 1. For example, rectangle(2, 2, 18, 18) gives
    // a 16-pixel square on pixels 2 .. 17.
    p.drawRect(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
}

// The whole character at i, both halves of a surrogate pair included.
QString characterAt(const QString &text, qsizetype i)
{
    // A high surrogate at the very end of the text has no partner, so only that one code unit is
    // returned.
    if (text.at(i).isHighSurrogate() && i + 1 < text.size())
        return text.mid(i, 2);
    return text.mid(i, 1);
}

// The first character of the entry that cannot be sent, or an empty text.
QString unfitCharacter(const QString &text)
{
    // A negative position means nothing was found. A forbidden sign wins only when it stands
    // earlier than the first character the code page lacks.
    const qsizetype outside = cp1251::firstUnencodable(text);
    qsizetype first = outside;
    for (const char16_t *sign = kForbiddenSigns; *sign; ++sign) {
        const qsizetype at = text.indexOf(QChar(*sign));
        // Keeps the earliest hit. In "Ив&н#", the "&" at position 2 is reported and the "#" at 4
        // is not.
        if (at >= 0 && (first < 0 || at < first))
            first = at;
    }
    // The result is a whole character, so for a symbol outside the code page, both surrogate
    // halves are quoted in the message.
    return first < 0 ? QString() : characterAt(text, first);
}

QString fieldName(const ui::LabeledEdit *edit)
{
    // The label's current, possibly translated caption, so the error names the field as the pupil
    // sees it: "Имя:" gives "Имя".
    QString name = edit->label()->text().trimmed();
    if (name.endsWith(u':'))
        name.chop(1);
    return name;
}

} // namespace

ColourPicker::ColourPicker(QWidget *parent) : QWidget(parent)
{
    // Three cells side by side, one per scheme, which is 60 × 20 pixels.
    setFixedSize(3 * kCell, kCell);
    setCursor(Qt::PointingHandCursor);
}

void ColourPicker::setSelected(int scheme)
{
    // Only stores and repaints. The owning window keeps the scheme and its colours itself.
    m_selected = scheme;
    update();
}

void ColourPicker::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    // The selected scheme picks the cell that is drawn raised and framed. For s = 1, that cell
    // spans pixels 20 .. 39.
    const int s = m_selected;
    const QColor window = palette().color(QPalette::Window);
    // Wipes the whole widget, one pixel beyond each edge, in the window colour. This erases the
    // raised cell of an earlier selection.
    rectangle(p, -1, -1, 61, 21, window, window);
    // The raised panel of the chosen cell is drawn before the swatches so the swatch stays on top
    // of it.
    rectangle(p, kCell * s, 0, kCell * s + kCell, kCell, colorOf(0x555555), colorOf(0xF0F0F0));
    // Each swatch has the fifth colour of its scheme in schemeColors, inset two pixels from its
    // cell.
    rectangle(p, 2, 2, 18, 18, Qt::black, colorOf(0xFF8811));
    rectangle(p, 22, 2, 38, 18, Qt::black, colorOf(0x1188FF));
    rectangle(p, 42, 2, 58, 18, Qt::black, colorOf(0x008000));
    // An outline only, with no brush, so the chosen swatch stays visible inside its frame.
    rectangle(p, kCell * s + 2, 2, kCell * s + 18, 18, colorOf(0xCCCCCC));
}

void ColourPicker::mousePressEvent(QMouseEvent *event)
{
    // Reports only the x position. TfrmReg maps it to a scheme number.
    emit pressedAt(event->position().toPoint().x());
}

// The config is opened on the client's folder, and the language folder is set before any caption
// is built.
TfrmReg::TfrmReg(const QString &clientFolder, QWidget *parent)
    : QWidget(parent, Qt::Dialog), m_folder(clientFolder), m_config(clientFolder)
{
    setObjectName(QStringLiteral("frmReg"));
    setWindowTitle(QStringLiteral("Регистрация ученика"));
    // An opacity of 240 out of 255, about 94%.
    setWindowOpacity(240.0 / 255.0);
    lang::setLanguageFolder(m_folder);

    // The options panel lies over the whole window and hides it while it is open.
    auto *layout = new QGridLayout(this);
    layout->addWidget(buildEntries(), 0, 0);
    // Shares cell (0, 0) with the entries, so the two pages overlay each other.
    layout->addWidget(buildOptions(), 0, 0);
    pnOpt->hide();
    // Fixed to the larger of the entry page and the options panel plus the margins, so opening the
    // options never resizes the window.
    setFixedSize(layout->totalSizeHint().expandedTo(pnOpt->sizeHint().grownBy(layout->contentsMargins())));

    // Defined values in case reading the stored colours fails before m_colors is assigned.
    m_colors.fill(0xFFFFFF);
    readColours();
}

QWidget *TfrmReg::buildEntries()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);

    RegBox1 = ui::named(new ui::GroupBox(QStringLiteral("Введите свои данные в соответствующие поля"), page),
                        QStringLiteral("RegBox1"));
    auto *boxLayout = new QGridLayout(RegBox1);
    auto *fields = new QWidget(RegBox1);
    auto *fieldsLayout = new QVBoxLayout(fields);
    fieldsLayout->setContentsMargins(0, 0, 0, 0);
    // Each entry is named for the re-captioning keys, labelled and tooltipped, then stacked in
    // order.
    auto entry = [&](const char *name, const QString &label, const QString &hint) {
        auto *edit = ui::named(new ui::LabeledEdit(fields), QString::fromLatin1(name));
        edit->label()->setText(label);
        edit->setToolTip(hint);
        fieldsLayout->addWidget(edit);
        return edit;
    };
    txtName = entry("txtName", QStringLiteral("Имя:"), QStringLiteral("Формат: Своё имя с большой буквы"));
    txtFam = entry("txtFam", QStringLiteral("Фамилия:"), QStringLiteral("Формат: Свою фамилию с большой буквы"));
    txtKlass =
        entry("txtKlass", QStringLiteral("Класс:"), QStringLiteral("Формат: Цифра пробел большая буква; Пример: 10 В"));
    txtVar =
        entry("txtVar", QStringLiteral("Вариант:"), QStringLiteral("Формат: Ваш вариант, просто чифра; Пример: 1"));
    // textEdited fires only for the pupil's typing and not for setText, so replacing the text here
    // does not call the handler again.
    connect(txtKlass->edit(), &QLineEdit::textEdited, this, [this](const QString &text) {
        // For example, "10 в" becomes "10 В". An unchanged text returns at once, so the cursor is
        // not disturbed.
        const QString upper = cp1251::toUpper(text);
        if (upper == text)
            return;
        // setText moves the cursor to the end, so the position from before the change is put back.
        const int cursor = txtKlass->edit()->cursorPosition();
        txtKlass->edit()->setText(upper);
        txtKlass->edit()->setCursorPosition(cursor);
    });

    msgB = ui::named(new QFrame(RegBox1), QStringLiteral("msgB"));
    msgB->setFrameShape(QFrame::StyledPanel);
    msgB->setAutoFillBackground(true);
    msgB->setCursor(Qt::PointingHandCursor);
    auto *msgLayout = new QVBoxLayout(msgB);
    auto *msgTop = new QHBoxLayout;
    msgText = new QLabel(QStringLiteral("Connecting ..."), msgB);
    msgText->setTextFormat(Qt::PlainText); // messages may carry what the server sent
    msgText->setAlignment(Qt::AlignCenter);
    msgText->setWordWrap(true);
    auto *btnCloseMsg = ui::named(new ui::SpeedButton(msgB), QStringLiteral("btnCloseMsg"));
    btnCloseMsg->setText(QStringLiteral("X"));
    msgTop->addWidget(msgText, 1);
    msgTop->addWidget(btnCloseMsg, 0, Qt::AlignTop);
    PB1 = ui::named(new QProgressBar(msgB), QStringLiteral("PB1"));
    PB1->setRange(0, 100);
    PB1->setValue(0);
    PB1->hide();
    msgLayout->addLayout(msgTop, 1);
    msgLayout->addWidget(PB1);
    msgB->hide();
    // Through eventFilter, a click anywhere on the frame dismisses the message, just as the X
    // button does.
    msgB->installEventFilter(this);
    connect(btnCloseMsg, &QToolButton::clicked, this, &TfrmReg::hideStatus);

    boxLayout->addWidget(fields, 0, 0);
    // The status frame lies over the fields in the same cell and hides them while it is shown.
    boxLayout->addWidget(msgB, 0, 0);
    layout->addWidget(RegBox1, 1);

    auto *buttons = new QHBoxLayout;
    auto *btnAbout = ui::named(new ui::Button(QStringLiteral(":)"), page), QStringLiteral("btnAbout"));
    btnAbout->setToolTip(QStringLiteral("О программе"));
    // Just wide enough for the ":)" caption plus 16 pixels of padding.
    btnAbout->setFixedWidth(btnAbout->fontMetrics().horizontalAdvance(QStringLiteral(":)")) + 16);
    auto *btnOk = ui::named(new ui::BitmapButton(QStringLiteral("OK"), page), QStringLiteral("btnOk"));
    btnOk->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    btnOk->setDefault(true);
    auto *btnOpt = ui::named(new ui::BitmapButton(QStringLiteral("Настройки"), page), QStringLiteral("btnOpt"));
    btnOpt->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    auto *btnExit = ui::named(new ui::BitmapButton(QStringLiteral("Выход"), page), QStringLiteral("btnExit"));
    btnExit->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    buttons->addWidget(btnAbout);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnOpt);
    buttons->addWidget(btnExit);
    layout->addLayout(buttons);

    connect(btnAbout, &QPushButton::clicked, this, &TfrmReg::aboutRequested);
    connect(btnOk, &QPushButton::clicked, this, &TfrmReg::btnOkClick);
    connect(btnOpt, &QPushButton::clicked, this, &TfrmReg::btnOptClick);
    connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
    return page;
}

QWidget *TfrmReg::buildOptions()
{
    pnOpt = ui::named(new QWidget(this), QStringLiteral("pnOpt"));
    pnOpt->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(pnOpt);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *pageButtons = new QHBoxLayout;
    // A QButtonGroup is exclusive by default, so only one page button stays pressed.
    auto *group = new QButtonGroup(pnOpt);
    auto pageButton = [&](const char *name, const QString &caption, Page page) {
        auto *button = ui::named(new ui::SpeedButton(pnOpt), QString::fromLatin1(name));
        button->setText(caption);
        button->setCheckable(true);
        group->addButton(button);
        pageButtons->addWidget(button);
        // Each button carries its own Page value into the lambda.
        connect(button, &QToolButton::clicked, this, [this, page] { showPage(page); });
        return button;
    };
    btnServer = pageButton("btnServer", QStringLiteral("Сервер"), Page::Server);
    btnLang = pageButton("btnLang", QStringLiteral("Язык"), Page::Language);
    btnColor = pageButton("btnColor", QStringLiteral("Цвет"), Page::Colour);
    btnServer->setChecked(true);
    pageButtons->addStretch();
    layout->addLayout(pageButtons);

    pages = new QStackedWidget(pnOpt);
    auto *serverPage = new QWidget(pages);
    auto *serverLayout = new QVBoxLayout(serverPage);
    txtHost = ui::named(new ui::LabeledEdit(serverPage), QStringLiteral("txtHost"));
    txtHost->label()->setText(QStringLiteral("Введите имя сервера:"));
    auto *portRow = new QHBoxLayout;
    auto *lblPort = ui::named(new ui::Label(QStringLiteral("Порт:"), serverPage), QStringLiteral("lblPort"));
    txtPort = ui::named(new QLineEdit(serverPage), QStringLiteral("txtPort"));
    txtPort->setMaximumWidth(90);
    lblPort->setBuddy(txtPort);
    portRow->addWidget(lblPort);
    portRow->addWidget(txtPort);
    portRow->addStretch();
    btnFind = ui::named(new ui::BitmapButton(QStringLiteral("Найти сервер"), serverPage), QStringLiteral("btnFind"));
    btnFind->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    portRow->addWidget(btnFind);
    lblFound = ui::named(new QLabel(serverPage), QStringLiteral("lblFound"));
    lblFound->setWordWrap(true);
    lstServers = ui::named(new QListWidget(serverPage), QStringLiteral("lstServers"));
    // About four text lines high. Longer lists scroll.
    lstServers->setMaximumHeight(4 * lstServers->fontMetrics().height() + 8);
    lstServers->hide();
    serverLayout->addWidget(txtHost);
    serverLayout->addLayout(portRow);
    serverLayout->addWidget(lblFound);
    serverLayout->addWidget(lstServers);
    serverLayout->addStretch();
    connect(btnFind, &QPushButton::clicked, this, &TfrmReg::btnFindClick);
    connect(lstServers, &QListWidget::currentRowChanged, this, &TfrmReg::chooseServer);

    auto *languagePage = new QWidget(pages);
    auto *languageLayout = new QVBoxLayout(languagePage);
    auto *lblLang =
        ui::named(new ui::Label(QStringLiteral("Язык интерфейса:"), languagePage), QStringLiteral("lblLang"));
    cmbLang = ui::named(new QComboBox(languagePage), QStringLiteral("cmbLang"));
    lblLang->setBuddy(cmbLang);
    languageLayout->addWidget(lblLang);
    languageLayout->addWidget(cmbLang);
    languageLayout->addStretch();
    // Only a pick by the pupil switches the language, never the filling of the list.
    connect(cmbLang, &QComboBox::activated, this, [this](int index) { cmbLangChange(cmbLang->itemText(index)); });

    auto *colourPage = new QWidget(pages);
    auto *colourLayout = new QVBoxLayout(colourPage);
    auto *pnColor = ui::named(new QFrame(colourPage), QStringLiteral("pnColor"));
    auto *pnColorLayout = new QHBoxLayout(pnColor);
    auto *lblCl = ui::named(new ui::Label(QStringLiteral("Цветовая схема:"), pnColor), QStringLiteral("lblCl"));
    picCl = ui::named(new ColourPicker(pnColor), QStringLiteral("picCl"));
    pnColorLayout->addWidget(lblCl);
    pnColorLayout->addWidget(picCl);
    pnColorLayout->addStretch();
    colourLayout->addWidget(pnColor);
    colourLayout->addStretch();
    connect(picCl, &ColourPicker::pressedAt, this, &TfrmReg::picClMouseDown);

    // The order of addWidget must match the order of Page, because showPage uses int(page) as the
    // stack index.
    pages->addWidget(serverPage);
    pages->addWidget(languagePage);
    pages->addWidget(colourPage);
    layout->addWidget(pages, 1);

    auto *buttons = new QHBoxLayout;
    btnOok = ui::named(new ui::BitmapButton(QStringLiteral("OK"), pnOpt), QStringLiteral("btnOok"));
    btnOok->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    btnOk2 = ui::named(new ui::BitmapButton(QStringLiteral("OK"), pnOpt), QStringLiteral("btnOk2"));
    btnOk2->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    // btnOk2 replaces btnOok only while the panel is opened from the test window.
    btnOk2->hide();
    btnCls = ui::named(new ui::BitmapButton(QStringLiteral("Отмена"), pnOpt), QStringLiteral("btnCls"));
    btnCls->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    buttons->addStretch();
    buttons->addWidget(btnOok);
    buttons->addWidget(btnOk2);
    buttons->addWidget(btnCls);
    layout->addLayout(buttons);

    connect(btnOok, &QPushButton::clicked, this, &TfrmReg::btnOokClick);
    connect(btnOk2, &QPushButton::clicked, this, &TfrmReg::btnOk2Click);
    connect(btnCls, &QPushButton::clicked, this, &TfrmReg::btnClsClick);
    return pnOpt;
}

void TfrmReg::setEntries(const QString &firstName, const QString &surname, const QString &klass, const QString &variant)
{
    txtName->setText(firstName);
    txtFam->setText(surname);
    txtKlass->setText(klass);
    txtVar->setText(variant);
}

QString TfrmReg::firstName() const
{
    return txtName->text();
}

QString TfrmReg::surname() const
{
    return txtFam->text();
}

QString TfrmReg::klass() const
{
    return txtKlass->text();
}

QString TfrmReg::variant() const
{
    return txtVar->text();
}

QString TfrmReg::host() const
{
    return txtHost->text();
}

SchemeColors TfrmReg::schemeColors(int scheme)
{
    static constexpr SchemeColors kSchemes[kSchemeCount] = {
        {0xFFE1C4, 0xFFD8B0, 0xFFB66C, 0xFFA74F, 0xFF8811}, // blue
        {0xC4E1FF, 0xB0D8FF, 0x6CB6FF, 0x4FA7FF, 0x1188FF}, // orange
        {0xA0FFA0, 0x00FF00, 0x00DC00, 0x00B400, 0x008000}, // green
    };
    // Out-of-range numbers are clamped: 5 gives scheme 2, and -1 gives scheme 0.
    return kSchemes[qBound(0, scheme, kSchemeCount - 1)];
}

void TfrmReg::showStatus(const QString &text)
{
    msgText->setText(text);
    msgB->show();
    // Raised above the entry fields that share its grid cell.
    msgB->raise();
}

void TfrmReg::showProgress(int percent)
{
    // Clamped to the bar's range: 130 shows as 100, and -5 shows as 0.
    PB1->setValue(qBound(0, percent, 100));
    PB1->show();
}

void TfrmReg::hideStatus()
{
    msgB->hide();
}

QString TfrmReg::statusText() const
{
    return msgText->text();
}

bool TfrmReg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == msgB && event->type() == QEvent::MouseButtonPress) {
        hideStatus();
        // Returning true consumes the press, so nothing else handles it.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmReg::readColours()
{
    // The five stored colours and the scheme are read inside one guarded block, so a failed read
    // leaves the current values in place.
    ui::guarded(this, [&] {
        SchemeColors colours;
        for (int i = 0; i < config::ClientConfig::kColorCount; ++i)
            colours[i] = m_config.color(i);
        const int scheme = m_config.colorScheme();
        // A scheme number from outside 0 .. 2 would mark no cell of the picker.
        m_scheme = scheme >= 0 && scheme < kSchemeCount ? scheme : 0;
        // Before any colours were stored, the scheme's own colours: all white would hide every label
        // and frame of the test window.
        m_colors = m_config.hasColors() ? colours : schemeColors(m_scheme);
    });
    // Outside the guard, so the picker follows m_scheme even when the read failed.
    picCl->setSelected(m_scheme);
}

void TfrmReg::writeColours()
{
    // Writes back all five colours and the scheme number together, as readColours expects to find
    // them.
    ui::guarded(this, [&] {
        for (int i = 0; i < config::ClientConfig::kColorCount; ++i)
            m_config.setColor(i, m_colors[i]);
        m_config.setColorScheme(m_scheme);
    });
}

void TfrmReg::centre()
{
    // The available geometry excludes task bars, and the frame geometry includes the title bar, so
    // the whole window is centred.
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
}

void TfrmReg::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Centred only once, so a window the pupil moved keeps its place when it is hidden and shown
    // again.
    if (m_firstShow) {
        m_firstShow = false;
        centre();
    }
    // Host and language are re-read at every showing. If the host cannot be read, the language is
    // not set either.
    ui::guarded(this, [&] {
        txtHost->setText(m_config.host());
        lang::setCurrentLanguage(m_config.language());
    });
    // An unusable stored port is reported and the port in use stays.
    ui::guarded(this, [&] { m_port = quint16(m_config.port()); });
    // Shows the stored port, or the one kept in m_port if the stored port could not be read.
    txtPort->setText(QString::number(m_port));
    // Built afresh at every showing, so a language file added meanwhile is offered and none twice.
    cmbLang->clear();
    cmbLang->addItems(lang::availableLanguages(m_folder));
    // If the current language has no file in the folder, findText gives -1 and nothing is
    // selected. In that case OK in the options reports that no language was chosen.
    cmbLang->setCurrentIndex(cmbLang->findText(lang::currentLanguage(), Qt::MatchExactly));
    // Re-captions every window in the language now in force.
    LLang();
}

void TfrmReg::LLang(ui::Recaptioner &r)
{
    r.windowCaption(this);
    r.caption(RegBox1, QStringLiteral("frmRegRegBox1"));
    // The order of the calls only picks which texts each kind of control takes. The labelled edits
    // take both a hint and a caption.
    r.owned(this, ui::Kind::LabeledEdit, ui::Part::Hint, ui::KeyForm::Name);
    r.owned(this, ui::Kind::LabeledEdit, ui::Part::Caption, ui::KeyForm::NameCaption);
    r.owned(this, ui::Kind::Label, ui::Part::Caption, ui::KeyForm::Name);
    r.owned(this, ui::Kind::BitmapButton, ui::Part::Caption, ui::KeyForm::Name);
    r.owned(this, ui::Kind::SpeedButton, ui::Part::Caption, ui::KeyForm::Name);
    // A message on show (a lost connection, a kept result) stays as it is when the window is shown.
    if (msgB->isHidden())
        r.caption(msgText, QStringLiteral("frmRegmsgText"));
}

void TfrmReg::LLang()
{
    // One Recaptioner serves this window and every registered other window, in the order they were
    // added.
    ui::Recaptioner r;
    LLang(r);
    for (const auto &recaption : m_otherWindows)
        recaption(r);
}

void TfrmReg::btnOkClick()
{
    // Silently does nothing while any entry is empty, since there is nothing to point the pupil
    // to.
    const std::array<ui::LabeledEdit *, 4> entries{txtName, txtFam, txtKlass, txtVar};
    for (const ui::LabeledEdit *entry : entries)
        if (entry->text().isEmpty())
            return;
    for (ui::LabeledEdit *entry : entries) {
        // Stops at the first entry, in screen order, that holds an unfit character.
        const QString bad = unfitCharacter(entry->text());
        if (bad.isEmpty())
            continue;
        ui::error(this, LangText(QStringLiteral("msgBadChar"),
                                 QStringLiteral("В поле \"%1\" стоит знак \"%2\", который нельзя использовать. "
                                                "Исправьте, пожалуйста."))
                            .arg(fieldName(entry), bad));
        entry->edit()->setFocus();
        // indexOf finds the first occurrence of the character, which is the one unfitCharacter
        // reported, so the cursor lands on the offending character.
        entry->edit()->setCursorPosition(int(entry->text().indexOf(bad)));
        return;
    }
    // Whatever status text the frame holds is shown until the connection code replaces it.
    msgB->show();
    msgB->raise();
    emit registerRequested();
}

void TfrmReg::btnOptClick()
{
    // Reloads the saved host, discarding anything typed and not confirmed before.
    ui::guarded(this, [&] { txtHost->setText(m_config.host()); });
    btnFind->setVisible(discoveryOn());
    // Each opening starts without an old search's list.
    if (!m_listing) {
        m_servers.clear();
        lstServers->clear();
        lstServers->hide();
        lblFound->clear();
    }
    pnOpt->show();
    pnOpt->raise();
}

void TfrmReg::showPage(Page page)
{
    // The Page values double as indexes into the page stack.
    pages->setCurrentIndex(int(page));
    // Repaints the picker so it shows the scheme chosen while the page was hidden.
    if (page == Page::Colour)
        picCl->update();
}

void TfrmReg::cmbLangChange(const QString &name)
{
    ui::guarded(this, [&] {
        // Passes the name with two callbacks: one stores it in the settings, the other re-captions
        // every window.
        lang::switchLanguage(
            name, [this](const QString &n) { m_config.setLanguage(n); }, [this] { LLang(); });
    });
}

void TfrmReg::btnOokClick()
{
    ui::guarded(this, [&] {
        const QString host = txtHost->text();
        // An index of -1 means no language is selected, and it counts as empty.
        const QString language = cmbLang->currentIndex() >= 0 ? cmbLang->currentText() : QString();
        const QString portText = txtPort->text().trimmed();
        int port = 0;
        // Checked before anything is written, so a mistyped port leaves the settings as they were.
        if (!portText.isEmpty()) {
            bool ok = false;
            // Only decimal, from 1 to 65535. "70000", "0" and "0x10" all throw before anything is
            // written. An empty field leaves the port at 0 and unchanged.
            port = portText.toInt(&ok, 10);
            if (!ok || port < 1 || port > 65535)
                throw UserError(LangText(QStringLiteral("msgBadPort"), QStringLiteral("Неверный номер порта:")) + u' ' +
                                portText);
        }
        // Host and language are each saved when given, even when the other one is missing.
        if (!host.isEmpty())
            m_config.setHost(host);
        if (!language.isEmpty())
            m_config.setLanguage(language);
        if (port != 0) {
            m_config.setPort(port);
            m_port = quint16(port);
        }
        if (host.isEmpty())
            ui::error(this, LangText(QStringLiteral("msgEnrHost"),
                                     QStringLiteral("Введите имя (хост) компьютера учителя!!!")));
        if (language.isEmpty())
            ui::error(this,
                      LangText(QStringLiteral("msgEnrLang"), QStringLiteral("Выберите язык интерфейса программы!!!")));
        // The panel closes only when host, language and port are all given. Otherwise it stays
        // open with what is missing reported.
        if (!host.isEmpty() && !language.isEmpty() && port != 0) {
            m_filledBySearch = false;
            pnOpt->hide();
        }
    });
}

void TfrmReg::btnClsClick()
{
    // A server the search filled in is not taken on Cancel: registration keeps to the saved one.
    if (m_filledBySearch) {
        // The saved host and the port last confirmed replace what a search result put into the
        // fields.
        ui::guarded(this, [&] { txtHost->setText(m_config.host()); });
        txtPort->setText(QString::number(m_port));
        m_filledBySearch = false;
    }
    pnOpt->hide();
}

void TfrmReg::openColoursFromTest()
{
    // Opens straight onto the colour page with the other pages and Cancel disabled, so btnOk2 is
    // the only way out.
    btnColor->setChecked(true);
    showPage(Page::Colour);
    btnServer->setEnabled(false);
    btnLang->setEnabled(false);
    btnCls->setEnabled(false);
    btnOok->hide();
    btnOk2->show();
    pnOpt->show();
    pnOpt->raise();
    // In Qt, changing the window flags of a window hides it, so show() must follow.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    show();
    raise();
    activateWindow();
}

void TfrmReg::btnOk2Click()
{
    // Restores the panel to its normal state before the window hides again.
    pnOpt->hide();
    btnServer->setEnabled(true);
    btnLang->setEnabled(true);
    // Left disabled, "Отмена" would stay dead for every later opening of the options.
    btnCls->setEnabled(true);
    btnOk2->hide();
    btnOok->show();
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    hide();
}

void TfrmReg::picClMouseDown(int x)
{
    // A press at x = 27 selects scheme 27 / 20 = 1. The clamp keeps a press on the far edge inside
    // 0 .. 2.
    m_scheme = qBound(0, x / kCell, kSchemeCount - 1);
    picCl->setSelected(m_scheme);
    // Picking a scheme replaces all five colours with that scheme's defaults. They are written to
    // the settings only when the window closes.
    m_colors = schemeColors(m_scheme);
    emit coloursChanged();
}

void TfrmReg::closeEvent(QCloseEvent *event)
{
    // The hooks are optional and are only called when set. Once the connection has ended
    // (m_ending), neither can hold the window open.
    if (!m_ending && testRunning && testRunning()) {
        event->ignore();
        hide();
        return;
    }
    if (!m_ending && confirmClose && !confirmClose()) {
        event->ignore();
        return;
    }
    // Guards against a synchronous connectionEnded, triggered by closeRequested, calling close()
    // on this window a second time.
    m_closing = true;
    if (!m_ending)
        emit closeRequested();
    // Colours are saved on every close that goes through, including the close forced by
    // connectionEnded.
    writeColours();
    m_closing = false;
    event->accept();
}

void TfrmReg::connectionEnded()
{
    // Only the first end counts, whichever side reports it.
    if (m_ended)
        return;
    m_ended = true;
    ui::information(
        this, QStringLiteral("Switching-off from a server..."),
        LangText(QStringLiteral("msgCloseSrv"), QStringLiteral("Вы отключены от сервера! Для выхода нажмите \"ОК\"")));
    // Set before close(), so closeEvent skips the running-test and confirmation checks and does
    // not ask to close the connection again.
    m_ending = true;
    // Inside a close of this window (the pupil's own close ended the connection) the close goes on by itself.
    if (!m_closing)
        close();
    // Emitted after the notice and the close, as the last step.
    emit finished();
}

bool TfrmReg::discoveryOn() const
{
    bool on = true;
    // An unreadable settings file leaves discovery on: it only ever offers, never changes by itself.
    try {
        // Only UserError is caught here. Any other exception from the read propagates.
        on = m_config.discovery();
    } catch (const UserError &) {
    }
    return on;
}

void TfrmReg::setServerFinder(ServerFinder *finder)
{
    // Any earlier finder is deleted. The window parents the new one, so it owns it. The finder
    // must not be null, because it is dereferenced at once.
    delete m_finder;
    m_finder = finder;
    m_finder->setParent(this);
    // Every search this finder completes arrives in serversFound.
    connect(m_finder, &ServerFinder::finished, this, &TfrmReg::serversFound);
}

ServerFinder *TfrmReg::finder()
{
    // Created on first use, so no finder exists while discovery is never used.
    if (!m_finder)
        setServerFinder(new AvahiFinder(this));
    return m_finder;
}

void TfrmReg::btnFindClick()
{
    if (!discoveryOn())
        return;
    // Marks that results are to fill the list. The button stays disabled until serversFound
    // arrives.
    m_listing = true;
    m_servers.clear();
    lstServers->clear();
    lstServers->hide();
    btnFind->setEnabled(false);
    lblFound->setText(LangText(QStringLiteral("msgFinding"), QStringLiteral("Поиск серверов в сети...")));
    finder()->find();
}

void TfrmReg::serversFound(const QList<FoundServer> &servers, const QString &problem)
{
    // One search can serve both purposes. The offer is handled first and is dropped if the search
    // reported a problem.
    if (m_offering) {
        m_offering = false;
        if (problem.isEmpty())
            offerServer(servers);
    }
    if (!m_listing)
        return;
    m_listing = false;
    btnFind->setEnabled(true);
    // Stored even on failure, so chooseServer checks rows against the current results.
    m_servers = servers;
    if (!problem.isEmpty()) {
        lblFound->setText(LangText(QStringLiteral("msgFindFailed"), QStringLiteral("Поиск невозможен:")) + u' ' +
                          problem + u'.');
        return;
    }
    if (servers.isEmpty()) {
        lblFound->setText(LangText(QStringLiteral("msgFindNone"),
                                   QStringLiteral("Серверы в сети не найдены. Введите имя или адрес компьютера "
                                                  "учителя.")));
        return;
    }
    lblFound->setText(LangText(QStringLiteral("msgFindSome"), QStringLiteral("Найдено серверов:")) + u' ' +
                      QString::number(servers.size()));
    for (const FoundServer &server : servers)
        lstServers->addItem(describe(server));
    lstServers->show();
    // A single server is the one: it is filled in at once, and OK saves it.
    if (servers.size() == 1)
        lstServers->setCurrentRow(0);
}

void TfrmReg::chooseServer(int row)
{
    // Row -1 arrives when the list is cleared, and it is ignored.
    if (row < 0 || row >= m_servers.size())
        return;
    txtHost->setText(m_servers[row].host);
    txtPort->setText(QString::number(m_servers[row].port));
    // Marks the fields as search-filled so that Cancel can restore the saved server.
    m_filledBySearch = true;
}

void TfrmReg::serverUnreachable(int socketError)
{
    // Only errors that say nobody answers at that address; a refusal of the server itself would be
    // no reason to look elsewhere.
    switch (QAbstractSocket::SocketError(socketError)) {
    case QAbstractSocket::ConnectionRefusedError:
    case QAbstractSocket::HostNotFoundError:
    case QAbstractSocket::SocketTimeoutError:
    case QAbstractSocket::NetworkError:
        break;
    default:
        return;
    }
    // Only one offering search at a time. Further failures while it runs are ignored.
    if (!discoveryOn() || m_offering)
        return;
    m_offering = true;
    finder()->find();
}

void TfrmReg::offerServer(const QList<FoundServer> &servers)
{
    // With none or with several servers found, nothing is offered.
    if (servers.size() != 1)
        return;
    const FoundServer &found = servers.first();
    // The same host and port as the one that failed would be no alternative. host() reads the
    // field as currently shown.
    if (found.host == host() && found.port == m_port)
        return;
    const QString text =
        LangText(QStringLiteral("msgFoundOffer"),
                 QStringLiteral("Сервер %1 не отвечает. В сети найден сервер \"%2\" (%3). Подключиться к нему?"))
            .arg(host() + u':' + QString::number(m_port), found.name, found.host + u':' + QString::number(found.port));
    if (!ui::askYesNo(this, LangText(QStringLiteral("msgFoundCap"), QStringLiteral("Найден сервер")), text))
        return;
    bool saved = false;
    // Registration goes ahead only if both the host and the port were stored without error.
    ui::guarded(this, [&] {
        m_config.setHost(found.host);
        m_config.setPort(found.port);
        saved = true;
    });
    if (!saved)
        return;
    txtHost->setText(found.host);
    txtPort->setText(QString::number(found.port));
    // Keeps m_port in step, so port() gives the new server to the registration that follows.
    m_port = found.port;
    emit registerRequested();
}

} // namespace client
