#include "support/text_provider.h"

#include "support/di/registry.h"

QString appText(const QString& key, const QString& defaultText) {
    if (!di.isRegistered<TextProvider>()) return defaultText;
    return di.get<TextProvider>()->text(key, defaultText);
}
