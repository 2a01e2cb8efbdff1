#pragma once

#include <QHash>
#include <QList>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <optional>

#include "backend/models/app_context.h"

// Holds the one current context every guest view draws from.
class ServiceAppContext {
public:
    ServiceAppContext();

    const std::optional<AppContext>& context() const { return _context; }
    // Every call posts EventAppContextChanged, same context or not.
    void setContext(AppContext context);
    // Posts nothing.
    void clear() { _context.reset(); }

    // Pictures that failed to load leave the show, and come back for another try after
    // `failedImageRetryMs`: a screen runs for weeks, a network blip must not empty it for good.
    // A picture that keeps failing stays out between tries.
    static constexpr qint64 failedImageRetryMs = 10 * 60 * 1000;
    QStringList failedImageUrls() const;
    bool isFailedImageUrl(const QString& url) const;
    // True when the address was not recorded yet (only then should a view react).
    bool addFailedImageUrl(const QString& url);

    QStringList getGreetingPromoImages() const;
    QList<Promotion> getPromotions() const;

    // Tests move time on by hand.
    void setClock(std::function<qint64()> nowMs) { _nowMs = std::move(nowMs); }
    // Forgets the failures whose time is up and tells the views; runs on its own timer too.
    void retryFailedImages();

private:
    void armRetry();

    std::optional<AppContext> _context;
    // Address → when it failed, in the order recorded.
    QList<QPair<QString, qint64>> _failedImages;
    std::function<qint64()> _nowMs;
    QTimer _retryTimer;
};
