/*
 * Checks how keyring requests and replies are packed into a byte stream and taken apart again.
 * encode puts a four-byte length before a payload that opens with the operation or status byte.
 * takeRequest and takeReply cut one finished message off the front of the caller's buffer, or give
 * nothing while its bytes are still arriving. A frame that breaks the format throws Malformed, so
 * a caller can tell bad bytes from late ones.
 */
#include <gtest/gtest.h>
#include <QtEndian>

#include "support/storage/keyring_wire.h"

namespace {

using namespace KeyringWire;

// A stream of requests arriving in pieces of every size is taken apart into the same
// requests, each once, and nothing is taken before its last byte is there.
TEST(KeyringWire, RequestsSurviveAnySplitOfTheStream) {
    // The fields are awkward ones: non-Latin letters, a value longer than a 4096-byte piece, an
    // empty key and an empty value.
    const std::vector<Request> sent = {
        {Operation::Read, "guest-screen", "ServiceAuth.keyStorageAuthData", {}},
        {Operation::Write, "guest-screen", "ServiceTerminals.keyStorage",
         QString::fromUtf8(R"({"password":"пароль \u0000 ✓"})") + QString(5000, 'x')},
        {Operation::Remove, "other service", "", {}},
        {Operation::Write, "guest-screen", "k", ""},
    };
    QByteArray stream;
    for (const Request& request : sent) stream += encode(request);

    // Pieces of 1 and 3 bytes cut the four-byte length itself, and the last size brings all four
    // requests in one go, which is why the inner loop takes until nothing more comes out.
    for (const qsizetype piece :
         {qsizetype(1), qsizetype(3), qsizetype(4), qsizetype(7), qsizetype(4096), stream.size()}) {
        QByteArray buffer;
        std::vector<Request> taken;
        for (qsizetype at = 0; at < stream.size(); at += piece) {
            buffer += stream.mid(at, piece);
            while (std::optional<Request> request = takeRequest(buffer)) taken.push_back(*request);
            if (!buffer.isEmpty()) {
                EXPECT_GT(bytesMissing(buffer), 0) << "piece " << piece;
            }
        }
        ASSERT_EQ(taken.size(), sent.size()) << "piece " << piece;
        for (size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(taken[i].operation, sent[i].operation);
            EXPECT_EQ(taken[i].service, sent[i].service);
            EXPECT_EQ(taken[i].key, sent[i].key);
            EXPECT_EQ(taken[i].value, sent[i].value);
        }
        EXPECT_TRUE(buffer.isEmpty());
    }
}

TEST(KeyringWire, RepliesKeepTheirStatusAndText) {
    const std::vector<Reply> sent = {
        {Status::Done, "a stored pair"},
        {Status::Missing, {}},
        {Status::Failed, "No keyring daemon"},
    };
    QByteArray buffer;
    for (const Reply& reply : sent) buffer += encode(reply);
    for (const Reply& expected : sent) {
        const std::optional<Reply> reply = takeReply(buffer);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, expected.status);
        EXPECT_EQ(reply->text, expected.text);
    }
    EXPECT_FALSE(takeReply(buffer));
}

// The length is passed apart from the payload, so a case can announce a size the payload does not
// have.
QByteArray framed(const QByteArray& payload, quint32 length) {
    QByteArray frame(4, '\0');
    qToBigEndian(length, frame.data());
    return frame + payload;
}

// A stream that is not ours is refused outright, never waited on for a gigabyte or read
// as some other request.
TEST(KeyringWire, BrokenFramesAreRefused) {
    QByteArray unknownOperation = encode(Request{Operation::Read, "s", "k", {}});
    unknownOperation[4] = char(9);
    QByteArray unknownStatus = encode(Reply{Status::Done, "v"});
    unknownStatus[4] = char(7);
    const QByteArray request = encode(Request{Operation::Write, "s", "k", "v"});
    // A request of n bytes has n - 4 of payload; with zz added that is n - 2, so the announced
    // length is right and the fault is the two bytes no field claims. The 6-byte case also has a
    // true length, but its fields run past the end.
    const struct {
        const char* what;
        QByteArray bytes;
        bool asReply;
    } cases[] = {
        {"a length past the limit", framed({}, 64u << 20), false},
        {"a length past the limit", framed({}, 0xffffffffu), true},
        {"an unknown operation", unknownOperation, false},
        {"an unknown status", unknownStatus, true},
        {"a payload shorter than its fields", framed(request.mid(4, 6), 6), false},
        {"bytes left over in the payload", framed(request.mid(4) + "zz", request.size() - 2),
         false},
        {"an empty payload", framed({}, 0), true},
    };
    for (const auto& broken : cases) {
        QByteArray buffer = broken.bytes;
        if (broken.asReply)
            EXPECT_THROW(takeReply(buffer), Malformed) << broken.what;
        else
            EXPECT_THROW(takeRequest(buffer), Malformed) << broken.what;
    }
}

}  // namespace
