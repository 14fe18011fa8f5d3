// Reading and colouring the HTML code of a question text.
#pragma once

#include "pelmor/pelmor.h"

#include <QList>
#include <QString>

namespace editor {

// The value of an attribute in a tag of the line, as the question page is read.
using pelmor::attributeValue;

// What the code view colours: text outside tags, a tag from "<" or "{" up to and including the next
// ">" or "}" (blue), and within a tag a quoted value (green) whose quotes keep the tag's colour.
enum class MarkupState { Text = 0, Tag = 1, Quoted = 2 };

struct MarkupSpan
{
    qsizetype start;
    qsizetype length;
    MarkupState kind; // Tag or Quoted; text is not listed
    friend bool operator==(const MarkupSpan &, const MarkupSpan &) = default;
};

// The spans of one line that starts in state `from` (a tag or a quoted value may go on over lines);
// *to receives the state at the line's end.
QList<MarkupSpan> markupSpans(const QString &line, MarkupState from, MarkupState *to);

} // namespace editor
