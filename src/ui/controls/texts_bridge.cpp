/*
 * Looks up texts by key for QML and puts the case rule on top. caps and plural both go through
 * text, so an unknown key gets the same log entry and fallback in each of them. The callback given
 * to DesignWatch raises the revision, and its signal makes bindings that read revision run again.
 */
#include "ui/controls/texts_bridge.h"

#include <QSet>

#include "brand/app_translates.h"
#include "support/di/registry.h"
#include "support/events/app_events.h"
#include "support/logging/log.h"
#include "ui/controls/design_watch.h"

TextsBridge::TextsBridge(QObject* parent)
    : QObject(parent), _watch(std::make_unique<DesignWatch>([this] { bumpRevision(); })) {}

TextsBridge::~TextsBridge() = default;

TextsBridge* TextsBridge::create(QQmlEngine* engine, QJSEngine* scriptEngine) {
    Q_UNUSED(engine);
    Q_UNUSED(scriptEngine);
    return new TextsBridge;
}

QString TextsBridge::text(const QString& key) const {
    if (const auto value = AppTranslates::fromKey(key)) return value->toString();
    // Shared by all calls for the life of the process, so a key asked for again by a re-evaluated
    // binding is logged once.
    static QSet<QString> logged;
    if (!logged.contains(key)) {
        logged.insert(key);
        logW(QStringLiteral("Неизвестный ключ текста [") + key + QLatin1Char(']'));
    }
    return resolveAppText(key, key);
}

QString TextsBridge::caps(const QString& key) const {
    return toUpperCaseIfDefault(text(key));
}

QString TextsBridge::capsText(const QString& text) const {
    return toUpperCaseIfDefault(text);
}

// All six forms are looked up before one is picked, so a key without its "Two" form is logged even
// when count would select "Five".
QString TextsBridge::plural(const QString& key, double count) const {
    return AppTranslates::plural(
        count, text(key + QStringLiteral("Zero")), text(key + QStringLiteral("One")),
        text(key + QStringLiteral("Two")), text(key + QStringLiteral("Few")),
        text(key + QStringLiteral("Many")), text(key + QStringLiteral("Other")));
}

void TextsBridge::bumpRevision() {
    ++_revision;
    emit revisionChanged();
}
