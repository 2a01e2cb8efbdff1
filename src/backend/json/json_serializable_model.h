/*
 * Gives a record its text form and equality from two overrides, toJson() and typeName(), so a
 * field that toJson() leaves out counts in neither.
 */
#pragma once

#include <QString>

#include "backend/json/ordered_json.h"

// Common base of the JSON records: text form "TypeName: {json}", equality by JSON text.
class JsonSerializableModel {
public:
    virtual ~JsonSerializableModel() = default;
    virtual OrderedJson toJson() const = 0;
    virtual QString typeName() const = 0;

    QString jsonText() const { return QString::fromUtf8(toJson().toJsonText()); }
    QString toString() const { return typeName() + QStringLiteral(": ") + jsonText(); }
    // Both JSON texts are built in full once the type names match.
    bool operator==(const JsonSerializableModel& other) const {
        return typeName() == other.typeName() && jsonText() == other.jsonText();
    }

protected:
    // Protected, since assigning through a base reference would copy none of the derived record's
    // fields.
    JsonSerializableModel() = default;
    JsonSerializableModel(const JsonSerializableModel&) = default;
    JsonSerializableModel& operator=(const JsonSerializableModel&) = default;
};

#define GS_JSON_MODEL(Type)             \
    QString typeName() const override { \
        return QStringLiteral(#Type);   \
    }
