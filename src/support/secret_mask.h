#pragma once

#include <QJsonValue>
#include <QString>

// The one secret mask of the program. Everything that shows outside data — log
// lines, crash reports, debug views — passes through it.
namespace SecretMask {

inline constexpr auto mask = "***";

// Whether a JSON member, form field or header of this name holds a secret.
bool isSecretKey(QStringView key);

// Masks the values of secret keys at any depth.
QJsonValue maskJson(const QJsonValue& value);

// A JSON text or an URL-encoded form body, masked; other texts come back as they are.
QString maskText(const QString& text);

// A logged message body: masked and cut, so one huge body cannot fill the log ring.
inline constexpr int maxLoggedBody = 10000;
QString maskBody(const QByteArray& body);

// "name: value" header lines or a single header value under its name.
QString maskHeader(const QString& name, const QString& value);

}  // namespace SecretMask
