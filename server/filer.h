// Files results on a worker thread of its own, one after another in the order they came, so writing
// to the results store never holds up the pupils being served.
#pragma once

#include "intake.h"

#include <QObject>
#include <QThread>

namespace server {

class Filer : public QObject
{
    Q_OBJECT
public:
    explicit Filer(QObject *parent = nullptr);
    // Files everything still waiting before it goes: no result is left behind.
    ~Filer() override;

    void file(const IntakeRequest &request);
    // Waits until every result handed over so far is filed and its outcome reported.
    void drain();

signals:
    void filed(const server::IntakeOutcome &outcome);

private:
    QThread m_thread;
    QObject *m_worker;
};

} // namespace server
