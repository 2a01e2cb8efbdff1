#include "link/amqp/amqp_service.h"

#include <amqp.h>
#include <amqp_tcp_socket.h>
#include <QCoroFuture>
#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QPointer>
#include <QRandomGenerator>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>
#include <atomic>
#include <cstdio>
#include <variant>

#include "support/async/async_primitives.h"

// The rabbitmq-c state; used by one thread at a time (a worker or the event loop).
struct AmqpConnection {
    // The state owns its socket, so when the last shared_ptr goes the TCP connection ends too.
    // Worker jobs hold their own copy to keep it alive during a call.
    amqp_connection_state_t state = amqp_new_connection();
    ~AmqpConnection() { amqp_destroy_connection(state); }
};

namespace {

// Channel 0 is reserved by AMQP for connection-level methods, so 1 is the first usable number.
constexpr amqp_channel_t channelNumber = 1;
std::atomic<int> nextClientId{1};
// One pump reads for at most this long, then lets the rest of the loop run.
constexpr qint64 pumpSliceNs = 4'000'000;

// The link's own workers: a connect that cannot be cancelled (a frozen broker holds it
// for the whole handshake) must not starve the next start, nor wait behind Qt's global
// pool, which has one thread on a one-core terminal.
QThreadPool* linkPool() {
    static QThreadPool* pool = newLastingPool(4);
    return pool;
}

// The remainder goes into microseconds, which must stay below one million: 2500 ms gives {2,
// 500000}.
timeval toTimeval(int ms) {
    return timeval{ms / 1000, (ms % 1000) * 1000};
}

void debugLine(const QString& text) {
    std::fprintf(stderr, "AMQP: %s\n", qUtf8Printable(text));
}

// The kind chosen here matters beyond the text: fail() uses it to decide whether disconnected()
// follows failed(). Statuses without a case of their own count as protocol errors.
AmqpError libraryError(int status, const QString& step) {
    const QString text =
        step + QStringLiteral(": ") + QString::fromUtf8(amqp_error_string2(status));
    switch (status) {
        case AMQP_STATUS_TIMEOUT:
        case AMQP_STATUS_HEARTBEAT_TIMEOUT:
            return AmqpError(AmqpError::Kind::timeout, text);
        case AMQP_STATUS_CONNECTION_CLOSED:
            return AmqpError(AmqpError::Kind::connectionClosed, text);
        case AMQP_STATUS_SOCKET_ERROR:
        case AMQP_STATUS_SOCKET_CLOSED:
        case AMQP_STATUS_HOSTNAME_RESOLUTION_FAILED:
            return AmqpError(AmqpError::Kind::socket, text);
        default:
            return AmqpError(AmqpError::Kind::protocol, text);
    }
}

// Gives nullopt for a normal reply. A server exception carries the broker's decoded close method,
// which lives in the connection's memory, so its text is copied into the error before those
// buffers can be recycled.
std::optional<AmqpError> replyError(const amqp_rpc_reply_t& reply, const QString& step) {
    switch (reply.reply_type) {
        case AMQP_RESPONSE_NORMAL:
            return std::nullopt;
        case AMQP_RESPONSE_NONE:
            return AmqpError(AmqpError::Kind::protocol, step + QStringLiteral(": no reply"));
        case AMQP_RESPONSE_LIBRARY_EXCEPTION:
            return libraryError(reply.library_error, step);
        case AMQP_RESPONSE_SERVER_EXCEPTION:
            break;
    }
    // reply_text is not null-terminated, hence the explicit length here and in the channel case.
    if (reply.reply.id == AMQP_CONNECTION_CLOSE_METHOD) {
        const auto* close = static_cast<amqp_connection_close_t*>(reply.reply.decoded);
        return AmqpError(
            AmqpError::Kind::connectionClosed,
            step + QStringLiteral(": connection closed by the broker %1 ").arg(close->reply_code) +
                QString::fromUtf8(static_cast<const char*>(close->reply_text.bytes),
                                  static_cast<qsizetype>(close->reply_text.len)));
    }
    if (reply.reply.id == AMQP_CHANNEL_CLOSE_METHOD) {
        const auto* close = static_cast<amqp_channel_close_t*>(reply.reply.decoded);
        const QString text =
            step + QStringLiteral(": channel closed by the broker %1 ").arg(close->reply_code) +
            QString::fromUtf8(static_cast<const char*>(close->reply_text.bytes),
                              static_cast<qsizetype>(close->reply_text.len));
        // 404 is AMQP's "not found": a passive declare of a missing queue ends here as notFound,
        // other codes as channelClosed.
        return AmqpError(
            close->reply_code == 404 ? AmqpError::Kind::notFound : AmqpError::Kind::channelClosed,
            text);
    }
    return AmqpError(AmqpError::Kind::protocol,
                     step + QStringLiteral(": unexpected broker method"));
}

// Wraps the array without copying, so it must outlive the library call that reads it; callers
// therefore pass named locals, not temporaries. The const_cast is there because the struct's
// pointer is not const.
amqp_bytes_t bytes(const QByteArray& data) {
    return amqp_bytes_t{static_cast<size_t>(data.size()), const_cast<char*>(data.constData())};
}

using OpenResult = std::variant<std::shared_ptr<AmqpConnection>, AmqpError>;

// Worker thread: socket, login and channel, with the configured attempts.
OpenResult openConnection(const AmqpSettings& settings) {
    // Reported as it is when connectionAttempts is below 1 and the loop body does not run.
    AmqpError last(AmqpError::Kind::connectionFailed, QStringLiteral("no attempt made"));
    // Kept for the whole loop, because the library receives raw pointers into these arrays.
    const QByteArray host = settings.host.toUtf8(), vhost = settings.vhost.toUtf8(),
                     user = settings.user.toUtf8(), password = settings.password.toUtf8(),
                     name = settings.connectionName.toUtf8();
    // The wait comes between attempts, not before the first: five attempts with 1500 ms between
    // them wait 6000 ms in total.
    for (int attempt = 1; attempt <= settings.connectionAttempts; ++attempt) {
        if (attempt > 1) QThread::msleep(static_cast<unsigned long>(settings.attemptWaitMs));
        // A fresh state for each attempt: after a failed step, continue destroys the old one
        // together with its half-open socket.
        auto connection = std::make_shared<AmqpConnection>();
        amqp_socket_t* socket = amqp_tcp_socket_new(connection->state);
        timeval socketTimeout = toTimeval(settings.socketTimeoutMs),
                handshake = toTimeval(settings.handshakeTimeoutMs),
                rpc = toTimeval(settings.rpcTimeoutMs);
        // Both limits must be in place before the login below, which is the first call to depend
        // on them.
        amqp_set_handshake_timeout(connection->state, &handshake);
        amqp_set_rpc_timeout(connection->state, &rpc);
        if (const int status =
                amqp_socket_open_noblock(socket, host.constData(), settings.port, &socketTimeout);
            status != AMQP_STATUS_OK) {
            last = AmqpError(
                AmqpError::Kind::connectionFailed,
                QStringLiteral("connect: ") + QString::fromUtf8(amqp_error_string2(status)));
            continue;
        }
        // A client property the broker shows in its list of connections; the entry borrows name
        // and has to live until the login returns.
        amqp_table_entry_t entry;
        entry.key = amqp_cstring_bytes("connection_name");
        entry.value.kind = AMQP_FIELD_KIND_UTF8;
        entry.value.value.bytes = bytes(name);
        const amqp_table_t properties{1, &entry};
        const amqp_rpc_reply_t login = amqp_login_with_properties(
            connection->state, vhost.constData(), settings.channelMax, settings.frameMax,
            settings.heartbeatSeconds, &properties, AMQP_SASL_METHOD_PLAIN, user.constData(),
            password.constData());
        // Failures of the login and of the channel are rewrapped as connectionFailed, so callers
        // see one kind whichever step broke, with the original text kept.
        if (auto error = replyError(login, QStringLiteral("login"))) {
            last = AmqpError(AmqpError::Kind::connectionFailed, error->text());
            continue;
        }
        // The outcome is not taken from the return value but from amqp_get_rpc_reply(), which
        // describes the latest call and so must follow it directly.
        amqp_channel_open(connection->state, channelNumber);
        if (auto error =
                replyError(amqp_get_rpc_reply(connection->state), QStringLiteral("channel"))) {
            last = AmqpError(AmqpError::Kind::connectionFailed, error->text());
            continue;
        }
        return connection;
    }
    // Only the last attempt's reason is reported; earlier ones are overwritten.
    return AmqpError(
        AmqpError::Kind::connectionFailed,
        QStringLiteral("Connection failed after %1 attempts: ").arg(settings.connectionAttempts) +
            last.text());
}

// Says goodbye to the channel and then the connection, giving each reply half of the time: 5000 ms
// becomes 2500 ms twice. The replies are not examined, as the state is dropped afterwards either
// way. The caller must have given up its own use of the state.
void closeConnection(const std::shared_ptr<AmqpConnection>& connection, int timeoutMs) {
    timeval limit = toTimeval(timeoutMs / 2);
    amqp_set_rpc_timeout(connection->state, &limit);
    amqp_channel_close(connection->state, channelNumber, AMQP_REPLY_SUCCESS);
    amqp_connection_close(connection->state, AMQP_REPLY_SUCCESS);
}

}  // namespace

// Surrounding spaces are accepted, so " 5673 " gives 5673, while "0", "70000" and "abc" give 5672.
int AmqpSettings::portOf(const QString& text) {
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    return ok && port > 0 && port < 65536 ? port : 5672;
}

// Puts eight random characters and an underscore before the name, so that clients with the same
// configured name can be told apart at the broker.
QString AmqpService::randomConnectionName(const QString& name) {
    static const QString alphabet =
        QStringLiteral("AaBbCcDdEeFfGgHhIiJjKkLlMmNnOoPpQqRrSsTtUuVvWwXxYyZz1234567890");
    QString random;
    for (int i = 0; i < 8; ++i)
        random += alphabet.at(QRandomGenerator::global()->bounded(alphabet.size()));
    return random + QLatin1Char('_') + name;
}

AmqpService::AmqpService(AmqpSettings settings)
    : _settings(std::move(settings)), _clientId(nextClientId++) {
    // Chosen once per service, so its connection attempts share one name.
    _settings.connectionName = randomConnectionName(_settings.connectionName);
    // Incoming frames wake the notifier; the timer only sends the heartbeats (due every
    // heartbeatSeconds / 2) and notices a silent broker: once a second is enough for both.
    _heartbeat.setInterval(1000);
    QObject::connect(&_heartbeat, &QTimer::timeout, this, &AmqpService::pump);
    // A zero-interval single shot fires when control is back in the event loop, so other events
    // get a turn between two pump slices.
    _resume.setSingleShot(true);
    _resume.setInterval(0);
    QObject::connect(&_resume, &QTimer::timeout, this, &AmqpService::pump);
}

// While _busy is set, no close is started here: the worker's shared_ptr copy keeps the state until
// its call ends and then releases it.
AmqpService::~AmqpService() {
    stopPump();
    // Whatever is still open is closed off the event loop.
    if (_connection && !_busy) {
        auto connection = std::move(_connection);
        const int timeout = _settings.closeTimeoutMs;
        (void)QtConcurrent::run(linkPool(),
                                [connection, timeout] { closeConnection(connection, timeout); });
    }
}

// Combines client and channel into one number for logs: client 3 on channel 1 gives 301.
std::optional<int> AmqpService::channelId() const {
    if (!_channelOpen) return std::nullopt;
    return _clientId * 100 + channelNumber;
}

QCoro::Task<void> AmqpService::connect() {
    debugLine(QStringLiteral(" [*] AMQP запрошено подключение client[%1]").arg(_clientId));
    // The service may be destroyed during the await, so members are touched afterwards only if
    // this pointer still holds. The other coroutines here use the same guard.
    QPointer<AmqpService> self(this);
    _busy = true;
    const AmqpSettings settings = _settings;
    // Futures are made before awaiting: g++ 12 destroys a capturing lambda twice
    // when it is a temporary inside a co_await expression.
    auto opening = QtConcurrent::run(linkPool(), [settings] { return openConnection(settings); });
    const OpenResult result = co_await opening;
    if (!self) co_return;  // replaced meanwhile; the connection closes with the result
    _busy = false;
    // Errors leave through fail() and its signals, not as exceptions.
    if (const auto* error = std::get_if<AmqpError>(&result)) {
        fail(*error);
        co_return;
    }
    _connection = std::get<std::shared_ptr<AmqpConnection>>(result);
    // Must precede the log line, which dereferences channelId(), and the signal, whose handlers
    // may ask for the channel.
    _channelOpen = true;
    debugLine(QStringLiteral("\x1b[32m AMQP client Connected channel[%1]").arg(*channelId()));
    emit connected();
}

QCoro::Task<void> AmqpService::declareQueuePassive(QString queue) {
    if (!_connection) throw AmqpError(AmqpError::Kind::channelClosed, QStringLiteral("no channel"));
    QPointer<AmqpService> self(this);
    // The worker gets its own reference, so the state survives even if the service is destroyed
    // during the call.
    auto connection = _connection;
    _busy = true;
    auto declaring =
        QtConcurrent::run(linkPool(), [connection, queue]() -> std::optional<AmqpError> {
            const QByteArray name = queue.toUtf8();
            // The flags are passive, durable, exclusive and auto-delete. Passive makes the broker
            // check for the queue without creating it; a missing one is answered by closing the
            // channel with 404.
            amqp_queue_declare(connection->state, channelNumber, bytes(name), 1, 1, 0, 1,
                               amqp_empty_table);
            return replyError(amqp_get_rpc_reply(connection->state),
                              QStringLiteral("queue.declare ") + queue);
        });
    const std::optional<AmqpError> error = co_await declaring;
    // Cleared before the throw, or the pump and close() would stay locked out after a failed
    // declaration.
    if (self) _busy = false;
    if (error) throw *error;
}

QCoro::Task<void> AmqpService::consume(QString queue, QString consumerTag) {
    if (!_connection) throw AmqpError(AmqpError::Kind::channelClosed, QStringLiteral("no channel"));
    QPointer<AmqpService> self(this);
    auto connection = _connection;
    _busy = true;
    auto consuming = QtConcurrent::run(
        linkPool(), [connection, queue, consumerTag]() -> std::optional<AmqpError> {
            const QByteArray name = queue.toUtf8(), tag = consumerTag.toUtf8();
            // The flags are no-local, no-ack and exclusive. With no-ack set the broker forgets a
            // message once it is sent, so one lost here is not delivered again.
            amqp_basic_consume(connection->state, channelNumber, bytes(name), bytes(tag), 0, 1, 0,
                               amqp_empty_table);
            return replyError(amqp_get_rpc_reply(connection->state),
                              QStringLiteral("basic.consume ") + queue);
        });
    const std::optional<AmqpError> error = co_await consuming;
    // Returns normally when the service is gone, so the caller has to check for itself that its
    // client still exists.
    if (!self) co_return;
    _busy = false;
    if (error) throw *error;
    // Must come after _busy is cleared, because pump() returns at once while it is set.
    startPump();
}

QCoro::Task<void> AmqpService::close() {
    // The event loop has to let go of the state before a worker starts to close it.
    stopPump();
    // While a worker holds the connection nothing is closed here; _connection stays in place.
    if (!_connection || _busy) co_return;
    auto connection = std::move(_connection);
    _channelOpen = false;
    const int timeout = _settings.closeTimeoutMs;
    auto closing = QtConcurrent::run(
        linkPool(), [connection, timeout] { closeConnection(connection, timeout); });
    // The close is bounded by its own time limits; wait no longer than them.
    auto done = std::make_shared<AsyncEvent>();
    // Awaiting the future itself could not be cut short. The watcher and the timer below both set
    // the shared event, and the first one ends the wait; shared ownership keeps it valid for the
    // later one.
    auto* watcher = new QFutureWatcher<void>;
    QObject::connect(watcher, &QFutureWatcher<void>::finished, watcher, [done, watcher] {
        done->set();
        watcher->deleteLater();
    });
    // Set after connecting the signal, so that a close which has already finished is still
    // noticed.
    watcher->setFuture(closing);
    // With the default 5000 ms the wait ends after 5500 ms at the latest, and the worker may go on
    // in the background.
    QTimer::singleShot(timeout + 500, [done] { done->set(); });
    co_await done->wait();
}

void AmqpService::startPump() {
    // Watches the library's own socket, so the notifier has to be removed before the state that
    // owns the socket is destroyed; fail() and close() call stopPump() first.
    _notifier = std::make_unique<QSocketNotifier>(amqp_get_sockfd(_connection->state),
                                                  QSocketNotifier::Read);
    QObject::connect(_notifier.get(), &QSocketNotifier::activated, this, &AmqpService::pump);
    _heartbeat.start();
    pump();  // frames may already wait in the buffer
}

void AmqpService::stopPump() {
    _notifier.reset();
    _heartbeat.stop();
    _resume.stop();
    // Discards a half-gathered message, whose remaining frames will not be read.
    _delivery = {};
}

// Reads whatever frames are complete, without waiting for more: the library keeps a
// frame cut in the middle and goes on with it at the next pump. It also sends the
// heartbeats that are due and notices a broker whose heartbeats stopped.
void AmqpService::pump() {
    // The state is not thread-safe: touching it while a worker uses it would corrupt it.
    if (!_connection || _busy) return;
    const QPointer<AmqpService> self(this);
    amqp_connection_state_t state = _connection->state;
    QElapsedTimer slice;
    slice.start();
    // The time is checked between frames, so a slow signal handler can overrun the slice.
    while (slice.nsecsElapsed() < pumpSliceNs) {
        amqp_frame_t frame;
        timeval zero{0, 0};
        const int status = amqp_simple_wait_frame_noblock(state, &frame, &zero);
        // The normal way out: with a zero timeout this means that no complete frame is ready.
        // Missed heartbeats have their own status and go to fail().
        if (status == AMQP_STATUS_TIMEOUT) return;
        if (status != AMQP_STATUS_OK) {
            fail(libraryError(status, QStringLiteral("consume")));
            return;
        }
        // Handlers of the emitted signals may delete this service or drop its connection, so self
        // is tested before the member is read.
        if (!handleFrame(frame) || !self || !_connection) return;
        // Done after the frame is handled, since its payload points into these buffers, and
        // skipped while queued frames still need them.
        if (!amqp_frames_enqueued(state)) amqp_maybe_release_buffers(state);
    }
    // The notifier does not fire for data the library has already read.
    _resume.start();
}

// True lets pump() go on and is also returned for frames that are ignored. False stops it, which
// includes a cancelled consumer, where the connection object itself stays.
bool AmqpService::handleFrame(const amqp_frame_t& frame) {
    switch (frame.frame_type) {
        case AMQP_FRAME_METHOD:
            switch (frame.payload.method.id) {
                case AMQP_BASIC_DELIVER_METHOD:
                    // A new deliver method starts from a blank record, whatever was left of the
                    // previous one.
                    _delivery = {};
                    _delivery.active = true;
                    return true;
                case AMQP_BASIC_CANCEL_METHOD:
                    stopPump();
                    emit consumerCancelled();
                    return false;
                case AMQP_CONNECTION_CLOSE_METHOD: {
                    amqp_connection_close_ok_t ok{};
                    // The protocol expects this answer on channel 0, and it has to go out before
                    // fail() drops the state.
                    amqp_send_method(_connection->state, 0, AMQP_CONNECTION_CLOSE_OK_METHOD, &ok);
                    // Wrapping the frame as an RPC reply lets replyError() read it like a failed
                    // call. Dereferencing is valid because a server exception always yields an
                    // error there.
                    fail(*replyError(
                        amqp_rpc_reply_t{AMQP_RESPONSE_SERVER_EXCEPTION, frame.payload.method, 0},
                        QStringLiteral("consume")));
                    return false;
                }
                case AMQP_CHANNEL_CLOSE_METHOD:
                    // The connection has a single channel, so losing it makes fail() drop the
                    // whole connection.
                    fail(*replyError(
                        amqp_rpc_reply_t{AMQP_RESPONSE_SERVER_EXCEPTION, frame.payload.method, 0},
                        QStringLiteral("consume")));
                    return false;
                default:
                    return true;
            }
        case AMQP_FRAME_HEADER:
            // A header with no delivery before it, or a second one, is ignored.
            if (!_delivery.active || _delivery.headerSeen) return true;
            _delivery.headerSeen = true;
            _delivery.expected = frame.payload.properties.body_size;
            // The limit itself is still accepted: with the default, 8388608 bytes are kept and
            // 8388609 are not.
            _delivery.oversized = _delivery.expected > _settings.maxMessageBytes;
            if (!_delivery.oversized)
                _delivery.body.reserve(static_cast<qsizetype>(_delivery.expected));
            // An empty message has no body frames, so it must be finished here.
            if (_delivery.expected == 0) finishDelivery();
            return true;
        case AMQP_FRAME_BODY: {
            if (!_delivery.active || !_delivery.headerSeen) return true;
            const amqp_bytes_t& fragment = frame.payload.body_fragment;
            // Counted for oversized messages too, as the count alone tells where they end. With
            // 4096-byte frames, 8 of them framing, a body of 10000 bytes arrives as 4088 + 4088 +
            // 1824.
            _delivery.received += fragment.len;
            if (!_delivery.oversized)
                _delivery.body.append(static_cast<const char*>(fragment.bytes),
                                      static_cast<qsizetype>(fragment.len));
            if (_delivery.received >= _delivery.expected) finishDelivery();
            return true;
        }
        default:
            return true;
    }
}

void AmqpService::finishDelivery() {
    // _delivery is emptied before the signal, and nothing of the service is touched after it, so a
    // handler may stop or delete the service.
    AmqpPendingDelivery done = std::exchange(_delivery, {});
    if (done.oversized)
        emit messageDropped(done.expected);
    else
        emit messageReceived(done.body);
}

void AmqpService::fail(const AmqpError& error) {
    // Comes before the reset below, because the notifier still watches the connection's socket.
    stopPump();
    debugLine(QStringLiteral(" [*] Исключение AMQP ") + error.text());
    const bool connectionLevel = error.isConnectionLevel();
    if (_connection && !_busy) {
        // The socket is dead or the broker said goodbye: drop it without another round trip.
        _connection.reset();
        _channelOpen = false;
    }
    // A handler of failed() may delete the service, in which case disconnected() must not be
    // emitted.
    const QPointer<AmqpService> self(this);
    emit failed(error);
    if (connectionLevel && self) emit disconnected();
}
