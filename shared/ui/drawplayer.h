// Plays drawing steps onto a QPainter with the pixel rules they were written for.
#pragma once

#include "shared/drawing.h"

#include <QColor>

class QPainter;

namespace draw {

QColor toQColor(TColor colour);
TColor fromQColor(const QColor &colour);

// Draws every step in order without antialiasing; the painter's pen, brush and hints are restored after.
void playDrawing(QPainter &painter, const QList<DrawOp> &ops);

} // namespace draw
