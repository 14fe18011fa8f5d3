// Re-captioning windows from the current language. Each program lists its windows and rules with
// these steps; the key rule is the window's object name followed by the control's object name.
#pragma once

#include "shared/lang.h"

#include <QString>

class QObject;
class QTreeWidget;
class QWidget;

namespace ui {

// Control kinds, matched exactly: a rule for one kind never touches a control of another kind,
// even one built on the same Qt class.
enum class Kind {
    Label,
    BitmapButton,
    Button,
    SpeedButton,
    ToolButton,
    MenuItem,
    GroupBox,
    CheckBox,
    RadioButton,
    LabeledEdit
};

// What a rule sets: the caption (for a labeled edit, its label's caption) or the hint.
enum class Part { Caption, Hint };

// How a rule builds the key from the window's name W and the control's name C.
enum class KeyForm {
    Name,        // W + C
    NameCaption, // W + C + "Caption"
    NameHint,    // W + C + "Hint"
    MenuOfTool,  // W + "mnu" + C without its first two letters (a tool button shares its menu item's key)
};

// One re-captioning run. Every lookup takes the control's current text as its default, so a key the
// language file lacks leaves what the control showed before; but in the built-in language a key its
// file lacks gives back the text the control had before it was first re-captioned, so a switch back
// to it restores the built-in texts. The language file is read once per run.
class Recaptioner
{
public:
    Recaptioner() = default;

    // The window's own caption, from the key given or else the window's object name.
    void windowCaption(QWidget *window, const QString &key = {});
    // Every control of exactly this kind that belongs to the window (its children at any depth, not
    // those of another window it holds), in creation order.
    void owned(QWidget *window, Kind kind, Part part, KeyForm form);
    // One control, by an explicit key.
    void caption(QObject *control, const QString &key);
    void hint(QObject *control, const QString &key);
    // Column captions first..last of a list, keys W + list name + "Column[n]".
    void columns(QWidget *window, QTreeWidget *list, int first, int last);

    QString text(const QString &key, const QString &defaultText) const { return m_lang.text(key, defaultText); }
    // The built-in language is in use: a text kept from an earlier run goes back to its built-in form.
    bool builtInTexts() const { return m_lang.builtInTexts(); }

private:
    // The default for a lookup: the current text, or the built-in one (kept on the control under
    // `property` when it is first seen) while the built-in language is in use.
    QString defaultFor(QObject *control, const char *property, const QString &current) const;

    lang::Snapshot m_lang;
};

// Current caption and hint of a control of any of the kinds above (and of windows and plain Qt
// widgets), and setting them.
QString captionOf(const QObject *control);
void setCaption(QObject *control, const QString &text);
QString hintOf(const QObject *control);
void setHint(QObject *control, const QString &text);

} // namespace ui
