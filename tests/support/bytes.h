// Byte helpers for tests of CP1251 files: expected bytes from lines, and a file's bytes as they are.
#pragma once

#include "shared/cp1251.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>

namespace testbytes {

// The CP1251 bytes of the lines, each followed by CR LF. A line outside the code page is a test fault.
inline QByteArray crlf(const QStringList &lines)
{
    QByteArray out;
    for (const QString &line : lines) {
        qsizetype bad = -1;
        out += cp1251::encode(line, &bad);
        if (bad >= 0)
            qFatal("test text outside CP1251: %s", qPrintable(line));
        out += "\r\n";
    }
    return out;
}

// The file's bytes, or a text that names it when it cannot be opened (so a comparison shows why).
inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<cannot open " + path.toUtf8() + '>';
    return file.readAll();
}

} // namespace testbytes
