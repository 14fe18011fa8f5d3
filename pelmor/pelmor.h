// The editor's converter between a question text as rich text (a QTextDocument) and as the HTML page
// the test stores, and the question page's layout: line 1 holds "<HTML>", line 2 is the BODY tag with
// the page colour as BGCOLOR, line 5 the TD tag with the position on the page as ALIGN and VALIGN,
// and the text stands in that cell.
#pragma once

#include "shared/config.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

#ifdef pelmor_EXPORTS
#define PELMOR_EXPORT Q_DECL_EXPORT
#else
#define PELMOR_EXPORT Q_DECL_IMPORT
#endif

class QTextDocument;

namespace pelmor {

// The value of attribute `attribute` in a `tag` tag of the line: only when the line holds "<" + tag and
// the attribute (letter case as written). The value follows the attribute and "="; after a double quote
// it runs to the next double quote, else to the next blank or ">". Empty when there is none.
PELMOR_EXPORT QString attributeValue(const QString &line, const QString &tag, const QString &attribute);

// A question page: its colour, the position of its text, and the text.
struct PELMOR_EXPORT QuestionPage
{
    struct Position
    {
        QString horizontal; // ALIGN as written: "LEFT", "CENTER", "RIGHT" where the page is the editor's
        QString vertical;   // VALIGN: "TOP", "CENTER", "BOTTOM"
    };
    std::optional<TColor> colour;     // BGCOLOR of the body
    std::optional<Position> position; // a page without one has its text right in the body
    QStringList body;                 // the text's lines: the position cell's, else the body's
    bool hasCell = false;             // read: the text was found in the position cell

    // The stored lines: the header, the BODY tag (with BGCOLOR when there is a colour), the table whose
    // one cell places the text when there is a position (a position other than the nine stands for
    // "CENTER"), the text, the closing tags.
    QStringList write() const;
    // What a stored page says: the colour from line 2 when it is one, the position from line 5 when it
    // is a TD tag, and as body the lines of the position cell when the page is laid out as write() lays
    // it out, else the whole page.
    static QuestionPage parse(const QStringList &lines);
};

// The page of a rich text. horizontal is "LEFT", "CENTER" or "RIGHT", vertical "TOP", "CENTER" or
// "BOTTOM"; anything else stands for "CENTER". Every character outside the code page of the test
// files becomes a character reference, so the lines can always be stored. Converting the page back
// with HTMLtoRTF and again with RTFtoHTML gives the same lines.
PELMOR_EXPORT QStringList RTFtoHTML(const QTextDocument &rich, const QString &horizontal, const QString &vertical,
                                    TColor pageColor);

// Replaces the content of rich with the text of the page: the content of its position cell when the
// page is laid out as RTFtoHTML writes it, else the whole body. The paragraphs come out plain (the
// position is the page's, not the paragraph's); fonts, sizes, styles and colours are kept. Any text,
// however malformed, gives some document.
PELMOR_EXPORT void HTMLtoRTF(const QStringList &html, QTextDocument &rich);

// A colour as BGCOLOR holds it ("#RRGGBB", "RRGGBB", "#RGB" or a colour name) as 0x00BBGGRR;
// nothing for a text that is no colour.
PELMOR_EXPORT std::optional<TColor> cnvColor(const QString &text);

} // namespace pelmor
