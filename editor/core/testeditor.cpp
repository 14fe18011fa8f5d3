/*
 * Keeps one question of a TTest on a QuestionScreen and moves it between the screen and the
 * document. LoadQuestion reads question index + 1 through testdoc, and StoreQuestion writes the
 * screen back as question m_current + 1. The list operations store first, then change m_count and
 * m_current and load the question to show. Answer operations change only m_screen and the
 * selection fields, where followSelection decides whether an answer can move. m_unreadable marks a
 * current question that failed to load, so an untouched empty screen is not written over it.
 */
#include "editor/core/testeditor.h"

#include "shared/cp1251.h"
#include "shared/testdoc.h"
#include "shared/testfile.h"
#include "shared/usererror.h"

#include <algorithm>

namespace editor {

namespace {

// The number in front of a choice goes; its text from the first ". " on stays.
QString renumbered(int position, const QString &choice)
{
    // Drops the old number and keeps the text from ". " on: position 1 with "3. Paris" gives "1" +
    // ". Paris" = "1. Paris".
    const qsizetype dot = choice.indexOf(QStringLiteral(". "));
    return QString::number(position) + (dot < 0 ? choice : choice.mid(dot));
}

// From the first blank on: the text of a choice with the blank before it.
QString fromFirstBlank(const QString &choice)
{
    // "2. Лондон" gives " Лондон"; moveAnswer puts "n." before it, so the blank survives: "1.
    // Лондон".
    const qsizetype blank = choice.indexOf(u' ');
    return blank < 0 ? choice : choice.mid(blank);
}

// The editor shows only what it can store again: an unknown kind or a count that is no number stops it.
const testdoc::QuestionReading kEditorReading{testdoc::KindSpelling::Number, testdoc::UnknownKind::Refuse,
                                              testdoc::BadNumber::Refuse, testdoc::LongCount::Clamp};

} // namespace

TestEditor::TestEditor(const QString &questionWord) : m_questionWord(questionWord) {}

// m_count is 1, not 0: the empty screen counts as question 1 of the new test and is written on the
// first store.
void TestEditor::clear()
{
    m_test = TTest{};
    m_count = 1;
    m_current = 0;
    m_screen = QuestionScreen{};
    forgetSelection();
    m_rightActive = false;
    m_unsaved = false;
    m_unreadable = false;
}

// A negative count from the header is taken as 0. A header claiming 50 questions in a 30-line file
// is refused.
int TestEditor::questionCount(const TTest &test)
{
    const int count = std::max(0, testdoc::questionCount(test));
    // Every question takes lines of the file: a count no file of this size can hold is not believed.
    if (count > test.Lines.size())
        throw UserError(QStringLiteral("Тест не может быть открыт: в файле указано %1 вопросов, а строк в нём %2")
                            .arg(count)
                            .arg(test.Lines.size()));
    return count;
}

void TestEditor::open(const TTest &test)
{
    // The count is checked before clear(), so a refused test leaves the editor as it was.
    const int count = questionCount(test);
    clear();
    m_test = test;
    m_count = count;
    if (m_count == 0)
        return;
    // If question 1 cannot be read, the test stays open with the empty screen clear() left and
    // current 0. m_unreadable keeps that screen from being stored over question 1, and the error
    // still reaches the caller.
    try {
        LoadQuestion(0);
    } catch (const UserError &) {
        m_unreadable = true;
        throw;
    }
}

const TTest &TestEditor::document(qint32 resourceCounter, const ProgressSink &progress)
{
    // The screen is stored before the header is written. On an empty list, StoreQuestion may raise
    // m_count to 1, and the header must count that question.
    StoreQuestion(progress);
    testdoc::writeHeader(m_test, {.questionCount = m_count, .resourceCounter = resourceCounter});
    return m_test;
}

QStringList TestEditor::entries() const
{
    QStringList out;
    for (int i = 0; i < m_count; ++i)
        out << entry(i);
    return out;
}

QString TestEditor::entry(int index) const
{
    // Index 0 gives "Вопрос №1" with the default word.
    return m_questionWord + QStringLiteral(" №") + QString::number(index + 1);
}

void TestEditor::StoreQuestion(const ProgressSink &progress)
{
    // A question that could not be shown stays in the document as it is until something is written.
    if (m_unreadable && m_screen == QuestionScreen{})
        return;
    // On an empty list a non-empty screen becomes question 1: count and current are set before it
    // is written.
    if (m_count == 0) {
        // The list is empty: what is written on the empty screen becomes question 1.
        if (m_screen == QuestionScreen{})
            return;
        m_count = 1;
        m_current = 0;
    }
    // Ticks become 0-based positions of the right choices: ticks [false, true, true] give
    // rightPositions [1, 2].
    testdoc::StoredQuestion q;
    q.text = m_screen.text;
    q.kind = m_screen.kind;
    q.external = m_screen.external;
    q.options = m_screen.choices;
    for (int i = 0; i < m_screen.ticks.size(); ++i)
        if (m_screen.ticks[i])
            q.rightPositions.append(i);
    q.left = m_screen.left;
    q.right = m_screen.right;
    q.expected = m_screen.expected;
    q.keyWords = m_screen.keyWords;
    q.caseMatters = m_screen.caseMatters;
    testdoc::writeQuestion(m_test, m_current + 1, q, progress);
}

void TestEditor::LoadQuestion(int index, const ProgressSink &progress)
{
    if (index < 0 || index >= m_count)
        return;
    // readQuestion may throw before any member is touched, so a failed read leaves the screen and
    // current as they were.
    testdoc::StoredQuestion q = testdoc::readQuestion(m_test, index + 1, kEditorReading, progress);
    QuestionScreen loaded;
    loaded.text = std::move(q.text);
    loaded.kind = *q.kind;
    loaded.external = q.external;
    loaded.choices = std::move(q.options);
    // There is one tick per choice, all false at first. Positions outside the choices are dropped:
    // with 2 choices, positions [1, 5] give ticks [false, true].
    loaded.ticks = QList<bool>(loaded.choices.size(), false);
    for (const int at : std::as_const(q.rightPositions))
        if (at >= 0 && at < loaded.ticks.size())
            loaded.ticks[at] = true;
    loaded.left = std::move(q.left);
    loaded.right = std::move(q.right);
    // Only a Typed question fills the kind 3 fields; other kinds keep the defaults (empty, no key
    // words, case matters).
    if (*q.kind == testdoc::AnswerKind::Typed) {
        loaded.expected = std::move(q.expected);
        loaded.keyWords = q.keyWords;
        loaded.caseMatters = q.caseMatters;
    }
    // State changes only once the whole read has succeeded.
    m_screen = std::move(loaded);
    m_current = index;
    m_unreadable = false;
    m_rightActive = false;
    forgetSelection();
}

void TestEditor::reloadQuestion()
{
    if (m_count > 0)
        LoadQuestion(m_current);
}

void TestEditor::SwitchQuestion(int index, const ProgressSink &progress)
{
    // If storing throws, nothing is loaded and the screen stays on the current question.
    StoreQuestion(progress);
    LoadQuestion(index, progress);
}

void TestEditor::addQuestion(const ProgressSink &progress)
{
    // This is read before storing, because StoreQuestion can raise m_count from 0 to 1.
    const bool wasEmpty = m_count == 0;
    StoreQuestion(progress);
    m_unsaved = true;
    // On an empty list, a question typed meanwhile is the one added.
    if (wasEmpty && m_count == 1)
        return;
    ++m_count;
    // A question without a section loads as an empty choice question.
    LoadQuestion(m_count - 1, progress);
}

void TestEditor::deleteQuestion(int index, const ProgressSink &progress)
{
    if (index < 0 || index >= m_count)
        return;
    // The question being deleted is not stored. Only a different current one is saved first, so it
    // keeps what was typed.
    if (index != m_current)
        StoreQuestion(progress);
    const int oldCount = m_count;
    m_test.DeleteQuestion(index + 1);
    // Later sections move down one number in ascending order, into the number just freed. Deleting
    // 2 of 4 renames 3 to 2, then 4 to 3.
    for (int number = index + 2; number <= oldCount; ++number)
        renameQuestion(number, number - 1);
    --m_count;
    m_unsaved = true;
    forgetSelection();
    // The screen is emptied before loading, so a failed load leaves an empty screen, which
    // m_unreadable keeps from being stored.
    m_screen = QuestionScreen{};
    if (m_count == 0) {
        // Nothing left: an empty list, and an empty question on screen.
        m_current = 0;
        return;
    }
    try {
        // The last question is shown, not a neighbour of the deleted one.
        LoadQuestion(m_count - 1, progress);
    } catch (const UserError &) {
        // The question to show cannot be read: it is current, kept as it is in the file.
        m_current = m_count - 1;
        m_unreadable = true;
        throw;
    }
}

void TestEditor::renameQuestion(int from, int to)
{
    // Only lines that match the header or its end line exactly are renamed; the question's other
    // lines are left as they are.
    const QString header = TTest::QuestionSection(from);
    const QString end = testdoc::sectionEnd(header);
    for (QString &line : m_test.Lines) {
        if (line == header)
            line = TTest::QuestionSection(to);
        else if (line == end)
            line = testdoc::sectionEnd(TTest::QuestionSection(to));
    }
}

void TestEditor::moveQuestionUp()
{
    if (!canMoveQuestionUp())
        return;
    // The screen is stored first so its latest text moves with the question; m_current follows it,
    // and the screen still shows the same question.
    StoreQuestion();
    m_test.MoveQuestionUp(m_current);
    --m_current;
    m_unsaved = true;
}

void TestEditor::moveQuestionDown()
{
    if (!canMoveQuestionDown())
        return;
    StoreQuestion();
    m_test.MoveQuestionDown(m_current);
    ++m_current;
    m_unsaved = true;
}

void TestEditor::setScreen(const QuestionScreen &screen)
{
    // An imported screen is a real question: clearing m_unreadable lets it be stored.
    m_screen = screen;
    m_unreadable = false;
    m_rightActive = false;
    forgetSelection();
    m_unsaved = true;
}

void TestEditor::setKind(AnswerKind kind)
{
    // Only kinds 1 to 3 are taken; any other value leaves the kind unchanged.
    if (int(kind) >= 1 && int(kind) <= 3)
        m_screen.kind = kind;
}

int TestEditor::selected() const
{
    if (m_screen.kind == AnswerKind::Choice)
        return m_choiceSelected;
    if (m_screen.kind == AnswerKind::Matching)
        return m_rightActive ? m_rightSelected : m_leftSelected;
    return -1;
}

void TestEditor::activateColumn(bool right)
{
    m_rightActive = right;
}

QString TestEditor::selectAnswer(int row)
{
    // Returns the choice without its number: "2. Лондон" gives "Лондон". With no blank, indexOf
    // gives -1, so the whole text is returned.
    if (m_screen.kind == AnswerKind::Choice) {
        if (row < 0 || row >= m_screen.choices.size())
            return {};
        m_choiceSelected = row;
        followSelection(row, int(m_screen.choices.size()));
        const QString &choice = m_screen.choices[row];
        return choice.mid(choice.indexOf(u' ') + 1);
    }
    if (m_screen.kind == AnswerKind::Matching) {
        // column() and columnSelection() both follow m_rightActive, so the row selected here
        // belongs to the active column.
        if (row < 0 || row >= column().size())
            return {};
        columnSelection() = row;
        followSelection(row, int(column().size()));
        return column()[row];
    }
    return {};
}

void TestEditor::followSelection(int row, int count, bool afterAdd)
{
    // With count 3, row 2 can go up but not down, and row 0 can go down but not up. With no
    // selection (-1), neither move is possible.
    m_moveUp = count > 0 && row > 0 && (!afterAdd || count > 1);
    m_moveDown = count > 0 && row >= 0 && row < count - 1;
}

void TestEditor::forgetSelection()
{
    m_choiceSelected = m_leftSelected = m_rightSelected = -1;
    m_moveUp = m_moveDown = false;
}

void TestEditor::addAnswer(const QString &text)
{
    m_unsaved = true;
    if (text.isEmpty())
        return;
    if (m_screen.kind == AnswerKind::Choice) {
        // The new choice is numbered after the last one: with 2 choices, "Рим" becomes "3. Рим". A
        // false tick is appended so ticks stay parallel to choices.
        m_screen.choices << QStringLiteral("%1. %2").arg(m_screen.choices.size() + 1).arg(text);
        m_screen.ticks << false;
        m_choiceSelected = int(m_screen.choices.size()) - 1;
        followSelection(m_choiceSelected, int(m_screen.choices.size()), true);
    } else if (m_screen.kind == AnswerKind::Matching) {
        // An item containing '#' is refused before anything is added.
        if (text.contains(u'#'))
            throw UserError(QStringLiteral("Ответ не может содержать символ \"#\": %1").arg(text));
        column() << text;
        columnSelection() = int(column().size()) - 1;
        followSelection(columnSelection(), int(column().size()), true);
    }
}

void TestEditor::deleteAnswer()
{
    m_unsaved = true;
    if (m_screen.kind == AnswerKind::Choice) {
        if (m_choiceSelected < 0 || m_choiceSelected >= m_screen.choices.size())
            return;
        // Both lists lose the same row, and the rest are renumbered from 1: deleting "2. B" from
        // A, B, C leaves "1. A", "2. C". The selection goes to the first row.
        m_screen.choices.removeAt(m_choiceSelected);
        m_screen.ticks.removeAt(m_choiceSelected);
        for (int i = 0; i < m_screen.choices.size(); ++i)
            m_screen.choices[i] = renumbered(i + 1, m_screen.choices[i]);
        m_choiceSelected = m_screen.choices.isEmpty() ? -1 : 0;
        followSelection(m_choiceSelected, int(m_screen.choices.size()));
    } else if (m_screen.kind == AnswerKind::Matching) {
        int &row = columnSelection();
        if (row < 0 || row >= column().size())
            return;
        column().removeAt(row);
        row = column().isEmpty() ? -1 : 0;
        followSelection(row, int(column().size()));
    }
}

void TestEditor::changeAnswer(const QString &text)
{
    m_unsaved = true;
    if (text.isEmpty())
        return;
    if (m_screen.kind == AnswerKind::Choice) {
        if (m_choiceSelected < 0 || m_choiceSelected >= m_screen.choices.size())
            return;
        QString &choice = m_screen.choices[m_choiceSelected];
        // Keeps the number up to the first blank: "2. Лондон" changed to "Париж" gives "2. Париж".
        choice = choice.left(choice.indexOf(u' ') + 1) + text;
    } else if (m_screen.kind == AnswerKind::Matching) {
        const int row = columnSelection();
        if (row < 0 || row >= column().size())
            return;
        if (text.contains(u'#'))
            throw UserError(QStringLiteral("Ответ не может содержать символ \"#\": %1").arg(text));
        column()[row] = text;
    }
}

void TestEditor::moveAnswerUp()
{
    moveAnswer(-1);
}

void TestEditor::moveAnswerDown()
{
    moveAnswer(1);
}

// step is -1 or +1. Ticks swap with their texts, while each position keeps its number: moving "1.
// A" down past "2. B" gives "1. B", "2. A".
void TestEditor::moveAnswer(int step)
{
    m_unsaved = true;
    if (m_screen.kind == AnswerKind::Choice) {
        const int from = m_choiceSelected;
        const int to = from + step;
        if (from < 0 || to < 0 || to >= m_screen.choices.size())
            return;
        m_screen.ticks.swapItemsAt(from, to);
        const QString fromText = fromFirstBlank(m_screen.choices[from]);
        const QString toText = fromFirstBlank(m_screen.choices[to]);
        m_screen.choices[from] = QString::number(from + 1) + u'.' + toText;
        m_screen.choices[to] = QString::number(to + 1) + u'.' + fromText;
        m_choiceSelected = to;
        followSelection(to, int(m_screen.choices.size()));
    } else if (m_screen.kind == AnswerKind::Matching) {
        int &row = columnSelection();
        const int to = row + step;
        if (row < 0 || to < 0 || to >= column().size())
            return;
        column().swapItemsAt(row, to);
        row = to;
        followSelection(to, int(column().size()));
    }
}

void TestEditor::setTick(int row, bool right)
{
    if (row < 0 || row >= m_screen.ticks.size())
        return;
    m_screen.ticks[row] = right;
    m_unsaved = true;
}

void TestEditor::copyAnswers()
{
    if (m_screen.choices.isEmpty())
        return;
    // Marks are 0-based positions, each followed by '#': ticks [true, false, true] give "0#2#".
    // With no choices the clipboard is not touched.
    QString marks;
    for (int i = 0; i < m_screen.ticks.size(); ++i)
        if (m_screen.ticks[i])
            marks += QString::number(i) + u'#';
    m_clipboard = m_screen.choices;
    m_clipboard << marks;
}

void TestEditor::cutAnswers()
{
    // With no choices, the clipboard keeps its earlier content, yet the test is still marked
    // changed.
    copyAnswers();
    m_screen.choices.clear();
    m_screen.ticks.clear();
    forgetSelection();
    m_unsaved = true;
}

void TestEditor::pasteAnswers()
{
    if (m_clipboard.isEmpty())
        return;
    // The marks count from the first pasted answer, so the pasted ones keep their right answers.
    const qsizetype base = m_screen.choices.size();
    // Every clipboard line but the last is a choice, appended as it was copied, each with a false
    // tick.
    for (qsizetype i = 0; i + 1 < m_clipboard.size(); ++i) {
        m_screen.choices << m_clipboard[i];
        m_screen.ticks << false;
    }
    // Marks are offset by the choices already there: with 2 existing choices, mark "0" ticks row
    // 2. Marks that are not numbers or fall out of range are skipped.
    for (const QString &mark : testfile::splitAnswerList(m_clipboard.last())) {
        bool ok = false;
        const int at = mark.toInt(&ok);
        if (ok && at >= 0 && base + at < m_screen.ticks.size())
            m_screen.ticks[base + at] = true;
    }
    m_unsaved = true;
}

void TestEditor::setExpected(const QString &typed)
{
    // While case does not matter, the answer is stored in capitals through cp1251.
    m_screen.expected = m_screen.caseMatters ? typed : cp1251::toUpper(typed);
    m_unsaved = true;
}

void TestEditor::setKeyWords(bool keyWords)
{
    m_screen.keyWords = keyWords;
    m_unsaved = true;
}

void TestEditor::setCaseMatters(bool caseMatters)
{
    m_screen.caseMatters = caseMatters;
    // Without letter case the answer is kept in capitals, as it will be compared.
    if (!caseMatters)
        m_screen.expected = cp1251::toUpper(m_screen.expected);
    m_unsaved = true;
}

} // namespace editor
