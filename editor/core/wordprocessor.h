// Writing a question in the word processor: the page handed over in Tests/tmp.htm with its pictures
// in Tests/tmp.files, the processor started as a program of its own, and the saved page taken back
// with its pictures into the test's resource folder.
#pragma once

#include "shared/ttest.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace editor {

// The page of a new question: what the processor opens.
QStringList emptyProcessorPage();

struct Relinked
{
    QStringList lines;
    QList<QPair<QString, QString>> names; // each linked file: its old name, its name now
    qint32 counter = 0;
};

// Points the resource links of the lines into folder (relative to the tests folder). A name already
// taken there becomes "f" + counter + the name from its first "." on. Web links stay.
Relinked RelinkForEditing(const QStringList &lines, const QString &testsFolder, const QString &folder, qint32 counter);

// How the processor is started: the program and its arguments, never a command line for a shell.
// LibreOffice gets a profile of its own, so it runs as a process of its own that ends when the
// teacher closes the page, even while another LibreOffice is open.
struct ProcessorCommand
{
    QString program;
    QStringList arguments;
};
ProcessorCommand processorCommand(const QString &pathWord, const QString &page, const QString &profileFolder);

// The files of a question being edited in the processor.
class ProcessorSession
{
public:
    ProcessorSession(const QString &testsFolder, const QString &resourceFolder);

    QString page() const;          // <tests>/tmp.htm
    QString pictureFolder() const; // <tests>/tmp.files

    // A new question: the empty page written, the picture folder made. Throws UserError.
    void startNew();
    // An existing page: its pictures moved out of the resource folder into the picture folder, the
    // page written with its links pointing there. Throws UserError.
    void startEditing(const QStringList &lines, qint32 counter);
    // The processor did not run: the pictures go back where they were.
    void giveBack();
    // The page as the processor saved it, its pictures (wherever the links point) copied into the
    // resource folder and the links re-pointed there. Throws UserError when the page cannot be read.
    struct Result
    {
        QStringList lines;
        qint32 counter = 0;
        QStringList missing;
    };
    Result takeBack(qint32 counter);
    // Removes the page and the picture folder.
    void finish();

private:
    QString m_tests;
    QString m_resourceFolder;
    QList<QPair<QString, QString>> m_moved; // resource folder name -> picture folder name
};

} // namespace editor
