// The test-view window without a window: the question a pupil answered, read afresh from the test
// file, the pupil's answer split as its kind shows it, the page the browser shows and the text of
// "Дополнительно".
#pragma once

#include "shared/testdoc.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace journal {

// Items each followed by the separator; text after the last one is not an item.
QStringList itemsBefore(const QString &text, QChar separator);

// An offered option of a choice question, as the view marks it.
struct OptionRow
{
    QString text;
    bool right = false;  // one of the question's correct options
    bool chosen = false; // the pupil ticked it
    friend bool operator==(const OptionRow &, const OptionRow &) = default;
};

// What the window shows for one question.
struct QuestionView
{
    testdoc::AnswerKind kind = testdoc::AnswerKind::Choice;
    QStringList page;         // the lines of the page for the browser
    QStringList leftColumn;   // kind 2: the question's left column
    QStringList answerItems;  // kinds 1 and 2: the pupil's options, or order of the right column
    QString answerText;       // kind 3: the whole answer
    QList<OptionRow> options; // kind 1: every offered option, in the test's order
    QStringList extraItems;   // kind 1: the pupil's items that are no option ("Ответ отсутствует!")
    QStringList rightColumn;  // kind 2: the right partner of each item of the left column
    QString expected;         // kind 3: the expected answer
    QString captionKey;       // lbl1's language key and built-in text
    QString captionDefault;
    QString problem; // why the question itself cannot be shown; empty when it is there
};

// The test information of "Дополнительно": the test's kind and how many questions it has or shows.
QString testInformation(const TTest &test);

class TestView
{
public:
    // Reads the test file afresh and shows question `index` (from 0) with the pupil's answer. A test
    // file that cannot be read, or a test without that question, still shows the answer; the page
    // says what is missing, and the kind stays what it was before.
    void open(const QString &testPath, int index, const QString &answer);

    const QuestionView &view() const { return m_view; }
    bool testRead() const { return m_test.has_value(); }
    // testInformation of the test read, or why there is none.
    QString information() const;
    // Writes the page as temp.htm into the tests folder (where the question's relative links
    // resolve) and returns its path. Throws UserError when it cannot be written.
    QString writePage(const QString &testsFolder) const;

private:
    std::optional<TTest> m_test;
    QString m_testFileName;
    QuestionView m_view;
};

} // namespace journal
