/*
 * Stores the current context and a list of image addresses that failed recently, and leaves those
 * addresses out of the greeting images and promotions it returns. Setting a context posts
 * EventAppContextChanged, and so does the expiry of failures while a context is held. Recording a
 * failure posts nothing; the caller learns from the return value whether to react. One single-shot
 * timer serves the whole list, set for its first entry.
 */
#include "link/service_app_context.h"

#include <QDateTime>
#include <algorithm>

#include "support/di/registry.h"
#include "support/events/app_events.h"

ServiceAppContext::ServiceAppContext()
    : _nowMs([] { return QDateTime::currentMSecsSinceEpoch(); }) {
    _retryTimer.setSingleShot(true);
    QObject::connect(&_retryTimer, &QTimer::timeout, [this] { retryFailedImages(); });
}

void ServiceAppContext::setContext(AppContext context) {
    _context = std::move(context);
    di.get<ToolsEventBus>()->post(EventAppContextChanged{});
}

QStringList ServiceAppContext::failedImageUrls() const {
    QStringList urls;
    const qint64 now = _nowMs();
    for (const auto& [url, failedAt] : _failedImages)
        if (now - failedAt < failedImageRetryMs) urls << url;
    return urls;
}

// The age is checked here as well, so an address is usable again from exactly 600000 ms on, even
// if the timer has not removed its entry yet.
bool ServiceAppContext::isFailedImageUrl(const QString& url) const {
    const qint64 now = _nowMs();
    for (const auto& [failed, failedAt] : _failedImages)
        if (failed == url) return now - failedAt < failedImageRetryMs;
    return false;
}

bool ServiceAppContext::addFailedImageUrl(const QString& url) {
    if (isFailedImageUrl(url)) return false;
    // An expired entry may still be listed. Removing it before the append keeps one entry per
    // address and the oldest failure first, which armRetry() relies on.
    _failedImages.removeIf([&](const auto& entry) { return entry.first == url; });
    _failedImages.append({url, _nowMs()});
    armRetry();
    return true;
}

void ServiceAppContext::retryFailedImages() {
    const qint64 now = _nowMs();
    const auto expired = _failedImages.removeIf(
        [&](const auto& entry) { return now - entry.second >= failedImageRetryMs; });
    armRetry();
    if (expired > 0 && _context) di.get<ToolsEventBus>()->post(EventAppContextChanged{});
}

void ServiceAppContext::armRetry() {
    if (_failedImages.isEmpty()) {
        _retryTimer.stop();
        return;
    }
    // The oldest failure is the first to come back.
    const qint64 due = _failedImages.constFirst().second + failedImageRetryMs - _nowMs();
    // A failure at 1000 ms seen at 61000 ms leaves 540000 ms to wait. An overdue entry gives 0,
    // and a clock set back cannot stretch the wait beyond one full period.
    _retryTimer.start(int(std::clamp<qint64>(due, 0, failedImageRetryMs)));
}

QStringList ServiceAppContext::getGreetingPromoImages() const {
    QStringList images;
    if (!_context) return images;
    for (const QString& url : _context->greetingPromoImages)
        if (!isFailedImageUrl(url)) images.append(url);
    return images;
}

QList<Promotion> ServiceAppContext::getPromotions() const {
    QList<Promotion> promotions;
    if (!_context || !_context->order) return promotions;
    for (const Promotion& promotion : _context->order->loyalty.promotions)
        if (!isFailedImageUrl(promotion.imageUrl)) promotions.append(promotion);
    return promotions;
}
