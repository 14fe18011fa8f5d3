// The server's main window: the participant monitor, the event log, the status bar with the class's
// overall completion, the commands, the settings panel and the interface language.
#pragma once

#include "server/core/loadedtests.h"
#include "server/core/monitor.h"
#include "server/core/serving.h"

#include "shared/config.h"
#include "shared/markscale.h"
#include "shared/ui/resultview.h"

#include <QMainWindow>

#include <functional>

class QActionGroup;
class QLabel;
class QListWidget;
class QLineEdit;
class QMenu;
class QProgressBar;
class QStackedWidget;

namespace ui {
class BitmapButton;
class Label;
class MenuItem;
class Recaptioner;
class ReportList;
class SpeedButton;
class ToolButton;
} // namespace ui

namespace server {

class Listener;
class MarkScalePage;
class TcpServing;
class TfrmLLT;
class TfrmOpenT;

class TForm1 : public QMainWindow, public MonitorSink
{
    Q_OBJECT
public:
    // root: the folder of the program, where config.ini, the language files and the sub-folders live.
    explicit TForm1(const QString &root, QWidget *parent = nullptr);
    ~TForm1() override;

    const QString &root() const { return m_root; }
    const QString &recordDate() const { return m_recordDate; }
    const QString &doneText() const { return m_doneText; }
    const QString &questionWord() const { return m_questionWord; }
    const MarkScale &markScale() const { return m_scale; }
    Listener &listener() { return *m_listener; }
    LoadedTests &loadedTests() { return m_tests; }
    TcpServing &serving() { return *m_serving; }
    TfrmOpenT *frmOpenT() const { return m_openTest; }
    TfrmLLT *frmLLT() const { return m_llt; }

    // The event log: a line at the end, kept in view.
    void log(const QString &line);

    // The monitor, for the connection handler.
    const QList<MonitorRow> &rows() const { return m_rows; }
    void addRow(const MonitorRow &row) override;
    void connectionEnded(quint64 connection) override;
    std::optional<MonitorRow> rowOf(quint64 connection) const override;
    void setProgress(quint64 connection, const QString &progress, bool done) override;
    void progressChanged() override { updateCompletion(); }
    void servingChanged(int serving, int queued) override;
    void updateRow(int index, const MonitorRow &row);
    // Recomputes the overall completion label and bar.
    void updateCompletion();

    // Hooks the later parts of the server fill in: the number of questions a pupil of a variant gets,
    // closing a pupil's connection, and re-captioning the server's other windows.
    void setQuestionCounter(std::function<int(const QString &variant)> counter)
    {
        m_questionCount = std::move(counter);
    }
    void setConnectionCloser(std::function<void(quint64 connection)> closer) { m_closeConnection = std::move(closer); }
    void addRecaptioner(std::function<void(ui::Recaptioner &)> recaption)
    {
        m_otherWindows.append(std::move(recaption));
    }

    // Re-captions every window of the server from the current language.
    void LLang();

    // Commands, as the menus and buttons call them.
    void mnuLTClick();
    void btnclearClick();
    void mnuClUsClick();
    void tbSRClick();
    void mnuParamClick();
    void btnOKClick();
    void mnuLogClick(bool shown);
    void mnuLLTClick(bool shown);
    void mnuETClick();
    void mnuDBClick();
    void mnuHelpClick();
    void mnuAboutClick();
    void languageChosen(const QString &name);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus();
    void buildToolBar();
    void buildCentre();
    void buildLanguageMenu();
    void openServer();
    void applyLogShown(bool shown);
    void showLoadedTests(bool shown);
    void centre();
    void clearMonitor(bool ask);
    void startProgram(const QString &folder, const QString &program, const QString &logKey, const QString &logText);
    void refreshRow(int index);
    void hintOn(QWidget *widget, const QString &key, const QString &defaultText);

    QString m_root;
    config::RootConfig m_config;
    QString m_caption;
    QString m_recordDate;
    QString m_doneText;
    QString m_questionWord;
    MarkScale m_scale;
    QList<MonitorRow> m_rows;
    LoadedTests m_tests;
    Listener *m_listener;
    TcpServing *m_serving = nullptr;
    TfrmOpenT *m_openTest = nullptr;
    TfrmLLT *m_llt = nullptr;
    bool m_firstShow = true;
    bool m_closing = false;
    std::function<int(const QString &)> m_questionCount;
    std::function<void(quint64)> m_closeConnection;
    QList<std::function<void(ui::Recaptioner &)>> m_otherWindows;
    QHash<QObject *, QPair<QString, QString>> m_hints;
    // "Подробно" / "Кратко" as the teacher last left it, for every review.
    ui::ResultListToggle m_resultToggle;

    ui::ReportList *lstMon;
    QListWidget *txtLog;
    ui::Label *lblHelp;
    ui::Label *lblBegin;
    QLabel *lblServing; // pupils being sent their test now, of the slots, and those waiting
    int m_servingSlots = 1;
    int m_servingNow = 0, m_queuedNow = 0;
    QProgressBar *PB1;
    ui::SpeedButton *btnclear;
    QWidget *pnOpt;
    QStackedWidget *pnPages;
    QLineEdit *txtPort;
    QLabel *lblPort;
    MarkScalePage *pnBall;
    QMenu *mnuLangMenu;
    QActionGroup *m_languages = nullptr;
    ui::MenuItem *mnuLog;
    ui::MenuItem *mnuLLT;
    QMenu *popMon;
};

} // namespace server
