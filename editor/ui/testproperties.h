// The test properties window: whether the open test is standard (every question in order) or dynamic
// (each pupil is shown a set number of questions drawn at random). It does not block the main window;
// OK puts its choice into the test's <Conf> section, Cancel, Escape and the close box leave the test
// as it was.
#pragma once

#include <QDialog>

class QPushButton;
class QSlider;
class TTest;

namespace ui {
class Label;
class RadioButton;
} // namespace ui

namespace editor {

class TfrmPTest : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmPTest(QWidget *parent = nullptr);

    // Shows the window for a test of `total` questions (the entries of the main window's question
    // list) and returns at once; the test must outlive the showing. While the window is showing, a
    // second call only brings it to the front, so choices not yet written are kept.
    void showFor(TTest *test, int total);
    // The number of questions a pupil of a dynamic test is shown; 1 at every showing until the track
    // bar moves, and never below 1, so a test without questions can still be made dynamic with 1.
    int shownCount() const { return m_shownCount; }

    void rbStdClick();
    void rbDynClick();
    void tb1Change();

    // Every way of closing ends here: the choice is written into the test only when accepted.
    void done(int result) override;

    ui::Label *lblAV;
    ui::Label *Label1;
    ui::Label *Label2;
    ui::Label *Label3;
    ui::Label *lblVVpr;
    ui::RadioButton *rbStd;
    ui::RadioButton *rbDyn;
    QSlider *tb1;
    QPushButton *btnOK;
    QPushButton *btnCancel;

signals:
    // Closing changed the test's lines: the test has changes that are not saved yet.
    void changed();

private:
    void LLang();
    void setDynamicRange();
    void setPosition(int position);
    void clearChoice();
    void FormClose();

    TTest *m_test = nullptr;
    int m_total = 0;
    int m_shownCount = 1;
};

} // namespace editor
