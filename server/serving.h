// Serving pupils over the network, without any window or socket: registrations and the queue, the one
// serving slot (test file, resources, header), progress, log lines, and the one upload slot whose
// result file goes to intake. Each pupil is known by its connection, never by the address it reports.
#pragma once

#include "intake.h"
#include "loadedtests.h"
#include "monitor.h"
#include "spool.h"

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
    // The serving slot is taken from a pupil that neither reads nor acknowledges for this long, the
    // upload slot from one that sends nothing for this long.
    int servingTimeoutMs = 60000;
    int uploadTimeoutMs = 30000;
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

    // For the windows and tests.
    std::optional<quint64> servingConnection() const;
    std::optional<quint64> uploadConnection() const { return m_uploader; }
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
    };

    Pupil &pupil(quint64 connection);
    void handle(quint64 connection, const wire::Message &message);
    bool acceptUpload(quint64 connection);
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
    bool serve(quint64 connection, const wire::Registration &r);
    void fileReceived(quint64 connection);
    bool sendFile(quint64 connection, const QString &path);
    QByteArray fileBytes(const QString &path);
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
    std::optional<Serving> m_serving;
    std::optional<quint64> m_uploader;
    qint64 m_uploadSeen = 0; // when the uploader last sent bytes
    spool::Acknowledged m_acknowledged;

    struct CachedFile
    {
        QDateTime modified;
        QByteArray bytes;
    };
    static constexpr qint64 kFileCacheBytes = 64 * 1024 * 1024;
    QHash<QString, CachedFile> m_files;
    qint64 m_cachedBytes = 0;
};

} // namespace server
