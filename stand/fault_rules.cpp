/*
 * Turns JSON descriptions of faults into rules, keeps them in order, and picks the one that
 * applies to a request. fromJson() checks and converts the members, and toJson() writes a rule
 * back under the same keys. take() walks the list from the oldest rule, asks matches() about those
 * with uses left and hands out a copy, so the list itself holds the running counts, and the order
 * of adding decides between overlapping rules.
 */
#include "fault_rules.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<const char*, FaultRule::Mode>, 6> modeNames{{
    {"answer", FaultRule::Mode::Answer},
    {"pass", FaultRule::Mode::Pass},
    {"empty", FaultRule::Mode::Empty},
    {"malformed", FaultRule::Mode::Malformed},
    {"close", FaultRule::Mode::Close},
    {"hang", FaultRule::Mode::Hang},
}};

// An absent or null member counts as success and leaves the target untouched, which is how the
// defaults survive.
bool readText(const QJsonObject& object, QLatin1String key, QString* target, QString* error) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) return true;
    if (!value.isString()) {
        *error = QString(key) + QStringLiteral(" must be text");
        return false;
    }
    *target = value.toString();
    return true;
}

bool readInt(const QJsonObject& object, QLatin1String key, int* target, QString* error) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) return true;
    if (!value.isDouble()) {
        *error = QString(key) + QStringLiteral(" must be a number");
        return false;
    }
    *target = value.toInt();
    return true;
}

}  // namespace

std::optional<FaultRule> FaultRule::fromJson(const QJsonObject& object, QString* error) {
    FaultRule rule;
    // contentType starts from the default because it is copied back into the rule even when the
    // member is absent.
    QString method, body, contentType = QString::fromLatin1(rule.contentType), mode;
    // The && chain stops at the first bad member, so error names that one and no later one.
    const bool ok = readText(object, QLatin1String("path"), &rule.path, error) &&
                    readText(object, QLatin1String("method"), &method, error) &&
                    readInt(object, QLatin1String("status"), &rule.status, error) &&
                    readText(object, QLatin1String("body"), &body, error) &&
                    readText(object, QLatin1String("contentType"), &contentType, error) &&
                    readInt(object, QLatin1String("delayMs"), &rule.delayMs, error) &&
                    readText(object, QLatin1String("mode"), &mode, error) &&
                    readInt(object, QLatin1String("times"), &rule.times, error);
    if (!ok) return std::nullopt;
    // Tells an explicit 500 from the default 500, which status alone cannot show.
    rule.statusGiven = object.value(QLatin1String("status")).isDouble();
    rule.method = method.toUpper().toLatin1();
    rule.body = body.toUtf8();
    rule.contentType = contentType.toUtf8();
    if (!mode.isEmpty()) {
        const auto* found = std::find_if(modeNames.begin(), modeNames.end(),
                                         [&](const auto& entry) { return mode == entry.first; });
        if (found == modeNames.end()) {
            *error = QStringLiteral("unknown mode ") + mode;
            return std::nullopt;
        }
        rule.mode = found->second;
    }
    return rule;
}

QJsonObject FaultRule::toJson() const {
    QString modeName;
    for (const auto& [name, value] : modeNames)
        if (value == mode) modeName = QString::fromLatin1(name);
    return {
        {"path", path},
        {"method", QString::fromLatin1(method)},
        {"status", status},
        {"body", QString::fromUtf8(body)},
        {"contentType", QString::fromUtf8(contentType)},
        {"delayMs", delayMs},
        {"mode", modeName},
        {"times", times},
    };
}

bool FaultRule::matches(const StandRequest& request) const {
    if (!method.isEmpty() && method != request.method) return false;
    // The search covers the percent-encoded path and query and minds case; a rule with no path
    // matches any target.
    return request.target().contains(path);
}

std::optional<FaultRule> FaultRules::take(const StandRequest& request) {
    for (FaultRule& rule : _rules) {
        if (rule.times == 0 || !rule.matches(request)) continue;
        // Only positive counts run down: 2 goes to 1, then 0, after which the rule stays listed
        // but is skipped. A negative count never changes.
        if (rule.times > 0) --rule.times;
        return rule;
    }
    return std::nullopt;
}

QJsonArray FaultRules::toJson() const {
    QJsonArray list;
    for (const FaultRule& rule : _rules) list.append(rule.toJson());
    return list;
}
