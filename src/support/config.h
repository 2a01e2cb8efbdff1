/*
 * Holds the product settings as typed values that can be read but not set once the object is
 * built. The constructor takes everything from one JSON object and either fills every member or
 * throws, so readers need no checks of their own for missing values. Accessors hand out the stored
 * members; the brand slug alone may be absent, and its type says so.
 */
#pragma once

#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <chrono>
#include <optional>
#include <stdexcept>

// Immutable product settings, fixed per build. Secrets among them (tokenPassword,
// crashReportDsn, logPushCredentials, figmaToken, debugConfigSecret,
// defaultSettingsPin) are never logged.
class Config {
public:
    // Derives from std::runtime_error, so a general handler for std::exception catches it too, and
    // what() carries the text with the setting's name.
    struct Invalid : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    // Throws Invalid naming the first missing or mistyped setting.
    explicit Config(const QJsonObject& settings);
    // Virtual, so that a derived configuration can be deleted through a Config pointer.
    virtual ~Config() = default;

    // The text and URL accessors return references into this object; they are valid only as long
    // as the Config lives, so copy the value to keep it longer.
    const QString& componentName() const { return _componentName; }
    const QString& tokenRealm() const { return _tokenRealm; }
    const QString& tokenUserName() const { return _tokenUserName; }
    const QString& tokenPassword() const { return _tokenPassword; }
    const QUrl& authBaseUrl() const { return _authBaseUrl; }
    const QUrl& payloadsBaseUrl() const { return _payloadsBaseUrl; }
    const QUrl& terminalsBaseUrl() const { return _terminalsBaseUrl; }
    std::chrono::milliseconds subscriptionPeriod() const { return _subscriptionPeriod; }
    const QString& languageCode() const { return _languageCode; }
    const QString& currencySign() const { return _currencySign; }
    // No value means the setting was null in the JSON; an empty text there still counts as a
    // value.
    const std::optional<QString>& brandSlug() const { return _brandSlug; }
    std::chrono::milliseconds dialogTransitionDuration() const { return _dialogTransitionDuration; }

    const QString& crashReportDsn() const { return _crashReportDsn; }
    const QUrl& logPushUrl() const { return _logPushUrl; }
    const QString& logPushCredentials() const { return _logPushCredentials; }
    const QString& logPushTenant() const { return _logPushTenant; }
    const QString& figmaToken() const { return _figmaToken; }
    // The design tool's REST API (its public host in production).
    const QUrl& figmaApiUrl() const { return _figmaApiUrl; }
    const QUrl& debugConfigUrl() const { return _debugConfigUrl; }
    const QString& debugConfigSecret() const { return _debugConfigSecret; }
    const QUrl& debugServerUrl() const { return _debugServerUrl; }
    const QString& defaultSettingsPin() const { return _defaultSettingsPin; }

private:
    // Members are initialised in the order declared here, whatever the order of the constructor's
    // list. That order decides which of several bad settings is reported, so keep the two alike
    // when adding one.
    QString _componentName;
    QString _tokenRealm;
    QString _tokenUserName;
    QString _tokenPassword;
    QUrl _authBaseUrl;
    QUrl _payloadsBaseUrl;
    QUrl _terminalsBaseUrl;
    std::chrono::milliseconds _subscriptionPeriod{};
    QString _languageCode;
    QString _currencySign;
    // Starts without a value and is filled in the constructor's body, after the other members.
    std::optional<QString> _brandSlug;
    std::chrono::milliseconds _dialogTransitionDuration{};
    QString _crashReportDsn;
    QUrl _logPushUrl;
    QString _logPushCredentials;
    QString _logPushTenant;
    QString _figmaToken;
    QUrl _figmaApiUrl;
    QUrl _debugConfigUrl;
    QString _debugConfigSecret;
    QUrl _debugServerUrl;
    QString _defaultSettingsPin;
};
