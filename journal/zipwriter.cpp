/*
 * Builds a zip archive in memory: each part's local header and data go straight into the archive
 * while its central-directory record collects in a second buffer, which is appended after the last
 * part and closed by the end record. The first part is stored, the others raw-deflated by zlib.
 * put16 and put32 write every field little-endian, and sizes and counts are checked against their
 * 16- and 32-bit fields before any is written.
 */
#include "zipwriter.h"

#include "shared/usererror.h"

#include <QtEndian>

#include <limits>

#include <zlib.h>

namespace journal {
namespace {

// Version 2.0, the lowest a reader needs to extract deflated entries.
constexpr quint16 kVersionNeeded = 20; // deflate
// General-purpose flag bit 11: entry names are UTF-8.
constexpr quint16 kUtf8Names = 0x0800;
constexpr quint16 kStored = 0;
constexpr quint16 kDeflated = 8;
// 1980-01-01 00:00, the earliest time a zip can hold: the same document always makes the same bytes.
constexpr quint16 kDosTime = 0;
constexpr quint16 kDosDate = (0 << 9) | (1 << 5) | 1;

void put16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void put32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

QByteArray rawDeflate(const QByteArray &data)
{
    z_stream stream{};
    // Negative window bits: a bare deflate stream, without the zlib header a zip does not want.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw UserError(QStringLiteral("Не удаётся сжать документ"));
    // deflateBound is an upper bound for compressing the whole input at once, so a single Z_FINISH
    // call must end the stream; any other result is treated as failure.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, Z_FINISH);
    const auto written = qsizetype(stream.total_out);
    // Freed before the result is checked, so zlib's state is released on the failing path too.
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        throw UserError(QStringLiteral("Не удаётся сжать документ"));
    // The buffer was sized by the bound; only the bytes actually written are kept.
    out.truncate(written);
    return out;
}

} // namespace

QByteArray zipArchive(const QList<ZipPart> &parts)
{
    // 0xFFFFFFFF in a 32-bit zip field is reserved for the 64-bit extension, hence the >=
    // comparisons below.
    constexpr qsizetype kLimit = std::numeric_limits<quint32>::max();
    // Entry counts are 16-bit fields in the end record.
    if (parts.size() > std::numeric_limits<quint16>::max())
        throw UserError(QStringLiteral("Слишком много частей документа"));
    QByteArray archive;
    QByteArray directory;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const ZipPart &part = parts[i];
        const QByteArray name = part.name.toUtf8();
        // Only index 0 is stored, whatever its name.
        const bool stored = i == 0;
        const QByteArray body = stored ? part.data : rawDeflate(part.data);
        // The CRC is taken over the uncompressed data for both methods.
        const quint32 crc = quint32(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef *>(part.data.constData()),
                                          uInt(part.data.size())));
        // Checked after compression, because the body's size is known only then; keeping archive
        // plus body below the limit also keeps every later offset in 32 bits.
        if (part.data.size() >= kLimit || archive.size() + body.size() >= kLimit || name.size() > 0xFFFF)
            throw UserError(QStringLiteral("Документ слишком велик"));
        // Where this local header starts; its directory record points back here.
        const auto offset = quint32(archive.size());
        const quint16 method = stored ? kStored : kDeflated;

        put32(archive, 0x04034b50);
        put16(archive, kVersionNeeded);
        put16(archive, kUtf8Names);
        put16(archive, method);
        put16(archive, kDosTime);
        put16(archive, kDosDate);
        put32(archive, crc);
        // Compressed size, then uncompressed; the two are equal for the stored part.
        put32(archive, quint32(body.size()));
        put32(archive, quint32(part.data.size()));
        put16(archive, quint16(name.size()));
        put16(archive, 0); // no extra field: ODF forbids one on "mimetype"
        archive.append(name);
        archive.append(body);

        put32(directory, 0x02014b50);
        put16(directory, kVersionNeeded); // made by: MS-DOS attributes, version 2.0
        put16(directory, kVersionNeeded);
        put16(directory, kUtf8Names);
        put16(directory, method);
        put16(directory, kDosTime);
        put16(directory, kDosDate);
        put32(directory, crc);
        put32(directory, quint32(body.size()));
        put32(directory, quint32(part.data.size()));
        put16(directory, quint16(name.size()));
        put16(directory, 0); // extra field
        put16(directory, 0); // comment
        put16(directory, 0); // disk
        put16(directory, 0); // internal attributes
        put32(directory, 0); // external attributes
        put32(directory, offset);
        directory.append(name);
    }
    // The directory's offset and size must also fit their 32-bit fields.
    if (archive.size() + directory.size() >= kLimit)
        throw UserError(QStringLiteral("Документ слишком велик"));
    const auto directoryOffset = quint32(archive.size());
    archive.append(directory);
    put32(archive, 0x06054b50);
    put16(archive, 0); // this disk
    put16(archive, 0); // disk of the directory
    // One disk only, so the entries on this disk and the total are the same count.
    put16(archive, quint16(parts.size()));
    put16(archive, quint16(parts.size()));
    put32(archive, quint32(directory.size()));
    put32(archive, directoryOffset);
    put16(archive, 0); // comment
    return archive;
}

} // namespace journal
