// Where the editor's main window puts its parts, as plain functions of the sizes: the question list,
// the text pane, the splitter and the answer pane with the controls of each answer kind.
#pragma once

#include <QRect>
#include <QSize>
#include <QString>

#include "shared/testdoc.h"

namespace editor {

using AnswerKind = testdoc::AnswerKind;

inline constexpr int kDefaultSplitter = 569;

// In the window's client area below the tool bar.
struct WindowLayout
{
    QRect lstVpr, btnAddV, btnUV, btnDelV, btnDV;
    QRect LL1;  // the line right of the question list
    QRect text; // the three views of the question text with their bars
    QRect LR1;  // the splitter, 3 pixels wide
    QRect answerPane;
};

// In the answer pane, whose left edge is the splitter's right edge.
struct AnswerLayout
{
    QRect imgSTO, lblTOtv;
    QRect answers;    // lstOtv, pnSootn or pnEText
    QRect leftColumn; // kind 2, inside pnSootn
    QRect rightColumn;
    QRect hint, imgIH, lblInfo;
    QRect Label4, txtAddO, btnEdtO, btnAddO, btnDelO, btnUO, btnDO;
};

WindowLayout layoutWindow(QSize client, int splitter);
AnswerLayout layoutAnswers(QSize pane, AnswerKind kind);

// The splitter's place after the window was resized: back at 569 when the window got too narrow
// for it.
int keptSplitter(int splitter, int clientWidth);
// The splitter's place while it is dragged with the pointer at x: it follows the pointer when the
// pointer is near it, but not to the right while the answer field is narrower than 161 pixels, nor
// to the left while the text is narrower than 150.
int draggedSplitter(int splitter, int pointerX, QSize client, AnswerKind kind);

// The hint shown in the hint box for a control of the answer pane under the mouse: a language key
// (empty default), or a fixed text in quotes for the two pictures of the hint box.
QString hintKey(const QString &control, AnswerKind kind, bool rightColumnActive, bool exactMatch);

} // namespace editor
