/*
 * Shows one answered question in a tool window. showAnswer writes the question's page to
 * Tests/temp.htm under the client folder and displays it, then fills one answer view by kind and
 * hides the others: a list of choices, two matching columns, or a read-only line for typed text.
 * Geometry comes from layoutAnswerDetail for the current size and kind, and is reapplied on every
 * resize and after each new answer.
 */
#include "client/ui/answerwindow.h"
#include "shared/ui/pagebrowser.h"

#include "shared/cp1251.h"
#include "shared/textfile.h"
#include "shared/ui/controls.h"
#include "shared/ui/drawplayer.h"
#include "shared/ui/llang.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>

namespace client {
namespace {

// The pieces of an answer record that end in ";", without it; text after the last ";" is no piece.
QStringList recordPieces(const QString &answer)
{
    QStringList pieces = answer.split(u';');
    // "a;b;" splits into a, b and an empty tail, which is dropped; "a;b" keeps only a; an empty
    // answer gives no pieces.
    pieces.removeLast();
    return pieces;
}

QListWidget *answerList(QWidget *parent, const QString &name)
{
    auto *list = ui::named(new QListWidget(parent), name);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

} // namespace

TfrmARes::TfrmARes(const QString &clientFolder, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint), m_folder(clientFolder)
{
    setObjectName(QStringLiteral("frmARes"));
    setWindowTitle(LangText(QStringLiteral("frmARes"), QStringLiteral("Результат ответа на вопрос")));
    setMinimumSize(kAnswerDetailMinimumSize);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, draw::toQColor(kResultWindowColour));
    setPalette(p);

    txtVpr = ui::named(new PageBrowser(this), QStringLiteral("txtVpr"));
    txtVpr->setOpenLinks(false);
    pnAnsw = ui::named(new ui::GroupBox(LangText(QStringLiteral("frmARespnAnsw"), QStringLiteral("Результаты")), this),
                       QStringLiteral("pnAnsw"));
    lstOtv = answerList(pnAnsw, QStringLiteral("lstOtv"));
    lstOtv->setFrameShape(QFrame::NoFrame);
    lstLOtv = answerList(this, QStringLiteral("lstLOtv"));
    lstROtv = answerList(this, QStringLiteral("lstROtv"));
    txtOtv = ui::named(new QLineEdit(this), QStringLiteral("txtOtv"));
    txtOtv->setReadOnly(true);
    lstLOtv->hide();
    lstROtv->hide();
    txtOtv->hide();

    resize(kAnswerDetailMinimumSize);
    layOut();
}

QString TfrmARes::pagePath() const
{
    return QDir(m_folder).filePath(QStringLiteral("Tests/temp.htm"));
}

bool TfrmARes::showAnswer(const Question &question, const QString &answer)
{
    // Nothing is written or changed when the test lacks the question.
    if (!question.present)
        return false;

    const QString page = pagePath();
    // Creates the Tests folder when it is missing, so that the page can be written.
    QDir().mkpath(QFileInfo(page).absolutePath());
    textfile::writeLines(page, question.text);
    txtVpr->showPage(page);

    m_kind = question.kind;
    // All views are cleared so that no earlier answer shows through a view of another kind.
    lstOtv->clear();
    lstLOtv->clear();
    lstROtv->clear();
    txtOtv->clear();
    switch (m_kind) {
    case AnswerKind::Choice:
        lstOtv->addItems(recordPieces(answer));
        break;
    case AnswerKind::Matching:
        // The left column is the question's own, and the right column is the pupil's order from
        // the record.
        lstLOtv->addItems(question.left);
        lstROtv->addItems(recordPieces(answer));
        break;
    case AnswerKind::Typed:
        txtOtv->setText(answer);
        break;
    }
    pnAnsw->setVisible(m_kind == AnswerKind::Choice);
    lstLOtv->setVisible(m_kind == AnswerKind::Matching);
    lstROtv->setVisible(m_kind == AnswerKind::Matching);
    txtOtv->setVisible(m_kind == AnswerKind::Typed);

    // The layout depends on m_kind, so it is redone after the kind has been set.
    layOut();
    // Centred only when first shown; an open window keeps its place and size.
    if (!isVisible() && screen())
        move(screen()->availableGeometry().center() - rect().center());
    show();
    raise();
    activateWindow();
    return true;
}

void TfrmARes::LLang(ui::Recaptioner &r)
{
    r.windowCaption(this, QStringLiteral("frmARes"));
    r.caption(pnAnsw, QStringLiteral("frmARespnAnsw"));
}

void TfrmARes::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void TfrmARes::layOut()
{
    const AnswerDetailLayout l = layoutAnswerDetail(size(), m_kind);
    txtVpr->setGeometry(l.txtVpr);
    pnAnsw->setGeometry(l.pnAnsw);
    lstOtv->setGeometry(l.lstOtv);
    lstLOtv->setGeometry(l.lstLOtv);
    lstROtv->setGeometry(l.lstROtv);
    txtOtv->setGeometry(l.txtOtv);
}

} // namespace client
