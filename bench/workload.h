// What every simulated pupil downloads and uploads: one test of 20 questions with 30 resources, the
// pupils' names and their result files, written into a root the headless server can load.
#pragma once

#include "shared/wire.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

namespace bench {

struct Workload
{
    static constexpr int kQuestions = 20;
    static constexpr int kResources = 30;
    static constexpr qsizetype kResourceSize = 100 * 1024;

    QString stem;    // the library path given to --load
    QString variant; // what pupils register for
    QString klass;   // where their records are filed
    // The test file first, then the resources in the order the server lists them.
    QList<wire::File> files;
    QHash<QString, QByteArray> bytesByName;
    wire::TestHeader header; // what the server sends after the last file

    QString firstName(int pupil) const;
    QString surname(int pupil) const;
    QString resultName(int pupil) const; // "<surname> <first>.rst"
    QString recordName(int pupil) const; // "<first> <surname>.ppl"
    QByteArray resultBytes() const;      // every answer right: 100 %
};

// Writes the test, its resource folder and an empty Pupils/ into the root and reads the files back
// as a server sees them. Throws UserError when something cannot be written.
Workload writeWorkload(const QString &root);

} // namespace bench
