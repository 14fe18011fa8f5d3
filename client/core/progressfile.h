// The pupil's work while the test runs, kept in the pupil's folder after every answer so that a
// restarted program continues where it stopped: the names registered, which test, the answers given,
// the order of a dynamic test's questions and when the question on screen was first shown.
#pragma once

#include "client/core/testrun.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace client {

struct SavedProgress
{
    QString firstName;
    QString surname;
    QString klass; // upper case, as registered
    QString variant;
    QString testName;    // the test file's name as the server sent it
    QByteArray testHash; // hex SHA-256 of the test file's bytes
    QList<int> order;    // a dynamic test's questions in the order drawn; empty for a fixed order
    QList<PupilAnswer> answers;
    // Wall-clock time (ms since the epoch, UTC) at which the question after the last answer was first
    // shown: the time limit of that question keeps counting while the program is down.
    qint64 questionShownAtMs = 0;
    friend bool operator==(const SavedProgress &, const SavedProgress &) = default;
};

namespace progressfile {

// <folder>/<surname> <first name>.<key>.progress, the key made from the exact names, class and
// variant, so two pupils whose names reduce to the same file name never share a file.
QString pathFor(const QString &folder, const QString &firstName, const QString &surname, const QString &klass,
                const QString &variant);

// Replaces the file atomically and durably. Throws UserError when it cannot.
void write(const QString &path, const SavedProgress &progress);

// The progress a file holds; nullopt (and the reason in *why) for a file that is no whole progress
// file: torn, garbage, another version, or kept under a name that is not its pupil's.
std::optional<SavedProgress> read(const QString &path, QString *why = nullptr);

// The progress files in the folder, newest first.
QStringList find(const QString &folder);

} // namespace progressfile
} // namespace client
