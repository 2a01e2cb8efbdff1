#pragma once

#include <QMarginsF>
#include <QObject>
#include <QSizeF>
#include <functional>
#include <map>
#include <memory>

class QWindow;
class QScreen;

// Maps the design sizes of the 1024 x 768 (or 768 x 768) reference screen onto the display.
class ServiceDisplayScale : public QObject {
    Q_OBJECT
public:
    using Listener = std::function<void()>;

    // Recomputes the factors from the display's logical size and pixel ratio, then
    // calls the listeners and emits changed.
    void init(QSizeF logicalSize, qreal ratio);
    // A window that is gone is ignored with an error line.
    void init(const QWindow* window);
    void init(const QScreen* screen);
    // Follows the window's size from now on (the root view is rebuilt on every resize), for
    // as long as the window lives.
    static void follow(std::shared_ptr<ServiceDisplayScale> scale, QWindow* window);

    double scaleW(double value) const { return value * _scaleW; }
    double scaleH(double value) const { return value * _scaleH; }
    double scaleF(double value) const { return value * _scaleF; }
    double w() const { return _scaleW; }
    double h() const { return _scaleH; }
    double f() const { return _scaleF; }
    QSizeF defaultSize() const { return _defaultSize; }
    bool isWideScreen() const { return _defaultSize.width() != _defaultSize.height(); }

    // Left and right scaled by width, top and bottom by height.
    QMarginsF allDynamic(double value) const {
        return {scaleW(value), scaleH(value), scaleW(value), scaleH(value)};
    }

    // Returns an id for removeListener.
    int addListener(Listener listener);
    void removeListener(int id);

    static QSizeF getDefaultSize(QSizeF size, qreal ratio);

signals:
    void changed();

private:
    std::map<int, Listener> _listeners;  // ids grow, so the map keeps the order of adding
    int _nextListenerId = 0;
    QSizeF _measured;  // physical size of the last display measured; none yet
    qreal _measuredRatio = 0;
    QSizeF _defaultSize{1024, 768};
    double _scaleW = 1.0;
    double _scaleH = 1.0;
    double _scaleF = 1.0;
};
