/*
 * Computes the test window's geometry, decoration and timers without any window, so each result
 * depends only on the arguments and the object's own counters. layoutTestWindow places every
 * control from the client size and the measured control sizes. paintTestWindow reads its edges
 * back from that layout, so it must be given the layout made for the same client size.
 * gradientFill and timeBar turn the share of time used into drawing steps. QuestionTimer,
 * SendTimer and IdlePicture keep no clock: the window's timers call tick(), and the window acts on
 * what each call returns.
 */
#include "client/core/testlayout.h"

namespace client {

namespace {

// Right and bottom edges as the layout rules mean them: the first pixel past the control.
int rightOf(const QRect &r)
{
    // Unlike QRect::right(), which is x + width - 1, this is the first column past the control, so
    // a neighbour placed here touches it without overlapping.
    return r.x() + r.width();
}
int bottomOf(const QRect &r)
{
    return r.y() + r.height();
}

// Room the question page leaves below itself, by kind; kind 3 measures it from the typed-answer field.
int roomBelowPage(AnswerKind kind, int height, int txtEOtvTop)
{
    // For a Typed question the text field's top is H - 68, so the room is always 68 + 29 = 97.
    // With a 600-high client the page is 600 - 50 - 97 = 453 high; Choice leaves 201 (page 349)
    // and Matching 350 (page 200).
    switch (kind) {
    case AnswerKind::Matching:
        return 350;
    case AnswerKind::Typed:
        return height - txtEOtvTop + 29;
    case AnswerKind::Choice:
        break;
    }
    // Choice, and any value outside the three kinds, gets 201.
    return 201;
}

// Places that the resize rules leave alone: the positions the window is built with.
constexpr int kCaptionTop = 2;
constexpr QPoint kHeadingAt{5, 32};
constexpr int kTimeTop = 29;
constexpr int kAnswerHeadingLeft = 5;
constexpr int kWindowButtonTop = 5;
constexpr QSize kWindowButton{24, 21};

} // namespace

TestLayout layoutTestWindow(QSize client, AnswerKind kind, const TestControlSizes &sizes)
{
    const int W = client.width();
    const int H = client.height();
    TestLayout l;

    // Right-aligned with a 6-pixel margin, so a wider label from a bigger font grows to the left.
    l.lblTime = QRect(W - sizes.lblTime.width() - 6, kTimeTop, sizes.lblTime.width(), sizes.lblTime.height());
    // The answer field must be placed before txtVpr, because Typed measures the page's room from
    // this top.
    l.txtEOtv = QRect(3, H - 68, W - 6, sizes.txtEOtvHeight);
    // The page is W - 31 wide, starting at x 3. This leaves the 25-wide imgtime at W - 28 and a
    // 3-pixel margin on the right that matches the left one.
    l.txtVpr = QRect(3, 50, W - 31, H - 50 - roomBelowPage(kind, H, l.txtEOtv.y()));
    const int V = bottomOf(l.txtVpr);
    l.imgtime = QRect(rightOf(l.txtVpr), l.txtVpr.y(), 25, l.txtVpr.height());

    // At 841 × 600 with Choice, V = 50 + 349 = 399, the list starts at 428 and is 600 - 428 - 46 =
    // 126 high. The answer button then sits at y 554. Nothing here clamps a height that a small
    // client would make negative.
    const int listTop = V + 29;
    const int listHeight = H - listTop - 46;
    l.lstOtv = QRect(3, listTop, W - 6, listHeight);
    l.btnAnsw = QRect(QPoint(5, bottomOf(l.lstOtv)), sizes.btnAnsw);

    // At W = 841 the close button is at x 811 and the full-screen button at 781.
    l.picCWin = QRect(QPoint(W - 30, kWindowButtonTop), kWindowButton);
    l.picFWin = QRect(QPoint(l.picCWin.x() - 30, kWindowButtonTop), kWindowButton);
    l.picAbout = QRect(QPoint(W - sizes.picAbout.width() - 6, H - sizes.picAbout.height() - 4), sizes.picAbout);
    l.lblAVO = QRect(QPoint(W - sizes.lblAVO.width() - 6, V + 1), sizes.lblAVO);
    l.lblAnsw = QRect(QPoint(kAnswerHeadingLeft, V + 9), sizes.lblAnsw);
    l.lblHelp = QRect(QPoint(5, H - sizes.lblHelp.height() - 3), sizes.lblHelp);
    // Centres the caption over the span left of the full-screen button: 781 / 2 - 160 / 2 = 310.
    l.lblCap = QRect(QPoint(l.picFWin.x() / 2 - sizes.lblCap.width() / 2, kCaptionTop), sizes.lblCap);
    l.lblQues = QRect(kHeadingAt, sizes.lblQues);

    // Each column's width is settled before its left edge and each move button's height before its
    // width and top, so a layout depends on the client size alone.
    const int columnWidth = W / 2 - 28;
    // At W = 841 each column is 420 - 28 = 392 wide. The left one starts at 20 and the right one
    // at 420, ending at 812.
    l.lstLOtv = QRect(W / 2 - columnWidth - 8, listTop, columnWidth, listHeight);
    l.lstROtv = QRect(W / 2, listTop, columnWidth, listHeight);
    // With a 126-high list each move button is 31 high and 31 / 4 + 2 = 9 wide. The up button's
    // bottom sits at the list's middle, y 460 .. 491, and the down button starts 4 below at 495.
    const int moveHeight = l.lstROtv.height() / 4;
    const int moveWidth = moveHeight / 4 + 2;
    l.btnUO = QRect(rightOf(l.lstROtv) + 4, l.lstROtv.height() / 2 + l.lstROtv.y() - moveHeight, moveWidth, moveHeight);
    l.btnDO = QRect(l.btnUO.x(), bottomOf(l.btnUO) + 4, moveWidth, moveHeight);
    return l;
}

QSize maxTrackSize(QSize outer, QSize client, QSize screen)
{
    // Adds the frame thickness (outer minus client) to the screen size. For outer 849 × 627,
    // client 841 × 600 and screen 1920 × 1080 this gives 1928 × 1107.
    return outer + screen - client;
}

QPoint centredPanel(QSize client, QSize panel)
{
    // Integer halves: a 200 × 100 panel on 841 × 600 goes to (320, 250).
    return {client.width() / 2 - panel.width() / 2, client.height() / 2 - panel.height() / 2};
}

QList<draw::DrawOp> paintTestWindow(QSize client, const TestLayout &layout, const SchemeColors &colours)
{
    // Colour 4 is the outer border. Colours 2 and 3 draw each edge as a pair of lines one pixel
    // apart. Colour 1 is the background and colour 0 fills the tabs.
    const auto [c0, c1, c2, c3, c4] = colours;
    const int W = client.width();
    const int H = client.height();
    // Every edge is read from the layout rather than recomputed, so the decoration follows
    // wherever the layout put the controls.
    const int Q = layout.lblQues.width();
    const int V = bottomOf(layout.txtVpr);
    const int A = layout.lblAVO.x();
    const int B = bottomOf(layout.lblAVO);
    const int N = layout.lblAnsw.width();
    const int T = layout.lblAnsw.y();
    const int E = bottomOf(layout.lblAnsw);
    const int L = bottomOf(layout.lstOtv);
    const int K = layout.btnAnsw.width();
    const int D = bottomOf(layout.btnAnsw);
    const int P = layout.picAbout.x();
    const int Pt = layout.picAbout.y();
    const int Pw = layout.picAbout.width();
    const int F = H - layout.lblHelp.height();

    QList<draw::DrawOp> ops;
    const auto line = [&ops](int x1, int y1, int x2, int y2, TColor pen) {
        ops.append(draw::DrawOp::line({x1, y1}, {x2, y2}, pen));
    };

    // The steps are drawn in list order, so this fill must come first or it would cover the lines.
    ops.append(draw::DrawOp::fill({0, 0}, {W, H}, c1));

    ops.append(draw::DrawOp::rectangle({0, 0}, {W, H}, c4));
    ops.append(draw::DrawOp::rectangle({1, 1}, {W - 1, H - 1}, c2));
    ops.append(draw::DrawOp::rectangle({2, 2}, {W - 2, H - 2}, c3));

    // Caption strip, stepping down to the window buttons.
    line(2, 21, W - 71, 21, c3);
    line(1, 22, W - 71, 22, c2);
    line(W - 71, 22, W - 64, 29, c3);
    line(W - 71, 23, W - 64, 30, c2);
    line(W - 64, 30, W - 1, 30, c2);
    line(W - 64, 29, W - 2, 29, c3);

    // Question heading tab.
    line(2, 29, Q + 7, 29, c3);
    line(1, 30, Q + 7, 30, c2);
    line(2, 48, W - 2, 48, c3);
    line(1, 49, W - 1, 49, c2);
    line(Q + 7, 30, Q + 25, 48, c3);
    line(Q + 7, 31, Q + 25, 49, c2);
    line(W - 64, 31, W - 82, 49, c2);
    line(W - 65, 31, W - 82, 48, c3);

    // Fills the caption strip and heading tab in colour 0. Its points lie one pixel inside the
    // lines drawn above, so the two-tone edges stay visible.
    ops.append(draw::DrawOp::polygon(
        {{3, 28}, {3, 23}, {W - 72, 23}, {W - 65, 30}, {W - 82, 47}, {Q + 26, 47}, {Q + 7, 28}}, c0));

    // Below the question: the counter's tab on the right, the answer heading's tab on the left.
    line(2, V, W - 2, V, c3);
    line(1, V + 1, W - 1, V + 1, c2);
    line(A - 2, B, W - 1, B, c2);
    line(A - 2, B + 1, W - 2, B + 1, c3);
    line(A - 3, B - 1, A - 20, V + 1, c2);
    line(A - 3, B, A - 22, V, c3);
    line(2, V + 8, N + 5, V + 8, c3);
    line(1, V + 9, N + 5, V + 9, c2);
    line(2, E, W - 2, E, c3);
    line(1, E + 1, W - 1, E + 1, c2);
    line(N + 5, V + 9, N + 23, E, c3);
    line(N + 5, V + 10, N + 23, E + 1, c2);

    // Bottom: the hint line, the idle picture's corner and the answer button's tab.
    line(2, F - 4, W - Pw - 17, F - 4, c3);
    line(1, F - 3, W - Pw - 18, F - 3, c2);
    line(P - 1, Pt - 3, W - 2, Pt - 3, c3);
    line(P - 1, Pt - 2, W - 1, Pt - 2, c2);
    line(P - 2, Pt - 2, W - Pw - 19, F - 4, c3);
    line(P - 2, Pt - 1, W - Pw - 19, F - 3, c2);
    line(2, L, W - 2, L, c3);
    line(1, L + 1, W - 1, L + 1, c2);
    line(1, D, K + 5, D, c2);
    line(2, D + 1, K + 5, D + 1, c3);
    line(K + 5, D - 1, K + 21, L + 1, c2);
    line(K + 5, D, K + 23, L, c3);

    ops.append(draw::DrawOp::polygon({{3, V + 2},
                                      {3, V + 2},
                                      {A - 21, V + 2},
                                      {A - 3, B + 2},
                                      {W - 4, B + 2},
                                      {W - 4, B + 7},
                                      {N + 23, B + 7},
                                      {N + 4, T - 2},
                                      {3, T - 2}},
                                     c0));
    // Fills the band between the answer button and the hint line, stepping up around the idle
    // picture's corner at P.
    ops.append(draw::DrawOp::polygon({{3, D + 2},
                                      {K + 4, D + 2},
                                      {K + 22, L + 2},
                                      {W - 4, L + 2},
                                      {W - 4, L + 13},
                                      {P - 1, L + 13},
                                      {P - 13, F - 5},
                                      {3, F - 5}},
                                     c0));
    return ops;
}

QList<Band> gradientFill(QRect area, TColor top, TColor bottom, int firstBand)
{
    const int height = area.height();
    // Moves from `from` towards `to` by n/255 of the difference: band 0 gets the top colour, band
    // 255 the bottom one.
    const auto channel = [](int from, int to, int n) { return from + draw::mulDiv(n, to - from, 255); };
    QList<Band> bands;
    // A firstBand below 0 starts at 0; one above 255 gives no bands at all.
    for (int n = qMax(firstBand, 0); n <= 255; ++n) {
        // Band n covers rows n·h/256 up to (n+1)·h/256. With h = 100, band 0 gets no row and is
        // skipped, so about 100 of the 256 bands produce a strip.
        const int y0 = draw::mulDiv(n, height, 256);
        const int y1 = draw::mulDiv(n + 1, height, 256);
        if (y1 <= y0)
            continue;
        const TColor colour = config::rgb(channel(config::red(top), config::red(bottom), n),
                                          channel(config::green(top), config::green(bottom), n),
                                          channel(config::blue(top), config::blue(bottom), n));
        bands.append({n, QRect(area.x(), area.y() + y0, area.width(), y1 - y0), colour});
    }
    return bands;
}

int timeBarFirstBand(int elapsed)
{
    // Elapsed is clamped to 0 .. 100 first. At 50 % the first band is 128, so the upper half of
    // the gradient is no longer drawn.
    return TTest::RoundPercent(Fixed4::fromUnits(qint64(qBound(0, elapsed, 100)) * 25600));
}

QList<draw::DrawOp> timeBar(QRect area, int elapsed, TColor colour0)
{
    // The colour-0 fill covers the whole box, so rows above the first shown band show the
    // background: the bar shrinks from the top as time passes.
    QList<draw::DrawOp> ops{
        draw::DrawOp::fill(area.topLeft(), area.topLeft() + QPoint(area.width(), area.height()), colour0)};
    for (const Band &band : gradientFill(area, kTimeBarTop, kTimeBarBottom, timeBarFirstBand(elapsed))) {
        const QRect &r = band.rect;
        ops.append(draw::DrawOp::fill(r.topLeft(), r.topLeft() + QPoint(r.width(), r.height()), band.colour));
    }
    return ops;
}

QuestionTimer::QuestionTimer(int minutes) : m_minutes(qMax(minutes, 0))
{
    // A 1-minute limit gives a step of about 1.6667 % per second; with no limit the step is left
    // unset.
    if (hasLimit())
        m_step = Fixed4::ratio(100, qint64(m_minutes) * 60);
    m_minutesLeft = m_minutes;
}

QString QuestionTimer::startLabel() const
{
    return QStringLiteral("%1 : 0").arg(m_minutes);
}

void QuestionTimer::restart()
{
    m_minutesLeft = m_minutes;
    m_secondsLeft = 0;
    m_colour = kTimeYellow;
    m_running = hasLimit();
}

std::optional<QuestionTick> QuestionTimer::tick()
{
    if (!m_running)
        return std::nullopt;
    QuestionTick t;
    // Formatted before the countdown below, so the first tick of a 1-minute limit shows "1 : 0".
    // Seconds are not zero-padded.
    t.label = QStringLiteral("%1 : %2").arg(m_minutesLeft).arg(m_secondsLeft);

    const qint64 secondsLeft = qint64(m_minutesLeft) * 60 + m_secondsLeft;
    // A limit so long that its step rounds to 0.0000 would read as used up at once: take the share
    // exactly then.
    const Fixed4 share = m_step.units > 0 ? Fixed4::fromUnits(secondsLeft * m_step.units)
                                          : Fixed4::ratio(secondsLeft * 100, qint64(m_minutes) * 60);
    // A step rounded up can make the share of a long limit pass 100 %.
    t.elapsed = qBound(0, 100 - TTest::RoundPercent(share), 100);

    // At 0 seconds the count wraps to 59 and a minute is taken off.
    if (m_secondsLeft != 0) {
        --m_secondsLeft;
    } else {
        m_secondsLeft = 59;
        --m_minutesLeft;
    }

    // With a 1-minute limit, the tick that finds 0 seconds left gives elapsed 100. It then stops
    // the timer and resets it to the full limit, so the next question needs restart().
    if (t.elapsed == 100) {
        m_colour = kTimeYellow;
        m_running = false;
        m_minutesLeft = m_minutes;
        m_secondsLeft = 0;
        t.timedOut = true;
    }
    // The check comes after the countdown, so red covers the last 11 seconds. After a timeout the
    // counters are back at the full limit and the label stays yellow.
    if (m_minutesLeft == 0 && m_secondsLeft <= 11)
        m_colour = kTimeRed;
    t.labelColour = m_colour;
    return t;
}

std::optional<SendTimer::Action> SendTimer::tick()
{
    if (!m_running)
        return std::nullopt;
    // Ticks 1 to 3 add a dot; the 4th sends.
    if (++m_ticks < 4)
        return Action::AppendDot;
    m_running = false;
    m_ticks = 0;
    return Action::Send;
}

QString pictureFile(Picture picture)
{
    switch (picture) {
    case Picture::CloseWin:
        return QStringLiteral("CloseWin.bmp");
    case Picture::FullWin:
        return QStringLiteral("FullWin.bmp");
    case Picture::SmallWin:
        return QStringLiteral("SmallWin.bmp");
    case Picture::picDef:
        return QStringLiteral("picDef.bmp");
    case Picture::picDef2:
        return QStringLiteral("picDef2.bmp");
    case Picture::picFalse:
        return QStringLiteral("picFalse.bmp");
    case Picture::picSmall:
        return QStringLiteral("picSmall.bmp");
    case Picture::picTF:
        break;
    }
    // picTF, and any value outside the enum, map to "picTF.bmp".
    return QStringLiteral("picTF.bmp");
}

Picture fullScreenButtonPicture(bool fullScreen)
{
    return fullScreen ? Picture::FullWin : Picture::SmallWin;
}

Picture feedbackPicture(int score)
{
    if (score == 0)
        return Picture::picFalse;
    // Any nonzero score other than 100, including one outside 0 .. 100, gives picTF.
    return score == 100 ? Picture::picSmall : Picture::picTF;
}

IdleStep IdlePicture::tick()
{
    // Starts with picDef and alternates on each call. feedback() leaves this phase alone, so the
    // idle cycle resumes where it stopped.
    const Picture shown = m_second ? Picture::picDef2 : Picture::picDef;
    m_second = !m_second;
    return {shown, kIdleIntervalMs};
}

} // namespace client
