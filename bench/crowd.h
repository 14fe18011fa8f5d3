// Many simulated pupils at once, each with its own connection and decoder, all on one event loop:
// register, take every file, answer, upload the result until it is stored.
#pragma once

#include "workload.h"

#include <QDeadlineTimer>
#include <QString>

namespace bench {

struct CrowdOutcome
{
    bool ok = false;
    QString error;        // the first thing that went wrong, when not ok
    qint64 elapsedNs = 0; // from the first connect to the last stored result
    int stored = 0;       // pupils whose result was stored
    int waits = 0;        // "wait&" messages received
    int refusals = 0;     // "waitres&" messages received (each followed by a retry)
};

// Runs the pupils against 127.0.0.1:port until every result is stored, a pupil sees something wrong
// (an unexpected message, a file of the wrong name, size or bytes, a lost connection), or the deadline
// passes.
CrowdOutcome runCrowd(const Workload &workload, int pupils, quint16 port, QDeadlineTimer deadline);

} // namespace bench
