// Drawing steps as data: what a window paints, in order and with the pixel rules of a classic
// canvas, so the geometry of a decoration can be checked without a screen.
#pragma once

#include "shared/config.h"

#include <QList>
#include <QPoint>

#include <optional>

namespace draw {

// One canvas call. Corners follow the canvas rules the decorations were written for: a rectangle
// from (x1, y1) to (x2, y2) covers x1 .. x2 − 1 and y1 .. y2 − 1, a line leaves out its end point.
struct DrawOp
{
    enum class Kind {
        Fill,      // points: top-left, bottom-right; brush only
        Rectangle, // points: top-left, bottom-right; outline in the pen, inside in the brush when there is one
        Line,      // points: from, to; pen only
        Polygon,   // points: the corners in order; outline in the pen, inside in the brush
    };

    Kind kind = Kind::Line;
    QList<QPoint> points;
    std::optional<TColor> pen;
    std::optional<TColor> brush;

    static DrawOp fill(QPoint topLeft, QPoint bottomRight, TColor brush)
    {
        return {Kind::Fill, {topLeft, bottomRight}, std::nullopt, brush};
    }
    static DrawOp rectangle(QPoint topLeft, QPoint bottomRight, TColor pen, std::optional<TColor> brush = {})
    {
        return {Kind::Rectangle, {topLeft, bottomRight}, pen, brush};
    }
    static DrawOp line(QPoint from, QPoint to, TColor pen) { return {Kind::Line, {from, to}, pen, std::nullopt}; }
    static DrawOp polygon(QList<QPoint> corners, TColor colour) { return {Kind::Polygon, corners, colour, colour}; }

    friend bool operator==(const DrawOp &, const DrawOp &) = default;
};

// The pixels a one-pixel line from `from` to `to` sets, end point left out (Bresenham's steps).
QList<QPoint> linePixels(QPoint from, QPoint to);

// MulDiv of the platform: a × b ÷ c rounded to the nearest whole number, halves away from zero.
// c must not be 0.
int mulDiv(int a, int b, int c);

} // namespace draw
