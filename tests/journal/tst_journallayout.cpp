// Where the journal's windows put their parts, checked in pixels: the main window at its least size
// and at an odd width, the topic menu's drop point, and the test view for each answer kind.
#include "journal/core/layout.h"

#include <QtTest>

using journal::MainLayout;
using journal::TestViewLayout;

class TstJournalLayout : public QObject
{
    Q_OBJECT

private slots:
    void mainWindow_data();
    void mainWindow();
    void topicMenuDropsBelowTheLink();
    void testView_data();
    void testView();
};

namespace {

constexpr QSize kLink{24, 16};
constexpr QSize kRight{90, 16};
constexpr QSize kWrong{110, 16};

} // namespace

void TstJournalLayout::mainWindow_data()
{
    QTest::addColumn<QSize>("client");
    QTest::addColumn<MainLayout>("expected");
    MainLayout least;
    least.bxMsg = QRect(0, 0, 625, 66);
    least.TL1 = QRect(8, 22, 588, 2);
    least.TL2 = QRect(8, 42, 588, 2);
    least.lblOtherThm = QRect(598, 46, 24, 16);
    least.lstPps = QRect(2, 68, 318, 302);  // 625 div 2 + 6 wide, down to the bottom
    least.bxRT = QRect(326, 116, 298, 253); // to 1 pixel inside the right edge and the bottom
    least.txtRT = QRect(3, 14, 292, 236);   // 6 narrower, 17 lower than the box
    least.shPole = QRect(322, 90, 300, 20); // centred right of x = 320
    least.lblT = QRect(322, 72, 90, 16);    // at the bar's left edge
    least.lblF = QRect(511, 72, 110, 16);   // ends at 621, 1 inside the bar's 622
    QTest::newRow("least size") << QSize(625, 370) << least;

    MainLayout odd;
    odd.bxMsg = QRect(0, 0, 1001, 66);
    odd.TL1 = QRect(8, 22, 964, 2);
    odd.TL2 = QRect(8, 42, 964, 2);
    odd.lblOtherThm = QRect(974, 46, 24, 16);
    odd.lstPps = QRect(2, 68, 506, 532); // 1001 div 2 = 500, rounded toward zero
    odd.bxRT = QRect(514, 116, 486, 483);
    odd.txtRT = QRect(3, 14, 480, 466);
    odd.shPole = QRect(604, 90, 300, 20); // 508 + (1001 − 508 − 300) div 2
    odd.lblT = QRect(604, 72, 90, 16);
    odd.lblF = QRect(793, 72, 110, 16);
    QTest::newRow("odd width") << QSize(1001, 600) << odd;
}

void TstJournalLayout::mainWindow()
{
    QFETCH(QSize, client);
    QFETCH(MainLayout, expected);
    const MainLayout l = journal::layoutMain(client, kLink, kRight, kWrong);
    QCOMPARE(l.bxMsg, expected.bxMsg);
    QCOMPARE(l.TL1, expected.TL1);
    QCOMPARE(l.TL2, expected.TL2);
    QCOMPARE(l.lblOtherThm, expected.lblOtherThm);
    QCOMPARE(l.lstPps, expected.lstPps);
    QCOMPARE(l.bxRT, expected.bxRT);
    QCOMPARE(l.txtRT, expected.txtRT);
    QCOMPARE(l.shPole, expected.shPole);
    QCOMPARE(l.lblT, expected.lblT);
    QCOMPARE(l.lblF, expected.lblF);
    // The link ends 3 pixels from the window's right edge.
    QCOMPARE(l.lblOtherThm.left() + l.lblOtherThm.width(), client.width() - 3);
}

void TstJournalLayout::topicMenuDropsBelowTheLink()
{
    QCOMPARE(journal::topicMenuPoint(QRect(598, 46, 24, 16)), QPoint(625, 77));
}

void TstJournalLayout::testView_data()
{
    QTest::addColumn<QSize>("client");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QRect>("VV");
    QTest::addColumn<QRect>("lbl1");
    QTest::addColumn<QRect>("shown"); // what the kind shows under the browser
    QTest::addColumn<QRect>("right"); // lstROtv for kind 2, else empty

    // lstV: full width, 100 high, its bottom 32 above the client bottom; the browser ends 20 above it.
    QTest::newRow("choice, least size") << QSize(330, 323) << 1 << QRect(0, 0, 330, 171) << QRect(4, 173, 50, 14)
                                        << QRect(0, 191, 330, 100) << QRect();
    // The two columns from half the height + 32 down to 32 above the bottom, 16 apart.
    QTest::newRow("matching, least size") << QSize(330, 323) << 2 << QRect(0, 0, 330, 173) << QRect(4, 175, 50, 14)
                                          << QRect(8, 193, 153, 98) << QRect(169, 193, 153, 98);
    QTest::newRow("matching, odd size") << QSize(501, 401) << 2 << QRect(0, 0, 501, 212) << QRect(4, 214, 50, 14)
                                        << QRect(8, 232, 238, 137) << QRect(254, 232, 239, 137);
    // The answer field 4 above the buttons, 1 inside each side.
    QTest::newRow("typed, least size") << QSize(330, 323) << 3 << QRect(0, 0, 330, 248) << QRect(4, 250, 50, 14)
                                       << QRect(1, 268, 328, 22) << QRect();
}

void TstJournalLayout::testView()
{
    QFETCH(QSize, client);
    QFETCH(int, kind);
    const TestViewLayout l =
        journal::layoutTestView(client, testdoc::AnswerKind(kind), QSize(50, 14), QSize(75, 25), QSize(110, 25), 22);
    QTEST(l.VV, "VV");
    QTEST(l.lbl1, "lbl1");
    const QRect shown = kind == 1 ? l.lstV : kind == 2 ? l.lstLOtv : l.txtOtv;
    QTEST(shown, "shown");
    if (kind == 2)
        QTEST(l.lstROtv, "right");
    // The buttons: 4 above the bottom, OK 8 from the right edge, the other 8 left of it.
    QCOMPARE(l.btnOK, QRect(client.width() - 83, client.height() - 29, 75, 25));
    QCOMPARE(l.btnAdv, QRect(client.width() - 201, client.height() - 29, 110, 25));
}

QTEST_GUILESS_MAIN(TstJournalLayout)
#include "tst_journallayout.moc"
