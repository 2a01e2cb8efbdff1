#pragma once

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

// The full-screen progress overlay's state: a stack of entries, shown while any is
// open. The view binds to `visible`; the back action calls cancelOldest().
class ToolsProgressIndicator : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool visible READ isVisible NOTIFY visibleChanged)

public:
    static constexpr int hideDelayMs = 100;

    QString show(bool isCancelable = true, std::function<void()> onCancel = {});
    // Waits the hide delay, then removes the entry.
    QCoro::Task<void> hide(QString key);
    // The system back action: hides the oldest entry when it is cancelable.
    Q_INVOKABLE void cancelOldest();

    bool isVisible() const { return _visible; }

signals:
    void visibleChanged();

private:
    struct DialogParams {
        QString key;
        bool isCancelable = true;
        std::function<void()> onCancel;
    };
    void update();

    std::vector<DialogParams> _entries;
    bool _visible = false;
};
