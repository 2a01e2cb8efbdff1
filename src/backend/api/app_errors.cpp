/*
 * Quotes and escapes a text by writing it as JSON.
 */
#include "backend/api/app_errors.h"

#include "backend/json/ordered_json.h"

QString jsonStringLiteral(const QString& text) {
    return QString::fromUtf8(OrderedJson(text).toJsonText());
}
