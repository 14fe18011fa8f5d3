// The pupil program's side of the connection, without any window or socket: registration, the
// download of the test and its resources, the test header, progress, the result upload and the end.
#pragma once

#include "shared/ttest.h"
#include "shared/wire.h"

#include <QString>

#include <functional>
#include <optional>

namespace client {

// What the session tells the windows.
class SessionListener
{
public:
    virtual ~SessionListener() = default;
    // A line for the status panel, and the download's progress in percent.
    virtual void status(const QString &text) = 0;
    virtual void downloadProgress(int percent) = 0;
    // The test has arrived and been loaded; its file is already gone from the disk.
    virtual void testStarted(const TTest &test, const wire::TestHeader &header) = 0;
    // The server took the result ("edlr&"), or asks for it again later ("waitres&").
    virtual void resultStored() = 0;
    virtual void uploadRefused() = 0;
    // The server could not store the result ("errres&"): the file stays, and is offered again later.
    virtual void resultNotStored(const QString &reason) = 0;
    // The connection has ended for good; resultDelivered tells whether the server had confirmed the result.
    virtual void connectionEnded(bool resultDelivered) = 0;
    // The connection went while the test runs or a result waits: it is being restored, the test goes on.
    virtual void connectionLost() {}
    // A lost connection is back and the pupil registered again; progress and any waiting result have
    // been sent again.
    virtual void connectionRestored() {}
};

struct SessionEnvironment
{
    QString clientFolder; // downloads go to <clientFolder>/Tests
    SessionListener *listener = nullptr;
    std::function<void(const QByteArray &bytes)> send;
    std::function<QString()> localAddress; // the address the connection uses
    // Ends the connection: the server sent what cannot be right. disconnected() follows.
    std::function<void()> close;
    // What one test may bring to the pupil's computer: the test file and its resources together.
    int maxTestFiles = 1000;
    qint64 maxTestBytes = 256 * 1024 * 1024;
};

class SessionCore
{
public:
    enum class State { NotConnected, Connecting, Registered, Queued, Refused, Downloading, Testing, Sending, Done };

    explicit SessionCore(SessionEnvironment env);

    // The pupil's entries; the class is sent in capitals. Kept and sent again on every connection.
    void setRegistration(const QString &firstName, const QString &surname, const QString &klass,
                         const QString &variant);
    // OK pressed: sends at once on an open connection; otherwise the caller connects and calls connected().
    bool registerNow();
    // A connection on its way, or one that could not be made; during the test the state stays.
    void connecting()
    {
        if (!wantsConnection())
            m_state = State::Connecting;
    }
    void connectFailed()
    {
        if (!wantsConnection())
            m_state = State::NotConnected;
    }

    void connected();
    void received(QByteArrayView bytes);
    void disconnected();
    // The pupil leaves: the closing log line is sent while the connection still can carry it. From
    // here on the end of the connection ends the session.
    void leaving();
    // While the test runs or its result is not yet confirmed, a lost connection is to be restored.
    bool wantsConnection() const;

    // After every answer.
    void sendProgress(int answered, int total);
    // Uploads the result file; the file itself stays where it is. Without a connection (or before a
    // restored connection was served again) it goes as soon as it can.
    void sendResult(const QString &path);
    // Removes what the test brought to the pupil's computer: the test file, its resources, the page.
    void removeTestFiles();

    State state() const { return m_state; }
    bool isConnected() const { return m_connected; }
    bool resultDelivered() const { return m_delivered; }
    // Where the test file was written (empty before the first file).
    const QString &testFilePath() const { return m_testFile; }
    // The test as it arrived, known once its header has come: its file name and a hash of its bytes.
    const QString &testName() const { return m_testName; }
    const QByteArray &testHash() const { return m_testHash; }
    const std::optional<wire::Registration> &registration() const { return m_registration; }
    QString resourceFolder() const;

private:
    void file(const wire::File &f);
    bool admitFile(const wire::FileProgress &f);
    // Tells the pupil why and ends the connection; nothing of the test is kept.
    void fail(const QString &why);
    void resetReceiver();
    void catchUp();
    void header(const wire::TestHeader &h);
    void logLine(const QString &prefix);
    QString registrationText() const;

    SessionEnvironment m_env;
    wire::Receiver m_receiver{wire::Side::Client};
    std::optional<wire::Registration> m_registration;
    State m_state = State::NotConnected;
    bool m_connected = false;
    bool m_delivered = false;
    bool m_endReported = false;
    bool m_expectTest = false;
    QString m_testFile;
    std::optional<wire::FileProgress> m_announced;
    int m_filesAdmitted = 0;
    qint64 m_bytesAdmitted = 0;
    bool m_tooMuch = false;
    bool m_leaving = false;
    bool m_restoring = false; // registered again during the test; served again once the header comes
    std::optional<std::pair<int, int>> m_progress; // the last progress told, sent again on a new connection
    QString m_pendingResult;                       // a result to send once the connection can carry it
    QString m_testName;
    QByteArray m_testHash;
};

} // namespace client
