// The journal without a window: "--report FILE --class CLASS --date DATE --topic TOPIC [--analysis]"
// writes the report of one topic, its rows as the pupil list shows them, in the format of FILE's
// extension, with the analysis as a second page (sheet) when asked; "--gradebook FILE [--class CLASS]"
// writes the gradebook of the class, or of every class: a .xlsx with a sheet per class, or CSV, one
// file per class beside FILE ("<FILE's name> <class>.csv") when no class is named.
#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

namespace journal {

// Exit codes of runCommandLine.
enum CommandLineExit : int {
    kExitOk = 0,
    kExitUsage = 2,      // an unknown or repeated option, a missing option or value, options of the two
                         // modes mixed, FILE not .odt/.xlsx/.pdf (report) or .xlsx/.csv (gradebook)
    kExitNotFound = 3,   // no such class in the store, date in its date.lst, or topic on that date; no class at all
    kExitNotWritten = 4, // the file could not be written (nothing of an earlier file is lost)
};

// The arguments ask for a command-line run. Arguments as QCoreApplication::arguments() gives them:
// the program first.
bool isCommandLine(const QStringList &arguments);

// A command-line run draws nothing but needs fonts for the PDF: call before creating its
// QGuiApplication. Picks Qt's offscreen platform unless QT_QPA_PLATFORM names one.
void useOffscreenPlatformUnlessSet();

// Runs the command line against the store of root: the written file's path on out, errors on err.
// Texts come from the current language, as lang:: is set up for the window. Needs a QGuiApplication
// for .pdf and for --analysis (its charts); the rest needs only a QCoreApplication.
int runCommandLine(const QStringList &arguments, const QString &root, QTextStream &out, QTextStream &err);

} // namespace journal
