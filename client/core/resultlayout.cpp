/*
 * Computes the answer-detail window's control rectangles from the client size, the two fixed
 * heights and the answer kind.
 */
#include "client/core/resultlayout.h"

namespace client {

AnswerDetailLayout layoutAnswerDetail(QSize client, AnswerKind kind, const AnswerDetailSizes &sizes)
{
    const int W = client.width();
    const int H = client.height();
    AnswerDetailLayout l;

    const int pageHeight = H - sizes.pnAnswHeight - 1;
    l.pnAnsw = QRect(0, pageHeight, W - 1, sizes.pnAnswHeight);
    l.lstOtv = QRect(8, 16, l.pnAnsw.width() - 16, sizes.pnAnswHeight - 24);

    // The matching columns fill the area below H/2 + 32; e.g. H 507 gives a top of 285 and a
    // height of 214.
    const int columnTop = H / 2 + 32;
    const int columnHeight = H - columnTop - 8;
    const int leftWidth = W / 2 - 12;
    l.lstLOtv = QRect(8, columnTop, leftWidth, columnHeight);
    const int rightLeft = leftWidth + 16;
    l.lstROtv = QRect(rightLeft, columnTop, W - rightLeft - 8, columnHeight);

    const int answerTop = H - sizes.txtOtvHeight - 19;
    l.txtOtv = QRect(1, answerTop, W - 2, sizes.txtOtvHeight);

    int browserHeight = pageHeight;
    // The question page stops 20 px above the matching columns or the typed-answer field;
    // otherwise it reaches the answer panel.
    if (kind == AnswerKind::Matching)
        browserHeight = columnTop - 20;
    else if (kind == AnswerKind::Typed)
        browserHeight = answerTop - 20;
    l.txtVpr = QRect(0, 0, W, browserHeight);
    return l;
}

} // namespace client
