#include "app_errors.h"

#include "json/ordered_json.h"

QString jsonStringLiteral(const QString& text) {
    return QString::fromUtf8(OrderedJson(text).toJsonText());
}
