/*
 * Builds the rows of the log viewer from logged lines and answers the view's actions on them.
 * _items holds every mapped line and title, newest first within each session, and _visible holds
 * the indexes into _items that pass _filter; a view row is a position in _visible. Loading has two
 * stages: the in-memory lines at once, the file's lines from the event loop. Whatever changes
 * _items or the filter must recompute _visible inside a model reset, or rows would point at the
 * wrong items.
 */
#include "ui/debug/log_viewer_model.h"

#include <QDateTime>
#include <QTimer>

#include "support/di/registry.h"
#include "support/logging/log_outputs.h"
#include "support/logging/logger.h"
#include "support/secret_mask.h"
#include "support/tools/debug_payload.h"
#include "ui/debug/debug_export.h"

namespace {

QString toneName(LogItem::Tone tone) {
    switch (tone) {
        case LogItem::Tone::red:
            return QStringLiteral("red");
        case LogItem::Tone::yellow:
            return QStringLiteral("yellow");
        case LogItem::Tone::white:
            break;
    }
    return QStringLiteral("white");
}

QStringList ringLines() {
    QStringList lines;
    // Without a registered ring the viewer starts empty instead of failing.
    if (!di.isRegistered<LimitedConsoleOutput>()) return lines;
    for (const OutputEvent& event : di.get<LimitedConsoleOutput>()->getCash())
        lines << event.lines.join(QString());
    return lines;
}

}  // namespace

LogViewerModel::LogViewerModel(QObject* parent) : QAbstractListModel(parent) {}

int LogViewerModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(_visible.size());
}

const LogItem* LogViewerModel::itemAt(int row) const {
    // Also catches the row -1 of an invalid index, so callers only need to test for null.
    if (row < 0 || row >= static_cast<int>(_visible.size())) return nullptr;
    return &_items[static_cast<std::size_t>(_visible[static_cast<std::size_t>(row)])];
}

QVariant LogViewerModel::data(const QModelIndex& index, int role) const {
    const LogItem* item = itemAt(index.row());
    if (!item) return {};
    switch (role) {
        case DateText:
            return item->dateText;
        case Body: {
            const QString& text =
                item->kind == LogItem::Kind::request ? item->url : item->displayText;
            // Long lines are cut for display only: 200 characters collapsed, 2000 expanded.
            // Copying and exporting use the uncut rawText.
            return text.left(item->expanded ? longBody : shortBody);
        }
        case Tone:
            return toneName(item->tone);
        case Expanded:
            return item->expanded;
        case IsRequest:
            return item->kind == LogItem::Kind::request;
        case Failed:
            return item->failed();
        case IsTitle:
            return item->kind == LogItem::Kind::title;
        default:
            return {};
    }
}

QHash<int, QByteArray> LogViewerModel::roleNames() const {
    return {{DateText, "dateText"}, {Body, "body"},           {Tone, "tone"},
            {Expanded, "expanded"}, {IsRequest, "isRequest"}, {Failed, "failed"},
            {IsTitle, "isTitle"}};
}

void LogViewerModel::load() {
    // Zero limits and no old lines make setLines skip the closing title, which the second stage
    // adds once the file has been read.
    setLines(ringLines(), {}, 0, 0);
    // The file can be long: it is read once the viewer is on screen.
    QTimer::singleShot(0, this, [this] {
        QStringList old;
        int fileLimit = 0;
        if (di.isRegistered<LimitedFileOutput>()) {
            const auto file = di.get<LimitedFileOutput>();
            try {
                old = file->readLines();
            } catch (const std::exception& error) {
                // A failed read leaves old empty, so the viewer still shows this run's lines and
                // the closing title.
                TaggedLogger::error(QStringLiteral("ScreenLogs"),
                                    QString::fromStdString(error.what()));
            }
            fileLimit = file->limits().maxRows;
        }
        beginResetModel();
        appendOldSession(old, fileLimit, static_cast<int>(LimitedConsoleOutput::maxEvents));
        // Set before visibleRows, so that the rows computed next already take this tag into
        // account.
        _filter.includeUnlessExcluded(QStringLiteral("request"));
        _visible = _filter.visibleRows(_items);
        endResetModel();
        emit filterChanged();
    });
}

void LogViewerModel::setLines(const QStringList& current, const QStringList& old, int fileLimit,
                              int ringLimit) {
    beginResetModel();
    _items.clear();
    for (auto line = current.crbegin(); line != current.crend(); ++line)
        _items.push_back(mapLog(SecretMask::maskText(*line), false));
    if (fileLimit > 0 || !old.isEmpty()) appendOldSession(old, fileLimit, ringLimit);
    _visible = _filter.visibleRows(_items);
    endResetModel();
    emit filterChanged();
}

// Appends without model signals, so the caller must already be inside a reset. With no old lines
// only the closing title is added.
void LogViewerModel::appendOldSession(const QStringList& old, int fileLimit, int ringLimit) {
    if (!old.isEmpty()) {
        _items.push_back(titleItem(
            QStringLiteral("Old session logs\nLines count[") + QString::number(old.size()) +
            QStringLiteral("]\nMax Cash Size[") + QString::number(fileLimit) + u']'));
        for (auto line = old.crbegin(); line != old.crend(); ++line)
            _items.push_back(mapLog(SecretMask::maskText(*line), true));
    }
    // The count is taken before this title is added, but includes the old session's title: 3
    // current and 2 old lines give 3 + 1 + 2 = 6.
    _items.push_back(
        titleItem(QStringLiteral("Logs End\nLines count[") + QString::number(_items.size()) +
                  QStringLiteral("]\nMax Cash Size[") + QString::number(ringLimit) + u']'));
}

// The expanded flags live in _items, so rows stay open or closed across a change of filter.
void LogViewerModel::refilter() {
    beginResetModel();
    _visible = _filter.visibleRows(_items);
    endResetModel();
    emit filterChanged();
}

void LogViewerModel::setSearchText(const QString& text) {
    // Compared in lower case: typing "ABC" over a search of "abc" causes no reset.
    if (text.toLower() == _filter.search()) return;
    _filter.setSearch(text);
    refilter();
}

void LogViewerModel::tapTag(const QString& tag) {
    _filter.tap(tag);
    refilter();
}

void LogViewerModel::longPressTag(const QString& tag) {
    _filter.longPress(tag);
    refilter();
}

void LogViewerModel::toggle(int row) {
    if (!itemAt(row)) return;
    // Goes through _visible again because itemAt hands out a const item; its check above makes
    // both lookups valid.
    LogItem& item = _items[static_cast<std::size_t>(_visible[static_cast<std::size_t>(row)])];
    item.expanded = !item.expanded;
    // No role list means that all roles are refreshed, as both the body length and the expanded
    // flag change.
    emit dataChanged(index(row), index(row));
}

void LogViewerModel::copy(int row) {
    if (const LogItem* item = itemAt(row)) DebugExport::copyToClipboard(item->rawText);
}

void LogViewerModel::share(int row) {
    if (const LogItem* item = itemAt(row))
        DebugExport::saveWithToast(
            QStringLiteral("log-line-%1.txt").arg(QDateTime::currentMSecsSinceEpoch()),
            {item->rawText});
}

void LogViewerModel::exportAll() {
    QStringList lines;
    // Takes all items, titles included, whatever the filter hides.
    for (const LogItem& item : _items) lines << item.rawText;
    DebugExport::saveWithToast(
        QStringLiteral("logs-%1.txt").arg(QDateTime::currentMSecsSinceEpoch()), lines);
}

QVariant LogViewerModel::requestPayload(int row) const {
    const LogItem* item = itemAt(row);
    // An invalid variant tells QML that the row has no payload to show.
    if (!item || item->kind != LogItem::Kind::request) return {};
    DebugPayload payload(QStringLiteral("Request"));
    if (!item->code.isEmpty()) payload.put(QStringLiteral("Code"), item->code);
    // Headers and body go in as parsed JSON where there is some, otherwise as their plain text.
    payload.put(QStringLiteral("Headers"), item->headersJson.value_or(QJsonValue(item->headers)));
    payload.put(QStringLiteral("Body"), item->dataJson.value_or(QJsonValue(item->data)));
    return QVariant::fromValue(payload);
}
