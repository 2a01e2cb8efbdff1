#include "support/text_provider.h"

#include "support/di/registry.h"

QString appText(const QString& key, const QString& defaultText) {
    if (!di.isRegistered<TextProvider>()) return defaultText;
    return di.get<TextProvider>()->text(key, defaultText);
}

QString fillPlaceholder(const QString& pattern, const QString& value) {
    QString result = pattern;
    const qsizetype at = result.indexOf(QLatin1String("%s"));
    if (at >= 0) result.replace(at, 2, value);
    return result;
}
