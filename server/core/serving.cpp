#include "server/core/serving.h"

#include "server/core/intake.h"
#include "server/core/spool.h"

#include "shared/lang.h"
#include "shared/safename.h"
#include "shared/textfile.h"
#include "shared/usererror.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace server {

ServingCore::ServingCore(ServingEnvironment env) : m_env(std::move(env)), m_acknowledged(m_env.root, m_env.recordDate)
{}

ServingCore::Pupil &ServingCore::pupil(quint64 connection)
{
    auto found = m_pupils.find(connection);
    if (found == m_pupils.end()) {
        found = m_pupils.insert(connection, Pupil{});
        found->receiver.setFileFilter(
            [this, connection](const wire::FileProgress &f) { return acceptUpload(connection, f.size); });
    }
    return *found;
}

void ServingCore::connected(quint64 connection)
{
    pupil(connection);
}

void ServingCore::received(quint64 connection, QByteArrayView bytes)
{
    if (const auto upload = m_uploads.find(connection); upload != m_uploads.end())
        upload->seen = now();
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
    if (const auto serving = m_serving.find(connection); serving != m_serving.end())
        serving->lastProgress = now();
}

void ServingCore::tick()
{
    if (!m_env.now)
        return;
    // Each slot has its own limit: one pupil that stops holds up nobody but itself.
    const qint64 at = now();
    for (const quint64 connection : servingConnections()) {
        const auto serving = m_serving.constFind(connection);
        if (serving != m_serving.cend() && at - serving->lastProgress > m_env.servingTimeoutMs)
            drop(connection,
                 LangText(QStringLiteral("msgServeTimeout"),
                          QStringLiteral("Участник не принимает тест, соединение закрыто, обслуживается следующий:")) +
                     u' ' + nameOf(connection));
    }
    for (const quint64 connection : uploadConnections()) {
        const auto upload = m_uploads.constFind(connection);
        if (upload != m_uploads.cend() && at - upload->seen > m_env.uploadTimeoutMs)
            drop(connection, LangText(QStringLiteral("msgUploadTimeout"),
                                      QStringLiteral("Результат не приходит, соединение закрыто:")) +
                                 u' ' + nameOf(connection));
    }
}

QString ServingCore::nameOf(quint64 connection) const
{
    const auto found = m_pupils.constFind(connection);
    if (found != m_pupils.constEnd() && found->served)
        return found->served->registration.surname + u' ' + found->served->registration.firstName;
    for (const Queued &q : m_queue)
        if (q.connection == connection)
            return q.registration.surname + u' ' + q.registration.firstName;
    if (m_serving.contains(connection))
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
    if (m_serving.contains(connection))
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
    // Slots are filled from the queue as soon as they free up, so a free slot means nobody waits.
    if (!slotFree()) {
        m_queue.append({connection, r});
        reply(connection, wire::wait());
        tellServing();
        return;
    }
    serve(connection, r);
    tellServing();
}

void ServingCore::serveNext()
{
    while (slotFree() && !m_queue.isEmpty()) {
        const Queued next = m_queue.takeFirst();
        serve(next.connection, next.registration);
    }
    tellServing();
}

void ServingCore::tellServing()
{
    m_env.monitor->servingChanged(int(m_serving.size()), int(m_queue.size()));
}

// Starts serving a pupil in a free slot; false when the pupil was refused and the slot is still free.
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
    m_serving.insert(connection,
                     Serving{connection, *test, test->resources, int(test->resources.size()), now(), ++m_order});
    if (!sendFile(connection, test->path)) {
        m_serving.remove(connection);
        reply(connection, wire::noVariant());
        return false;
    }
    Pupil &p = pupil(connection);
    p.served = Served{r, *test};
    p.wasServed = true;
    m_env.monitor->addRow(row);
    // Several pupils are served at once: the line says which one.
    m_env.log(LangText(QStringLiteral("ConnPpl"), QStringLiteral("Участник подключается ...")) + u' ' + r.surname +
              u' ' + r.firstName);
    return true;
}

bool ServingCore::sendFile(quint64 connection, const QString &path)
{
    try {
        const CachedFile &file = fileBytes(path);
        // Two sends, the bytes one shared copy for every connection: the socket keeps a reference
        // to them rather than a copy, so many pupils served at once cost no memory per file.
        m_env.send(connection, file.header);
        m_env.send(connection, file.bytes);
        return true;
    } catch (const UserError &e) {
        m_env.log(LangText(QStringLiteral("msgSendFailed"), QStringLiteral("Не удалось отправить файл:")) + u' ' +
                  e.message());
        return false;
    }
}

// A class takes the same test: its files are read from disk once and kept while they stay unchanged
// on disk, up to a bound, instead of being read again for every pupil. Whether a file changed is
// looked at no more than once a second, not for every pupil it goes to.
const ServingCore::CachedFile &ServingCore::fileBytes(const QString &path)
{
    const qint64 at = now();
    const auto cached = m_files.find(path);
    if (cached != m_files.end() && m_env.now && at - cached->checkedAt < kFileCheckMs)
        return *cached;
    const QFileInfo info(path);
    if (cached != m_files.end() && cached->modified == info.lastModified() && cached->bytes.size() == info.size()) {
        cached->checkedAt = at;
        return *cached;
    }
    const QByteArray bytes = textfile::readBytes(path);
    CachedFile file{info.lastModified(), at, wire::fileHeader(info.fileName(), bytes.size()), bytes};
    if (cached != m_files.end())
        m_cachedBytes -= m_files.take(path).bytes.size();
    if (m_cachedBytes + bytes.size() > kFileCacheBytes) {
        m_uncached = std::move(file); // sent, not kept
        return m_uncached;
    }
    m_cachedBytes += bytes.size();
    return *m_files.insert(path, std::move(file));
}

void ServingCore::fileReceived(quint64 connection)
{
    // Only the pupil being served acknowledges files; anything else is a stray message.
    const auto serving = m_serving.find(connection);
    if (serving == m_serving.end())
        return;
    // An honest pupil program acknowledges a file only once it has all of it: by then nothing of it
    // waits here. One that acknowledges without reading would be sent the whole test into memory.
    if (readsTooLittle(connection)) {
        drop(connection, LangText(QStringLiteral("msgNotReading"),
                                  QStringLiteral("Участник не принимает данные, соединение закрыто:")) +
                             u' ' + nameOf(connection));
        return;
    }
    Serving &s = *serving;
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
    m_serving.erase(serving);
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

bool ServingCore::acceptUpload(quint64 connection, qint64 size)
{
    // Only a pupil who was served a test may send a result. Results come in side by side, each into
    // a buffer of its own, while their announced sizes stay within the bound: the bytes of any other
    // upload are not kept but counted off as they come, and answered when they end.
    if (!pupil(connection).served || m_uploads.contains(connection))
        return false;
    if (!m_uploads.isEmpty() && m_uploadBytes + size > m_env.uploadBytes)
        return false;
    m_uploads.insert(connection, Upload{size, now(), ++m_order});
    m_uploadBytes += size;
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
    if (const auto done = m_uploads.find(connection); done != m_uploads.end()) {
        m_uploadBytes -= done->size;
        m_uploads.erase(done);
    }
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
    m_acknowledged.remember(identity);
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
    const bool serving = m_serving.contains(connection);
    if (!testing && !serving && !m_uploads.contains(connection))
        return;
    m_env.log(LangText(QStringLiteral("msgPplLost"), QStringLiteral("Соединение с участником прервано:")) + u' ' +
              nameOf(connection));
    m_env.monitor->connectionEnded(connection);
}

void ServingCore::disconnected(quint64 connection)
{
    connectionLost(connection);
    m_pupils.remove(connection);
    if (const auto upload = m_uploads.find(connection); upload != m_uploads.end()) {
        m_uploadBytes -= upload->size;
        m_uploads.erase(upload);
    }
    const bool wasQueued = m_queue.removeIf([&](const Queued &q) { return q.connection == connection; }) > 0;
    if (m_serving.remove(connection))
        serveNext();
    else if (wasQueued)
        tellServing();
}

namespace {

// The connections of a table whose entries carry the order they began in, in that order.
template <typename Entry> QList<quint64> inOrder(const QHash<quint64, Entry> &table)
{
    QList<QPair<quint64, quint64>> byOrder;
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        byOrder.append({it->order, it.key()});
    std::sort(byOrder.begin(), byOrder.end());
    QList<quint64> out;
    for (const auto &[order, connection] : byOrder)
        out.append(connection);
    return out;
}

} // namespace

QList<quint64> ServingCore::servingConnections() const
{
    return inOrder(m_serving);
}

QList<quint64> ServingCore::uploadConnections() const
{
    return inOrder(m_uploads);
}

QList<quint64> ServingCore::queue() const
{
    QList<quint64> out;
    for (const Queued &q : m_queue)
        out.append(q.connection);
    return out;
}

} // namespace server
