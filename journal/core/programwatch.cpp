#include "journal/core/programwatch.h"

#include "shared/config.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTemporaryFile>
#include <QTimer>

#include <memory>

namespace journal {
namespace {

constexpr int kStartWaitMs = 10000;
// Enough of the program's output to say what it disliked.
constexpr qint64 kOutputShown = 400;

} // namespace

ProgramWatch::ProgramWatch(QObject *parent) : QObject(parent) {}

qint64 ProgramWatch::start(const OpenCommand &command, const QString &file)
{
    // No parent: a QProcess destroyed while its program runs would kill it, and the teacher's
    // word processor must outlive the journal. It deletes itself once the program has ended.
    auto *process = new QProcess;
    process->setProgram(command.program);
    process->setArguments(command.arguments);
    process->setProcessEnvironment(m_environment);
    process->setStandardInputFile(QProcess::nullDevice());
    // The output goes to a file rather than a pipe, which nobody would read once the watch is over.
    auto *output = new QTemporaryFile(process);
    if (output->open()) {
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->setStandardOutputFile(output->fileName());
        output->close();
    } else {
        delete output;
        output = nullptr;
        process->setStandardOutputFile(QProcess::nullDevice());
    }
    auto watching = std::make_shared<bool>(true);
    QPointer<ProgramWatch> self(this);
    QObject::connect(process, &QProcess::finished, process,
                     [process, output, watching, self, file](int exitCode, QProcess::ExitStatus status) {
                         const bool failure = status == QProcess::CrashExit || exitCode != 0;
                         if (*watching && failure && self) {
                             QString said;
                             if (output) {
                                 QFile read(output->fileName());
                                 if (read.open(QIODevice::ReadOnly))
                                     said = QString::fromLocal8Bit(read.read(kOutputShown)).trimmed();
                             }
                             emit self->failed(file, said);
                         }
                         process->deleteLater();
                     });
    process->start();
    if (!process->waitForStarted(kStartWaitMs)) {
        process->kill();
        process->waitForFinished(kStartWaitMs);
        delete process;
        return 0;
    }
    QTimer::singleShot(m_watchMs, process, [watching, output] {
        *watching = false;
        // The program keeps writing into the file it opened; the name is not needed any more.
        if (output)
            QFile::remove(output->fileName());
    });
    return process->processId();
}

bool openReport(const QString &root, const QString &file, ReportFormat format, ProgramWatch &watch)
{
    const QString pathWord = config::RootConfig(root).wordProcessorPath();
    const QString absolute = QFileInfo(file).absoluteFilePath();
    const OpenCommand command =
        format == ReportFormat::Odt ? wordProcessorCommand(pathWord, absolute) : spreadsheetCommand(pathWord, absolute);
    if (command.program.isEmpty())
        return openWithDesktop(file);
    return watch.start(command, absolute) != 0;
}

} // namespace journal
