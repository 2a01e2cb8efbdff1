/*
 * Builds ordered JSON trees, from Qt values or member by member, and turns them into compact UTF-8
 * text or back into Qt values. Objects and arrays share one member vector, and arrays leave the
 * keys empty. Conversion and writing both recurse through that vector, so the order of insert()
 * and append() calls is the order of the text.
 */
#include "backend/json/ordered_json.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <cmath>

namespace {

// Works on UTF-8 bytes: the bytes of a multi-byte character are all 0x80 or above, so they match
// no case here and pass through unescaped.
void writeText(QByteArray& out, const QString& text) {
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20)
                    out +=
                        QByteArray("\\u00") + QByteArray::number(static_cast<unsigned char>(c), 16)
                                                  .rightJustified(2, '0');
                else
                    out += c;
        }
    }
    out += '"';
}

}  // namespace

OrderedJson OrderedJson::fromJsonValue(const QJsonValue& value) {
    switch (value.type()) {
        case QJsonValue::Bool:
            return value.toBool();
        case QJsonValue::Double: {
            // The minimum serves as the "not a whole number" mark: 5.0 becomes integer 5, while
            // 2.5 falls through to a real. The minimum itself also takes the real path.
            const qint64 exact = value.toInteger(std::numeric_limits<qint64>::min());
            if (exact != std::numeric_limits<qint64>::min()) return exact;
            return value.toDouble();
        }
        case QJsonValue::String:
            return value.toString();
        case QJsonValue::Array: {
            OrderedJson result = array();
            for (const QJsonValue& element : value.toArray()) result.append(fromJsonValue(element));
            return result;
        }
        case QJsonValue::Object: {
            OrderedJson result = object();
            // A named copy, so that begin() and end() belong to the same object.
            const QJsonObject source = value.toObject();
            for (auto it = source.begin(); it != source.end(); ++it)
                result.insert(it.key(), fromJsonValue(it.value()));
            return result;
        }
        // Null and undefined both become null.
        default:
            return {};
    }
}

OrderedJson OrderedJson::object(std::initializer_list<Member> members) {
    OrderedJson result;
    result._kind = Kind::object;
    for (const auto& member : members) result.insert(member.first, member.second);
    return result;
}

OrderedJson OrderedJson::array() {
    OrderedJson result;
    result._kind = Kind::array;
    return result;
}

// Searches linearly, and a replaced member keeps its place: inserting a=3 into {"a":1,"b":2} gives
// {"a":3,"b":2}.
OrderedJson& OrderedJson::insert(const QString& key, OrderedJson value) {
    for (auto& member : _members)
        if (member.first == key) {
            member.second = std::move(value);
            return *this;
        }
    _members.emplace_back(key, std::move(value));
    return *this;
}

OrderedJson& OrderedJson::append(OrderedJson value) {
    _members.emplace_back(QString(), std::move(value));
    return *this;
}

// The pointer leads into the member vector, so a later insert() or append() can invalidate it.
const OrderedJson* OrderedJson::find(const QString& key) const {
    for (const auto& member : _members)
        if (member.first == key) return &member.second;
    return nullptr;
}

QByteArray OrderedJson::toJsonText() const {
    QByteArray out;
    write(out);
    return out;
}

void OrderedJson::write(QByteArray& out) const {
    switch (_kind) {
        case Kind::null:
            out += "null";
            break;
        case Kind::boolean:
            // Booleans are kept in _integer as 0 or 1.
            out += _integer ? "true" : "false";
            break;
        case Kind::integer:
            out += QByteArray::number(_integer);
            break;
        case Kind::real:
            // JSON has no form for NaN or infinity. Other reals get the shortest digits that read
            // back to the same double, so 0.10 is written as 0.1 and 5.0 as 5.
            if (!std::isfinite(_real))
                out += "null";
            else
                out += QString::number(_real, 'g', QLocale::FloatingPointShortest).toLatin1();
            break;
        case Kind::text:
            writeText(out, _text);
            break;
        case Kind::array:
        case Kind::object: {
            const bool isObject = _kind == Kind::object;
            out += isObject ? '{' : '[';
            bool first = true;
            for (const auto& [key, value] : _members) {
                if (!first) out += ',';
                first = false;
                if (isObject) {
                    writeText(out, key);
                    out += ':';
                }
                value.write(out);
            }
            out += isObject ? '}' : ']';
            break;
        }
    }
}

// Member order is lost here, because QJsonObject sorts its keys.
QJsonValue OrderedJson::toJsonValue() const {
    switch (_kind) {
        case Kind::null:
            return QJsonValue::Null;
        case Kind::boolean:
            return _integer != 0;
        case Kind::integer:
            return _integer;
        case Kind::real:
            return _real;
        case Kind::text:
            return _text;
        case Kind::array: {
            QJsonArray result;
            for (const auto& member : _members) result.append(member.second.toJsonValue());
            return result;
        }
        case Kind::object: {
            QJsonObject result;
            for (const auto& [key, value] : _members) result.insert(key, value.toJsonValue());
            return result;
        }
    }
    return {};
}
