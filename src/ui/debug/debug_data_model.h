#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QSet>
#include <QVariant>

#include "support/tools/debug_payload.h"

// The data viewer's tree as rows: items, and the values under them down to the expanded lists,
// kept to what matches the search text.
class DebugDataModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant payload READ payload WRITE setPayload NOTIFY rowsChanged)
    Q_PROPERTY(QString title READ title NOTIFY rowsChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY rowsChanged)
    // Each row: depth, kind ("item", "list" or "value"), name, text, path, expanded, matched
    // (an item whose name holds the search text) and valuesOnly (an item kept for its values).
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)

public:
    using QObject::QObject;

    QVariant payload() const { return QVariant::fromValue(_payload); }
    void setPayload(const QVariant& payload);
    QString title() const { return _payload.title(); }
    QString searchText() const { return _search; }
    void setSearchText(const QString& text);
    QVariantList rows() const { return _rows; }

    Q_INVOKABLE void toggle(const QString& path);
    // Writes what matches the search to "debug.txt" in the documents folder.
    Q_INVOKABLE void exportMatching();

signals:
    void rowsChanged();

private:
    void rebuild();
    void addValue(const DebugValue& value, int depth, const QString& path);

    DebugPayload _payload;
    QString _search;
    QSet<QString> _expanded;
    QVariantList _rows;
};
