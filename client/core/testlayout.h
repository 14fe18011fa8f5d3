// The test window without the window: where each control goes on a resize, the painted decoration
// and the time bar as drawing steps, the question, send and idle-picture timers, and the picture names.
#pragma once

#include "client/core/testrun.h"
#include "shared/config.h"
#include "shared/drawing.h"
#include "shared/ttest.h"

#include <QRect>
#include <QSize>
#include <QString>

#include <array>
#include <optional>

namespace client {

// Colours 0 .. 4 of a scheme, 0x00BBGGRR (the same type as the registration window's).
using SchemeColors = std::array<TColor, config::ClientConfig::kColorCount>;

inline constexpr QSize kTestStartClientSize{841, 600};
inline constexpr QSize kTestMinimumOuterSize{849, 627};

// Sizes the window measures before a layout: labels follow their text and font.
struct TestControlSizes
{
    QSize lblCap{160, 18};
    QSize lblQues{75, 13};
    QSize lblTime{49, 20};
    QSize lblAVO{290, 13};
    QSize lblAnsw{50, 13};
    QSize lblHelp{200, 13};
    QSize btnAnsw{60, 16};
    QSize picAbout{25, 25};
    int txtEOtvHeight = 21;
};

// Where every control of the test window goes, in client coordinates.
struct TestLayout
{
    QRect lblCap, lblQues, lblTime, picCWin, picFWin;
    QRect txtVpr, imgtime;
    QRect lblAVO, lblAnsw;
    QRect lstOtv, lstLOtv, lstROtv, btnUO, btnDO, txtEOtv;
    QRect btnAnsw, lblHelp, picAbout;
};

// The layout run on every resize, after a question is shown and when the test starts. Every control
// is placed whatever the kind; the kind decides how much room the question page leaves below it.
TestLayout layoutTestWindow(QSize client, AnswerKind kind, const TestControlSizes &sizes = {});

// The largest size the window may be dragged to, so that its client area can fill the screen.
QSize maxTrackSize(QSize outer, QSize client, QSize screen);

// Top-left corner of a panel centred on the client area (the sending panel).
QPoint centredPanel(QSize client, QSize panel);

// The window's own frame, caption strip, heading tabs and bands, in drawing order, starting with the
// window colour over the whole client area.
QList<draw::DrawOp> paintTestWindow(QSize client, const TestLayout &layout, const SchemeColors &colours);

// The time bar's gradient: one full-width strip per band n = firstBand .. 255 of `area`, coloured from
// `top` to `bottom`. Strips that round to no height are left out.
struct Band
{
    int index = 0;
    QRect rect;
    TColor colour = 0;
    friend bool operator==(const Band &, const Band &) = default;
};
QList<Band> gradientFill(QRect area, TColor top, TColor bottom, int firstBand);

inline constexpr TColor kTimeBarTop = 0x00FF00;    // lime
inline constexpr TColor kTimeBarBottom = 0x0000FF; // red

// The first band still shown when `elapsed` percent of the time has passed: RoundPercent(elapsed × 2.56).
int timeBarFirstBand(int elapsed);
// The whole time bar: colour 0 over the paint box, then what is left of the gradient.
QList<draw::DrawOp> timeBar(QRect area, int elapsed, TColor colour0);

inline constexpr TColor kTimeYellow = 0x00FFFF;
inline constexpr TColor kTimeRed = 0x0000FF;

// What one second of the question timer shows and decides.
struct QuestionTick
{
    QString label;   // "m : s", the time before this second was counted down
    int elapsed = 0; // percent of the limit used, 0 .. 100, for the time bar
    TColor labelColour = kTimeYellow;
    bool timedOut = false; // the window answers for the pupil now; the timer has stopped
};

// The per-question countdown. The window's one-second timer calls tick(); nothing here keeps time.
class QuestionTimer
{
public:
    static constexpr int kIntervalMs = 1000;

    // minutes: the limit per question from the test header; 0 or less means no limit.
    explicit QuestionTimer(int minutes = 0);

    bool hasLimit() const { return m_minutes > 0; }
    int minutes() const { return m_minutes; }
    Fixed4 step() const { return m_step; } // percent of the limit per second
    bool isRunning() const { return m_running; }
    int minutesLeft() const { return m_minutesLeft; }
    int secondsLeft() const { return m_secondsLeft; }
    TColor labelColour() const { return m_colour; }

    // The label at a question's start: the limit and " : 0".
    QString startLabel() const;
    // Full limit, yellow label, running when there is a limit.
    void restart();
    void stop() { m_running = false; }
    // One second; nothing when the timer is stopped.
    std::optional<QuestionTick> tick();

private:
    int m_minutes = 0;
    Fixed4 m_step;
    bool m_running = false;
    int m_minutesLeft = 0;
    int m_secondsLeft = 0;
    TColor m_colour = kTimeYellow;
};

// The results upload: three dots on the sending panel, then the upload on the fourth tick. A start while
// it runs changes nothing; a start after an upload ("waitres&") runs the four ticks again.
class SendTimer
{
public:
    static constexpr int kIntervalMs = 600;
    enum class Action { AppendDot, Send };

    void start() { m_running = true; }
    bool isRunning() const { return m_running; }
    int ticks() const { return m_ticks; }
    // On Send the timer has stopped and its count is back at 0.
    std::optional<Action> tick();

private:
    bool m_running = false;
    int m_ticks = 0;
};

enum class Picture { CloseWin, FullWin, SmallWin, picDef, picDef2, picFalse, picSmall, picTF };
inline constexpr std::array kAllPictures{Picture::CloseWin, Picture::FullWin,  Picture::SmallWin, Picture::picDef,
                                         Picture::picDef2,  Picture::picFalse, Picture::picSmall, Picture::picTF};
QString pictureFile(Picture picture); // "CloseWin.bmp" …

// A window-button picture is 48 × 21: the normal half from x 0, the hover half from x 24; white is transparent.
inline constexpr QSize kWindowButtonPictureSize{48, 21};
inline constexpr QRect kNormalHalf{0, 0, 24, 21};
inline constexpr QRect kHoverHalf{24, 0, 24, 21};
inline constexpr QSize kIdlePictureSize{25, 25};
// The full-screen button shows FullWin in full-screen mode and SmallWin in a window.
Picture fullScreenButtonPicture(bool fullScreen);
// The feedback to an answer of score S: picFalse for 0, picSmall for 100, picTF between.
Picture feedbackPicture(int score);

struct IdleStep
{
    Picture picture;
    int nextIntervalMs = 0;
};

// The picture in the lower right corner: the two idle phases in turn, the feedback after an answer.
class IdlePicture
{
public:
    static constexpr int kFirstIntervalMs = 500;
    static constexpr int kIdleIntervalMs = 700;
    static constexpr int kFeedbackIntervalMs = 2000;

    int start() const { return kFirstIntervalMs; } // the interval until the first tick
    IdleStep tick();                               // the next idle phase
    IdleStep feedback(int score) const { return {feedbackPicture(score), kFeedbackIntervalMs}; }

private:
    bool m_second = false;
};

} // namespace client
