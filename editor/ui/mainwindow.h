// The editor's main window: the question list, the question text pane with its tools, the answer
// pane, the menu and the tool bar, the temporary files of a test being written, and the import of an
// HTML page as a question text. The work on the test is the core's (TestEditor); the window turns
// clicks into its calls.
#pragma once

#include "editor/core/opentest.h"
#include "editor/core/paths.h"

#include "shared/ttest.h"

#include <QMainWindow>

class QLabel;
class QMenu;
class QListWidget;
class QProgressBar;

namespace ui {
class Label;
class MenuItem;
class Recaptioner;
class SpeedButton;
class ToolButton;
} // namespace ui

namespace editor {

class AnswerPane;
class TextPane;
class TfrmPTest;
class TfrmSLT;

class TForm1 : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr QSize kMinimumSize{786, 543};

    explicit TForm1(const EditorPaths &paths, QWidget *parent = nullptr);
    ~TForm1() override;

    const EditorPaths &paths() const { return m_paths; }
    TestEditor &core() { return m_open.core(); }
    OpenTest &openTest() { return m_open; }
    TextPane *text() const { return m_text; }
    AnswerPane *answers() const { return m_answers; }
    TfrmPTest *frmPTest() const { return m_properties; }
    TfrmSLT *frmSLT() const { return m_library; }
    // The resource folder of the test, relative to the tests folder, and the test's resource counter.
    const QString &resourceFolder() const { return m_open.resourceFolder(); }
    qint32 resourceCounter() const { return m_open.resourceCounter(); }
    const QString &currentTestFile() const { return m_open.file(); }
    const QString &pendingImport() const { return m_open.pendingImport(); }
    const QString &questionWord() const { return m_questionWord; }
    int splitter() const { return m_splitter; }
    // The test differs from its file: a question or its text changed.
    bool unsaved() const;

    void LLang();
    // Stores the question on screen and shows question index.
    void SwitchQuestion(int index);

    void mnuCrClick();
    void mnuOpenClick();
    void mnuSaveClick();
    void mnuSaveAsClick();
    void mnuITClick();
    void mnuExTClick();
    void mnuViewtClick();
    void mnuPropClick();
    // Asks for a picture file and puts it into the question at the cursor.
    void mnuPicClick();
    // Opens a test of the recent list by its library path.
    void openRecent(const QString &stem);
    void btnAddVClick();
    void btnDelVClick();
    void btnUVClick();
    void btnDVClick();
    // Asks for an HTML page and makes it the question text.
    void tbIQClick();
    // A new question text written in the word processor.
    void btnEditWordClick();
    // The external text of the question edited in the word processor.
    void editInWordProcessor();
    // Makes the page the question text, its pictures copied into the test's resource folder.
    void ImportHtml(const QString &page);
    // Makes a Moodle XML or GIFT bank the test on screen, tells the teacher what did not come over
    // and asks where in the library it goes.
    void importBankFile(const QString &path);

    QListWidget *lstVpr;
    ui::SpeedButton *btnAddV;
    ui::SpeedButton *btnDelV;
    ui::SpeedButton *btnUV;
    ui::SpeedButton *btnDV;
    QWidget *LR1;
    QWidget *pnPrss;
    QProgressBar *PB1;
    QLabel *lblP1;
    ui::MenuItem *mnuCr;
    ui::MenuItem *mnuOpen;
    ui::MenuItem *mnuSave;
    ui::MenuItem *mnuSaveAs;
    ui::MenuItem *mnuIT;
    ui::MenuItem *mnuExT;
    ui::MenuItem *mnuViewt;
    ui::MenuItem *mnuProp;
    ui::MenuItem *mnuUndo;
    ui::MenuItem *mnuRedo;
    ui::MenuItem *mnuPic;
    ui::MenuItem *mnuRecent;
    QMenu *recentMenu;
    QMenu *mnuPlug;
    ui::MenuItem *mnuHelp;
    ui::MenuItem *mnuAbout;
    ui::ToolButton *tbCr;
    ui::ToolButton *tbOpen;
    ui::ToolButton *tbSave;
    ui::ToolButton *tbSaveAs;
    ui::ToolButton *tbIQ;
    ui::ToolButton *tbPic;
    ui::ToolButton *btnEditWord;
    ui::ToolButton *tbHelp;
    ui::ToolButton *tbAbout;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus();
    // One command per plug-in of the root, found once.
    void discoverPlugins();
    void buildToolBar();
    void buildQuestionList(QWidget *centre);
    void FormShow();
    // A fresh unsaved resource folder, an empty document and one empty question.
    void startNewTest();
    void layOut();
    ProgressSink showProgress(const QString &caption);
    void hideProgress();
    // The question text of the screen into the core, converted first when the rich text changed.
    void takeText();
    // The screen from the core: the text, its view and the answers.
    void showQuestion();
    void refreshList();
    void setUnsaved(bool unsaved);
    // The title names the test and shows "*" while it has unsaved changes.
    void refreshTitle();
    // Before the test on screen is replaced: Yes saves it, No lets it go, Cancel keeps everything as
    // it was. True when the replacing may go on.
    bool mayDiscard();
    // The properties window writes its choice into the test it was opened for, before that test goes.
    void closeProperties();
    void rememberRecent();
    void fillRecentMenu();
    // The status line says what was written, and where.
    void confirmWritten(const QString &what, const QString &path);
    // Saving under a name is the library dialog's.
    void saveAs();
    bool save();
    QStringList saveAsStem(const QString &stem);
    bool openStem(const QString &stem);
    // Shows a test read from a file: its questions, the first one on screen.
    void showTest(const QStringList &problems);
    void reportProblems(const QStringList &problems);
    // Runs the word processor on the page and waits for it, the window disabled but painted; false
    // when it could not be started (the teacher has been told why).
    bool runWordProcessor(const QString &page);
    void showProcessorResult(const QStringList &lines, qint32 counter, const QStringList &missing);

    EditorPaths m_paths;
    OpenTest m_open;
    TestEditor &m_core;
    TextPane *m_text;
    AnswerPane *m_answers;
    TfrmPTest *m_properties;
    TfrmSLT *m_library;
    QWidget *m_centre;
    QWidget *m_ll1;
    QString m_wordProcessor;
    QString m_questionWord;
    QString m_caption;
    int m_splitter;
    bool m_dragging = false;
    bool m_busy = false;
    bool m_shown = false;
};

} // namespace editor
