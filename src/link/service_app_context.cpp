#include "link/service_app_context.h"

#include "support/di/registry.h"
#include "support/events/app_events.h"

void ServiceAppContext::setContext(AppContext context) {
    _context = std::move(context);
    di.get<ToolsEventBus>()->post(EventAppContextChanged{});
}

void ServiceAppContext::addFailedImageUrl(const QString& url) {
    if (!_failedImageUrls.contains(url)) _failedImageUrls.append(url);
}

QStringList ServiceAppContext::getGreetingPromoImages() const {
    QStringList images;
    if (!_context) return images;
    for (const QString& url : _context->greetingPromoImages)
        if (!_failedImageUrls.contains(url)) images.append(url);
    return images;
}

QList<Promotion> ServiceAppContext::getPromotions() const {
    QList<Promotion> promotions;
    if (!_context || !_context->order) return promotions;
    for (const Promotion& promotion : _context->order->loyalty.promotions)
        if (!_failedImageUrls.contains(promotion.imageUrl)) promotions.append(promotion);
    return promotions;
}
