// Tests in the library: the links of a test re-pointed to its resource folder, the folder's files
// copied along, the names a test may take, and saving a test under a name with its pictures.
#pragma once

#include "testeditor.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace editor {

// A link value that is an address of its own (a web page, mail, an anchor of the page), not a file of
// the test.
bool isAddress(const QString &value);

// The file a resource link names: "/" and "\" both separate folders, "%20" is a blank, the last part
// is the name.
QString linkedFileName(QString value);

// Re-points every resource link of the test to newFolder + "/" + its file name, both folders named
// relative to the tests folder ("temp.files", "<stem>.files"). Web links and values without a
// closing quote stay. With purge, the files of the old folder that no link names are deleted.
// Returns the files that could not be deleted.
QStringList repointLinks(TTest &test, const QString &testsFolder, const QString &oldFolder, const QString &newFolder,
                         bool purge);

struct FolderCopy
{
    QHash<QString, QString> renamed; // a file whose name was taken in the target: old name -> new name
    QStringList failed;              // files (or the folder) that could not be read or copied
};

// Copies the files of `from` into `to` (made when missing). A name already taken there keeps its file;
// the copy gets a name of its own ("pic (2).gif").
FolderCopy copyFolderFiles(const QString &from, const QString &to);
// Links into folder (relative to the tests folder) that name a renamed file follow it.
void followRenames(TTest &test, const QString &folder, const QHash<QString, QString> &renamed);

// Empty when name and variant make a test the programs can find again; else why not.
QString checkTestName(const QString &name, const QString &variant);
// Empty when name can be a category of the library (a part of every test's file name below it, and a
// line of the index); else why not.
QString checkCategoryName(const QString &name);
// The stem of a test saved with the node of library path `selected` chosen: beside it when it is a
// test, inside it when it is a category.
QString targetStem(const QString &selected, bool selectedIsTest, const QString &name, const QString &variant);

struct SaveState
{
    QString testsFolder;
    QString testFile;       // the test's file so far; empty for a test never saved
    QString resourceFolder; // relative to the tests folder
    QString pendingImport;  // full path of an imported test's resource folder, or empty
    qint32 resourceCounter = 0;
};

// Saves the test of the core as stem: its links re-pointed to stem.files, the pictures of its old
// folder (the pending import's, else the previous file's, else temp.files) copied there, the file
// written atomically, the question on screen loaded again. Returns what could not be copied or
// deleted; throws UserError when the file cannot be written. The state then names the new file.
QStringList saveTestAs(TestEditor &core, SaveState &state, const QString &stem);
// Saves the test of the core into its own file, unreferenced pictures of its folder removed.
QStringList saveTest(TestEditor &core, const SaveState &state);

} // namespace editor
