// The main window's geometry as plain functions: where the parts stand, the splitter's limits, and
// which hint each control of the answer pane gives.
#include "editor/core/layout.h"

#include <QtTest>

using namespace editor;

// Each `_data` slot fills a QtTest table, and the slot of the same name without the suffix runs
// once per row. The tests call the layout functions directly, with no widgets.
class TstLayout : public QObject
{
    Q_OBJECT

private slots:
    void windowParts();
    void answerPaneOfEachKind_data();
    void answerPaneOfEachKind();
    void splitterAfterResize_data();
    void splitterAfterResize();
    void splitterDrag_data();
    void splitterDrag();
    void hints_data();
    void hints();
};

// The client is 786 by 480 and the splitter stands at 569. The 3-pixel bar then covers x 569 to
// 571. The text pane's right edge is at 561, 7 pixels before the bar, and the answer pane runs
// from 572 to the last column, 785.
void TstLayout::windowParts()
{
    const QSize client(786, 480);
    const WindowLayout l = layoutWindow(client, 569);
    QCOMPARE(l.lstVpr.height(), client.height() - l.lstVpr.top() - 67);
    QCOMPARE(l.btnAddV.top(), l.lstVpr.bottom() + 1 + 8);
    QCOMPARE(l.btnUV.top(), l.btnAddV.top());
    QCOMPARE(l.btnDelV.top(), l.btnAddV.bottom() + 1 + 4);
    QCOMPARE(l.btnDV.top(), l.btnDelV.top());
    QVERIFY(l.btnDelV.bottom() < client.height());
    QCOMPARE(l.LR1, QRect(569, 0, 3, client.height()));
    QCOMPARE(l.text.height(), client.height() - l.text.top() - 5);
    QCOMPARE(l.text.right() + 1, 569 - 7);
    QCOMPARE(l.answerPane.left(), 572);
    QCOMPARE(l.answerPane.right(), client.width() - 1);
}

// The kind is stored as an int and cast to AnswerKind in the test. The second column is the gap
// from the hint box's bottom edge to the pane's bottom. It is 112 for kinds 1 and 2, which is room
// for the entry field and two button rows. It is only 8 for kind 3.
void TstLayout::answerPaneOfEachKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("hintAboveBottom");
    QTest::newRow("choice") << 1 << 112;
    QTest::newRow("matching") << 2 << 112;
    QTest::newRow("typed") << 3 << 8;
}

void TstLayout::answerPaneOfEachKind()
{
    QFETCH(int, kind);
    QFETCH(int, hintAboveBottom);
    const QSize pane(300, 480);
    // Only the pane's size is passed in. All the rectangles checked below are therefore relative
    // to the pane's own origin.
    const AnswerLayout l = layoutAnswers(pane, AnswerKind(kind));
    QCOMPARE(pane.height() - (l.hint.bottom() + 1), hintAboveBottom);
    QCOMPARE(l.answers.bottom() + 1 + 8, l.hint.top());
    QCOMPARE(l.answers.width(), l.hint.width());
    // The icon is inset 5 pixels from the hint's corner. The info label starts 42 pixels in and is
    // 50 pixels narrower than the hint, so its last column falls 8 pixels before the hint's right
    // edge.
    QCOMPARE(l.imgIH.topLeft(), l.hint.topLeft() + QPoint(5, 5));
    QCOMPARE(l.lblInfo.left(), l.hint.left() + 42);
    QCOMPARE(l.lblInfo.width(), l.hint.width() - 50);
    QCOMPARE(l.lblInfo.top(), l.imgIH.top() + 4);
    QCOMPARE(l.Label4.top(), l.hint.bottom() + 1 + 8);
    // Label4 sits 8 pixels under the hint and the entry field 24 pixels under it. The field stops
    // 42 pixels short of the pane's right side, which is where btnEdtO starts, 8 pixels past it.
    // The up and down buttons line up with btnEdtO's column and with the add and delete rows.
    QCOMPARE(l.txtAddO.top(), l.hint.bottom() + 1 + 24);
    QCOMPARE(l.txtAddO.width(), pane.width() - l.txtAddO.left() - 42);
    QCOMPARE(l.btnEdtO.left(), l.txtAddO.right() + 1 + 8);
    QCOMPARE(l.btnAddO.top(), l.txtAddO.bottom() + 1 + 8);
    QCOMPARE(l.btnDelO.top(), l.btnAddO.bottom() + 1 + 4);
    QCOMPARE(l.btnUO.top(), l.btnAddO.top());
    QCOMPARE(l.btnDO.top(), l.btnDelO.top());
    QCOMPARE(l.btnUO.left(), l.btnEdtO.left());
    // With only 8 pixels left under the hint for kind 3, the answer-editing buttons cannot fit in
    // the pane. The bottom-inside check is therefore made for kinds 1 and 2 only.
    if (kind != 3)
        QVERIFY(l.btnDelO.bottom() < pane.height());
    // The columns: (panel width - 23) / 2 each, 8 pixels apart, inside the panel.
    QCOMPARE(l.leftColumn.width(), (l.answers.width() - 23) / 2);
    QCOMPARE(l.rightColumn.width(), l.leftColumn.width());
    QCOMPARE(l.rightColumn.left(), l.leftColumn.right() + 1 + 8);
    // This compares the right column's last pixel with the answer panel's width. It demands at
    // least three pixel columns of slack after that column.
    QVERIFY(l.rightColumn.right() + 3 < l.answers.width());
}

// keptSplitter keeps the splitter where it is while it still fits the new width, and otherwise
// falls back to 569. At width 1000, 798 is kept but 799 is not, so 798 is the furthest position
// kept there. At width 786 even 700 is reset.
void TstLayout::splitterAfterResize_data()
{
    QTest::addColumn<int>("splitter");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("kept");
    QTest::newRow("room enough") << 700 << 1000 << 700;
    QTest::newRow("just too far") << 799 << 1000 << 569;
    QTest::newRow("one short of too far") << 798 << 1000 << 798;
    QTest::newRow("narrowed to the least") << 700 << 786 << 569;
}

void TstLayout::splitterAfterResize()
{
    QFETCH(int, splitter);
    QFETCH(int, width);
    QTEST(keptSplitter(splitter, width), "kept");
}

// From 569, a pointer at 575 yields 574 and one at 563 yields 562, so an accepted drag lands one
// pixel left of the pointer. Pointers 11 to the right or 8 to the left are ignored and the
// splitter stays where it was.
void TstLayout::splitterDrag_data()
{
    QTest::addColumn<int>("splitter");
    QTest::addColumn<int>("pointer");
    QTest::addColumn<int>("moved");
    QTest::newRow("follows to the right") << 569 << 575 << 574;
    QTest::newRow("follows to the left") << 569 << 563 << 562;
    QTest::newRow("pointer too far right") << 569 << 580 << 569;
    QTest::newRow("pointer too far left") << 569 << 561 << 569;
    // The answer field is narrower than 161 pixels there: no further to the right.
    QTest::newRow("answer pane too narrow") << 800 << 805 << 800;
    // The text is narrower than 150 pixels there: no further to the left.
    QTest::newRow("text too narrow") << 330 << 325 << 330;
}

// All rows use a 1000 by 600 client and the choice kind of answer pane.
void TstLayout::splitterDrag()
{
    QFETCH(int, splitter);
    QFETCH(int, pointer);
    const QSize client(1000, 600);
    QTEST(draggedSplitter(splitter, pointer, client, AnswerKind::Choice), "moved");
    // The limits are widths the teacher can still work with.
    const int moved = draggedSplitter(splitter, pointer, client, AnswerKind::Choice);
    if (moved > splitter)
        QVERIFY(layoutAnswers(layoutWindow(client, splitter).answerPane.size(), AnswerKind::Choice).txtAddO.width() >=
                161);
    if (moved < splitter)
        QVERIFY(layoutWindow(client, splitter).text.width() >= 150);
}

// hintKey maps a control's name, the answer kind, which column is active and the exact-match flag
// to a key. For kind 2 the lists swap keys: the list on the active side gives one key and the
// other list gives another. The flag changes the key only for txtEOtv in these rows. The two
// picture controls return fixed quoted text rather than a key. An unknown control returns an empty
// string.
void TstLayout::hints_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("right");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<QString>("key");
    QTest::newRow("choice list") << "lstOtv" << 1 << false << true << "hdef1";
    QTest::newRow("columns panel") << "pnSootn" << 2 << false << true << "hdef2";
    QTest::newRow("left list, left active") << "lstLOtv" << 2 << false << true << "hslst2";
    QTest::newRow("left list, right active") << "lstLOtv" << 2 << true << true << "hlsel2";
    QTest::newRow("right list, right active") << "lstROtv" << 2 << true << true << "hslst2";
    QTest::newRow("right list, left active") << "lstROtv" << 2 << false << true << "hlsel2";
    QTest::newRow("entry, choice") << "txtAddO" << 1 << false << true << "haddo1";
    QTest::newRow("entry, right column") << "txtAddO" << 2 << true << true << "haddr2";
    QTest::newRow("entry, left column") << "txtAddO" << 2 << false << true << "haddl2";
    QTest::newRow("add, choice") << "btnAddO" << 1 << false << true << "hbadd1";
    QTest::newRow("add, right") << "btnAddO" << 2 << true << true << "hradd2";
    QTest::newRow("add, left") << "btnAddO" << 2 << false << true << "hladd2";
    QTest::newRow("delete, left") << "btnDelO" << 2 << false << true << "hlremo2";
    QTest::newRow("change, right") << "btnEdtO" << 2 << true << true << "hedtr2";
    QTest::newRow("up, choice") << "btnUO" << 1 << false << true << "hupo1";
    QTest::newRow("down, left") << "btnDO" << 2 << false << true << "hdwnl2";
    QTest::newRow("typed panel") << "pnEText" << 3 << false << true << "hestr3";
    QTest::newRow("typed field, exact") << "txtEOtv" << 3 << false << true << "hstr3";
    QTest::newRow("typed field, key words") << "txtEOtv" << 3 << false << false << "hword3";
    QTest::newRow("exact match") << "rbAll" << 3 << false << true << "howord3";
    QTest::newRow("key words") << "rbKChr" << 3 << false << true << "hkword3";
    QTest::newRow("letter case") << "chkReg" << 3 << false << true << "hregt3";
    QTest::newRow("hint box") << "imgHelp" << 1 << false << true
                              << "\"Эта подсказка подсказывает тебе, что это подсказка :)\"";
    QTest::newRow("hint picture") << "imgIH" << 1 << false << true << "\"Красивый значок! Да?\"";
    QTest::newRow("anything else") << "lblTOtv" << 1 << false << true << "";
}

void TstLayout::hints()
{
    QFETCH(QString, control);
    QFETCH(int, kind);
    QFETCH(bool, right);
    QFETCH(bool, exact);
    // QTEST compares the result with this row's "key" column.
    QTEST(hintKey(control, AnswerKind(kind), right, exact), "key");
}

QTEST_GUILESS_MAIN(TstLayout)
#include "tst_layout.moc"
