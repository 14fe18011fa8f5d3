/*
 * Looks up the nine text positions by their pair of words, and converts the text-colour palette
 * between 1-based row and column numbers, colours and pixel rectangles. cellAt is the inverse of
 * cell: it tries every cell in row order and returns the first that holds the point.
 */
#include "editor/core/pagetools.h"

namespace editor {

std::optional<int> pagePosition(const QString &horizontal, const QString &vertical)
{
    // A linear search over the nine entries, compared case-sensitively, so "left" matches nothing.
    // The index returned is the entry's place in kPagePositions, so callers depend on the table
    // keeping its order.
    for (std::size_t i = 0; i < kPagePositions.size(); ++i)
        if (horizontal == QLatin1StringView(kPagePositions[i].horizontal) &&
            vertical == QLatin1StringView(kPagePositions[i].vertical))
            return int(i);
    return std::nullopt;
}

namespace palette {

namespace {

constexpr std::array<TColor, kRows * kColumns> kColours{
    config::rgb(0x00, 0x00, 0x00), config::rgb(0x99, 0x33, 0x00), config::rgb(0x33, 0x33, 0x00),
    config::rgb(0x00, 0x33, 0x00), config::rgb(0x00, 0x33, 0x66), config::rgb(0x00, 0x00, 0x80),
    config::rgb(0x33, 0x33, 0x99), config::rgb(0x33, 0x33, 0x33), //
    config::rgb(0x80, 0x00, 0x00), config::rgb(0xFF, 0x66, 0x00), config::rgb(0x80, 0x80, 0x00),
    config::rgb(0x00, 0x80, 0x00), config::rgb(0x00, 0x80, 0x80), config::rgb(0x00, 0x00, 0xFF),
    config::rgb(0x66, 0x66, 0x99), config::rgb(0x80, 0x80, 0x80), //
    config::rgb(0xFF, 0x00, 0x00), config::rgb(0xFF, 0x99, 0x00), config::rgb(0xFF, 0xCC, 0x00),
    config::rgb(0x33, 0x99, 0x66), config::rgb(0x33, 0xCC, 0xCC), config::rgb(0x33, 0x66, 0xFF),
    config::rgb(0x80, 0x00, 0x80), config::rgb(0x99, 0x99, 0x99), //
    config::rgb(0xFF, 0x00, 0xFF), config::rgb(0xFF, 0xCC, 0x00), config::rgb(0xFF, 0xFF, 0x00),
    config::rgb(0x00, 0xFF, 0x00), config::rgb(0x00, 0xFF, 0xFF), config::rgb(0x00, 0xCC, 0xFF),
    config::rgb(0x99, 0x33, 0x66), config::rgb(0xC0, 0xC0, 0xC0), //
    config::rgb(0xFF, 0x99, 0xCC), config::rgb(0xFF, 0xCC, 0x99), config::rgb(0xFF, 0xFF, 0x99),
    config::rgb(0xCC, 0xFF, 0xCC), config::rgb(0xCC, 0xFF, 0xFF), config::rgb(0x99, 0xCC, 0xFF),
    config::rgb(0xCC, 0x99, 0xFF), config::rgb(0xFF, 0xFF, 0xFF),
};

} // namespace

TColor colour(int row, int column)
{
    // Rows and columns count from 1 here, and in square and cell too. The assertion guards debug
    // builds only.
    Q_ASSERT(row >= 1 && row <= kRows && column >= 1 && column <= kColumns);
    // Row-major order: row 2, column 3 gives index (2 − 1) × 8 + 3 − 1 = 10, the third entry of
    // the table's second group of eight.
    return kColours[std::size_t((row - 1) * kColumns + column - 1)];
}

QRect square(int row, int column)
{
    // Example: row 1, column 1 is the 12 × 12 square at (6, 6). Row 5, column 8 is at (132, 78)
    // and ends at (144, 90), inside the 150 × 96 panel.
    return QRect(kGrid * column - kSquare, kGrid * row - kSquare, kSquare, kSquare);
}

QRect cell(int row, int column)
{
    // margin is (18 − 12) / 2 = 3. Cell (1, 1) is therefore 18 × 18 from (3, 3), and the next
    // column's cell starts at 21, so cells touch without overlapping.
    const int margin = (kGrid - kSquare) / 2;
    return QRect(kGrid * column - kSquare - margin, kGrid * row - kSquare - margin, kGrid, kGrid);
}

std::optional<std::pair<int, int>> cellAt(QPoint point)
{
    // Because cells tile without overlap, at most one can match. A point in the panel's border,
    // such as (1, 1), lies in no cell and gives nothing.
    for (int row = 1; row <= kRows; ++row)
        for (int column = 1; column <= kColumns; ++column)
            if (cell(row, column).contains(point))
                return std::pair{row, column};
    return std::nullopt;
}

} // namespace palette

} // namespace editor
