// The control kinds that re-captioning tells apart. Each is its own class, so a rule for one kind
// never reaches another kind built on the same Qt widget.
#pragma once

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>

namespace ui {

// Sets the object name when one is given; every control is found by it.
template <typename T> T *named(T *object, const QString &name)
{
    object->setObjectName(name);
    return object;
}

class Label : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;
};

// A push button with a picture beside its caption.
class BitmapButton : public QPushButton
{
    Q_OBJECT
public:
    using QPushButton::QPushButton;
};

// A plain push button.
class Button : public QPushButton
{
    Q_OBJECT
public:
    using QPushButton::QPushButton;
};

// A flat button with a caption (and maybe a picture), outside a tool bar.
class SpeedButton : public QToolButton
{
    Q_OBJECT
public:
    explicit SpeedButton(QWidget *parent = nullptr);
};

// A tool bar button: a picture and a hint, no caption.
class ToolButton : public QToolButton
{
    Q_OBJECT
public:
    using QToolButton::QToolButton;
};

class MenuItem : public QAction
{
    Q_OBJECT
public:
    using QAction::QAction;
};

// A menu item found by its name, with its short-cut key when it has one.
MenuItem *menuItem(QObject *owner, const QString &name, const QString &caption, const QKeySequence &shortcut = {});
// A menu of the window's menu bar under an item of that name (so re-captioning finds it).
QMenu *barMenu(QMainWindow *window, const QString &name, const QString &caption);

class GroupBox : public QGroupBox
{
    Q_OBJECT
public:
    using QGroupBox::QGroupBox;
};

class CheckBox : public QCheckBox
{
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;
};

class RadioButton : public QRadioButton
{
    Q_OBJECT
public:
    using QRadioButton::QRadioButton;
};

// An edit field with its own label above it. Its hint is the field's tool tip.
class LabeledEdit : public QWidget
{
    Q_OBJECT
public:
    explicit LabeledEdit(QWidget *parent = nullptr);

    QLabel *label() const { return m_label; }
    QLineEdit *edit() const { return m_edit; }
    QString text() const { return m_edit->text(); }
    void setText(const QString &text) { m_edit->setText(text); }

private:
    QLabel *m_label;
    QLineEdit *m_edit;
};

// A list of rows in columns with a header.
class ReportList : public QTreeWidget
{
    Q_OBJECT
public:
    explicit ReportList(QWidget *parent = nullptr);
};

} // namespace ui
