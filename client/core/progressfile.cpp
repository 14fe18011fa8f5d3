/*
 * Saves and loads a pupil's test in progress as an indented JSON object, in a file whose name is
 * built from the pupil's names and a short hash key. write() turns SavedProgress into JSON and
 * hands the bytes to textfile::writeBytes. read() checks the size, parses the bytes and checks the
 * version and every field, then accepts the file only if its name equals the one pathFor gives for
 * the names inside it. find() lists the folder's progress files, newest first.
 */
#include "client/core/progressfile.h"

#include "shared/safename.h"
#include "shared/textfile.h"
#include "shared/usererror.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace client::progressfile {
namespace {

// read() refuses a file whose version differs from this number.
constexpr int kVersion = 1;
const QString kExtension = QStringLiteral(".progress");
// Far beyond any test, small enough that a damaged file never takes the program's memory.
constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;
// read() refuses a file with more answers than this before looking at any of them.
constexpr int kMaxAnswers = 100000;

QString keyOf(const QString &firstName, const QString &surname, const QString &klass, const QString &variant)
{
    // Joined with newlines, so for example "Ann", "Lee", "5A", "1" hash as "Ann\nLee\n5A\n1", and
    // moving text from one field into another gives a different key.
    const QByteArray exact = QStringList{firstName, surname, klass, variant}.join(u'\n').toUtf8();
    // The key is the first 16 hex digits, that is 64 bits, of the SHA-256.
    return QString::fromLatin1(QCryptographicHash::hash(exact, QCryptographicHash::Sha256).toHex().left(16));
}

QJsonArray intArray(const QList<int> &values)
{
    QJsonArray out;
    for (int v : values)
        out.append(v);
    return out;
}

std::optional<QList<int>> readInts(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QList<int> out;
    for (const QJsonValue &v : value.toArray()) {
        // A number that is not an integer fails, e.g. 1.5, and so does one outside int's range,
        // because its int conversion no longer equals it.
        if (!v.isDouble() || v.toDouble() != double(v.toInt()))
            return std::nullopt;
        out.append(v.toInt());
    }
    return out;
}

} // namespace

QString pathFor(const QString &folder, const QString &firstName, const QString &surname, const QString &klass,
                const QString &variant)
{
    // For example, Ann Lee gives "<storeName of "Lee Ann">.<16 hex digits>.progress" in the
    // folder.
    return QDir(folder).filePath(safename::storeName(surname + u' ' + firstName) + u'.' +
                                 keyOf(firstName, surname, klass, variant) + kExtension);
}

void write(const QString &path, const SavedProgress &p)
{
    QJsonArray answers;
    for (const PupilAnswer &a : p.answers) {
        answers.append(QJsonObject{{QStringLiteral("ticked"), intArray(a.ticked)},
                                   {QStringLiteral("rightOrder"), QJsonArray::fromStringList(a.rightOrder)},
                                   {QStringLiteral("typed"), a.typed}});
    }
    const QJsonObject json{
        {QStringLiteral("version"), kVersion},
        {QStringLiteral("firstName"), p.firstName},
        {QStringLiteral("surname"), p.surname},
        {QStringLiteral("class"), p.klass},
        {QStringLiteral("variant"), p.variant},
        {QStringLiteral("test"), p.testName},
        {QStringLiteral("testHash"), QString::fromLatin1(p.testHash)},
        {QStringLiteral("order"), intArray(p.order)},
        {QStringLiteral("answers"), answers},
        {QStringLiteral("questionShownAt"), QString::number(p.questionShownAtMs)},
    };
    textfile::writeBytes(path, QJsonDocument(json).toJson(QJsonDocument::Indented));
}

std::optional<SavedProgress> read(const QString &path, QString *why)
{
    // Sets the reason only when the caller asked for it.
    const auto refuse = [&](const QString &reason) -> std::optional<SavedProgress> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    // The size is checked before any byte is read; for a missing file QFileInfo reports 0, and
    // readBytes then gives the reason.
    if (QFileInfo(path).size() > kMaxFileBytes)
        return refuse(QStringLiteral("too large"));
    QByteArray bytes;
    try {
        bytes = textfile::readBytes(path);
    } catch (const UserError &e) {
        return refuse(e.message());
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    // An empty, torn or non-object file stops here with the parser's message.
    if (!doc.isObject())
        return refuse(error.errorString());
    const QJsonObject json = doc.object();
    // A missing version reads as 0 and is refused like an unknown one.
    if (json.value(QStringLiteral("version")).toInt() != kVersion)
        return refuse(QStringLiteral("unknown version"));

    SavedProgress p;
    const std::pair<const char *, QString *> texts[] = {
        {"firstName", &p.firstName}, {"surname", &p.surname}, {"class", &p.klass},
        {"variant", &p.variant},     {"test", &p.testName},
    };
    // Each of the five names must be present as a non-empty string.
    for (const auto &[key, field] : texts) {
        const QJsonValue v = json.value(QLatin1String(key));
        if (!v.isString() || v.toString().isEmpty())
            return refuse(QStringLiteral("no \"%1\"").arg(QLatin1String(key)));
        *field = v.toString();
    }
    // A missing or non-string hash reads as empty and is refused.
    p.testHash = json.value(QStringLiteral("testHash")).toString().toLatin1();
    if (p.testHash.isEmpty())
        return refuse(QStringLiteral("no test hash"));
    bool ok = false;
    // ok stays false when the value is missing, not a string or not a whole number.
    p.questionShownAtMs = json.value(QStringLiteral("questionShownAt")).toString().toLongLong(&ok);
    if (!ok)
        return refuse(QStringLiteral("no time"));
    const std::optional<QList<int>> order = readInts(json.value(QStringLiteral("order")));
    if (!order)
        return refuse(QStringLiteral("no question order"));
    p.order = *order;
    const QJsonValue answers = json.value(QStringLiteral("answers"));
    if (!answers.isArray() || answers.toArray().size() > kMaxAnswers)
        return refuse(QStringLiteral("no answers"));
    for (const QJsonValue &v : answers.toArray()) {
        // An entry that is not an object reads as an empty object, so its missing "ticked" refuses
        // the whole file.
        const QJsonObject a = v.toObject();
        const std::optional<QList<int>> ticked = readInts(a.value(QStringLiteral("ticked")));
        const QJsonValue right = a.value(QStringLiteral("rightOrder"));
        const QJsonValue typed = a.value(QStringLiteral("typed"));
        if (!ticked || !right.isArray() || !typed.isString())
            return refuse(QStringLiteral("an answer cannot be read"));
        PupilAnswer answer;
        answer.ticked = *ticked;
        // Items of rightOrder are not checked: one that is not a string is taken as an empty
        // string.
        for (const QJsonValue &item : right.toArray())
            answer.rightOrder.append(item.toString());
        answer.typed = typed.toString();
        p.answers.append(answer);
    }
    // A file copied or renamed onto another pupil's name is not that pupil's work.
    if (QFileInfo(path).fileName() != QFileInfo(pathFor({}, p.firstName, p.surname, p.klass, p.variant)).fileName())
        return refuse(QStringLiteral("kept under another pupil's name"));
    return p;
}

QStringList find(const QString &folder)
{
    const QDir dir(folder);
    QStringList out;
    // Only plain files ending in the extension; QDir::Time sorts them by modification time, newest
    // first.
    for (const QFileInfo &info : dir.entryInfoList({u'*' + kExtension}, QDir::Files, QDir::Time))
        out.append(info.filePath());
    return out;
}

} // namespace client::progressfile
