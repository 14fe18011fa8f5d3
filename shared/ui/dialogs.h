// Message boxes and file dialogs, all through one place so that a test can answer them in advance,
// and the guard that turns a UserError in an event handler into an error box.
#pragma once

#include "shared/usererror.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace ui {

// The program's title, which message boxes without a caption of their own carry. Kept here and not
// as Qt's application display name, which Qt would append to every window's title.
void setProgramTitle(const QString &title);
QString programTitle();

// Yes/No question; true for Yes.
bool askYesNo(QWidget *parent, const QString &caption, const QString &text);
enum class Answer { Yes, No, Cancel };
// Yes/No/Cancel question; Cancel when the box is closed.
Answer askYesNoCancel(QWidget *parent, const QString &caption, const QString &text);
void information(QWidget *parent, const QString &caption, const QString &text);
void error(QWidget *parent, const QString &text);
// A line of text asked for in an input box; empty when cancelled.
QString askText(QWidget *parent, const QString &caption, const QString &prompt);
// An existing file to open; empty when cancelled.
QString openFileName(QWidget *parent, const QString &caption, const QString &folder, const QString &filter);
// A file to write; empty when cancelled.
QString saveFileName(QWidget *parent, const QString &caption, const QString &folder, const QString &filter);

// Runs an event handler's body; a UserError it throws is shown in an error box and the program goes on.
template <typename F> void guarded(QWidget *parent, F &&body)
{
    try {
        body();
    } catch (const UserError &e) {
        error(parent, e.message());
    }
}

// For tests: while scripted, no dialog is shown. Questions take the answers queued (a question with
// none queued is a test fault and aborts), file dialogs the names queued, input boxes the texts queued,
// and every text shown is kept.
namespace scripted {
void begin();
void end();
void answerNext(bool yes);
void answerNext(Answer answer);
void fileNext(const QString &path);
void textNext(const QString &text);
// "caption: text" of every box shown since begin(), oldest first; errors have the caption "error".
QStringList shown();
void clearShown();
} // namespace scripted

} // namespace ui
