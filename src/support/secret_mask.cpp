#include "support/secret_mask.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrlQuery>
#include <algorithm>
#include <array>
#include <bitset>

namespace SecretMask {

namespace {

constexpr std::array secretKeys{
    "password",
    "access_token",
    "refresh_token",
    "settings_pin",
    "authorization",
    "click_house_password",
    "app_metrica_key",
    "api_key",
    "yandex_web_api_key",
    "token",
    "secret",
    "client_secret",
    "debugsecret",
    "tokenpassword",
    "logpushcredentials",
    "crashreportdsn",
    "figmatoken",
    "debugconfigsecret",
    "defaultsettingspin",
    "dsn",
};

}  // namespace

bool isSecretKey(QStringView key) {
    for (const char* secret : secretKeys)
        if (key.compare(QLatin1String(secret), Qt::CaseInsensitive) == 0) return true;
    return false;
}

QJsonValue maskJson(const QJsonValue& value) {
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            it.value() = isSecretKey(it.key()) && !it.value().isNull()
                             ? QJsonValue(QLatin1String(mask))
                             : maskJson(it.value());
        return object;
    }
    if (value.isArray()) {
        QJsonArray array = value.toArray();
        for (auto it = array.begin(); it != array.end(); ++it) *it = maskJson(*it);
        return array;
    }
    return value;
}

uchar asciiLower(char byte) {
    return byte >= 'A' && byte <= 'Z' ? uchar(byte - 'A' + 'a') : uchar(byte);
}

// The keys to look for in a text: a key that holds another ("access_token") is found
// through it, so only the shortest forms remain, listed by their first letter, and the
// letter pairs they begin with are marked.
struct KeySearch {
    std::array<QList<QByteArrayView>, 128> byFirstLetter;
    std::bitset<128 * 128> firstPairs;

    KeySearch() {
        for (const char* key : secretKeys) {
            const QByteArrayView view(key);
            const bool holdsAnother =
                std::any_of(secretKeys.begin(), secretKeys.end(), [&](const char* other) {
                    return view != QByteArrayView(other) && view.contains(QByteArrayView(other));
                });
            if (holdsAnother) continue;
            byFirstLetter[uchar(key[0])].append(view);
            firstPairs.set(uchar(key[0]) * 128 + uchar(key[1]));
        }
    }
};

// Cheap test before any parsing: most texts (live contexts among them) name no secret. Every
// key is lower-case ASCII, so one pass over the UTF-8 bytes compares keys only where two
// bytes could begin one.
bool mayHoldSecret(const QByteArray& utf8) {
    static const KeySearch search;
    const char* bytes = utf8.constData();
    const qsizetype size = utf8.size();
    for (qsizetype at = 0; at + 1 < size; ++at) {
        const uchar first = asciiLower(bytes[at]), second = asciiLower(bytes[at + 1]);
        if (first >= 128 || second >= 128 || !search.firstPairs.test(first * 128 + second))
            continue;
        for (const QByteArrayView key : search.byFirstLetter[first])
            if (key.size() <= size - at &&
                qstrnicmp(bytes + at, key.size(), key.data(), key.size()) == 0)
                return true;
    }
    return false;
}

bool mayHoldSecret(const QString& text) {
    return mayHoldSecret(text.toUtf8());
}

// Text that is no JSON (a cut or malformed body, a console line): every value written after
// a secret key with ":" or "=", quoted or bare, is masked.
QString maskRawText(const QString& text) {
    static const QRegularExpression pattern = [] {
        QStringList names;
        for (const char* secret : secretKeys)
            names << QRegularExpression::escape(QLatin1String(secret));
        return QRegularExpression(
            QStringLiteral(R"((?<![\w])(["']?)(?:%1)\1\s*[:=]\s*)").arg(names.join(u'|')) +
                QStringLiteral(R"(("(?:[^"\\]|\\.)*"?|'[^']*'?|[^\s,;&}\]]*))"),
            QRegularExpression::CaseInsensitiveOption);
    }();
    QString masked;
    qsizetype copied = 0;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString value = match.captured(2);
        if (value.isEmpty()) continue;
        masked += QStringView(text).mid(copied, match.capturedStart(2) - copied);
        const QChar quote = value.front();
        masked += quote == u'"' || quote == u'\'' ? quote + QLatin1String(mask) + quote
                                                  : QString::fromLatin1(mask);
        copied = match.capturedEnd(2);
    }
    if (copied == 0) return text;
    return masked + text.mid(copied);
}

QString maskText(const QString& text) {
    if (!mayHoldSecret(text)) return text;
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(QLatin1Char('{')) || trimmed.startsWith(QLatin1Char('['))) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(trimmed.toUtf8(), &error);
        if (error.error == QJsonParseError::NoError) {
            const QJsonValue masked = maskJson(document.isObject() ? QJsonValue(document.object())
                                                                   : QJsonValue(document.array()));
            return QString::fromUtf8(
                masked.isObject() ? QJsonDocument(masked.toObject()).toJson(QJsonDocument::Compact)
                                  : QJsonDocument(masked.toArray()).toJson(QJsonDocument::Compact));
        }
        return maskRawText(text);
    }
    if (trimmed.contains(QLatin1Char('=')) && !trimmed.contains(QLatin1Char(' '))) {
        QStringList fields = trimmed.split(QLatin1Char('&'));
        bool changed = false;
        for (QString& field : fields) {
            const auto equals = field.indexOf(QLatin1Char('='));
            if (equals <= 0) continue;
            const QString name = QUrl::fromPercentEncoding(field.left(equals).toUtf8());
            if (!isSecretKey(name)) continue;
            field = field.left(equals + 1) + QLatin1String(mask);
            changed = true;
        }
        return changed ? fields.join(QLatin1Char('&')) : text;
    }
    return maskRawText(text);
}

QString maskHeader(const QString& name, const QString& value) {
    return isSecretKey(name) ? QString::fromLatin1(mask) : value;
}

}  // namespace SecretMask

QString SecretMask::maskBody(const QByteArray& body) {
    // Without a secret only the part that is logged is decoded: a live context is 30 KB.
    if (!mayHoldSecret(body)) {
        if (body.size() <= maxLoggedBody) return QString::fromUtf8(body);
        return QString::fromUtf8(body.left(maxLoggedBody)) +
               QStringLiteral("…(%1 bytes)").arg(body.size());
    }
    // Masked whole: a cut JSON text would no longer parse, and its secrets would pass.
    QString text = maskText(QString::fromUtf8(body));
    if (text.size() > maxLoggedBody)
        text = text.left(maxLoggedBody) + QStringLiteral("…(%1 bytes)").arg(body.size());
    return text;
}
