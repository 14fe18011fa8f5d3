// The update check without a window: version numbers, the comparison of the installed versions with
// the update server's information file iupd.ini, finding a way to the internet, and the download.
#pragma once

#include "shared/config.h"
#include "shared/ini.h"

#include <QFile>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace server {

// A version text as a number: its first "." removed, the rest read as a whole number ("3.02" gives
// 302, "1" gives 1). Throws UserError naming the text and `unit` when the rest is not a whole number.
int versionNumber(const QString &version, const QString &unit);

struct UnitUpdate
{
    config::RootConfig::Unit unit;
    bool newer = false; // the information file offers a newer version
    QString text;       // what to show for a newer version, normally the address of its download
};

// For each unit in the order server, client, translat: newer when the installed version (default
// "1") is below the offered one in [ver] (default "0"); the text is [files] <unit> (default "0").
// Throws UserError when a version is not a number.
QList<UnitUpdate> compareVersions(const config::RootConfig &installed, const IniSnapshot &offered);

// The address of iupd.ini under the update server's folder address (a "/" put between when missing).
// Throws UserError when the address is no absolute URL.
QUrl informationFileUrl(const QString &serverAddress);

enum class Connection { None = 0, Proxy = 1, Direct = 2 };

// Proxy when the system proxy for the address is a real proxy or http_proxy, https_proxy or all_proxy
// is set; otherwise Direct when a network interface other than loopback is up and running with an
// address; otherwise None.
Connection detectConnection(const QUrl &address);

// One check at a time, run from the event loop: nothing here waits. The stages are reported as they
// are reached; a check ends with finished() or failed(), or right after NoConnection.
class UpdateCheck : public QObject
{
    Q_OBJECT
public:
    enum class Stage { Connecting, NoConnection, Connected, Updated };
    using ConnectionProbe = std::function<Connection(const QUrl &address)>;

    static constexpr std::chrono::milliseconds kTransferTimeout{15000};
    // iupd.ini is a few lines; anything longer than this is not one.
    static constexpr qint64 kMaxInformationSize = 1 << 20;

    explicit UpdateCheck(const QString &root, QObject *parent = nullptr);
    ~UpdateCheck() override;

    void setConnectionProbe(ConnectionProbe probe) { m_probe = std::move(probe); }
    // A download that moves no byte for this long counts as failed.
    void setTransferTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }

    // Starts a check; a running one is dropped first. Throws UserError when the server address in
    // config.ini is no URL or <root>/iupd.ini cannot be written.
    void start();
    // Drops a running check without another signal and removes what was written.
    void cancel();
    bool isRunning() const { return m_reply != nullptr; }

    QString informationFilePath() const;

signals:
    void stageReached(server::UpdateCheck::Stage stage);
    void finished(const QList<server::UnitUpdate> &units);
    void failed(const QString &message);

private:
    void receive();
    void complete();
    void dropReply();
    void fail(const QString &message);

    QString m_root;
    ConnectionProbe m_probe = detectConnection;
    std::chrono::milliseconds m_timeout = kTransferTimeout;
    QNetworkAccessManager *m_network;
    QNetworkReply *m_reply = nullptr;
    QFile m_file;
    qint64 m_received = 0;
    bool m_tooLarge = false;
};

} // namespace server
