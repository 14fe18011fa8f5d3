// Files results on a worker thread of its own, in the order they came, so writing to the results store
// never holds up the pupils being served. Filing yields to a class uploading: while results keep
// coming it waits for a pause (up to a bound), then files what came in batches that share the
// store's syncs. Each result is safe in the spool meanwhile. Results the store cannot take yet stay
// in the spool and are tried again every minute.
#pragma once

#include "server/core/intake.h"

#include <QObject>
#include <QThread>

namespace server {

class FilingWorker;

class Filer : public QObject
{
    Q_OBJECT
public:
    static constexpr int kRetryMs = 60000;

    struct Timing
    {
        int quietMs = 300;          // filing starts once no result has come for this long
        int longestWaitMs = 10000;  // or once the oldest waiting result has waited this long
    };

    explicit Filer(const QString &root, QObject *parent = nullptr) : Filer(root, Timing(), parent) {}
    Filer(const QString &root, Timing timing, QObject *parent = nullptr);
    // Files everything still waiting before it goes: no result is left behind that the store can take.
    ~Filer() override;

    // Files the receipt of a spool file.
    void file(const QString &spoolPath);
    // Files every receipt the spool holds (those on their way already are not taken twice).
    void fileAll();
    // Files every result handed over so far at once (or leaves it for a retry) and reports it.
    void drain();

signals:
    void filed(const server::IntakeOutcome &outcome);

private:
    QThread m_thread;
    FilingWorker *m_worker;
};

} // namespace server
