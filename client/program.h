// The pupil program as a whole: its windows and the connection, wired together. main() makes one;
// tests make one too and drive its real windows.
#pragma once

#include "aboutwindow.h"
#include "connection.h"
#include "regwindow.h"
#include "resultwindow.h"
#include "testwindow.h"

#include <QObject>

namespace client {

class PupilProgram : public QObject, private SessionListener
{
    Q_OBJECT
public:
    // A result the server could not store is offered again after this long.
    static constexpr int kResendAfterFailureMs = 30000;

    explicit PupilProgram(const QString &clientFolder, QObject *parent = nullptr);

    TfrmReg &reg() { return m_reg; }
    TfrmTest &test() { return m_test; }
    TfrmResult &result() { return m_result; }
    Connection &connection() { return m_connection; }
    // Shows the registration window.
    void start() { m_reg.show(); }

signals:
    // The program is over.
    void ended();

private:
    void status(const QString &text) override;
    void downloadProgress(int percent) override;
    void testStarted(const TTest &test, const wire::TestHeader &header) override;
    void resultStored() override;
    void uploadRefused() override;
    void resultNotStored(const QString &reason) override;
    void connectionEnded(bool resultDelivered) override;

    static SessionEnvironment environment(const QString &clientFolder, SessionListener *listener);

    TfrmReg m_reg;
    TfrmTest m_test;
    TfrmResult m_result;
    TfrmAbout m_about;
    Connection m_connection;
    std::optional<FinalResult> m_final;
    bool m_ended = false;
    bool m_toldNotStored = false;
};

} // namespace client
