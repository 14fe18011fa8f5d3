/*
 * Builds the result window: the right and wrong percentages, a bar drawn from drawing operations,
 * the mark, and a two-column list of question lines that can be collapsed or expanded. Placement
 * comes from resultListPlacement through the window's own toggle. When a shared toggle is set,
 * each click writes the state to it and shareToggle reads the state from it. showSummary fills in
 * the data, showPercentages lays out the top labels after every text change, and recaptionSummary
 * reapplies the language texts through a Recaptioner.
 */
#include "resultview.h"

#include "controls.h"
#include "drawplayer.h"
#include "llang.h"

#include "shared/lang.h"
#include "shared/results.h"

#include <QHeaderView>
#include <QPainter>

namespace ui {
namespace {

constexpr int kMargin = 8;
constexpr QSize kButtonSize{100, 25};
constexpr QPoint kBarTopLeft{(ResultWindow::kClientWidth - 300) / 2, 28};
constexpr int kMarkTop = 56;

QString rightText()
{
    return LangText(QStringLiteral("frmResultlblT"), QStringLiteral("Правильно:"));
}

QString wrongText()
{
    return LangText(QStringLiteral("frmResultlblF"), QStringLiteral("Не правильно:"));
}

} // namespace

QList<draw::DrawOp> resultBar(int percent)
{
    using draw::DrawOp;
    // Percent is clamped to 0..100, and each percent is three pixels. Example: 50 gives split 149,
    // so the right rectangle runs from (1,1) to (149,H-1) and the wrong one from (149,1) to
    // (W-1,H-1). At 0 the split is -1, the right rectangle is left out and the wrong one starts at
    // x 1. At 100 the split is 299.
    const int R = qBound(0, percent, 100);
    const int W = kResultBarSize.width();
    const int H = kResultBarSize.height();
    const int split = 3 * R - 1;
    QList<DrawOp> ops{DrawOp::rectangle({0, 0}, {W, H}, kBarFrame, kBarInside)};
    if (split > 1)
        ops.append(DrawOp::rectangle({1, 1}, {split, H - 1}, kBarRight, kBarRight));
    if (split < W - 1)
        ops.append(DrawOp::rectangle({qMax(split, 1), 1}, {W - 1, H - 1}, kBarWrong, kBarWrong));
    return ops;
}

int rightLabelLeft(int clientWidth, int labelWidth)
{
    // Right-aligns a label with an 8-pixel margin. Example: client width 400 and label width 120
    // give 272.
    return clientWidth - labelWidth - 8;
}

ResultListPlacement resultListPlacement(bool collapsed, int listHeight)
{
    // Collapsed, the list starts at y 112, below the buttons at 80, in a window 145 high less the
    // frame allowance. Expanded, the list is at 72 and the buttons 8 below its bottom: a list 300
    // high puts them at 380, with a window height of 394.
    if (collapsed)
        return {true, QStringLiteral("frmResultbtnAdvO"), QStringLiteral("Подробно"), 112, 80, 145};
    constexpr int listTop = 72;
    return {false,   QStringLiteral("frmResultbtnAdvC"), QStringLiteral("Кратко"),
            listTop, listTop + listHeight + 8,           394};
}

ResultBar::ResultBar(QWidget *parent) : QWidget(parent)
{
    setFixedSize(kResultBarSize);
}

void ResultBar::setPercent(int percent)
{
    // Stored unclamped; resultBar clamps it when the bar is painted.
    m_percent = percent;
    update();
}

void ResultBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    draw::playDrawing(painter, resultBar(m_percent));
}

ResultWindow::ResultWindow(QWidget *parent, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    setObjectName(QStringLiteral("frmResult"));

    lblT = named(new Label(QStringLiteral("T"), this), QStringLiteral("lblT"));
    lblF = named(new Label(QStringLiteral("F"), this), QStringLiteral("lblF"));
    picRes = named(new ResultBar(this), QStringLiteral("picRes"));
    picRes->move(kBarTopLeft);
    Label2 = named(new Label(QStringLiteral("Предварительная оценка:"), this), QStringLiteral("Label2"));
    lblE = named(new Label(QStringLiteral("5"), this), QStringLiteral("lblE"));
    // The mark is bold, 16 px and red. The font and palette are copied from the label and then
    // changed, so its other settings stay.
    QFont markFont = lblE->font();
    markFont.setBold(true);
    markFont.setPixelSize(16);
    lblE->setFont(markFont);
    QPalette red = lblE->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    lblE->setPalette(red);

    btnOK = named(new Button(QStringLiteral("Закрыть"), this), QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnAdv = named(new Button(QStringLiteral("Подробно"), this), QStringLiteral("btnAdv"));
    btnOK->resize(kButtonSize);
    btnAdv->resize(kButtonSize);

    lstRes = named(new ReportList(this), QStringLiteral("lstRes"));
    lstRes->setColumnCount(2);
    lstRes->setHeaderLabels({QStringLiteral("Вопрос"), QStringLiteral("Результат")});
    lstRes->headerItem()->setTextAlignment(1, Qt::AlignCenter);
    lstRes->setColumnWidth(0, kResultQuestionColumnWidth);
    lstRes->setColumnWidth(1, kResultOutcomeColumnWidth);
    lstRes->header()->setSectionsClickable(false);
    lstRes->header()->setStretchLastSection(false);
    lstRes->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstRes->setSelectionMode(QAbstractItemView::SingleSelection);
    lstRes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The grid lines need a style sheet; with one, the selected row takes its colours from it too, or
    // it is drawn white on white.
    lstRes->setStyleSheet(QStringLiteral("QTreeView::item { border-right: 1px solid #c0c0c0; "
                                         "border-bottom: 1px solid #c0c0c0; }"
                                         "QTreeView::item:selected { background: palette(highlight); "
                                         "color: palette(highlighted-text); }"));
    QFont courier(QStringLiteral("Courier New"));
    courier.setPixelSize(13);
    lstRes->setFont(courier);
    // The two column widths plus the frame on both sides, so both columns fit exactly. The y of 0
    // is replaced when applyPlacement moves the list.
    const int listWidth = kResultQuestionColumnWidth + kResultOutcomeColumnWidth + 2 * lstRes->frameWidth();
    lstRes->setGeometry(kMargin, 0, listWidth, kResultListHeight);

    connect(btnOK, &QPushButton::clicked, this, &QWidget::close);
    connect(btnAdv, &QPushButton::clicked, this, &ResultWindow::btnAdvClick);
    // The row's top-level index is passed on, so listeners get a position in the list, not the
    // item.
    connect(lstRes, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *item) { questionChosen(lstRes->indexOfTopLevelItem(item)); });

    // Laid out once at construction, so the labels have positions before any summary is shown.
    showPercentages(rightText(), wrongText());
    const ResultListPlacement start = m_toggle.placement();
    // The starting layout comes from the window's own toggle, before any shared toggle is given.
    applyPlacement(start, LangText(start.captionKey, start.captionDefault));
}

void ResultWindow::shareToggle(ResultListToggle *toggle)
{
    m_shared = toggle;
    // Only the collapsed state is taken from the shared toggle. A null toggle leaves the window's
    // own state and just reapplies it.
    if (m_shared)
        m_toggle.setCollapsed(m_shared->collapsed());
    const ResultListPlacement placement = m_toggle.placement();
    applyPlacement(placement, LangText(placement.captionKey, placement.captionDefault));
}

void ResultWindow::showSummary(int percent, const QString &mark, const QStringList &questionLines)
{
    // Set first because showPercentages reads it for both labels.
    m_percent = percent;
    showPercentages(rightText(), wrongText());
    picRes->setPercent(percent);
    lblE->setText(mark);
    lblE->adjustSize();

    // Rows are rebuilt from scratch on each call; each line is split into a number cell and a
    // centred result cell.
    lstRes->clear();
    for (const QString &line : questionLines) {
        const results::QuestionCells cells = results::splitQuestionLine(line);
        auto *row = new QTreeWidgetItem(lstRes, {cells.number, cells.result});
        row->setTextAlignment(1, Qt::AlignCenter);
    }
}

void ResultWindow::showPercentages(const QString &right, const QString &wrong)
{
    // Example: 70 gives "Правильно: 70%" and "Не правильно: 30%". The wrong label is right-aligned
    // once adjustSize has given it its width.
    lblT->setText(right + u' ' + QString::number(m_percent) + u'%');
    lblF->setText(wrong + u' ' + QString::number(100 - m_percent) + u'%');
    lblT->adjustSize();
    lblF->adjustSize();
    lblT->move(kMargin, kMargin);
    lblF->move(rightLabelLeft(kClientWidth, lblF->width()), kMargin);
    Label2->adjustSize();
    Label2->move(kMargin, kMarkTop);
    lblE->adjustSize();
    // The mark sits one margin past Label2's right edge and is centred on Label2's height, so it
    // follows a caption of another length or a new mark.
    lblE->move(Label2->geometry().right() + 1 + kMargin, kMarkTop + (Label2->height() - lblE->height()) / 2);
}

void ResultWindow::applyPlacement(const ResultListPlacement &placement, const QString &caption)
{
    btnAdv->setText(caption);
    lstRes->move(kMargin, placement.listTop);
    btnAdv->move(kMargin, placement.buttonsTop);
    btnOK->move(kClientWidth - kMargin - kButtonSize.width(), placement.buttonsTop);
    // The window height is fixed at the placement's height less kFrameAllowance, so the user
    // cannot resize it.
    setFixedSize(kClientWidth, placement.windowHeight - kFrameAllowance);
}

void ResultWindow::btnAdvClick()
{
    const ResultListPlacement placement = m_toggle.click();
    // The shared toggle is updated only after the click has changed the window's own state.
    if (m_shared)
        m_shared->setCollapsed(m_toggle.collapsed());
    applyPlacement(placement, LangText(placement.captionKey, placement.captionDefault));
}

void ResultWindow::recaptionSummary(Recaptioner &r)
{
    // Texts come from the run's snapshot r rather than LangText, so the button and percentage
    // captions use the same language read as the other captions. showPercentages then lays the
    // labels out again for the new text lengths.
    r.windowCaption(this, QStringLiteral("frmResult"));
    r.caption(Label2, QStringLiteral("frmResultLabel2"));
    r.caption(btnOK, QStringLiteral("frmResultbtnOK"));
    const ResultListPlacement placement = m_toggle.placement();
    btnAdv->setText(r.text(placement.captionKey, placement.captionDefault));
    showPercentages(r.text(QStringLiteral("frmResultlblT"), QStringLiteral("Правильно:")),
                    r.text(QStringLiteral("frmResultlblF"), QStringLiteral("Не правильно:")));
}

} // namespace ui
