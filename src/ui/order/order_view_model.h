#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QQmlEngine>
#include <memory>

#include "ui/controls/design_preset.h"

#include "backend/models/app_context.h"
#include "ui/controls/design_grounds.h"

class ContextWatcher;
class OrderLinesModel;
class OrderSummaryModel;

// The order pane: title, lines, promotion and bonus boxes, summary. Follows the current
// context by itself; QML binds the design inputs:
//   OrderViewModel { preset: Design.preset; dark: Design.isDark; upperCase: Design.upperCase }
// Texts are keys for Texts.caps(...); colour keys are looked up in Design.colors.
class OrderViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString preset READ preset WRITE setPreset NOTIFY presentationChanged)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY presentationChanged)
    Q_PROPERTY(bool upperCase READ upperCase WRITE setUpperCase NOTIFY presentationChanged)
    // The font prices are drawn with: the shared price column is measured in it.
    Q_PROPERTY(QFont priceFont READ priceFont WRITE setPriceFont NOTIFY presentationChanged)
    Q_PROPERTY(
        QString currencySign READ currencySign WRITE setCurrencySign NOTIFY presentationChanged)

    // The brand's "highlight_changes" (on unless false): added and changed lines and the
    // total's change are marked, removed lines fade out.
    Q_PROPERTY(bool highlightChanges READ highlightChanges NOTIFY changed)
    Q_PROPERTY(OrderLinesModel* lines READ lines CONSTANT)
    Q_PROPERTY(OrderSummaryModel* summary READ summary CONSTANT)

    // Title bar: Texts.caps(titleTextKey) + titleSuffix (" " and the number, never upper-cased).
    Q_PROPERTY(QString titleTextKey READ titleTextKey CONSTANT)
    Q_PROPERTY(QString number READ number NOTIFY changed)
    Q_PROPERTY(QString titleSuffix READ titleSuffix NOTIFY changed)
    Q_PROPERTY(QString titleBackgroundKey READ titleBackgroundKey NOTIFY presentationChanged)
    Q_PROPERTY(QString titleColorKey READ titleColorKey NOTIFY presentationChanged)
    Q_PROPERTY(QString titleStyleKey READ titleStyleKey CONSTANT)

    // Promotion block: hidden with loyalty off; the bonuses box only with bonus earning on.
    Q_PROPERTY(bool promoBlockVisible READ promoBlockVisible NOTIFY changed)
    Q_PROPERTY(bool bonusesVisible READ bonusesVisible NOTIFY changed)
    Q_PROPERTY(QString boxTitleStyleKey READ boxTitleStyleKey CONSTANT)
    Q_PROPERTY(QString boxFigureStyleKey READ boxFigureStyleKey NOTIFY presentationChanged)
    Q_PROPERTY(QString promotionsTitleKey READ promotionsTitleKey CONSTANT)
    Q_PROPERTY(int promotionsApplied READ promotionsApplied NOTIFY changed)
    Q_PROPERTY(QString promotionsBackgroundKey READ promotionsBackgroundKey NOTIFY changed)
    Q_PROPERTY(QString promotionsTextColorKey READ promotionsTextColorKey NOTIFY changed)
    Q_PROPERTY(QString bonusesTitleKey READ bonusesTitleKey NOTIFY changed)
    Q_PROPERTY(int pointsEarned READ pointsEarned NOTIFY changed)
    Q_PROPERTY(QString bonusesPrefix READ bonusesPrefix NOTIFY changed)
    Q_PROPERTY(QString bonusesBackgroundKey READ bonusesBackgroundKey NOTIFY changed)
    // The brand's option `bonusesTextColorOption` when set, else the colour of
    // `bonusesTextColorKey`.
    Q_PROPERTY(QString bonusesTextColorOption READ bonusesTextColorOption NOTIFY changed)
    Q_PROPERTY(QString bonusesTextColorKey READ bonusesTextColorKey NOTIFY changed)
    Q_PROPERTY(QColor bonusesTextColor READ bonusesTextColor NOTIFY changed)

public:
    explicit OrderViewModel(QObject* parent = nullptr);
    ~OrderViewModel() override;

    QString preset() const { return _presetName; }
    void setPreset(const QString& preset);
    bool dark() const { return _dark; }
    void setDark(bool dark);
    bool upperCase() const { return _upperCase; }
    void setUpperCase(bool upperCase);
    QFont priceFont() const;
    void setPriceFont(const QFont& font);
    QString currencySign() const { return _currencySign; }
    void setCurrencySign(const QString& sign);

    OrderLinesModel* lines() const { return _lines; }
    OrderSummaryModel* summary() const { return _summary; }

    QString titleTextKey() const { return QStringLiteral("orderTitle"); }
    QString number() const { return _order.number.value_or(QString()); }
    QString titleSuffix() const;
    QString titleBackgroundKey() const { return DesignGrounds::titleBar(_preset); }
    QString titleColorKey() const {
        return readableKey(QStringLiteral("basic_3"), titleBackgroundKey(), _preset);
    }
    QString titleStyleKey() const { return QStringLiteral("name"); }

    bool promoBlockVisible() const { return _order.loyalty.loyaltyEnabled; }
    bool bonusesVisible() const;
    QString boxTitleStyleKey() const { return QStringLiteral("small_2"); }
    QString boxFigureStyleKey() const;
    QString promotionsTitleKey() const { return QStringLiteral("orderPromotions"); }
    int promotionsApplied() const { return int(_order.loyalty.promotionsApplied); }
    QString promotionsBackgroundKey() const;
    QString promotionsTextColorKey() const;
    QString bonusesTitleKey() const;
    int pointsEarned() const { return int(_order.loyalty.orderPointsEarned); }
    QString bonusesPrefix() const;
    QString bonusesBackgroundKey() const;
    QString bonusesTextColorOption() const;
    QString bonusesTextColorKey() const;
    QColor bonusesTextColor() const;

    bool highlightChanges() const;

    // Re-reads the current context; called on every context change.
    void refresh();

signals:
    void changed();
    void presentationChanged();
    // After the lines changed for a new context: the list scrolls to its end.
    void contextApplied();

private:
    void apply(bool markChanges = false);

    std::unique_ptr<ContextWatcher> _watcher;
    OrderLinesModel* _lines;
    OrderSummaryModel* _summary;
    Order _order;
    RoundingRule _rule = RoundingRule::down;
    QString _presetName = QStringLiteral("basic");
    DesignPreset _preset = DesignPreset::basic;
    bool _dark = false;
    bool _upperCase = true;
    QString _currencySign;
};
