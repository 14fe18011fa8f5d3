// The editor's work on a test without a window: the question list, the question on screen with its
// answers, the answer operations, and moving questions between the screen and the test document.
#pragma once

#include "shared/testdoc.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace editor {

using AnswerKind = testdoc::AnswerKind;

// The question on screen: what the window shows, and what storing writes.
struct QuestionScreen
{
    QStringList text; // the HTML code view's lines, the text that is stored
    AnswerKind kind = AnswerKind::Choice;
    bool external = false;
    QStringList choices; // kind 1, each as shown: "2. Лондон"
    QList<bool> ticks;   // kind 1: the right ones
    QStringList left;    // kind 2: item i of the left column matches item i of the right one
    QStringList right;
    QString expected;        // kind 3
    bool keyWords = false;   // kind 3: key words rather than an exact match
    bool caseMatters = true; // kind 3: otherwise the answer is kept in capitals

    friend bool operator==(const QuestionScreen &, const QuestionScreen &) = default;
};

class TestEditor
{
public:
    explicit TestEditor(const QString &questionWord = QStringLiteral("Вопрос"));

    // --- the test ---------------------------------------------------------------------------------
    const TTest &test() const { return m_test; }
    // For the test's own settings in <Conf>; the questions go through the calls below.
    TTest &test() { return m_test; }
    // A new test: an empty document with one empty question.
    void clear();
    // Takes a test read from a file and shows its first question. A question count the file cannot
    // hold is refused (UserError) with nothing changed. When the first question cannot be read the test
    // is open all the same with an empty screen that is not stored over it unless something is written
    // on it; UserError says why.
    void open(const TTest &test);
    // Throws the UserError open() would for a question count the file cannot hold.
    static int questionCount(const TTest &test);
    // The document with the question on screen stored, and its counts: what saving writes.
    const TTest &document(qint32 resourceCounter, const ProgressSink &progress = {});
    bool unsaved() const { return m_unsaved; }
    void setUnsaved(bool unsaved) { m_unsaved = unsaved; }

    // --- the question list ------------------------------------------------------------------------
    int count() const { return m_count; }
    int current() const { return m_current; }
    // "Вопрос №1", "Вопрос №2", ...
    QStringList entries() const;
    QString entry(int index) const;

    // Writes the question on screen into the document as question current + 1. Nothing is changed
    // when it cannot be written whole (an answer the file cannot hold): UserError says why. On an
    // empty list an empty screen is not stored.
    void StoreQuestion(const ProgressSink &progress = {});
    // Makes question index the current one, filled from the document. A question that cannot be read
    // leaves the current one as it was: UserError says why.
    void LoadQuestion(int index, const ProgressSink &progress = {});
    // Shows the current question again from the document, after its links were changed there.
    void reloadQuestion();
    // Stores the question on screen and loads another.
    void SwitchQuestion(int index, const ProgressSink &progress = {});

    // The list operations store the question on screen first, so nothing typed is lost.
    void addQuestion(const ProgressSink &progress = {});
    // Removes question index; the later ones move up a number. The last question is shown then; when
    // none is left the list is empty and an empty question is on screen, which becomes question 1 once
    // something is written on it and it is stored.
    void deleteQuestion(int index, const ProgressSink &progress = {});
    void moveQuestionUp();
    void moveQuestionDown();
    bool canMoveQuestionUp() const { return m_current > 0; }
    bool canMoveQuestionDown() const { return m_current + 1 < m_count; }

    // --- the answers of the question on screen -----------------------------------------------------
    const QuestionScreen &screen() const { return m_screen; }
    void setText(const QStringList &lines) { m_screen.text = lines; }
    // A whole question put on screen at once, as an import brings it; stored like one typed there.
    void setScreen(const QuestionScreen &screen);
    void setExternal(bool external) { m_screen.external = external; }
    void setKind(AnswerKind kind);

    // The selected answer: of the list (kind 1) or of the active column (kind 2); -1 for none.
    int selected() const;
    bool rightColumnActive() const { return m_rightActive; }
    void activateColumn(bool right);
    // Selects an answer and gives the text for the entry field: a choice without its number, an item
    // of a column as it stands.
    QString selectAnswer(int row);
    bool canMoveAnswerUp() const { return m_moveUp; }
    bool canMoveAnswerDown() const { return m_moveDown; }

    // Each of these marks the test changed, also when nothing changed.
    void addAnswer(const QString &text);
    void deleteAnswer();
    void changeAnswer(const QString &text);
    void moveAnswerUp();
    void moveAnswerDown();
    void setTick(int row, bool right);

    // Copy, cut and paste of the choices with their ticks.
    void copyAnswers();
    void cutAnswers();
    bool canPaste() const { return !m_clipboard.isEmpty(); }
    void pasteAnswers();

    // Kind 3: the expected answer as typed, in capitals while letter case does not matter.
    void setExpected(const QString &typed);
    void setKeyWords(bool keyWords);
    void setCaseMatters(bool caseMatters);

private:
    QStringList &column() { return m_rightActive ? m_screen.right : m_screen.left; }
    int &columnSelection() { return m_rightActive ? m_rightSelected : m_leftSelected; }
    void followSelection(int row, int count, bool afterAdd = false);
    void forgetSelection();
    void moveAnswer(int step);
    void renameQuestion(int from, int to);

    TTest m_test;
    QString m_questionWord;
    int m_count = 1;
    int m_current = 0;
    bool m_unsaved = false;
    bool m_unreadable = false; // the current question could not be loaded; the screen is not it

    QuestionScreen m_screen;
    int m_choiceSelected = -1;
    int m_leftSelected = -1;
    int m_rightSelected = -1;
    bool m_rightActive = false;
    bool m_moveUp = false;
    bool m_moveDown = false;
    QStringList m_clipboard; // the choices, then one line of marks: "0#2#"
};

} // namespace editor
