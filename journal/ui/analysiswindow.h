// The analysis window: the loaded topic's question table and chart per test, and its marks; a
// double-click on a question asks for the question in the test view. The figures are the core's
// (analysis.h); the window only shows them.
#pragma once

#include "journal/core/analysis.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace journal {

// A chart drawn by one of the analysis's drawing functions on white.
class ChartView : public QWidget
{
    Q_OBJECT
public:
    using Draw = std::function<void(QPainter &, const QRectF &)>;
    explicit ChartView(QWidget *parent = nullptr);
    void setDraw(Draw draw);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Draw m_draw;
};

class TfrmAnalysis : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmAnalysis(QWidget *parent);

    // Shows the analysis (its first test) and brings the window up.
    void showAnalysis(const TopicAnalysis &analysis);
    const TopicAnalysis &analysis() const { return m_analysis; }
    // The test whose questions are shown; nullptr when the topic has none.
    const TestAnalysis *shownTest() const;
    // The texts of the current language.
    void retranslate();

    void cmbTestChange(int index);
    void lstQuestionsDblClick(QTreeWidgetItem *item);

    QLabel *lblTopic;
    QComboBox *cmbTest;
    QTabWidget *pgTabs;
    QTreeWidget *lstQuestions;
    ChartView *chtQuestions;
    QLabel *lblDefinition;
    ChartView *chtMarks;
    QLabel *lblNotes;
    QPushButton *btnClose;

signals:
    // The question `index` (from 0) of the test at testPath, with the answer to show beside it.
    void questionChosen(const QString &testPath, int index, const QString &answer);

private:
    void fill();
    void showTest();

    TopicAnalysis m_analysis;
    AnalysisTexts m_texts;
};

} // namespace journal
