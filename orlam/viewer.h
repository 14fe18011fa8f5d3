// The read-only test viewer window: a test's questions one by one with their answers, and in result
// mode a pupil's answer beside the right one.
#pragma once

#include "export.h"
#include "question.h"

#include "shared/ttest.h"
#include "shared/ui/pagebrowser.h"

#include <QUrl>
#include <QWidget>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace orlam {

class ORLAM_EXPORT TfrmView : public QWidget
{
    Q_OBJECT
public:
    // Keeps the test's lines in memory, so the file may go as soon as this returns. Arguments as for
    // ViewTest. Throws UserError naming the file when it cannot be read or its question count is no number.
    TfrmView(const QString &testPath, const QString &mode, const QString &title, const QString &questionWord,
             qint32 questionIndex, QWidget *parent = nullptr);

    int questionCount() const { return m_count; }
    // 0-based; -1 for a test without questions.
    int currentIndex() const { return m_index; }
    // The question shown with the pupil's answer: -1 in view mode or when the index was outside the test.
    int answeredIndex() const { return m_answered; }

    // Shows question `index` (0-based); an index outside the test changes nothing.
    void showQuestion(int index);

public slots:
    void btnPrevClick();
    void btnNextClick();

private:
    void fillAnswers(const Question &question);
    void updateButtons();

    TTest m_test;
    QString m_pageFolder; // the test's folder, where its pictures' links start
    ViewMode m_mode;
    QString m_questionWord;
    int m_count = 0;
    int m_index = -1;
    int m_answered = -1;

    QLabel *lblQuestion;
    QLabel *lblCount;
    ui::PageBrowser *txtQuestion;
    QLabel *lblKind;
    QLabel *lblRule;
    QTreeWidget *lstAnswers;
    QPushButton *btnPrev;
    QPushButton *btnNext;
    QPushButton *btnClose;
};

} // namespace orlam
