#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <optional>

// What the request layer needs of the session: the bearer token, a new token,
// and ending the session. The session store implements it.
class SessionTokens {
public:
    virtual ~SessionTokens() = default;
    virtual std::optional<QString> accessToken() const = 0;
    virtual bool isContainsToken() const = 0;
    // Password grant without progress overlay; throws the request's failure.
    virtual QCoro::Task<QString> obtainNewAccessToken() = 0;
    virtual void clearTokenPair() = 0;
    // Forgets the token pair and the pairing.
    virtual void clearApp() = 0;
};
