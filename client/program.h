// The pupil program as a whole: its windows and the connection, wired together. main() makes one;
// tests make one too and drive its real windows.
#pragma once

#include "aboutwindow.h"
#include "connection.h"
#include "delivery.h"
#include "regwindow.h"
#include "resultwindow.h"
#include "testwindow.h"

#include <QObject>

namespace client {

class PupilProgram : public QObject, private SessionListener
{
    Q_OBJECT
public:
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
    // The program ends: the confirmed result file goes; one still kept is shown to the pupil.
    void finishDelivery(QWidget *parent);

    TfrmReg m_reg;
    TfrmTest m_test;
    TfrmResult m_result;
    TfrmAbout m_about;
    Connection m_connection;
    std::optional<FinalResult> m_final;
    ResultDelivery m_delivery;
    bool m_ended = false;
};

} // namespace client
