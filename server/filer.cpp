/*
 * Runs fileResult for each request on a worker object living on its own thread, in arrival order,
 * and emits filed with each outcome back on the Filer's thread.
 */
#include "filer.h"

#include <QCoreApplication>

namespace server {

Filer::Filer(QObject *parent) : QObject(parent), m_worker(new QObject)
{
    m_thread.setObjectName(QStringLiteral("filing"));
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

Filer::~Filer()
{
    // Waits for every filing queued before this point to run before the thread is stopped.
    QMetaObject::invokeMethod(
        m_worker, [] {}, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void Filer::file(const IntakeRequest &request)
{
    QMetaObject::invokeMethod(m_worker, [this, request] {
        const IntakeOutcome outcome = fileResult(request);
        QMetaObject::invokeMethod(
            this, [this, outcome] { emit filed(outcome); }, Qt::QueuedConnection);
    });
}

void Filer::drain()
{
    // Queued work runs in order: once this empty call has run, everything before it has too.
    QMetaObject::invokeMethod(
        m_worker, [] {}, Qt::BlockingQueuedConnection);
    // Delivers the queued filed emissions, so drain returns only after their outcomes are
    // reported.
    QCoreApplication::sendPostedEvents(this);
}

} // namespace server
