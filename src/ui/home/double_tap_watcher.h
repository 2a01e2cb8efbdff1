#pragma once

#include <QtQml/qqmlregistration.h>
#include <QElapsedTimer>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>

// Reports two taps in a row anywhere in its window, without taking a single press from
// the controls under it: it watches the window's events instead of receiving them.
class DoubleTapWatcher : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit DoubleTapWatcher(QQuickItem* parent = nullptr);
    ~DoubleTapWatcher() override;

    // Whether a press at `at` after `sinceLastMs` completes a double tap begun at `last`.
    static bool completes(QPointF last, QPointF at, qint64 sinceLastMs, int intervalMs);

signals:
    void doubleTapped();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QQuickWindow* window);
    void pressed(QPointF at);

    QPointer<QQuickWindow> _window;
    QElapsedTimer _sinceLast;
    QPointF _last;
    bool _armed = false;
};
