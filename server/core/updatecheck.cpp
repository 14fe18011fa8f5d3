/*
 * Downloads the update server's iupd.ini into <root>, compares its [ver] entries with the
 * installed versions, and reports which units are newer. start() probes for a connection, opens
 * the local file and sends a GET request. receive() copies the reply into the file in blocks and
 * enforces the size cap. complete() closes the file, reads it as an IniSnapshot, removes it, and
 * emits finished() or failed(). A check counts as running exactly while m_reply is set, and
 * dropReply() clears it before aborting, so signals arriving late from the reply are never acted
 * on.
 */
#include "server/core/updatecheck.h"

#include "shared/usererror.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <utility>

namespace server {
namespace {

using Unit = config::RootConfig::Unit;

const QString kInformationFile = QStringLiteral("iupd.ini");
// Each read takes at most this many bytes, so the size cap is checked after every block and no
// byte beyond it is written.
constexpr qint64 kBlockSize = 1024;

struct UnitKey
{
    Unit unit;
    const char16_t *key;
};

// This order fixes the order of the result of compareVersions(). Each key names both the key in
// config.ini and the key in iupd.ini.
constexpr UnitKey kUnits[] = {{Unit::Server, u"server"}, {Unit::Client, u"client"}, {Unit::Translation, u"translat"}};

} // namespace

// Only the first dot is removed: "1.2.3" becomes "12.3", which does not parse, so it throws. An
// empty or blank text throws too.
int versionNumber(const QString &version, const QString &unit)
{
    QString digits = version.trimmed();
    const qsizetype dot = digits.indexOf(u'.');
    if (dot >= 0)
        digits.remove(dot, 1);
    bool ok = false;
    const int number = digits.toInt(&ok, 10);
    if (!ok)
        throw UserError(QStringLiteral("Номер версии \"%1\" (%2) не является числом").arg(version, unit));
    return number;
}

// A unit missing from [ver] is offered as "0" and so is never newer than a non-negative installed
// version. The [files] text is looked up only for a newer unit.
QList<UnitUpdate> compareVersions(const config::RootConfig &installed, const IniSnapshot &offered)
{
    QList<UnitUpdate> units;
    for (const UnitKey &u : kUnits) {
        const QString key = QString::fromUtf16(u.key);
        const int have = versionNumber(installed.installedVersion(u.unit), key + QStringLiteral(" в config.ini"));
        const int offer = versionNumber(offered.value(QStringLiteral("ver"), key, QStringLiteral("0")),
                                        key + QStringLiteral(" в ") + kInformationFile);
        const bool newer = have < offer;
        units.append(
            {u.unit, newer, newer ? offered.value(QStringLiteral("files"), key, QStringLiteral("0")) : QString()});
    }
    return units;
}

QUrl informationFileUrl(const QString &serverAddress)
{
    QString address = serverAddress.trimmed();
    if (!address.endsWith(u'/'))
        address += u'/';
    const QUrl url(address + kInformationFile, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        throw UserError(QStringLiteral("Адрес сервера обновлений \"%1\" не является адресом URL "
                                       "(config.ini, раздел [update], ключ url)")
                            .arg(serverAddress));
    return url;
}

// The proxy environment variables are checked first. Only the first system proxy returned for the
// address is considered. An interface counts only if it is both up and running, is not loopback,
// and has at least one address.
Connection detectConnection(const QUrl &address)
{
    for (const char *name : {"http_proxy", "https_proxy", "all_proxy"})
        if (!qEnvironmentVariableIsEmpty(name))
            return Connection::Proxy;
    const QList<QNetworkProxy> proxies = QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(address));
    if (!proxies.isEmpty() && proxies.first().type() != QNetworkProxy::NoProxy)
        return Connection::Proxy;
    const auto live = QNetworkInterface::IsUp | QNetworkInterface::IsRunning;
    for (const QNetworkInterface &net : QNetworkInterface::allInterfaces())
        if ((net.flags() & live) == live && !net.flags().testFlag(QNetworkInterface::IsLoopBack) &&
            !net.addressEntries().isEmpty())
            return Connection::Direct;
    return Connection::None;
}

UpdateCheck::UpdateCheck(const QString &root, QObject *parent)
    : QObject(parent), m_root(root), m_network(new QNetworkAccessManager(this))
{}

UpdateCheck::~UpdateCheck()
{
    cancel();
}

QString UpdateCheck::informationFilePath() const
{
    return QDir(m_root).filePath(kInformationFile);
}

void UpdateCheck::start()
{
    // A previous check's reply and partly written file are dropped first. An invalid address
    // throws before any stage is reported.
    cancel();
    const QUrl url = informationFileUrl(config::RootConfig(m_root).updateUrl());
    emit stageReached(Stage::Connecting);
    // NoConnection ends the check without finished() or failed(). m_reply stays null, so
    // isRunning() is false.
    if (m_probe(url) == Connection::None) {
        emit stageReached(Stage::NoConnection);
        return;
    }
    emit stageReached(Stage::Connected);

    m_file.setFileName(informationFilePath());
    // If the file cannot be opened, this throws after Connected was already reported, and no
    // request is sent.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw UserError(QStringLiteral("Не удаётся записать файл \"%1\": %2")
                            .arg(QDir::toNativeSeparators(m_file.fileName()), m_file.errorString()));
    m_received = 0;
    m_tooLarge = false;

    // Makes the access manager use the system proxy settings, the same ones detectConnection()
    // consulted.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Tavolt"));
    request.setTransferTimeout(int(m_timeout.count()));
    m_reply = m_network->get(request);
    connect(m_reply, &QIODevice::readyRead, this, &UpdateCheck::receive);
    connect(m_reply, &QNetworkReply::finished, this, &UpdateCheck::complete);
}

void UpdateCheck::cancel()
{
    if (!isRunning())
        return;
    dropReply();
    m_file.close();
    QFile::remove(m_file.fileName());
}

void UpdateCheck::receive()
{
    // m_reply is re-checked on each pass because complete() and fail() clear it.
    while (m_reply && m_reply->bytesAvailable() > 0) {
        const QByteArray block = m_reply->read(kBlockSize);
        if (block.isEmpty())
            return;
        m_received += block.size();
        // Bytes are counted before they are written. After 1024 full blocks the count equals the
        // cap (1048576) and is still allowed; the next byte goes over, and that block is never
        // written.
        if (m_received > kMaxInformationSize) {
            m_tooLarge = true;
            complete();
            return;
        }
        if (m_file.write(block) != block.size()) {
            fail(QStringLiteral("Не удаётся записать файл \"%1\": %2")
                     .arg(QDir::toNativeSeparators(m_file.fileName()), m_file.errorString()));
            return;
        }
    }
}

// This runs both as the reply's finished slot and from receive() when the cap is exceeded. In the
// second case, m_tooLarge stops any further reading.
void UpdateCheck::complete()
{
    if (!m_tooLarge)
        receive();
    if (!m_reply)
        return; // receive() has already ended the check
    // Anything short of a whole answer counts as an empty information file: no unit is offered.
    const bool received = !m_tooLarge && m_reply->error() == QNetworkReply::NoError;
    // The reply is dropped before the file is flushed, so its finished signal cannot re-enter
    // complete().
    dropReply();
    const bool written = m_file.flush();
    const QString writeError = m_file.errorString();
    m_file.close();
    if (!written) {
        QFile::remove(m_file.fileName());
        emit failed(QStringLiteral("Не удаётся записать файл \"%1\": %2")
                        .arg(QDir::toNativeSeparators(m_file.fileName()), writeError));
        return;
    }
    QList<UnitUpdate> units;
    try {
        // The downloaded file is removed on every path, whether parsing succeeds or fails. Updated
        // is reported only after it was read.
        const IniSnapshot offered = received ? IniSnapshot(m_file.fileName()) : IniSnapshot();
        QFile::remove(m_file.fileName());
        emit stageReached(Stage::Updated);
        units = compareVersions(config::RootConfig(m_root), offered);
    } catch (const UserError &e) {
        QFile::remove(m_file.fileName());
        emit failed(e.message());
        return;
    }
    emit finished(units);
}

void UpdateCheck::dropReply()
{
    // m_reply is cleared first, so isRunning() is already false during abort(). Disconnecting
    // stops abort() from calling complete() through finished. deleteLater() is used because this
    // may run inside one of the reply's own signals.
    QNetworkReply *reply = std::exchange(m_reply, nullptr);
    if (!reply)
        return;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void UpdateCheck::fail(const QString &message)
{
    dropReply();
    m_file.close();
    QFile::remove(m_file.fileName());
    emit failed(message);
}

} // namespace server
