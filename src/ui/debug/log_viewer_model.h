#pragma once

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QStringList>
#include <vector>

#include "diagnostics/log_items.h"

// The log viewer: this run's lines from the in-memory ring, then the log file's, newest first,
// with tag chips (tap includes, long press excludes) and a search.
class LogViewerModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by LogViewer")
    Q_PROPERTY(QStringList included READ included NOTIFY filterChanged)
    Q_PROPERTY(QStringList excluded READ excluded NOTIFY filterChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY filterChanged)
    Q_PROPERTY(int itemCount READ itemCount NOTIFY filterChanged)

public:
    enum Role { DateText = Qt::UserRole + 1, Body, Tone, Expanded, IsRequest, Failed, IsTitle };
    static constexpr int shortBody = 200;
    static constexpr int longBody = 2000;

    explicit LogViewerModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QStringList included() const { return _filter.included(); }
    QStringList excluded() const { return _filter.excluded(); }
    QString searchText() const { return _filter.search(); }
    void setSearchText(const QString& text);
    int itemCount() const { return static_cast<int>(_items.size()); }

    // This run's lines at once; the file's after the first frame.
    Q_INVOKABLE void load();
    Q_INVOKABLE void tapTag(const QString& tag);
    Q_INVOKABLE void longPressTag(const QString& tag);
    Q_INVOKABLE void toggle(int row);
    Q_INVOKABLE void copy(int row);
    Q_INVOKABLE void share(int row);
    Q_INVOKABLE void exportAll();
    // The code, headers and body of a request row, for the data viewer's tree.
    Q_INVOKABLE QVariant requestPayload(int row) const;

    // The items and their display, from given lines (newest last, as logged).
    void setLines(const QStringList& current, const QStringList& old, int fileLimit, int ringLimit);

signals:
    void filterChanged();

private:
    void appendOldSession(const QStringList& old, int fileLimit, int ringLimit);
    void refilter();
    const LogItem* itemAt(int row) const;

    std::vector<LogItem> _items;
    std::vector<int> _visible;
    LogFilter _filter;
};

// Owns the log viewer's rows: QML creates this and lists `rows` (the linter of Qt 6.4 does not
// resolve list models created in QML).
class LogViewer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(LogViewerModel* rows READ rows CONSTANT)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)

public:
    explicit LogViewer(QObject* parent = nullptr)
        : QObject(parent), _rows(new LogViewerModel(this)) {
        connect(_rows, &LogViewerModel::filterChanged, this, &LogViewer::searchTextChanged);
    }
    LogViewerModel* rows() const { return _rows; }
    QString searchText() const { return _rows->searchText(); }
    void setSearchText(const QString& text) { _rows->setSearchText(text); }

signals:
    void searchTextChanged();

private:
    LogViewerModel* _rows;
};
