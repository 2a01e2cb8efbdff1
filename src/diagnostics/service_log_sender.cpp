/*
 * Queues log events in memory and posts them in timed batches as labelled streams. A single-shot
 * timer starts sendLogs, which drops entries past their age, sends the rest in one request and
 * removes them only after a 2xx answer, so a failed batch is tried again. Success, failure and an
 * empty queue each restart the timer; init starts the first period. Serial numbers tell the
 * entries of a batch from those added while the answer is awaited.
 */
#include "diagnostics/service_log_sender.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "link/service_app_context.h"
#include "link/service_terminals.h"
#include "support/async/unhandled.h"
#include "support/config.h"
#include "support/di/registry.h"
#include "support/logging/log.h"
#include "support/secret_mask.h"

namespace {

// Called while logging: it reads only services that exist, so that no constructor runs
// (and logs) from inside a log call.
LogStreamLabels labelsOfTheScreen() {
    LogStreamLabels labels;
    if (di.isCreated<ServiceTerminals>()) labels.guestId = di.get<ServiceTerminals>()->terminalId();
    // Without a context the guest id alone is filled in; the other labels stay empty and present()
    // leaves them out.
    if (!di.isCreated<ServiceAppContext>()) return labels;
    const auto& context = di.get<ServiceAppContext>()->context();
    if (!context) return labels;
    labels.terminalId = context->terminalId.value_or(QString());
    if (context->order) {
        labels.orderNum = context->order->number.value_or(QString());
        labels.orderId = context->order->id;
    }
    return labels;
}

// onFailure searches this text for the status code and the server's words, so both must stay in
// it. The body is put in last, which keeps a "%1" inside it from being replaced.
QString refusedText(const HttpResponse& response) {
    return QStringLiteral("Ошибка отправки логов код(%1) [%2]")
        .arg(response.statusCode)
        .arg(QString::fromUtf8(response.body));
}

// pushBody appends three zeros to this for nanoseconds: 1.5 s after the epoch is 1500000 here and
// "1500000000" there.
qint64 microseconds(std::chrono::system_clock::time_point time) {
    return std::chrono::duration_cast<std::chrono::microseconds>(time.time_since_epoch()).count();
}

}  // namespace

QList<QPair<QString, QString>> LogStreamLabels::present() const {
    // The guest id goes in even when empty, so a stream has at least one label.
    QList<QPair<QString, QString>> labels{{QStringLiteral("guest_id"), guestId}};
    const auto add = [&](const char* name, const QString& value) {
        if (!value.isEmpty()) labels.append({QLatin1String(name), value});
    };
    add("context_terminalID", terminalId);
    add("context_orderNum", orderNum);
    add("context_orderId", orderId);
    return labels;
}

ServiceLogSender::ServiceLogSender(Clock now, LabelsSource labels,
                                   std::chrono::milliseconds timeout)
    : _now(now ? std::move(now) : Clock([] { return std::chrono::system_clock::now(); })),
      _labels(labels ? std::move(labels) : LabelsSource(labelsOfTheScreen)),
      _timeout(timeout) {
    // Single shot: the next period begins when a run has ended, however long its request took.
    _timer.setSingleShot(true);
    QObject::connect(&_timer, &QTimer::timeout, [this] { runDetached(sendLogs()); });
}

void ServiceLogSender::addLog(const LogEvent& event) {
    // Made for the longest text it might be: kept for long, it holds only what it says.
    QByteArray text = keptLogText(event.message).toUtf8();
    text.squeeze();
    // The labels are read now, not when sending, so a line keeps the order and terminal it was
    // logged under.
    _pending.push_back({_nextSerial++, event.time, std::move(text), _labels()});
    // The text was moved into the entry, so its size is taken from there.
    _pendingBytes += _pending.back().message.size();
    // The newest event stays, whatever its size.
    while (_pending.size() > maxEvents || (_pendingBytes > maxPendingBytes && _pending.size() > 1))
        dropOldest();
}

// The queue must not be empty. The size is subtracted before the entry is gone, to keep
// _pendingBytes equal to the sum of the queued messages.
void ServiceLogSender::dropOldest() {
    _pendingBytes -= _pending.front().message.size();
    _pending.pop_front();
}

void ServiceLogSender::init() {
    updateTimer();
}

void ServiceLogSender::updateTimer() {
    _timer.start(std::chrono::duration_cast<std::chrono::milliseconds>(period));
}

// An entry exactly at the limit stays.
void ServiceLogSender::dropOlderThan(std::chrono::system_clock::time_point limit,
                                     std::size_t* dropped) {
    *dropped = dropWhere([&](const Entry& entry) { return entry.time < limit; });
}

std::size_t ServiceLogSender::dropWhere(const std::function<bool(const Entry&)>& drop) {
    const std::size_t before = _pending.size();
    // The predicate runs once per entry, so the byte count can be lowered inside it.
    std::erase_if(_pending, [&](const Entry& entry) {
        if (!drop(entry)) return false;
        _pendingBytes -= entry.message.size();
        return true;
    });
    return before - _pending.size();
}

QByteArray ServiceLogSender::pushBody(const std::deque<Entry>& batch) {
    // The two lists run in parallel: values[i] holds the lines of the labels order[i]. Entries
    // labelled A, B, A give two streams, A with two lines and B with one, in the order the labels
    // first appeared.
    QList<LogStreamLabels> order;
    QList<QJsonArray> values;
    for (const Entry& entry : batch) {
        qsizetype at = order.indexOf(entry.labels);
        if (at < 0) {
            order.append(entry.labels);
            values.append(QJsonArray());
            at = order.size() - 1;
        }
        // Nanoseconds as text; every shipped line passes the secret mask.
        values[at].append(
            QJsonArray{QString::number(microseconds(entry.time)) + QStringLiteral("000"),
                       SecretMask::maskText(QString::fromUtf8(entry.message))});
    }
    QJsonArray streams;
    for (qsizetype i = 0; i < order.size(); ++i) {
        QJsonObject labels;
        for (const auto& [name, value] : order[i].present()) labels.insert(name, value);
        streams.append(QJsonObject{{"stream", labels}, {"values", values[i]}});
    }
    return QJsonDocument(QJsonObject{{"streams", streams}}).toJson(QJsonDocument::Compact);
}

QCoro::Task<void> ServiceLogSender::sendLogs() {
    // The function suspends while it waits for the answer; a second run in that time would post
    // the same entries again.
    if (_sending) co_return;
    _sending = true;
    std::size_t dropped = 0;
    dropOlderThan(_now() - maxAge, &dropped);
    if (dropped > 0) logI(QStringLiteral("Удалено старых логов: ") + QString::number(dropped));
    if (_pending.empty()) {
        _sending = false;
        updateTimer();
        co_return;
    }
    // A serial and not a count, because addLog may drop entries from the front during the wait,
    // which would shift positions.
    const std::uint64_t lastOfBatch = _pending.back().serial;
    const auto config = di.get<Config>();
    HttpRequest request = HttpRequest::json("POST", config->logPushUrl(), pushBody(_pending));
    request.setHeader("X-Scope-OrgID", config->logPushTenant().toUtf8());
    request.setHeader("Authorization", "Basic " + config->logPushCredentials().toUtf8().toBase64());
    // The client is made on the first send and kept for later ones. With redirects off, a 3xx
    // answer counts as a failure.
    if (!_client) {
        HttpClient::Options options;
        options.timeout = _timeout;
        options.followRedirects = false;
        _client = std::make_shared<HttpClient>(options);
    }
    // The outcome is only noted inside the try block, so that _sending is cleared in one place for
    // success and failure alike; left set, it would stop all later runs.
    std::optional<QString> failure;
    try {
        const HttpResponse response = co_await _client->send(std::move(request));
        if (!QString::number(response.statusCode).startsWith(QLatin1Char('2')))
            failure = refusedText(response);
    } catch (const HttpError& error) {
        // An answer with an error status is a failure with its code and body.
        if (const auto& response = error.response())
            failure = refusedText(*response);
        else
            failure = error.text();
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    _sending = false;
    if (failure) {
        onFailure(*failure);
        co_return;
    }
    // If serials 10 to 14 were sent and 15 came in during the wait, 15 stays for the next run.
    // Entries already dropped meanwhile are simply not found.
    dropWhere([&](const Entry& entry) { return entry.serial <= lastOfBatch; });
    updateTimer();
}

std::optional<QDateTime> ServiceLogSender::serverCutOff(const QString& failure,
                                                        QString* parseError) {
    static const QRegularExpression pattern(
        QStringLiteral("oldest acceptable timestamp is: ([0-9TZ:-]+)"));
    const QRegularExpressionMatch match = pattern.match(failure);
    // Without the phrase parseError stays untouched; it is set only when the phrase is there but
    // its time cannot be read. onFailure tells the two cases apart by that.
    if (!match.hasMatch()) return std::nullopt;
    const QDateTime time = QDateTime::fromString(match.captured(1), Qt::ISODate);
    if (!time.isValid()) {
        if (parseError) *parseError = QStringLiteral("not a date and time: ") + match.captured(1);
        return std::nullopt;
    }
    return time;
}

void ServiceLogSender::onFailure(const QString& text) {
    logE(QStringLiteral("Ошибка при отправке логов в loki [") + text + QLatin1Char(']'));
    // Entries the server finds too old would get the batch refused each time, so they are removed
    // up to the limit it names. If no limit can be read, nothing is dropped here.
    if (text.contains(QLatin1String("400")) && text.contains(QLatin1String("too far behind"))) {
        logI(QStringLiteral("Удаляем старые логи из-за ошибки таймстемпов"));
        QString parseError;
        const std::optional<QDateTime> cutOff = serverCutOff(text, &parseError);
        if (!parseError.isEmpty()) {
            logE(QStringLiteral("Ошибка парсинга времени из ошибки Loki: ") + parseError);
        } else if (cutOff) {
            std::size_t dropped = 0;
            dropOlderThan(std::chrono::system_clock::time_point(
                              std::chrono::milliseconds(cutOff->toMSecsSinceEpoch())),
                          &dropped);
            logI(QStringLiteral("Удалено ") + QString::number(dropped) +
                 QStringLiteral(" логов старше ") + cutOff->toString(Qt::ISODateWithMs));
        }
    }
    // Whatever remains queued goes out again after a full period, not at once.
    updateTimer();
}

void LogSenderOutput::output(const OutputEvent& event) {
    // The sender is asked for with each event, and the event is passed over while there is none.
    // addLog gets the original event, whose time and message it stores.
    if (const auto sender = _sender()) sender->addLog(event.origin);
}
