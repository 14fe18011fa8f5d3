#include "server/core/filer.h"

#include "server/core/spool.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QTimer>

namespace server {

// Lives on the filing thread; everything it holds is touched there only.
class FilingWorker : public QObject
{
public:
    FilingWorker(const QString &root, Filer *filer) : m_root(root), m_filer(filer) {}

    void enqueue(const QString &path)
    {
        if (m_queued.contains(path))
            return;
        m_queued.insert(path);
        QMetaObject::invokeMethod(
            this, [this, path] { fileOne(path); }, Qt::QueuedConnection);
    }

    void enqueueAll()
    {
        for (const QString &path : spool::pending(m_root))
            enqueue(path);
    }

private:
    void fileOne(const QString &path)
    {
        m_queued.remove(path);
        const IntakeOutcome outcome = fileSpooled(m_root, path);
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
            m_retry = new QTimer(this);
            m_retry->setSingleShot(true);
            m_retry->setInterval(Filer::kRetryMs);
            connect(m_retry, &QTimer::timeout, this, [this] { enqueueAll(); });
        }
        if (!m_retry->isActive())
            m_retry->start();
    }

    QString m_root;
    Filer *m_filer;
    QSet<QString> m_queued;
    QHash<QString, QString> m_told;
    QTimer *m_retry = nullptr;
};

Filer::Filer(const QString &root, QObject *parent) : QObject(parent), m_worker(new FilingWorker(root, this))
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
    // Queued work runs in order, and filing one result queues nothing further but a retry timer:
    // two empty calls in a row come after everything handed over before the first.
    for (int i = 0; i < 2; ++i)
        QMetaObject::invokeMethod(
            m_worker, [] {}, Qt::BlockingQueuedConnection);
    QCoreApplication::sendPostedEvents(this);
}

} // namespace server
