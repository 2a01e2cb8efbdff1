/*
 * Flattens a payload's tree into a list of row maps for a QML view. A new payload, a new search
 * text or a toggled row changes the state and then calls rebuild, which makes the whole list anew
 * and emits rowsChanged, the one signal behind all the properties. Rows are addressed by index
 * paths into the unfiltered payload, and _expanded remembers the open lists by those paths.
 */
#include "ui/debug/debug_data_model.h"

#include "ui/debug/debug_export.h"

void DebugDataModel::setPayload(const QVariant& payload) {
    _payload = payload.value<DebugPayload>();
    // Paths are positions in the payload, so the old ones would open unrelated lists in the new
    // one. The search text stays in force.
    _expanded.clear();
    rebuild();
}

void DebugDataModel::setSearchText(const QString& text) {
    // Kept in lower case so that matching has to lower only the names; searchText therefore reads
    // back in lower case, and a change of case alone rebuilds nothing.
    const QString lower = text.toLower();
    if (lower == _search) return;
    _search = lower;
    rebuild();
}

void DebugDataModel::toggle(const QString& path) {
    // remove tells whether the path was there: an open row is closed, and a closed one is added.
    if (!_expanded.remove(path)) _expanded.insert(path);
    rebuild();
}

void DebugDataModel::exportMatching() {
    // Takes just the search text, so which lists are open plays no part in the export.
    DebugExport::saveWithToast(QStringLiteral("debug.txt"), {_payload.toFilteredText(_search)});
}

// Appends the value's row and then, for an open list, its children by recursion, so children
// directly follow their parent and depth gives the indent.
void DebugDataModel::addValue(const DebugValue& value, int depth, const QString& path) {
    const bool expanded = value.isList && _expanded.contains(path);
    _rows.append(QVariantMap{
        {QStringLiteral("depth"), depth},
        {QStringLiteral("kind"), value.isList ? QStringLiteral("list") : QStringLiteral("value")},
        {QStringLiteral("name"), value.name},
        {QStringLiteral("text"), value.text},
        {QStringLiteral("path"), path},
        {QStringLiteral("expanded"), expanded},
        {QStringLiteral("matched"), !_search.isEmpty() && value.name.toLower().contains(_search)},
        {QStringLiteral("valuesOnly"), false}});
    if (!expanded) return;
    // A list found by its name shows all its children; otherwise the matching ones.
    const bool all = _search.isEmpty() || value.name.toLower().contains(_search);
    for (std::size_t index = 0; index < value.children.size(); ++index) {
        const DebugValue& child = value.children[index];
        // The index is the child's place among all children, not among the shown ones: "0/2/1" is
        // child 1 of value 2 of item 0 under any search.
        if (all || child.matches(_search))
            addValue(child, depth + 1, path + u'/' + QString::number(index));
    }
}

void DebugDataModel::rebuild() {
    _rows.clear();
    const auto& items = _payload.getItems();
    for (std::size_t index = 0; index < items.size(); ++index) {
        const DebugItem& item = items[index];
        const std::vector<DebugValue> values = item.filteredValues(_search);
        // An item is dropped only when it has values and the filter leaves none; one without
        // values of its own stays.
        if (values.empty() && !item.values.empty()) continue;
        const bool nameMatches = !_search.isEmpty() && item.name.toLower().contains(_search);
        const QString itemPath = QString::number(index);
        _rows.append(
            QVariantMap{{QStringLiteral("depth"), 0},
                        {QStringLiteral("kind"), QStringLiteral("item")},
                        {QStringLiteral("name"), item.name},
                        {QStringLiteral("text"), QString()},
                        {QStringLiteral("path"), itemPath},
                        {QStringLiteral("expanded"), true},
                        {QStringLiteral("matched"), nameMatches},
                        {QStringLiteral("valuesOnly"), !_search.isEmpty() && !nameMatches}});
        // Paths follow the item's own values, so a filtered list keeps its expanded rows.
        for (std::size_t valueIndex = 0; valueIndex < item.values.size(); ++valueIndex) {
            const DebugValue& value = item.values[valueIndex];
            // An item found by its name shows all its values, as a list does with its children.
            if (!nameMatches && !value.matches(_search)) continue;
            addValue(value, 1, itemPath + u'/' + QString::number(valueIndex));
        }
    }
    emit rowsChanged();
}
