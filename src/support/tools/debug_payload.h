#pragma once

#include <QJsonValue>
#include <QMetaType>
#include <QString>
#include <vector>

// One named value of a screen's debug data: a text, or a list of named children.
struct DebugValue {
    QString name;
    QString text;
    bool isList = false;
    std::vector<DebugValue> children;

    // An empty filter matches everything; the filter is expected in lower case.
    bool matches(const QString& filter) const;
    // The shared text of this value under the filter ("" when nothing of it matches).
    QString filteredText(const QString& filter) const;
};

struct DebugItem {
    QString name;
    std::vector<DebugValue> values;

    // All values when the name holds the filter, else the matching ones.
    std::vector<DebugValue> filteredValues(const QString& filter) const;
};

// What a screen shows support staff about itself: named items in insertion order, each a
// tree converted from JSON. Values pass the secret mask on the way in.
class DebugPayload {
public:
    explicit DebugPayload(QString title = {}) : _title(std::move(title)) {}

    const QString& title() const { return _title; }
    // Replaces an item of the same name, keeping its place.
    void put(const QString& name, const QJsonValue& value);
    const std::vector<DebugItem>& getItems() const { return _items; }
    // The payload as text for export: only what matches the (lower-case) filter.
    QString toFilteredText(const QString& filter) const;

    static DebugValue convert(const QString& name, const QJsonValue& value);

private:
    QString _title;
    std::vector<DebugItem> _items;
};

Q_DECLARE_METATYPE(DebugPayload)
