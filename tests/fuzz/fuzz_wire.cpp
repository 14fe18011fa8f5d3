// Fuzz target for the wire decoder. The first byte picks the receiving side and how the rest is cut
// into reads; the same bytes fed whole must give the same messages as fed in pieces, and nothing may
// crash or hold more than one message's worth of bytes, nor any byte of a file it refused.
#include "shared/wire.h"

#include <cstdint>
#include <cstdlib>

namespace {

QList<wire::Message> messagesOf(const QList<wire::Receiver::Event> &events, bool &malformed)
{
    QList<wire::Message> out;
    for (const auto &e : events) {
        if (e.kind == wire::Receiver::Event::Kind::Message || e.kind == wire::Receiver::Event::Kind::Skipped)
            out.append(*e.message);
        else if (e.kind == wire::Receiver::Event::Kind::Malformed)
            malformed = true;
    }
    return out;
}

// Files with a name of odd length are refused: their bytes must be counted off, never held.
bool keep(const wire::FileProgress &f)
{
    return f.name.size() % 2 == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const wire::Side side = (data[0] & 1) ? wire::Side::Server : wire::Side::Client;
    const int piece = 1 + (data[0] >> 1); // 1 .. 128 bytes a read
    const QByteArrayView stream(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    bool wholeMalformed = false;
    wire::Receiver whole(side);
    whole.setFileFilter(keep);
    const QList<wire::Message> expected = messagesOf(whole.feed(stream), wholeMalformed);

    bool piecesMalformed = false;
    wire::Receiver pieces(side);
    pieces.setFileFilter(keep);
    QList<wire::Message> got;
    for (qsizetype at = 0; at < stream.size(); at += piece) {
        got += messagesOf(pieces.feed(stream.sliced(at, std::min<qsizetype>(piece, stream.size() - at))),
                          piecesMalformed);
        if (pieces.bytesHeld() > wire::kMaxTextSize + wire::maxFileSize(side) + 64)
            std::abort();
        const std::optional<wire::FileProgress> file = pieces.fileProgress();
        if (file && !keep(*file) && pieces.bytesHeld() > wire::kMaxTextSize + 64)
            std::abort();
    }
    if (wholeMalformed != piecesMalformed || got != expected)
        std::abort();
    return 0;
}
