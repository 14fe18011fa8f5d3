// The answer-detail window without the window: its colour, size and layout. The result bar and the
// list toggle of the result window are shared with the server's review (shared/ui/resultview.h).
#pragma once

#include "client/core/testrun.h"
#include "shared/config.h"

#include <QRect>
#include <QSize>
#include <QString>

namespace client {

inline constexpr TColor kResultWindowColour = 0xFFD8B0; // replaced by colour 1 of the scheme when shown
inline constexpr QSize kAnswerDetailMinimumSize{737, 507};

// Sizes the answer-detail window is built with.
struct AnswerDetailSizes
{
    int pnAnswHeight = 150;
    int txtOtvHeight = 21;
};

// Where the controls of the answer-detail window go. lstOtv is placed inside pnAnsw, the others in the
// client area. Every control is placed; the kind decides the height of the question page.
struct AnswerDetailLayout
{
    QRect txtVpr, pnAnsw, lstOtv, lstLOtv, lstROtv, txtOtv;
};

AnswerDetailLayout layoutAnswerDetail(QSize client, AnswerKind kind, const AnswerDetailSizes &sizes = {});

} // namespace client
