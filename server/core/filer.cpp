#include "server/core/filer.h"

#include "server/core/spool.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QTimer>

#include <functional>

namespace server {

// Lives on the filing thread; everything it holds is touched there only.
class FilingWorker : public QObject
{
public:
    // Results filed together: bounds how long the first of a batch waits for the last to be filed.
    static constexpr int kBatch = 64;

    FilingWorker(const QString &root, Filer::Timing timing, Filer *filer)
        : m_root(root), m_timing(timing), m_filer(filer)
    {
    }

    void enqueue(const QString &path)
    {
        if (m_queued.contains(path))
            return;
        if (!m_quiet) {
            // Made here, on the filing thread, so the timers fire on it.
            m_quiet = singleShot([this] { startFiling(); });
            m_longest = singleShot([this] { startFiling(); });
        }
        m_queued.insert(path);
        m_order.append(path);
        if (m_filing)
            return;
        m_quiet->start(m_timing.quietMs);
        if (!m_longest->isActive())
            m_longest->start(m_timing.longestWaitMs);
    }

    void enqueueAll()
    {
        for (const QString &path : spool::pending(m_root))
            enqueue(path);
    }

    void fileQueued()
    {
        while (!m_order.isEmpty())
            fileBatch();
        stopFiling();
    }

private:
    QTimer *singleShot(std::function<void()> fired)
    {
        auto *timer = new QTimer(this);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, std::move(fired));
        return timer;
    }

    // Once begun, filing goes on, a batch per turn of the thread's event loop, until nothing waits:
    // results that come meanwhile join the queue.
    void startFiling()
    {
        m_quiet->stop();
        m_longest->stop();
        if (m_filing)
            return;
        m_filing = true;
        QMetaObject::invokeMethod(
            this, [this] { fileNext(); }, Qt::QueuedConnection);
    }

    void fileNext()
    {
        if (!m_filing)
            return; // drained meanwhile
        fileBatch();
        if (m_order.isEmpty())
            stopFiling();
        else
            QMetaObject::invokeMethod(
                this, [this] { fileNext(); }, Qt::QueuedConnection);
    }

    void stopFiling()
    {
        m_filing = false;
        if (m_quiet) {
            m_quiet->stop();
            m_longest->stop();
        }
    }

    void fileBatch()
    {
        const QStringList paths = m_order.mid(0, kBatch);
        m_order.remove(0, paths.size());
        for (const QString &path : paths)
            m_queued.remove(path);
        if (paths.isEmpty())
            return;
        const QList<IntakeOutcome> outcomes = fileSpooled(m_root, paths);
        for (qsizetype i = 0; i < paths.size(); ++i)
            report(paths[i], outcomes[i]);
    }

    void report(const QString &path, const IntakeOutcome &outcome)
    {
        if (outcome.retry) {
            // The same reason is told once, not every minute.
            const bool told = m_told.value(path) == outcome.error;
            m_told.insert(path, outcome.error);
            scheduleRetry();
            if (told)
                return;
        } else {
            m_told.remove(path);
        }
        if (outcome.logLines.isEmpty())
            return;
        QMetaObject::invokeMethod(
            m_filer, [filer = m_filer, outcome] { emit filer->filed(outcome); }, Qt::QueuedConnection);
    }

    void scheduleRetry()
    {
        if (!m_retry) {
            m_retry = singleShot([this] { enqueueAll(); });
            m_retry->setInterval(Filer::kRetryMs);
        }
        if (!m_retry->isActive())
            m_retry->start();
    }

    QString m_root;
    Filer::Timing m_timing;
    Filer *m_filer;
    QStringList m_order; // waiting to be filed, in the order they came
    QSet<QString> m_queued;
    bool m_filing = false;
    QTimer *m_quiet = nullptr;   // restarted by every result that comes
    QTimer *m_longest = nullptr; // started by the first result of a wait
    QHash<QString, QString> m_told;
    QTimer *m_retry = nullptr;
};

Filer::Filer(const QString &root, Timing timing, QObject *parent)
    : QObject(parent), m_worker(new FilingWorker(root, timing, this))
{
    m_thread.setObjectName(QStringLiteral("filing"));
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

Filer::~Filer()
{
    drain();
    m_thread.quit();
    m_thread.wait();
}

void Filer::file(const QString &spoolPath)
{
    QMetaObject::invokeMethod(m_worker, [worker = m_worker, spoolPath] { worker->enqueue(spoolPath); });
}

void Filer::fileAll()
{
    QMetaObject::invokeMethod(m_worker, [worker = m_worker] { worker->enqueueAll(); });
}

void Filer::drain()
{
    // Queued work runs in order: everything handed over before this call is in the worker's queue
    // when it runs.
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker] { worker->fileQueued(); }, Qt::BlockingQueuedConnection);
    QCoreApplication::sendPostedEvents(this);
}

} // namespace server
