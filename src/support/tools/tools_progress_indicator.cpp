#include "tools_progress_indicator.h"

#include <QCoroTimer>
#include <QTimer>
#include <QUuid>
#include <algorithm>

#include "async/unhandled.h"

QString ToolsProgressIndicator::show(bool isCancelable, std::function<void()> onCancel) {
    const QString key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    _entries.push_back({key, isCancelable, std::move(onCancel)});
    update();
    return key;
}

QCoro::Task<void> ToolsProgressIndicator::hide(QString key) {
    QTimer delay;
    delay.setSingleShot(true);
    delay.start(hideDelayMs);
    co_await delay;
    std::erase_if(_entries, [&](const DialogParams& entry) { return entry.key == key; });
    update();
}

void ToolsProgressIndicator::cancelOldest() {
    if (_entries.empty() || !_entries.front().isCancelable) return;
    const DialogParams oldest = _entries.front();
    runDetached(hide(oldest.key));
    if (oldest.onCancel) oldest.onCancel();
}

void ToolsProgressIndicator::update() {
    const bool visible = !_entries.empty();
    if (visible == _visible) return;
    _visible = visible;
    emit visibleChanged();
}
