/*
 * Integer geometry helpers for the drawing steps: the pixels a thin line covers and the platform's
 * rounded multiply-divide.
 */
#include "drawing.h"

#include <cstdlib>

namespace draw {

QList<QPoint> linePixels(QPoint from, QPoint to)
{
    QList<QPoint> pixels;
    const int dx = std::abs(to.x() - from.x());
    const int dy = -std::abs(to.y() - from.y());
    const int sx = from.x() < to.x() ? 1 : -1;
    const int sy = from.y() < to.y() ? 1 : -1;
    int error = dx + dy;
    QPoint p = from;
    // Stops before appending `to`, which leaves out the end point; from equal to to gives an empty
    // list. Example: (0,0) to (3,1) yields (0,0), (1,0), (2,1).
    while (p != to) {
        pixels.append(p);
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            p.rx() += sx;
        }
        if (twice <= dx) {
            error += dx;
            p.ry() += sy;
        }
    }
    return pixels;
}

int mulDiv(int a, int b, int c)
{
    // The product is taken in 64 bits so a × b cannot overflow before the division.
    const qint64 product = qint64(a) * b;
    qint64 q = product / c;
    const qint64 rest = product % c;
    // Rounds half away from zero: 7 × 1 ÷ 2 is 3 rest 1 and becomes 4; −7 × 1 ÷ 2 becomes −4.
    if (2 * std::llabs(rest) >= std::llabs(qint64(c)))
        q += ((product < 0) != (c < 0)) ? -1 : 1;
    return int(q);
}

} // namespace draw
