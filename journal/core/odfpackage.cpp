/*
 * Builds an ODF package in memory with libzip. A growable buffer source receives the archive, each
 * entry is added from the caller's bytes without copying, and the finished archive is read back
 * into a QByteArray. Entries keep their order with the mimetype first. The mimetype is stored and
 * the rest are deflated at level 9, and every entry gets one fixed time, so equal input gives
 * equal bytes. Any libzip failure becomes a UserError carrying libzip's message.
 */
#include "journal/core/odfpackage.h"

#include "shared/usererror.h"

#include <zip.h>

#include <cstdio>
#include <memory>

namespace journal {
namespace {

// 1980-01-01 00:00, the earliest time a zip can hold.
constexpr zip_uint16_t kDosTime = 0;
// DOS date layout: years since 1980 from bit 9, the month from bit 5, the day in the low five
// bits.
constexpr zip_uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;

[[noreturn]] void fail(const char *what)
{
    throw UserError(QStringLiteral("Не удаётся собрать документ: %1").arg(QString::fromUtf8(what)));
}

struct SourceFree
{
    void operator()(zip_source_t *source) const { zip_source_free(source); }
};
struct ArchiveDiscard
{
    void operator()(zip_t *archive) const { zip_discard(archive); }
};

} // namespace

QByteArray odfPackage(const QString &mediaType, const QList<PackagePart> &parts)
{
    const QByteArray mimetype = mediaType.toLatin1();
    // The list holds pointers rather than copies, so the mimetype bytes and each part's data must
    // stay alive until zip_close reads them.
    QList<QPair<QByteArray, const QByteArray *>> entries{{QByteArrayLiteral("mimetype"), &mimetype}};
    for (const PackagePart &part : parts)
        entries.append({part.name.toUtf8(), &part.data});

    // The archive is written into a buffer source kept past zip_close, then read back out of it.
    zip_error_t error;
    zip_error_init(&error);
    std::unique_ptr<zip_source_t, SourceFree> buffer(zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!buffer)
        fail(zip_error_strerror(&error));
    // This extra reference keeps the buffer alive when zip_close frees the archive's own
    // reference, so the written bytes can still be read afterwards.
    zip_source_keep(buffer.get());
    std::unique_ptr<zip_t, ArchiveDiscard> archive(zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error));
    if (!archive) {
        zip_source_free(buffer.get()); // the reference the archive would have taken over
        fail(zip_error_strerror(&error));
    }
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QByteArray &data = *entries[i].second;
        // The data stays alive until zip_close below: the parts belong to the caller.
        zip_source_t *source = zip_source_buffer(archive.get(), data.constData(), zip_uint64_t(data.size()), 0);
        if (!source)
            fail(zip_strerror(archive.get()));
        const zip_int64_t index = zip_file_add(archive.get(), entries[i].first.constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            fail(zip_strerror(archive.get()));
        }
        const auto entry = zip_uint64_t(index);
        // Entry 0 is the mimetype and is stored uncompressed. The level 9 only applies to the
        // deflated parts.
        if (zip_set_file_compression(archive.get(), entry, i == 0 ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 9) != 0 ||
            zip_file_set_dostime(archive.get(), entry, kDosTime, kDosDate, 0) != 0)
            fail(zip_strerror(archive.get()));
    }
    if (zip_close(archive.get()) != 0)
        fail(zip_strerror(archive.get()));
    // Calling reset here would make the deleter call zip_discard on an archive that zip_close has
    // already freed, so the pointer is released instead.
    archive.release(); // closed: zip_close has freed it

    zip_source_t *made = buffer.get();
    zip_stat_t stat;
    zip_stat_init(&stat);
    // The stat gives the archive's final size. The source has to be opened before zip_source_read
    // can take the bytes out.
    if (zip_source_stat(made, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) || zip_source_open(made) != 0)
        fail(zip_error_strerror(zip_source_error(made)));
    QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
    const zip_int64_t read = zip_source_read(made, bytes.data(), stat.size);
    zip_source_close(made);
    // A short read counts as a failure too, so a truncated package is never returned.
    if (read < 0 || zip_uint64_t(read) != stat.size)
        fail(zip_error_strerror(zip_source_error(made)));
    return bytes;
}

} // namespace journal
