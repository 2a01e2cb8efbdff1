/*
 * Turns requests and replies into frames, a four-byte big-endian length and a QDataStream payload,
 * and back. The take functions work on a buffer that grows as bytes arrive: an incomplete frame
 * stays in it, a whole one is removed before it is decoded. An oversized length, a garbled payload
 * or an unknown code throws Malformed.
 */
#include "support/storage/keyring_wire.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>

namespace KeyringWire {
namespace {

// Far above any stored value (a token pair is a few KiB); a longer length is a broken stream.
constexpr quint32 maxFrameBytes = 1 << 20;
constexpr auto streamVersion = QDataStream::Qt_6_4;

// A Done reply with the text "ok" has a payload of 1 status byte, 4 bytes of string length and 4
// of UTF-16: the header holds 9 and the frame takes 13 bytes.
template <typename Write>
QByteArray frame(Write write) {
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out.setVersion(streamVersion);
    write(out);
    QByteArray framed(4, '\0');
    qToBigEndian(quint32(payload.size()), framed.data());
    return framed + payload;
}

// Needs 4 bytes in the buffer; bytesMissing checks that first.
quint32 payloadLength(const QByteArray& buffer) {
    const quint32 length = qFromBigEndian<quint32>(buffer.constData());
    if (length > maxFrameBytes) throw Malformed("keyring frame too long");
    return length;
}

// The payload of the first whole frame, taken off the buffer.
std::optional<QByteArray> takeFrame(QByteArray& buffer) {
    if (bytesMissing(buffer) > 0) return std::nullopt;
    const quint32 length = payloadLength(buffer);
    QByteArray payload = buffer.mid(4, length);
    buffer.remove(0, 4 + length);
    return payload;
}

template <typename Read>
void readPayload(const QByteArray& payload, Read read) {
    QDataStream in(payload);
    in.setVersion(streamVersion);
    read(in);
    // Leftover bytes count as garbled too: the payload must hold exactly the fields read.
    if (in.status() != QDataStream::Ok || !in.atEnd()) throw Malformed("keyring frame garbled");
}

}  // namespace

qsizetype bytesMissing(const QByteArray& buffer) {
    if (buffer.size() < 4) return 4 - buffer.size();
    // With 6 bytes buffered and a length of 9, 4 + 9 - 6 = 7 are missing; a following frame's
    // bytes would turn this negative, hence the floor of 0.
    return qMax<qsizetype>(0, 4 + qsizetype(payloadLength(buffer)) - buffer.size());
}

QByteArray encode(const Request& request) {
    return frame([&](QDataStream& out) {
        out << quint8(request.operation) << request.service << request.key << request.value;
    });
}

QByteArray encode(const Reply& reply) {
    return frame([&](QDataStream& out) { out << quint8(reply.status) << reply.text; });
}

std::optional<Request> takeRequest(QByteArray& buffer) {
    const std::optional<QByteArray> payload = takeFrame(buffer);
    if (!payload) return std::nullopt;
    Request request;
    quint8 operation = 0;
    readPayload(*payload, [&](QDataStream& in) {
        in >> operation >> request.service >> request.key >> request.value;
    });
    // Checked before the cast, and 0 is refused since the codes start at 1.
    if (operation < quint8(Operation::Read) || operation > quint8(Operation::Remove))
        throw Malformed("unknown keyring operation");
    request.operation = Operation(operation);
    return request;
}

std::optional<Reply> takeReply(QByteArray& buffer) {
    const std::optional<QByteArray> payload = takeFrame(buffer);
    if (!payload) return std::nullopt;
    Reply reply;
    quint8 status = 0;
    readPayload(*payload, [&](QDataStream& in) { in >> status >> reply.text; });
    if (status > quint8(Status::Failed)) throw Malformed("unknown keyring status");
    reply.status = Status(status);
    return reply;
}

}  // namespace KeyringWire
