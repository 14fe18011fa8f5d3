// Serving pupils over the network, without any window or socket: registrations and the queue, the
// serving slots (test file, resources, header; several pupils at once), progress, log lines, and the
// uploads, each result in a receipt of its own that goes to intake. Each pupil is known by its
// connection, never by the address it reports.
#pragma once

#include "server/core/intake.h"
#include "server/core/loadedtests.h"
#include "server/core/monitor.h"
#include "server/core/spool.h"

#include "shared/markscale.h"
#include "shared/wire.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace server {

// Where the serving core shows pupils: the monitor's rows, found by connection.
class MonitorSink
{
public:
    virtual ~MonitorSink() = default;
    // A registration served: the pupil's row comes back, or a new one is added (see placeRow).
    virtual void addRow(const MonitorRow &row) = 0;
    // The connection ended before the pupil's result came: its row shows the pupil disconnected.
    virtual void connectionEnded(quint64 connection) = 0;
    // The newest row of the connection, if any.
    virtual std::optional<MonitorRow> rowOf(quint64 connection) const = 0;
    virtual void setProgress(quint64 connection, const QString &progress, bool done) = 0;
    // Progress changed: recompute the class's overall completion.
    virtual void progressChanged() = 0;
    // How many pupils are being sent their test now, and how many wait for a slot.
    virtual void servingChanged(int serving, int queued)
    {
        Q_UNUSED(serving);
        Q_UNUSED(queued);
    }
};

struct ServingEnvironment
{
    QString root;       // results are received here and filed under <root>/Pupils
    QString recordDate; // dd.mm.yy, taken once at start
    LoadedTests *tests = nullptr;
    MonitorSink *monitor = nullptr;
    std::function<MarkScale()> scale;
    std::function<void(quint64 connection, const QByteArray &bytes)> send;
    std::function<void(quint64 connection)> close;
    std::function<void(const QString &line)> log;
    // Files a result once it is in the spool; when not set, it is filed at once and its log lines
    // written here.
    std::function<void(const QString &spoolPath)> file;
    // Bytes sent to the connection that it has not taken yet; none when not set.
    std::function<qint64(quint64 connection)> unread;
    // A monotonic clock in milliseconds for the time limits; they are off when not set.
    std::function<qint64()> now;
    // A serving slot is taken from a pupil that neither reads nor acknowledges for this long, an
    // upload from one that sends nothing for this long.
    int servingTimeoutMs = 60000;
    int uploadTimeoutMs = 30000;
    // Pupils sent their test at the same time; the others wait in turn. 1 serves one at a time.
    int servingSlots = 1;
    // Result bytes announced by the uploads in progress together: a further upload that would pass it
    // is answered "waitres&" (one is always taken, however big), so memory stays bounded whatever
    // the class sends at once.
    qint64 uploadBytes = 16 * 1024 * 1024;
};

class ServingCore
{
public:
    explicit ServingCore(ServingEnvironment env);

    // A connection that has not taken this much of what was sent to it is not sent more: it is dropped.
    static constexpr qint64 kMaxUnreadBytes = 1024 * 1024;

    void connected(quint64 connection);
    void received(quint64 connection, QByteArrayView bytes);
    // The connection took some of what was sent to it.
    void written(quint64 connection);
    void disconnected(quint64 connection);
    // Checks the time limits; called about once a second.
    void tick();

    // For the windows and tests: who is being served and who uploads, oldest first, and the queue.
    QList<quint64> servingConnections() const;
    bool isServing(quint64 connection) const { return m_serving.contains(connection); }
    QList<quint64> uploadConnections() const;
    QList<quint64> queue() const;

private:
    // A registration that was served a test; it may send one result, filed under its own names.
    struct Served
    {
        wire::Registration registration;
        LoadedTest test;
        // The pupil answered on this connection (a pupil program tells its progress after every
        // answer, the last included): its result is a sitting of its own, never taken for one sent again.
        bool answeredHere = false;
    };
    struct Pupil
    {
        wire::Receiver receiver{wire::Side::Server};
        std::optional<Served> served;
        bool wasServed = false; // one registration per connection is served
        bool toldSecondRegistration = false;
    };
    struct Queued
    {
        quint64 connection;
        wire::Registration registration;
    };
    struct Serving
    {
        quint64 connection = 0;
        LoadedTest test;
        QStringList toSend;
        int total = 0;
        qint64 lastProgress = 0; // when it last acknowledged or read
        quint64 order = 0;       // when serving began, among all served
    };
    struct Upload
    {
        qint64 size = 0; // announced
        qint64 seen = 0; // when it last sent bytes
        quint64 order = 0;
    };

    Pupil &pupil(quint64 connection);
    void handle(quint64 connection, const wire::Message &message);
    bool acceptUpload(quint64 connection, qint64 size);
    void skipped(quint64 connection, const wire::File &file);
    // Sends a short answer, unless the connection does not read what it is sent: then it is dropped.
    void reply(quint64 connection, const QByteArray &bytes);
    bool readsTooLittle(quint64 connection) const;
    // Logs why, closes the connection and forgets it at once, freeing any slot it held.
    void drop(quint64 connection, const QString &why);
    qint64 now() const { return m_env.now ? m_env.now() : 0; }
    QString nameOf(quint64 connection) const;
    void registration(quint64 connection, const wire::Registration &r);
    void serveNext();
    bool slotFree() const { return m_serving.size() < qMax(1, m_env.servingSlots); }
    void tellServing();
    bool serve(quint64 connection, const wire::Registration &r);
    void fileReceived(quint64 connection);
    bool sendFile(quint64 connection, const QString &path);
    struct CachedFile
    {
        QDateTime modified;
        qint64 checkedAt = 0; // when the file on disk was last compared
        QByteArray header;    // "file#<name>#<size>#"
        QByteArray bytes;
    };
    // The file's header and bytes, read once and shared by every connection it is sent to. Throws
    // UserError when it cannot be read.
    const CachedFile &fileBytes(const QString &path);
    void progress(quint64 connection, const wire::Progress &p);
    void upload(quint64 connection, const wire::File &file);
    // A connection ends while its pupil is being served, tests or uploads: logged with the name, and
    // the monitor's row shows the pupil disconnected until the pupil registers again.
    void connectionLost(quint64 connection);
    // The pupil's result is stored: the row shows the test done.
    void markDone(quint64 connection, int questions);

    ServingEnvironment m_env;
    QHash<quint64, Pupil> m_pupils;
    QList<Queued> m_queue;
    QHash<quint64, Serving> m_serving;
    QHash<quint64, Upload> m_uploads;
    qint64 m_uploadBytes = 0; // announced by the uploads in progress
    quint64 m_order = 0;
    spool::Acknowledged m_acknowledged;

    static constexpr qint64 kFileCacheBytes = 64 * 1024 * 1024;
    static constexpr qint64 kFileCheckMs = 1000;
    QHash<QString, CachedFile> m_files;
    CachedFile m_uncached; // the last file read past the bound
    qint64 m_cachedBytes = 0;
};

} // namespace server
