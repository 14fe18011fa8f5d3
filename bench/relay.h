// A shaping relay between simulated pupils and a server, on loopback only: every byte is held for a
// one-way delay in each direction, and what the server sends goes through a downlink of a fixed rate
// shared by the pupils in turn (as the air of one Wi-Fi cell). The first pupil to connect may be put
// on a slower link of its own instead. It runs on a thread of its own.
#pragma once

#include <QThread>

namespace bench {

class RelayWorker;

struct LinkShape
{
    int oneWayDelayMs = 5;
    double sharedMbit = 50;
    double slowMbit = 2;
    bool firstIsSlow = false;
};

// Bytes the relay carried towards the pupils.
struct RelayCount
{
    qint64 shared = 0;       // over the shared downlink, all pupils on it
    qint64 sharedOthers = 0; // the same without the first pupil to connect
    qint64 slow = 0;         // over the slow pupil's own link
};

class Relay
{
public:
    Relay(quint16 serverPort, const LinkShape &shape);
    ~Relay();
    Relay(const Relay &) = delete;
    Relay &operator=(const Relay &) = delete;

    // The port on 127.0.0.1 the pupils connect to; 0 when it could not listen.
    quint16 port() const { return m_port; }
    RelayCount count() const;

private:
    QThread m_thread;
    RelayWorker *m_worker = nullptr;
    quint16 m_port = 0;
};

} // namespace bench
