// The editor's main window: the question text pane with its tools, the menu and the tool bar, the
// temporary files of a test being written, and the import of an HTML page as a question text.
#pragma once

#include "paths.h"

#include "shared/ttest.h"

#include <QMainWindow>

class QLabel;
class QProgressBar;

namespace ui {
class Label;
class MenuItem;
class Recaptioner;
class ToolButton;
} // namespace ui

namespace editor {

class TextPane;

class TForm1 : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr QSize kMinimumSize{786, 543};

    explicit TForm1(const EditorPaths &paths, QWidget *parent = nullptr);
    ~TForm1() override;

    const EditorPaths &paths() const { return m_paths; }
    TextPane *text() const { return m_text; }
    // The resource folder of the test, relative to the tests folder, and the test's resource counter.
    const QString &resourceFolder() const { return m_resourceFolder; }
    qint32 resourceCounter() const { return m_resourceCounter; }
    const QString &wordProcessor() const { return m_wordProcessor; }
    const QString &questionWord() const { return m_questionWord; }

    void LLang();
    // Asks for an HTML page and makes it the question text.
    void tbIQClick();
    // Makes the page the question text, its pictures copied into the test's resource folder.
    void ImportHtml(const QString &page);

    QWidget *pnPrss;
    QProgressBar *PB1;
    QLabel *lblP1;
    ui::MenuItem *mnuHelp;
    ui::MenuItem *mnuAbout;
    ui::ToolButton *tbIQ;
    ui::ToolButton *tbHelp;
    ui::ToolButton *tbAbout;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildMenus();
    void buildToolBar();
    void FormShow();
    ProgressSink showProgress(const QString &caption);
    void hideProgress();

    EditorPaths m_paths;
    TextPane *m_text;
    QString m_resourceFolder;
    qint32 m_resourceCounter = 0;
    QString m_wordProcessor;
    QString m_questionWord;
    bool m_shown = false;
};

} // namespace editor
