/*
 * Writes the request log and, when the debug option asks for it, holds answers back. The client
 * awaits these hooks, so the time spent in onResponse is time the caller waits for its answer.
 * Request targets come from shownUrl(), and headers and bodies pass through SecretMask before they
 * reach the logger. No hook changes the request or the outcome of the call.
 */
#include "support/http/compact_log_interceptor.h"

#include <QCoroTimer>
#include <QTimer>

#include "support/logging/logger.h"
#include "support/secret_mask.h"

namespace {

const auto tag = QStringLiteral("Request");

QString target(const HttpRequest& request) {
    return QString::fromLatin1(request.method) + QLatin1Char(' ') + request.shownUrl().toString();
}

}  // namespace

// One shared object, created on first use and returned by reference, so a change made through it
// applies from the next answer on.
SlowRequestsOption& SlowRequestsOption::current() {
    static SlowRequestsOption option;
    return option;
}

QString CompactLogInterceptor::bodyText(const QByteArray& body) {
    return SecretMask::maskBody(body);
}

// Shows the request as it stands at this place in the chain: headers set by earlier interceptors
// appear, changes by later ones do not.
QCoro::Task<void> CompactLogInterceptor::onRequest(HttpRequest& request) {
    TaggedLogger::info(tag, QStringLiteral("=> [") + target(request) +
                                QStringLiteral("] headers[") + formatHeaders(request.headers) +
                                QStringLiteral("] data[") + bodyText(request.body) +
                                QLatin1Char(']'));
    co_return;
}

// Runs for answers that perform() returned, so one with an error status is logged by onError and
// never slowed.
QCoro::Task<void> CompactLogInterceptor::onResponse(const HttpResponse& response) {
    const SlowRequestsOption slow = SlowRequestsOption::current();
    // The full URL serves only for matching and is not logged. Case is ignored: the text "MENU"
    // matches a URL with "/menu" in it.
    const QString url = response.request.url.toString();
    if (slow.isActive() && url.toLower().contains(slow.urlText.toLower())) {
        TaggedLogger::error(
            tag, QStringLiteral("!= [") + target(response.request) + QStringLiteral("] headers[") +
                     formatHeaders(response.headers) + QStringLiteral("] Запрос замедлен!"));
        // Awaiting the timer suspends this coroutine and leaves the event loop running, so the
        // interface and other requests go on. The timer lives in the coroutine's frame until then.
        QTimer delay;
        delay.setSingleShot(true);
        // A coarse timer may end the slowing up to 5 % early.
        delay.setTimerType(Qt::PreciseTimer);
        delay.start(slow.delayMs);
        co_await delay;
    }
    // Comes after any delay, so a slowed answer has two lines: "!=" on arrival and "<=" when it is
    // let through.
    TaggedLogger::info(tag, QStringLiteral("<= [") + target(response.request) +
                                QStringLiteral("] code[") + QString::number(response.statusCode) +
                                QStringLiteral("] headers[") + formatHeaders(response.headers) +
                                QStringLiteral("] data[") + bodyText(response.body) +
                                QLatin1Char(']'));
}

// The error is taken by value, so it stays in the coroutine's frame and the references into it
// hold. With an answer the line shows its status and body, without one the kind and message.
QCoro::Task<std::optional<HttpResponse>> CompactLogInterceptor::onError(HttpError error) {
    const HttpRequest& request = error.request();
    if (const auto& response = error.response()) {
        TaggedLogger::error(
            tag, QStringLiteral("<= [") + target(request) + QStringLiteral("] ERROR ") +
                     QString::number(response->statusCode) + QStringLiteral(" headers[") +
                     formatHeaders(request.headers) + QStringLiteral("] [") +
                     target(response->request) + QStringLiteral("] code[") +
                     QString::number(response->statusCode) + QStringLiteral("] data[") +
                     bodyText(response->body) + QLatin1Char(']'));
    } else {
        // Line breaks in the message become ", " to keep the entry on one line; the replacement
        // works on a copy.
        TaggedLogger::error(
            tag, QStringLiteral("<= [") + target(request) + QStringLiteral("] headers[") +
                     formatHeaders(request.headers) + QStringLiteral("] Exception [HttpError.") +
                     HttpError::kindName(error.kind()) + QStringLiteral("] [") +
                     QString(error.message()).replace(QLatin1Char('\n'), QStringLiteral(", ")) +
                     QLatin1Char(']'));
    }
    // No answer in return: the failure goes on to the next interceptor or the caller.
    co_return std::nullopt;
}
