/*
 * Shows one pupil's Review in a window that deletes itself when closed. showReview stores the
 * review, fills the summary through the base ResultWindow, overlays a note on the empty question
 * list when the record has no answers, and centres the window over its parent. Choosing a question
 * row splits the matching answer record and opens the viewer on that answer. LLang re-captions the
 * summary and the note.
 */
#include "server/ui/reviewwindow.h"

#include "orlam/orlam.h"
#include "shared/lang.h"
#include "shared/results.h"
#include "shared/ui/controls.h"
#include "shared/ui/llang.h"

#include <QHeaderView>
#include <QLabel>

namespace server {
namespace {

QString noAnswersText()
{
    return LangText(QStringLiteral("msgNoAnswers"),
                    QStringLiteral("Ответы по вопросам для этого результата в записи ученика не найдены; "
                                   "показаны процент и оценка."));
}

} // namespace

TfrmResult::TfrmResult(std::function<QString()> questionWord, QWidget *parent)
    : ui::ResultWindow(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_questionWord(std::move(questionWord))
{
    // Each window frees itself when it is closed, so the opener must not keep the pointer after
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Результаты тестирования"));
    // Stands in the empty list when the record holds no answers for the entry.
    lblNote = ui::named(new QLabel(lstRes->viewport()), QStringLiteral("lblNote"));
    lblNote->setTextFormat(Qt::PlainText);
    lblNote->setWordWrap(true);
    lblNote->setAlignment(Qt::AlignCenter);
    lblNote->setGeometry(lstRes->viewport()->rect().adjusted(8, 8, -8, -8));
    lblNote->hide();
    ui::Recaptioner r;
    LLang(r);
}

void TfrmResult::showReview(const Review &review)
{
    m_review = review;
    showSummary(review.percent, review.mark, review.questionLines);
    lblNote->setText(noAnswersText());
    // The note's rectangle is recomputed on every show so that it fits the list viewport's size at
    // that moment, with an 8-pixel margin on each side.
    lblNote->setGeometry(lstRes->viewport()->rect().adjusted(8, 8, -8, -8));
    lblNote->setVisible(review.answersMissing);
    if (parentWidget())
        move(parentWidget()->frameGeometry().center() - rect().center());
    show();
    raise();
    activateWindow();
}

void TfrmResult::questionChosen(int row)
{
    if (row < 0 || row >= m_review.answerRecords.size())
        return;
    // Rows index answerRecords directly. A record that does not split into answer cells is ignored
    // without any message.
    const std::optional<results::AnswerCells> record = results::splitAnswerRecord(m_review.answerRecords.at(row));
    if (!record)
        return;
    // The viewer counts questions from zero, so a record for question 3 opens index 2.
    // m_questionWord is called at each click, so the word follows the current language.
    orlam::ViewTest(orlam::viewerText(m_review.testPath), orlam::viewerText(QStringLiteral("result#") + record->answer),
                    QString(), orlam::viewerText(m_questionWord()), record->question - 1);
}

void TfrmResult::LLang(ui::Recaptioner &r)
{
    recaptionSummary(r);
    lblNote->setText(noAnswersText());
}

} // namespace server
