/*
 * Shows a copy of one TopicAnalysis: a topic line, a combo with one entry per test, a question
 * table with its chart, and a marks chart. fill() rebuilds everything from m_analysis and ends in
 * showTest(), which rebuilds the table for whichever test the combo selects. Both charts draw
 * through lambdas that read the window's members at paint time, so a data change needs only
 * update(). A double-click maps the row back to its question through the index stored on the item
 * and emits questionChosen. retranslate() reloads the texts and refills, so it can run before or
 * after an analysis arrives.
 */
#include "journal/ui/analysiswindow.h"

#include "journal/core/analysischarts.h"

#include "shared/lang.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace journal {
namespace {

constexpr QSize kStartSize{900, 640};
// Holds the row's position in test->questions, not the question's own number, so a row can be
// mapped back even if the table's order changed.
constexpr int kQuestionRole = Qt::UserRole; // index into the shown test's questions
const QColor kMarkedRow(0xff, 0xf0, 0xc0);

} // namespace

ChartView::ChartView(QWidget *parent) : QWidget(parent)
{
    setMinimumSize(320, 180);
}

void ChartView::setDraw(Draw draw)
{
    m_draw = std::move(draw);
    update();
}

void ChartView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Qt::white);
    if (m_draw)
        m_draw(painter, QRectF(rect()).adjusted(10, 8, -10, -8));
}

TfrmAnalysis::TfrmAnalysis(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmAnalysis"));
    resize(kStartSize);

    lblTopic = new QLabel(this);
    lblTopic->setObjectName(QStringLiteral("lblTopic"));
    QFont bold = lblTopic->font();
    bold.setBold(true);
    lblTopic->setFont(bold);
    cmbTest = new QComboBox(this);
    cmbTest->setObjectName(QStringLiteral("cmbTest"));
    cmbTest->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    pgTabs = new QTabWidget(this);
    pgTabs->setObjectName(QStringLiteral("pgTabs"));
    auto *questions = new QWidget(pgTabs);
    lstQuestions = new QTreeWidget(questions);
    lstQuestions->setObjectName(QStringLiteral("lstQuestions"));
    lstQuestions->setRootIsDecorated(false);
    lstQuestions->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstQuestions->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstQuestions->header()->setSectionsClickable(false);
    chtQuestions = new ChartView(questions);
    chtQuestions->setObjectName(QStringLiteral("chtQuestions"));
    auto *split = new QSplitter(Qt::Vertical, questions);
    split->addWidget(lstQuestions);
    split->addWidget(chtQuestions);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    lblDefinition = new QLabel(questions);
    lblDefinition->setWordWrap(true);
    auto *questionsLayout = new QVBoxLayout(questions);
    questionsLayout->addWidget(split, 1);
    questionsLayout->addWidget(lblDefinition);
    chtMarks = new ChartView(pgTabs);
    chtMarks->setObjectName(QStringLiteral("chtMarks"));
    pgTabs->addTab(questions, QString());
    pgTabs->addTab(chtMarks, QString());

    lblNotes = new QLabel(this);
    lblNotes->setTextFormat(Qt::PlainText); // pupils' names, as they registered
    lblNotes->setObjectName(QStringLiteral("lblNotes"));
    lblNotes->setWordWrap(true);
    QPalette notes = lblNotes->palette();
    notes.setColor(QPalette::WindowText, QColor(0xa0, 0x00, 0x00));
    lblNotes->setPalette(notes);
    btnClose = new QPushButton(this);
    btnClose->setObjectName(QStringLiteral("btnClose"));

    auto *top = new QHBoxLayout;
    top->addWidget(lblTopic, 1);
    top->addWidget(cmbTest);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(lblNotes, 1);
    bottom->addWidget(btnClose, 0, Qt::AlignBottom);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(pgTabs, 1);
    layout->addLayout(bottom);

    connect(cmbTest, &QComboBox::currentIndexChanged, this, &TfrmAnalysis::cmbTestChange);
    connect(lstQuestions, &QTreeWidget::itemDoubleClicked, this, &TfrmAnalysis::lstQuestionsDblClick);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    // The lambda reads m_analysis and m_texts on every paint, so the chart follows showAnalysis()
    // and retranslate() without being set again.
    chtMarks->setDraw([this](QPainter &p, const QRectF &area) { drawMarkChart(p, area, m_analysis.marks, m_texts); });
    // While the combo is empty, shownTest() is nullptr and the chart stays blank white.
    chtQuestions->setDraw([this](QPainter &p, const QRectF &area) {
        if (const TestAnalysis *test = shownTest())
            drawQuestionChart(p, area, *test, m_texts);
    });
    // Called here so the captions and headers are set before any analysis exists; its fill()
    // returns at once while klass is empty.
    retranslate();
}

void TfrmAnalysis::retranslate()
{
    m_texts = AnalysisTexts::lookUp();
    setWindowTitle(m_texts.title);
    pgTabs->setTabText(0, LangText(QStringLiteral("anQuestionsTab"), QStringLiteral("Вопросы")));
    pgTabs->setTabText(1, LangText(QStringLiteral("anMarksTab"), QStringLiteral("Оценки")));
    btnClose->setText(LangText(QStringLiteral("anClose"), QStringLiteral("Закрыть")));
    lblDefinition->setText(m_texts.definition);
    lstQuestions->setHeaderLabels(questionHeader(m_texts));
    fill();
}

void TfrmAnalysis::showAnalysis(const TopicAnalysis &analysis)
{
    m_analysis = analysis;
    fill();
    // The window is centred on its parent only when it first appears; later calls leave it where
    // the user moved it.
    if (!isVisible()) {
        if (QWidget *main = parentWidget())
            move(main->frameGeometry().center() - QPoint(width() / 2, height() / 2));
        show();
    }
    raise();
    activateWindow();
}

void TfrmAnalysis::fill()
{
    const TopicAnalysis &analysis = m_analysis;
    // An analysis without a class counts as nothing loaded, which keeps the constructor's call
    // through retranslate() from filling empty widgets.
    if (analysis.klass.isEmpty())
        return;
    lblTopic->setText(LangText(QStringLiteral("Form1lblKlass"), QStringLiteral("Класс:")) + u' ' + analysis.klass +
                      QStringLiteral("   ") + LangText(QStringLiteral("datetest"), QStringLiteral("Дата проведения:")) +
                      u' ' + analysis.date + QStringLiteral("   ") +
                      LangText(QStringLiteral("Form1lblThema"), QStringLiteral("Тема:")) + u' ' + analysis.topic);
    {
        // Without the blocker, clear(), every addItem() and setCurrentIndex() could each call
        // cmbTestChange and rebuild the table. showTest() is called once below instead.
        const QSignalBlocker quiet(cmbTest);
        cmbTest->clear();
        for (const TestAnalysis &test : analysis.tests)
            cmbTest->addItem(m_texts.testLine.arg(test.testFile).arg(test.pupils));
        // With no tests the index is -1, so shownTest() returns nullptr and the table and chart
        // stay empty.
        cmbTest->setCurrentIndex(analysis.tests.isEmpty() ? -1 : 0);
    }
    lblNotes->setText(analysis.notes.join(u'\n'));
    lblNotes->setVisible(!analysis.notes.isEmpty());
    showTest();
    chtMarks->update();
}

const TestAnalysis *TfrmAnalysis::shownTest() const
{
    const int index = cmbTest->currentIndex();
    // Checked against the list as well as for -1, so a stale combo index never reaches past the
    // end of tests.
    return index >= 0 && index < m_analysis.tests.size() ? &m_analysis.tests[index] : nullptr;
}

void TfrmAnalysis::cmbTestChange(int)
{
    showTest();
}

void TfrmAnalysis::showTest()
{
    // The table is cleared even when no test is shown, so rows of a previous test never stay
    // behind.
    lstQuestions->clear();
    if (const TestAnalysis *test = shownTest()) {
        for (qsizetype i = 0; i < test->questions.size(); ++i) {
            const QuestionStats &q = test->questions[i];
            auto *item = new QTreeWidgetItem(lstQuestions, questionRow(q, m_texts));
            item->setData(0, kQuestionRole, int(i));
            // The full text of column 6 is repeated as a tool tip, so it can be read whole even
            // when the column is narrow.
            item->setToolTip(6, item->text(6));
            for (int c = 1; c <= 5; ++c)
                item->setTextAlignment(c, Qt::AlignCenter);
            // Rows of marked questions are shaded across every column, and column 7 is also set in
            // bold.
            if (q.marked()) {
                for (int c = 0; c < lstQuestions->columnCount(); ++c)
                    item->setBackground(c, kMarkedRow);
                QFont bold = item->font(7);
                bold.setBold(true);
                item->setFont(7, bold);
            }
        }
        // Sized only after every row is in, so each column fits its widest cell.
        for (int c = 0; c < lstQuestions->columnCount(); ++c)
            lstQuestions->resizeColumnToContents(c);
    }
    chtQuestions->update();
}

void TfrmAnalysis::lstQuestionsDblClick(QTreeWidgetItem *item)
{
    const TestAnalysis *test = shownTest();
    if (!item || !test)
        return;
    const int index = item->data(0, kQuestionRole).toInt();
    // Guards against an item whose stored index is outside this test's questions, which reading
    // the role as an int could otherwise give.
    if (index < 0 || index >= test->questions.size())
        return;
    const QuestionStats &q = test->questions[index];
    // The answer most often given wrong shows beside the question; none when all got it right.
    const QString answer = q.wrongAnswers.isEmpty() ? QString() : q.wrongAnswers.first().answer;
    // q.question counts from 1, while the signal takes an index from 0; question 3 is sent as
    // index 2.
    emit questionChosen(test->testPath, q.question - 1, answer);
}

} // namespace journal
