// When a lost connection is tried again: after a pause that grows from about 1 s through 2, 4 and 8 s
// to 10 s and stays there, on a clock the caller gives, so the pauses are tested without waiting.
#pragma once

#include <QtGlobal>

#include <optional>

namespace client {

class Reconnector
{
public:
    static constexpr int kFirstPauseMs = 1000;
    static constexpr int kLongestPauseMs = 10000;

    // The connection went: the next try is due after the pause.
    void lost(qint64 now);
    // A try is on its way: nothing is due until it fails.
    void trying() { m_dueAt.reset(); }
    // The try failed: the next one after a longer pause.
    void failed(qint64 now) { lost(now); }
    // The pupil was served again: a later loss starts from the shortest pause.
    void restored() { m_tries = 0; }
    // The pupil left: nothing more is tried.
    void stop() { m_dueAt.reset(); }

    bool due(qint64 now) const { return m_dueAt && now >= *m_dueAt; }
    bool waiting() const { return m_dueAt.has_value(); }
    // The pause before the try that is waiting.
    int pauseMs() const { return m_pauseMs; }

private:
    std::optional<qint64> m_dueAt;
    int m_tries = 0;
    int m_pauseMs = 0;
};

} // namespace client
