#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <stdexcept>

// What the program and its keyring helper say to each other over the helper's standard
// input and output: length-prefixed frames, answered one by one in the order asked.
namespace KeyringWire {

// The helper's name; it lives beside the program or in its libexec folder.
inline constexpr char helperName[] = "guest-screen-keyring";

enum class Operation : quint8 { Read = 1, Write = 2, Remove = 3 };
enum class Status : quint8 { Done = 0, Missing = 1, Failed = 2 };

struct Request {
    Operation operation = Operation::Read;
    QString service;  // the keyring's name for the program's entries
    QString key;
    QString value;  // only for a write
};

struct Reply {
    Status status = Status::Failed;
    QString text;  // the value read, or why the keyring refused
};

// A frame that cannot be a request or a reply: the stream is not to be trusted after it.
struct Malformed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

QByteArray encode(const Request& request);
QByteArray encode(const Reply& reply);
// How many more bytes the first frame in `buffer` needs; 0 once it is whole.
qsizetype bytesMissing(const QByteArray& buffer);
// Takes the first whole frame off the front of `buffer`; none while it is still incomplete.
std::optional<Request> takeRequest(QByteArray& buffer);
std::optional<Reply> takeReply(QByteArray& buffer);

}  // namespace KeyringWire
