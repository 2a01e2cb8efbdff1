#pragma once

#include <QObject>
#include <QQmlEngine>

// Number texts for QML, grouped like every other amount (no-break space by threes).
// WidgetAnimatedCounter writes each frame as Formats.counterText(shown, decimals, prefix, suffix).
class FormatsBridge : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Formats)
    QML_SINGLETON

public:
    using QObject::QObject;

    // Exactly `decimals` fraction digits, halves away from zero: 1500 with 2 → "1 500.00".
    Q_INVOKABLE static QString counterText(double value, int decimals, const QString& prefix = {},
                                           const QString& suffix = {});
    // The first "%s" of `pattern` replaced by `value`, taken literally.
    Q_INVOKABLE static QString fill(const QString& pattern, const QString& value);
};
