#include "serving.h"

#include "intake.h"
#include "spool.h"

#include "shared/lang.h"
#include "shared/safename.h"
#include "shared/textfile.h"
#include "shared/usererror.h"

#include <QDir>
#include <QFileInfo>

namespace server {

ServingCore::ServingCore(ServingEnvironment env) : m_env(std::move(env)), m_acknowledged(m_env.root, m_env.recordDate)
{}

ServingCore::Pupil &ServingCore::pupil(quint64 connection)
{
    auto found = m_pupils.find(connection);
    if (found == m_pupils.end()) {
        found = m_pupils.insert(connection, Pupil{});
        found->receiver.setFileFilter(
            [this, connection](const wire::FileProgress &) { return acceptUpload(connection); });
    }
    return *found;
}

void ServingCore::connected(quint64 connection)
{
    pupil(connection);
}

void ServingCore::received(quint64 connection, QByteArrayView bytes)
{
    if (m_uploader == connection)
        m_uploadSeen = now();
    const QList<wire::Receiver::Event> events = pupil(connection).receiver.feed(bytes);
    for (const wire::Receiver::Event &event : events) {
        switch (event.kind) {
        case wire::Receiver::Event::Kind::Message:
            handle(connection, *event.message);
            break;
        case wire::Receiver::Event::Kind::Skipped:
            skipped(connection, std::get<wire::File>(*event.message));
            break;
        case wire::Receiver::Event::Kind::Dropped:
            m_env.log(
                LangText(QStringLiteral("msgDropped"), QStringLiteral("Получены неизвестные данные, пропущены:")) +
                u' ' + event.reason);
            break;
        case wire::Receiver::Event::Kind::Malformed:
            drop(connection,
                 LangText(QStringLiteral("msgMalformed"), QStringLiteral("Ошибочное сообщение, соединение закрыто:")) +
                     u' ' + event.reason);
            return;
        }
        if (!m_pupils.contains(connection))
            return; // closed while handling
    }
}

void ServingCore::written(quint64 connection)
{
    if (m_serving && m_serving->connection == connection)
        m_serving->lastProgress = now();
}

void ServingCore::tick()
{
    if (!m_env.now)
        return;
    const qint64 at = now();
    if (m_serving && at - m_serving->lastProgress > m_env.servingTimeoutMs)
        drop(m_serving->connection,
             LangText(QStringLiteral("msgServeTimeout"),
                      QStringLiteral("Участник не принимает тест, соединение закрыто, обслуживается следующий:")) +
                 u' ' + nameOf(m_serving->connection));
    if (m_uploader && at - m_uploadSeen > m_env.uploadTimeoutMs)
        drop(*m_uploader, LangText(QStringLiteral("msgUploadTimeout"),
                                   QStringLiteral("Результат не приходит, соединение закрыто:")) +
                              u' ' + nameOf(*m_uploader));
}

QString ServingCore::nameOf(quint64 connection) const
{
    const auto found = m_pupils.constFind(connection);
    if (found != m_pupils.constEnd() && found->served)
        return found->served->registration.surname + u' ' + found->served->registration.firstName;
    for (const Queued &q : m_queue)
        if (q.connection == connection)
            return q.registration.surname + u' ' + q.registration.firstName;
    if (m_serving && m_serving->connection == connection)
        if (const std::optional<MonitorRow> row = m_env.monitor->rowOf(connection))
            return row->surname + u' ' + row->firstName;
    return QStringLiteral("#%1").arg(connection);
}

void ServingCore::drop(quint64 connection, const QString &why)
{
    m_env.log(why);
    m_env.close(connection);
    disconnected(connection);
}

bool ServingCore::readsTooLittle(quint64 connection) const
{
    return m_env.unread && m_env.unread(connection) > kMaxUnreadBytes;
}

void ServingCore::reply(quint64 connection, const QByteArray &bytes)
{
    if (readsTooLittle(connection)) {
        drop(connection, LangText(QStringLiteral("msgNotReading"),
                                  QStringLiteral("Участник не принимает данные, соединение закрыто:")) +
                             u' ' + nameOf(connection));
        return;
    }
    m_env.send(connection, bytes);
}

void ServingCore::handle(quint64 connection, const wire::Message &message)
{
    if (const auto *r = std::get_if<wire::Registration>(&message))
        registration(connection, *r);
    else if (std::holds_alternative<wire::FileReceived>(message))
        fileReceived(connection);
    else if (const auto *p = std::get_if<wire::Progress>(&message))
        progress(connection, *p);
    else if (const auto *l = std::get_if<wire::LogLine>(&message))
        m_env.log(l->text);
    else if (const auto *f = std::get_if<wire::File>(&message))
        upload(connection, *f);
}

void ServingCore::registration(quint64 connection, const wire::Registration &r)
{
    if (m_serving && m_serving->connection == connection)
        return; // being served already: the download goes on
    if (Pupil &p = pupil(connection); p.wasServed) {
        // The pupil program registers once per connection; another copy of the test is not sent,
        // and the log says so once, however often it comes.
        if (!std::exchange(p.toldSecondRegistration, true))
            m_env.log(LangText(QStringLiteral("msgSecondRegistration"),
                               QStringLiteral("Повторная регистрация на том же соединении отклонена:")) +
                      u' ' + r.surname + u' ' + r.firstName);
        return;
    }
    for (Queued &q : m_queue) {
        if (q.connection == connection) {
            q.registration = r; // pressed OK again while waiting
            reply(connection, wire::wait());
            return;
        }
    }
    if (m_serving) {
        m_queue.append({connection, r});
        reply(connection, wire::wait());
        return;
    }
    if (!serve(connection, r))
        serveNext();
}

void ServingCore::serveNext()
{
    while (!m_serving && !m_queue.isEmpty()) {
        const Queued next = m_queue.takeFirst();
        serve(next.connection, next.registration);
    }
}

// Starts serving a pupil; false when the pupil was refused and the slot is still free.
bool ServingCore::serve(quint64 connection, const wire::Registration &r)
{
    const LoadedTest *test = m_env.tests->forVariant(r.variant);
    if (!test) {
        reply(connection, wire::noVariant());
        return false;
    }
    if (readsTooLittle(connection)) {
        drop(connection, LangText(QStringLiteral("msgNotReading"),
                                  QStringLiteral("Участник не принимает данные, соединение закрыто:")) +
                             u' ' + r.surname + u' ' + r.firstName);
        return false;
    }
    MonitorRow row;
    row.firstName = r.firstName;
    row.surname = r.surname;
    row.variant = r.variant;
    row.klass = r.klass;
    row.progress = QStringLiteral("0/0");
    row.topic = test->topic;
    row.address = r.address;
    row.connection = connection;
    m_serving = Serving{connection, *test, test->resources, int(test->resources.size()), now()};
    if (!sendFile(connection, test->path)) {
        m_serving.reset();
        reply(connection, wire::noVariant());
        return false;
    }
    Pupil &p = pupil(connection);
    p.served = Served{r, *test};
    p.wasServed = true;
    m_env.monitor->addRow(row);
    m_env.log(LangText(QStringLiteral("ConnPpl"), QStringLiteral("Участник подключается ...")));
    return true;
}

bool ServingCore::sendFile(quint64 connection, const QString &path)
{
    try {
        const QByteArray bytes = fileBytes(path);
        m_env.send(connection, wire::fileHeader(QFileInfo(path).fileName(), bytes.size()) + bytes);
        return true;
    } catch (const UserError &e) {
        m_env.log(LangText(QStringLiteral("msgSendFailed"), QStringLiteral("Не удалось отправить файл:")) + u' ' +
                  e.message());
        return false;
    }
}

// A class takes the same test: its files are read from disk once and kept while they stay unchanged
// on disk, up to a bound, instead of being read again for every pupil.
QByteArray ServingCore::fileBytes(const QString &path)
{
    const QFileInfo info(path);
    const auto cached = m_files.constFind(path);
    if (cached != m_files.constEnd() && cached->modified == info.lastModified() && cached->bytes.size() == info.size())
        return cached->bytes;
    const QByteArray bytes = textfile::readBytes(path);
    if (cached != m_files.constEnd())
        m_cachedBytes -= m_files.take(path).bytes.size();
    if (m_cachedBytes + bytes.size() <= kFileCacheBytes) {
        m_files.insert(path, CachedFile{info.lastModified(), bytes});
        m_cachedBytes += bytes.size();
    }
    return bytes;
}

void ServingCore::fileReceived(quint64 connection)
{
    // Only the pupil being served acknowledges files; anything else is a stray message.
    if (!m_serving || m_serving->connection != connection)
        return;
    // An honest pupil program acknowledges a file only once it has all of it: by then nothing of it
    // waits here. One that acknowledges without reading would be sent the whole test into memory.
    if (readsTooLittle(connection)) {
        drop(connection, LangText(QStringLiteral("msgNotReading"),
                                  QStringLiteral("Участник не принимает данные, соединение закрыто:")) +
                             u' ' + nameOf(connection));
        return;
    }
    Serving &s = *m_serving;
    s.lastProgress = now();
    while (!s.toSend.isEmpty()) {
        const QString name = s.toSend.takeFirst();
        const int sent = s.total - int(s.toSend.size());
        m_env.monitor->setProgress(connection, QString::number(sent * 100 / s.total) + u'%', false);
        // A resource that cannot be read is logged and passed over: the pupil gets the rest.
        if (sendFile(connection, QDir(s.test.resourceFolder()).filePath(name)))
            return;
    }
    m_env.send(connection, wire::testHeader(s.test.header));
    m_env.monitor->setProgress(connection, QStringLiteral("0/0"), false);
    m_serving.reset();
    serveNext();
}

void ServingCore::progress(quint64 connection, const wire::Progress &p)
{
    if (std::optional<Served> &served = pupil(connection).served)
        served->answeredHere = true;
    const bool done = p.total > 0 && p.answered == p.total;
    m_env.monitor->setProgress(connection, QStringLiteral("%1/%2").arg(p.answered).arg(p.total), done);
    m_env.monitor->progressChanged();
}

bool ServingCore::acceptUpload(quint64 connection)
{
    // Only a pupil who was served a test may send a result, one at a time: the bytes of any other
    // upload are not kept but counted off as they come, and answered when they end.
    if (!pupil(connection).served || (m_uploader && *m_uploader != connection))
        return false;
    m_uploader = connection;
    m_uploadSeen = now();
    return true;
}

void ServingCore::skipped(quint64 connection, const wire::File &file)
{
    if (pupil(connection).served) {
        reply(connection, wire::uploadRefused());
        return;
    }
    m_env.log(LangText(QStringLiteral("msgResultUnasked"),
                       QStringLiteral("Результат от участника, которому не выдавался тест, отклонён:")) +
              QStringLiteral(" \"") + file.name + QStringLiteral("\""));
    reply(connection, wire::resultNotStored(
                          LangText(QStringLiteral("msgResultUnaskedPupil"),
                                   QStringLiteral("Сервер не выдавал этому компьютеру тест и не принял результат"))));
}

void ServingCore::upload(quint64 connection, const wire::File &file)
{
    m_uploader.reset();
    // Accepted when its header came, so the pupil was served; the result is filed under the names of
    // that registration: the file's name is only a label, so nobody can send a result in another's name.
    std::optional<Served> &served = pupil(connection).served;
    if (!served) {
        skipped(connection, file);
        return;
    }
    Receipt receipt;
    receipt.recordDate = m_env.recordDate;
    receipt.klass = served->registration.klass;
    receipt.firstName = served->registration.firstName;
    receipt.surname = served->registration.surname;
    receipt.variant = served->registration.variant;
    receipt.testFileName = served->test.fileName();
    receipt.scale = m_env.scale();
    receipt.label = file.name;
    receipt.address = file.address;
    receipt.received = QDateTime::currentDateTime();
    receipt.result = file.data;
    // The same result from the same registration for the same test in this lesson, from a connection
    // on which nothing was answered: the pupil program did not hear "stored" and sent it again. A real
    // second sitting tells its progress on its connection first, so it is never taken for one.
    const QByteArray identity = spool::Acknowledged::identity(receipt);
    const int questions = served->test.questionCount;
    if (!served->answeredHere && m_acknowledged.contains(identity)) {
        m_env.log(
            LangText(QStringLiteral("msgResultAgain"), QStringLiteral("Результат получен повторно, он уже сохранён:")) +
            u' ' + receipt.surname + u' ' + receipt.firstName);
        served.reset();
        reply(connection, wire::resultStored());
        markDone(connection, questions);
        return;
    }
    QString spooled;
    try {
        // On the disk before the pupil hears "stored": the pupil program deletes its copy then.
        spooled = spool::write(m_env.root, receipt);
    } catch (const UserError &e) {
        m_env.log(LangText(QStringLiteral("msgResultNotStored"),
                           QStringLiteral("Результат не сохранён, ученик отправит его ещё раз:")) +
                  u' ' + receipt.firstName + u' ' + receipt.surname + QStringLiteral(" (") + e.message() + u')');
        reply(connection, wire::resultNotStored(LangText(QStringLiteral("msgResultNotStoredPupil"),
                                                         QStringLiteral("Сервер не может сохранить результат"))));
        return;
    }
    try {
        m_acknowledged.add(identity);
    } catch (const UserError &e) {
        // The result is safe in the spool; only a copy sent again could not be recognised.
        m_env.log(e.message());
    }
    served.reset();
    reply(connection, wire::resultStored());
    // The last progress may have been told on a connection that was lost since.
    markDone(connection, questions);
    if (m_env.file) {
        m_env.file(spooled);
        return;
    }
    for (const QString &line : fileSpooled(m_env.root, spooled).logLines)
        m_env.log(line);
}

void ServingCore::markDone(quint64 connection, int questions)
{
    m_env.monitor->setProgress(connection, QStringLiteral("%1/%1").arg(questions), true);
    m_env.monitor->progressChanged();
}

void ServingCore::connectionLost(quint64 connection)
{
    const auto found = m_pupils.constFind(connection);
    const bool testing = found != m_pupils.constEnd() && found->served;
    const bool serving = m_serving && m_serving->connection == connection;
    if (!testing && !serving && m_uploader != connection)
        return;
    m_env.log(LangText(QStringLiteral("msgPplLost"), QStringLiteral("Соединение с участником прервано:")) + u' ' +
              nameOf(connection));
    m_env.monitor->connectionEnded(connection);
}

void ServingCore::disconnected(quint64 connection)
{
    connectionLost(connection);
    m_pupils.remove(connection);
    m_queue.removeIf([&](const Queued &q) { return q.connection == connection; });
    if (m_uploader == connection)
        m_uploader.reset();
    if (m_serving && m_serving->connection == connection) {
        m_serving.reset();
        serveNext();
    }
}

std::optional<quint64> ServingCore::servingConnection() const
{
    return m_serving ? std::optional<quint64>(m_serving->connection) : std::nullopt;
}

QList<quint64> ServingCore::queue() const
{
    QList<quint64> out;
    for (const Queued &q : m_queue)
        out.append(q.connection);
    return out;
}

} // namespace server
