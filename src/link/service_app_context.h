#pragma once

#include <QList>
#include <QStringList>
#include <optional>

#include "backend/models/app_context.h"

// Holds the one current context every guest view draws from.
class ServiceAppContext {
public:
    const std::optional<AppContext>& context() const { return _context; }
    // Every call posts EventAppContextChanged, same context or not.
    void setContext(AppContext context);
    // Posts nothing.
    void clear() { _context.reset(); }

    // URLs of pictures that failed to load; only ever grows, survives new contexts.
    const QStringList& failedImageUrls() const { return _failedImageUrls; }
    void addFailedImageUrl(const QString& url);

    QStringList getGreetingPromoImages() const;
    QList<Promotion> getPromotions() const;

private:
    std::optional<AppContext> _context;
    QStringList _failedImageUrls;
};
