/*
 * Shows the pupil's finished result and lets them open the detail of one answered question.
 * showResult keeps its own copy of the answer records and of the run, fills the summary and
 * recolours the background with the scheme's second colour. questionChosen later turns a row back
 * into a record, looks the question up in the stored run and shows it in a detail window made on
 * first use. closeEvent emits closed once and closes the detail window with it.
 */
#include "client/ui/resultwindow.h"

#include "client/ui/answerwindow.h"
#include "shared/results.h"
#include "shared/ui/controls.h"
#include "shared/ui/dialogs.h"
#include "shared/ui/drawplayer.h"
#include "shared/ui/llang.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPainter>
#include <QScreen>

namespace client {

void tellResultKept(QWidget *parent, const QString &resultPath)
{
    ui::information(parent, LangText(QStringLiteral("msgResKeptCap"), QStringLiteral("Результаты не доставлены")),
                    LangText(QStringLiteral("msgResKept"),
                             QStringLiteral("Сервер не подтвердил приём результатов. Они сохранены в файле:")) +
                        u' ' + QDir::toNativeSeparators(resultPath));
}

TfrmResult::TfrmResult(const QString &clientFolder, QWidget *parent)
    : ui::ResultWindow(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_folder(clientFolder)
{
    // The background stays kResultWindowColour until showResult replaces it with the scheme
    // colour.
    setWindowTitle(QStringLiteral("Подождите, идёт отправка результатов "));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, draw::toQColor(kResultWindowColour));
    setPalette(p);
}

void TfrmResult::showResult(const FinalResult &result, const TestRun &run, const SchemeColors &colours)
{
    m_answerRecords = run.answerRecords();
    m_run.emplace(run);
    showSummary(result.percent, result.mark, run.questionLines());

    QPalette p = palette();
    p.setColor(QPalette::Window, draw::toQColor(colours[1]));
    setPalette(p);

    // Centring happens only on the first showing, so a later call leaves a window the pupil moved
    // where it is.
    if (!isVisible() && screen())
        move(screen()->availableGeometry().center() - rect().center());
    show();
    raise();
    activateWindow();
}

void TfrmResult::questionChosen(int row)
{
    // A row outside the stored records, or a call before showResult has stored a run, does
    // nothing; so does a record that fails to split or names a question the run lacks.
    if (row < 0 || row >= m_answerRecords.size() || !m_run)
        return;
    const std::optional<results::AnswerCells> record = results::splitAnswerRecord(m_answerRecords.at(row));
    if (!record)
        return;
    const Question question = m_run->questionAt(record->question);
    if (!question.present)
        return;
    // The detail window is made once, as this window's child, and reused for every later row.
    ui::guarded(this, [&] {
        if (!frmARes)
            frmARes = new TfrmARes(m_folder, this);
        frmARes->showAnswer(question, record->answer);
    });
}

void TfrmResult::LLang(ui::Recaptioner &r)
{
    recaptionSummary(r);
    r.columns(this, lstRes, 0, 1);
    if (frmARes)
        frmARes->LLang(r);
}

void TfrmResult::closeEvent(QCloseEvent *event)
{
    event->accept();
    // Later close events are still accepted, but closed is emitted only for the first.
    if (m_closed)
        return;
    m_closed = true;
    if (frmARes)
        frmARes->close();
    emit closed();
}

} // namespace client
