// Results intake: files a pupil's received result file into the results store, or keeps it aside.
#pragma once

#include "shared/markscale.h"
#include "shared/results.h"

#include <QString>
#include <QStringList>

namespace server {

struct IntakeRequest
{
    QString root;
    QString recordDate; // dd.mm.yy, taken once when the server started
    QString firstName;
    QString surname;
    QString variant;
    QString klass;
    QString testFileName; // bare name in <root>/Tests; empty when the pupil's test is no longer loaded
    MarkScale scale;
    QString receivedFile; // full path of the received .rst
    int lockWaitMs = results::kLockWaitMs;
};

struct IntakeOutcome
{
    bool filed = false; // the entry is in the record with everything the received file held
    int entry = 0;      // the entry's number, 0 when none was written
    QString mark;       // ball<entry>, empty when none was written
    QString keptAt;     // where an unfiled result was moved, empty otherwise
    QStringList logLines;
    QString error; // empty when filed
};

// The topic of a test file name: no folder, "&&" -> "->", ".tst" removed, then from the first "(" as
// many characters removed as the 1-based position of the first ")" counts.
QString topicText(const QString &testFileName);

// Files the result in the store's order: class folder, date list, record entry, true/ball, block, and
// deletes the received file. A result that is not filed whole is never deleted: it is moved into
// <root>/Unfiled (a numbered name when taken), and the outcome says why and where.
// A first line that is no percentage from 0 to 100 is filed as true<n> as it stands, without ball<n>
// and block; result lines that would open a section of the record are not appended. Either way the
// received file is kept in Unfiled.
IntakeOutcome fileResult(const IntakeRequest &request);

// Moves the file into <root>/Unfiled and returns its new path. Throws UserError when it cannot.
QString keepUnfiled(const QString &root, const QString &file);

} // namespace server
