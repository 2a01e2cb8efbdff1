/*
 * Turns a display's logical size and pixel ratio into width, height and font factors against a
 * reference size. The window and screen overloads of init only read their source and hand over to
 * the size-and-ratio one, which stores all factors before it calls the listeners and then emits
 * the signal. follow measures a window once at the start and again on each width or height change.
 */
#include "brand/service_display_scale.h"

#include <QLocale>
#include <QScreen>
#include <QWindow>
#include <cmath>

#include "support/logging/log.h"

namespace {

// Numbers as the log lines have always shown them: whole values keep a ".0".
QString numberText(double value) {
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // 1024 becomes "1024.0", while 1.25 and exponent forms stay as they are; infinities and NaN
    // are left out so that no ".0" is glued to a word.
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')) &&
        !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

}  // namespace

QSizeF ServiceDisplayScale::getDefaultSize(QSizeF size, qreal ratio) {
    const double aspect = size.width() / size.height();
    const QSizeF reference = std::abs(aspect - 4.0 / 3.0) <= std::abs(aspect - 1.0)
                                 ? QSizeF(1024, 768)
                                 : QSizeF(768, 768);
    return reference * ratio;
}

void ServiceDisplayScale::init(QSizeF logicalSize, qreal ratio) {
    const double w = logicalSize.width() * ratio;
    const double h = logicalSize.height() * ratio;
    if (w <= 0 || h <= 0) {
        // A display without area gives no factors; keep the previous ones.
        logE(QStringLiteral("Error init context is Null or not mounted"));
        return;
    }
    // The same display again (the window taking the size it was made for) changes nothing:
    // telling the views would lay every text out anew.
    if (_measured == QSizeF(w, h) && _measuredRatio == ratio) return;
    _measured = QSizeF(w, h);
    _measuredRatio = ratio;
    logI(QStringLiteral("Display size h[") + numberText(h) + QStringLiteral("] w[") +
         numberText(w) + QLatin1Char(']'));
    _defaultSize = getDefaultSize(QSizeF(w, h), ratio);
    logI(QStringLiteral("Default size Size(") + numberText(_defaultSize.width()) +
         QStringLiteral(", ") + numberText(_defaultSize.height()) + QLatin1Char(')'));
    // The ratio is in both sizes and cancels out. Logical 1280 x 1024 at ratio 2 gives 2560 / 2048
    // = 1.25 and 2048 / 1536 = 1.33; the font factor takes the smaller, 1.25, so text outgrows
    // neither direction.
    _scaleW = w / _defaultSize.width();
    _scaleH = h / _defaultSize.height();
    _scaleF = _scaleW < _scaleH ? _scaleW : _scaleH;
    logI(QStringLiteral("ScaleFactor in app w[") + numberText(_scaleW) + QStringLiteral("] h[") +
         numberText(_scaleH) + QStringLiteral("] fs[") + numberText(_scaleF) + QLatin1Char(']'));
    // A listener may remove itself: call a copy.
    const auto listeners = _listeners;
    // A listener that another one removes during this round is still called, since the copy holds
    // it.
    for (const auto& [id, listener] : listeners) listener();
    emit changed();
}

void ServiceDisplayScale::init(const QWindow* window) {
    if (!window) {
        logE(QStringLiteral("Error init context is Null or not mounted"));
        return;
    }
    init(QSizeF(window->size()), window->devicePixelRatio());
}

void ServiceDisplayScale::follow(std::shared_ptr<ServiceDisplayScale> scale, QWindow* window) {
    // The lambda shares ownership of the scale, so it lives at least as long as the connections,
    // which end with the window as their context object.
    const auto rescale = [scale, window] { scale->init(window); };
    QObject::connect(window, &QWindow::widthChanged, window, rescale);
    QObject::connect(window, &QWindow::heightChanged, window, rescale);
    rescale();
}

void ServiceDisplayScale::init(const QScreen* screen) {
    if (!screen) {
        logE(QStringLiteral("Error init context is Null or not mounted"));
        return;
    }
    init(QSizeF(screen->size()), screen->devicePixelRatio());
}

int ServiceDisplayScale::addListener(Listener listener) {
    const int id = _nextListenerId++;
    _listeners.emplace(id, std::move(listener));
    return id;
}

void ServiceDisplayScale::removeListener(int id) {
    _listeners.erase(id);
}
