// Tests in the library: the links of a test re-pointed to its resource folder, the folder's files
// copied along, the names a test may take, and saving a test under a name with its pictures.
#pragma once

#include "editor/core/testeditor.h"

#include "shared/testfile.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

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

// Copies the files of each folder of `from` (full paths; a missing one, or one met before, is passed
// over, as is the target itself) into target, whose links are folder (relative) + "/" + name, and makes
// the test's links follow a file that got another name there. Returns what could not be copied.
QStringList copyPictures(TTest &test, const QStringList &from, const QString &target, const QString &folder);

// Empty when name and variant make a test the programs can find again; else why not.
QString checkTestName(const QString &name, const QString &variant);
// Empty when name can be a category of the library (a part of every test's file name below it, and a
// line of the index); else why not.
QString checkCategoryName(const QString &name);
// The stem of a test saved with the node of library path `selected` chosen: beside it when it is a
// test, inside it when it is a category.
QString targetStem(const QString &selected, bool selectedIsTest, const QString &name, const QString &variant);

// The library of tests.lst without a window: a tree of categories and tests, each node found by its
// rows from the top. It is read whole, changed here and written back whole.
class Library
{
public:
    using Address = QList<int>; // the row at each level, from the top

    Library(const QString &indexPath, const QString &testsFolder);

    // Reads the index. A missing index is an empty library. An unreadable one is an empty library
    // that is never written, so that no test is dropped from it by writing back what could be read:
    // UserError says why.
    void load();
    bool unreadable() const { return m_unreadable; }
    const QString &indexPath() const { return m_indexPath; }
    // Writes the tree back to the index, categories without tests included; nothing for an unreadable
    // index. Throws UserError when it cannot be written.
    void write() const;

    const QList<testfile::LibraryNode> &nodes() const { return m_nodes; }
    const testfile::LibraryNode *node(const Address &address) const;
    // A node as the teacher sees it: a test without ".tst".
    static QString shownText(const testfile::LibraryNode &node);
    // The texts shown from the top joined by "&&": a test's stem, a category's path.
    QString pathOf(const Address &address) const;
    bool isTest(const Address &address) const;
    // The first category of that path.
    std::optional<Address> category(const QString &path) const;

    // Puts a node as child `row` of parent (the top for an empty address; -1 for the last place);
    // a test's text is its stem's last part and gets ".tst". Returns its address.
    Address insert(const Address &parent, int row, const QString &text, bool test);
    // Removes the node with all below it; a test's file and resource folder are deleted with it.
    // Throws UserError with nothing changed when a test's file would lie outside the tests folder;
    // returns what could not be deleted.
    QStringList remove(const Address &address);

    // The category path given, its missing categories made (as deep as its names can be categories).
    // Returns the deepest, or nothing; what was made is remembered until dropAdded or keepAdded.
    std::optional<Address> placeIn(const QStringList &categories);
    // The categories placeIn made go again, unless something went into them.
    void dropAdded();
    void keepAdded() { m_added.clear(); }

private:
    QList<testfile::LibraryNode> *children(const Address &parent);

    QString m_indexPath;
    QString m_testsFolder;
    QList<testfile::LibraryNode> m_nodes;
    bool m_unreadable = false;
    QStringList m_added; // paths of the categories placeIn made
};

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
