/*
 * Tracks progress entries by random key and keeps the overlay visible while the list holds one.
 * show() returns the key that hide() needs. hide() drops the callback at once but leaves the entry
 * listed for the delay, so a new show() within that time keeps the overlay up without a flicker.
 */
#include "support/tools/tools_progress_indicator.h"

#include <QCoroTimer>
#include <QTimer>
#include <QUuid>
#include <algorithm>

#include "support/async/unhandled.h"

QString ToolsProgressIndicator::show(bool isCancelable, std::function<void()> onCancel) {
    const QString key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    _entries.push_back({key, isCancelable, std::move(onCancel)});
    update();
    return key;
}

QCoro::Task<void> ToolsProgressIndicator::hide(QString key) {
    release(key);
    return removeAfterDelay(std::move(key));
}

void ToolsProgressIndicator::release(const QString& key) {
    // Its owner is settling or gone: a later back action must not reach it.
    for (DialogParams& entry : _entries)
        if (entry.key == key) {
            entry.onCancel = {};
            entry.released = true;
        }
}

int ToolsProgressIndicator::openEntries() const {
    return static_cast<int>(
        std::count_if(_entries.begin(), _entries.end(),
                      [](const DialogParams& entry) { return !entry.released; }));
}

QCoro::Task<void> ToolsProgressIndicator::removeAfterDelay(QString key) {
    // Taken before the wait, because afterwards even reading _lifetime would need a living object.
    const std::weak_ptr<int> alive = _lifetime;
    QTimer delay;
    delay.setSingleShot(true);
    delay.start(hideDelayMs);
    co_await delay;
    if (alive.expired()) co_return;
    std::erase_if(_entries, [&](const DialogParams& entry) { return entry.key == key; });
    update();
}

void ToolsProgressIndicator::cancelOldest() {
    // Entries already released only fade out; the back action is for the oldest open one.
    const auto oldest = std::find_if(_entries.begin(), _entries.end(),
                                     [](const DialogParams& entry) { return !entry.released; });
    // An oldest open entry that is not cancelable blocks the back action; newer ones are not
    // tried.
    if (oldest == _entries.end() || !oldest->isCancelable) return;
    // Copied first, because hide() clears the stored callback before it returns.
    const std::function<void()> onCancel = oldest->onCancel;
    runDetached(hide(oldest->key));
    if (onCancel) onCancel();
}

void ToolsProgressIndicator::update() {
    const bool visible = !_entries.empty();
    // Only the first entry's arrival and the last one's removal are signalled.
    if (visible == _visible) return;
    _visible = visible;
    emit visibleChanged();
}
