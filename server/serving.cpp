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

ServingCore::ServingCore(ServingEnvironment env) : m_env(std::move(env)) {}

void ServingCore::connected(quint64 connection)
{
    m_pupils.insert(connection, Pupil{});
}

void ServingCore::received(quint64 connection, QByteArrayView bytes)
{
    auto found = m_pupils.find(connection);
    if (found == m_pupils.end())
        found = m_pupils.insert(connection, Pupil{});
    const QList<wire::Receiver::Event> events = found->receiver.feed(bytes);
    // An upload whose header has come in holds the slot until its last byte is in.
    if (!m_uploader && found->receiver.fileProgress())
        m_uploader = connection;
    for (const wire::Receiver::Event &event : events) {
        switch (event.kind) {
        case wire::Receiver::Event::Kind::Message:
            handle(connection, *event.message);
            break;
        case wire::Receiver::Event::Kind::Dropped:
            m_env.log(
                LangText(QStringLiteral("msgDropped"), QStringLiteral("Получены неизвестные данные, пропущены:")) +
                u' ' + event.reason);
            break;
        case wire::Receiver::Event::Kind::Malformed:
            m_env.log(
                LangText(QStringLiteral("msgMalformed"), QStringLiteral("Ошибочное сообщение, соединение закрыто:")) +
                u' ' + event.reason);
            m_env.close(connection);
            return;
        }
        if (!m_pupils.contains(connection))
            return; // closed while handling
    }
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
    for (Queued &q : m_queue) {
        if (q.connection == connection) {
            q.registration = r; // pressed OK again while waiting
            m_env.send(connection, wire::wait());
            return;
        }
    }
    if (m_serving) {
        m_queue.append({connection, r});
        m_env.send(connection, wire::wait());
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
        m_env.send(connection, wire::noVariant());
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
    m_serving = Serving{connection, *test, test->resources, int(test->resources.size())};
    if (!sendFile(connection, test->path)) {
        m_serving.reset();
        m_env.send(connection, wire::noVariant());
        return false;
    }
    m_pupils[connection].served = Served{r, *test};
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
    Serving &s = *m_serving;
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
    const bool done = p.total > 0 && p.answered == p.total;
    m_env.monitor->setProgress(connection, QStringLiteral("%1/%2").arg(p.answered).arg(p.total), done);
    m_env.monitor->progressChanged();
}

void ServingCore::upload(quint64 connection, const wire::File &file)
{
    if (m_uploader && *m_uploader != connection) {
        m_env.send(connection, wire::uploadRefused());
        return;
    }
    m_uploader.reset();

    // Only a pupil who was served a test may send a result, once, and it is filed under the names of
    // that registration: the file's name is only a label, so nobody can send a result in another's name.
    std::optional<Served> &served = m_pupils[connection].served;
    if (!served) {
        m_env.log(LangText(QStringLiteral("msgResultUnasked"),
                           QStringLiteral("Результат от участника, которому не выдавался тест, отклонён:")) +
                  QStringLiteral(" \"") + file.name + QStringLiteral("\""));
        m_env.send(connection, wire::resultNotStored(LangText(
                                   QStringLiteral("msgResultUnaskedPupil"),
                                   QStringLiteral("Сервер не выдавал этому компьютеру тест и не принял результат"))));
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
    QString spooled;
    try {
        // On the disk before the pupil hears "stored": the pupil program deletes its copy then.
        spooled = spool::write(m_env.root, receipt);
    } catch (const UserError &e) {
        m_env.log(LangText(QStringLiteral("msgResultNotStored"),
                           QStringLiteral("Результат не сохранён, ученик отправит его ещё раз:")) +
                  u' ' + receipt.firstName + u' ' + receipt.surname + QStringLiteral(" (") + e.message() + u')');
        m_env.send(connection, wire::resultNotStored(LangText(QStringLiteral("msgResultNotStoredPupil"),
                                                              QStringLiteral("Сервер не может сохранить результат"))));
        return;
    }
    served.reset();
    m_env.send(connection, wire::resultStored());
    if (m_env.file) {
        m_env.file(spooled);
        return;
    }
    for (const QString &line : fileSpooled(m_env.root, spooled).logLines)
        m_env.log(line);
}

void ServingCore::disconnected(quint64 connection)
{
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
