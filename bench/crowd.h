// Many simulated pupils at once, each with its own connection and decoder, all on one event loop:
// register, take every file, answer, upload the result until it is stored.
#pragma once

#include "workload.h"

#include <QDeadlineTimer>
#include <QList>
#include <QString>

namespace bench {

struct CrowdOutcome
{
    bool ok = false;
    QString error;          // the first thing that went wrong, when not ok
    qint64 elapsedNs = 0;   // from the first connect to the last stored result
    int stored = 0;         // pupils whose result was stored
    int waits = 0;          // "wait&" messages received
    int refusals = 0;       // "waitres&" messages received (each followed by a retry)
    QList<qint64> testAtNs; // for each pupil (index 0 is pupil 1): when its test header came
};

struct CrowdOptions
{
    // Pupil 1 connects this long before the others, so it is first in the server's queue.
    int firstAheadMs = 0;
};

// Runs the pupils against 127.0.0.1:port until every result is stored, a pupil sees something wrong
// (an unexpected message, a file of the wrong name, size or bytes, a lost connection), or the deadline
// passes.
CrowdOutcome runCrowd(const Workload &workload, int pupils, quint16 port, QDeadlineTimer deadline,
                      const CrowdOptions &options = {});

} // namespace bench
