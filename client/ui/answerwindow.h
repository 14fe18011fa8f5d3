// The pupil program's answer-detail window: one question's page and the pupil's answer to it, laid out
// by the kind of the question.
#pragma once

#include "client/core/resultlayout.h"
#include "client/core/testrun.h"

#include <QString>
#include <QWidget>

class QLineEdit;
class QListWidget;

namespace ui {
class GroupBox;
class PageBrowser;
class Recaptioner;
} // namespace ui

namespace client {

using ui::PageBrowser;

class TfrmARes : public QWidget
{
    Q_OBJECT
public:
    // clientFolder: the program's folder; the page is written to its Tests/temp.htm, beside the
    // downloaded test's picture folder, so the page's relative links resolve.
    explicit TfrmARes(const QString &clientFolder, QWidget *parent = nullptr);

    // Shows the question's page and `answer`, the text of its answer record after "q;". False, with
    // nothing shown, when the test lacks the question. Throws UserError when the page cannot be written.
    bool showAnswer(const Question &question, const QString &answer);

    AnswerKind kind() const { return m_kind; }
    QString pagePath() const;

    void LLang(ui::Recaptioner &r);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layOut();

    QString m_folder;
    AnswerKind m_kind = AnswerKind::Choice;

    PageBrowser *txtVpr;
    ui::GroupBox *pnAnsw;
    QListWidget *lstOtv;
    QListWidget *lstLOtv;
    QListWidget *lstROtv;
    QLineEdit *txtOtv;
};

} // namespace client
