/*
 * Converts design values between JSON and C++ types. The read functions treat a missing key and a
 * null alike, as an empty result, and most of them throw through fail when a value has the wrong
 * type; numbers are the lenient exception and come back empty instead. TextStyle builds on the
 * number conversion and stores letter spacing as an absolute length, although the JSON carries it
 * as a percentage of the size. readTextStyle joins the two halves by passing a nested object to
 * TextStyle and restating its error with the full key.
 */
#include "brand/design_values.h"

#include <QJsonArray>

// The loop runs to the end on purpose of the result: if an axis occurs twice, as in wght 400 then
// wght 600, the last one (600) wins. An axis that is not set gives an empty result.
std::optional<double> TextStyle::variation(const QString& axis) const {
    std::optional<double> result;
    for (const FontVariation& setting : variations)
        if (setting.axis == axis) result = setting.value;
    return result;
}

// Letter spacing stays at its absolute length. A style of size 12 with spacing 0.48 is written as
// 4 percent; after withSize(24) the same 0.48 is written as 2 percent.
TextStyle TextStyle::withSize(std::optional<double> newSize) const {
    TextStyle result = *this;
    result.size = newSize;
    return result;
}

// Only the family is mandatory. The numbers are read leniently, so an unreadable size or weight is
// simply left unset.
TextStyle TextStyle::fromJson(const QJsonObject& object) {
    const QJsonValue familyValue = object.value(QLatin1String("font_family"));
    if (!familyValue.isString()) DesignValues::fail(QStringLiteral("font_family"), "a text");
    QString family = familyValue.toString();
    // "fonts/Brand-Bold.ttf" names the family "Brand-Bold".
    const auto slash = family.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0) family = family.mid(slash + 1);
    // Has to follow the removal of the folders, or a dot in a folder name would cut the path
    // there. The first dot counts, so "Brand.Bold.ttf" becomes "Brand".
    const auto dot = family.indexOf(QLatin1Char('.'));
    if (dot >= 0) family = family.left(dot);

    TextStyle style;
    style.family = family;
    style.fallbacks = {QStringLiteral("Pragmatica")};
    style.size = DesignValues::asDoubleNullable(object.value(QLatin1String("size")));
    style.height = DesignValues::asDoubleNullable(object.value(QLatin1String("height")));
    const auto spacing =
        DesignValues::asDoubleNullable(object.value(QLatin1String("letter_spacing")));
    // Turns the percentage into a length: size 14 with spacing 3 gives 0.42. Without a size there
    // is nothing to relate it to, so the spacing is dropped.
    if (style.size && spacing) style.letterSpacing = *style.size * *spacing / 100;
    if (const auto weight = DesignValues::asDoubleNullable(object.value(QLatin1String("weight"))))
        style.variations.append({QStringLiteral("wght"), *weight});
    if (const auto width = DesignValues::asDoubleNullable(object.value(QLatin1String("width"))))
        style.variations.append({QStringLiteral("wdth"), *width});
    return style;
}

// Size, height, family and letter spacing are written even when unset, but weight and width only
// when present. Fallbacks and other axes are not written, so they don't survive a round trip.
OrderedJson TextStyle::toJson() const {
    auto number = [](const std::optional<double>& value) {
        return value ? OrderedJson(*value) : OrderedJson();
    };
    OrderedJson result = OrderedJson::object();
    result.insert(QStringLiteral("size"), number(size));
    result.insert(QStringLiteral("height"), number(height));
    result.insert(QStringLiteral("font_family"), family ? OrderedJson(*family) : OrderedJson());
    std::optional<double> spacing;
    // Reverses the calculation in fromJson: 0.42 at size 14 is 3 percent again. A size of 0 is
    // skipped because the division would give infinity or NaN, which JSON can't express.
    if (size && letterSpacing && *size != 0) spacing = *letterSpacing / *size * 100;
    result.insert(QStringLiteral("letter_spacing"), number(spacing));
    if (const auto weight = variation(QStringLiteral("wght")))
        result.insert(QStringLiteral("weight"), *weight);
    if (const auto width = variation(QStringLiteral("wdth")))
        result.insert(QStringLiteral("width"), *width);
    return result;
}

namespace DesignValues {

// Must always throw. Callers carry on after it as if their check had passed, and readTextStyle has
// no return value on that path.
void fail(const QString& key, const char* expected) {
    throw JsonReadError(QStringLiteral("Wrong value at ") + key + QStringLiteral(": expected ") +
                        QLatin1String(expected));
}

// Accepts hexadecimal digits with an optional "#" or sign. Six digits, or seven characters as in
// "#1E90FF", get an opaque alpha and give 0xFF1E90FF; eight digits bring their own alpha. Short
// forms are not expanded, so "#FFF" gives 0x00000FFF.
std::optional<QRgb> parseColor(const QString& text) {
    QString hex = text;
    if (hex.size() == 6 || hex.size() == 7) hex.prepend(QStringLiteral("ff"));
    const auto hash = hex.indexOf(QLatin1Char('#'));
    if (hash >= 0) hex.remove(hash, 1);
    bool negative = false;
    if (hex.startsWith(QLatin1Char('+')) || hex.startsWith(QLatin1Char('-'))) {
        negative = hex.startsWith(QLatin1Char('-'));
        hex.remove(0, 1);
    }
    // Catches an empty text and a lone "#" or sign, which the digit check below would let through
    // because it has nothing to look at.
    if (hex.isEmpty()) return std::nullopt;
    // The range test must come before isxdigit, which is undefined for values that don't fit an
    // unsigned char.
    for (const QChar c : hex)
        if (c.unicode() > 0x7f || !isxdigit(c.unicode())) return std::nullopt;
    // Only the low 32 bits count, and they depend on the last 8 digits only.
    const quint32 low = hex.right(8).toUInt(nullptr, 16);
    // A negative number wraps around in 32 bits, so "-1" becomes 0xFFFFFFFF.
    return negative ? quint32(0u - low) : low;
}

// The padding to eight digits keeps the alpha readable: 0x001E90FF is written "#001e90ff". As
// "#1e90ff", parseColor would take it for a colour without alpha and make it opaque.
QString colorText(QRgb color) {
    return QStringLiteral("#%1").arg(quint32(color), 8, 16, QLatin1Char('0'));
}

// Texts count as numbers once their blanks are gone, so "1 200" gives 1200. Booleans take the text
// route too and fail there, so true does not become 1.
std::optional<double> asDoubleNullable(const QJsonValue& value) {
    if (value.isUndefined() || value.isNull()) return std::nullopt;
    if (value.isDouble()) return value.toDouble();
    QString text;
    if (value.isString())
        text = value.toString();
    else if (value.isBool())
        text = value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    else
        return std::nullopt;                            // objects and lists never read as numbers
    text = text.simplified().remove(QLatin1Char(' '));  // every blank goes
    bool ok = false;
    // Parses with a decimal point whatever the system locale, so "1,5" is not a number. An empty
    // text fails as well.
    const double result = text.toDouble(&ok);
    if (!ok) return std::nullopt;
    return result;
}

// An empty result means "not recognised", which differs from false. Numbers must be exactly 0 or
// 1, so 2 gives nothing. Case is ignored in texts but blanks are not: "YES" is true, " yes" is
// nothing.
std::optional<bool> asBool(const QJsonValue& value) {
    if (value.isBool()) return value.toBool();
    if (value.isDouble()) {
        const double number = value.toDouble();
        if (number == 1) return true;
        if (number == 0) return false;
        return std::nullopt;
    }
    if (value.isString()) {
        const QString text = value.toString().toLower();
        if (text == QLatin1String("true") || text == QLatin1String("1") ||
            text == QLatin1String("yes") || text == QLatin1String("on"))
            return true;
        if (text == QLatin1String("false") || text == QLatin1String("0") ||
            text == QLatin1String("no") || text == QLatin1String("off"))
            return false;
    }
    return std::nullopt;
}

namespace {
// Maps null to undefined, so the readers below need just one test for "no value".
QJsonValue present(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    return value.isNull() ? QJsonValue(QJsonValue::Undefined) : value;
}
}  // namespace

// An empty text is a value and is returned as such. Numbers are not converted: 5 where a text
// belongs throws.
std::optional<QString> readText(const QJsonObject& object, const QString& key) {
    const QJsonValue value = present(object, key);
    if (value.isUndefined()) return std::nullopt;
    if (!value.isString()) fail(key, "a text");
    return value.toString();
}

// Can fail in two ways: readText throws for a value that is not a text, and the check here for a
// text that parseColor can't read.
std::optional<QRgb> readColor(const QJsonObject& object, const QString& key) {
    const auto text = readText(object, key);
    if (!text) return std::nullopt;
    const auto color = parseColor(*text);
    if (!color) fail(key, "a hexadecimal colour");
    return color;
}

// Never reports a bad value: "abc" gives the same empty result as a missing key.
std::optional<double> readNumber(const QJsonObject& object, const QString& key) {
    return asDoubleNullable(object.value(key));
}

// Anything but null counts as present, including false, 0, an empty text and an empty list.
std::optional<QJsonValue> readAny(const QJsonObject& object, const QString& key) {
    const QJsonValue value = present(object, key);
    if (value.isUndefined()) return std::nullopt;
    return value;
}

std::optional<QJsonObject> readObject(const QJsonObject& object, const QString& key) {
    const QJsonValue value = present(object, key);
    if (value.isUndefined()) return std::nullopt;
    if (!value.isObject()) fail(key, "an object");
    return value.toObject();
}

std::optional<QJsonArray> readArray(const QJsonObject& object, const QString& key) {
    const QJsonValue value = present(object, key);
    if (value.isUndefined()) return std::nullopt;
    if (!value.isArray()) fail(key, "a list");
    return value.toArray();
}

std::optional<QStringList> readTexts(const QJsonObject& object, const QString& key) {
    const auto array = readArray(object, key);
    if (!array) return std::nullopt;
    QStringList result;
    for (const QJsonValue& element : *array) {
        // One wrong element, even a null, rejects the whole list. The message names the list's
        // key, not the position.
        if (!element.isString()) fail(key, "a list of texts");
        result << element.toString();
    }
    return result;
}

std::optional<TextStyle> readTextStyle(const QJsonObject& object, const QString& key) {
    const auto style = readObject(object, key);
    if (!style) return std::nullopt;
    // Restates the error with its full path, so a bad family under "title" is reported at
    // "title.font_family". This relies on the family being the one thing TextStyle::fromJson
    // rejects; another check there would be reported under this key too.
    try {
        return TextStyle::fromJson(*style);
    } catch (const JsonReadError&) {
        fail(key + QStringLiteral(".font_family"), "a text");
    }
}

OrderedJson writeAny(const QJsonValue& value) {
    return OrderedJson::fromJsonValue(value);
}

OrderedJson writeTexts(const QStringList& texts) {
    // Starting from an explicit array makes an empty list come out as an empty list.
    OrderedJson result = OrderedJson::array();
    for (const QString& text : texts) result.append(text);
    return result;
}

}  // namespace DesignValues
