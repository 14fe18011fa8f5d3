// Load benchmark: many pupils at once against the headless server, then the same pupils against the
// cheapest possible sender, timed side by side in one run; also the server's peak memory and whether
// every result was filed.
#include "baseline.h"
#include "crowd.h"
#include "serverprocess.h"
#include "workload.h"

#include "shared/config.h"
#include "shared/textfile.h"
#include "shared/usererror.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <functional>
#include <optional>

namespace {

using bench::peakMiB;
using bench::RunError;
using bench::ServerProcess;
using bench::waitUntil;
using bench::Workload;

// The verdict's aims: a server/baseline ratio of at most 1.15, as printed to two decimals, and a
// peak memory below 150 MiB.
constexpr double kAimRatio = 1.15;
constexpr double kAimPeakMiB = 150;

// Settings for the whole run; parseOptions fills them and every round shares them.
struct Options
{
    int pupils = 100;
    QString tavolt = QStringLiteral(TAVOLT_PATH);
    int rounds = 3;
    int timeoutSeconds = 300;
    // Serving slots of the server; the baseline sender is built with the same number, so both
    // serve alike.
    int slotCount = config::RootConfig::kDefaultServingSlots;
};

// Flushes each line, so progress shows while later rounds run, even through a pipe.
void print(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Takes option and value pairs from index 1 on; values must be whole numbers, so "2.5" is refused.
// A bad command line throws UserError, which main turns into exit code 2.
Options parseOptions(const QStringList &arguments)
{
    Options o;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (i + 1 >= arguments.size())
            throw UserError(QStringLiteral("%1 needs a value").arg(a));
        const QString value = arguments[++i];
        bool ok = false;
        if (a == QStringLiteral("--pupils")) {
            o.pupils = value.toInt(&ok);
            if (!ok || o.pupils < 1 || o.pupils > 1000)
                throw UserError(QStringLiteral("--pupils: \"%1\" is no number from 1 to 1000").arg(value));
        } else if (a == QStringLiteral("--slots")) {
            o.slotCount = value.toInt(&ok);
            if (!ok || o.slotCount < 1 || o.slotCount > 1000)
                throw UserError(QStringLiteral("--slots: \"%1\" is no number from 1 to 1000").arg(value));
        } else if (a == QStringLiteral("--tavolt")) {
            o.tavolt = value;
        } else if (a == QStringLiteral("--rounds")) {
            o.rounds = value.toInt(&ok);
            if (!ok || o.rounds < 1 || o.rounds > 20)
                throw UserError(QStringLiteral("--rounds: \"%1\" is no number from 1 to 20").arg(value));
        } else if (a == QStringLiteral("--timeout")) {
            o.timeoutSeconds = value.toInt(&ok);
            if (!ok || o.timeoutSeconds < 1 || o.timeoutSeconds > 3600)
                throw UserError(QStringLiteral("--timeout: \"%1\" is no number of seconds from 1 to 3600").arg(value));
        } else {
            throw UserError(QStringLiteral("unknown option \"%1\"; usage: pupilsim [--pupils N] [--slots S] "
                                           "[--tavolt PATH] [--rounds R] [--timeout SECONDS]")
                                .arg(a));
        }
    }
    return o;
}

// Connections the kernel turned away because a listening socket's queue was full, counted over the
// whole machine. A burst of connects can overflow it; the refused ones retry a second later.
std::optional<qint64> listenOverflows()
{
    // Without this Linux file the count is unknown, and the round line shows "?".
    QFile netstat(QStringLiteral("/proc/net/netstat"));
    if (!netstat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> lines = netstat.readAll().split('\n');
    // The file holds pairs of lines with the same prefix: a header of field names, then a line of
    // their values. A field's value therefore sits at the header's index on the next line.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (!lines[i].startsWith("TcpExt:") || !lines[i + 1].startsWith("TcpExt:"))
            continue;
        const QList<QByteArray> names = lines[i].simplified().split(' ');
        const QList<QByteArray> values = lines[i + 1].simplified().split(' ');
        const qsizetype at = names.indexOf("ListenOverflows");
        // The first TcpExt pair decides: a missing field or a value out of range gives no count,
        // and later lines are not searched.
        if (at < 0 || at >= values.size())
            return std::nullopt;
        bool ok = false;
        const qint64 value = values[at].toLongLong(&ok);
        return ok ? std::optional<qint64>(value) : std::nullopt;
    }
    return std::nullopt;
}

QString overflowsSince(const std::optional<qint64> &before)
{
    const std::optional<qint64> now = listenOverflows();
    // The change in the machine-wide counter across one run; "?" when either reading failed.
    return before && now ? QString::number(*now - *before) : QStringLiteral("?");
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    // The first three fields of /proc/loadavg, the 1, 5 and 15-minute averages.
    return QString::fromLatin1(file.readAll().split(' ').mid(0, 3).join(' '));
}

// Sorts a copy. An even count averages the middle two, so {3, 1, 4, 2} gives 2.5. main always
// passes at least one value, because rounds is at least 1.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int countRecords(const QString &classFolder)
{
    // Counts only files ending in .ppl, not folders.
    return int(QDir(classFolder).entryList({QStringLiteral("*.ppl")}, QDir::Files).size());
}

// Every pupil has a record of their own with the result's percentage in it.
void checkRecords(const QString &classFolder, const Workload &w, int pupils)
{
    // Pupils are numbered from 1, and the workload gives each record's name. A record passes only
    // if one of its lines is exactly "true1=100".
    for (int i = 1; i <= pupils; ++i) {
        const QString path = QDir(classFolder).filePath(w.recordName(i));
        if (!QFile::exists(path))
            throw RunError{QStringLiteral("no record ") + path};
        if (!textfile::readLines(path).contains(QStringLiteral("true1=100")))
            throw RunError{QStringLiteral("the record holds no true1=100: ") + path};
    }
}

struct ServerRun
{
    double seconds = 0;
    double filedAfter = 0; // from the last "edlr&" until every record was in the store
    double peakMiB = 0;
    int records = 0;
    // Reported as the round line's "wait&" count; refusals are reported as its "waitres&" count.
    int waits = 0;
    int refusals = 0;
};

// Writes the slot count, then starts a new server on a fresh port, runs the crowd, waits for
// filing and checks every record. Any shortfall throws RunError with the server's diagnosis.
ServerRun runServer(const Options &o, const QString &root, const Workload &w, QDeadlineTimer deadline)
{
    const quint16 port = bench::freePort();
    bench::setServingSlots(root, o.slotCount);
    ServerProcess server(o.tavolt, root, w.stem, port, root + QStringLiteral("/server.log"));
    server.awaitOpen(deadline);

    const bench::CrowdOutcome crowd = bench::runCrowd(w, o.pupils, port, deadline);
    if (!crowd.ok)
        throw RunError{QStringLiteral("server run: ") + crowd.error + server.diagnosis()};

    // The server answers "edlr&" once a result is in its spool, and files it into the store when the
    // uploads pause, so the last records may still be on their way.
    const QString classFolder = QDir(root).filePath(QStringLiteral("Pupils/") + w.klass);
    // The filing wait ends 30 s from now at most, or earlier if the run's overall deadline comes
    // first.
    const QDeadlineTimer filing = std::min(deadline, QDeadlineTimer(30000));
    QElapsedTimer filingClock;
    filingClock.start();
    // Stops once all records are counted or the server has exited. The result of this wait is not
    // checked; the record count below decides.
    waitUntil([&] { return countRecords(classFolder) >= o.pupils || !server.running(); }, filing);

    ServerRun run;
    run.filedAfter = double(filingClock.nsecsElapsed()) / 1e9;
    run.seconds = double(crowd.elapsedNs) / 1e9;
    run.waits = crowd.waits;
    run.refusals = crowd.refusals;
    // Read before stop(): VmHWM is the kernel's peak resident size of a process, readable only
    // while that process exists.
    const std::optional<double> peak = peakMiB(server.pid());
    if (!peak)
        throw RunError{QStringLiteral("cannot read VmHWM of the server (pid %1)").arg(server.pid())};
    run.peakMiB = *peak;
    server.stop();
    // Counted after stop(), so records filed while the server shuts down still count.
    run.records = countRecords(classFolder);
    // Only an exact count passes, so every round that returns has filed all its records.
    if (run.records != o.pupils)
        throw RunError{
            QStringLiteral("%1 records filed for %2 pupils in %3").arg(run.records).arg(o.pupils).arg(classFolder) +
            server.diagnosis()};
    checkRecords(classFolder, w, o.pupils);
    return run;
}

bench::CrowdOutcome runBaseline(const Options &o, const Workload &w, QDeadlineTimer deadline)
{
    bench::Baseline baseline(w, o.slotCount);
    if (baseline.port() == 0)
        throw RunError{QStringLiteral("the baseline sender cannot listen on 127.0.0.1")};
    const bench::CrowdOutcome crowd = bench::runCrowd(w, o.pupils, baseline.port(), deadline);
    if (!crowd.ok)
        throw RunError{QStringLiteral("baseline run: ") + crowd.error};
    // A single undecodable message fails the run.
    if (baseline.undecodable() != 0)
        throw RunError{QStringLiteral("the baseline sender could not decode %1 messages").arg(baseline.undecodable())};
    return crowd;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Options options;
    try {
        options = parseOptions(QCoreApplication::arguments());
    } catch (const UserError &e) {
        std::fprintf(stderr, "pupilsim: %s\n", e.what());
        return 2;
    }

    try {
        // One deadline for the whole program, shared by every run of every round.
        const QDeadlineTimer deadline(std::chrono::seconds(options.timeoutSeconds));
        QTemporaryDir root;
        if (!root.isValid())
            throw RunError{QStringLiteral("no temporary folder: ") + root.errorString()};
        const Workload w = bench::writeWorkload(root.path());
        // The folder that runServer fills and counts; it is cleared before every round.
        const QString classFolder = QDir(root.path()).filePath(QStringLiteral("Pupils/") + w.klass);

        // Other work on the machine (and its disk) shows in the times: say how busy it was.
        print(QStringLiteral("machine load average at start: ") + loadAverage());

        // Rounds alternate the two, so a disturbance of the machine falls on both alike; the medians
        // are compared.
        QList<double> serverSeconds, baselineSeconds;
        double peak = 0;
        int records = options.pupils;
        for (int round = 1; round <= options.rounds; ++round) {
            // Records left from the previous round would be counted again; an absent folder needs
            // no clearing.
            if (QFileInfo::exists(classFolder) && !QDir(classFolder).removeRecursively())
                throw RunError{QStringLiteral("cannot clear ") + classFolder};
            // Overflows are read around each run separately, so each figure belongs to one sender,
            // although the counter covers the whole machine.
            const std::optional<qint64> beforeServer = listenOverflows();
            const ServerRun server = runServer(options, root.path(), w, deadline);
            const QString serverOverflows = overflowsSince(beforeServer);
            const std::optional<qint64> beforeBaseline = listenOverflows();
            const bench::CrowdOutcome baselineCrowd = runBaseline(options, w, deadline);
            const double baseline = double(baselineCrowd.elapsedNs) / 1e9;
            const QString baselineOverflows = overflowsSince(beforeBaseline);
            print(QStringLiteral("round %1: server %2 s, baseline %3 s, listen queue overflows %4 / %5, "
                                 "\"wait&\" %6 / %7, \"waitres&\" %8, all filed %9 s after the last \"edlr&\"")
                      .arg(round)
                      .arg(server.seconds, 0, 'f', 3)
                      .arg(baseline, 0, 'f', 3)
                      .arg(serverOverflows, baselineOverflows)
                      .arg(server.waits)
                      .arg(baselineCrowd.waits)
                      .arg(server.refusals)
                      .arg(server.filedAfter, 0, 'f', 2));
            serverSeconds.append(server.seconds);
            baselineSeconds.append(baseline);
            peak = std::max(peak, server.peakMiB);
            // runServer throws unless every record was filed, so this stays at options.pupils
            // whenever the summary is reached.
            records = std::min(records, server.records);
        }
        const double serverMedian = median(serverSeconds);
        const double baselineMedian = median(baselineSeconds);
        // The aims are judged on the ratio as printed.
        const double ratio = std::round(serverMedian / baselineMedian * 100) / 100;

        print(QStringLiteral("pupils: %1, served at once: %2").arg(options.pupils).arg(options.slotCount));
        print(QStringLiteral("server seconds: %1").arg(serverMedian, 0, 'f', 3));
        print(QStringLiteral("baseline seconds: %1").arg(baselineMedian, 0, 'f', 3));
        print(QStringLiteral("ratio server/baseline: %1").arg(ratio, 0, 'f', 2));
        print(QStringLiteral("server peak memory MiB: %1").arg(peak, 0, 'f', 1));
        print(QStringLiteral("records filed: %1").arg(records));
        QStringList missed;
        if (ratio > kAimRatio)
            missed.append(QStringLiteral("ratio %1 > %2").arg(ratio, 0, 'f', 2).arg(kAimRatio));
        if (peak >= kAimPeakMiB)
            missed.append(QStringLiteral("peak %1 MiB >= %2 MiB").arg(peak, 0, 'f', 1).arg(kAimPeakMiB));
        print(missed.isEmpty()
                  ? QStringLiteral("verdict: aims met (ratio <= %1, peak < %2 MiB)").arg(kAimRatio).arg(kAimPeakMiB)
                  : QStringLiteral("verdict: aims missed: ") + missed.join(QStringLiteral("; ")));
        // Exit 0 whether the aims were met or missed; only a failed run returns 1.
        return 0;
    } catch (const RunError &e) {
        std::fprintf(stderr, "pupilsim: FAILED: %s\n", e.message.toUtf8().constData());
    } catch (const UserError &e) {
        std::fprintf(stderr, "pupilsim: FAILED: %s\n", e.what());
    }
    return 1;
}
