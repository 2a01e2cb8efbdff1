/*
 * Issues access and refresh tokens for one fixed user and checks bearer headers against the tokens
 * handed out. Both grants end in issuePair, which puts the new tokens into _accessTokens and
 * _refreshTokens. A token is accepted for as long as it stays in its set, so expiring or revoking
 * means clearing a set.
 */
#include "token_service.h"

#include <QJsonObject>
#include <QRandomGenerator>
#include <QUuid>
#include <array>

#include "json_text.h"

namespace {

QString randomToken() {
    // Eight 32-bit words make 32 bytes, which give 43 Base64 characters without the trailing "=".
    // The URL alphabet avoids "+" and "/".
    std::array<quint32, 8> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray bytes(reinterpret_cast<const char*>(words.data()), sizeof(words));
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

HttpReply oauthError(int status, const char* error, const char* description) {
    return HttpReply::json(status,
                           QJsonObject{{"error", QString::fromLatin1(error)},
                                       {"error_description", QString::fromLatin1(description)}});
}

// realms/{realm}/protocol/openid-connect/token under the prefix.
bool isTokenPath(const QStringList& segments) {
    // The size check guards the indexes; segments[2], the realm, may be any name.
    return segments.size() == 6 && segments[1] == u"realms" && segments[3] == u"protocol" &&
           segments[4] == u"openid-connect" && segments[5] == u"token";
}

}  // namespace

HttpReply TokenService::handle(const StandRequest& request) {
    if (!isTokenPath(request.segments)) return HttpReply::notFound();
    if (!request.is("POST")) return HttpReply::methodNotAllowed();

    const QHash<QString, QString> form = Http::parseForm(request.body);
    const QString grantType = form.value(QStringLiteral("grant_type"));
    if (grantType == u"password") return passwordGrant(form);
    if (grantType == u"refresh_token") return refreshGrant(form);
    return oauthError(400, "unsupported_grant_type", "Unsupported grant_type");
}

std::optional<HttpReply> TokenService::rejectUnlessBearer(const StandRequest& request) const {
    const QByteArray value = request.header("authorization").trimmed();
    const qsizetype space = value.indexOf(' ');
    // "Bearer abc" gives space 6 and the token "abc". A value without a space gives -1 and is
    // refused; the scheme ignores case, the token does not.
    if (space > 0 && value.left(space).toLower() == "bearer" &&
        isValidAccessToken(QString::fromLatin1(value.mid(space + 1).trimmed())))
        return std::nullopt;
    return HttpReply::detail(401, QStringLiteral("Not authenticated"));
}

void TokenService::revokeRefreshTokens() {
    _refreshTokens.clear();
    _accessTokens.clear();
}

HttpReply TokenService::passwordGrant(const QHash<QString, QString>& form) {
    // A wrong user, client or password gets the same answer, which does not tell which one failed.
    if (form.value(QStringLiteral("username")) != QLatin1String(userName) ||
        form.value(QStringLiteral("client_id")) != QLatin1String(clientId) ||
        form.value(QStringLiteral("password")) != _password)
        return oauthError(401, "invalid_grant", "Invalid user credentials");
    return issuePair();
}

HttpReply TokenService::refreshGrant(const QHash<QString, QString>& form) {
    // The refresh token stays in the set after use, so it can be used again until
    // revokeRefreshTokens.
    if (form.value(QStringLiteral("client_id")) != QLatin1String(clientId) ||
        !_refreshTokens.contains(form.value(QStringLiteral("refresh_token"))))
        return oauthError(400, "invalid_grant", "Token is not active");
    return issuePair();
}

HttpReply TokenService::issuePair() {
    // Raised once per pair, so both tokens share a number: prefixes "a" and "r" first give "a-1"
    // and "r-1". Random pairs count too, and changing prefixes does not reset it.
    ++_issued;
    const auto token = [this](const QString& prefix) {
        return prefix.isEmpty() ? randomToken() : prefix + u'-' + QString::number(_issued);
    };
    const QString access = token(_accessPrefix);
    const QString refresh = token(_refreshPrefix);
    _accessTokens.insert(access);
    _refreshTokens.insert(refresh);
    // The two lifetimes are only reported to the client; no timer here acts on them.
    OrderedJson answer;
    answer.add(u"access_token", access)
        .add(u"expires_in", 300)
        .add(u"refresh_expires_in", 1800)
        .add(u"refresh_token", refresh)
        .add(u"token_type", QStringLiteral("Bearer"))
        .add(u"not-before-policy", 0)
        .add(u"session_state", QUuid::createUuid().toString(QUuid::WithoutBraces))
        .add(u"scope", QStringLiteral("profile email"));
    return HttpReply::json(200, answer.bytes());
}
