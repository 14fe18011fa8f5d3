#include "textfile.h"

#include "cp1251.h"
#include "usererror.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace textfile {

QStringList splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

QByteArray joinLines(const QStringList &lines, const QString &where)
{
    qsizetype total = 0;
    for (const QString &line : lines)
        total += line.size() + 2;
    QByteArray out;
    out.reserve(total);
    for (const QString &line : lines) {
        out += cp1251::encodeOrThrow(line, where);
        out += "\r\n";
    }
    return out;
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw UserError(QStringLiteral("Не удаётся открыть файл \"%1\": %2")
                            .arg(QDir::toNativeSeparators(path), file.errorString()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw UserError(
            QStringLiteral("Ошибка чтения файла \"%1\": %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    return bytes;
}

QStringList readLines(const QString &path)
{
    return splitLines(cp1251::decode(readBytes(path)));
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw UserError(QStringLiteral("Не удаётся записать файл \"%1\": %2")
                            .arg(QDir::toNativeSeparators(path), file.errorString()));
}

void writeLines(const QString &path, const QStringList &lines)
{
    writeBytes(path, joinLines(lines, QStringLiteral("файл \"%1\"").arg(QDir::toNativeSeparators(path))));
}

} // namespace textfile
