/*
 * Builds crash events as JSON, masks them and posts them to the envelope address derived from the
 * DSN. init has to succeed first: until then the envelope URL is invalid, and captureEvent returns
 * before the network manager is touched. Breadcrumbs collect in a bounded queue whether or not
 * reporting is on, and each event carries a copy of that queue, which sending does not empty. The
 * in-flight counter links send with its finished handler and caps the number of parallel posts.
 */
#include "backend/crash/crash_reporter.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QUuid>
#include <algorithm>

#include "support/build_version.h"
#include "support/logging/log.h"
#include "support/secret_mask.h"

namespace {

QString eventId() {
    return QUuid::createUuid().toString(QUuid::Id128);
}

QJsonArray frames(const QString& stackTrace) {
    // Innermost frame last, as crash servers expect.
    QJsonArray result;
    QStringList lines = stackTrace.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    std::reverse(lines.begin(), lines.end());
    for (const QString& line : lines) result.append(QJsonObject{{"function", line.trimmed()}});
    return result;
}

}  // namespace

void CrashReporter::init(const QString& dsn, double errorSampleRate, double tracesSampleRate) {
    Q_UNUSED(tracesSampleRate);  // no traced operations are sent
    _errorSampleRate = errorSampleRate;
    const QUrl url(dsn, QUrl::StrictMode);
    QString path = url.path();
    // The last path segment is the project and the rest is a prefix: "/a/7" has its last slash at
    // 2, so the project is "7" and the envelope path becomes "/a/api/7/envelope/".
    const auto slash = path.lastIndexOf(QLatin1Char('/'));
    const QString project = path.mid(slash + 1);
    if (!url.isValid() || url.userName().isEmpty() || project.isEmpty() || url.host().isEmpty()) {
        logE(QStringLiteral("Crash reporting off: the DSN is malformed"));
        // An invalid URL is what makes isEnabled false, so this also switches reporting off after
        // an earlier init that succeeded.
        _envelopeUrl = QUrl();
        return;
    }
    _publicKey = url.userName();
    QUrl envelope;
    envelope.setScheme(url.scheme());
    envelope.setHost(url.host());
    // QUrl gives -1 when the DSN names no port, and setting -1 leaves the port out here too.
    envelope.setPort(url.port());
    envelope.setPath(path.left(slash) + QStringLiteral("/api/") + project +
                     QStringLiteral("/envelope/"));
    _envelopeUrl = envelope;
    _network = std::make_unique<QNetworkAccessManager>();
}

void CrashReporter::captureException(const QString& type, const QString& value,
                                     const QString& stackTrace) {
    CrashEvent event;
    event.exceptionType = type;
    event.exceptionValue = value;
    event.stackTrace = stackTrace;
    captureEvent(event);
}

void CrashReporter::captureEvent(const CrashEvent& event) {
    if (!isEnabled()) return;
    // generateDouble lies in [0, 1), so a rate of 0.25 keeps about a quarter of the events and 0
    // keeps none; from 1 upwards no number is drawn.
    if (_errorSampleRate < 1.0 && QRandomGenerator::global()->generateDouble() >= _errorSampleRate)
        return;
    send(eventJson(event));
}

void CrashReporter::addBreadcrumb(QJsonObject breadcrumb) {
    breadcrumb.insert("timestamp", QDateTime::currentMSecsSinceEpoch() / 1000.0);
    _breadcrumbs.push_back(std::move(breadcrumb));
    // The new crumb goes in before the oldest leaves, so the queue settles at 50 entries and holds
    // the latest ones.
    if (_breadcrumbs.size() > maxBreadcrumbs) _breadcrumbs.pop_front();
}

// The query is cut off before the URL is stored, so its values never enter the queue.
void CrashReporter::addHttpBreadcrumb(const QString& method, const QUrl& url, int statusCode) {
    addBreadcrumb(QJsonObject{{"type", "http"},
                              {"category", "http"},
                              {"data", QJsonObject{{"method", method},
                                                   {"url", url.toString(QUrl::RemoveQuery)},
                                                   {"status_code", statusCode}}}});
}

void CrashReporter::addNavigationBreadcrumb(const QString& from, const QString& to) {
    addBreadcrumb(QJsonObject{{"type", "navigation"},
                              {"category", "navigation"},
                              {"data", QJsonObject{{"from", from}, {"to", to}}}});
}

QJsonObject CrashReporter::eventJson(const CrashEvent& event) const {
    QJsonObject mechanism{{"type", event.mechanismType}, {"handled", event.handled}};
    if (!event.mechanismDescription.isEmpty())
        mechanism.insert("description", event.mechanismDescription);
    QJsonObject exception{{"type", event.exceptionType},
                          {"value", SecretMask::maskText(event.exceptionValue)},
                          {"mechanism", mechanism}};
    if (!event.stackTrace.isEmpty())
        exception.insert("stacktrace", QJsonObject{{"frames", frames(event.stackTrace)}});
    QJsonObject json{{"event_id", eventId()},
                     {"timestamp", QDateTime::currentMSecsSinceEpoch() / 1000.0},
                     {"platform", "native"},
                     {"level", "error"},
                     {"logger", "guest-screen"},
                     {"release", QStringLiteral("guest-screen@") + BuildVersion::text()},
                     {"exception", QJsonObject{{"values", QJsonArray{exception}}}}};
    if (event.request) json.insert("request", *event.request);
    if (event.responseContext)
        json.insert("contexts", QJsonObject{{"response", *event.responseContext}});
    if (!event.transaction.isEmpty()) json.insert("transaction", event.transaction);
    if (!event.tags.isEmpty()) {
        QJsonObject tags;
        for (auto it = event.tags.begin(); it != event.tags.end(); ++it)
            tags.insert(it.key(), it.value());
        json.insert("tags", tags);
    }
    QJsonArray breadcrumbs;
    for (const auto& crumb : _breadcrumbs) breadcrumbs.append(crumb);
    if (!breadcrumbs.isEmpty()) json.insert("breadcrumbs", QJsonObject{{"values", breadcrumbs}});
    // Masking comes last so that it also covers the request, response context, tags and
    // breadcrumbs added above.
    return SecretMask::maskJson(json).toObject();
}

QByteArray CrashReporter::envelope(const QJsonObject& event) {
    // The item header has to give the payload's length in bytes, so it is taken from this UTF-8
    // text, the same one that is sent, and not from a character count.
    const QByteArray payload = QJsonDocument(event).toJson(QJsonDocument::Compact);
    const QJsonObject header{
        {"event_id", event.value("event_id")},
        {"sent_at", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)}};
    const QJsonObject item{{"type", "event"}, {"length", payload.size()}};
    return QJsonDocument(header).toJson(QJsonDocument::Compact) + '\n' +
           QJsonDocument(item).toJson(QJsonDocument::Compact) + '\n' + payload + '\n';
}

void CrashReporter::send(const QJsonObject& event) {
    // With eight posts unanswered the event is dropped and counted, not queued, so a slow server
    // cannot make events pile up in memory.
    if (_inFlight >= maxInFlight) {
        ++_dropped;
        return;
    }
    QNetworkRequest request(_envelopeUrl);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArray("application/x-sentry-envelope"));
    request.setRawHeader("X-Sentry-Auth", "Sentry sentry_version=7, sentry_client=guest-screen/" +
                                              BuildVersion::text().toUtf8() +
                                              ", sentry_key=" + _publicKey.toUtf8());
    // A transfer that stalls for ten seconds is aborted, so finished still arrives and the place
    // under the cap is freed.
    request.setTransferTimeout(10000);
    ++_inFlight;
    QNetworkReply* reply = _network->post(request, envelope(event));
    // finished follows success and failure alike, so the counter drops in both cases. The reply is
    // still emitting here, hence deleteLater and not delete.
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] {
        --_inFlight;
        reply->deleteLater();
    });
}
