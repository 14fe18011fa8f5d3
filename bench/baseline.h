// The cheapest sender that serves pupils the way the server does: as many pupils at a time as the
// server has slots, the same files (held in memory, framed once) each after the same acknowledgement,
// the same header, and "edlr&" for every upload once it is written and synced to the disk, without
// filing anything. It runs on a thread of its own, as the server has a process of its own, so the
// pupils' event loop is shared with neither.
#pragma once

#include "workload.h"

#include <QThread>

namespace bench {

class BaselineSender;

class Baseline
{
public:
    // slots: pupils served at once, the others answered "wait&" and served in turn.
    Baseline(const Workload &workload, int slotCount);
    ~Baseline();
    Baseline(const Baseline &) = delete;
    Baseline &operator=(const Baseline &) = delete;

    // The port on 127.0.0.1 it listens on; 0 when it could not listen.
    quint16 port() const { return m_port; }
    // Messages it could not decode; a correct run has none.
    int undecodable() const;

private:
    QThread m_thread;
    BaselineSender *m_sender = nullptr; // lives on m_thread, deleted there when it finishes
    quint16 m_port = 0;
};

} // namespace bench
