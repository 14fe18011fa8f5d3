// The window in which the pupil takes the test: one question at a time, the answer controls of its
// kind, the question timer, the idle picture, and the sending panel once the last answer is in.
#pragma once

#include "client/core/testlayout.h"
#include "client/core/testrun.h"
#include "shared/ttest.h"
#include "shared/ui/pagebrowser.h"
#include "shared/wire.h"

#include <QImage>
#include <QTextBrowser>
#include <QWidget>

#include <functional>
#include <memory>

class QLineEdit;
class QListWidget;
class QMenu;
class QTimer;

namespace ui {
class Label;
class MenuItem;
class Recaptioner;
class SpeedButton;
} // namespace ui

namespace client {

using ui::PageBrowser;

// The time bar right of the question page: colour 0 with what is left of the gradient.
class TimeBar : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    void setElapsed(int elapsed, TColor colour0);
    int elapsed() const { return m_elapsed; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_elapsed = 0;
    TColor m_colour0 = 0xFFFFFF;
};

class TfrmTest : public QWidget
{
    Q_OBJECT
public:
    // clientFolder: the program's folder, with pic/ and Tests/.
    explicit TfrmTest(const QString &clientFolder, QWidget *parent = nullptr);
    ~TfrmTest() override;

    // Starts the run on its first question at the start size and shows the window.
    void start(const TTest &test, const wire::TestHeader &header, const QString &firstName, const QString &surname,
               RandomSource random = systemRandom());
    // Continues a run of the same test: the answers given before are replayed (a dynamic test draws
    // its questions in the saved order), the next unanswered question is shown, and its time limit
    // counts elapsedSeconds as already used; a question whose time has run out is answered empty.
    void resume(const TTest &test, const wire::TestHeader &header, const QString &firstName, const QString &surname,
                const QList<int> &order, const QList<PupilAnswer> &answers, qint64 elapsedSeconds,
                RandomSource random = systemRandom());
    // A short note after the caption (the connection being restored); empty removes it.
    void setConnectionNote(const QString &note);
    QString caption() const;
    // The scheme's colours, applied at once to the lists, labels and pictures and to the painted frame.
    void setColours(const SchemeColors &colours);
    // The server refused the upload: the four send ticks run again and the file is sent again.
    void uploadRefused();

    const TestRun *run() const { return m_run.get(); }
    // <client folder>/<surname> <first name>.rst
    QString resultPath() const;

    // For tests: every timer of the window runs this many times faster.
    void setTimeDivisor(int divisor);
    // A time of the program's timers, shortened by that divisor.
    int interval(int ms) const;
    // The hint line: the hint of the current question's kind, and any hint shown, at its full width.
    QString kindHint() const;
    void showHint(const QString &text);

    // The test window's texts from the current language.
    void LLang(ui::Recaptioner &r);

    std::function<void(int answered, int total)> onProgress;
    std::function<void(const QString &resultPath)> onSendResult;
    std::function<void()> onOptions;
    std::function<void()> onAbout;
    // The pupil left the test with the close button and confirmed it; the window has closed.
    std::function<void()> onLeave;

    void btnAnswClick();

signals:
    // The last answer is in: the result to write and send, as the sending panel comes up.
    void finished(const client::FinalResult &result);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void begin(const TTest &test, const wire::TestHeader &header, const QString &firstName, const QString &surname,
               RandomSource random, RandomSource runRandom);
    void showCaption();
    void ShowQuestion();
    void showCounters();
    void setAnswerHeading();
    void layOut();
    void applyColours();
    void loadWindowButtons();
    void drawWindowButtons(bool closeHover, bool fullHover);
    void setIdlePicture(Picture picture);
    void Timer1Timer();
    void tmrAboutTimer();
    void tmrSendTimer();
    void startSending();
    void moveRight(int step);
    void picFWinClick();
    void picCWinMouseDown();

    QString m_folder;
    QString m_firstName;
    QString m_surname;
    std::unique_ptr<TestRun> m_run;
    RandomSource m_random;
    SchemeColors m_colours;
    AnswerKind m_kind = AnswerKind::Choice;
    TestLayout m_layout;
    QuestionTimer m_questionTimer;
    SendTimer m_sendTimer;
    IdlePicture m_idle;
    QString m_sendCaption;
    QString m_connectionNote;
    bool m_fullScreen = false;
    bool m_dragging = false;
    QPoint m_grab;
    bool m_sending = false;
    int m_timeDivisor = 1;
    QImage m_closePicture;
    QImage m_fullPicture;

    ui::Label *lblCap;
    ui::Label *lblQues;
    PageBrowser *txtVpr;
    TimeBar *imgtime;
    ui::Label *lblTime;
    ui::Label *lblAVO;
    ui::Label *lblAnsw;
    QListWidget *lstOtv;
    QListWidget *lstLOtv;
    QListWidget *lstROtv;
    ui::SpeedButton *btnUO;
    ui::SpeedButton *btnDO;
    QLineEdit *txtEOtv;
    ui::Label *btnAnsw;
    ui::Label *lblHelp;
    ui::Label *picCWin;
    ui::Label *picFWin;
    ui::Label *picAbout;
    QMenu *pmAO;
    QWidget *pnSend;
    ui::Label *lblSend;
    QTimer *Timer1;
    QTimer *tmrAbout;
    QTimer *tmrSend;
};

} // namespace client
