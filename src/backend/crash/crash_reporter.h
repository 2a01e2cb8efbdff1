#pragma once

#include <QJsonObject>
#include <QMap>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>
#include <deque>
#include <memory>
#include <optional>

// One event for the crash server.
struct CrashEvent {
    QString exceptionType;
    QString exceptionValue;
    QString mechanismType = QStringLiteral("generic");
    QString mechanismDescription;
    bool handled = true;
    std::optional<QJsonObject> request;          // url, query_string, method, headers, data
    std::optional<QJsonObject> responseContext;  // status_code, body_size, data
    QString transaction;
    QMap<QString, QString> tags;
    QString stackTrace;
};

// A small client of a Sentry-compatible crash server: events go out as envelopes,
// in the background, masked; reporting never blocks and never fails its caller.
class CrashReporter {
public:
    static constexpr int maxInFlight = 8;
    static constexpr int maxBreadcrumbs = 50;

    // Parses "scheme://publicKey@host[:port][/path]/project". A malformed DSN leaves
    // reporting off (logged once).
    void init(const QString& dsn, double errorSampleRate = 1.0, double tracesSampleRate = 1.0);
    bool isEnabled() const { return _envelopeUrl.isValid(); }
    const QUrl& envelopeUrl() const { return _envelopeUrl; }

    void captureException(const QString& type, const QString& value,
                          const QString& stackTrace = {});
    void captureEvent(const CrashEvent& event);
    void addHttpBreadcrumb(const QString& method, const QUrl& url, int statusCode);
    // A move of the main navigator: the route on top before and after ("/" for the home screen).
    void addNavigationBreadcrumb(const QString& from, const QString& to);

    int droppedEvents() const { return _dropped; }
    // Events handed over and not yet answered.
    bool isSending() const { return _inFlight > 0; }

    static QByteArray envelope(const QJsonObject& event);
    QJsonObject eventJson(const CrashEvent& event) const;

private:
    void send(const QJsonObject& event);
    void addBreadcrumb(QJsonObject breadcrumb);

    QUrl _envelopeUrl;
    QString _publicKey;
    double _errorSampleRate = 1.0;
    std::unique_ptr<QNetworkAccessManager> _network;
    std::deque<QJsonObject> _breadcrumbs;
    int _inFlight = 0;
    int _dropped = 0;
};
