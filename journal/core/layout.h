// Where the journal's windows put their parts, as plain functions of the sizes: the main window's
// header, pupil list, result box and bar, the topic menu's drop point, and the test-view window for
// each answer kind.
#pragma once

#include "shared/drawing.h"
#include "shared/testdoc.h"

#include <QPoint>
#include <QRect>
#include <QSize>

namespace journal {

// --- main window ---------------------------------------------------------------------------------

inline constexpr QSize kMainMinimumSize{625, 415};
inline constexpr QSize kBarSize{300, 20};

// The header panel's fixed parts: three caption lines with their values, the rules under the first two.
inline constexpr int kHeaderHeight = 66;
inline constexpr int kHeaderLineTop[3] = {6, 26, 46};
inline constexpr int kHeaderCaptionLeft = 8;
inline constexpr int kHeaderValueLeft = 64;
inline constexpr int kRuleLeft = 8;
inline constexpr int kRuleTop[2] = {22, 42};

// In the client area below the tool bar.
struct MainLayout
{
    QRect bxMsg, TL1, TL2, lblOtherThm;
    QRect lstPps;
    QRect bxRT;
    QRect txtRT; // inside bxRT
    QRect shPole, lblT, lblF;
    friend bool operator==(const MainLayout &, const MainLayout &) = default;
};

// link, right and wrong: the sizes the link ">>>" and the two percentage labels need for their texts.
MainLayout layoutMain(QSize client, QSize link, QSize right, QSize wrong);

// Where the topic menu drops down: 3 pixels right of the link's right edge, 15 below its bottom edge.
QPoint topicMenuPoint(const QRect &link);

// The bar before any pupil is shown: the button face inside a black frame.
QList<draw::DrawOp> emptyBar(TColor buttonFace);

// --- test-view window ----------------------------------------------------------------------------

inline constexpr QSize kTestViewMinimumSize{330, 323};

struct TestViewLayout
{
    QRect VV, lbl1;
    QRect lstV;             // kind 1
    QRect lstLOtv, lstROtv; // kind 2
    QRect txtOtv;           // kind 3
    QRect btnOK, btnAdv;
    friend bool operator==(const TestViewLayout &, const TestViewLayout &) = default;
};

// The parts of every kind are placed; the window shows those of its kind. The browser ends 20 pixels
// above what the kind shows under it, with lbl1 2 pixels below the browser.
TestViewLayout layoutTestView(QSize client, testdoc::AnswerKind kind, QSize label, QSize ok, QSize adv,
                              int answerFieldHeight);

} // namespace journal
