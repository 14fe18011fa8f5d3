/*
 * Re-captions a window's controls from the current language. Recaptioner::owned walks the window's
 * object tree, skipping any child that is a window of its own, and keeps only the objects whose
 * meta-object is exactly the one for the rule's kind. It builds each key from the window's and the
 * control's object names and hands it to caption or hint. Those look the key up in the language
 * snapshot, with a default from defaultFor that stores the control's first-seen text on it as a
 * dynamic property. The free caption and hint accessors choose the text property by the object's
 * Qt class.
 */
#include "llang.h"

#include "controls.h"

#include <QDockWidget>
#include <QMenu>
#include <QToolBar>

namespace ui {
namespace {

// Gives the exact meta-object that owned compares against. LabeledEdit, and any value outside the
// enumerators, reaches the return after the switch.
const QMetaObject *metaOf(Kind kind)
{
    switch (kind) {
    case Kind::Label:
        return &Label::staticMetaObject;
    case Kind::BitmapButton:
        return &BitmapButton::staticMetaObject;
    case Kind::Button:
        return &Button::staticMetaObject;
    case Kind::SpeedButton:
        return &SpeedButton::staticMetaObject;
    case Kind::ToolButton:
        return &ToolButton::staticMetaObject;
    case Kind::MenuItem:
        return &MenuItem::staticMetaObject;
    case Kind::GroupBox:
        return &GroupBox::staticMetaObject;
    case Kind::CheckBox:
        return &CheckBox::staticMetaObject;
    case Kind::RadioButton:
        return &RadioButton::staticMetaObject;
    case Kind::LabeledEdit:
        break;
    }
    return &LabeledEdit::staticMetaObject;
}

// A window kept as a child (a dialog, a tool window) has its own rules. Pop-up menus, and tool bars
// and docks floated off the window, are top-level to Qt but still part of the window that holds them.
bool isOtherWindow(const QObject *object)
{
    // Non-widget children, such as actions, give null here and so are always walked.
    const auto *widget = qobject_cast<const QWidget *>(object);
    return widget && widget->isWindow() && !qobject_cast<const QMenu *>(widget) &&
           !qobject_cast<const QToolBar *>(widget) && !qobject_cast<const QDockWidget *>(widget);
}

// Depth-first and pre-order: each child is visited before its own children, in the order
// children() lists them. A separate window is skipped together with everything below it.
template <typename F> void forEachOwned(const QObject *parent, const F &visit)
{
    for (QObject *child : parent->children()) {
        if (isOtherWindow(child))
            continue;
        visit(child);
        forEachOwned(child, visit);
    }
}

// Example: window frmMain with control btnOpen gives frmMainbtnOpen, frmMainbtnOpenCaption or
// frmMainbtnOpenHint. MenuOfTool on tbOpen drops its first two letters and gives frmMainmnuOpen. A
// control name shorter than two letters leaves only W + mnu.
QString keyFor(const QWidget *window, const QObject *control, KeyForm form)
{
    const QString w = window->objectName();
    const QString c = control->objectName();
    switch (form) {
    case KeyForm::Name:
        return w + c;
    case KeyForm::NameCaption:
        return w + c + QStringLiteral("Caption");
    case KeyForm::NameHint:
        return w + c + QStringLiteral("Hint");
    case KeyForm::MenuOfTool:
        break;
    }
    return w + QStringLiteral("mnu") + c.mid(2);
}

} // namespace

// The casts are tried in this order because one object may match several. LabeledEdit comes first
// so that its label's text is returned. A top-level widget matching none of the other classes
// gives its window title, and anything else gives an empty string.
QString captionOf(const QObject *control)
{
    if (const auto *edit = qobject_cast<const LabeledEdit *>(control))
        return edit->label()->text();
    if (const auto *label = qobject_cast<const QLabel *>(control))
        return label->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(control))
        return button->text();
    if (const auto *group = qobject_cast<const QGroupBox *>(control))
        return group->title();
    if (const auto *action = qobject_cast<const QAction *>(control))
        return action->text();
    if (const auto *widget = qobject_cast<const QWidget *>(control); widget && widget->isWindow())
        return widget->windowTitle();
    return {};
}

// Mirrors captionOf branch for branch, so a text read by captionOf is written back to the same
// place. An object of no listed kind is left unchanged.
void setCaption(QObject *control, const QString &text)
{
    if (auto *edit = qobject_cast<LabeledEdit *>(control))
        edit->label()->setText(text);
    else if (auto *label = qobject_cast<QLabel *>(control))
        label->setText(text);
    else if (auto *button = qobject_cast<QAbstractButton *>(control))
        button->setText(text);
    else if (auto *group = qobject_cast<QGroupBox *>(control))
        group->setTitle(text);
    else if (auto *action = qobject_cast<QAction *>(control))
        action->setText(text);
    else if (auto *widget = qobject_cast<QWidget *>(control); widget && widget->isWindow())
        widget->setWindowTitle(text);
}

// Actions give their own tool tip and other widgets their widget tool tip. A non-widget object
// gives an empty string.
QString hintOf(const QObject *control)
{
    if (const auto *action = qobject_cast<const QAction *>(control))
        return action->toolTip();
    if (const auto *widget = qobject_cast<const QWidget *>(control))
        return widget->toolTip();
    return {};
}

void setHint(QObject *control, const QString &text)
{
    if (auto *action = qobject_cast<QAction *>(control))
        action->setToolTip(text);
    else if (auto *widget = qobject_cast<QWidget *>(control))
        widget->setToolTip(text);
}

void Recaptioner::windowCaption(QWidget *window, const QString &key)
{
    // An empty key falls back to the object name, so frmResult looks up the key frmResult.
    caption(window, key.isEmpty() ? window->objectName() : key);
}

void Recaptioner::owned(QWidget *window, Kind kind, Part part, KeyForm form)
{
    const QMetaObject *meta = metaOf(kind);
    forEachOwned(window, [&](QObject *child) {
        // Pointer comparison of meta-objects, not an inheritance test, so a subclass of the kind's
        // class is skipped.
        if (child->metaObject() != meta)
            return;
        const QString key = keyFor(window, child, form);
        if (part == Part::Caption)
            caption(child, key);
        else
            hint(child, key);
    });
}

// The first time a control is seen under this property, its current text is stored on it and
// returned. Later, the stored text is the default only while the built-in language is in use;
// otherwise the current text is. Example: a button first showing Открыть is recaptioned to Open,
// and a later run in the built-in language with no key gives Открыть again.
QString Recaptioner::defaultFor(QObject *control, const char *property, const QString &current) const
{
    const QVariant builtIn = control->property(property);
    if (!builtIn.isValid()) {
        control->setProperty(property, current);
        return current;
    }
    return m_lang.builtInTexts() ? builtIn.toString() : current;
}

void Recaptioner::caption(QObject *control, const QString &key)
{
    // A null control is ignored, so a rule may pass a pointer that is not set.
    if (control)
        setCaption(control, m_lang.text(key, defaultFor(control, "builtInCaption", captionOf(control))));
}

void Recaptioner::hint(QObject *control, const QString &key)
{
    if (control)
        setHint(control, m_lang.text(key, defaultFor(control, "builtInHint", hintOf(control))));
}

void Recaptioner::columns(QWidget *window, QTreeWidget *list, int first, int last)
{
    QTreeWidgetItem *header = list->headerItem();
    const QString prefix = window->objectName() + list->objectName() + QStringLiteral("Column[");
    // Columns at or past columnCount are skipped, and first greater than last does nothing.
    for (int n = first; n <= last && n < list->columnCount(); ++n) {
        // Each column keeps its own built-in text. Example: column 1 of lstRes in frmResult uses
        // the key frmResultlstResColumn[1] and the property builtInColumn1.
        const QByteArray property = "builtInColumn" + QByteArray::number(n);
        header->setText(n, m_lang.text(prefix + QString::number(n) + u']',
                                       defaultFor(list, property.constData(), header->text(n))));
    }
}

} // namespace ui
