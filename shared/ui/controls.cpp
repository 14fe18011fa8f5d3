/*
 * Builds the control kinds that need setup beyond their Qt base: a flat tool button with its
 * caption beside its icon, named menu items and menu-bar menus, a line edit with a label stacked
 * above it, and a tree widget laid out as a flat report list. menuItem and barMenu name every
 * action through named; barMenu hangs its menu on such a named item instead of adding the menu to
 * the bar directly.
 */
#include "controls.h"

#include <QMenuBar>
#include <QPalette>
#include <QVBoxLayout>

namespace ui {

SpeedButton::SpeedButton(QWidget *parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

MenuItem *menuItem(QObject *owner, const QString &name, const QString &caption, const QKeySequence &shortcut)
{
    // The owner becomes the action's QObject parent; an empty shortcut is skipped, so the item
    // keeps none.
    auto *item = named(new MenuItem(caption, owner), name);
    if (!shortcut.isEmpty())
        item->setShortcut(shortcut);
    return item;
}

QMenu *barMenu(QMainWindow *window, const QString &name, const QString &caption)
{
    // The window is the menu's parent, so the menu lives as long as the window.
    auto *menu = new QMenu(window);
    auto *item = menuItem(window, name, caption);
    item->setMenu(menu);
    window->menuBar()->addAction(item);
    return menu;
}

LabeledEdit::LabeledEdit(QWidget *parent) : QWidget(parent), m_label(new QLabel(this)), m_edit(new QLineEdit(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_label);
    layout->addWidget(m_edit);
    // The buddy lets a mnemonic in the label's caption move focus to the field, and the focus
    // proxy passes focus given to the whole widget on to the field.
    m_label->setBuddy(m_edit);
    setFocusProxy(m_edit);
}

ReportList::ReportList(QWidget *parent) : QTreeWidget(parent)
{
    // No expand indicators, so the top-level rows line up as a plain list.
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    // The selected row is what the window is about: it stays marked when another window is active
    // (some styles draw it white on white then).
    QPalette p = palette();
    for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        p.setColor(QPalette::Inactive, role, p.color(QPalette::Active, role));
    setPalette(p);
}

} // namespace ui
