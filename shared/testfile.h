// Test files on disk: the .tst file, its name (categories, name, variant), its resource folder,
// the library index tests.lst, the "#"-terminated answer lists and the resource links of question texts.
#pragma once

#include "ttest.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace testfile {

// --- the file itself ---------------------------------------------------------------------------

// Reads a test file into a document. Throws UserError naming the file when it cannot be read.
TTest load(const QString &path);
// Writes the document byte-exact: CP1251, CR LF after every line including the last, no byte-order mark.
// Atomic. Throws UserError naming the file (and the character) when it cannot be written.
void save(const QString &path, const TTest &test);

// --- names -------------------------------------------------------------------------------------

struct TestName
{
    QStringList categories; // from the top down; empty for a test at the top of the library
    QString name;
    QString variant;

    friend bool operator==(const TestName &, const TestName &) = default;
};

// category 1 + "&&" + ... + "&&" + name + "(" + variant + ")"
QString makeStem(const TestName &test);
// The stem of a file name (no folder): a test file's name without its ".tst" (any letter case), any
// other file's name without its last suffix. Dots inside the name stay.
QString stemOfFileName(const QString &fileName);
// Categories are the "&&"-separated parts before the last, kept whole, parentheses and all. The
// variant is the last parenthesised group of the last part; the name is what stands before it. A
// last part without "(" is all name and no variant; a "(" never closed opens the variant.
TestName parseStem(const QString &stem);
// parseStem of the stem of a file name (a folder in front is dropped).
TestName parseFileName(const QString &fileName);
// The topic the server files a test's results under: the categories and the name joined by "->".
// A file whose categories hold no "(" keeps the topic such files have always had (the name cut at
// the first "(" of the whole name), so the records already filed stay under one topic.
QString topicOf(const QString &fileName);

QString testFileName(const QString &stem);       // stem + ".tst"
QString resourceFolderName(const QString &stem); // stem + ".files"
// The resource folder beside a test file: its path with ".tst" (in any letter case) replaced by ".files".
QString resourceFolderOf(const QString &testFilePath);
QString testsFolder(const QString &root);      // <root>/Tests
QString libraryIndexPath(const QString &root); // <root>/Quirnel/tests.lst

// --- the library index -------------------------------------------------------------------------

struct LibraryNode
{
    QString text;
    QList<LibraryNode> children;

    bool isTest() const; // the text holds ".tst"
    friend bool operator==(const LibraryNode &, const LibraryNode &) = default;
};

// The node's library path: the texts from the top joined by "&&", a test's own text without ".tst".
// For a test this is its stem.
QString libraryPath(const QStringList &textsFromTop);

// Builds the tree. Each leading TAB or space is one level; a lone 0x1A line and blank lines are skipped.
// A line more than one level deeper than the one before throws UserError "Invalid item level assignment".
QList<LibraryNode> parseLibrary(const QStringList &lines);
QStringList libraryLines(const QList<LibraryNode> &nodes);
QList<LibraryNode> readLibrary(const QString &path);
void writeLibrary(const QString &path, const QList<LibraryNode> &nodes);
// Stems of every test node, depth first.
QStringList libraryStems(const QList<LibraryNode> &nodes);

// --- answer lists ------------------------------------------------------------------------------

// Items each followed by "#"; text after the last "#" is not an item.
QStringList splitAnswerList(const QString &value);
// Throws UserError when an item holds "#" (it could not be read back).
QString joinAnswerList(const QStringList &items);

// --- resource links in question texts ----------------------------------------------------------

struct Link
{
    QString attribute;    // as written: one of the nine recognised forms
    qsizetype valueStart; // index in the line of the value's first character (after the quote)
    QString value;        // the text between the quotes
};

// Links of one line, in the order they stand: an attribute among HREF src SRC background BACKGROUND
// Href Src href Background, directly followed by =" and closed by a second quote on the same line.
QList<Link> findLinks(const QString &line);
// A link into the test's own resource folder: at least two "." and at most five characters after the second.
bool isResourceLink(const QString &value);
// True when any line holds one of the src or background forms followed by =".
bool referencesResources(const QStringList &lines);
// The editor's TEdt value: "#no#" becomes "-1" when the text refers to resources, else "0";
// any other value stands as it is.
QString resolveTEdt(const QString &value, const QStringList &questionText);

} // namespace testfile
