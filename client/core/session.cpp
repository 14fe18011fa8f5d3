#include "client/core/session.h"

#include "shared/cp1251.h"
#include "shared/lang.h"
#include "shared/testfile.h"
#include "shared/textfile.h"
#include "shared/usererror.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace client {

SessionCore::SessionCore(SessionEnvironment env) : m_env(std::move(env))
{
    resetReceiver();
}

void SessionCore::resetReceiver()
{
    // A new connection starts a new stream: nothing half-read on the old one carries over.
    m_receiver = wire::Receiver(wire::Side::Client);
    m_receiver.setFileFilter([this](const wire::FileProgress &f) { return admitFile(f); });
    m_announced.reset();
}

bool SessionCore::wantsConnection() const
{
    if (m_leaving)
        return false;
    return m_state == State::Testing || (m_state == State::Sending && !m_delivered);
}

bool SessionCore::admitFile(const wire::FileProgress &f)
{
    if (m_state == State::Testing || m_state == State::Sending || m_state == State::Done)
        return false; // the test is under way: nothing more is downloaded
    if (m_filesAdmitted + 1 > m_env.maxTestFiles || m_bytesAdmitted + f.size > m_env.maxTestBytes) {
        m_tooMuch = true;
        return false;
    }
    ++m_filesAdmitted;
    m_bytesAdmitted += f.size;
    return true;
}

void SessionCore::fail(const QString &why)
{
    m_env.listener->status(why);
    removeTestFiles();
    if (m_env.close)
        m_env.close();
}

void SessionCore::removeTestFiles()
{
    if (!m_testFile.isEmpty()) {
        QFile::remove(m_testFile);
        QDir(resourceFolder()).removeRecursively();
    }
    // The page the windows wrote holds a question of the test too.
    QFile::remove(QDir(m_env.clientFolder).filePath(QStringLiteral("Tests/temp.htm")));
}

void SessionCore::setRegistration(const QString &firstName, const QString &surname, const QString &klass,
                                  const QString &variant)
{
    m_registration = wire::Registration{firstName, surname, variant, cp1251::toUpper(klass), QString()};
}

bool SessionCore::registerNow()
{
    if (!m_registration || !m_connected)
        return false;
    wire::Registration r = *m_registration;
    r.address = m_env.localAddress();
    m_env.send(wire::registration(r));
    m_state = State::Registered;
    m_expectTest = true;
    m_filesAdmitted = 0;
    m_bytesAdmitted = 0;
    return true;
}

void SessionCore::connected()
{
    m_connected = true;
    m_endReported = false;
    resetReceiver();
    m_env.listener->status(LangText(QStringLiteral("msgOtpDt"), QStringLiteral("Отправка данных...")));
    // A connection that comes back during the test registers again but keeps the test going; the
    // server serves the test again, and only then takes progress and the result from this connection.
    const State before = m_state;
    if (registerNow() && (before == State::Testing || before == State::Sending || before == State::Done)) {
        m_state = before;
        m_restoring = true;
    }
    m_env.listener->status(LangText(QStringLiteral("msgCmplOtp"), QStringLiteral("Отправка завершена.")));
}

QString SessionCore::resourceFolder() const
{
    return m_testFile.isEmpty() ? QString() : testfile::resourceFolderOf(m_testFile);
}

void SessionCore::received(QByteArrayView bytes)
{
    const bool testing = m_state == State::Testing || m_state == State::Sending || m_state == State::Done;
    if (!testing)
        m_env.listener->status(LangText(QStringLiteral("msgDwnLoadT"), QStringLiteral("Получение теста...")));
    for (const wire::Receiver::Event &event : m_receiver.feed(bytes)) {
        if (event.kind == wire::Receiver::Event::Kind::Malformed) {
            // Nothing more the server sends can be read: waiting for it would be for ever.
            fail(LangText(QStringLiteral("msgBadServerData"),
                          QStringLiteral("Сервер прислал ошибочные данные, соединение закрыто. Сообщите учителю:")) +
                 u' ' + event.reason);
            return;
        }
        if (event.kind == wire::Receiver::Event::Kind::Skipped && testing) {
            // The test sent again to a restored connection: acknowledged, so the server's slot is freed,
            // and dropped; the test on screen stays.
            m_env.send(wire::fileReceived(m_env.localAddress()));
            continue;
        }
        if (event.kind != wire::Receiver::Event::Kind::Message)
            continue; // an unknown message is passed over; a file refused has been counted off
        if (m_tooMuch)
            break;
        const wire::Message &m = *event.message;
        if (std::holds_alternative<wire::Wait>(m)) {
            if (testing)
                continue; // served again once the pupils before are; the test goes on meanwhile
            m_state = State::Queued;
            m_env.listener->status(LangText(QStringLiteral("msgWait"), QStringLiteral("Пожалуйста, подождите ...")));
        } else if (std::holds_alternative<wire::NoVariant>(m)) {
            if (testing) {
                // The server no longer has the test: a refusal, which ends the program; the answers
                // stay in the progress file.
                m_state = State::Refused;
                m_env.listener->status(
                    LangText(QStringLiteral("msgErrNotT"), QStringLiteral("Ошибка! Тест не обнаружен!")));
                if (m_env.close)
                    m_env.close();
                return;
            }
            m_state = State::Refused;
            m_env.listener->status(
                LangText(QStringLiteral("msgErrNotT"), QStringLiteral("Ошибка! Тест не обнаружен!")));
        } else if (const auto *f = std::get_if<wire::File>(&m)) {
            file(*f);
        } else if (const auto *h = std::get_if<wire::TestHeader>(&m)) {
            header(*h);
        } else if (std::holds_alternative<wire::UploadRefused>(m)) {
            m_env.listener->uploadRefused();
        } else if (const auto *n = std::get_if<wire::ResultNotStored>(&m)) {
            m_env.listener->resultNotStored(n->reason);
        } else if (std::holds_alternative<wire::ResultStored>(m)) {
            m_state = State::Done;
            m_delivered = true;
            m_env.listener->resultStored();
        }
    }
    if (m_tooMuch) {
        m_tooMuch = false;
        fail(
            LangText(QStringLiteral("msgTestTooBig"),
                     QStringLiteral("Тест слишком велик для этого компьютера, соединение закрыто. Сообщите учителю.")) +
            QStringLiteral(" (%1 / %2 MB)").arg(m_env.maxTestFiles).arg(m_env.maxTestBytes >> 20));
        return;
    }
    // The announced file, while it comes in.
    const std::optional<wire::FileProgress> progress = m_receiver.fileProgress();
    if (progress && !testing) {
        if (!m_announced || m_announced->name != progress->name || m_announced->size != progress->size)
            m_env.listener->status(QStringLiteral("Size File: %1 byte").arg(progress->size));
        m_state = State::Downloading;
        m_env.listener->downloadProgress(int(progress->held * 100 / std::max<qint64>(progress->size, 1)));
        m_env.listener->status(QStringLiteral("DownLoad: %1/%2").arg(progress->held / 1024).arg(progress->size / 1024));
    }
    m_announced = progress;
}

void SessionCore::file(const wire::File &f)
{
    if (m_state == State::Testing || m_state == State::Sending || m_state == State::Done)
        return; // the test is under way: nothing more is downloaded
    m_state = State::Downloading;
    try {
        const QString tests = QDir(m_env.clientFolder).filePath(QStringLiteral("Tests"));
        QDir().mkpath(tests);
        // The first file after a registration is the test; the others are its resources.
        const bool first = m_expectTest;
        m_expectTest = false;
        const QString folder = first ? tests : resourceFolder();
        if (folder.isEmpty())
            throw UserError(LangText(QStringLiteral("msgNoTest"), QStringLiteral("Тест не получен")) +
                            QStringLiteral(": ") + f.name);
        const QString path = wire::saveReceivedFile(folder, f);
        if (first) {
            m_testFile = path;
            QDir().mkpath(resourceFolder());
        }
    } catch (const UserError &e) {
        m_env.listener->status(e.message());
        // Acknowledged all the same: the test goes on without the file that could not be kept.
    }
    m_env.listener->downloadProgress(100);
    m_env.send(wire::fileReceived(m_env.localAddress()));
    m_env.listener->status(QStringLiteral("DownLoad: OK!"));
}

void SessionCore::header(const wire::TestHeader &h)
{
    if (m_state == State::Testing || m_state == State::Sending || m_state == State::Done) {
        // A second header changes nothing, but after a registration again it says the server has
        // served this connection: what it missed goes now.
        if (std::exchange(m_restoring, false))
            catchUp();
        return;
    }
    if (m_testFile.isEmpty()) {
        m_env.listener->status(LangText(QStringLiteral("msgNoTest"), QStringLiteral("Тест не получен")));
        return;
    }
    logLine(LangText(QStringLiteral("PrT"), QStringLiteral("Тест принят! Ученик ->")));
    TTest test;
    try {
        test = testfile::load(m_testFile);
        m_testHash = QCryptographicHash::hash(textfile::readBytes(m_testFile), QCryptographicHash::Sha256).toHex();
        m_testName = QFileInfo(m_testFile).fileName();
    } catch (const UserError &e) {
        m_env.listener->status(e.message());
        return;
    }
    // The pupil's computer keeps no copy of the test.
    QFile::remove(m_testFile);
    m_state = State::Testing;
    m_env.listener->testStarted(test, h);
}

void SessionCore::logLine(const QString &prefix)
{
    if (!m_registration || !m_connected)
        return;
    m_env.send(wire::logLine(prefix + u' ' + m_registration->surname + u' ' + m_registration->firstName + u';'));
}

void SessionCore::sendProgress(int answered, int total)
{
    m_progress = {answered, total};
    if (m_connected && !m_restoring)
        m_env.send(wire::progress(m_env.localAddress(), answered, total));
}

void SessionCore::sendResult(const QString &path)
{
    m_state = State::Sending;
    m_pendingResult = path;
    if (!m_connected || m_restoring)
        return;
    const QByteArray bytes = textfile::readBytes(path);
    m_env.send(wire::fileTransfer({QFileInfo(path).fileName(), bytes, m_env.localAddress()}, true));
}

void SessionCore::catchUp()
{
    // Progress only while questions remain: a connection that sends a result after progress is a
    // sitting of its own to the server, while the same result sent again without it is recognised.
    if (m_progress && m_state == State::Testing)
        m_env.send(wire::progress(m_env.localAddress(), m_progress->first, m_progress->second));
    if (!m_pendingResult.isEmpty() && !m_delivered && m_state == State::Sending) {
        try {
            sendResult(m_pendingResult);
        } catch (const UserError &e) {
            m_env.listener->status(e.message());
        }
    }
    m_env.listener->connectionRestored();
}

void SessionCore::leaving()
{
    m_leaving = true;
    logLine(LangText(QStringLiteral("PplCls"), QStringLiteral("Участник выполнил тест или отключился ->")));
}

void SessionCore::disconnected()
{
    const bool was = std::exchange(m_connected, false);
    m_restoring = false;
    if (wantsConnection()) {
        // The test goes on; the connection is restored and the pupil registered again.
        if (was)
            m_env.listener->connectionLost();
        return;
    }
    if (m_endReported)
        return;
    m_endReported = true;
    // However the session ends, nothing of the test stays on the pupil's computer; a result the
    // server does not have stays beside it, and the answers so far in the progress file.
    removeTestFiles();
    m_env.listener->connectionEnded(m_delivered);
}

} // namespace client
