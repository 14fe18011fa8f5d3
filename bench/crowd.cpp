/*
 * Drives a crowd of simulated pupils against a listening sender on one QEventLoop and reports how
 * the run went. runCrowd builds one SimPupil per pupil, all sharing one Tally, starts a watchdog
 * from the deadline, connects the pupils and runs the loop until Tally quits it. Each SimPupil
 * moves through Connecting, Downloading, Uploading and Done. It registers on connect, checks every
 * file and the test header against the workload, then uploads its result and retries after each
 * refusal. Tally counts stored results and keeps only the first failure; the last stored result, a
 * failure or the watchdog each end the loop.
 */
#include "crowd.h"

#include "shared/usererror.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QSet>
#include <QTcpSocket>
#include <QTimer>

#include <memory>
#include <vector>

namespace bench {
namespace {

const QString kAddress = QStringLiteral("127.0.0.1");
constexpr int kRetryMs = 50;
// At 50 ms a retry, 5000 retries let a pupil sit through about 250 s of refusals before it fails.
constexpr int kMaxRetries = 5000;

// Shared by every pupil and by runCrowd, which owns the loop and returns the outcome.
struct Tally
{
    QEventLoop loop;
    QElapsedTimer clock;
    CrowdOutcome outcome;
    int pupils = 0;

    void stored()
    {
        ++outcome.stored;
        // The loop ends only when the count of stored results equals the count of pupils;
        // elapsedNs is taken then, measured from clock.start in runCrowd.
        if (outcome.stored == pupils) {
            outcome.elapsedNs = clock.nsecsElapsed();
            outcome.ok = true;
            loop.quit();
        }
    }
    void failed(const QString &why)
    {
        // Every failure quits the loop, but only the first message is kept.
        if (outcome.error.isEmpty())
            outcome.error = why;
        loop.quit();
    }
};

class SimPupil
{
public:
    enum class Stage { Connecting, Downloading, Uploading, Done };

    SimPupil(const Workload &w, int index, Tally &tally)
        : m_w(w), m_index(index), m_tally(tally),
          m_result(wire::fileTransfer({w.resultName(index), w.resultBytes(), kAddress}, true))
    {
        // m_socket is the context of every connection, so the handlers are disconnected when the
        // socket, a member of the pupil, is destroyed.
        QObject::connect(&m_socket, &QTcpSocket::connected, &m_socket, [this] { registerSelf(); });
        QObject::connect(&m_socket, &QTcpSocket::readyRead, &m_socket, [this] { readAvailable(); });
        QObject::connect(&m_socket, &QTcpSocket::disconnected, &m_socket, [this] {
            // A Done pupil closes the connection itself, so only a close before that is a failure.
            if (m_stage != Stage::Done)
                fail(QStringLiteral("the connection was closed"));
        });
        QObject::connect(&m_socket, &QTcpSocket::errorOccurred, &m_socket, [this] {
            if (m_stage != Stage::Done)
                fail(QStringLiteral("socket error: ") + m_socket.errorString());
        });
    }

    ~SimPupil()
    {
        // Disconnecting every signal first keeps abort from reporting a failure while the crowd is
        // torn down.
        m_socket.disconnect();
        m_socket.abort();
    }

    void start(quint16 port) { m_socket.connectToHost(QHostAddress::LocalHost, port); }
    Stage stage() const { return m_stage; }
    qsizetype filesReceived() const { return m_received.size(); }

private:
    QString who() const { return m_w.surname(m_index) + u' ' + m_w.firstName(m_index); }

    void fail(const QString &why)
    {
        // m_failed makes readAvailable drop the remaining events of the same read.
        m_failed = true;
        m_tally.failed(QStringLiteral("pupil %1 (%2): %3").arg(m_index).arg(who(), why));
    }

    void registerSelf()
    {
        // Downloading begins at connect, so wait messages received before the first file are
        // counted in this stage.
        m_stage = Stage::Downloading;
        m_socket.write(
            wire::registration({m_w.firstName(m_index), m_w.surname(m_index), m_w.variant, m_w.klass, kAddress}));
    }

    void readAvailable()
    {
        const QByteArray bytes = m_socket.readAll();
        try {
            for (const wire::Receiver::Event &event : m_receiver.feed(bytes)) {
                // After a failure the rest of the batch is not handled.
                if (m_failed)
                    return;
                if (event.kind != wire::Receiver::Event::Kind::Message)
                    return fail(QStringLiteral("undecodable bytes from the server: ") + event.reason);
                handle(*event.message);
            }
        } catch (const UserError &e) {
            fail(e.message());
        }
    }

    void handle(const wire::Message &message)
    {
        // A wait counts only before the first file, and a refusal or stored answer only while
        // uploading; any other message, in any stage, fails the pupil, reported with the message's
        // variant index.
        if (const auto *file = std::get_if<wire::File>(&message))
            takeFile(*file);
        else if (const auto *header = std::get_if<wire::TestHeader>(&message))
            answer(*header);
        else if (std::holds_alternative<wire::Wait>(message) && m_stage == Stage::Downloading && m_received.isEmpty())
            ++m_tally.outcome.waits;
        else if (std::holds_alternative<wire::UploadRefused>(message) && m_stage == Stage::Uploading)
            retryUpload();
        else if (std::holds_alternative<wire::ResultStored>(message) && m_stage == Stage::Uploading) {
            // Done is set before disconnecting, so the disconnected handler does not report a
            // failure.
            m_stage = Stage::Done;
            m_socket.disconnectFromHost();
            m_tally.stored();
        } else
            fail(QStringLiteral("unexpected message (kind %1)").arg(message.index()));
    }

    void takeFile(const wire::File &file)
    {
        // A file must come during the download, be known to the workload, arrive once, put the
        // test first and match the bytes sent; the size check gives a clearer message before the
        // full comparison.
        if (m_stage != Stage::Downloading)
            return fail(QStringLiteral("a file after the download: ") + file.name);
        const auto expected = m_w.bytesByName.constFind(file.name);
        if (expected == m_w.bytesByName.cend())
            return fail(QStringLiteral("a file nobody sent: ") + file.name);
        if (m_received.isEmpty() && file.name != m_w.files.first().name)
            return fail(QStringLiteral("the first file is not the test but ") + file.name);
        if (m_received.contains(file.name))
            return fail(QStringLiteral("the file came twice: ") + file.name);
        if (file.data.size() != expected->size())
            return fail(QStringLiteral("%1: %2 bytes instead of %3")
                            .arg(file.name)
                            .arg(file.data.size())
                            .arg(expected->size()));
        if (file.data != *expected)
            return fail(QStringLiteral("%1: the bytes differ from the file sent").arg(file.name));
        m_received.insert(file.name);
        // Each accepted file is acknowledged, and only then does the sender send the next.
        m_socket.write(wire::fileReceived(kAddress));
    }

    void answer(const wire::TestHeader &header)
    {
        if (m_stage != Stage::Downloading)
            return fail(QStringLiteral("a second test header"));
        // The header closes the download, so it must come after every file.
        if (m_received.size() != m_w.files.size())
            return fail(
                QStringLiteral("the header came after %1 of %2 files").arg(m_received.size()).arg(m_w.files.size()));
        if (header != m_w.header)
            return fail(QStringLiteral("the header is not the loaded test's: ") + header.title);
        // testAtNs is indexed from 0 while pupils count from 1.
        m_tally.outcome.testAtNs[m_index - 1] = m_tally.clock.nsecsElapsed();
        m_socket.write(wire::logLine(QStringLiteral("Тест принят! Ученик -> ") + who() + u';'));
        // The log line, the progress for every question and the upload are all written without
        // waiting, since log lines and progress get no answer.
        for (int k = 1; k <= Workload::kQuestions; ++k)
            m_socket.write(wire::progress(kAddress, k, Workload::kQuestions));
        m_stage = Stage::Uploading;
        upload();
    }

    void upload() { m_socket.write(m_result); }

    void retryUpload()
    {
        ++m_tally.outcome.refusals;
        // Each refusal counts, and past kMaxRetries the pupil fails; the retry timer belongs to
        // the socket, so it is dropped along with it.
        if (++m_retries > kMaxRetries)
            return fail(QStringLiteral("the upload was refused %1 times").arg(kMaxRetries));
        QTimer::singleShot(kRetryMs, &m_socket, [this] { upload(); });
    }

    const Workload &m_w;
    const int m_index;
    Tally &m_tally;
    const QByteArray m_result; // the upload, header and bytes, as sent every time
    QTcpSocket m_socket;
    wire::Receiver m_receiver{wire::Side::Client};
    QSet<QString> m_received;
    Stage m_stage = Stage::Connecting;
    int m_retries = 0;
    bool m_failed = false;
};

// Counts the pupils in each stage when time runs out and, among the downloaders, the most files
// any one of them holds, out of files.
QString stuckSummary(const std::vector<std::unique_ptr<SimPupil>> &pupils, qsizetype files)
{
    int connecting = 0, downloading = 0, uploading = 0, done = 0;
    qsizetype furthest = 0;
    for (const auto &p : pupils) {
        switch (p->stage()) {
        case SimPupil::Stage::Connecting:
            ++connecting;
            break;
        case SimPupil::Stage::Downloading:
            ++downloading;
            furthest = std::max(furthest, p->filesReceived());
            break;
        case SimPupil::Stage::Uploading:
            ++uploading;
            break;
        case SimPupil::Stage::Done:
            ++done;
            break;
        }
    }
    return QStringLiteral("stuck: %1 connecting, %2 waiting or downloading (the furthest holds %3 of %4 files), "
                          "%5 uploading, %6 done")
        .arg(connecting)
        .arg(downloading)
        .arg(furthest)
        .arg(files)
        .arg(uploading)
        .arg(done);
}

} // namespace

CrowdOutcome runCrowd(const Workload &workload, int pupils, quint16 port, QDeadlineTimer deadline,
                      const CrowdOptions &options)
{
    Tally tally;
    tally.pupils = pupils;
    // -1 marks a pupil whose test header never came.
    tally.outcome.testAtNs.fill(-1, pupils);
    std::vector<std::unique_ptr<SimPupil>> crowd;
    crowd.reserve(size_t(pupils));
    for (int i = 1; i <= pupils; ++i)
        crowd.push_back(std::make_unique<SimPupil>(workload, i, tally));

    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &tally.loop, [&] {
        tally.failed(QStringLiteral("time is up; ") + stuckSummary(crowd, workload.files.size()));
    });
    // A deadline already past gives 0 ms, so the watchdog fires on the loop's first pass; with no
    // pupils nothing calls stored, so only the watchdog ends the loop.
    watchdog.start(std::chrono::milliseconds(std::max<qint64>(deadline.remainingTime(), 0)));

    tally.clock.start();
    // With firstAheadMs set, pupil 1 connects alone and the others follow after the delay, started
    // from the loop, so pupil 1 registers first.
    if (options.firstAheadMs > 0 && !crowd.empty()) {
        crowd.front()->start(port);
        QTimer::singleShot(options.firstAheadMs, &tally.loop, [&] {
            for (size_t i = 1; i < crowd.size(); ++i)
                crowd[i]->start(port);
        });
    } else {
        for (auto &p : crowd)
            p->start(port);
    }
    // Returns only after Tally quits the loop: on the last stored result, on any failure or on the
    // watchdog.
    tally.loop.exec();
    return tally.outcome;
}

} // namespace bench
