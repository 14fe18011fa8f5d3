/*
 * Two helpers that work on one line of a question's HTML at a time. attributeValue pulls out one
 * attribute's value by plain text search. markupSpans splits a line into coloured spans with a
 * three-state scanner, whose state at the line's end is handed to the next line.
 */
#include "markup.h"

namespace editor {

QString attributeValue(const QString &line, const QString &tag, const QString &attribute)
{
    if (!line.contains(u'<' + tag))
        return {};
    // The first occurrence of the attribute's text anywhere in the line is used; it is not tied to
    // the tag's position.
    const qsizetype at = line.indexOf(attribute);
    if (at < 0)
        return {};
    const qsizetype equals = line.indexOf(u'=', at + attribute.size());
    if (equals < 0)
        return {};
    const qsizetype start = equals + 1;
    if (start < line.size() && line[start] == u'"') {
        const qsizetype close = line.indexOf(u'"', start + 1);
        // Example: in <img src="a.gif"> the value runs from after the first quote to the next one,
        // giving a.gif; with no closing quote it runs to the line's end.
        return line.mid(start + 1, close < 0 ? -1 : close - start - 1);
    }
    qsizetype end = start;
    // Example: <img src=a.gif> stops at ">", giving a.gif.
    while (end < line.size() && line[end] != u' ' && line[end] != u'>')
        ++end;
    return line.mid(start, end - start);
}

QList<MarkupSpan> markupSpans(const QString &line, MarkupState from, MarkupState *to)
{
    QList<MarkupSpan> spans;
    MarkupState state = from;
    qsizetype spanStart = 0;
    // Records the span from spanStart to end unless the state is Text or the span is empty;
    // spanStart always moves on to end.
    const auto close = [&](qsizetype end) {
        if (state != MarkupState::Text && end > spanStart)
            spans.append({spanStart, end - spanStart, state});
        spanStart = end;
    };
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        switch (state) {
        case MarkupState::Text:
            if (c == u'<' || c == u'{') {
                close(i);
                state = MarkupState::Tag;
            }
            break;
        case MarkupState::Tag:
            if (c == u'"') {
                close(i + 1); // the quote takes the tag's colour
                state = MarkupState::Quoted;
            } else if (c == u'>' || c == u'}') {
                // close(i + 1) puts the closing ">" or "}" inside the Tag span.
                close(i + 1);
                state = MarkupState::Text;
            }
            break;
        case MarkupState::Quoted:
            if (c == u'"') {
                // The closing quote is left out of the Quoted span, so it starts the next Tag
                // span.
                close(i);
                state = MarkupState::Tag;
            }
            break;
        }
    }
    // Flushes the last span. Example: a<b c="d">e from Text gives Tag(1,6), Quoted(7,1), Tag(8,2);
    // a tag still open at the end runs to the line's end.
    close(line.size());
    if (to)
        *to = state;
    return spans;
}

} // namespace editor
