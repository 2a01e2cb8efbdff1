/*
 * Picks who answers each HTTP request, writes the reply to the socket and logs the outcome to
 * stderr. Control requests branch off first; the others are put in the journal before the fault
 * rules see them, so a faulted request is on record too. Without a matching rule, the first path
 * segment selects a mount, whose gate may refuse before its service runs. A matching rule takes
 * over the reply, and may still call the same dispatch after its delay.
 */
#include "stand_server.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <cstdio>

namespace {

const QString controlPrefix = QStringLiteral("_stand");

// What a "close" fault promises and what it actually sends.
constexpr qint64 promisedLength = 1000;
// Ten bytes is the exact length of the default partial body, {"partial", so that text needs no
// padding. A client told to expect 1000 bytes is left 990 short.
constexpr qsizetype sentLength = 10;

const char* modeNote(FaultRule::Mode mode) {
    switch (mode) {
        case FaultRule::Mode::Answer:
            return "fault answer";
        case FaultRule::Mode::Pass:
            return "fault pass";
        case FaultRule::Mode::Empty:
            return "fault empty";
        case FaultRule::Mode::Malformed:
            return "fault malformed";
        case FaultRule::Mode::Close:
            return "fault close";
        case FaultRule::Mode::Hang:
            return "fault hang";
    }
    // Reached only by a value outside the enumerators. With no default case, compilers can warn
    // here when a mode is added.
    return "fault";
}

}  // namespace

StandServer::StandServer(QObject* parent) : QAbstractHttpServer(parent) {}

// The service pointer is kept but not owned, so the service must outlive its use here. Mounting a
// prefix again replaces the earlier service and gate.
void StandServer::mount(const QString& prefix, StandService* service, Gate gate) {
    _mounts.insert(prefix, {service, std::move(gate)});
}

bool StandServer::handleRequest(const QHttpServerRequest& qtRequest, QTcpSocket* socket) {
    // An answer is written as headers and body: with Nagle's rule the body waited for the
    // client's delayed acknowledgement (40 ms on loopback). Servers in front of the back end
    // send at once, and so does the stand.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    const StandRequest request = StandRequest::from(qtRequest);
    // With no control service set, such a path is treated like any other: recorded, open to
    // faults, then looked up among the mounts.
    if (_control && !request.segments.isEmpty() && request.segments.first() == controlPrefix) {
        answer(socket, request, _control->handle(request));
        return true;
    }
    _journal.record(request);
    if (const auto rule = _faults.take(request)) {
        applyFault(*rule, request, socket);
        return true;
    }
    answer(socket, request, dispatch(request));
    return true;
}

void StandServer::missingHandler(const QHttpServerRequest& qtRequest, QTcpSocket* socket) {
    // handleRequest takes every request; this is only here to satisfy the base class.
    answer(socket, StandRequest::from(qtRequest), HttpReply::notFound());
}

HttpReply StandServer::dispatch(const StandRequest& request) {
    // Calling first() on an empty list is invalid, so a path with no segments goes straight to the
    // not-found answer.
    const auto found = request.segments.isEmpty() ? _mounts.constEnd()
                                                  : _mounts.constFind(request.segments.first());
    if (found == _mounts.constEnd()) return HttpReply::notFound();
    if (found->gate) {
        if (auto refused = found->gate(request)) return *refused;
    }
    return found->service->handle(request);
}

void StandServer::applyFault(const FaultRule& rule, const StandRequest& request,
                             QTcpSocket* socket) {
    // Handled before the timer is set up, so a delay on a hang rule has no effect.
    if (rule.mode == FaultRule::Mode::Hang) {
        // Qt keeps the connection until the client gives up.
        log(request, QStringLiteral("- (fault hang)"));
        return;
    }
    // The socket can be deleted while a delay runs; QPointer then turns null instead of dangling.
    // The rule and request are captured as copies because the caller's objects are gone once
    // handleRequest returns.
    const QPointer<QTcpSocket> guarded(socket);
    auto act = [this, rule, request, guarded] {
        if (!guarded || guarded->state() != QAbstractSocket::ConnectedState) {
            log(request, QStringLiteral("- (client left before the answer)"));
            return;
        }
        const char* note = modeNote(rule.mode);
        switch (rule.mode) {
            case FaultRule::Mode::Answer:
                answer(guarded, request, {rule.status, rule.contentType, rule.body}, note);
                break;
            case FaultRule::Mode::Pass:
                // The service runs here, after the delay, so its side effects and the state it
                // answers from belong to this later moment, not to the request's arrival.
                answer(guarded, request, dispatch(request), note);
                break;
            case FaultRule::Mode::Empty:
                // Empty and malformed answers go out with status 200 whatever status the rule
                // holds; its content type still applies.
                answer(guarded, request, {200, rule.contentType, {}}, note);
                break;
            case FaultRule::Mode::Malformed:
                answer(guarded, request, {200, rule.contentType, "{\"broken"}, note);
                break;
            case FaultRule::Mode::Close: {
                const int status = rule.statusGiven ? rule.status : 200;
                // A body from the rule is made exactly ten bytes: "{}" gains eight spaces, while a
                // 25-byte body loses its last 15.
                const QByteArray part =
                    rule.body.isEmpty() ? QByteArray("{\"partial\"")
                                        : rule.body.left(sentLength).leftJustified(sentLength, ' ');
                guarded->write(Http::head(status, rule.contentType, promisedLength, false) + part);
                // Disconnecting waits for the queued bytes to be written. An abort could drop
                // them, and the client would miss the partial answer.
                guarded->disconnectFromHost();
                log(request, QString::number(status) + QStringLiteral(" (fault close)"));
                break;
            }
            case FaultRule::Mode::Hang:
                break;
        }
    };
    // Passing this as the timer's context cancels the pending answer if the server is destroyed
    // first. Without a delay the answer is written before handleRequest returns.
    if (rule.delayMs > 0)
        QTimer::singleShot(rule.delayMs, this, act);
    else
        act();
}

void StandServer::answer(QTcpSocket* socket, const StandRequest& request, const HttpReply& reply,
                         const char* note) {
    Http::write(socket, reply, request.wantsClose());
    QString outcome = QString::number(reply.status);
    if (note) outcome += QStringLiteral(" (") + QLatin1String(note) + u')';
    log(request, outcome);
}

void StandServer::log(const StandRequest& request, const QString& outcome) const {
    // Only the method, the target with secret query values masked, and the outcome:
    // headers and bodies may hold secrets.
    const QByteArray line =
        request.method + ' ' + Http::maskedTarget(request).toUtf8() + ' ' + outcome.toUtf8() + '\n';
    std::fputs(line.constData(), stderr);
}
