#pragma once

#include <QObject>
#include <QQmlEngine>

#include "backend/models/app_context.h"
#include "ui/controls/design_preset.h"

// What WidgetOrderSummary draws: the exact amount, the discount, the points spent and
// the total to pay under the context's rounding rule, with their colour keys.
// The counters animate `discountValue` / `totalValue` with `discountDecimals` /
// `totalDecimals` (frames through Formats.counterText) and settle on the exact
// `discountText` / `totalText`.
class OrderSummaryModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by OrderViewModel")
    Q_PROPERTY(QString labelStyleKey READ labelStyleKey CONSTANT)
    Q_PROPERTY(QString totalLabelStyleKey READ totalLabelStyleKey CONSTANT)
    Q_PROPERTY(QString totalStyleKey READ totalStyleKey CONSTANT)
    Q_PROPERTY(QString labelColorKey READ labelColorKey NOTIFY lookChanged)
    Q_PROPERTY(QString dividerColorKey READ dividerColorKey NOTIFY lookChanged)
    Q_PROPERTY(QString currencyText READ currencyText NOTIFY lookChanged)
    Q_PROPERTY(QString amountText READ amountText NOTIFY figuresChanged)
    Q_PROPERTY(QString amountColorKey READ amountColorKey NOTIFY lookChanged)
    Q_PROPERTY(double discountValue READ discountValue NOTIFY figuresChanged)
    Q_PROPERTY(int discountDecimals READ discountDecimals NOTIFY figuresChanged)
    Q_PROPERTY(QString discountPrefix READ discountPrefix NOTIFY lookChanged)
    Q_PROPERTY(QString discountText READ discountText NOTIFY figuresChanged)
    Q_PROPERTY(QString discountColorKey READ discountColorKey NOTIFY lookChanged)
    Q_PROPERTY(QString discountCurrencyColorKey READ discountCurrencyColorKey NOTIFY lookChanged)
    Q_PROPERTY(QString pointsText READ pointsText NOTIFY figuresChanged)
    Q_PROPERTY(QString pointsColorKey READ pointsColorKey NOTIFY lookChanged)
    Q_PROPERTY(double totalValue READ totalValue NOTIFY figuresChanged)
    Q_PROPERTY(int totalDecimals READ totalDecimals NOTIFY figuresChanged)
    Q_PROPERTY(QString totalText READ totalText NOTIFY figuresChanged)
    Q_PROPERTY(QString totalColorKey READ totalColorKey NOTIFY lookChanged)
    // The last change of the total within the same order ("+ 350 ₽" / "− 120 ₽") and when
    // it was made, on the ChangeMarks clock (0: none).
    Q_PROPERTY(QString totalChangeText READ totalChangeText NOTIFY figuresChanged)
    Q_PROPERTY(double totalChangedAt READ totalChangedAtMs NOTIFY figuresChanged)

public:
    explicit OrderSummaryModel(QObject* parent = nullptr);

    // With `markChanges` (the same order went on), a changed total is marked.
    void update(const Order& order, RoundingRule rule, DesignPreset preset, bool dark,
                bool upperCase, const QString& currencySign, bool markChanges = false);

    // The total to pay: lines minus discount minus points spent, rounded by the rule.
    static Decimal totalToPay(const Order& order, RoundingRule rule);

    QString labelStyleKey() const { return QStringLiteral("small_2"); }
    QString totalLabelStyleKey() const { return QStringLiteral("medium"); }
    QString totalStyleKey() const { return QStringLiteral("basic"); }
    // A text key as it reads on the page the summary is drawn on.
    QString onPage(const QString& textKey) const;
    QString labelColorKey() const;
    QString dividerColorKey() const;
    QString currencyText() const { return _currencyText; }
    QString amountText() const { return _amountText; }
    QString amountColorKey() const;
    double discountValue() const { return _discount.toDouble(); }
    int discountDecimals() const;
    QString discountPrefix() const;
    QString discountText() const;
    QString discountColorKey() const;
    QString discountCurrencyColorKey() const;
    QString pointsText() const;
    QString pointsColorKey() const;
    double totalValue() const { return _total.toDouble(); }
    int totalDecimals() const;
    QString totalText() const;
    QString totalColorKey() const;
    QString totalChangeText() const;
    qint64 totalChangedAt() const { return _totalChangedAt; }
    double totalChangedAtMs() const { return double(_totalChangedAt); }

    QString positiveColorKey() const;
    QString zeroColorKey() const;

signals:
    // Colours, the currency and the signs that choose them; the figures follow a new look too.
    void lookChanged();
    void figuresChanged();

private:
    // What the colour keys depend on, the design's colours among them: most contexts change
    // the figures only.
    struct Look {
        quint64 designRevision = 0;
        DesignPreset preset = DesignPreset::basic;
        bool dark = false;
        QString currencyText;
        bool discounted = false, pointsSpent = false;
        bool operator==(const Look&) const = default;
    };
    Look look() const;
    QString figuresText() const;

    DesignPreset _preset = DesignPreset::basic;
    bool _dark = false;
    QString _currencyText;
    QString _amountText = QStringLiteral("0");
    Decimal _discount, _total, _totalChange;
    qint64 _totalChangedAt = 0;
    double _pointsSpent = 0.0;
};
