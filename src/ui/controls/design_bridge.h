#pragma once

#include <QFont>
#include <QJSValue>
#include <QObject>
#include <QQmlEngine>
#include <QVariantMap>
#include <memory>
#include <optional>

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
    // Views look these maps up for nearly every text: each is handed to them as one script
    // object made once per change, not converted again at every look-up.
    Q_PROPERTY(QJSValue colors READ scriptColors NOTIFY changed)
    Q_PROPERTY(QJSValue fonts READ scriptFonts NOTIFY changed)
    Q_PROPERTY(QJSValue lineHeights READ scriptLineHeights NOTIFY changed)
    Q_PROPERTY(QJSValue options READ scriptOptions NOTIFY changed)
    // The grounds the views draw on: page, panel, card, titleBar.
    Q_PROPERTY(QJSValue grounds READ scriptGrounds NOTIFY changed)

public:
    explicit DesignBridge(QObject* parent = nullptr);
    ~DesignBridge() override;
    static DesignBridge* create(QQmlEngine* engine, QJSEngine* scriptEngine);
    // Makes the bridge the next engine asks for now, while the views still load: its fonts
    // are matched meanwhile, not while the first screen is made.
    static void prepareForNextEngine();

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

    QJSValue scriptColors() const { return scriptValue(_colors, _scriptColors); }
    QJSValue scriptFonts() const { return scriptValue(_fonts, _scriptFonts); }
    QJSValue scriptLineHeights() const { return scriptValue(_lineHeights, _scriptLineHeights); }
    QJSValue scriptOptions() const { return scriptValue(_options, _scriptOptions); }
    QJSValue scriptGrounds() const { return scriptValue(_grounds, _scriptGrounds); }

    // A copy of `font` at `weight`; the font itself when the weight is 0. The fonts the
    // views get are shared: a view that wants another weight takes a copy.
    Q_INVOKABLE QFont withWeight(const QFont& font, int weight) const;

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
    // Converted at the first look-up after a change; undefined without a script engine.
    QJSValue scriptValue(const QVariantMap& map, std::optional<QJSValue>& converted) const;

    QVariantMap _colors;
    QVariantMap _fonts;
    QVariantMap _lineHeights;
    QVariantMap _options;
    QVariantMap _grounds;
    mutable std::optional<QJSValue> _scriptColors, _scriptFonts, _scriptLineHeights, _scriptOptions,
        _scriptGrounds;
    std::unique_ptr<DesignWatch> _watch;
    std::shared_ptr<ServiceDisplayScale> _scale;
};
