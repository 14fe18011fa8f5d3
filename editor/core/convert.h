// Tests and question banks converted into each other by the kinds of their files: the editor's import
// and export of banks, and the command line "Quirnel --convert IN OUT".
#pragma once

#include "editor/core/questionbank.h"

#include <QString>
#include <QStringList>

class QTextStream;

namespace editor {

enum class FileKind { Test, MoodleXml, Gift, Unknown };

// By the extension, letter case aside: .tst, .xml, .gift or .txt (GIFT).
FileKind fileKindOf(const QString &path);

struct BankImport
{
    TTest test;           // the questions, linking their pictures in the resource folder
    qint32 counter = 0;   // the resource counter after the pictures got their names
    QStringList category; // the library place the bank names
    QStringList report;   // what came over and what did not, for the teacher
};

// Reads a bank file (Moodle XML or GIFT, at most kMaxBankBytes) into a test whose pictures go into
// testsFolder/folderName. Throws UserError when the file cannot be read or holds no question a test
// can hold; pictures written by then stay in the folder, the editor's test is not touched.
BankImport importBank(const QString &path, const QString &testsFolder, const QString &folderName, qint32 counter);

// Writes the test as a bank file (.xml or .gift, by the path's extension), its pictures taken from
// resourceFolder, all its questions in the library place given. Returns the report for the teacher;
// throws UserError when the test cannot be read or the file written.
QStringList exportTest(const TTest &test, const QString &resourceFolder, const QStringList &category,
                       const QString &path);

// Converts the file in into the file out by their kinds; a test written gets its pictures in the
// resource folder beside it. Returns the report; throws UserError.
QStringList convertFile(const QString &in, const QString &out);

// "--convert IN OUT" without the option: 0 when converted (the report on out), 1 when the conversion
// failed, 2 for arguments that name no conversion (the reason on err).
int runConvert(const QStringList &arguments, QTextStream &out, QTextStream &err);

} // namespace editor
