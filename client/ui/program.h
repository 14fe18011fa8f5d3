// The pupil program as a whole: its windows and the connection, wired together. main() makes one;
// tests make one too and drive its real windows.
#pragma once

#include "client/ui/aboutwindow.h"
#include "client/core/connection.h"
#include "client/core/delivery.h"
#include "client/core/progressfile.h"
#include "client/ui/regwindow.h"
#include "client/ui/resultwindow.h"
#include "client/ui/testwindow.h"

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
    // Shows the registration window, and offers to continue a test a program before left unfinished.
    void start();
    // For tests: the wall clock (ms since the epoch) the time limits of a continued test are counted on.
    void setWallClock(std::function<qint64()> now) { m_wallClock = std::move(now); }
    // The progress file of the pupil registered, empty before a registration.
    QString progressPath() const;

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
    void connectionLost() override;
    void connectionRestored() override;

    // After every answer: the answers so far, the order and the time, in the progress file.
    void saveProgress();
    void removeProgress();
    // Asks whether to continue the newest progress file found; true when the pupil said yes.
    bool offerToContinue();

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
    QString m_folder;
    std::optional<SavedProgress> m_resume; // the pupil chose to continue this
    qint64 m_questionShownAt = 0;
    std::function<qint64()> m_wallClock;
};

} // namespace client
