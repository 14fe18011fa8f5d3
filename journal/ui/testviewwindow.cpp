/*
 * Shows one test question with a pupil's answer in a tool window that is kept and reused.
 * showQuestion has the TestView model open the test, fills only the widgets for the answer's kind,
 * builds the caption, lays everything out and shows the question page last. FormResize places
 * every child from layoutTestView's rectangles, both after new content and on each resize. OK only
 * hides the window, so the next showQuestion finds the same widgets and model and centers the
 * window again.
 */
#include "journal/ui/testviewwindow.h"

#include "journal/core/layout.h"

#include "shared/lang.h"
#include "shared/ui/controls.h"
#include "shared/ui/dialogs.h"
#include "shared/ui/llang.h"
#include "shared/ui/pagebrowser.h"

#include <QColor>
#include <QLineEdit>
#include <QListWidget>

namespace journal {
namespace {

constexpr QSize kStartSize{440, 470};
// Buttons get fixed sizes up front because FormResize passes their current sizes into the layout
// rather than measuring them.
constexpr QSize kOkSize{75, 25};
constexpr QSize kAdvSize{110, 25};

} // namespace

TfrmVT::TfrmVT(const QString &testsFolder, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      m_testsFolder(testsFolder)
{
    setObjectName(QStringLiteral("frmVT"));
    setWindowTitle(QStringLiteral("Просмотр теста"));
    setMinimumSize(kTestViewMinimumSize);
    resize(kStartSize);

    VV = ui::named(new ui::PageBrowser(this), QStringLiteral("VV"));
    lbl1 = ui::named(new ui::Label(this), QStringLiteral("lbl1"));
    lbl1->setTextFormat(Qt::PlainText); // the pupil's and the test's own texts
    lstV = ui::named(new QListWidget(this), QStringLiteral("lstV"));
    lstLOtv = ui::named(new QListWidget(this), QStringLiteral("lstLOtv"));
    lstROtv = ui::named(new QListWidget(this), QStringLiteral("lstROtv"));
    for (QListWidget *list : {lstV, lstLOtv, lstROtv})
        list->setSelectionMode(QAbstractItemView::NoSelection);
    txtOtv = ui::named(new QLineEdit(this), QStringLiteral("txtOtv"));
    txtOtv->setReadOnly(true);
    btnAdv = ui::named(new ui::Button(QStringLiteral("Дополнительно"), this), QStringLiteral("btnAdv"));
    btnOK = ui::named(new ui::Button(QStringLiteral("ОК"), this), QStringLiteral("btnOK"));
    btnAdv->resize(kAdvSize);
    btnOK->resize(kOkSize);

    connect(btnAdv, &QPushButton::clicked, this, &TfrmVT::btnAdvClick);
    // WA_DeleteOnClose is not set, so close only hides the window; the object and its model
    // survive for the next question.
    connect(btnOK, &QPushButton::clicked, this, &QWidget::close);
}

void TfrmVT::LLang(ui::Recaptioner &r)
{
    r.windowCaption(this, QStringLiteral("frmVT"));
    r.caption(btnAdv, QStringLiteral("frmVTbtnAdv"));
    r.caption(btnOK, QStringLiteral("frmVTbtnOK"));
}

void TfrmVT::showQuestion(const QString &testPath, int index, const QString &answer)
{
    m_model.open(testPath, index, answer);
    const QuestionView &v = m_model.view();

    // All four answer widgets are cleared because only the ones for the new kind are refilled
    // below.
    lstV->clear();
    lstLOtv->clear();
    lstROtv->clear();
    txtOtv->clear();
    QString caption = LangText(v.captionKey, v.captionDefault);
    switch (v.kind) {
    case testdoc::AnswerKind::Choice:
        // A choice question without option rows shows answerItems as plain lines, with no marks
        // and no legend in the caption.
        if (v.options.isEmpty()) {
            lstV->addItems(v.answerItems);
            break;
        }
        // Every option: the pupil's ticks as check marks, the right ones in green with a word saying so.
        for (const OptionRow &option : v.options) {
            auto *item = new QListWidgetItem(lstV);
            // Enabled but not user-checkable: the check box shows the pupil's tick and cannot be
            // changed from here.
            item->setFlags(Qt::ItemIsEnabled);
            item->setCheckState(option.chosen ? Qt::Checked : Qt::Unchecked);
            item->setText(option.right ? option.text + QStringLiteral("   \u2714 ") +
                                             LangText(QStringLiteral("frmVTright"), QStringLiteral("верный ответ"))
                                       : option.text);
            // Green is tested first, so a right option the pupil ticked is green; only a ticked
            // wrong option turns red, an unticked wrong one keeps the default colour.
            if (option.right)
                item->setForeground(QColor(0x00, 0x80, 0x00));
            else if (option.chosen)
                item->setForeground(QColor(0xC0, 0x00, 0x00));
        }
        lstV->addItems(v.extraItems);
        caption += u' ' + LangText(QStringLiteral("frmVTlegend1"),
                                   QStringLiteral("(отмечен выбор ученика, зелёным - верные ответы)"));
        break;
    case testdoc::AnswerKind::Matching:
        lstLOtv->addItems(v.leftColumn);
        // The pupil's partner of each left item, with the right one beside it where they differ.
        for (qsizetype i = 0; i < v.answerItems.size(); ++i) {
            auto *item = new QListWidgetItem(v.answerItems[i], lstROtv);
            // Answers past the end of rightColumn have nothing to compare with and stay plain.
            if (i >= v.rightColumn.size())
                continue;
            // Exact text equality: "Париж" against "Париж" becomes "Париж   ✔" in green; "Рим"
            // against "Париж" becomes "Рим   (верно: Париж)" in red.
            if (v.answerItems[i] == v.rightColumn[i]) {
                item->setText(v.answerItems[i] + QStringLiteral("   \u2714"));
                item->setForeground(QColor(0x00, 0x80, 0x00));
            } else {
                item->setText(v.answerItems[i] + QStringLiteral("   (") +
                              LangText(QStringLiteral("frmVTrightPair"), QStringLiteral("верно:")) + u' ' +
                              v.rightColumn[i] + u')');
                item->setForeground(QColor(0xC0, 0x00, 0x00));
            }
        }
        break;
    // Every kind other than Choice and Matching takes this branch: the typed text goes into the
    // line edit, and a known expected answer is appended to the caption.
    default:
        txtOtv->setText(v.answerText);
        if (!v.expected.isEmpty())
            caption += QStringLiteral("   ") +
                       LangText(QStringLiteral("frmVTexpected"), QStringLiteral("Правильный ответ:")) + u' ' +
                       v.expected;
        break;
    }
    lstV->setVisible(v.kind == testdoc::AnswerKind::Choice);
    lstLOtv->setVisible(v.kind == testdoc::AnswerKind::Matching);
    lstROtv->setVisible(v.kind == testdoc::AnswerKind::Matching);
    // The line edit is shown only for Typed.
    txtOtv->setVisible(v.kind == testdoc::AnswerKind::Typed);
    lbl1->setText(caption);
    // Runs after the caption is set, since layoutTestView is given the label's size hint, which
    // changes with the new text.
    FormResize();

    // Centered on the parent's frame only when the window is hidden; an open window keeps where
    // the user put it, but is still raised and activated.
    if (!isVisible()) {
        if (QWidget *main = parentWidget())
            move(main->frameGeometry().center() - QPoint(width() / 2, height() / 2));
        show();
    }
    raise();
    activateWindow();
    // The page is written into the tests folder and shown last, once caption and answer widgets
    // are in place.
    ui::guarded(this, [&] { VV->showPage(m_model.writePage(m_testsFolder)); });
}

void TfrmVT::btnAdvClick()
{
    ui::guarded(this, [&] { ui::information(this, {}, m_model.information()); });
}

void TfrmVT::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

void TfrmVT::FormResize()
{
    // Every widget gets a rectangle, hidden ones included; the kind decides which rectangles the
    // answer widgets receive.
    const TestViewLayout l = layoutTestView(size(), m_model.view().kind, lbl1->sizeHint(), btnOK->size(),
                                            btnAdv->size(), txtOtv->sizeHint().height());
    VV->setGeometry(l.VV);
    lbl1->setGeometry(l.lbl1);
    lstV->setGeometry(l.lstV);
    lstLOtv->setGeometry(l.lstLOtv);
    lstROtv->setGeometry(l.lstROtv);
    txtOtv->setGeometry(l.txtOtv);
    btnOK->setGeometry(l.btnOK);
    btnAdv->setGeometry(l.btnAdv);
}

} // namespace journal
