// The messages between the server and the pupil program: builders that produce their exact bytes,
// and a decoder that cuts them out of a TCP stream however it was split or joined.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <variant>

namespace wire {

// Which program receives: each side knows only the messages sent to it.
enum class Side { Server, Client };

// Largest file one transfer may announce. The server only ever receives result files (a few
// kilobytes); the pupil program receives the test and its pictures and other resources.
constexpr qint64 kMaxResultFileSize = 8 * 1024 * 1024;
constexpr qint64 kMaxTestFileSize = 256 * 1024 * 1024;
constexpr qint64 maxFileSize(Side side)
{
    return side == Side::Server ? kMaxResultFileSize : kMaxTestFileSize;
}
// Longest text message or file header; every real one is far shorter.
constexpr qsizetype kMaxTextSize = 64 * 1024;

// --- messages ------------------------------------------------------------------------------------

// client -> server
struct Registration
{
    QString firstName, surname, variant, klass, address;
    friend bool operator==(const Registration &, const Registration &) = default;
};
struct FileReceived // "edlf&"
{
    QString address;
    friend bool operator==(const FileReceived &, const FileReceived &) = default;
};
struct LogLine // "msglog&"
{
    QString text;
    friend bool operator==(const LogLine &, const LogLine &) = default;
};
struct Progress // "complit&"
{
    QString address;
    int answered = 0;
    int total = 0;
    friend bool operator==(const Progress &, const Progress &) = default;
};

// server -> client
struct Wait // "wait&"
{
    friend bool operator==(const Wait &, const Wait &) = default;
};
struct NoVariant // "not_var&"
{
    friend bool operator==(const NoVariant &, const NoVariant &) = default;
};
struct TestHeader // "test&"
{
    QList<int> bounds; // upper bound of grade 1 .. N, in percent; the grade count is its size
    bool strict = false;
    QString title;
    int minutes = 0;
    friend bool operator==(const TestHeader &, const TestHeader &) = default;
};
struct UploadRefused // "waitres&"
{
    friend bool operator==(const UploadRefused &, const UploadRefused &) = default;
};
struct ResultStored // "edlr&"
{
    friend bool operator==(const ResultStored &, const ResultStored &) = default;
};
// "errres&": the server cannot store the result (its disk is full, or the connection was never
// served a test). The pupil program keeps its file and offers it again later.
struct ResultNotStored
{
    QString reason;
    friend bool operator==(const ResultNotStored &, const ResultNotStored &) = default;
};

// both ways: a downloaded test file or resource (no address), or an uploaded result file (address).
struct File
{
    QString name;
    QByteArray data;
    QString address;
    friend bool operator==(const File &, const File &) = default;
};

using Message = std::variant<Registration, FileReceived, LogLine, Progress, Wait, NoVariant, TestHeader, UploadRefused,
                             ResultStored, ResultNotStored, File>;

// --- builders ------------------------------------------------------------------------------------
// Each returns the exact bytes to send, in CP1251. A field holding its separator ("&" in text
// messages, "#" in file headers) or a character outside the code page cannot be sent: UserError.

QByteArray registration(const Registration &r);
QByteArray wait();
QByteArray noVariant();
QByteArray fileReceived(const QString &address);
// The grade count must be 1 .. 100 and every bound 0 .. 100: the pupil program accepts nothing else.
QByteArray testHeader(const TestHeader &h);
QByteArray logLine(const QString &text);
QByteArray progress(const QString &address, int answered, int total);
QByteArray uploadRefused();
QByteArray resultStored();
// An "&" in the reason becomes "+": the reason is for the pupil to read, not to parse.
QByteArray resultNotStored(const QString &reason);
// "file#" name "#" size "#" [address "#"]: the address is sent with an upload only.
QByteArray fileHeader(const QString &name, qint64 size, const std::optional<QString> &address = std::nullopt);
// The header followed by the file's bytes.
QByteArray fileTransfer(const File &file, bool withAddress);

// Writes a received file into the folder under its own name, atomically. A name that is no bare file
// name (a folder part, "." or "..", control characters) is refused with UserError, as is a failed
// write. Returns the path written.
QString saveReceivedFile(const QString &folder, const File &file);

// --- decoding ------------------------------------------------------------------------------------

struct FileProgress
{
    QString name;
    qint64 size = 0;
    qint64 held = 0; // bytes of the file received so far
    QString address; // sent with an upload
    friend bool operator==(const FileProgress &, const FileProgress &) = default;
};

struct Decoded
{
    enum class Status {
        Complete,   // `message` is whole and takes the first `length` bytes
        Incomplete, // wait for more bytes; `file` tells how far an announced file has come
        Dropped,    // the first `length` bytes are no message (unknown keyword or garbage): drop them
        Malformed,  // a known message that cannot be right; the connection must be dropped
    };
    Status status = Status::Incomplete;
    qsizetype length = 0;
    std::optional<Message> message;
    std::optional<FileProgress> file;
    QString reason;         // why bytes were dropped or refused, for the log
    qsizetype payload = -1; // for a complete file: where its bytes start
};

// Looks at the bytes a connection holds, from the start of the next message.
Decoded decode(QByteArrayView held, Side side);

// One connection's receiving end: holds the bytes that are not yet a whole message.
class Receiver
{
public:
    explicit Receiver(Side side) : m_side(side) {}

    struct Event
    {
        // Skipped: a file the filter refused has come to its end; `message` is the File without data.
        enum class Kind { Message, Dropped, Malformed, Skipped };
        Kind kind;
        std::optional<Message> message;
        QString reason;
    };

    // Asked once for every file, as soon as its header is whole: false and the file's bytes are not
    // kept but counted off as they come, and a Skipped event names the file after its last byte.
    using FileFilter = std::function<bool(const FileProgress &header)>;
    void setFileFilter(FileFilter keep) { m_keep = std::move(keep); }

    // Takes bytes as they arrived and returns what they complete, in order. After a Malformed event
    // nothing more is decoded: the caller drops the connection.
    QList<Event> feed(QByteArrayView bytes);
    // The file being received or skipped, while one is announced and not complete.
    std::optional<FileProgress> fileProgress() const { return m_file; }
    qsizetype bytesHeld() const { return m_held.size(); }
    bool failed() const { return m_failed; }

private:
    // Whether the announced file is kept, asking the filter the first time it is seen.
    bool keepFile(const FileProgress &file);
    // Counts off skipped bytes from the start of `bytes`; returns how many it took.
    qsizetype skip(QByteArrayView bytes, QList<Event> &events);

    Side m_side;
    QByteArray m_held;
    std::optional<FileProgress> m_file;
    std::optional<bool> m_keepFile; // the filter's answer for the file now announced
    qint64 m_skipLeft = 0;          // bytes of a refused file still to come
    FileFilter m_keep;
    bool m_failed = false;
};

} // namespace wire
