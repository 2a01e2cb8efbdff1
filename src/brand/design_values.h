#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <optional>

#include "backend/json/json_reader.h"
#include "backend/json/ordered_json.h"

// One variable-font axis setting ("wght", "wdth").
struct FontVariation {
    QString axis;
    double value = 0;
    bool operator==(const FontVariation&) const = default;
};

// A brand text style: sizes in logical pixels, letter spacing absolute, height a
// multiple of the size.
struct TextStyle {
    std::optional<double> size;
    std::optional<double> letterSpacing;
    std::optional<double> height;
    std::optional<QString> family;
    QStringList fallbacks;
    QList<FontVariation> variations;

    // The last setting of the axis wins.
    std::optional<double> variation(const QString& axis) const;
    TextStyle withSize(std::optional<double> newSize) const;

    // Throws JsonReadError without a text "font_family".
    static TextStyle fromJson(const QJsonObject& object);
    OrderedJson toJson() const;
    bool operator==(const TextStyle&) const = default;
};

// Readers and writers of the value kinds of the design configuration. Reading
// fails with JsonReadError naming the key.
namespace DesignValues {

[[noreturn]] void fail(const QString& key, const char* expected);

// "#RRGGBB", "RRGGBB", "#AARRGGBB", "AARRGGBB"; short forms read as plain numbers.
std::optional<QRgb> parseColor(const QString& text);
QString colorText(QRgb color);

// Lenient number: integer or real as is, other values as text without blanks.
std::optional<double> asDoubleNullable(const QJsonValue& value);
// Lenient boolean used for "caps".
std::optional<bool> asBool(const QJsonValue& value);

std::optional<QString> readText(const QJsonObject& object, const QString& key);
std::optional<QRgb> readColor(const QJsonObject& object, const QString& key);
std::optional<double> readNumber(const QJsonObject& object, const QString& key);
std::optional<QJsonValue> readAny(const QJsonObject& object, const QString& key);
std::optional<QJsonObject> readObject(const QJsonObject& object, const QString& key);
std::optional<QJsonArray> readArray(const QJsonObject& object, const QString& key);
std::optional<QStringList> readTexts(const QJsonObject& object, const QString& key);
std::optional<TextStyle> readTextStyle(const QJsonObject& object, const QString& key);

OrderedJson writeAny(const QJsonValue& value);
OrderedJson writeTexts(const QStringList& texts);

}  // namespace DesignValues
