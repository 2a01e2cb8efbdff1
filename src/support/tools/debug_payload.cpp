/*
 * Turns JSON into trees of named values and writes them out as filtered text. put() masks the
 * JSON, converts it and stores it as an item; toFilteredText() then walks the items, where
 * DebugItem picks the top-level values and DebugValue descends into the nested ones. Matching
 * lower-cases the searched text but not the filter, so a filter with capitals finds nothing.
 */
#include "support/tools/debug_payload.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

#include "support/secret_mask.h"

namespace {

bool holds(const QString& text, const QString& filter) {
    return text.toLower().contains(filter);
}

QString scalarText(const QJsonValue& value) {
    switch (value.type()) {
        case QJsonValue::Null:
        case QJsonValue::Undefined:
            return QStringLiteral("null");
        case QJsonValue::Bool:
            return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        case QJsonValue::Double: {
            const double number = value.toDouble();
            // Seventeen significant digits let a double be read back exactly, at the price of long
            // fractions: 0.1 prints as 0.10000000000000001, while 42 stays 42.
            return QString::number(number, 'g', 17);
        }
        case QJsonValue::String:
            return value.toString();
        default:
            return {};
    }
}

}  // namespace

bool DebugValue::matches(const QString& filter) const {
    if (filter.isEmpty()) return true;
    if (!isList) return holds(name, filter) || holds(text, filter);
    if (holds(name, filter)) return true;
    // A list also matches through its descendants, so a hit deep in the tree keeps the branches
    // that lead to it.
    return std::any_of(children.begin(), children.end(),
                       [&](const DebugValue& child) { return child.matches(filter); });
}

QString DebugValue::filteredText(const QString& filter) const {
    if (!isList) return matches(filter) ? name + QStringLiteral(": ") + text : QString();
    // An empty list adds no line, even when its own name matches.
    if (children.empty()) return {};
    QString result = name + QLatin1Char(':');
    for (const DebugValue& child : children)
        if (const QString text = child.filteredText(filter); !text.isEmpty())
            result += QLatin1Char('\n') + text;
    return result;
}

std::vector<DebugValue> DebugItem::filteredValues(const QString& filter) const {
    if (filter.isEmpty() || holds(name, filter)) return values;
    std::vector<DebugValue> kept;
    std::copy_if(values.begin(), values.end(), std::back_inserter(kept),
                 [&](const DebugValue& value) { return value.matches(filter); });
    return kept;
}

DebugValue DebugPayload::convert(const QString& name, const QJsonValue& value) {
    DebugValue converted;
    if (value.isArray()) {
        const QJsonArray list = value.toArray();
        // The count goes into the list's own name, while the children are numbered from one on the
        // plain name: an array "tags" of two becomes "tags  [ 2 ]" holding "tags_1" and "tags_2".
        converted.name =
            name + QStringLiteral("  [ ") + QString::number(list.size()) + QStringLiteral(" ]");
        converted.isList = true;
        for (qsizetype index = 0; index < list.size(); ++index)
            converted.children.push_back(
                convert(name + u'_' + QString::number(index + 1), list.at(index)));
        return converted;
    }
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        converted.name =
            name + QStringLiteral("  { ") + QString::number(object.size()) + QStringLiteral(" }");
        converted.isList = true;
        // Children follow QJsonObject's sorted key order, not the order in which the keys were
        // added.
        for (auto it = object.begin(); it != object.end(); ++it)
            converted.children.push_back(convert(it.key(), it.value()));
        return converted;
    }
    converted.name = name;
    converted.text = scalarText(value);
    return converted;
}

void DebugPayload::put(const QString& name, const QJsonValue& value) {
    // Masking has to come before the conversion, because convert() copies scalars into the tree as
    // they are.
    DebugValue converted = convert(name, SecretMask::maskJson(value));
    DebugItem item{name, {}};
    // The outer list is unwrapped, since the item already carries its name: "cart" with {"id": 7}
    // holds the value "id: 7". A scalar stays one value under the item's name, so "id" with 7 also
    // holds "id: 7".
    if (converted.isList)
        item.values = std::move(converted.children);
    else
        item.values.push_back(std::move(converted));
    const auto existing = std::find_if(_items.begin(), _items.end(),
                                       [&](const DebugItem& known) { return known.name == name; });
    if (existing != _items.end())
        *existing = std::move(item);
    else
        _items.push_back(std::move(item));
}

QString DebugPayload::toFilteredText(const QString& filter) const {
    // The title heads the text once; each item is named, so its values keep their owner.
    QString text = _title;
    for (const DebugItem& item : _items) {
        const std::vector<DebugValue> values = item.filteredValues(filter);
        // This also skips an item made from an empty array or object, even when its name matches.
        if (values.empty()) continue;
        text += QLatin1Char('\n') + item.name + QLatin1Char(':');
        // An item found by its name is shared whole.
        const QString valueFilter = holds(item.name, filter) ? QString() : filter;
        for (const DebugValue& value : values)
            if (const QString shared = value.filteredText(valueFilter); !shared.isEmpty())
                text += QLatin1Char('\n') + shared;
    }
    return text;
}
