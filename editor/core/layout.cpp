/*
 * Computes pixel rectangles for the editor's main window and its answer pane from the client size,
 * the splitter position and the answer kind, with no widgets involved. layoutWindow places the
 * question list, its four buttons, the divider, the text area and the splitter, and leaves the
 * area right of the splitter to layoutAnswers. keptSplitter and draggedSplitter decide where the
 * splitter may go, the latter by running the same layouts. hintKey maps a control name to its
 * hint. Most sizes are clamped at zero, so a tiny window gives empty rectangles rather than
 * negative ones.
 */
#include "editor/core/layout.h"

#include <QHash>

#include <algorithm>

namespace editor {

namespace {

constexpr int kMargin = 8;
constexpr int kListWidth = 180;
constexpr int kButtonHeight = 25;
constexpr int kSmallButton = 26;
constexpr int kFieldHeight = 21;
constexpr int kHintHeight = 64;
constexpr int kWideButton = 122;

} // namespace

WindowLayout layoutWindow(QSize client, int splitter)
{
    const int w = client.width();
    const int h = client.height();
    WindowLayout l;
    // With h = 600 the list is 525 high and the lower button row ends at y 595, 5 pixels above the
    // bottom; the list never shrinks below 20.
    l.lstVpr = QRect(kMargin, kMargin, kListWidth, std::max(20, h - kMargin - 67));
    // 152 pixels, so a wide button, a 2-pixel gap and a 26-pixel arrow button fill the 180-pixel
    // list width.
    const int wide = kListWidth - kSmallButton - 2;
    // bottom() and right() are the last pixel inside, so + 1 gives the edge just past it before
    // the gap is added.
    l.btnAddV = QRect(kMargin, l.lstVpr.bottom() + 1 + 8, wide, kButtonHeight);
    l.btnUV = QRect(l.btnAddV.right() + 1 + 2, l.btnAddV.top(), kSmallButton, kButtonHeight);
    l.btnDelV = QRect(kMargin, l.btnAddV.bottom() + 1 + 4, wide, kButtonHeight);
    l.btnDV = QRect(l.btnUV.left(), l.btnDelV.top(), kSmallButton, kButtonHeight);
    l.LL1 = QRect(l.lstVpr.right() + 1 + 5, 0, 2, h);
    const int textLeft = l.LL1.right() + 1 + 5;
    l.LR1 = QRect(splitter, 0, 3, h);
    // The text ends 7 pixels left of the splitter; with the default splitter 569 the divider sits
    // at x 193–194 and the text runs from 200 with width 362.
    l.text = QRect(textLeft, kMargin, std::max(0, splitter - textLeft - 7), std::max(0, h - kMargin - 5));
    // The splitter is 3 wide, so the pane starts at splitter + 3 and takes the rest of the width.
    l.answerPane = QRect(l.LR1.right() + 1, 0, std::max(0, w - l.LR1.right() - 1), h);
    return l;
}

AnswerLayout layoutAnswers(QSize pane, AnswerKind kind)
{
    const int w = pane.width();
    const int h = pane.height();
    const int width = std::max(0, w - 2 * kMargin);
    AnswerLayout l;
    l.imgSTO = QRect(kMargin, kMargin + 2, 16, 16);
    l.lblTOtv = QRect(kMargin + 20, kMargin, std::max(0, width - 20), 20);
    // The hint box stands clear of the entry controls below it, or at the bottom for a typed answer.
    const int hintBottom = h - (kind == AnswerKind::Typed ? 8 : 112);
    // Below the hint the entry controls stack: Label4 at +8, txtAddO at +24, btnAddO at +53, and
    // btnDelO ending at +107, 5 short of the 112 kept.
    l.hint = QRect(kMargin, hintBottom - kHintHeight, width, kHintHeight);
    l.imgIH = QRect(l.hint.left() + 5, l.hint.top() + 5, 32, 32);
    l.lblInfo = QRect(l.hint.left() + 42, l.imgIH.top() + 4, std::max(0, l.hint.width() - 50), kHintHeight - 13);
    const int answersTop = l.lblTOtv.bottom() + 1 + 6;
    // With the label row ending at 28, the answers start at 34 and reach down to 8 pixels above
    // the hint.
    l.answers = QRect(kMargin, answersTop, width, std::max(0, l.hint.top() - 8 - answersTop));
    // Two columns of (panel width - 23) / 2, 8 pixels apart, with room for the frame of the active one.
    const int column = std::max(0, (l.answers.width() - 23) / 2);
    // Columns are placed inside the answers panel, not the pane: a panel 300 wide gives columns
    // 138 wide at x 7 and x 153.
    l.leftColumn = QRect(7, 7, column, std::max(0, l.answers.height() - 14));
    l.rightColumn = QRect(l.leftColumn.right() + 1 + 8, 7, column, l.leftColumn.height());
    l.Label4 = QRect(kMargin, l.hint.bottom() + 1 + 8, width, 14);
    // txtAddO leaves 42 pixels at the right for an 8-pixel gap, the 25-pixel btnEdtO and the
    // margin; the up and down buttons share btnEdtO's x.
    l.txtAddO = QRect(kMargin, l.hint.bottom() + 1 + 24, std::max(0, w - kMargin - 42), kFieldHeight);
    l.btnEdtO = QRect(l.txtAddO.right() + 1 + 8, l.txtAddO.top() - 2, 25, kButtonHeight);
    l.btnAddO = QRect(kMargin, l.txtAddO.bottom() + 1 + 8, kWideButton, kButtonHeight);
    l.btnDelO = QRect(kMargin, l.btnAddO.bottom() + 1 + 4, kWideButton, kButtonHeight);
    l.btnUO = QRect(l.btnEdtO.left(), l.btnAddO.top(), 25, kButtonHeight);
    l.btnDO = QRect(l.btnEdtO.left(), l.btnDelO.top(), 25, kButtonHeight);
    return l;
}

int keptSplitter(int splitter, int clientWidth)
{
    // With a client 900 wide the splitter stays at 698 or less and jumps back to the default from
    // 699 on.
    return splitter >= clientWidth - 201 ? kDefaultSplitter : splitter;
}

int draggedSplitter(int splitter, int pointerX, QSize client, AnswerKind kind)
{
    // Only a pointer from 7 pixels left to 10 right of the splitter moves it; elsewhere the drag
    // is ignored.
    if (pointerX < splitter - 7 || pointerX > splitter + 10)
        return splitter;
    const int target = pointerX - 1;
    const WindowLayout window = layoutWindow(client, splitter);
    // The limits are checked on the layout at the current position, so one step may go past them;
    // the next step in that direction is refused.
    if (target > splitter && layoutAnswers(window.answerPane.size(), kind).txtAddO.width() < 161)
        return splitter;
    if (target < splitter && window.text.width() < 150)
        return splitter;
    return target;
}

QString hintKey(const QString &control, AnswerKind kind, bool rightColumnActive, bool exactMatch)
{
    if (control == u"imgHelp")
        return QStringLiteral("\"Эта подсказка подсказывает тебе, что это подсказка :)\"");
    if (control == u"imgIH")
        return QStringLiteral("\"Красивый значок! Да?\"");
    if (control == u"lstOtv")
        return QStringLiteral("hdef1");
    if (control == u"pnSootn" || control == u"imgSOtv")
        return QStringLiteral("hdef2");
    // The two column lists swap their keys with rightColumnActive.
    if (control == u"lstLOtv")
        return rightColumnActive ? QStringLiteral("hlsel2") : QStringLiteral("hslst2");
    if (control == u"lstROtv")
        return rightColumnActive ? QStringLiteral("hslst2") : QStringLiteral("hlsel2");
    if (control == u"pnEText")
        return QStringLiteral("hestr3");
    if (control == u"txtEOtv")
        return exactMatch ? QStringLiteral("hstr3") : QStringLiteral("hword3");
    if (control == u"rbAll")
        return QStringLiteral("howord3");
    if (control == u"rbKChr")
        return QStringLiteral("hkword3");
    if (control == u"chkReg")
        return QStringLiteral("hregt3");
    // The entry controls: one key for choices, one for each column of a matching.
    static const QHash<QString, std::array<const char *, 3>> entry{
        {QStringLiteral("txtAddO"), {"haddo1", "haddr2", "haddl2"}},
        {QStringLiteral("btnAddO"), {"hbadd1", "hradd2", "hladd2"}},
        {QStringLiteral("btnDelO"), {"hremo1", "hrremo2", "hlremo2"}},
        {QStringLiteral("btnEdtO"), {"hedto1", "hedtr2", "hedtl2"}},
        {QStringLiteral("btnUO"), {"hupo1", "hupor2", "hupol2"}},
        {QStringLiteral("btnDO"), {"hdwno1", "hdwnr2", "hdwnl2"}},
    };
    const auto it = entry.constFind(control);
    if (it == entry.cend())
        return {};
    // Index 0 serves every kind but matching; a matching uses 1 while the right column is active
    // and 2 for the left.
    const std::size_t form = kind == AnswerKind::Matching ? (rightColumnActive ? 1 : 2) : 0;
    return QString::fromLatin1((*it)[form]);
}

} // namespace editor
