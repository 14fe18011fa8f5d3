// Starting the teacher's word processor or spreadsheet on a report, and telling the teacher when the
// program gives up at once (an option it does not take, a file it cannot open).
#pragma once

#include "journal/core/report.h"

#include <QObject>
#include <QProcessEnvironment>
#include <QString>

namespace journal {

class ProgramWatch : public QObject
{
    Q_OBJECT
public:
    // How long a started program is watched; one ending with an error later is the teacher's business.
    static constexpr int kDefaultWatchMs = 5000;

    explicit ProgramWatch(QObject *parent = nullptr);

    void setWatchTime(int ms) { m_watchMs = ms; }
    // The started programs' environment (tests give LibreOffice a profile of its own).
    void setEnvironment(const QProcessEnvironment &environment) { m_environment = environment; }

    // Starts the command's program on `file`; its process id, or 0 when it could not be started.
    // A program still running when the journal ends is left running.
    qint64 start(const OpenCommand &command, const QString &file);

signals:
    // The program ended with an error (or crashed) within the watch time; output: the start of what it
    // printed, for the message.
    void failed(const QString &file, const QString &output);

private:
    int m_watchMs = kDefaultWatchMs;
    QProcessEnvironment m_environment = QProcessEnvironment::systemEnvironment();
};

// Opens a saved report: the text in the word processor of the root's [PO] PathWord, the workbook in the
// same office suite when that is LibreOffice; otherwise (or with no PathWord) the desktop's default
// program. False when nothing could be started; an early error comes later through the watch.
bool openReport(const QString &root, const QString &file, ReportFormat format, ProgramWatch &watch);

} // namespace journal
