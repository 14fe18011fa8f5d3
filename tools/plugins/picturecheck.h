// The check behind the plug-in "Проверка рисунков теста": the pictures the question texts of a test
// show against the files of its resource folder, with no window needed.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace picturecheck {

struct MissingPicture
{
    int question; // its number, from 1
    QString link; // the link's value as written
    friend bool operator==(const MissingPicture &, const MissingPicture &) = default;
};

struct Report
{
    QString testFile;
    int questions = 0; // cntV of <Conf>
    int choice = 0;    // questions of each kind
    int matching = 0;
    int typed = 0;
    QList<int> unknownKind; // numbers of the questions of no kind the editor knows
    int pictures = 0;       // picture links checked
    QList<MissingPicture> missing;
    QStringList unlinked; // files of the resource folder that no link names, by name
};

// Checks the test file. A picture link is a src or background form whose value is no address of its
// own; its picture is there when the resource folder holds a file of the name the link ends with, the
// rule by which the editor keeps a test's files when it saves it. Throws UserError when the file
// cannot be read.
Report check(const QString &testFile);

// The report as the teacher reads it.
QString describe(const Report &report);

} // namespace picturecheck
