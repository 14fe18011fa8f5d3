// Reading and colouring the HTML code of a question text.
#pragma once

#include <QList>
#include <QString>

namespace editor {

// The value of attribute `attribute` in a `tag` tag of the line: only when the line holds "<" + tag and
// the attribute (letter case as written). The value follows the attribute and "="; after a double quote
// it runs to the next double quote, else to the next blank or ">". Empty when there is none.
QString attributeValue(const QString &line, const QString &tag, const QString &attribute);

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
