/*
 * Turns an error answer into a RequestException. The body is parsed separately for the two things
 * it yields: a text to show, with a general one when the body offers none, and an optional key
 * that tells errors apart.
 */
#include "backend/api/request_exception_mapper.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "support/text_provider.h"

namespace {

// The body decoded as JSON, or none when it is not JSON.
std::optional<QJsonDocument> decoded(const QByteArray& body) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError) return std::nullopt;
    return document;
}

std::optional<QString> nonBlankText(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    // Trimming serves only the test; a text with content is returned with its own blanks.
    if (value.isString() && !value.toString().trimmed().isEmpty()) return value.toString();
    return std::nullopt;
}

}  // namespace

std::optional<QString> RequestExceptionMapper::apiErrorMessage(const QByteArray& body) {
    if (body.isEmpty()) return std::nullopt;
    const auto document = decoded(body);
    if (!document || !document->isObject()) return std::nullopt;
    const QJsonObject object = document->object();
    // A blank or non-text "error" counts as absent: {"error": " ", "detail": "No table"} gives "No
    // table".
    if (auto error = nonBlankText(object, "error")) return error;
    return nonBlankText(object, "detail");
}

std::optional<QString> RequestExceptionMapper::errorKey(const QByteArray& body) {
    if (body.isEmpty()) return std::nullopt;
    const auto document = decoded(body);
    // A body that is not JSON is its own key.
    if (!document) return QString::fromUtf8(body);
    if (document->isObject() && document->object().contains(QLatin1String("error_code"))) {
        const QJsonValue code = document->object().value(QLatin1String("error_code"));
        // An explicit null gives no key, unlike a missing error_code, which makes the whole body
        // the key.
        if (code.isNull()) return std::nullopt;
        // Texts are returned bare. Other values go through a one-element array, since a
        // QJsonDocument holds only an array or an object: 42 is written as [42] and then loses its
        // brackets.
        if (code.isString()) return code.toString();
        // Any other value keys the error by its JSON text.
        return QString::fromUtf8(QJsonDocument(QJsonArray{code}).toJson(QJsonDocument::Compact))
            .mid(1)
            .chopped(1);
    }
    return QString::fromUtf8(document->toJson(QJsonDocument::Compact));
}

RequestException RequestExceptionMapper::instanceException(const HttpResponse& response) const {
    return RequestException(response,
                            apiErrorMessage(response.body)
                                .value_or(appText(QStringLiteral("errorUnknown"),
                                                  QStringLiteral("Что-то пошло не так"))),
                            errorKey(response.body));
}
