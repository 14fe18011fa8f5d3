// The journal's main window: the loaded topic's header, its pupils, one pupil's results with the bar,
// the mark box, the topic menu, and the open dialog and test view it drives. The store work is the
// core's (browser.h); the window turns clicks into its calls.
#pragma once

#include "journal/core/browser.h"

#include "shared/ui/resultview.h"

#include <QMainWindow>

#include <optional>

class QAction;
class QActionGroup;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QTreeWidgetItem;

namespace ui {
class GroupBox;
class Label;
class MenuItem;
class ReportList;
class ToolButton;
} // namespace ui

namespace journal {

struct Report;
class ProgramWatch;
class TfrmAnalysis;
class TfrmEPC;
class TfrmGradebook;
class TfrmOpen;
class TfrmVCard;
class TfrmVT;

// shPole: the shown pupil's result bar, or the empty bar while no pupil is shown.
class PercentBar : public ui::ResultBar
{
    Q_OBJECT
public:
    using ResultBar::ResultBar;

    bool isEmpty() const { return m_empty; }
    void setEmpty();
    void showPercent(int percent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_empty = true;
};

class TForm1 : public QMainWindow
{
    Q_OBJECT
public:
    explicit TForm1(const JournalPaths &paths, QWidget *parent = nullptr);
    ~TForm1() override;

    const JournalPaths &paths() const { return m_paths; }
    // How long a mark change waits for a record another program holds.
    void setLockWait(int ms) { m_lockWaitMs = ms; }
    const std::optional<LoadedTopic> &loaded() const { return m_loaded; }
    // The pupil whose results are shown, or nullopt.
    std::optional<PupilRow> shownPupil() const;
    const PupilResults &shownResults() const { return m_results; }
    TfrmOpen *frmOpen() const { return m_open; }
    TfrmVT *frmVT() const { return m_view; }
    TfrmEPC *frmEPC() const { return m_cardEditor; }
    TfrmVCard *frmVCard() const { return m_cardViewer; }
    TfrmAnalysis *frmAnalysis() const { return m_analysis; }
    TfrmGradebook *frmGradebook() const { return m_gradebook; }
    ProgramWatch *programs() const { return m_programs; }
    QMenu *mnuOT() const { return m_topicMenu; }
    void LLang();
    void loadTopic(const QString &klass, const QString &date, const QString &topic);

    void mnuOpenClick();
    void mnuHelpClick();
    void mnuAboutClick();
    void lblOtherThmClick();
    void topicChosen(const QString &topic);
    void lstPpsClick();
    // The teacher committed the box's text as the shown pupil's mark.
    void cmbNoteClick(const QString &text);
    void txtRTDblClick(QTreeWidgetItem *item);
    void mnudonlyClick();
    void mnudallClick();
    void tbDKClick();
    void mnuCardClick();
    void tbewordClick();
    void tbeexelClick();
    void mnuprintClick();
    // The question analysis and marks of the loaded topic in their window.
    void mnuAnalysisClick();
    // The gradebook of the loaded class (the store's first class when none is loaded).
    void mnuGradebookClick();

    ui::MenuItem *mnuOpen;
    ui::MenuItem *mnuprint;
    ui::MenuItem *mnuDel;
    ui::MenuItem *mnudonly;
    ui::MenuItem *mnudall;
    ui::MenuItem *mnuCard;
    ui::MenuItem *mnuHelp;
    ui::MenuItem *mnuAbout;
    ui::MenuItem *mnuAnalysis;
    ui::MenuItem *mnuGradebook;
    ui::MenuItem *mnuRepAnalysis; // checked: reports get the analysis as their second page
    ui::ToolButton *tbOpen;
    ui::ToolButton *tbDK;
    ui::ToolButton *tbprint;
    ui::ToolButton *tbeword;
    ui::ToolButton *tbeexel;
    ui::ToolButton *tbHelp;
    ui::ToolButton *tbAbout;
    ui::ToolButton *tbAnalysis;
    ui::ToolButton *tbGradebook;
    QComboBox *cmbNote;

    QWidget *bxMsg;
    QLabel *lKlass;
    QLabel *lDate;
    QLabel *lThema;
    QFrame *TL1;
    QFrame *TL2;
    ui::Label *lblOtherThm;
    ui::ReportList *lstPps;
    ui::GroupBox *bxRT;
    ui::ReportList *txtRT;
    PercentBar *shPole;
    QLabel *lblT;
    QLabel *lblF;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus();
    void buildToolBar();
    void buildHeader(QWidget *centre);
    void buildLists(QWidget *centre);
    void FormResize();
    void showPupils();
    void showResults();
    void fillTopicMenu();
    // After a load or a topic switch: no results, the box hidden, the bar empty.
    void clearResults();
    void setMarkBoxShown(bool shown);
    // The row selected in the pupil list, as an index into the loaded rows; -1 for none.
    int selectedRow() const;
    // The report of what the list shows, in its order with its marks; nullopt (and the teacher told)
    // when no topic is loaded.
    std::optional<Report> listReport();
    // After a removal: the list as the loaded rows now are, and nothing shown.
    void showRemoval(const QString &note);

    JournalPaths m_paths;
    std::optional<LoadedTopic> m_loaded;
    PupilResults m_results;
    int m_shownRow = -1;       // index into m_loaded->rows of the pupil shown
    bool m_markEdited = false; // the box's text was typed since the last commit
    QAction *m_markBoxAction = nullptr;
    QMenu *m_topicMenu;
    QActionGroup *m_topicGroup;
    TfrmOpen *m_open;
    TfrmVT *m_view;
    TfrmEPC *m_cardEditor;
    TfrmVCard *m_cardViewer;
    TfrmAnalysis *m_analysis;
    TfrmGradebook *m_gradebook;
    ProgramWatch *m_programs;
    bool m_shown = false;
    int m_lockWaitMs = results::kLockWaitMs;
};

} // namespace journal
