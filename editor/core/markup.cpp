/*
 * Splits one line of question code into the coloured spans of a three-state scanner. The state at
 * the line's end is handed back so that the next line can start inside an unclosed tag or quote.
 * Runs of plain text are never listed.
 */
#include "editor/core/markup.h"

namespace editor {

QList<MarkupSpan> markupSpans(const QString &line, MarkupState from, MarkupState *to)
{
    QList<MarkupSpan> spans;
    MarkupState state = from;
    qsizetype spanStart = 0;
    // Ends the current run at `end` and lists it only when it is not Text and not empty. For
    // example, "<>" from Text: at i=0 nothing is listed; at i=1 the run {0, 2, Tag} is listed; the
    // final close(2) in Text adds nothing.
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
                close(i + 1);
                state = MarkupState::Text;
            }
            break;
        case MarkupState::Quoted:
            if (c == u'"') {
                close(i);
                state = MarkupState::Tag;
            }
            break;
        }
    }
    close(line.size());
    if (to)
        *to = state;
    return spans;
}

} // namespace editor
