// Readable drawing steps in test failures.
#pragma once

#include "shared/drawing.h"

#include <QString>

namespace client {
// QTest prints this text when a comparison of drawing steps fails, and frees the qstrdup copy
// itself.
inline char *toString(const draw::DrawOp &op)
{
    QString text = QString::number(int(op.kind));
    for (const QPoint &p : op.points)
        text += QStringLiteral(" (%1, %2)").arg(p.x()).arg(p.y());
    // Colours show as six zero-padded hex digits, so 255 becomes 0000ff.
    if (op.pen)
        text += QStringLiteral(" pen %1").arg(*op.pen, 6, 16, QChar(u'0'));
    if (op.brush)
        text += QStringLiteral(" brush %1").arg(*op.brush, 6, 16, QChar(u'0'));
    return qstrdup(text.toUtf8().constData());
}
} // namespace client
