/*
 * Finds the text to show for a key by asking the brand's build config, then the translation table,
 * then the built-in default. The X list is expanded here into a list of key and text pairs and a
 * list of all enum values, in the same order as the enum, so an enum value serves directly as an
 * index. AppTranslates methods go through resolveAppText, which also serves keys outside the enum.
 * Plural words are resolved first and then chosen by count.
 */
#include "brand/app_translates.h"

#include <unicode/plurrule.h>
#include <unicode/unistr.h>
#include <QHash>
#include <QSet>
#include <memory>

#include "brand/service_tavlen_build_config.h"
#include "brand/service_tavlen_design.h"
#include "brand/translate.h"
#include "support/di/registry.h"
#include "support/logging/log.h"

namespace {

struct Entry {
    QString key;
    QString text;
};

// Built on first use. The position equals the enum value: alertRepeat is 0, errorUnknown is 1.
const QList<Entry>& entries() {
#define GS_APP_TRANSLATES_ENTRY(name, text) {QStringLiteral(#name), QString::fromUtf8(text)},
    static const QList<Entry> list{GS_APP_TRANSLATES(GS_APP_TRANSLATES_ENTRY)};
#undef GS_APP_TRANSLATES_ENTRY
    return list;
}

// A broken override is logged once per key, not on every redraw.
void logBrokenOverrideOnce(const QString& key, const std::exception& error) {
    static QSet<QString> logged;
    if (logged.contains(key)) return;
    logged.insert(key);
    logE(QStringLiteral("Текст texts_model не является строкой, используется текст по умолчанию "
                        "key[") +
             key + QLatin1Char(']'),
         error);
}

// Returns nothing when no config service is registered, no config is loaded, or the override is
// missing or empty, so the caller moves on to the table. An exception from the lookup passes
// through to resolveAppText.
std::optional<QString> textsModelText(const QString& key) {
    if (!di.isRegistered<ServiceTavlenBuildConfig>()) return std::nullopt;
    const auto service = di.get<ServiceTavlenBuildConfig>();
    if (!service->hasBuildConfig()) return std::nullopt;
    const auto answer = service->getBuildConfig().getTranslate(key);
    if (!answer || answer->isEmpty()) return std::nullopt;
    return answer;
}

// The static keeps ownership, so callers must not delete the pointer. If ICU cannot create the
// rules, the null is kept for the rest of the run.
const icu::PluralRules* russianRules() {
    static const std::unique_ptr<icu::PluralRules> rules = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::PluralRules> created(
            icu::PluralRules::forLocale(icu::Locale("ru"), status));
        if (U_FAILURE(status)) created.reset();
        return created;
    }();
    return rules.get();
}

}  // namespace

const QList<AppTranslates>& AppTranslates::values() {
#define GS_APP_TRANSLATES_VALUE(name, text) AppTranslates(name),
    static const QList<AppTranslates> list{GS_APP_TRANSLATES(GS_APP_TRANSLATES_VALUE)};
#undef GS_APP_TRANSLATES_VALUE
    return list;
}

std::optional<AppTranslates> AppTranslates::fromKey(const QString& key) {
    static const QHash<QString, Key> byKey = [] {
        QHash<QString, Key> map;
        for (const AppTranslates& value : values()) map.insert(value.key(), value.value());
        return map;
    }();
    const auto it = byKey.constFind(key);
    if (it == byKey.constEnd()) return std::nullopt;
    return AppTranslates(*it);
}

QString AppTranslates::key() const {
    return entries().at(_key).key;
}

QString AppTranslates::defaultText() const {
    return entries().at(_key).text;
}

QString AppTranslates::name() const {
    return QStringLiteral("AppTranslates.") + key();
}

QString AppTranslates::toString() const {
    return resolveAppText(key(), defaultText());
}

QString AppTranslates::toUpperCaseIfDefault() const {
    // The leading :: is needed because the member of the same name hides the free function.
    return ::toUpperCaseIfDefault(toString());
}

QString AppTranslates::pluralBonus(double count) {
    return plural(
        count, AppTranslates(pluralBonusZero).toString(), AppTranslates(pluralBonusOne).toString(),
        AppTranslates(pluralBonusTwo).toString(), AppTranslates(pluralBonusFew).toString(),
        AppTranslates(pluralBonusMany).toString(), AppTranslates(pluralBonusOther).toString());
}

QString AppTranslates::plural(double count, const QString& zero, const QString& one,
                              const QString& two, const QString& few, const QString& many,
                              const QString& other) {
    // Exact matches come before ICU, whose Russian rules put 0 under "many" and 2 under "few".
    // Beyond them, 21 gives one, 22 few, 11 many and 1.5 other.
    if (count == 0) return zero;
    if (count == 1) return one;
    if (count == 2) return two;
    const icu::PluralRules* rules = russianRules();
    if (!rules) return other;
    std::string category;
    rules->select(count).toUTF8String(category);
    if (category == "one") return one;
    if (category == "two") return two;
    if (category == "few") return few;
    if (category == "many") return many;
    return other;
}

QString resolveAppText(const QString& key, const QString& defaultText) {
    try {
        if (auto text = textsModelText(key)) return *text;
    } catch (const std::exception& error) {
        // A view must never fail on a brand's malformed override.
        logBrokenOverrideOnce(key, error);
        // A malformed override skips the translation table and goes straight to the default.
        return defaultText;
    }
    if (di.isRegistered<Translate>()) {
        if (auto text = di.get<Translate>()->getTranslate(key)) return *text;
    }
    return defaultText;
}

bool isDefaultUpperCase() {
    return currentDesignConfig().isDefaultUpperCase();
}

QString toUpperCaseIfDefault(const QString& text) {
    return isDefaultUpperCase() ? text.toUpper() : text;
}
