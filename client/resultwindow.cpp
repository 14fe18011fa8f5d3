/*
 * Builds and fills the result window of the pupil program. The constructor lays out the labels,
 * the bar and the two-column list at a zero percentage. showResult then takes the final
 * percentage, mark and a copy of the run, fills one list row per question line and shows the
 * window. The list toggle moves the list and buttons and resizes the window; a double click on a
 * row opens the answer-detail window for that question. Closing removes the result file once
 * delivery is confirmed, or tells the pupil where it was kept.
 */
#include "resultwindow.h"

#include "client/answerwindow.h"
#include "client/drawplayer.h"
#include "shared/results.h"
#include "shared/ui/controls.h"
#include "shared/ui/dialogs.h"
#include "shared/ui/llang.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPainter>
#include <QScreen>

namespace client {
namespace {

constexpr int kMargin = 8;
constexpr QSize kButtonSize{100, 25};
// Centres the 300-pixel bar: (326 - 300) / 2 = 13 pixels from the left.
constexpr QPoint kBarTopLeft{(TfrmResult::kClientWidth - 300) / 2, 28};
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

ResultBar::ResultBar(QWidget *parent) : QWidget(parent)
{
    setFixedSize(kResultBarSize);
}

void ResultBar::setPercent(int percent)
{
    m_percent = percent;
    update();
}

void ResultBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    playDrawing(painter, resultBar(m_percent));
}

TfrmResult::TfrmResult(const QString &clientFolder, QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_folder(clientFolder)
{
    setObjectName(QStringLiteral("frmResult"));
    setWindowTitle(QStringLiteral("Подождите, идёт отправка результатов "));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, toQColor(kResultWindowColour));
    setPalette(p);

    lblT = ui::named(new ui::Label(QStringLiteral("T"), this), QStringLiteral("lblT"));
    lblF = ui::named(new ui::Label(QStringLiteral("F"), this), QStringLiteral("lblF"));
    picRes = ui::named(new ResultBar(this), QStringLiteral("picRes"));
    picRes->move(kBarTopLeft);
    Label2 = ui::named(new ui::Label(QStringLiteral("Предварительная оценка:"), this), QStringLiteral("Label2"));
    // The mark label is bold, 16-pixel and red; showResult replaces its initial text with the
    // mark, which may be empty.
    lblE = ui::named(new ui::Label(QStringLiteral("5"), this), QStringLiteral("lblE"));
    QFont markFont = lblE->font();
    markFont.setBold(true);
    markFont.setPixelSize(16);
    lblE->setFont(markFont);
    QPalette red = lblE->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    lblE->setPalette(red);

    btnOK = ui::named(new ui::Button(QStringLiteral("Закрыть"), this), QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnAdv = ui::named(new ui::Button(QStringLiteral("Подробно"), this), QStringLiteral("btnAdv"));
    btnOK->resize(kButtonSize);
    btnAdv->resize(kButtonSize);

    lstRes = ui::named(new ui::ReportList(this), QStringLiteral("lstRes"));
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
    lstRes->setStyleSheet(QStringLiteral("QTreeView::item { border-right: 1px solid #c0c0c0; "
                                         "border-bottom: 1px solid #c0c0c0; }"));
    QFont courier(QStringLiteral("Courier New"));
    courier.setPixelSize(13);
    lstRes->setFont(courier);
    // Wide enough for both fixed columns plus the frame on either side: 70 + 236 = 306 pixels and
    // twice the frame width.
    const int listWidth = kResultQuestionColumnWidth + kResultOutcomeColumnWidth + 2 * lstRes->frameWidth();
    // Top 0 is only a start; applyPlacement moves the list to its placement's top.
    lstRes->setGeometry(kMargin, 0, listWidth, kResultListHeight);

    connect(btnOK, &QPushButton::clicked, this, &QWidget::close);
    connect(btnAdv, &QPushButton::clicked, this, &TfrmResult::btnAdvClick);
    connect(lstRes, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) { lstResDblClick(item); });

    // m_percent is still 0 here, so the labels read 0% and 100% until showResult.
    showPercentages(rightText(), wrongText());
    const ResultListPlacement start = m_toggle.placement();
    applyPlacement(start, LangText(start.captionKey, start.captionDefault));
}

void TfrmResult::showResult(const FinalResult &result, const TestRun &run, const SchemeColors &colours,
                            const QString &resultPath)
{
    m_percent = result.percent;
    m_resultPath = resultPath;
    // The run is copied so the detail window can still read its questions; answer records line up
    // with list rows, both taken in the order the questions were asked.
    m_answerRecords = run.answerRecords();
    m_run.emplace(run);

    showPercentages(rightText(), wrongText());
    picRes->setPercent(result.percent);
    lblE->setText(result.mark);
    lblE->adjustSize();

    lstRes->clear();
    for (const QString &line : run.questionLines()) {
        const results::QuestionCells cells = results::splitQuestionLine(line);
        auto *row = new QTreeWidgetItem(lstRes, {cells.number, cells.result});
        row->setTextAlignment(1, Qt::AlignCenter);
    }

    QPalette p = palette();
    p.setColor(QPalette::Window, toQColor(colours[1]));
    setPalette(p);

    // Centred only on the first showing, so a window already on screen keeps its place.
    if (!isVisible() && screen())
        move(screen()->availableGeometry().center() - rect().center());
    show();
    raise();
    activateWindow();
}

void TfrmResult::showPercentages(const QString &right, const QString &wrong)
{
    lblT->setText(right + u' ' + QString::number(m_percent) + u'%');
    // The wrong share is 100 minus the right share: 83% right shows 17% wrong.
    lblF->setText(wrong + u' ' + QString::number(100 - m_percent) + u'%');
    lblT->adjustSize();
    lblF->adjustSize();
    lblT->move(kMargin, kMargin);
    lblF->move(rightLabelLeft(kClientWidth, lblF->width()), kMargin);
    Label2->adjustSize();
    Label2->move(kMargin, kMarkTop);
    lblE->adjustSize();
    // The mark sits a margin right of Label2, centred on it vertically; right() is the last pixel
    // column, hence the + 1. A 16-pixel Label2 and a 20-pixel mark put the mark at top 54.
    lblE->move(Label2->geometry().right() + 1 + kMargin, kMarkTop + (Label2->height() - lblE->height()) / 2);
}

void TfrmResult::applyPlacement(const ResultListPlacement &placement, const QString &caption)
{
    btnAdv->setText(caption);
    lstRes->move(kMargin, placement.listTop);
    btnAdv->move(kMargin, placement.buttonsTop);
    // The OK button is right-aligned: 326 - 8 - 100 = 218.
    btnOK->move(kClientWidth - kMargin - kButtonSize.width(), placement.buttonsTop);
    // The placement height is the outer one, so the frame allowance is taken off for the client
    // height.
    setFixedSize(kClientWidth, placement.windowHeight - kFrameAllowance);
}

void TfrmResult::btnAdvClick()
{
    const ResultListPlacement placement = m_toggle.click();
    applyPlacement(placement, LangText(placement.captionKey, placement.captionDefault));
}

void TfrmResult::lstResDblClick(QTreeWidgetItem *item)
{
    const int row = lstRes->indexOfTopLevelItem(item);
    // The row index is also the answer record's index; a stale row, a run not yet shown, an
    // unreadable record or a question the test lacks ends quietly.
    if (row < 0 || row >= m_answerRecords.size() || !m_run)
        return;
    const std::optional<results::AnswerCells> record = results::splitAnswerRecord(m_answerRecords.at(row));
    if (!record)
        return;
    const Question question = m_run->questionAt(record->question);
    if (!question.present)
        return;
    ui::guarded(this, [&] {
        // Made once and reused for later double clicks.
        if (!frmARes)
            frmARes = new TfrmARes(m_folder, this);
        frmARes->showAnswer(question, record->answer);
    });
}

void TfrmResult::LLang(ui::Recaptioner &r)
{
    r.windowCaption(this, QStringLiteral("frmResult"));
    r.caption(Label2, QStringLiteral("frmResultLabel2"));
    r.caption(btnOK, QStringLiteral("frmResultbtnOK"));
    r.columns(this, lstRes, 0, 1);
    const ResultListPlacement placement = m_toggle.placement();
    // The caption follows the toggle's current state, not the constructor's text.
    btnAdv->setText(r.text(placement.captionKey, placement.captionDefault));
    showPercentages(r.text(QStringLiteral("frmResultlblT"), QStringLiteral("Правильно:")),
                    r.text(QStringLiteral("frmResultlblF"), QStringLiteral("Не правильно:")));
    if (frmARes)
        frmARes->LLang(r);
}

void TfrmResult::closeEvent(QCloseEvent *event)
{
    event->accept();
    // The close is accepted every time, but removal, the message and closed() happen only on the
    // first close.
    if (m_closed)
        return;
    m_closed = true;
    if (frmARes)
        frmARes->close();
    // The file is the pupil's only copy until the server has confirmed it.
    if (!m_resultPath.isEmpty()) {
        // Removed only after the server confirmed it; otherwise the pupil is told the path, if the
        // file is still there.
        if (m_delivered)
            QFile::remove(m_resultPath);
        else if (QFile::exists(m_resultPath))
            ui::information(this, LangText(QStringLiteral("msgResKeptCap"), QStringLiteral("Результаты не доставлены")),
                            LangText(QStringLiteral("msgResKept"),
                                     QStringLiteral("Сервер не подтвердил приём результатов. Они сохранены в файле:")) +
                                u' ' + QDir::toNativeSeparators(m_resultPath));
    }
    emit closed();
}

} // namespace client
