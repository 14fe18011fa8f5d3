// One question of a viewed test, read from the test document, and the answer table the viewer shows
// for it, with or without a pupil's answer beside the right one.
#pragma once

#include "shared/testdoc.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace orlam {

using AnswerKind = testdoc::AnswerKind;

struct Question
{
    QStringList page;  // the question's HTML, one line per line of the file
    QString kindValue; // the kind as written, blanks dropped; empty means choice
    std::optional<AnswerKind> kind;
    QStringList options;      // kind 1: as shown in the list ("2. Лондон")
    QList<bool> rightOption;  // kind 1: one flag per option
    QStringList left;         // kind 2: left column
    QStringList right;        // kind 2: the right partner of each left item
    QString expected;         // kind 3
    bool keyWords = false;    // kind 3: key words rather than an exact match
    bool caseMatters = false; // kind 3: letter case matters
};

// Reads question `number` (1-based). A question without a section is a question without text and
// answers. Throws UserError when one of its counts or positions is not a number.
Question readQuestion(const TTest &test, int number);

// The answer part of a "result#" mode: what follows "result#".
struct ViewMode
{
    bool result = false;
    QString answer;
};
ViewMode parseMode(const QString &mode);

struct AnswerRow
{
    QStringList cells;
    bool right = false;    // a right option
    bool mismatch = false; // the pupil's cell differs from the right one
};

struct AnswerTable
{
    QStringList headers;
    QList<AnswerRow> rows;
};

// The rows of the answer list: kind 1 the options with the right ones marked, kind 2 the left items
// with their partners, kind 3 the expected answer. With a pupil's answer a last column holds it: the
// verdict beside each ticked option, the pupil's right-column order, the typed text.
AnswerTable answerTable(const Question &question, const std::optional<QString> &pupilAnswer);

} // namespace orlam
