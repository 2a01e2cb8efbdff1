#pragma once

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

// The full-screen progress overlay's state: a stack of entries, shown while any is
// open. The view binds to `visible`; the back action calls cancelOldest().
class ToolsProgressIndicator : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool visible READ isVisible NOTIFY visibleChanged)

public:
    static constexpr int hideDelayMs = 100;

    QString show(bool isCancelable = true, std::function<void()> onCancel = {});
    // Releases the entry at once (its cancel callback is dropped), then removes it after
    // the hide delay.
    QCoro::Task<void> hide(QString key);
    // Entries whose owner has not released them yet.
    int openEntries() const;
    // The system back action: hides the oldest open entry when it is cancelable.
    Q_INVOKABLE void cancelOldest();

    bool isVisible() const { return _visible; }

signals:
    void visibleChanged();

private:
    struct DialogParams {
        QString key;
        bool isCancelable = true;
        std::function<void()> onCancel;
        bool released = false;
    };
    void release(const QString& key);
    QCoro::Task<void> removeAfterDelay(QString key);
    void update();

    std::vector<DialogParams> _entries;
    bool _visible = false;
    // Pending removals hold it weakly: they stop once the indicator is gone.
    std::shared_ptr<int> _lifetime = std::make_shared<int>(0);
};
