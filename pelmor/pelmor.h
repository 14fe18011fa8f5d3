// The editor's converter between a question text as rich text (a QTextDocument) and as the HTML page
// the test stores. The editor reads three lines of the page back: line 1 holds "<HTML>", line 2 is
// the BODY tag with the page colour as BGCOLOR, line 5 the TD tag with the position on the page as
// ALIGN and VALIGN.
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
