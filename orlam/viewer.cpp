/*
 * Shows a loaded test's questions one at a time in a read-only window. The constructor loads the
 * test, builds the widgets, and shows the requested question, or the first if that index is
 * outside the test. Prev and Next step by one through showQuestion, which updates the heading, the
 * counter and the buttons, then reads the question to fill the page, its answer kind, its
 * typed-answer rule and the answer list. In result mode the pupil's answer joins the list only on
 * the question recorded in m_answered.
 */
#include "viewer.h"

#include "shared/lang.h"
#include "shared/testdoc.h"
#include "shared/testfile.h"
#include "shared/ui/controls.h"
#include "shared/usererror.h"

#include <QColor>
#include <QFileInfo>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace orlam {
namespace {


QString kindText(const Question &q)
{
    // An unrecognised kind is shown as the raw value from the question, after the "unknown" label.
    if (!q.kind)
        return LangText(QStringLiteral("orlamKindUnknown"), QStringLiteral("Неизвестный вид ответа:")) + u' ' +
               q.kindValue;
    switch (*q.kind) {
    case AnswerKind::Choice:
        return LangText(QStringLiteral("orlamKindChoice"), QStringLiteral("Выбор ответа из списка"));
    case AnswerKind::Matching:
        return LangText(QStringLiteral("orlamKindMatching"), QStringLiteral("Сопоставление двух столбцов"));
    case AnswerKind::Typed:
        return LangText(QStringLiteral("orlamKindTyped"), QStringLiteral("Ввод ответа"));
    }
    // Reached only when kind holds a value outside the three handled cases.
    return {};
}

// How a typed answer is compared: the match mode and the letter-case rule.
QString typedRuleText(const Question &q)
{
    const QString mode = q.keyWords ? LangText(QStringLiteral("orlamKeyWords"), QStringLiteral("Ключевые слова"))
                                    : LangText(QStringLiteral("orlamExact"), QStringLiteral("Точное совпадение"));
    const QString letterCase =
        q.caseMatters ? LangText(QStringLiteral("orlamCaseMatters"), QStringLiteral("Различать регистр букв"))
                      : LangText(QStringLiteral("orlamCaseIgnored"), QStringLiteral("Регистр букв не различается"));
    return mode + QStringLiteral("; ") + letterCase;
}

} // namespace

TfrmView::TfrmView(const QString &testPath, const QString &mode, const QString &title, const QString &questionWord,
                   qint32 questionIndex, QWidget *parent)
    : QWidget(parent, Qt::Window), m_test(testfile::load(testPath)),
      // Question pages name their pictures "<stem>.files/<name>", relative to the folder of the test file.
      m_pageFolder(QFileInfo(testPath).absolutePath()), m_mode(parseMode(mode)),
      m_questionWord(questionWord.isEmpty() ? LangText(QStringLiteral("Question"), QStringLiteral("Вопрос"))
                                            : questionWord),
      m_count(std::max(0, testdoc::questionCount(m_test)))
{
    setObjectName(QStringLiteral("frmView"));
    setWindowTitle(title.isEmpty() ? LangText(QStringLiteral("orlamCaption"), QStringLiteral("Просмотр теста"))
                                   : title);

    lblQuestion = ui::named(new ui::Label(this), QStringLiteral("lblQuestion"));
    QFont bold = lblQuestion->font();
    bold.setBold(true);
    lblQuestion->setFont(bold);
    lblCount = ui::named(new ui::Label(this), QStringLiteral("lblCount"));
    txtQuestion = ui::named(new ui::PageBrowser(this), QStringLiteral("txtQuestion"));
    txtQuestion->setOpenLinks(false); // the page stays the question; the viewer is read-only
    lblKind = ui::named(new ui::Label(this), QStringLiteral("lblKind"));
    lblRule = ui::named(new ui::Label(this), QStringLiteral("lblRule"));
    lstAnswers = ui::named(new ui::ReportList(this), QStringLiteral("lstAnswers"));
    lstAnswers->header()->setStretchLastSection(true);
    btnPrev = ui::named(new ui::Button(LangText(QStringLiteral("orlamPrev"), QStringLiteral("Предыдущий")), this),
                        QStringLiteral("btnPrev"));
    btnNext = ui::named(new ui::Button(LangText(QStringLiteral("orlamNext"), QStringLiteral("Следующий")), this),
                        QStringLiteral("btnNext"));
    btnClose = ui::named(new ui::Button(LangText(QStringLiteral("orlamClose"), QStringLiteral("Закрыть")), this),
                         QStringLiteral("btnClose"));

    auto *heading = new QHBoxLayout;
    heading->addWidget(lblQuestion);
    heading->addStretch();
    heading->addWidget(lblCount);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnPrev);
    buttons->addWidget(btnNext);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(heading);
    layout->addWidget(txtQuestion, 3);
    layout->addWidget(lblKind);
    layout->addWidget(lblRule);
    layout->addWidget(lstAnswers, 2);
    layout->addLayout(buttons);
    resize(640, 560);

    connect(btnPrev, &QPushButton::clicked, this, &TfrmView::btnPrevClick);
    connect(btnNext, &QPushButton::clicked, this, &TfrmView::btnNextClick);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);

    // With no questions m_index stays -1, so updateButtons disables both Prev and Next, and the
    // list stays empty.
    if (m_count == 0) {
        txtQuestion->setPlainText(LangText(QStringLiteral("orlamNoQuestions"), QStringLiteral("В тесте нет вопросов")));
        lblKind->hide();
        lblRule->hide();
        updateButtons();
        return;
    }
    // For example, index 5 in a 3-question test is outside, so question 0 is shown and no pupil
    // answer is attached anywhere.
    const bool inside = questionIndex >= 0 && questionIndex < m_count;
    // A pupil's answer belongs to its own question; with an index outside the test it belongs nowhere.
    if (m_mode.result && inside)
        m_answered = questionIndex;
    showQuestion(inside ? questionIndex : 0);
}

void TfrmView::showQuestion(int index)
{
    // This guard makes Prev on the first question and Next on the last harmless.
    if (index < 0 || index >= m_count)
        return;
    // Set first because updateButtons and fillAnswers both read m_index.
    m_index = index;
    lblQuestion->setText(m_questionWord + QStringLiteral(" №") + QString::number(index + 1));
    lblCount->setText(QString::number(index + 1) + u' ' + LangText(QStringLiteral("orlamOf"), QStringLiteral("из")) +
                      u' ' + QString::number(m_count));
    updateButtons();
    try {
        // readQuestion takes a 1-based number, so index 0 reads question 1.
        const Question question = readQuestion(m_test, index + 1);
        txtQuestion->showHtml(question.page.join(u'\n'), m_pageFolder);
        lblKind->setText(kindText(question));
        // The rule line appears only for typed answers; an unknown kind compares unequal to Typed
        // and hides it.
        lblRule->setText(question.kind == AnswerKind::Typed ? typedRuleText(question) : QString());
        lblRule->setVisible(question.kind == AnswerKind::Typed);
        fillAnswers(question);
    } catch (const UserError &e) {
        txtQuestion->setPlainText(
            LangText(QStringLiteral("orlamBadQuestion"), QStringLiteral("Вопрос не может быть показан:")) + u'\n' +
            e.message());
        lblKind->clear();
        lblRule->hide();
        lstAnswers->clear();
    }
}

void TfrmView::fillAnswers(const Question &question)
{
    std::optional<QString> pupil;
    // Elsewhere pupil stays empty, so answerTable builds the table without a pupil's answer.
    if (m_index == m_answered)
        pupil = m_mode.answer;
    const AnswerTable table = answerTable(question, pupil);

    lstAnswers->clear();
    // At least one column is kept even when the table has no headers.
    lstAnswers->setColumnCount(std::max<int>(1, int(table.headers.size())));
    lstAnswers->setHeaderLabels(table.headers);
    QFont bold = lstAnswers->font();
    bold.setBold(true);
    for (const AnswerRow &row : table.rows) {
        auto *item = new QTreeWidgetItem(lstAnswers, row.cells);
        // Right answers are bold in every cell, while a mismatch reddens only the last cell.
        if (row.right)
            for (int c = 0; c < row.cells.size(); ++c)
                item->setFont(c, bold);
        if (row.mismatch)
            item->setForeground(int(row.cells.size()) - 1, QColor(Qt::red));
    }
    // Every column except the last is sized to its contents; the last stretches, as set in the
    // constructor.
    for (int c = 0; c + 1 < lstAnswers->columnCount(); ++c)
        lstAnswers->resizeColumnToContents(c);
}

void TfrmView::updateButtons()
{
    btnPrev->setEnabled(m_index > 0);
    // For example, with 3 questions and m_index 2, Prev is enabled and Next is not, since 3 < 3 is
    // false; with m_index -1 both stay disabled.
    btnNext->setEnabled(m_index >= 0 && m_index + 1 < m_count);
}

void TfrmView::btnPrevClick()
{
    // On the first question this asks for index -1, which showQuestion ignores.
    showQuestion(m_index - 1);
}

void TfrmView::btnNextClick()
{
    // On the last question this asks for m_count, which showQuestion ignores.
    showQuestion(m_index + 1);
}

} // namespace orlam
