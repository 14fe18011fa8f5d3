/*
 * Turns a list of DrawOp steps into QPainter calls that give pixel-exact canvas output: one-pixel
 * cosmetic pens, no antialiasing, rectangles that stop before their second corner, and lines
 * plotted pixel by pixel through linePixels. Colours pass between TColor and QColor through the
 * config channel helpers. playDrawing saves the painter state, draws each step according to its
 * kind, and restores the state afterwards.
 */
#include "drawplayer.h"

#include <QPainter>
#include <QPolygon>

namespace draw {

QColor toQColor(TColor colour)
{
    return QColor(config::red(colour), config::green(colour), config::blue(colour));
}

TColor fromQColor(const QColor &colour)
{
    return config::rgb(colour.red(), colour.green(), colour.blue());
}

namespace {

// A cosmetic pen of width 1 stays one device pixel wide whatever transform the painter has.
QPen pixelPen(TColor colour)
{
    QPen pen(toQColor(colour));
    pen.setWidth(1);
    pen.setCosmetic(true);
    return pen;
}

// Fill and Rectangle both come here; only Rectangle adds an outline. A missing point reads as
// (0,0). A rectangle from (2,3) to (7,5) is 5 by 2, covering x 2..6 and y 3..4. An empty or
// inverted rectangle draws nothing.
void drawRectangle(QPainter &painter, const DrawOp &op)
{
    const QPoint a = op.points.value(0);
    const QPoint b = op.points.value(1);
    const int width = b.x() - a.x();
    const int height = b.y() - a.y();
    if (width <= 0 || height <= 0)
        return;
    if (op.brush)
        painter.fillRect(QRect(a.x(), a.y(), width, height), toQColor(*op.brush));
    if (op.kind == DrawOp::Kind::Rectangle && op.pen) {
        painter.setPen(pixelPen(*op.pen));
        painter.setBrush(Qt::NoBrush);
        // A stroked QRect covers one pixel more than its size; the canvas rectangle stops before b.
        if (width == 1 || height == 1)
            painter.fillRect(QRect(a.x(), a.y(), width, height), toQColor(*op.pen));
        else
            painter.drawRect(QRect(a.x(), a.y(), width - 1, height - 1));
    }
}

} // namespace

void playDrawing(QPainter &painter, const QList<DrawOp> &ops)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const DrawOp &op : ops) {
        switch (op.kind) {
        case DrawOp::Kind::Fill:
        case DrawOp::Kind::Rectangle:
            drawRectangle(painter, op);
            break;
        case DrawOp::Kind::Line:
            // A line with no pen, or without exactly two points, is skipped. The line is drawn as
            // the points that linePixels lists, so its pixels come from that list and not from
            // Qt's line drawing.
            if (op.pen && op.points.size() == 2) {
                painter.setPen(pixelPen(*op.pen));
                const QList<QPoint> pixels = linePixels(op.points[0], op.points[1]);
                painter.drawPoints(pixels.constData(), int(pixels.size()));
            }
            break;
        case DrawOp::Kind::Polygon: {
            // A missing pen or brush becomes NoPen or NoBrush, so the pen or brush of an earlier
            // step never carries over to the polygon.
            painter.setPen(op.pen ? pixelPen(*op.pen) : QPen(Qt::NoPen));
            painter.setBrush(op.brush ? QBrush(toQColor(*op.brush)) : QBrush(Qt::NoBrush));
            painter.drawPolygon(QPolygon(op.points));
            break;
        }
        }
    }
    painter.restore();
}

} // namespace draw
