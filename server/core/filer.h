// Files results on a worker thread of its own, one after another in the order they came, so writing
// to the results store never holds up the pupils being served. Results the store cannot take yet stay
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

    explicit Filer(const QString &root, QObject *parent = nullptr);
    // Files everything still waiting before it goes: no result is left behind that the store can take.
    ~Filer() override;

    // Files the receipt of a spool file.
    void file(const QString &spoolPath);
    // Files every receipt the spool holds (those on their way already are not taken twice).
    void fileAll();
    // Waits until every result handed over so far is filed (or left for a retry) and reported.
    void drain();

signals:
    void filed(const server::IntakeOutcome &outcome);

private:
    QThread m_thread;
    FilingWorker *m_worker;
};

} // namespace server
