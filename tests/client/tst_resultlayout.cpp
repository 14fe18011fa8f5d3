// Tests of the result windows' geometry without a window: the result bar's rectangles, the list
// toggle's placements and the answer-detail layout for each kind.
#include "client/core/resultlayout.h"
#include "shared/ui/resultview.h"

#include "../support/drawop.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace client;

// Registering both types lets QTest data columns and QFETCH carry AnswerKind and DrawOp values.
Q_DECLARE_METATYPE(client::AnswerKind)
Q_DECLARE_METATYPE(draw::DrawOp)

class ResultLayoutTest : public QObject
{
    Q_OBJECT
private slots:
    void resultBar_data();
    void resultBar();
    void listToggle();
    void answerDetail_data();
    void answerDetail();
};

// Each row gives a percent and the share rectangles expected after the frame; the lime and red
// shares meet at x = 3 × percent − 1, so 50 % would put the seam at 149.
void ResultLayoutTest::resultBar_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<QList<draw::DrawOp>>("shares");

    // Both shares sit inside the 300 × 20 frame from y 1 to 19; lime always starts at x 1 and red
    // always ends at x 299, so only the seam moves.
    const auto lime = [](int right) {
        return draw::DrawOp::rectangle({1, 1}, {right, 19}, ui::kBarRight, ui::kBarRight);
    };
    const auto red = [](int left) {
        return draw::DrawOp::rectangle({left, 1}, {299, 19}, ui::kBarWrong, ui::kBarWrong);
    };
    // 3 × 66 − 1 = 197: the lime share stops before x 197, where the red one starts.
    QTest::newRow("66") << 66 << QList<draw::DrawOp>{lime(197), red(197)};
    // 3 × 1 − 1 = 2, so even the smallest nonzero percent keeps a lime share.
    QTest::newRow("1") << 1 << QList<draw::DrawOp>{lime(2), red(2)};
    QTest::newRow("99") << 99 << QList<draw::DrawOp>{lime(296), red(296)};
    // The edges: one share fills the inside, the frame stays whole.
    QTest::newRow("0") << 0 << QList<draw::DrawOp>{red(1)};
    QTest::newRow("100") << 100 << QList<draw::DrawOp>{lime(299)};
}

// The frame must come first, drawn with the frame pen over the inside colour; value(0) gives a
// default DrawOp on an empty list, so a missing frame fails the comparison instead of reading out
// of range, and mid(1) demands exactly the expected shares after it.
void ResultLayoutTest::resultBar()
{
    QFETCH(int, percent);
    QFETCH(QList<draw::DrawOp>, shares);
    const QList<draw::DrawOp> ops = ui::resultBar(percent);
    QCOMPARE(ops.value(0), draw::DrawOp::rectangle({0, 0}, {300, 20}, ui::kBarFrame, ui::kBarInside));
    QCOMPARE(ops.mid(1), shares);
}

// A fresh toggle starts collapsed and each click returns the placement it switches to, so three
// clicks must alternate expanded, collapsed, expanded.
void ResultLayoutTest::listToggle()
{
    ui::ResultListToggle toggle;
    const ui::ResultListPlacement collapsed{true, u"frmResultbtnAdvO"_s, u"Подробно"_s, 112, 80, 145};
    const ui::ResultListPlacement expanded{false, u"frmResultbtnAdvC"_s,          u"Кратко"_s,
                                           72,    72 + ui::kResultListHeight + 8, 394};
    QVERIFY(toggle.collapsed());
    QVERIFY(toggle.placement() == collapsed);
    QVERIFY(toggle.click() == expanded);
    QVERIFY(toggle.click() == collapsed);
    QVERIFY(toggle.click() == expanded);

    // With the list shown, the buttons keep the collapsed window's distance to its bottom edge.
    QCOMPARE(expanded.windowHeight - expanded.buttonsTop, collapsed.windowHeight - collapsed.buttonsTop);
    QCOMPARE(ui::resultListPlacement(false, 100).buttonsTop, 180);
    // 310 − 120 − 8 = 182: the label ends with an 8-pixel margin to the right edge.
    QCOMPARE(ui::rightLabelLeft(310, 120), 182);
}

// For choice, pnAnsw is 150 high, starts where txtVpr ends and is one pixel narrower than the
// client; for matching the lists split 729 − 24 = 705 as 352 and 353, the odd pixel going right,
// and end 8 pixels above the bottom; for typed the field sits 20 below txtVpr, which is 60 shorter
// than the client.
void ResultLayoutTest::answerDetail_data()
{
    QTest::addColumn<QSize>("client");
    QTest::addColumn<AnswerKind>("kind");
    QTest::addColumn<QRect>("txtVpr");
    QTest::addColumn<QRect>("other"); // pnAnsw for kind 1, lstLOtv | lstROtv for kind 2, txtOtv for kind 3
    QTest::addColumn<QRect>("second");

    const QSize small(729, 480);
    const QSize large(1280, 1000);
    QTest::newRow("729 k1") << small << AnswerKind::Choice << QRect(0, 0, 729, 329) << QRect(0, 329, 728, 150)
                            << QRect(8, 16, 712, 126);
    QTest::newRow("729 k2") << small << AnswerKind::Matching << QRect(0, 0, 729, 252) << QRect(8, 272, 352, 200)
                            << QRect(368, 272, 353, 200);
    // A typed question has no second widget, so this column stays an empty QRect and is never
    // compared.
    QTest::newRow("729 k3") << small << AnswerKind::Typed << QRect(0, 0, 729, 420) << QRect(1, 440, 727, 21) << QRect();
    QTest::newRow("1280 k1") << large << AnswerKind::Choice << QRect(0, 0, 1280, 849) << QRect(0, 849, 1279, 150)
                             << QRect(8, 16, 1263, 126);
    QTest::newRow("1280 k2") << large << AnswerKind::Matching << QRect(0, 0, 1280, 512) << QRect(8, 532, 628, 460)
                             << QRect(644, 532, 628, 460);
    QTest::newRow("1280 k3") << large << AnswerKind::Typed << QRect(0, 0, 1280, 940) << QRect(1, 960, 1278, 21)
                             << QRect();
}

// Only txtVpr and the widgets of the row's kind are compared; the other kinds' rectangles go
// unchecked here.
void ResultLayoutTest::answerDetail()
{
    QFETCH(QSize, client);
    QFETCH(AnswerKind, kind);
    QFETCH(QRect, txtVpr);
    QFETCH(QRect, other);
    QFETCH(QRect, second);
    const AnswerDetailLayout l = layoutAnswerDetail(client, kind);
    QCOMPARE(l.txtVpr, txtVpr);
    switch (kind) {
    case AnswerKind::Choice:
        QCOMPARE(l.pnAnsw, other);
        QCOMPARE(l.lstOtv, second);
        break;
    case AnswerKind::Matching:
        QCOMPARE(l.lstLOtv, other);
        QCOMPARE(l.lstROtv, second);
        break;
    case AnswerKind::Typed:
        QCOMPARE(l.txtOtv, other);
        break;
    }
}

// A core application is enough: the layout functions need no widgets.
QTEST_GUILESS_MAIN(ResultLayoutTest)
#include "tst_resultlayout.moc"
