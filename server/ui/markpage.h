// The "Оценка" page: the mark count, the bounds of each mark, "Принять" and strict marking.
// The settings panel and the first-run setup window both show it.
#pragma once

#include "server/core/scaleeditor.h"

#include <QWidget>

class QListWidget;
class QSpinBox;

namespace ui {
class BitmapButton;
class CheckBox;
} // namespace ui

namespace server {

class MarkScalePage : public QWidget
{
    Q_OBJECT
public:
    explicit MarkScalePage(QWidget *parent = nullptr);

    void load(const MarkScale &scale);
    // The scale as the page holds it. Values typed into "От:"/"До:" count only once another mark
    // has been chosen.
    MarkScale scale() const;

    // "Принять": evenly spread bounds for the mark count in the spin box; mark 1 is chosen.
    void btnokballClick();

signals:
    void helpRequested();

private:
    void lstballClick(int row);
    void showChosen();

    ScaleEditor m_editor;
    QSpinBox *ball;
    QListWidget *lstball;
    QSpinBox *pfor;
    QSpinBox *pto;
    ui::BitmapButton *btnokball;
    ui::CheckBox *chksball;
    ui::BitmapButton *btnhelp;
};

} // namespace server
