// How the server makes itself known on the local network and how the pupil program reads it: the
// service type, the text record both sides agree on, and the event-loop glue the Avahi client needs.
#pragma once

#include <QByteArrayList>
#include <QString>
#include <QStringList>

struct AvahiPoll;

namespace dnssd {

// Our own DNS-SD service type; the test protocol itself runs on the announced TCP port.
inline constexpr char kServiceType[] = "_velorium._tcp";

// What the text record carries besides the port.
struct ServerText
{
    QString name;         // the server's name as the pupil sees it
    QStringList subjects; // subjects of the loaded tests, each once, in loading order
};

// The text record's strings ("txtvers=1", "name=...", "subj1=...", ...), UTF-8. Every string is cut
// to the 255 bytes a record string holds (on a character boundary), and subjects that would take
// the whole record past kMaxTextBytes are left out, so a long list never stops the announcement.
inline constexpr int kMaxTextBytes = 1300;
QByteArrayList encodeText(const ServerText &text);
// Reads what encodeText wrote; unknown keys are ignored, a malformed string is skipped.
ServerText decodeText(const QByteArrayList &strings);

// A service instance name (at most 63 bytes of UTF-8, cut on a character boundary); never empty.
QByteArray instanceName(const QString &name);

// An AvahiPoll that runs Avahi's watches and timeouts on the Qt event loop of the calling thread
// (QSocketNotifier and QTimer), so the clients live on the one GUI thread with the sockets.
class QtPoll
{
public:
    QtPoll();
    ~QtPoll();
    QtPoll(const QtPoll &) = delete;
    QtPoll &operator=(const QtPoll &) = delete;

    const AvahiPoll *api() const;

private:
    struct Impl;
    Impl *m_impl;
};

// The text of an Avahi error code, for log lines.
QString errorText(int error);

} // namespace dnssd
