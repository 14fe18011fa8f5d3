// Results intake: files a received result (a receipt of the spool) into the results store, exactly
// once, or keeps it aside when it cannot be filed whole.
#pragma once

#include "server/core/spool.h"

#include "shared/record.h"
#include "shared/textfile.h"

#include <QString>
#include <QStringList>

namespace server {

struct IntakeOutcome
{
    bool filed = false;   // the entry is in the record with everything the result held
    bool retry = false;   // the receipt stays in the spool and is tried again later; whatever of it
                          // reached the record is found there then and not filed twice
    bool already = false; // the record held this receipt already (filed before a crash); nothing written
    int entry = 0;        // the entry's number, 0 when none was written
    QString mark;         // ball<entry>, empty when none was written
    QString keptAt;       // where a result that could not be filed whole was copied, empty otherwise
    QStringList logLines;
    QString error; // empty when filed
};

// The topic of a test file name (testfile::topicOf): categories and name joined by "->", no folder,
// no variant.
QString topicText(const QString &testFileName);

// Files the receipt in the store's order: class folder, date list, record entry, true/ball, block, and
// the receipt's id among the date's receipts, all in one atomic write of the record. A receipt the
// record lists already is not filed again.
// When the store cannot be written (no folder, the record locked, a write failing) nothing changes
// and the outcome asks for a retry. A result that can never be filed whole is copied into
// <root>/Unfiled under a name made from the pupil and the receipt, and the record gets what can be
// filed: a first line that is no percentage from 0 to 100 is filed as true<n> as it stands, without
// ball<n> and block; result lines that would open a section of the record are not appended.
// With `pending`, the syncs of the store's folders are left there: the outcome holds only once the
// caller has synced them.
IntakeOutcome fileReceipt(const QString &root, const Receipt &receipt, int lockWaitMs = results::kLockWaitMs,
                          textfile::PendingFolders *pending = nullptr);

// Files the receipts of spool files, in their order, and removes each file unless its outcome asks for
// a retry. A spool file that is no receipt is moved into <root>/Unfiled.
// Filed together, the receipts share the syncs: each record is written and synced on its own, but
// the store's folders are synced once for all, the identities go into the lessons' lists of
// acknowledged results in one synced write per lesson, and the spool folder is synced once after
// the removals. Nothing is reported filed, and no receipt removed, before all of that is on the disk.
QList<IntakeOutcome> fileSpooled(const QString &root, const QStringList &spoolPaths,
                                 int lockWaitMs = results::kLockWaitMs);
IntakeOutcome fileSpooled(const QString &root, const QString &spoolPath, int lockWaitMs = results::kLockWaitMs);

} // namespace server
