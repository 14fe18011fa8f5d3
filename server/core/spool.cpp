/*
 * Keeps each received result as a JSON receipt file under <root>/Spool until it is filed, and lets
 * a restarted server recognise results it has already acknowledged. write() gives the receipt a
 * fresh time-ordered id and writes it out; read() checks the version and every text field and
 * rebuilds the Receipt, taking its id from the file name; pending() lists the receipts by name;
 * remove() deletes one and syncs its folder. Acknowledged collects result identities (SHA-256 hex
 * of length-prefixed fields) from the lesson's .lst file and from the waiting receipts of the same
 * record date. keep() appends identities to those lists, so it must run before the matching
 * receipts are removed.
 */
#include "server/core/spool.h"

#include "shared/textfile.h"
#include "shared/usererror.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <unistd.h>

namespace server::spool {
namespace {

// Used both when naming a new receipt and as the filter in pending(), so a file with any other
// extension is never listed or filed.
const QString kExtension = QStringLiteral(".receipt");
// read() rejects any file whose "version" differs from this, including one with no "version" key,
// because toInt() then gives 0.
constexpr int kVersion = 1;

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Every read failure ends here, so callers see one UserError that names the path and the reason.
// Being [[noreturn]], it lets the text lambda in read() return only a value that was checked.
[[noreturn]] void notAReceipt(const QString &path, const QString &why)
{
    throw UserError(QStringLiteral("Файл очереди результатов \"%1\" повреждён: %2").arg(native(path), why));
}

// The name has the form yyyyMMdd-HHmmss-zzz followed by a dash and 8 lowercase hex digits. The hex
// digits are a 32-bit random number, zero-padded to a fixed width so names compare correctly as
// text.
QString newId()
{
    // Time first, so the names sort in the order the results came; the random part keeps two
    // results of the same millisecond apart.
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")) + u'-' +
           QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0'));
}

} // namespace

QString folder(const QString &root)
{
    return root + QStringLiteral("/Spool");
}

QString write(const QString &root, Receipt &receipt)
{
    const QString dir = folder(root);
    // When the Spool folder is new, the root is synced so that the folder's own entry is on the
    // disk before any receipt inside it counts as stored.
    if (!QFileInfo(dir).isDir()) {
        if (!QDir().mkpath(dir))
            throw UserError(QStringLiteral("Невозможно создать папку %1").arg(native(dir)));
        textfile::syncFolder(root);
    }
    QString path;
    // Retries until the name is unused. The id is assigned to the caller's receipt on each pass,
    // so afterwards it matches the file actually written.
    do {
        receipt.id = newId();
        path = dir + u'/' + receipt.id + kExtension;
    } while (QFileInfo::exists(path));

    QJsonArray bounds;
    for (int b : receipt.scale.bounds)
        bounds.append(b);
    // The keys here must match the ones read() expects. The received time is stored in UTC with
    // milliseconds, and the result bytes are stored as base64 because a JSON string cannot hold
    // raw bytes.
    const QJsonObject json{
        {QStringLiteral("version"), kVersion},
        {QStringLiteral("recordDate"), receipt.recordDate},
        {QStringLiteral("class"), receipt.klass},
        {QStringLiteral("firstName"), receipt.firstName},
        {QStringLiteral("surname"), receipt.surname},
        {QStringLiteral("variant"), receipt.variant},
        {QStringLiteral("test"), receipt.testFileName},
        {QStringLiteral("bounds"), bounds},
        {QStringLiteral("strict"), receipt.scale.strict},
        {QStringLiteral("label"), receipt.label},
        {QStringLiteral("address"), receipt.address},
        {QStringLiteral("received"), receipt.received.toUTC().toString(Qt::ISODateWithMs)},
        {QStringLiteral("result"), QString::fromLatin1(receipt.result.toBase64())},
    };
    textfile::writeBytes(path, QJsonDocument(json).toJson(QJsonDocument::Indented));
    return path;
}

Receipt read(const QString &path)
{
    // Both a parse failure and valid JSON that is not an object are reported as a damaged receipt.
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(textfile::readBytes(path), &error);
    if (!doc.isObject())
        notAReceipt(path, error.errorString());
    const QJsonObject json = doc.object();
    if (json.value(QStringLiteral("version")).toInt() != kVersion)
        notAReceipt(path, QStringLiteral("неизвестная версия"));
    // A missing key, or one holding a number or null, throws. An empty string is accepted.
    const auto text = [&](const char *key) {
        const QJsonValue v = json.value(QLatin1String(key));
        if (!v.isString())
            notAReceipt(path, QStringLiteral("нет поля \"%1\"").arg(QLatin1String(key)));
        return v.toString();
    };
    Receipt r;
    // The id comes from the file name, not from the JSON. completeBaseName() strips only the last
    // suffix, which is ".receipt".
    r.id = QFileInfo(path).completeBaseName();
    r.recordDate = text("recordDate");
    r.klass = text("class");
    r.firstName = text("firstName");
    r.surname = text("surname");
    r.variant = text("variant");
    r.testFileName = text("test");
    // bounds and strict are not checked: a missing "bounds" gives an empty list, a non-number
    // entry gives 0, and a missing "strict" gives false.
    for (const QJsonValue &b : json.value(QStringLiteral("bounds")).toArray())
        r.scale.bounds.append(b.toInt());
    r.scale.strict = json.value(QStringLiteral("strict")).toBool();
    r.label = text("label");
    r.address = text("address");
    // A text that does not parse as a date gives an invalid QDateTime, not an error.
    r.received = QDateTime::fromString(text("received"), Qt::ISODateWithMs);
    // AbortOnBase64DecodingErrors turns malformed base64 into an empty optional. Without it, bad
    // characters would be skipped and the wrong bytes kept.
    const auto result =
        QByteArray::fromBase64Encoding(text("result").toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        notAReceipt(path, QStringLiteral("результат не читается"));
    r.result = *result;
    return r;
}

// Names begin with the UTC time to the millisecond, so sorting by name lists the oldest receipt
// first. A missing Spool folder means no receipts, not an error.
QStringList pending(const QString &root)
{
    const QDir dir(folder(root));
    if (!dir.exists())
        return {};
    QStringList paths;
    for (const QString &name : dir.entryList({u'*' + kExtension}, QDir::Files, QDir::Name))
        paths.append(dir.filePath(name));
    return paths;
}

void removeLeftovers(const QString &root)
{
    const QDir dir(folder(root));
    // QDir::Hidden is needed because names starting with a dot are hidden. Failures to remove are
    // ignored, and only the Spool folder itself is searched.
    for (const QString &part : dir.entryList({QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden))
        QFile::remove(dir.filePath(part));
}

// If the file cannot be removed, this throws before any sync. When a PendingFolders is given, the
// folder is only added to it, so several removals can share one later sync.
void remove(const QString &path, textfile::PendingFolders *pending)
{
    QFile file(path);
    if (!file.remove())
        throw UserError(QStringLiteral("Не удаётся удалить файл \"%1\": %2").arg(native(path), file.errorString()));
    const QString folder = QFileInfo(path).absolutePath();
    if (pending)
        pending->add(folder);
    else
        textfile::syncFolder(folder);
}

QString Acknowledged::listPath(const QString &root, const QString &recordDate)
{
    // The date comes from the server's own clock as dd.mm.yy; only its digits make the name.
    QString digits = recordDate;
    digits.removeIf([](QChar c) { return !c.isDigit(); });
    return folder(root) + QStringLiteral("/Acknowledged/") + digits + QStringLiteral(".lst");
}

// 64 is the length of a hex SHA-256 digest. A list that cannot be opened is treated as empty.
Acknowledged::Acknowledged(const QString &root, const QString &recordDate)
{
    QFile file(listPath(root, recordDate));
    if (file.open(QIODevice::ReadOnly)) {
        // A line cut short by a crash is no identity and is passed over.
        for (const QByteArray &line : file.readAll().split('\n'))
            if (line.trimmed().size() == 64)
                m_known.insert(line.trimmed());
    }
    // A waiting receipt already counts as acknowledged: it is on the disk but not yet in the list.
    // Receipts from other lessons are ignored.
    for (const QString &path : pending(root)) {
        try {
            const Receipt r = read(path);
            if (r.recordDate == recordDate)
                m_known.insert(identity(r));
        } catch (const UserError &) {
            // not a receipt: intake moves it aside
        }
    }
}

// Each field is hashed as "<byte length>:<bytes>", so field boundaries cannot shift: "ab" then "c"
// gives "2:ab1:c", while "a" then "bc" gives "1:a2:bc". The scale, label, address, time and id are
// left out, so a copy sent again from another address still matches.
QByteArray Acknowledged::identity(const Receipt &r)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString &part : {r.recordDate, r.klass, r.firstName, r.surname, r.variant, r.testFileName}) {
        const QByteArray utf8 = part.toUtf8();
        hash.addData(QByteArray::number(utf8.size()) + ':' + utf8);
    }
    hash.addData(QByteArray::number(r.result.size()) + ':' + r.result);
    return hash.result().toHex();
}

void Acknowledged::keep(const QString &root, const QList<Receipt> &receipts)
{
    // One append per lesson, in the order the receipts came.
    QStringList paths;
    // QHash keeps no order, so paths records the first-seen order of each lesson's list.
    QHash<QString, QByteArray> lines;
    for (const Receipt &receipt : receipts) {
        const QString path = listPath(root, receipt.recordDate);
        if (!lines.contains(path))
            paths.append(path);
        lines[path] += identity(receipt) + '\n';
    }
    for (const QString &path : paths) {
        QByteArray text = lines[path];
        const QString dir = QFileInfo(path).absolutePath();
        // When the Acknowledged folder is new, its parent (Spool) is synced so the new folder
        // entry is durable.
        if (!QFileInfo(dir).isDir()) {
            if (!QDir().mkpath(dir))
                throw UserError(QStringLiteral("Невозможно создать папку %1").arg(native(dir)));
            textfile::syncFolder(QFileInfo(dir).absolutePath());
        }
        QFile file(path);
        // Checked before open(), because open() creates the file. Only a new file needs its folder
        // synced afterwards.
        const bool created = !file.exists();
        const auto failed = [&] {
            return UserError(QStringLiteral("Не удаётся записать файл %1: %2").arg(native(path), file.errorString()));
        };
        // ReadWrite lets the last byte be read back, and Append makes every write go to the end.
        // Unbuffered sends the bytes straight to the descriptor, so fsync covers them.
        if (!file.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered))
            throw failed();
        // A line cut short by a crash or a failed write must not swallow the first line of this one.
        char last = '\n';
        // For example, a file ending "…ab12" with no newline gets "\n" before the new lines. The
        // cut line then stands alone and fails the 64-character test when the list is read.
        if (file.size() > 0 && (!file.seek(file.size() - 1) || !file.getChar(&last)))
            throw failed();
        if (last != '\n')
            text.prepend('\n');
        // A short write or a failed fsync throws. Lists already written for earlier lessons in
        // this call stay written.
        if (file.write(text) != text.size() || ::fsync(file.handle()) != 0)
            throw failed();
        file.close();
        if (created)
            textfile::syncFolder(dir);
    }
}

} // namespace server::spool
