/*
 * Tracks the written result file, offers it via the upload callback until confirmed, then deletes
 * or reports it.
 */
#include "client/core/delivery.h"

#include <QFile>

namespace client {

void ResultDelivery::write(const QString &path, const results::ResultFile &file)
{
    results::writeResultFile(path, file);
    // Set only once the write returns without throwing.
    m_path = path;
}

void ResultDelivery::send()
{
    if (!m_path.isEmpty() && !m_delivered && m_upload)
        m_upload(m_path);
}

bool ResultDelivery::notStored()
{
    // True only on the first call.
    return !std::exchange(m_told, true);
}

QString ResultDelivery::finish()
{
    if (m_path.isEmpty() || std::exchange(m_finished, true))
        return {};
    if (m_delivered) {
        QFile::remove(m_path);
        return {};
    }
    return QFile::exists(m_path) ? m_path : QString();
}

} // namespace client
