// Tests of the test window's geometry and timing without a window: the resize layout for each kind,
// the painted decoration's key points, the time bar's bands, and the question, send and idle timers.
#include "client/core/testlayout.h"

#include "../support/drawop.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace client;

// Lets AnswerKind be a QTest data column, which addColumn and QFETCH require.
Q_DECLARE_METATYPE(client::AnswerKind)

namespace {

// Maps each control's name to its QRect member, so data rows can name controls as strings. The
// static table is built once and covers the 18 names the tests use.
QRect control(const TestLayout &l, const QByteArray &name)
{
    static const QHash<QByteArray, QRect TestLayout::*> fields{
        {"lblCap", &TestLayout::lblCap},   {"lblQues", &TestLayout::lblQues}, {"lblTime", &TestLayout::lblTime},
        {"picCWin", &TestLayout::picCWin}, {"picFWin", &TestLayout::picFWin}, {"txtVpr", &TestLayout::txtVpr},
        {"imgtime", &TestLayout::imgtime}, {"lblAVO", &TestLayout::lblAVO},   {"lblAnsw", &TestLayout::lblAnsw},
        {"lstOtv", &TestLayout::lstOtv},   {"lstLOtv", &TestLayout::lstLOtv}, {"lstROtv", &TestLayout::lstROtv},
        {"btnUO", &TestLayout::btnUO},     {"btnDO", &TestLayout::btnDO},     {"txtEOtv", &TestLayout::txtEOtv},
        {"btnAnsw", &TestLayout::btnAnsw}, {"lblHelp", &TestLayout::lblHelp}, {"picAbout", &TestLayout::picAbout},
    };
    // Pointer-to-member access reads the named rectangle from this layout.
    return l.*fields.value(name);
}

// Keeps the matching ops in paint order, so polygons[0] is the first polygon painted.
QList<draw::DrawOp> opsOfKind(const QList<draw::DrawOp> &ops, draw::DrawOp::Kind kind)
{
    QList<draw::DrawOp> found;
    for (const draw::DrawOp &op : ops)
        if (op.kind == kind)
            found.append(op);
    return found;
}

// The colour scheme passed to paintTestWindow. Tests unpack its five entries as c0..c4 and use c0
// as the time bar's background.
const SchemeColors kBlue{0xFFE1C4, 0xFFD8B0, 0xFFB66C, 0xFFA74F, 0xFF8811};

} // namespace

class TestLayoutTest : public QObject
{
    Q_OBJECT
private slots:
    void layout_data();
    void layout();
    void layoutStaysInside_data();
    void layoutStaysInside();
    void windowSizes();
    void paintingKeyPoints();
    void timeBarFirstBand_data();
    void timeBarFirstBand();
    void timeBarBands_data();
    void timeBarBands();
    void gradientTilesTheBar();
    void questionTimerOneMinute();
    void questionTimerTimeOut_data();
    void questionTimerTimeOut();
    void questionTimerLimits_data();
    void questionTimerLimits();
    void questionTimerRestart();
    void sendTimer();
    void idlePicture();
};

// Label sizes are the defaults of TestControlSizes: lblCap 160 × 18, lblQues 75 × 13, lblAVO 290 × 13,
// lblAnsw 50 × 13, lblHelp 200 × 13, btnAnsw 60 × 16, the typed field 21 high.
void TestLayoutTest::layout_data()
{
    QTest::addColumn<QSize>("client");
    QTest::addColumn<AnswerKind>("kind");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QRect>("rect");

    // The start size and a full 1280 × 1024 screen. The rows show which offsets stay fixed from
    // the right or bottom edge.
    const QSize start(841, 600);
    const QSize full(1280, 1024);
    // Shortens each row to its tag, size, kind, control name and expected rectangle.
    const auto row = [](const char *tag, QSize s, AnswerKind k, const char *name, QRect r) {
        QTest::newRow(tag) << s << k << QByteArray(name) << r;
    };
    const auto choice = AnswerKind::Choice;
    const auto matching = AnswerKind::Matching;
    const auto typed = AnswerKind::Typed;

    // Controls that do not depend on the kind.
    row("841 lblTime", start, choice, "lblTime", {786, 29, 49, 20});
    // Fixed from the corners at both sizes: txtEOtv sits 68 above the bottom (600 − 68 = 532) and
    // is client width − 6 wide. picCWin and picFWin sit 30 and 60 from the right. lblCap sits 30
    // left of centre: (841 − 160) / 2 − 30 = 310.
    row("841 txtEOtv", start, choice, "txtEOtv", {3, 532, 835, 21});
    row("841 picCWin", start, choice, "picCWin", {811, 5, 24, 21});
    row("841 picFWin", start, choice, "picFWin", {781, 5, 24, 21});
    row("841 picAbout", start, choice, "picAbout", {810, 571, 25, 25});
    row("841 lblHelp", start, choice, "lblHelp", {5, 584, 200, 13});
    row("841 lblCap", start, choice, "lblCap", {310, 2, 160, 18});
    row("1280 lblTime", full, choice, "lblTime", {1225, 29, 49, 20});
    row("1280 txtEOtv", full, choice, "txtEOtv", {3, 956, 1274, 21});
    row("1280 picCWin", full, choice, "picCWin", {1250, 5, 24, 21});
    row("1280 picFWin", full, choice, "picFWin", {1220, 5, 24, 21});
    row("1280 picAbout", full, choice, "picAbout", {1249, 995, 25, 25});
    row("1280 lblHelp", full, choice, "lblHelp", {5, 1008, 200, 13});
    row("1280 lblCap", full, choice, "lblCap", {530, 2, 160, 18});

    // Kind 1 leaves 201 pixels below the page.
    row("841 k1 txtVpr", start, choice, "txtVpr", {3, 50, 810, 349});
    row("841 k1 imgtime", start, choice, "imgtime", {813, 50, 25, 349});
    row("841 k1 lstOtv", start, choice, "lstOtv", {3, 428, 835, 126});
    row("841 k1 btnAnsw", start, choice, "btnAnsw", {5, 554, 60, 16});
    row("841 k1 lblAVO", start, choice, "lblAVO", {545, 400, 290, 13});
    row("841 k1 lblAnsw", start, choice, "lblAnsw", {5, 408, 50, 13});
    row("841 k1 lstLOtv", start, choice, "lstLOtv", {20, 428, 392, 126});
    row("841 k1 btnUO", start, choice, "btnUO", {816, 460, 9, 31});
    row("1280 k1 txtVpr", full, choice, "txtVpr", {3, 50, 1249, 773});
    row("1280 k1 imgtime", full, choice, "imgtime", {1252, 50, 25, 773});
    row("1280 k1 lstOtv", full, choice, "lstOtv", {3, 852, 1274, 126});
    row("1280 k1 btnAnsw", full, choice, "btnAnsw", {5, 978, 60, 16});
    row("1280 k1 lblAVO", full, choice, "lblAVO", {984, 824, 290, 13});
    row("1280 k1 lblAnsw", full, choice, "lblAnsw", {5, 832, 50, 13});

    // Kind 2 leaves 350: the two columns and their move buttons.
    row("841 k2 txtVpr", start, matching, "txtVpr", {3, 50, 810, 200});
    row("841 k2 imgtime", start, matching, "imgtime", {813, 50, 25, 200});
    row("841 k2 lstOtv", start, matching, "lstOtv", {3, 279, 835, 275});
    row("841 k2 lstLOtv", start, matching, "lstLOtv", {20, 279, 392, 275});
    row("841 k2 lstROtv", start, matching, "lstROtv", {420, 279, 392, 275});
    row("841 k2 btnUO", start, matching, "btnUO", {816, 348, 19, 68});
    row("841 k2 btnDO", start, matching, "btnDO", {816, 420, 19, 68});
    row("841 k2 btnAnsw", start, matching, "btnAnsw", {5, 554, 60, 16});
    row("841 k2 lblAVO", start, matching, "lblAVO", {545, 251, 290, 13});
    row("1280 k2 txtVpr", full, matching, "txtVpr", {3, 50, 1249, 624});
    row("1280 k2 lstLOtv", full, matching, "lstLOtv", {20, 703, 612, 275});
    row("1280 k2 lstROtv", full, matching, "lstROtv", {640, 703, 612, 275});
    row("1280 k2 btnUO", full, matching, "btnUO", {1256, 772, 19, 68});
    row("1280 k2 btnDO", full, matching, "btnDO", {1256, 844, 19, 68});
    row("1280 k2 lblAnsw", full, matching, "lblAnsw", {5, 683, 50, 13});

    // Kind 3 measures the room from the typed field: the list row shrinks to the field's place.
    row("841 k3 txtVpr", start, typed, "txtVpr", {3, 50, 810, 453});
    row("841 k3 imgtime", start, typed, "imgtime", {813, 50, 25, 453});
    row("841 k3 lstOtv", start, typed, "lstOtv", {3, 532, 835, 22});
    row("841 k3 btnAnsw", start, typed, "btnAnsw", {5, 554, 60, 16});
    row("841 k3 lblAVO", start, typed, "lblAVO", {545, 504, 290, 13});
    row("841 k3 lblAnsw", start, typed, "lblAnsw", {5, 512, 50, 13});
    row("1280 k3 txtVpr", full, typed, "txtVpr", {3, 50, 1249, 877});
    row("1280 k3 lstOtv", full, typed, "lstOtv", {3, 956, 1274, 22});
    row("1280 k3 btnAnsw", full, typed, "btnAnsw", {5, 978, 60, 16});
    row("1280 k3 lblAVO", full, typed, "lblAVO", {984, 928, 290, 13});
}

void TestLayoutTest::layout()
{
    QFETCH(QSize, client);
    QFETCH(AnswerKind, kind);
    QFETCH(QByteArray, name);
    QFETCH(QRect, rect);
    // One control per row, so a failure names exactly one rectangle and kind.
    QCOMPARE(control(layoutTestWindow(client, kind), name), rect);
}

void TestLayoutTest::layoutStaysInside_data()
{
    QTest::addColumn<QSize>("client");
    QTest::newRow("start") << QSize(841, 600);
    QTest::newRow("odd") << QSize(1001, 777);
    QTest::newRow("full") << QSize(1280, 1024);
    QTest::newRow("wide") << QSize(1920, 1080);
}

// Every control of every kind lies inside the client area, and the answer controls below the page.
void TestLayoutTest::layoutStaysInside()
{
    QFETCH(QSize, client);
    // Area for the containment checks; an odd size such as 1001 × 777 tests rounding.
    const QRect area(QPoint(0, 0), client);
    for (AnswerKind kind : {AnswerKind::Choice, AnswerKind::Matching, AnswerKind::Typed}) {
        const TestLayout l = layoutTestWindow(client, kind);
        for (const char *name :
             {"lblCap", "lblQues", "lblTime", "picCWin", "picFWin", "txtVpr", "imgtime", "lblAVO", "lblAnsw", "lstOtv",
              "lstLOtv", "lstROtv", "btnUO", "btnDO", "txtEOtv", "btnAnsw", "lblHelp", "picAbout"}) {
            const QRect r = control(l, name);
            // A zero-sized control would pass contains, so emptiness is checked too. The control
            // name serves as the failure message.
            QVERIFY2(!r.isEmpty() && area.contains(r), name);
        }
        QVERIFY(l.lstOtv.top() > l.txtVpr.bottom());
        QVERIFY(l.lblHelp.top() > l.btnAnsw.bottom());
        QVERIFY(l.lstLOtv.right() < l.lstROtv.left());
        QVERIFY(l.btnUO.left() > l.lstROtv.right());
        // btnUO's last row (bottom + 1) must meet the middle row of the right column, as at 841 ×
        // 600: 348 + 68 = 279 + 137.
        QCOMPARE(l.btnUO.bottom() + 1, l.lstROtv.top() + l.lstROtv.height() / 2);
    }
}

void TestLayoutTest::windowSizes()
{
    // The client area can grow to the screen: outer size plus screen minus client size.
    QCOMPARE(maxTrackSize(kTestMinimumOuterSize, kTestStartClientSize, QSize(1280, 1024)), QSize(1288, 1051));
    // (841 − 301) / 2 = 270 across; (600 − 101) / 2 = 249.5 comes out as 250, so the half rounds
    // up.
    QCOMPARE(centredPanel(QSize(841, 600), QSize(301, 101)), QPoint(270, 250));
}

// At 841 × 600, kind 1: Q = 75, V = 399, A = 545, B = 413, N = 50, T = 408, E = 421, L = 554, K = 60,
// D = 570, P = 810, Pt = 571, Pw = 25, F = 587.
void TestLayoutTest::paintingKeyPoints()
{
    const QSize size(841, 600);
    const auto [c0, c1, c2, c3, c4] = kBlue;
    const QList<draw::DrawOp> ops = paintTestWindow(size, layoutTestWindow(size, AnswerKind::Choice), kBlue);

    // The background fill in c1, then three frame rectangles, each one pixel further in, in c4, c2
    // and c3.
    QCOMPARE(ops.value(0), draw::DrawOp::fill({0, 0}, {841, 600}, c1));
    QCOMPARE(ops.value(1), draw::DrawOp::rectangle({0, 0}, {841, 600}, c4));
    QCOMPARE(ops.value(2), draw::DrawOp::rectangle({1, 1}, {840, 599}, c2));
    QCOMPARE(ops.value(3), draw::DrawOp::rectangle({2, 2}, {839, 598}, c3));

    // Three bands in paint order: the caption band near the top, the one just under the page at y
    // 401, and the bottom one round the answer button.
    const QList<draw::DrawOp> polygons = opsOfKind(ops, draw::DrawOp::Kind::Polygon);
    QCOMPARE(polygons.size(), 3);
    QCOMPARE(polygons[0],
             draw::DrawOp::polygon({{3, 28}, {3, 23}, {769, 23}, {776, 30}, {759, 47}, {101, 47}, {82, 28}}, c0));
    QCOMPARE(
        polygons[1],
        draw::DrawOp::polygon(
            {{3, 401}, {3, 401}, {524, 401}, {542, 415}, {837, 415}, {837, 420}, {73, 420}, {54, 406}, {3, 406}}, c0));
    QCOMPARE(polygons[2],
             draw::DrawOp::polygon(
                 {{3, 572}, {64, 572}, {82, 556}, {837, 556}, {837, 567}, {809, 567}, {797, 582}, {3, 582}}, c0));

    // Lines come in pairs, the inner one in colour 3 and the outer in colour 2.
    const QList<draw::DrawOp> lines = opsOfKind(ops, draw::DrawOp::Kind::Line);
    // Only the count is exact. The listed lines are checked by containment, so the order among the
    // 38 lines may change.
    QCOMPARE(lines.size(), 38);
    for (const draw::DrawOp &expected : {
             draw::DrawOp::line({2, 21}, {770, 21}, c3),     // caption strip
             draw::DrawOp::line({770, 22}, {777, 29}, c3),   // its step down
             draw::DrawOp::line({777, 30}, {840, 30}, c2),   // under the window buttons
             draw::DrawOp::line({82, 30}, {100, 48}, c3),    // heading tab's slant
             draw::DrawOp::line({777, 31}, {759, 49}, c2),   // the time label's slant
             draw::DrawOp::line({2, 399}, {839, 399}, c3),   // under the page
             draw::DrawOp::line({542, 412}, {525, 400}, c2), // the counter's slant
             draw::DrawOp::line({55, 408}, {73, 421}, c3),   // the answer heading's slant
             draw::DrawOp::line({2, 583}, {799, 583}, c3),   // over the hint line
             draw::DrawOp::line({809, 568}, {839, 568}, c3), // over the idle picture
             draw::DrawOp::line({2, 554}, {839, 554}, c3),   // under the answer list
             draw::DrawOp::line({1, 570}, {65, 570}, c2),    // under the answer button
             draw::DrawOp::line({65, 569}, {81, 555}, c2),   // its slant
         }) {
        // On failure, prints the missing line's two end points.
        QVERIFY2(lines.contains(expected), qPrintable(u"(%1, %2)-(%3, %4)"_s.arg(expected.points[0].x())
                                                          .arg(expected.points[0].y())
                                                          .arg(expected.points[1].x())
                                                          .arg(expected.points[1].y())));
    }
    // The bands are painted over the lines of their step, the frame first of all.
    QVERIFY(ops.indexOf(polygons[0]) > ops.indexOf(draw::DrawOp::line({777, 31}, {759, 49}, c2)));
    QVERIFY(ops.indexOf(polygons[2]) > ops.indexOf(draw::DrawOp::line({65, 569}, {81, 555}, c2)));
}

void TestLayoutTest::timeBarFirstBand_data()
{
    QTest::addColumn<int>("elapsed");
    QTest::addColumn<int>("band");
    // Each row pairs a percentage with its value × 2.56 and the expected band. 1 gives 2.56 → 3,
    // 99 gives 253.44 → 253, and 100 gives 256, one past the last band index 255.
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("1: 2.56") << 1 << 3;
    QTest::newRow("17: 43.52") << 17 << 44;
    QTest::newRow("33: 84.48, the digits cascade up") << 33 << 85;
    QTest::newRow("50") << 50 << 128;
    QTest::newRow("99: 253.44") << 99 << 253;
    QTest::newRow("100") << 100 << 256;
}

void TestLayoutTest::timeBarFirstBand()
{
    QFETCH(int, elapsed);
    QFETCH(int, band);
    QCOMPARE(client::timeBarFirstBand(elapsed), band);
}

void TestLayoutTest::timeBarBands_data()
{
    QTest::addColumn<int>("elapsed");
    QTest::addColumn<int>("first");
    QTest::newRow("0 %") << 0 << 0;
    QTest::newRow("50 %") << 50 << 128;
    QTest::newRow("100 %") << 100 << 256;
}

// A bar 256 pixels high gives one pixel per band: band n at y n in red n, green 255 − n.
void TestLayoutTest::timeBarBands()
{
    QFETCH(int, elapsed);
    QFETCH(int, first);
    const TColor c0 = kBlue[0];
    const QRect area(0, 0, 25, 256);
    const QList<draw::DrawOp> ops = timeBar(area, elapsed, c0);

    QCOMPARE(ops.value(0), draw::DrawOp::fill({0, 0}, {25, 256}, c0));
    // One background fill plus one strip for each band from first to 255. At 50 % that is 1 + 128
    // ops; at 100 % only the fill.
    QCOMPARE(ops.size(), 1 + 256 - first);
    for (int n = first; n < 256; ++n)
        QCOMPARE(ops[1 + n - first], draw::DrawOp::fill({0, n}, {25, n + 1}, config::rgb(n, 255 - n, 0)));
}

void TestLayoutTest::gradientTilesTheBar()
{
    // 349 pixels (the bar beside a kind 1 page at 841 × 600): the strips tile the bar without gaps.
    const QRect area(813, 50, 25, 349);
    // Each strip is 25 wide and starts where the previous one ended. 256 strips in 349 pixels
    // means some are 1 high and some 2.
    const QList<Band> all = gradientFill(area, kTimeBarTop, kTimeBarBottom, 0);
    int y = area.top();
    for (const Band &band : all) {
        QCOMPARE(band.rect.top(), y);
        QCOMPARE(band.rect.left(), 813);
        QCOMPARE(band.rect.width(), 25);
        y += band.rect.height();
    }
    QCOMPARE(y, area.top() + area.height());
    QCOMPARE(all.size(), 256);

    // Half time: band 128 begins at MulDiv(128, 349, 256) = 174.5, rounded away from zero.
    const QList<Band> half = gradientFill(area, kTimeBarTop, kTimeBarBottom, 128);
    QCOMPARE(half.first().index, 128);
    QCOMPARE(half.first().rect.top(), 50 + 175);
    QCOMPARE(half.first().colour, config::rgb(128, 127, 0));

    // The about window's gradient from a light grey to white: each channel moves by MulDiv(n, 15, 255).
    const QList<Band> grey = gradientFill(QRect(0, 0, 10, 512), 0xF0F0F0, 0xFFFFFF, 0);
    QCOMPARE(grey.size(), 256);
    QCOMPARE(grey[0].colour, TColor(0xF0F0F0));
    QCOMPARE(grey[0].rect, QRect(0, 0, 10, 2));
    QCOMPARE(grey[128].colour, TColor(0xF8F8F8));
    QCOMPARE(grey[255].colour, TColor(0xFFFFFF));
}

void TestLayoutTest::questionTimerOneMinute()
{
    QuestionTimer timer(1);
    // The per-second step is 100 / 60 = 1.6667 kept to four decimals, which makes 30 s elapsed
    // read 50.
    QCOMPARE(timer.step(), Fixed4::fromUnits(16667));
    QCOMPARE(timer.startLabel(), u"1 : 0"_s);
    timer.restart();

    // The first tick shows the full "1 : 0", then one tick a second counts down from 59 to 0: 61
    // ticks in all.
    QStringList expected{u"1 : 0"_s};
    for (int s = 59; s >= 0; --s)
        expected << u"0 : %1"_s.arg(s);

    for (const QString &label : expected) {
        const std::optional<QuestionTick> t = timer.tick();
        QVERIFY(t);
        QCOMPARE(t->label, label);
        const bool last = label == u"0 : 0"_s;
        QCOMPARE(t->timedOut, last);
        if (label == u"1 : 0"_s)
            QCOMPARE(t->elapsed, 0);
        if (label == u"0 : 30"_s)
            QCOMPARE(t->elapsed, 50);
        if (last) {
            QCOMPARE(t->elapsed, 100);
            QCOMPARE(t->labelColour, kTimeYellow); // the time-out resets the label for the next question
        } else {
            const int seconds = label.section(u" : "_s, 1).toInt();
            // The label turns red from 12 seconds left in the last minute, and stays yellow on the
            // final time-out tick.
            const bool red = label.startsWith(u"0 : "_s) && seconds <= 12;
            QCOMPARE(t->labelColour, red ? kTimeRed : kTimeYellow);
        }
    }
    // After the time-out the timer stops and shows the full limit again; a further tick returns
    // nothing.
    QVERIFY(!timer.isRunning());
    QCOMPARE(timer.minutesLeft(), 1);
    QCOMPARE(timer.secondsLeft(), 0);
    QVERIFY(!timer.tick());
}

void TestLayoutTest::questionTimerTimeOut_data()
{
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QString>("lastLabel");
    QTest::addColumn<int>("ticks");
    // A whole limit takes minutes × 60 + 1 ticks: 61 or 181. The 10 min row stops 2 ticks early,
    // 601 − 2 = 599; the 20 min row stops 5 early, 1201 − 5 = 1196.
    QTest::newRow("1 min") << 1 << u"0 : 0"_s << 61;
    QTest::newRow("3 min") << 3 << u"0 : 0"_s << 181;
    // 2 × 0.1667 = 0.3334 rounds to 0 %: the answer is taken with 2 seconds left.
    QTest::newRow("10 min") << 10 << u"0 : 2"_s << 599;
    // 5 × 0.0833 = 0.4165 rounds to 0 %, 6 × 0.0833 = 0.4998 to 1 % by the digit cascade.
    QTest::newRow("20 min") << 20 << u"0 : 5"_s << 1196;
}

void TestLayoutTest::questionTimerTimeOut()
{
    QFETCH(int, minutes);
    QFETCH(QString, lastLabel);
    QFETCH(int, ticks);
    QuestionTimer timer(minutes);
    timer.restart();
    int count = 0;
    std::optional<QuestionTick> t;
    int previousElapsed = 0;
    // Stops at the time-out tick. Elapsed must never go down, and the count guards against a timer
    // that never ends.
    while ((t = timer.tick())) {
        ++count;
        QVERIFY(t->elapsed >= previousElapsed);
        previousElapsed = t->elapsed;
        if (t->timedOut)
            break;
        QVERIFY(count < 100000);
    }
    QVERIFY(t && t->timedOut);
    QCOMPARE(t->label, lastLabel);
    QCOMPARE(count, ticks);
}

void TestLayoutTest::questionTimerLimits_data()
{
    QTest::addColumn<int>("minutes");
    QTest::addColumn<bool>("runs");
    QTest::addColumn<int>("firstElapsed");
    // Zero or negative minutes mean no limit: restart leaves the timer stopped and tick returns
    // nothing.
    QTest::newRow("no limit") << 0 << false << 0;
    QTest::newRow("negative: no limit") << -5 << false << 0;
    // 0.0017 × 60000 seconds is 102 %: the bar starts full, not below zero.
    QTest::newRow("1000 min, step rounded up") << 1000 << true << 0;
    // The step rounds to 0.0000: the first second must not end the question.
    QTest::newRow("40000 min, step 0") << 40000 << true << 0;
}

void TestLayoutTest::questionTimerLimits()
{
    QFETCH(int, minutes);
    QFETCH(bool, runs);
    QFETCH(int, firstElapsed);
    QuestionTimer timer(minutes);
    timer.restart();
    QCOMPARE(timer.isRunning(), runs);
    const std::optional<QuestionTick> t = timer.tick();
    QCOMPARE(bool(t), runs);
    if (t) {
        QCOMPARE(t->elapsed, firstElapsed);
        QVERIFY(!t->timedOut);
        QVERIFY(timer.isRunning());
    }
}

void TestLayoutTest::questionTimerRestart()
{
    // An answer restarts the next question from the full limit with a yellow label.
    QuestionTimer timer(1);
    timer.restart();
    // The first tick shows "1 : 0" and tick k shows "0 : 61 − k", so after 55 ticks the label
    // reads "0 : 6", inside the red 12 seconds.
    for (int i = 0; i < 55; ++i)
        timer.tick();
    QCOMPARE(timer.labelColour(), kTimeRed);
    timer.restart();
    QCOMPARE(timer.labelColour(), kTimeYellow);
    const std::optional<QuestionTick> t = timer.tick();
    QVERIFY(t);
    QCOMPARE(t->label, u"1 : 0"_s);
    QCOMPARE(timer.tick()->label, u"0 : 59"_s);
    // Stop behaves like a finished timer: tick returns nothing.
    timer.stop();
    QVERIFY(!timer.tick());
}

void TestLayoutTest::sendTimer()
{
    // SendTimer gives three dots and then send, and stops itself with its count at 0.
    SendTimer timer;
    const auto next = [&timer] {
        const std::optional<SendTimer::Action> a = timer.tick();
        return !a ? u"stopped"_s : *a == SendTimer::Action::Send ? u"send"_s : u"dot"_s;
    };
    QCOMPARE(next(), u"stopped"_s);

    timer.start();
    QCOMPARE(next(), u"dot"_s);
    // Had this start reset the count, four dots would come before send. The sequence dot, dot,
    // dot, send shows it continues.
    timer.start(); // already running: the count goes on
    QCOMPARE(next(), u"dot"_s);
    QCOMPARE(next(), u"dot"_s);
    QCOMPARE(next(), u"send"_s);
    QVERIFY(!timer.isRunning());
    QCOMPARE(timer.ticks(), 0);
    QCOMPARE(next(), u"stopped"_s);

    // "waitres&": the upload runs again after three more dots.
    timer.start();
    const QStringList again{next(), next(), next(), next(), next()};
    QCOMPARE(again, (QStringList{u"dot"_s, u"dot"_s, u"dot"_s, u"send"_s, u"stopped"_s}));
}

void TestLayoutTest::idlePicture()
{
    IdlePicture idle;
    // start returns the first interval, 500 ms. Each tick then alternates picDef and picDef2 every
    // 700 ms.
    QCOMPARE(idle.start(), 500);
    IdleStep s = idle.tick();
    QCOMPARE(s.picture, Picture::picDef);
    QCOMPARE(s.nextIntervalMs, 700);
    QCOMPARE(idle.tick().picture, Picture::picDef2);

    const struct
    {
        int score;
        Picture picture;
    } feedback[] = {{0, Picture::picFalse}, {6, Picture::picTF}, {96, Picture::picTF}, {100, Picture::picSmall}};
    for (const auto &f : feedback) {
        s = idle.feedback(f.score);
        QCOMPARE(s.picture, f.picture);
        QCOMPARE(s.nextIntervalMs, 2000);
    }
    QCOMPARE(idle.tick().picture, Picture::picDef); // the alternation resumes where it was

    // The full-screen button's picture: true maps to FullWin.bmp and false to SmallWin.bmp.
    QCOMPARE(pictureFile(fullScreenButtonPicture(true)), u"FullWin.bmp"_s);
    QCOMPARE(pictureFile(fullScreenButtonPicture(false)), u"SmallWin.bmp"_s);
}

QTEST_GUILESS_MAIN(TestLayoutTest)
#include "tst_testlayout.moc"
