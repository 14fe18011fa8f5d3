// Link benchmark: a class takes its test through a shaping relay that stands for a classroom's Wi-Fi
// (a round trip of delay, one downlink rate shared by all), against the link's physical limit: all
// bytes carried divided by the rate. Each run prints, side by side, the whole class and the others
// beside one slow pupil on a link of its own who registered first, for the server with each number of
// serving slots asked for and for a minimal sender that serves everybody at once.
#include "baseline.h"
#include "crowd.h"
#include "relay.h"
#include "serverprocess.h"
#include "workload.h"

#include "shared/usererror.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

using namespace bench;

// Settings for one whole run; parseOptions fills them and main hands them unchanged to every pass
// of every round.
struct Options
{
    int pupils = 30;
    // Slot counts tried in order, one server line per count per round; --slots replaces this whole
    // list.
    QList<int> slotCounts{1, 8};
    LinkShape shape;
    int rounds = 1;
    QString tavolt = QStringLiteral(TAVOLT_PATH);
    // One budget for the whole program: main starts a single deadline from it, and every pass of
    // every round shares that deadline.
    int timeoutSeconds = 600;
};

// Flushes after each line, so results appear while later rounds still run, even through a pipe.
void print(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Reads option and value pairs from index 1 on, skipping the program name; a repeated option keeps
// its last value. Any error is a UserError, which main turns into exit code 2.
Options parseOptions(const QStringList &arguments)
{
    Options o;
    const QString usage = QStringLiteral("usage: linkbench [--pupils N] [--slots S,S,...] [--rtt MS] [--rate MBIT] "
                                         "[--slow MBIT] [--rounds R] [--tavolt PATH] [--timeout SECONDS]");
    // Accepts only a number from min to max inclusive; integer options truncate, so --pupils 2.9
    // gives 2 pupils.
    const auto number = [](const QString &option, const QString &text, double min, double max) {
        bool ok = false;
        const double n = text.toDouble(&ok);
        if (!ok || n < min || n > max)
            throw UserError(
                QStringLiteral("%1: \"%2\" is no number from %3 to %4").arg(option, text).arg(min).arg(max));
        return n;
    };
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        // Every option takes a value, so an option given last with nothing after it stops the
        // parse here.
        if (i + 1 >= arguments.size())
            throw UserError(QStringLiteral("%1 needs a value; ").arg(a) + usage);
        const QString value = arguments[++i];
        // The round trip is kept halved, in whole milliseconds: --rtt 25 keeps 12 each way, and
        // the heading then prints 24.
        if (a == QStringLiteral("--pupils"))
            o.pupils = int(number(a, value, 2, 200));
        else if (a == QStringLiteral("--slots")) {
            o.slotCounts.clear();
            // Each comma-separated part is checked alone: "1,8,16" gives three server runs, and
            // "1,,8" fails on its empty part.
            for (const QString &part : value.split(u','))
                o.slotCounts.append(int(number(a, part, 1, 1000)));
        } else if (a == QStringLiteral("--rtt"))
            o.shape.oneWayDelayMs = int(number(a, value, 0, 1000)) / 2;
        else if (a == QStringLiteral("--rate"))
            o.shape.sharedMbit = number(a, value, 0.1, 1000);
        else if (a == QStringLiteral("--slow"))
            o.shape.slowMbit = number(a, value, 0.1, 1000);
        else if (a == QStringLiteral("--rounds"))
            o.rounds = int(number(a, value, 1, 20));
        else if (a == QStringLiteral("--tavolt"))
            o.tavolt = value;
        else if (a == QStringLiteral("--timeout"))
            o.timeoutSeconds = int(number(a, value, 1, 3600));
        else
            throw UserError(QStringLiteral("unknown option \"%1\"; ").arg(a) + usage);
    }
    return o;
}

// The two ratios of one sender, plus the figures of both passes in the order they ran.
struct Ratios
{
    double whole = 0;  // the whole class on the shared link
    double others = 0; // the others beside the slow pupil
    QString detail;
};

// Every pupil counted has the test; the time is the last of them, the limit their bytes over the rate.
double ratio(const CrowdOutcome &crowd, qint64 bytes, double mbit, bool skipFirst, QString &detail)
{
    // The latest moment any counted pupil had the test; skipFirst leaves out index 0, the slow
    // pupil, so its own link does not set the time.
    qint64 last = 0;
    for (qsizetype i = skipFirst ? 1 : 0; i < crowd.testAtNs.size(); ++i)
        last = std::max(last, crowd.testAtNs[i]);
    // The best time the link allows: 30,000,000 bytes at 20 Mbit/s is 240,000,000 bits /
    // 20,000,000 = 12 s, and a last arrival at 15 s then gives 1.25.
    const double limit = double(bytes) * 8 / (mbit * 1e6);
    const double seconds = double(last) / 1e9;
    detail += QStringLiteral("%1 MB, limit %2 s, have their test %3 s; ")
                  .arg(double(bytes) / 1e6, 0, 'f', 1)
                  .arg(limit, 0, 'f', 1)
                  .arg(seconds, 0, 'f', 1);
    return seconds / limit;
}

// One pass through the relay to a sender on the port; the slow pupil first when asked.
double pass(const Options &o, const Workload &w, quint16 senderPort, bool slowFirst, QString &detail,
            QDeadlineTimer deadline)
{
    // A copy with only firstIsSlow changed, so the parsed options stay as they are for later
    // passes.
    LinkShape shape = o.shape;
    shape.firstIsSlow = slowFirst;
    Relay relay(senderPort, shape);
    if (relay.port() == 0)
        throw RunError{QStringLiteral("the relay cannot listen on 127.0.0.1")};
    CrowdOptions crowdOptions;
    // Only the slow-first pass sets firstAheadMs; the whole-class pass runs with 0.
    crowdOptions.firstAheadMs = slowFirst ? 200 : 0;
    const CrowdOutcome crowd = runCrowd(w, o.pupils, relay.port(), deadline, crowdOptions);
    if (!crowd.ok)
        throw RunError{crowd.error};
    // Read after the crowd has finished. The slow-first pass uses only the others' shared bytes,
    // to match times that skip the first pupil.
    const RelayCount count = relay.count();
    return slowFirst ? ratio(crowd, count.sharedOthers, o.shape.sharedMbit, true, detail)
                     : ratio(crowd, count.shared, o.shape.sharedMbit, false, detail);
}

// Whole-class pass, then slow-first pass, each against its own newly started server on a fresh
// port, so the second pass begins with an empty class folder.
Ratios runServer(const Options &o, const QString &root, const Workload &w, int slotCount, QDeadlineTimer deadline)
{
    Ratios r;
    for (const bool slowFirst : {false, true}) {
        const QString classFolder = QDir(root).filePath(QStringLiteral("Pupils"));
        // removeRecursively also succeeds when the folder is absent, so the first pass gets past
        // this check; an empty Pupils folder is then made again.
        if (!QDir(classFolder).removeRecursively() || !QDir(root).mkpath(QStringLiteral("Pupils")))
            throw RunError{QStringLiteral("cannot clear ") + classFolder};
        setServingSlots(root, slotCount);
        const quint16 port = freePort();
        ServerProcess server(o.tavolt, root, w.stem, port, root + QStringLiteral("/server.log"));
        server.awaitOpen(deadline);
        try {
            (slowFirst ? r.others : r.whole) = pass(o, w, port, slowFirst, r.detail, deadline);
        } catch (const RunError &e) {
            // Adds the slot count and the server's diagnosis, so the message names the run that
            // failed.
            throw RunError{QStringLiteral("server, %1 slots: ").arg(slotCount) + e.message + server.diagnosis()};
        }
        server.stop();
    }
    return r;
}

// The same two passes as runServer, each against a new minimal sender built for o.pupils pupils.
Ratios runBaseline(const Options &o, const Workload &w, QDeadlineTimer deadline)
{
    Ratios r;
    for (const bool slowFirst : {false, true}) {
        Baseline baseline(w, o.pupils);
        if (baseline.port() == 0)
            throw RunError{QStringLiteral("the minimal sender cannot listen on 127.0.0.1")};
        (slowFirst ? r.others : r.whole) = pass(o, w, baseline.port(), slowFirst, r.detail, deadline);
    }
    return r;
}

// chopped(2) drops the "; " that ends the last segment of detail.
QString line(const QString &who, const Ratios &r)
{
    return QStringLiteral("%1 whole class %2, the %3 beside the slow pupil %4   (%5)")
        .arg(who)
        .arg(r.whole, 0, 'f', 2)
        .arg(QStringLiteral("others"))
        .arg(r.others, 0, 'f', 2)
        .arg(r.detail.chopped(2));
}

} // namespace

// Exit codes: 2 for a bad command line, 1 for a failed run, 0 once every round has printed.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Options options;
    try {
        options = parseOptions(QCoreApplication::arguments());
    } catch (const UserError &e) {
        std::fprintf(stderr, "linkbench: %s\n", e.what());
        return 2;
    }
    try {
        const QDeadlineTimer deadline(std::chrono::seconds(options.timeoutSeconds));
        // Holds the workload and the server's files; it is removed when this block is left.
        QTemporaryDir root;
        if (!root.isValid())
            throw RunError{QStringLiteral("no temporary folder: ") + root.errorString()};
        const Workload w = writeWorkload(root.path());
        print(QStringLiteral("link: round trip %1 ms, shared downlink %2 Mbit/s, slow pupil %3 Mbit/s; %4 pupils; "
                             "ratio = time until the last has the test / (bytes / rate)")
                  .arg(options.shape.oneWayDelayMs * 2)
                  .arg(options.shape.sharedMbit)
                  .arg(options.shape.slowMbit)
                  .arg(options.pupils));
        // Each round prints the minimal sender first, then one line per slot count in the order
        // given.
        for (int round = 1; round <= options.rounds; ++round) {
            print(QStringLiteral("round %1").arg(round));
            print(line(QStringLiteral("  all at once (minimal sender):"), runBaseline(options, w, deadline)));
            for (const int slotCount : options.slotCounts)
                print(line(QStringLiteral("  server, %1 slots:").arg(slotCount, 3),
                           runServer(options, root.path(), w, slotCount, deadline)));
        }
        return 0;
    } catch (const RunError &e) {
        std::fprintf(stderr, "linkbench: FAILED: %s\n", e.message.toUtf8().constData());
    } catch (const UserError &e) {
        std::fprintf(stderr, "linkbench: FAILED: %s\n", e.what());
    }
    return 1;
}
