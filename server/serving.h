// Serving pupils over the network, without any window or socket: registrations and the queue, the one
// serving slot (test file, resources, header), progress, log lines, and the one upload slot whose
// result file goes to intake. Each pupil is known by its connection, never by the address it reports.
#pragma once

#include "intake.h"
#include "loadedtests.h"
#include "monitor.h"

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
    virtual void addRow(const MonitorRow &row) = 0;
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
};

class ServingCore
{
public:
    explicit ServingCore(ServingEnvironment env);

    void connected(quint64 connection);
    void received(quint64 connection, QByteArrayView bytes);
    void disconnected(quint64 connection);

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
    };
    struct Pupil
    {
        wire::Receiver receiver{wire::Side::Server};
        std::optional<Served> served;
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
    };

    void handle(quint64 connection, const wire::Message &message);
    void registration(quint64 connection, const wire::Registration &r);
    void serveNext();
    bool serve(quint64 connection, const wire::Registration &r);
    void fileReceived(quint64 connection);
    bool sendFile(quint64 connection, const QString &path);
    QByteArray fileBytes(const QString &path);
    void progress(quint64 connection, const wire::Progress &p);
    void upload(quint64 connection, const wire::File &file);

    ServingEnvironment m_env;
    QHash<quint64, Pupil> m_pupils;
    QList<Queued> m_queue;
    std::optional<Serving> m_serving;
    std::optional<quint64> m_uploader;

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
