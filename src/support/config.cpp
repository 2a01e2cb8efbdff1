/*
 * Turns a JSON object into a Config, checking every setting on the way. Three helpers each read
 * one key, check its JSON type and form, and throw Config::Invalid with the key's name on a
 * mismatch. The constructor calls them from its initialiser list, so the first bad setting ends
 * construction and no half-filled Config can exist.
 */
#include "support/config.h"

namespace {

// A missing key reads as an undefined value, which is not a string, so it fails like a mistyped
// one. An empty text passes.
QString text(const QJsonObject& settings, const char* key) {
    const QJsonValue value = settings.value(QLatin1String(key));
    if (!value.isString()) throw Config::Invalid(std::string("setting must be a text: ") + key);
    return value.toString();
}

QUrl url(const QJsonObject& settings, const char* key) {
    const QUrl value(text(settings, key), QUrl::StrictMode);
    if (!value.isValid() || value.isRelative() || value.host().isEmpty())
        throw Config::Invalid(std::string("setting must be an absolute URL: ") + key);
    return value;
}

// Only a JSON number counts: 1500 and 0 pass, while "1500" in quotes, -1 and 1500.5 fail. The
// fraction shows in the round trip through qint64, where 1500.5 becomes 1500 and no longer
// compares equal.
std::chrono::milliseconds duration(const QJsonObject& settings, const char* key) {
    const QJsonValue value = settings.value(QLatin1String(key));
    const double ms = value.toDouble(-1);
    if (!value.isDouble() || ms < 0 || ms != static_cast<double>(static_cast<qint64>(ms)))
        throw Config::Invalid(std::string("setting must be whole milliseconds: ") + key);
    return std::chrono::milliseconds(static_cast<qint64>(ms));
}

}  // namespace

Config::Config(const QJsonObject& settings)
    : _componentName(text(settings, "componentName")),
      _tokenRealm(text(settings, "tokenRealm")),
      _tokenUserName(text(settings, "tokenUserName")),
      _tokenPassword(text(settings, "tokenPassword")),
      _authBaseUrl(url(settings, "authBaseUrl")),
      _payloadsBaseUrl(url(settings, "payloadsBaseUrl")),
      _terminalsBaseUrl(url(settings, "terminalsBaseUrl")),
      _subscriptionPeriod(duration(settings, "subscriptionPeriod")),
      _languageCode(text(settings, "languageCode")),
      _currencySign(text(settings, "currencySign")),
      _dialogTransitionDuration(duration(settings, "dialogTransitionDuration")),
      _crashReportDsn(text(settings, "crashReportDsn")),
      _logPushUrl(url(settings, "logPushUrl")),
      _logPushCredentials(text(settings, "logPushCredentials")),
      _logPushTenant(text(settings, "logPushTenant")),
      _figmaToken(text(settings, "figmaToken")),
      _figmaApiUrl(url(settings, "figmaApiUrl")),
      _debugConfigUrl(url(settings, "debugConfigUrl")),
      _debugConfigSecret(text(settings, "debugConfigSecret")),
      _debugServerUrl(url(settings, "debugServerUrl")),
      _defaultSettingsPin(text(settings, "defaultSettingsPin")) {
    // The one setting that may be null, but its key must still be there: a missing key is
    // undefined, not null, and is refused. It is checked after all the others.
    const QJsonValue slug = settings.value(QLatin1String("brandSlug"));
    if (slug.isString())
        _brandSlug = slug.toString();
    else if (!slug.isNull())
        throw Config::Invalid("setting must be a text or null: brandSlug");
}
