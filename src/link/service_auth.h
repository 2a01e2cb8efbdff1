#pragma once

#include <qcoro/qcorotask.h>
#include <optional>

#include "backend/api/session_tokens.h"
#include "backend/models/terminal_models.h"
#include "support/async/async_primitives.h"

// The token pair of the password grant, kept across restarts in the protected store.
class ServiceAuth : public SessionTokens {
public:
    static inline const QString keyStorageAuthData =
        QStringLiteral("ServiceAuth.keyStorageAuthData");

    void init();
    // init() once the protected store has answered, unless done; completes at once after.
    QCoro::Task<void> restore();
    const std::optional<AuthData>& authData() const { return _authData; }
    void setAuthData(std::optional<AuthData> data);
    void clear() { setAuthData(std::nullopt); }

    // Password grant with the product's credentials; fails with the request's error.
    QCoro::Task<AuthData> getNewToken(bool withProgressDialog);

    std::optional<QString> accessToken() const override;
    bool isContainsToken() const override;
    QCoro::Task<QString> obtainNewAccessToken() override;
    void clearTokenPair() override { clear(); }
    void clearApp() override;

private:
    bool _restored = false;
    LifetimeWatch _lifetime;
    std::optional<AuthData> _authData;
};
