/*
 * Builds the panel that edits the answers of one question through a TestEditor. A kind menu
 * switches between a checkable choice list, two matching columns and a typed-answer field. For the
 * list and the columns, a shared text field with buttons adds, changes, deletes and moves answers.
 * Every edit goes to the core, and refresh then rebuilds the widgets from m_core.screen();
 * m_filling keeps the widgets' own change signals from writing back while they are filled. An
 * event filter on the child widgets shows a hint when the mouse enters one, makes a matching
 * column active when it gets focus, and frames the active column. Each change made by the user is
 * announced through the changed signal.
 */
#include "editor/ui/answerpane.h"

#include "editor/core/layout.h"
#include "editor/core/testeditor.h"

#include "shared/lang.h"
#include "shared/ui/controls.h"
#include "shared/ui/dialogs.h"

#include <QActionGroup>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace editor {

namespace {

const QColor kFrame(0xFE, 0x96, 0xBE);
const QColor kHintFill(0xFF, 0xFF, 0xE7);
const QColor kHintLine(0xC0, 0xC0, 0xC0);

// The arrow that opens the kind menu: a small downward triangle on the button face.
QIcon arrow()
{
    // The 16x16 icon of imgSTO, drawn with a transparent background.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(112, 112, 112));
    p.drawPolygon(QPolygonF({QPointF(3, 5), QPointF(13, 5), QPointF(8, 11)}));
    return QIcon(pixmap);
}

// A button without a caption shows only its icon; with a caption, the text stands beside the icon.
ui::SpeedButton *button(QWidget *parent, const QString &name, const QString &caption = {})
{
    auto *b = ui::named(new ui::SpeedButton(parent), name);
    b->setText(caption);
    b->setToolButtonStyle(caption.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    return b;
}

// The yellow box with rounded corners the hints stand in.
class HintBox : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(kHintLine, 1));
        p.setBrush(kHintFill);
        // The half-pixel inset puts the 1-pixel line on pixel centres, so the edge of the widget
        // does not clip it.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
};

} // namespace

AnswerPane::AnswerPane(TestEditor &core, QWidget *parent) : QWidget(parent), m_core(core)
{
    setObjectName(QStringLiteral("pnAnswers"));

    // The arrow and the two labels of dynamic texts are pictures and text fields, not captions.
    imgSTO = ui::named(new QToolButton(this), QStringLiteral("imgSTO"));
    imgSTO->setAutoRaise(true);
    imgSTO->setIcon(arrow());
    lblTOtv = ui::named(new QLabel(this), QStringLiteral("lblTOtv"));
    QFont bold = lblTOtv->font();
    bold.setBold(true);
    lblTOtv->setFont(bold);
    pmTOtv = new QMenu(this);
    auto *kinds = new QActionGroup(this);
    mnuSelOtv = ui::menuItem(this, QStringLiteral("mnuSelOtv"), QStringLiteral("Выбрать ответ(ы)"));
    mnuSootn = ui::menuItem(this, QStringLiteral("mnuSootn"), QStringLiteral("Соотнести ответы"));
    mnuEOtv = ui::menuItem(this, QStringLiteral("mnuEOtv"), QStringLiteral("Ввести ответ"));
    // Ties each kind menu item to its AnswerKind; the action group makes the three checks
    // exclusive.
    const std::pair<ui::MenuItem *, AnswerKind> kindItems[] = {
        {mnuSelOtv, AnswerKind::Choice}, {mnuSootn, AnswerKind::Matching}, {mnuEOtv, AnswerKind::Typed}};
    for (const auto &entry : kindItems) {
        ui::MenuItem *item = entry.first;
        const AnswerKind kind = entry.second;
        item->setCheckable(true);
        kinds->addAction(item);
        pmTOtv->addAction(item);
        // Choosing a kind sets it in the core, reshapes the panel and counts as a change.
        connect(item, &QAction::triggered, this, [this, kind] {
            SetAnswerKind(kind);
            emit changed();
        });
    }
    connect(imgSTO, &QToolButton::clicked, this,
            [this] { pmTOtv->popup(mapToGlobal(QPoint(lblTOtv->x(), imgSTO->geometry().bottom() + 1))); });

    lstOtv = ui::named(new QListWidget(this), QStringLiteral("lstOtv"));
    lstOtv->setContextMenuPolicy(Qt::CustomContextMenu);
    cmLO = new QMenu(this);
    mnuIns = ui::menuItem(this, QStringLiteral("mnuIns"), QStringLiteral("Вставить"));
    mnuCopy = ui::menuItem(this, QStringLiteral("mnuCopy"), QStringLiteral("Копировать"));
    mnuCut = ui::menuItem(this, QStringLiteral("mnuCut"), QStringLiteral("Вырезать"));
    cmLO->addActions({mnuIns, mnuCopy, mnuCut});
    mnuIns->setEnabled(false);
    connect(lstOtv, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // Checked each time the menu opens, because what the core can paste may have changed since
        // the last time.
        mnuIns->setEnabled(m_core.canPaste());
        cmLO->popup(lstOtv->viewport()->mapToGlobal(at));
    });
    connect(mnuIns, &QAction::triggered, this, &AnswerPane::mnuInsClick);
    connect(mnuCopy, &QAction::triggered, this, &AnswerPane::mnuCopyClick);
    connect(mnuCut, &QAction::triggered, this, &AnswerPane::mnuCutClick);
    connect(lstOtv, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        if (m_filling)
            return;
        // The row of the item is the index of the answer in the core. Changes made while refresh
        // fills the list are skipped.
        m_core.setTick(lstOtv->row(item), item->checkState() == Qt::Checked);
        emit changed();
    });
    connect(lstOtv, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_filling)
            selectAnswer(row);
    });

    pnSootn = ui::named(new QWidget(this), QStringLiteral("pnSootn"));
    lstLOtv = ui::named(new QListWidget(pnSootn), QStringLiteral("lstLOtv"));
    lstROtv = ui::named(new QListWidget(pnSootn), QStringLiteral("lstROtv"));
    // Both columns share one handler, with right captured. A row chosen in the inactive column
    // makes that column active before the answer is selected.
    for (QListWidget *column : {lstLOtv, lstROtv}) {
        const bool right = column == lstROtv;
        column->installEventFilter(this);
        connect(column, &QListWidget::currentRowChanged, this, [this, right](int row) {
            if (m_filling)
                return;
            if (m_core.rightColumnActive() != right)
                enterColumn(right);
            selectAnswer(row);
        });
    }
    pnSootn->installEventFilter(this);

    pnEText = ui::named(new QWidget(this), QStringLiteral("pnEText"));
    txtEOtv = ui::named(new QLineEdit(pnEText), QStringLiteral("txtEOtv"));
    rbAll = ui::named(new ui::RadioButton(QStringLiteral("Точное совпадение"), pnEText), QStringLiteral("rbAll"));
    rbKChr = ui::named(new ui::RadioButton(QStringLiteral("Ключевые слова"), pnEText), QStringLiteral("rbKChr"));
    chkReg = ui::named(new ui::CheckBox(QStringLiteral("Различать регистр букв"), pnEText), QStringLiteral("chkReg"));
    rbAll->setChecked(true);
    chkReg->setChecked(true);
    auto *typed = new QVBoxLayout(pnEText);
    typed->setContentsMargins(0, 0, 0, 0);
    typed->addWidget(txtEOtv);
    typed->addSpacing(8);
    typed->addWidget(rbAll);
    typed->addWidget(rbKChr);
    typed->addSpacing(8);
    typed->addWidget(chkReg);
    typed->addStretch();
    connect(txtEOtv, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_core.setExpected(text);
        // The core may store something other than what was typed. The field then shows the stored
        // text, and the cursor goes back to where it was, because setText moves it to the end.
        if (m_core.screen().expected != text) {
            const int at = txtEOtv->cursorPosition();
            txtEOtv->setText(m_core.screen().expected);
            txtEOtv->setCursorPosition(at);
        }
        emit changed();
    });
    connect(rbAll, &QAbstractButton::clicked, this, [this] {
        m_core.setKeyWords(false);
        emit changed();
    });
    connect(rbKChr, &QAbstractButton::clicked, this, [this] {
        m_core.setKeyWords(true);
        emit changed();
    });
    connect(chkReg, &QAbstractButton::clicked, this, [this](bool caseMatters) {
        m_core.setCaseMatters(caseMatters);
        // Reloads the field, since the core may change the stored answer when case sensitivity
        // changes.
        txtEOtv->setText(m_core.screen().expected);
        emit changed();
    });

    imgHelp = ui::named(new HintBox(this), QStringLiteral("imgHelp"));
    imgIH = ui::named(new QLabel(imgHelp), QStringLiteral("imgIH"));
    imgIH->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    lblInfo = ui::named(new QLabel(imgHelp), QStringLiteral("lblInfo"));
    lblInfo->setWordWrap(true);
    lblInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Label4 = ui::named(new ui::Label(QStringLiteral("Текст ответа:"), this), QStringLiteral("Label4"));
    txtAddO = ui::named(new QLineEdit(this), QStringLiteral("txtAddO"));
    btnEdtO = button(this, QStringLiteral("btnEdtO"));
    btnEdtO->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    btnEdtO->setToolTip(QStringLiteral("Изменить ответ"));
    btnAddO = button(this, QStringLiteral("btnAddO"), QStringLiteral("Добавить"));
    btnDelO = button(this, QStringLiteral("btnDelO"), QStringLiteral("Удалить"));
    btnUO = button(this, QStringLiteral("btnUO"));
    btnDO = button(this, QStringLiteral("btnDO"));
    btnUO->setToolTip(QStringLiteral("Перенести ответ выше"));
    btnDO->setToolTip(QStringLiteral("Перенести ответ ниже"));
    connect(txtAddO, &QLineEdit::returnPressed, this, &AnswerPane::btnAddOClick);
    connect(btnAddO, &QToolButton::clicked, this, &AnswerPane::btnAddOClick);
    connect(btnDelO, &QToolButton::clicked, this, &AnswerPane::btnDelOClick);
    connect(btnEdtO, &QToolButton::clicked, this, &AnswerPane::btnEdtOClick);
    connect(btnUO, &QToolButton::clicked, this, &AnswerPane::btnUOClick);
    connect(btnDO, &QToolButton::clicked, this, &AnswerPane::btnDOClick);

    // Each child reports Enter to eventFilter, and its object name becomes the key showHint looks
    // up.
    for (QWidget *w :
         std::initializer_list<QWidget *>{lstOtv, pnSootn, lstLOtv, lstROtv, pnEText, txtEOtv, rbAll, rbKChr, chkReg,
                                          imgHelp, imgIH, txtAddO, btnAddO, btnDelO, btnEdtO, btnUO, btnDO})
        w->installEventFilter(this);
    // Without a language text the label stays empty until a kind is chosen.
    lblTOtv->setText(LangText(QStringLiteral("Form1mnuSelOtv")));
    lblInfo->setText(LangText(QStringLiteral("hdef1")));
    // Also sets the kind in the core, so a new panel puts the core's current question into choice
    // mode.
    SetAnswerKind(AnswerKind::Choice);
}

void AnswerPane::copyGlyphs(const QIcon &up, const QIcon &down, const QIcon &add, const QIcon &remove)
{
    btnUO->setIcon(up);
    btnDO->setIcon(down);
    btnAddO->setIcon(add);
    btnDelO->setIcon(remove);
}

void AnswerPane::SetAnswerKind(AnswerKind kind)
{
    // Any kind other than matching or typed picks the choice item.
    ui::MenuItem *item = kind == AnswerKind::Matching ? mnuSootn : kind == AnswerKind::Typed ? mnuEOtv : mnuSelOtv;
    lblTOtv->setText(item->text());
    item->setChecked(true);
    m_core.setKind(kind);
    lstOtv->setVisible(kind == AnswerKind::Choice);
    pnSootn->setVisible(kind == AnswerKind::Matching);
    pnEText->setVisible(kind == AnswerKind::Typed);
    for (QWidget *w : std::initializer_list<QWidget *>{Label4, txtAddO, btnEdtO, btnAddO, btnDelO, btnUO, btnDO})
        w->setVisible(kind != AnswerKind::Typed);
    layOut();
    const QString defaultHints[] = {QStringLiteral("hdef1"), QStringLiteral("hdef2"), QStringLiteral("hdef3")};
    // The kind's number picks the default hint. Example: 2 gives hdef2; numbers below 1 give hdef1
    // and numbers above 3 give hdef3.
    lblInfo->setText(LangText(defaultHints[std::clamp(int(kind), 1, 3) - 1]));
}

void AnswerPane::refresh()
{
    const QuestionScreen &q = m_core.screen();
    // While m_filling is set, the itemChanged and currentRowChanged handlers do nothing, so
    // rebuilding the lists writes nothing back to the core.
    m_filling = true;
    lstOtv->clear();
    for (int i = 0; i < q.choices.size(); ++i) {
        auto *item = new QListWidgetItem(q.choices[i], lstOtv);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // A tick the core does not list counts as unticked.
        item->setCheckState(i < q.ticks.size() && q.ticks[i] ? Qt::Checked : Qt::Unchecked);
    }
    // Only the list of the current kind gets the selection; the others get row -1, which leaves no
    // current row.
    lstOtv->setCurrentRow(q.kind == AnswerKind::Choice ? m_core.selected() : -1);
    // In matching mode the selection goes only to the active column.
    fillList(lstLOtv, q.left, q.kind == AnswerKind::Matching && !m_core.rightColumnActive() ? m_core.selected() : -1);
    fillList(lstROtv, q.right, q.kind == AnswerKind::Matching && m_core.rightColumnActive() ? m_core.selected() : -1);
    txtEOtv->setText(q.expected);
    rbAll->setChecked(!q.keyWords);
    rbKChr->setChecked(q.keyWords);
    chkReg->setChecked(q.caseMatters);
    m_filling = false;
    // Runs after m_filling is cleared; it sets the core's kind again to the same value and lays
    // the panel out.
    SetAnswerKind(q.kind);
    updateMoveButtons();
    pnSootn->update();
}

void AnswerPane::fillList(QListWidget *list, const QStringList &items, int selected)
{
    list->clear();
    list->addItems(items);
    list->setCurrentRow(selected);
}

void AnswerPane::updateMoveButtons()
{
    btnUO->setEnabled(m_core.canMoveAnswerUp());
    btnDO->setEnabled(m_core.canMoveAnswerDown());
}

void AnswerPane::selectAnswer(int row)
{
    // Row -1 comes when a list is cleared or loses its current row.
    if (row < 0)
        return;
    // The core returns the chosen answer's text; it is shown selected so that typing replaces it.
    txtAddO->setText(m_core.selectAnswer(row));
    txtAddO->selectAll();
    updateMoveButtons();
}

void AnswerPane::enterColumn(bool right)
{
    // The core is switched first, so selectAnswer reads from the new column. The text field is
    // reloaded only when that column has a current row.
    m_core.activateColumn(right);
    QListWidget *list = right ? lstROtv : lstLOtv;
    if (list->currentRow() >= 0)
        txtAddO->setText(m_core.selectAnswer(list->currentRow()));
    updateMoveButtons();
    pnSootn->update();
}

void AnswerPane::guarded(const std::function<void()> &step)
{
    // Errors are reported by ui::guarded. The panel is refreshed and changed is emitted even when
    // the step fails, so the widgets show whatever the core now holds.
    ui::guarded(this, [&] { step(); });
    refresh();
    emit changed();
}

void AnswerPane::btnAddOClick()
{
    guarded([this] {
        const QString text = txtAddO->text();
        m_core.addAnswer(text);
        // An empty text leaves the field as it is.
        if (!text.isEmpty())
            txtAddO->clear();
    });
    // As on choosing it: the new answer's text is ready for a change.
    if (m_core.screen().kind == AnswerKind::Choice && m_core.selected() >= 0) {
        // Runs after the refresh in guarded, which rebuilt the list.
        txtAddO->setText(m_core.selectAnswer(m_core.selected()));
        txtAddO->selectAll();
        updateMoveButtons();
    }
}

void AnswerPane::btnDelOClick()
{
    guarded([this] { m_core.deleteAnswer(); });
}

void AnswerPane::btnEdtOClick()
{
    guarded([this] { m_core.changeAnswer(txtAddO->text()); });
}

void AnswerPane::btnUOClick()
{
    guarded([this] { m_core.moveAnswerUp(); });
}

void AnswerPane::btnDOClick()
{
    guarded([this] { m_core.moveAnswerDown(); });
}

void AnswerPane::mnuCopyClick()
{
    m_core.copyAnswers();
    mnuIns->setEnabled(m_core.canPaste());
}

void AnswerPane::mnuCutClick()
{
    guarded([this] { m_core.cutAnswers(); });
    mnuIns->setEnabled(m_core.canPaste());
}

void AnswerPane::mnuInsClick()
{
    // The menu's enabled state may be out of date, so the core is asked again before pasting.
    if (!m_core.canPaste()) {
        mnuIns->setEnabled(false);
        return;
    }
    guarded([this] { m_core.pasteAnswers(); });
}

void AnswerPane::showHint(const QString &control)
{
    // The key depends on the control's name, the kind, the active column and the match mode. An
    // empty key leaves the current hint in place.
    const QString key = hintKey(control, m_core.screen().kind, m_core.rightColumnActive(), rbAll->isChecked());
    if (key.isEmpty())
        return;
    // A key in double quotes is shown as text without its quotes; any other key is looked up as a
    // language text.
    lblInfo->setText(key.startsWith(u'"') ? key.mid(1, key.size() - 2) : LangText(key));
}

void AnswerPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void AnswerPane::layOut()
{
    // All geometry comes from layoutAnswers for the current size and kind; the three answer
    // widgets share one rectangle, and only the one of the current kind is visible.
    const AnswerLayout l = layoutAnswers(size(), m_core.screen().kind);
    imgSTO->setGeometry(l.imgSTO);
    lblTOtv->setGeometry(l.lblTOtv);
    for (QWidget *w : std::initializer_list<QWidget *>{lstOtv, pnSootn, pnEText})
        w->setGeometry(l.answers);
    lstLOtv->setGeometry(l.leftColumn);
    lstROtv->setGeometry(l.rightColumn);
    imgHelp->setGeometry(l.hint);
    // imgIH and lblInfo are children of imgHelp, so their rectangles are moved into its
    // coordinates. Example: a hint at (10,200) and a label at (50,210) give (40,10).
    imgIH->setGeometry(l.imgIH.translated(-l.hint.topLeft()));
    lblInfo->setGeometry(l.lblInfo.translated(-l.hint.topLeft()));
    Label4->setGeometry(l.Label4);
    txtAddO->setGeometry(l.txtAddO);
    btnEdtO->setGeometry(l.btnEdtO);
    btnAddO->setGeometry(l.btnAddO);
    btnDelO->setGeometry(l.btnDelO);
    btnUO->setGeometry(l.btnUO);
    btnDO->setGeometry(l.btnDO);
}

bool AnswerPane::eventFilter(QObject *watched, QEvent *event)
{
    // Enter shows a hint, focus on a column makes it active, and a paint of pnSootn in matching
    // mode draws the frame.
    if (event->type() == QEvent::Enter)
        showHint(watched->objectName());
    else if (event->type() == QEvent::FocusIn && (watched == lstLOtv || watched == lstROtv))
        enterColumn(watched == lstROtv);
    else if (event->type() == QEvent::Paint && watched == pnSootn && m_core.screen().kind == AnswerKind::Matching) {
        // The active column is framed 1 pixel outside its list.
        QPainter p(pnSootn);
        p.setPen(QPen(kFrame, 2));
        const QRect list = (m_core.rightColumnActive() ? lstROtv : lstLOtv)->geometry();
        p.drawRect(QRectF(list).adjusted(-2, -2, 2, 2));
    }
    // Passes every event on, so the watched widgets still handle it themselves.
    return QWidget::eventFilter(watched, event);
}

} // namespace editor
