// The two calls the server, the editor and the journal make into the viewer library.
#pragma once

#include "export.h"

#include <QString>

namespace orlam {

// Shows the test file read-only in a window of its own and returns once it is shown; the file is read
// whole before the call returns. mode is "view#" (the test, opened at questionIndex) or "result#"
// followed by a pupil's answer to question questionIndex (0-based), shown beside the right answer.
// An empty question word stands for the language's word for a question. A file that cannot be read
// gives a message naming it and no window.
ORLAM_EXPORT void ViewTest(const QString &testPath, const QString &mode, const QString &title,
                           const QString &questionWord, qint32 questionIndex);

// The viewer takes texts of at most 255 characters: a caller cuts longer ones to that.
inline QString viewerText(const QString &text)
{
    return text.left(255);
}

// Shows the modal about box. identity is "<tag># - <program name>", e.g. "server# - Сервер".
ORLAM_EXPORT void VAbout(const QString &identity);

} // namespace orlam
