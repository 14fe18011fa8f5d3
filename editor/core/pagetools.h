// The text tools of the question page as data: the nine positions of the text on the page and the
// text-colour palette's colours and geometry.
#pragma once

#include "shared/config.h"

#include <QPoint>
#include <QRect>
#include <QString>

#include <array>
#include <optional>

namespace editor {

struct PagePosition
{
    const char *button; // object name of its button on the position panel
    const char *horizontal;
    const char *vertical;
    int column; // place on the 3 × 3 panel, from 0
    int row;
};

inline constexpr std::array<PagePosition, 9> kPagePositions{{
    {"btnLT", "LEFT", "TOP", 0, 0},
    {"btnCT", "CENTER", "TOP", 1, 0},
    {"btnRT", "RIGHT", "TOP", 2, 0},
    {"btnCL", "LEFT", "CENTER", 0, 1},
    {"btnCA", "CENTER", "CENTER", 1, 1},
    {"btnCR", "RIGHT", "CENTER", 2, 1},
    {"btnLB", "LEFT", "BOTTOM", 0, 2},
    {"btnCB", "CENTER", "BOTTOM", 1, 2},
    {"btnRB", "RIGHT", "BOTTOM", 2, 2},
}};

// The index of the position with this pair, when it is one of the nine.
std::optional<int> pagePosition(const QString &horizontal, const QString &vertical);

// The text-colour palette: 5 rows of 8 colours on an 18-pixel grid in a 150 × 96 panel.
namespace palette {

inline constexpr int kRows = 5;
inline constexpr int kColumns = 8;
inline constexpr int kGrid = 18;
inline constexpr int kSquare = 12;
inline constexpr QSize kSize{150, 96};
inline constexpr TColor kBackground = config::rgb(0xF6, 0xF6, 0xF6);
inline constexpr TColor kFrame = config::rgb(0x00, 0x2D, 0x96);
inline constexpr TColor kSquareFrame = config::rgb(0x99, 0x99, 0x99);
inline constexpr TColor kHoverFrame = config::rgb(0x00, 0x00, 0xCC);
inline constexpr TColor kHoverFill = config::rgb(0xFF, 0xEE, 0xC2);

// Row and column from 1.
TColor colour(int row, int column);
// The colour square of row i, column j, 12 × 12 from (18j − 12, 18i − 12).
QRect square(int row, int column);
// The 18 × 18 cell around it, framed under the mouse.
QRect cell(int row, int column);
// Row and column of the cell under a point of the panel; nothing outside the 8 × 5 grid.
std::optional<std::pair<int, int>> cellAt(QPoint point);

} // namespace palette

} // namespace editor
