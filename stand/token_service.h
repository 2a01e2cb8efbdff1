#pragma once

#include <QSet>
#include <QString>
#include <optional>
#include <utility>

#include "stand_service.h"

// The token service under /auth: password and refresh grants of one fixed user, and the
// bearer check the other services sit behind. Access tokens never expire by time, only
// when a test says so.
class TokenService : public StandService {
public:
    static constexpr auto userName = "guest-screen-app";
    static constexpr auto clientId = "services-cli";

    explicit TokenService(QString password) : _password(std::move(password)) {}

    HttpReply handle(const StandRequest& request) override;

    // None when the request carries a valid access token, else the 401 answer.
    std::optional<HttpReply> rejectUnlessBearer(const StandRequest& request) const;
    bool isValidAccessToken(const QString& token) const { return _accessTokens.contains(token); }

    void setPassword(const QString& password) { _password = password; }
    // Issued access tokens stop working; refresh tokens still give new pairs.
    void expireAccessTokens() { _accessTokens.clear(); }
    // Both kinds stop working: only the password grant gets back in.
    void revokeRefreshTokens();
    // Tokens issued from now on are these texts with "-N" appended, so that a test can find
    // them wherever they end up; empty texts go back to random tokens.
    void setTokenPrefixes(const QString& access, const QString& refresh) {
        _accessPrefix = access;
        _refreshPrefix = refresh;
    }

private:
    HttpReply passwordGrant(const QHash<QString, QString>& form);
    HttpReply refreshGrant(const QHash<QString, QString>& form);
    HttpReply issuePair();

    QString _password;
    QString _accessPrefix;
    QString _refreshPrefix;
    int _issued = 0;
    QSet<QString> _accessTokens;
    QSet<QString> _refreshTokens;
};
