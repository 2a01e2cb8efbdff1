/*
 * Publishes the active design to QML as one singleton object, with values grouped into maps that
 * views read by key. Every property shares the single changed signal, so one emission makes all
 * bindings on this object evaluate again. The map getters hand out stored members and compute
 * nothing on a read, which means the maps must be filled before the signal goes out.
 */
#pragma once

#include <QFont>
#include <QObject>
#include <QQmlEngine>
#include <QVariantMap>
#include <memory>

#include "brand/design_values.h"

class DesignWatch;
struct ActiveDesignValues;
class ServiceDisplayScale;

// The effective design for QML: preset tests, colours, scaled fonts and brand options.
class DesignBridge : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Design)
    QML_SINGLETON
    Q_PROPERTY(QString preset READ preset NOTIFY changed)
    Q_PROPERTY(bool isBasic READ isBasic NOTIFY changed)
    Q_PROPERTY(bool isClassic READ isClassic NOTIFY changed)
    Q_PROPERTY(bool isModern READ isModern NOTIFY changed)
    Q_PROPERTY(bool isDark READ isDark NOTIFY changed)
    Q_PROPERTY(bool isLight READ isLight NOTIFY changed)
    Q_PROPERTY(bool upperCase READ upperCase NOTIFY changed)
    Q_PROPERTY(qreal dividerSize READ dividerSize NOTIFY changed)
    Q_PROPERTY(QVariant colors READ colors NOTIFY changed)
    Q_PROPERTY(QVariant fonts READ fonts NOTIFY changed)
    Q_PROPERTY(QVariant lineHeights READ lineHeights NOTIFY changed)
    Q_PROPERTY(QVariant options READ options NOTIFY changed)
    // The grounds the views draw on: page, panel, card, titleBar.
    Q_PROPERTY(QVariant grounds READ grounds NOTIFY changed)

public:
    explicit DesignBridge(QObject* parent = nullptr);
    // Defined out of line because DesignWatch is only forward declared here, and unique_ptr needs
    // the complete type to delete it.
    ~DesignBridge() override;
    static DesignBridge* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    QString preset() const;
    bool isBasic() const;
    bool isClassic() const;
    bool isModern() const;
    bool isDark() const;
    bool isLight() const;
    bool upperCase() const;
    qreal dividerSize() const;
    QVariant colors() const { return _colors; }
    QVariant fonts() const { return _fonts; }
    // Distance between baselines in pixels, for Text.FixedHeight.
    QVariant lineHeights() const { return _lineHeights; }
    QVariant options() const { return _options; }
    QVariant grounds() const { return _grounds; }

    // The font a text style draws with at the given font factor.
    static QFont fontFor(const TextStyle& style, double fontScale);
    // Takes the finished font beside the style, so a caller needs the result for fontFor or an
    // equivalent font first.
    static qreal lineHeightFor(const TextStyle& style, const QFont& font);

signals:
    // Carries no detail about what changed; listeners read again whatever they use.
    void changed();

private:
    void refresh();
    void addFallbacks(const ActiveDesignValues& values, double fontScale);

    QVariantMap _colors;
    QVariantMap _fonts;
    QVariantMap _lineHeights;
    QVariantMap _options;
    QVariantMap _grounds;
    std::unique_ptr<DesignWatch> _watch;
    std::shared_ptr<ServiceDisplayScale> _scale;
};
