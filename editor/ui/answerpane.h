// The answer pane of the editor: the answers of the question on screen for each of the three kinds,
// the kind menu, the entry field with its buttons and the hint box. Every click is a call of the
// editor's core; the pane then shows what the core holds.
#pragma once

#include "shared/testdoc.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QToolButton;

namespace ui {
class CheckBox;
class Label;
class MenuItem;
class RadioButton;
class SpeedButton;
} // namespace ui

namespace editor {

class TestEditor;

class AnswerPane : public QWidget
{
    Q_OBJECT
public:
    AnswerPane(TestEditor &core, QWidget *parent = nullptr);

    // Shows the answers of the question on screen as the core holds them.
    void refresh();
    // Shows the controls of a kind and makes it the question's kind.
    void SetAnswerKind(testdoc::AnswerKind kind);
    // The hint box's text for the control under the mouse.
    void showHint(const QString &control);
    // Lets the question list's glyphs be the answer buttons' too.
    void copyGlyphs(const QIcon &up, const QIcon &down, const QIcon &add, const QIcon &remove);

    void btnAddOClick();
    void btnDelOClick();
    void btnEdtOClick();
    void btnUOClick();
    void btnDOClick();
    void mnuCopyClick();
    void mnuCutClick();
    void mnuInsClick();

    QToolButton *imgSTO;
    QLabel *lblTOtv;
    QMenu *pmTOtv;
    ui::MenuItem *mnuSelOtv;
    ui::MenuItem *mnuSootn;
    ui::MenuItem *mnuEOtv;
    QListWidget *lstOtv;
    QMenu *cmLO;
    ui::MenuItem *mnuIns;
    ui::MenuItem *mnuCopy;
    ui::MenuItem *mnuCut;
    QWidget *pnSootn;
    QListWidget *lstLOtv;
    QListWidget *lstROtv;
    QWidget *pnEText;
    QLineEdit *txtEOtv;
    ui::RadioButton *rbAll;
    ui::RadioButton *rbKChr;
    ui::CheckBox *chkReg;
    QWidget *imgHelp;
    QLabel *imgIH;
    QLabel *lblInfo;
    ui::Label *Label4;
    QLineEdit *txtAddO;
    ui::SpeedButton *btnEdtO;
    ui::SpeedButton *btnAddO;
    ui::SpeedButton *btnDelO;
    ui::SpeedButton *btnUO;
    ui::SpeedButton *btnDO;

signals:
    // An answer changed: the test differs from its file.
    void changed();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layOut();
    void guarded(const std::function<void()> &step);
    void selectAnswer(int row);
    void enterColumn(bool right);
    void fillList(QListWidget *list, const QStringList &items, int selected);
    void updateMoveButtons();

    TestEditor &m_core;
    bool m_filling = false;
};

} // namespace editor
