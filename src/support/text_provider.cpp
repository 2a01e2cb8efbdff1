/*
 * Looks up UI texts, falling back to the caller's default while no TextProvider is registered, and
 * fills "%s" marks from left to right.
 */
#include "support/text_provider.h"

#include "support/di/registry.h"

QString appText(const QString& key, const QString& defaultText) {
    if (!di.isRegistered<TextProvider>()) return defaultText;
    return di.get<TextProvider>()->text(key, defaultText);
}

QString fillPlaceholder(const QString& pattern, const QString& value) {
    return fillPlaceholders(pattern, {value});
}

QString fillPlaceholders(const QString& pattern, const QStringList& values) {
    QString result = pattern;
    qsizetype from = 0;
    for (const QString& value : values) {
        const qsizetype at = result.indexOf(QLatin1String("%s"), from);
        if (at < 0) break;
        result.replace(at, 2, value);
        // The search resumes behind the inserted value: "%s, %s" with "%s" and "b" gives "%s, b".
        from = at + value.size();
    }
    return result;
}
