/*
 * Computes the rectangles of the main window and the test-view window from the client size and the
 * sizes the texts need, without touching any widget, so each result can be compared as a plain
 * value. The main layout puts the header across the top, the pupil list on the left, and the bar
 * with its two labels and the result box on the right. The test-view layout places the controls of
 * every answer kind, and the kind decides only where the browser stops.
 */
#include "journal/core/layout.h"

namespace journal {
namespace {

constexpr int kListTop = kHeaderHeight + 2;
// The bar stands under its two labels, the result box under the bar.
constexpr int kBarTop = kListTop + 22;
// Example: kListTop is 66 + 2 = 68, so the bar starts at 90 and the result box at 90 + 20 + 6 =
// 116.
constexpr int kResultBoxTop = kBarTop + kBarSize.height() + 6;
// txtRT inside its group box: under the box's caption, 6 pixels narrower and 17 lower than the box.
constexpr QPoint kResultListOffset{3, 14};

constexpr int kLabelLeft = 4;

} // namespace

MainLayout layoutMain(QSize client, QSize link, QSize right, QSize wrong)
{
    const int W = client.width();
    const int H = client.height();
    MainLayout l;
    l.bxMsg = QRect(0, 0, W, kHeaderHeight);
    // The rules start at kRuleLeft (8) and stop 37 pixels short of the header's width, which
    // leaves 29 pixels clear on the right.
    const int ruleWidth = l.bxMsg.width() - 37;
    l.TL1 = QRect(kRuleLeft, kRuleTop[0], ruleWidth, 2);
    l.TL2 = QRect(kRuleLeft, kRuleTop[1], ruleWidth, 2);
    l.lblOtherThm = QRect(QPoint(W - 3 - link.width(), kHeaderLineTop[2]), link);

    // The list takes just over half the width. A 625-pixel client gives 318, the right-hand area
    // then begins at 320 (areaLeft), and the result box begins at 326.
    const int listWidth = W / 2 + 6;
    l.lstPps = QRect(2, kListTop, listWidth, H - kListTop);
    l.bxRT = QRect(listWidth + 8, kResultBoxTop, W - listWidth - 9, H - 1 - kResultBoxTop);
    l.txtRT = QRect(kResultListOffset, QSize(l.bxRT.width() - 6, l.bxRT.height() - 17));

    const int areaLeft = listWidth + 2;
    // The bar is centred in the area right of the list. With W 625 its left edge is 320 + (305 -
    // 300) / 2 = 322.
    l.shPole = QRect(QPoint(areaLeft + (W - areaLeft - kBarSize.width()) / 2, kBarTop), kBarSize);
    l.lblT = QRect(QPoint(l.shPole.left(), kBarTop - 2 - right.height()), right);
    const int barRightEdge = l.shPole.left() + l.shPole.width();
    // lblT lines up with the bar's left edge and lblF with its last pixel column, and both end 2
    // pixels above the bar.
    l.lblF = QRect(QPoint(barRightEdge - 1 - wrong.width(), kBarTop - 2 - wrong.height()), wrong);
    return l;
}

QPoint topicMenuPoint(const QRect &link)
{
    return {link.left() + link.width() + 3, link.top() + link.height() + 15};
}

QList<draw::DrawOp> emptyBar(TColor buttonFace)
{
    return {draw::DrawOp::rectangle({0, 0}, {kBarSize.width(), kBarSize.height()}, 0x000000, buttonFace)};
}

TestViewLayout layoutTestView(QSize client, testdoc::AnswerKind kind, QSize label, QSize ok, QSize adv,
                              int answerFieldHeight)
{
    const int W = client.width();
    const int H = client.height();
    TestViewLayout l;
    l.lstV = QRect(0, H - 32 - 100, W, 100);

    // The matching lists run from 32 pixels below the middle down to H - 32, which is also where
    // lstV ends.
    const int listsTop = H / 2 + 32;
    const int listsHeight = H - 32 - listsTop;
    const int leftWidth = W / 2 - 12;
    l.lstLOtv = QRect(8, listsTop, leftWidth, listsHeight);
    const int rightLeft = leftWidth + 16;
    l.lstROtv = QRect(rightLeft, listsTop, W - 8 - rightLeft, listsHeight);

    l.btnOK = QRect(QPoint(W - 8 - ok.width(), H - 4 - ok.height()), ok);
    l.btnAdv = QRect(QPoint(l.btnOK.left() - 8 - adv.width(), l.btnOK.top()), adv);
    l.txtOtv = QRect(1, l.btnOK.top() - 4 - answerFieldHeight, W - 2, answerFieldHeight);

    // The control the kind shows sets the browser's bottom edge. A kind that is neither Matching
    // nor Typed ends the browser above lstV.
    const int under = kind == testdoc::AnswerKind::Matching ? l.lstLOtv.top()
                      : kind == testdoc::AnswerKind::Typed  ? l.txtOtv.top()
                                                            : l.lstV.top();
    l.VV = QRect(0, 0, W, under - 20);
    l.lbl1 = QRect(QPoint(kLabelLeft, l.VV.height() + 2), label);
    return l;
}

} // namespace journal
