// The teacher's review of a finished pupil's result: what the results store holds for the pupil's
// last entry of the day, read the way the result window shows it.
#pragma once

#include "server/core/monitor.h"

#include <QString>
#include <QStringList>

namespace server {

struct Review
{
    QString testPath; // the test the entry names, for the viewer
    int percent = 0;
    QString mark;
    QStringList questionLines; // "№k&<result>", one per question asked
    QStringList answerRecords; // "<q>;<answer>", in the same order
    // The record holds no block of answers for the entry (or a short one): percentage and mark only.
    bool answersMissing = false;
};

// The review of the row's pupil on the record date: the last entry of the date, its test's question
// count, and the block under "[<date>&<topic>&<variant>]" found ignoring letter case. A missing
// percentage counts 0 and a missing mark is "5". Throws UserError when the pupil has no entry on the
// date (nothing filed yet, or filed elsewhere) or the entry's test file cannot be read.
Review reviewResult(const QString &root, const MonitorRow &row, const QString &recordDate);

} // namespace server
