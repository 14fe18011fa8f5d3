/*
 * Builds and decodes the keyword-led messages declared in wire.h. Decoding starts with tokenAt,
 * which matches the held bytes against the keyword table of the receiving side. decodeText then
 * cuts "&"-ended fields, while decodeFile cuts "#"-ended header fields and waits until the
 * announced byte count has arrived. resync picks the restart point after bytes that begin no
 * keyword. Receiver::feed keeps one buffer per connection, calls decodeHeld in a loop until it
 * needs more bytes, and either takes a file's bytes from that buffer or counts off a refused file
 * without holding it. Builders encode each field in CP1251 and refuse any field that contains its
 * separator.
 */
#include "wire.h"

#include "cp1251.h"
#include "safename.h"
#include "textfile.h"
#include "usererror.h"

#include <QDir>

#include <array>

namespace wire {
namespace {

// Which message a keyword begins; File is the only kind listed in both tables.
enum class Kind {
    Registration,
    FileReceived,
    LogLine,
    Progress,
    Wait,
    NoVariant,
    TestHeader,
    UploadRefused,
    ResultStored,
    ResultNotStored,
    File
};

struct Token
{
    QByteArrayView text; // keyword with its separator
    Kind kind;
    // -1 for the test header: decodeText reads the grade count N from the first field and needs 1
    // + N + 3 fields.
    int fields; // fixed field count; the test header counts its own
};

// Shared by both tables with different field counts: an upload to the server carries name, size
// and address (3), a download to the pupil carries name and size (2).
constexpr QByteArrayView kFile = "file#";

constexpr std::array<Token, 5> kToServer = {{
    {"registr&", Kind::Registration, 5},
    {"edlf&", Kind::FileReceived, 1},
    {"msglog&", Kind::LogLine, 1},
    {"complit&", Kind::Progress, 2},
    {kFile, Kind::File, 3},
}};

constexpr std::array<Token, 7> kToClient = {{
    {"wait&", Kind::Wait, 0},
    {"not_var&", Kind::NoVariant, 0},
    {"test&", Kind::TestHeader, -1},
    {"waitres&", Kind::UploadRefused, 0},
    {"edlr&", Kind::ResultStored, 0},
    {"errres&", Kind::ResultNotStored, 1},
    {kFile, Kind::File, 2},
}};

// The side picks the table, so each side only ever matches the keywords sent to it.
template <typename F> void forEachToken(Side side, const F &f)
{
    if (side == Side::Server)
        for (const Token &t : kToServer)
            f(t);
    else
        for (const Token &t : kToClient)
            f(t);
}

// The token that the bytes begin with; `prefix` tells whether the bytes could still grow into one.
const Token *tokenAt(QByteArrayView bytes, Side side, bool &prefix)
{
    // No keyword in either table is a prefix of another (e.g. "wait&" and "waitres&" differ at the
    // fifth byte), so at most one token matches.
    const Token *found = nullptr;
    prefix = false;
    forEachToken(side, [&](const Token &t) {
        // Example: held "wa" on the client side matches nothing but is the start of "wait&" and
        // "waitres&", so prefix becomes true and the caller waits.
        if (bytes.startsWith(t.text))
            found = &t;
        else if (bytes.size() < t.text.size() && t.text.startsWith(bytes))
            prefix = true;
    });
    return found;
}

// Where the next possible message starts after bytes that are none.
qsizetype resync(QByteArrayView held, Side side)
{
    // Starting at 1 drops at least one byte, so decoding always advances. A tail that could still
    // grow into a keyword is kept: held "xyzfi" on either side returns 3, leaving "fi".
    for (qsizetype i = 1; i < held.size(); ++i) {
        bool prefix = false;
        if (tokenAt(held.sliced(i), side, prefix) || prefix)
            return i;
    }
    return held.size();
}

std::optional<qint64> number(QByteArrayView digits, qint64 max)
{
    // At most 18 digits keeps value * 10 + 9 within qint64. Signs, spaces and an empty field are
    // refused. Example: "007" gives 7, and "101" with max 100 gives nullopt.
    if (digits.isEmpty() || digits.size() > 18)
        return std::nullopt;
    qint64 value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > max)
        return std::nullopt;
    return value;
}

QString text(QByteArrayView bytes)
{
    return cp1251::decode(bytes);
}

QString show(QByteArrayView bytes)
{
    // Only for log reasons: the first 40 bytes, control characters shown as ".", and "..." when
    // more bytes follow.
    constexpr qsizetype kShown = 40;
    QString s = text(bytes.first(std::min(bytes.size(), kShown)));
    for (QChar &c : s)
        if (c.unicode() < 0x20)
            c = u'.';
    return bytes.size() > kShown ? s + QStringLiteral("...") : s;
}

Decoded malformed(const QString &reason)
{
    Decoded d;
    d.status = Decoded::Status::Malformed;
    d.reason = reason;
    return d;
}

Decoded incomplete(qsizetype held)
{
    // A default Decoded is Incomplete with length 0. Waiting stops once the unfinished header or
    // text exceeds kMaxTextSize.
    if (held > kMaxTextSize)
        return malformed(QStringLiteral("сообщение длиннее %1 байт").arg(kMaxTextSize));
    return {};
}

// Fields after the keyword, each ended by sep, as far as they have arrived (at most `max`).
QList<QByteArrayView> fieldsOf(QByteArrayView held, qsizetype from, char sep, int max, qsizetype &end)
{
    // end ends up just past the last separator found. Example: held "edlf&abc&xy", from 5, max 1
    // gives ["abc"] and end 9. Stopping at max keeps a file's payload from being scanned for
    // separators.
    QList<QByteArrayView> fields;
    end = from;
    while (fields.size() < max) {
        const qsizetype at = held.indexOf(sep, end);
        if (at < 0)
            break;
        fields.append(held.sliced(end, at - end));
        end = at + 1;
    }
    return fields;
}

Decoded complete(Message message, qsizetype length)
{
    // A file's length includes its payload, so only text messages are held to kMaxTextSize.
    if (length > kMaxTextSize && !std::holds_alternative<File>(message))
        return malformed(QStringLiteral("сообщение длиннее %1 байт").arg(kMaxTextSize));
    Decoded d;
    d.status = Decoded::Status::Complete;
    d.message = std::move(message);
    d.length = length;
    return d;
}

Decoded decodeFile(QByteArrayView held, const Token &token, Side side, bool copyPayload)
{
    qsizetype end = 0;
    const QList<QByteArrayView> f = fieldsOf(held, token.text.size(), '#', token.fields, end);
    // The header is limited before its fields are checked, so a header that never ends is refused.
    if (end > kMaxTextSize)
        return malformed(QStringLiteral("заголовок файла длиннее %1 байт").arg(kMaxTextSize));
    // The size is checked as soon as its field has arrived, before the address, so a bad size is
    // refused without waiting for more bytes.
    if (f.size() >= 2 && !number(f[1], maxFileSize(side)))
        return malformed(QStringLiteral("недопустимый размер файла \"%1\" (не число или больше %2 байт)")
                             .arg(show(f[1]))
                             .arg(maxFileSize(side)));
    if (f.size() < token.fields)
        return incomplete(held.size());

    const qint64 size = *number(f[1], maxFileSize(side));
    // arrived can exceed size when the next message follows in the same buffer. Example:
    // "file#a.tst#3#xyzwait&" on the client gives end 13, arrived 8, payload "xyz" and length 16.
    const qint64 arrived = held.size() - end;
    if (arrived < size) {
        Decoded d;
        // Status stays Incomplete; the FileProgress tells how far the file has come.
        d.file = FileProgress{text(f[0]), size, arrived, token.fields > 2 ? text(f[2]) : QString()};
        return d;
    }
    // Without copyPayload, data stays empty and payload marks where the file's bytes start, so
    // Receiver can take them from its own buffer.
    File file{text(f[0]), copyPayload ? held.sliced(end, size).toByteArray() : QByteArray(),
              token.fields > 2 ? text(f[2]) : QString()};
    Decoded d = complete(std::move(file), end + size);
    d.payload = end;
    return d;
}

Decoded decodeText(QByteArrayView held, const Token &token)
{
    int needed = token.fields;
    qsizetype end = 0;
    if (token.kind == Kind::TestHeader) {
        const QList<QByteArrayView> first = fieldsOf(held, token.text.size(), '&', 1, end);
        if (first.isEmpty())
            return incomplete(held.size());
        // Must be 1..100, the same range testHeader builds. Example: "test&2&50&80&0&Title&30&"
        // gives 2 grades and needs 6 fields.
        const auto grades = number(first[0], 100);
        if (!grades || *grades < 1)
            return malformed(QStringLiteral("недопустимое число оценок \"%1\"").arg(show(first[0])));
        needed = 1 + int(*grades) + 3;
    }
    const QList<QByteArrayView> f = fieldsOf(held, token.text.size(), '&', needed, end);
    if (f.size() < needed)
        return incomplete(held.size());

    switch (token.kind) {
    case Kind::Registration:
        return complete(Registration{text(f[0]), text(f[1]), text(f[2]), text(f[3]), text(f[4])}, end);
    case Kind::FileReceived:
        return complete(FileReceived{text(f[0])}, end);
    case Kind::LogLine:
        return complete(LogLine{text(f[0])}, end);
    case Kind::Progress: {
        // Split at the first "/": "3/10" gives 3 and 10, while "3/" or "3" is refused as
        // malformed.
        const qsizetype slash = f[1].indexOf('/');
        const auto answered = slash < 0 ? std::nullopt : number(f[1].first(slash), 1'000'000);
        const auto total = slash < 0 ? std::nullopt : number(f[1].sliced(slash + 1), 1'000'000);
        if (!answered || !total)
            return malformed(QStringLiteral("недопустимый ход тестирования \"%1\"").arg(show(f[1])));
        return complete(Progress{text(f[0]), int(*answered), int(*total)}, end);
    }
    case Kind::TestHeader: {
        TestHeader h;
        // Equals the grade count read first, since f.size() is exactly needed here.
        const int grades = int(f.size()) - 4;
        for (int i = 1; i <= grades; ++i) {
            const auto bound = number(f[i], 100);
            if (!bound)
                return malformed(QStringLiteral("недопустимая граница оценки \"%1\"").arg(show(f[i])));
            h.bounds.append(int(*bound));
        }
        // Only 0 or 1 passes as the strict flag.
        const auto strict = number(f[grades + 1], 1);
        const auto minutes = number(f[grades + 3], 1'000'000);
        if (!strict || !minutes)
            return malformed(QStringLiteral("недопустимый заголовок теста \"%1\"").arg(show(held.first(end))));
        h.strict = *strict == 1;
        h.title = text(f[grades + 2]);
        h.minutes = int(*minutes);
        return complete(std::move(h), end);
    }
    case Kind::Wait:
        return complete(Wait{}, end);
    case Kind::NoVariant:
        return complete(NoVariant{}, end);
    case Kind::UploadRefused:
        return complete(UploadRefused{}, end);
    case Kind::ResultStored:
        return complete(ResultStored{}, end);
    case Kind::ResultNotStored:
        return complete(ResultNotStored{text(f[0])}, end);
    // decodeHeld sends files to decodeFile, so this case falls through to the internal error.
    case Kind::File:
        break;
    }
    return malformed(QStringLiteral("внутренняя ошибка разбора"));
}

// --- building ------------------------------------------------------------------------------------

void checkField(const QString &field, QChar separator)
{
    // Checked before encoding, so nothing is built for a field that would split into two.
    if (field.contains(separator))
        throw UserError(
            QStringLiteral("Текст \"%1\" не может быть передан: он содержит знак \"%2\"").arg(field, separator));
}

QByteArray textMessage(QByteArrayView keyword, const QStringList &fields)
{
    // Every field, the last included, is followed by "&": fileReceived("a") gives "edlf&a&".
    QByteArray out(keyword.data(), keyword.size());
    for (const QString &field : fields) {
        checkField(field, u'&');
        out += cp1251::encodeOrThrow(field, QStringLiteral("сообщение сети"));
        out += '&';
    }
    return out;
}

} // namespace

QByteArray registration(const Registration &r)
{
    return textMessage("registr&", {r.firstName, r.surname, r.variant, r.klass, r.address});
}

QByteArray wait()
{
    return "wait&";
}

QByteArray noVariant()
{
    return "not_var&";
}

QByteArray fileReceived(const QString &address)
{
    return textMessage("edlf&", {address});
}

QByteArray testHeader(const TestHeader &h)
{
    // Mirrors what decodeText accepts for the grade count and bounds.
    if (h.bounds.isEmpty() || h.bounds.size() > 100 ||
        std::any_of(h.bounds.begin(), h.bounds.end(), [](int b) { return b < 0 || b > 100; }))
        throw UserError(
            QStringLiteral("Шкала оценок не может быть передана: нужно от 1 до 100 оценок с границами 0..100"));
    QStringList fields{QString::number(h.bounds.size())};
    for (int bound : h.bounds)
        fields.append(QString::number(bound));
    // Must follow decodeText's order: count, bounds, strict flag, title, minutes.
    fields << (h.strict ? QStringLiteral("1") : QStringLiteral("0")) << h.title << QString::number(h.minutes);
    return textMessage("test&", fields);
}

QByteArray logLine(const QString &text)
{
    return textMessage("msglog&", {text});
}

QByteArray progress(const QString &address, int answered, int total)
{
    return textMessage("complit&", {address, QStringLiteral("%1/%2").arg(answered).arg(total)});
}

QByteArray uploadRefused()
{
    return "waitres&";
}

QByteArray resultStored()
{
    return "edlr&";
}

QByteArray resultNotStored(const QString &reason)
{
    QString text = reason;
    // Replaced rather than refused, so a reason is never rejected for containing "&".
    text.replace(u'&', u'+');
    return textMessage("errres&", {text});
}

QByteArray fileHeader(const QString &name, qint64 size, const std::optional<QString> &address)
{
    QStringList fields{name, QString::number(size)};
    if (address)
        fields.append(*address);
    QByteArray out(kFile.data(), kFile.size());
    for (const QString &field : fields) {
        checkField(field, u'#');
        out += cp1251::encodeOrThrow(field, QStringLiteral("заголовок файла"));
        out += '#';
    }
    return out;
}

QByteArray fileTransfer(const File &file, bool withAddress)
{
    // The announced size is taken from the data itself, so the header and the bytes that follow
    // always agree.
    return fileHeader(file.name, file.data.size(), withAddress ? std::optional<QString>(file.address) : std::nullopt) +
           file.data;
}

QString saveReceivedFile(const QString &folder, const File &file)
{
    const std::optional<QString> name = safename::bareFileName(file.name);
    if (!name)
        throw UserError(QStringLiteral("Недопустимое имя принятого файла \"%1\"").arg(file.name));
    const QString path = QDir(folder).filePath(*name);
    textfile::writeBytes(path, file.data);
    return path;
}

namespace {

Decoded decodeHeld(QByteArrayView held, Side side, bool copyPayload)
{
    // Nothing held means wait for bytes (status Incomplete).
    if (held.isEmpty())
        return {};
    bool prefix = false;
    const Token *token = tokenAt(held, side, prefix);
    if (!token) {
        if (prefix)
            return {};
        Decoded d;
        d.status = Decoded::Status::Dropped;
        // Drops up to the next offset where a keyword starts or may start; the reason shows
        // exactly the dropped bytes.
        d.length = resync(held, side);
        d.reason = QStringLiteral("неизвестное сообщение \"%1\"").arg(show(held.first(d.length)));
        return d;
    }
    return token->kind == Kind::File ? decodeFile(held, *token, side, copyPayload) : decodeText(held, *token);
}

} // namespace

Decoded decode(QByteArrayView held, Side side)
{
    // Copies the payload into the File for callers that decode outside a Receiver.
    return decodeHeld(held, side, true);
}

bool Receiver::keepFile(const FileProgress &file)
{
    // The filter is asked at most once per file, until m_keepFile is reset; with no filter set,
    // every file is kept.
    if (!m_keepFile)
        m_keepFile = !m_keep || m_keep(file);
    return *m_keepFile;
}

qsizetype Receiver::skip(QByteArrayView bytes, QList<Event> &events)
{
    // Takes no more than the refused file still owes; any bytes after it begin the next message.
    const qsizetype taken = qsizetype(std::min<qint64>(m_skipLeft, bytes.size()));
    m_skipLeft -= taken;
    // Advancing held lets fileProgress report how far the skip has come.
    m_file->held += taken;
    if (m_skipLeft == 0) {
        // The Skipped event names the file and its address but carries no data.
        events.append({Event::Kind::Skipped, File{m_file->name, {}, m_file->address}, {}});
        m_file.reset();
        m_keepFile.reset();
    }
    return taken;
}

QList<Receiver::Event> Receiver::feed(QByteArrayView bytes)
{
    QList<Event> events;
    if (m_failed)
        return events;
    if (m_skipLeft > 0) {
        // Skipped bytes are never appended, and m_held was emptied when the skip began, so what
        // remains starts a new message.
        bytes = bytes.sliced(skip(bytes, events));
        if (m_skipLeft > 0)
            return events;
    }
    m_held.append(bytes.data(), bytes.size());
    for (;;) {
        Decoded d = decodeHeld(m_held, m_side, false);
        switch (d.status) {
        case Decoded::Status::Incomplete:
            // Set only while a file is announced; after a text fragment it is empty.
            m_file = d.file;
            if (m_file && !keepFile(*m_file)) {
                // The header and what came of the file go; the rest is counted off as it comes.
                m_skipLeft = m_file->size - m_file->held;
                m_held = QByteArray();
                return events;
            }
            // Room for the whole announced file at once, so the buffer does not grow by doubling.
            if (m_file && m_held.capacity() < m_held.size() + (m_file->size - m_file->held))
                m_held.reserve(m_held.size() + (m_file->size - m_file->held));
            return events;
        case Decoded::Status::Complete:
            if (auto *file = std::get_if<File>(&*d.message)) {
                // A file that arrived whole in one feed still goes through the filter, with size
                // and held both equal to its payload length.
                if (!keepFile(FileProgress{file->name, d.length - d.payload, d.length - d.payload, file->address})) {
                    events.append({Event::Kind::Skipped, File{file->name, {}, file->address}, {}});
                    m_held.remove(0, d.length);
                    m_file.reset();
                    m_keepFile.reset();
                    // The bytes were removed above, so the common removal at the loop's end is
                    // bypassed.
                    continue;
                }
                // A file that is all the buffer holds takes the buffer itself; otherwise its bytes are copied.
                if (d.length == m_held.size()) {
                    QByteArray data = std::exchange(m_held, QByteArray());
                    data.remove(0, d.payload);
                    file->data = std::move(data);
                    // The buffer now belongs to the file, so a length of 0 makes the removal below
                    // a no-op.
                    d.length = 0;
                } else {
                    file->data = m_held.sliced(d.payload, d.length - d.payload);
                }
            }
            events.append({Event::Kind::Message, std::move(d.message), {}});
            break;
        case Decoded::Status::Dropped:
            // Decoding goes on after the dropped bytes are removed below; the connection stays
            // usable.
            events.append({Event::Kind::Dropped, std::nullopt, d.reason});
            break;
        case Decoded::Status::Malformed:
            events.append({Event::Kind::Malformed, std::nullopt, d.reason});
            // From now on feed returns no events.
            m_failed = true;
            m_held = QByteArray();
            m_file.reset();
            return events;
        }
        m_held.remove(0, d.length);
        if (m_held.isEmpty())
            m_held = QByteArray(); // a finished file's room is given back
        // Cleared after each consumed message, so the next file gets its own filter answer.
        m_file.reset();
        m_keepFile.reset();
    }
}

} // namespace wire
