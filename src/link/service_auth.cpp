/*
 * Holds the token pair in memory and writes every change made through setAuthData() to
 * ToolsStorage. restore() loads the stored pair after the secrets have been read, and _restored
 * keeps that late load from replacing a pair set in the meantime. New pairs come from
 * getNewToken(), which stores them before handing them back.
 */
#include "link/service_auth.h"

#include "backend/api/app_errors.h"
#include "backend/api/request.h"
#include "backend/api/rest_clients.h"
#include "link/service_payloads.h"
#include "support/config.h"
#include "support/logging/log.h"
#include "support/secret_mask.h"
#include "support/storage/stored_json.h"

void ServiceAuth::init() {
    _authData =
        readStoredJson(*di.get<ToolsStorage>(), keyStorageAuthData,
                       [](const QJsonObject& object) { return AuthData::fromJson(object); });
    _restored = true;
}

QCoro::Task<void> ServiceAuth::restore() {
    if (_restored) co_return;
    // The service may be destroyed during the wait, so this watch is tested before any member is
    // touched.
    const std::weak_ptr<int> alive = _lifetime.watch();
    co_await di.get<ToolsStorage>()->secretsLoaded();
    // _restored is read again because setAuthData() or another restore() may have run while this
    // one was suspended.
    if (!alive.expired() && !_restored) init();
}

void ServiceAuth::setAuthData(std::optional<AuthData> data) {
    logI(QStringLiteral("Вызван ") +
         (data ? SecretMask::maskText(data->jsonText()) : QStringLiteral("null")));
    _authData = std::move(data);
    // Newer than whatever the keyring still holds.
    _restored = true;
    writeStoredJson(*di.get<ToolsStorage>(), keyStorageAuthData, _authData);
}

std::optional<QString> ServiceAuth::accessToken() const {
    if (!_authData || _authData->access_token.isEmpty()) return std::nullopt;
    return _authData->access_token;
}

// A refresh token alone is enough here, although accessToken() then returns nothing; LinkBootstrap
// requests no new pair in that case.
bool ServiceAuth::isContainsToken() const {
    return _authData && (!_authData->access_token.isEmpty() || !_authData->refresh_token.isEmpty());
}

QCoro::Task<AuthData> ServiceAuth::getNewToken(bool withProgressDialog) {
    const auto config = di.get<Config>();
    Request<AuthData> request(
        di.get<AuthRestClient>()->getToken(config->tokenPassword(), config->tokenRealm(),
                                           config->tokenUserName()),
        false, false);
    if (withProgressDialog) request.withProgressDialog();
    const auto details = co_await request.send();
    if (!details.isError) {
        setAuthData(*details.data);
        co_return *details.data;
    }
    // Throws the request's failure; nothing has been stored on this path, so the pair held before
    // stays in place.
    throwFailureOf(details, QStringLiteral("Failed auth.getToken"));
}

QCoro::Task<QString> ServiceAuth::obtainNewAccessToken() {
    const AuthData data = co_await getNewToken(false);
    co_return data.access_token;
}

void ServiceAuth::clearApp() {
    clear();
    di.get<ServicePayloads>()->clear();
}
