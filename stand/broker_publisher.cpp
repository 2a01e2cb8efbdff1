/*
 * Keeps one blocking AMQP connection with a single channel and uses it to declare, delete and
 * publish to queues by name. Public operations start with open(), which reuses a quiet connection
 * or builds a new one: socket, login, channel, confirm mode, then the remembered queues. A publish
 * goes on to read frames until the broker gives its verdict. Errors end in failed(), which logs
 * them and normally drops the connection, while the list of declared queues outlives it and feeds
 * the next open().
 */
#include "broker_publisher.h"

#include <amqp.h>
#include <amqp_tcp_socket.h>
#include <poll.h>

#include <cstdio>
#include <utility>

namespace {

constexpr amqp_channel_t channel = 1;
constexpr int frameMax = 131072;
// Applies to each step separately: connecting, the handshake, an RPC, the wait for one frame. A
// call that has to reconnect first can therefore take several times this long.
constexpr timeval stepLimit{2, 0};

// Borrows the array's memory without copying. The QByteArray must outlive the library call, which
// is why callers keep the result of toUtf8() in a named local. The const_cast is there because
// amqp_bytes_t has no const pointer.
amqp_bytes_t bytesOf(const QByteArray& data) {
    return {static_cast<size_t>(data.size()), const_cast<char*>(data.constData())};
}

// AMQP strings carry a length and no terminating zero, so the length has to be passed along. The
// result is a copy and stays valid after the library's buffers are released.
QString textOf(amqp_bytes_t bytes) {
    return QString::fromUtf8(static_cast<const char*>(bytes.bytes),
                             static_cast<qsizetype>(bytes.len));
}

QString closeReason(int code, amqp_bytes_t text) {
    return QString::number(code) + u' ' + textOf(text);
}

// The decoded close details live in memory owned by the connection, so the text must be built
// before the connection is dropped. Callers manage this by passing the result as an argument to
// failed(), which drops only after the text exists.
QString describe(const amqp_rpc_reply_t& reply) {
    switch (reply.reply_type) {
        case AMQP_RESPONSE_NORMAL:
            return QStringLiteral("no error");
        case AMQP_RESPONSE_NONE:
            return QStringLiteral("no reply");
        case AMQP_RESPONSE_LIBRARY_EXCEPTION:
            return QString::fromUtf8(amqp_error_string2(reply.library_error));
        case AMQP_RESPONSE_SERVER_EXCEPTION:
            if (reply.reply.id == AMQP_CONNECTION_CLOSE_METHOD) {
                const auto* close = static_cast<amqp_connection_close_t*>(reply.reply.decoded);
                return QStringLiteral("connection closed: ") +
                       closeReason(close->reply_code, close->reply_text);
            }
            if (reply.reply.id == AMQP_CHANNEL_CLOSE_METHOD) {
                const auto* close = static_cast<amqp_channel_close_t*>(reply.reply.decoded);
                return QStringLiteral("channel closed: ") +
                       closeReason(close->reply_code, close->reply_text);
            }
            // Hex because the id packs two numbers: the AMQP class in the upper 16 bits and the
            // method in the lower 16.
            return QStringLiteral("unexpected method 0x") + QString::number(reply.reply.id, 16);
    }
    return QStringLiteral("unknown reply");
}

}  // namespace

BrokerPublisher::BrokerPublisher(BrokerSettings settings) : _settings(std::move(settings)) {}

BrokerPublisher::~BrokerPublisher() {
    // The one place that says goodbye to the broker properly; drop() then frees the connection
    // state, which the close call leaves allocated.
    if (_connection) amqp_connection_close(_connection, AMQP_REPLY_SUCCESS);
    drop();
}

BrokerOutcome BrokerPublisher::declareQueue(const QString& queue) {
    const QString action = QStringLiteral("declare queue ") + queue;
    if (const BrokerOutcome opened = open(); !opened.ok()) return failed(action, opened.error);
    if (const BrokerOutcome declared = declare(queue); !declared.ok())
        return failed(action, declared.error);
    // Remembered only after the broker agreed, and only once, so a terminal that connects
    // repeatedly does not lengthen the list that open() replays.
    if (!_declared.contains(queue)) _declared.append(queue);
    return {};
}

// Needs an open connection and neither logs nor drops it. Both open() and declareQueue() call this
// and add their own context to the error before it reaches failed(). Declaring an existing queue
// again with the same flags changes nothing, so the repeat after a reconnect does no harm.
BrokerOutcome BrokerPublisher::declare(const QString& queue) {
    const QByteArray name = queue.toUtf8();
    if (!amqp_queue_declare(_connection, channel, bytesOf(name), /*passive=*/0, /*durable=*/1,
                            /*exclusive=*/0, /*auto_delete=*/0, amqp_empty_table))
        return {describe(amqp_get_rpc_reply(_connection))};
    // Lets the library recycle memory held for replies already handled; without it a long-lived
    // connection would keep growing.
    amqp_maybe_release_buffers(_connection);
    return {};
}

BrokerOutcome BrokerPublisher::deleteQueue(const QString& queue) {
    const QString action = QStringLiteral("delete queue ") + queue;
    if (const BrokerOutcome opened = open(); !opened.ok()) return failed(action, opened.error);
    const QByteArray name = queue.toUtf8();
    // Both conditions are off, so the queue goes even with consumers attached or messages waiting
    // in it.
    if (!amqp_queue_delete(_connection, channel, bytesOf(name), /*if_unused=*/0,
                           /*if_empty=*/0))
        return failed(action, describe(amqp_get_rpc_reply(_connection)));
    amqp_maybe_release_buffers(_connection);
    // Forgotten only after the broker deleted it; otherwise the next new connection would bring
    // the queue back.
    _declared.removeAll(queue);
    return {};
}

BrokerOutcome BrokerPublisher::publish(const QString& queue, const QByteArray& body,
                                       const QByteArray& contentType) {
    const QString action = QStringLiteral("publish to ") + queue;
    if (const BrokerOutcome opened = open(); !opened.ok()) return failed(action, opened.error);

    amqp_basic_properties_t properties{};
    // The library sends only properties whose bit is set here, so a new field in `properties`
    // needs its flag as well.
    properties._flags = AMQP_BASIC_CONTENT_TYPE_FLAG | AMQP_BASIC_DELIVERY_MODE_FLAG;
    properties.content_type = bytesOf(contentType);
    properties.delivery_mode = AMQP_DELIVERY_PERSISTENT;
    // The empty exchange name selects AMQP's default exchange, which routes a message to the queue
    // whose name equals the routing key.
    const QByteArray routingKey = queue.toUtf8();
    // Mandatory, so that a missing queue comes back as a return instead of vanishing.
    const int status = amqp_basic_publish(_connection, channel, amqp_empty_bytes,
                                          bytesOf(routingKey), /*mandatory=*/1,
                                          /*immediate=*/0, &properties, bytesOf(body));
    // A good status means only that the bytes were written; whether the broker took the message is
    // settled in awaitConfirm().
    if (status != AMQP_STATUS_OK)
        return failed(action, QString::fromUtf8(amqp_error_string2(status)));
    return awaitConfirm(action, queue);
}

// An early error return leaves a half-built connection in _connection. Each caller passes the
// error to failed(), whose drop() clears it; a caller that skipped this could let the next open()
// take the half-built connection for a working one.
BrokerOutcome BrokerPublisher::open() {
    if (_connection && !stale()) return {};
    drop();

    _connection = amqp_new_connection();
    amqp_socket_t* socket = amqp_tcp_socket_new(_connection);
    if (!socket) return {QStringLiteral("cannot make a socket")};
    const QByteArray host = _settings.host.toUtf8();
    const int status =
        amqp_socket_open_noblock(socket, host.constData(), _settings.port, &stepLimit);
    if (status != AMQP_STATUS_OK)
        return {QStringLiteral("cannot connect to %1:%2: %3")
                    .arg(_settings.host)
                    .arg(_settings.port)
                    .arg(QString::fromUtf8(amqp_error_string2(status)))};
    // Must be set before the login, which is the handshake this limit covers. The RPC limit covers
    // the synchronous calls after it, such as opening the channel and declaring queues.
    amqp_set_handshake_timeout(_connection, &stepLimit);
    amqp_set_rpc_timeout(_connection, &stepLimit);

    const QByteArray vhost = _settings.vhost.toUtf8();
    const QByteArray user = _settings.user.toUtf8();
    const QByteArray password = _settings.password.toUtf8();
    // No heartbeats: the connection idles between calls, and open() checks it first.
    const amqp_rpc_reply_t login =
        amqp_login(_connection, vhost.constData(), 0, frameMax, /*heartbeat=*/0,
                   AMQP_SASL_METHOD_PLAIN, user.constData(), password.constData());
    if (login.reply_type != AMQP_RESPONSE_NORMAL)
        return {QStringLiteral("login as %1 failed: %2").arg(_settings.user, describe(login))};
    if (!amqp_channel_open(_connection, channel))
        return {QStringLiteral("cannot open a channel: ") +
                describe(amqp_get_rpc_reply(_connection))};
    // Confirms tell when a message is in its queue, before the stand answers the test.
    if (!amqp_confirm_select(_connection, channel))
        return {QStringLiteral("cannot turn on publisher confirms: ") +
                describe(amqp_get_rpc_reply(_connection))};
    // Durable queues outlive a real broker's restart; scripts/broker starts from nothing,
    // so a new connection puts them back.
    for (const QString& queue : std::as_const(_declared)) {
        // One queue that cannot be restored fails the whole open, so no operation runs on a
        // connection with only some of its queues back.
        if (const BrokerOutcome declared = declare(queue); !declared.ok())
            return {QStringLiteral("cannot declare queue %1: %2").arg(queue, declared.error)};
    }
    return {};
}

bool BrokerPublisher::stale() const {
    // Between calls the broker has nothing to say; anything readable is its goodbye
    // (a close on shutdown) or the end of the stream.
    if (amqp_data_in_buffer(_connection) || amqp_frames_enqueued(_connection)) return true;
    // With a zero timeout poll returns at once: 0 means a quiet socket, while 1 (readable or hung
    // up) and -1 (error) both count as stale. The library's buffers are checked first because
    // bytes it has already read no longer show on the socket.
    pollfd watched{amqp_get_sockfd(_connection), POLLIN, 0};
    return poll(&watched, 1, 0) != 0;
}

// Only one message is ever outstanding, since publish() waits here each time, so the delivery tag
// need not be compared. For a missing queue the broker sends a return, the message's content and
// then an ack: the return sets `returned`, and the ack ends the loop as "no queue named ...". An
// ack without a return is success.
BrokerOutcome BrokerPublisher::awaitConfirm(const QString& action, const QString& queue) {
    bool returned = false;
    while (true) {
        amqp_frame_t frame{};
        // Renewed on each pass, so the limit bounds the silence between frames and not the whole
        // wait.
        timeval limit = stepLimit;
        const int status = amqp_simple_wait_frame_noblock(_connection, &frame, &limit);
        if (status != AMQP_STATUS_OK)
            return failed(action, QStringLiteral("no confirm: ") +
                                      QString::fromUtf8(amqp_error_string2(status)));
        if (frame.frame_type != AMQP_FRAME_METHOD) continue;
        switch (frame.payload.method.id) {
            case AMQP_BASIC_RETURN_METHOD: {
                // The returned message follows; read it off the wire and drop it.
                amqp_message_t message{};
                const amqp_rpc_reply_t read = amqp_read_message(_connection, channel, &message, 0);
                if (read.reply_type != AMQP_RESPONSE_NORMAL) return failed(action, describe(read));
                amqp_destroy_message(&message);
                // Not an answer yet, because the ack is still to come. Left unread, it would make
                // the next open() find data on the socket and discard a good connection.
                returned = true;
                break;
            }
            case AMQP_BASIC_ACK_METHOD:
                amqp_maybe_release_buffers(_connection);
                if (!returned) return {};
                // The connection is fine; only this message went nowhere.
                return failed(action, QStringLiteral("no queue named ") + queue, false);
            case AMQP_BASIC_NACK_METHOD:
                return failed(action, QStringLiteral("the broker refused the message"));
            case AMQP_CHANNEL_CLOSE_METHOD: {
                const auto* close =
                    static_cast<amqp_channel_close_t*>(frame.payload.method.decoded);
                return failed(action, QStringLiteral("channel closed: ") +
                                          closeReason(close->reply_code, close->reply_text));
            }
            case AMQP_CONNECTION_CLOSE_METHOD: {
                const auto* close =
                    static_cast<amqp_connection_close_t*>(frame.payload.method.decoded);
                return failed(action, QStringLiteral("connection closed: ") +
                                          closeReason(close->reply_code, close->reply_text));
            }
            default:
                break;
        }
    }
}

// The action appears only in the log line; the caller gets the bare reason, which the control API
// passes on to the test.
BrokerOutcome BrokerPublisher::failed(const QString& action, const QString& reason,
                                      bool dropConnection) {
    // Never the password: only the address, the user and what went wrong.
    std::fprintf(stderr, "gs-stand: broker %s:%u (user %s): %s: %s\n", qPrintable(_settings.host),
                 unsigned(_settings.port), qPrintable(_settings.user), qPrintable(action),
                 qPrintable(reason));
    if (dropConnection) drop();
    return {reason};
}

void BrokerPublisher::drop() {
    if (!_connection) return;
    // Destroying closes the socket; a broker that is gone is owed no close handshake.
    amqp_destroy_connection(_connection);
    // Null is what makes the next open() connect again, and what stops a second drop() from
    // freeing the same state twice.
    _connection = nullptr;
}
