/*
 * Computes each reconnect pause by doubling 1 s per earlier try, capped at 10 s.
 */
#include "client/core/reconnect.h"

#include <algorithm>

namespace client {

void Reconnector::lost(qint64 now)
{
    const int doublings = std::min(m_tries, 8);
    m_pauseMs = std::min(kFirstPauseMs << doublings, kLongestPauseMs);
    ++m_tries;
    m_dueAt = now + m_pauseMs;
}

} // namespace client
