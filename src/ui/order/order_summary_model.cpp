/*
 * Turns an order into the figures, signs and colour keys of the summary block. update() is the one
 * place that writes the state, and the getters derive their texts and keys from it when read.
 * Snapshots taken before and after the write decide which change signals go out. A positive
 * discount or spent points move their figures from the faint zero colour to the positive one.
 */
#include "ui/order/order_summary_model.h"

#include "ui/controls/design_grounds.h"

#include "brand/service_tavlen_design.h"
#include "ui/order/change_marks.h"
#include "ui/order/tools_mapper.h"
#include "ui/order/tools_mapper_decimal.h"

OrderSummaryModel::OrderSummaryModel(QObject* parent) : QObject(parent) {}

// Rounds once, after both subtractions: 1000.50 less a discount of 100 and 50.25 points gives
// 850.25, and only that goes to the rule. Points arrive as a double, so they are brought to two
// decimals first; a value that cannot be converted falls back to a default Decimal.
Decimal OrderSummaryModel::totalToPay(const Order& order, RoundingRule rule) {
    const Decimal points =
        Decimal::fromDouble(order.loyalty.orderPointsSpent).value_or(Decimal()).withScale(2);
    return ToolsMapperDecimal::roundByRule(order.getTotalPrice() - order.discountAmount - points,
                                           rule);
}

void OrderSummaryModel::update(const Order& order, RoundingRule rule, DesignPreset preset,
                               bool dark, bool upperCase, const QString& currencySign,
                               bool markChanges) {
    // Both snapshots must be taken before the members below are overwritten, or the comparisons at
    // the end would find no difference.
    const Look before = look();
    const QString figuresBefore = figuresText();
    _preset = preset;
    _dark = dark;
    _currencyText = ToolsMapperDecimal::currencySuffix(currencySign, upperCase);
    // The amount is the price before discount and points; only the total has them taken off.
    _amountText = ToolsMapperDecimal::roundPrice_optionalDot(order.getTotalPrice());
    _discount = order.discountAmount;
    _pointsSpent = order.loyalty.orderPointsSpent;
    const Decimal total = totalToPay(order, rule);
    // Compared while `_total` still holds the previous figure: 500 followed by 850 records a
    // change of 350.
    if (markChanges && total != _total) {
        _totalChange = total - _total;
        _totalChangedAt = ChangeMarks::now();
    }
    _total = total;
    const bool lookDiffers = look() != before;
    if (lookDiffers) emit lookChanged();
    // A new look also re-announces the figures, because totalChangeText() carries the currency
    // text, which figuresText() leaves out.
    if (lookDiffers || figuresText() != figuresBefore) emit figuresChanged();
}

OrderSummaryModel::Look OrderSummaryModel::look() const {
    return {currentDesignRevision(), _preset,         _dark, _currencyText,
            _discount.sign() > 0,    _pointsSpent > 0};
}

// Every figure as drawn, scales included: one text to compare.
QString OrderSummaryModel::figuresText() const {
    return QStringList{_amountText,       _discount.toString(),    QString::number(_pointsSpent),
                       _total.toString(), _totalChange.toString(), QString::number(_totalChangedAt)}
        .join(QLatin1Char('|'));
}

QString OrderSummaryModel::onPage(const QString& textKey) const {
    return readableKey(textKey, DesignGrounds::page(_preset), _preset);
}

QString OrderSummaryModel::labelColorKey() const {
    return onPage(presetKey(_preset, "plain_2", "basic_3", "basic_1"));
}

QString OrderSummaryModel::dividerColorKey() const {
    // A divider is not text, so its key skips the readability step.
    return presetKey(_preset, "basic_2", "secondary", _dark ? "basic_1" : "basic_3");
}

QString OrderSummaryModel::amountColorKey() const {
    return onPage(presetKey(_preset, "basic_3", "basic_1", "basic_1"));
}

QString OrderSummaryModel::positiveColorKey() const {
    return onPage(presetKey(_preset, "green", "secondary", _dark ? "basic_1" : "secondary"));
}

QString OrderSummaryModel::zeroColorKey() const {
    return readableKey(presetKey(_preset, "basic_2", "basic_3", _dark ? "basic_1" : "dark_1"),
                       DesignGrounds::page(_preset), _preset, TextTone::faint);
}

int OrderSummaryModel::discountDecimals() const {
    return ToolsMapperDecimal::decimalPlaces(_discount);
}

// The dash is kept apart from discountText(), which holds the number alone.
QString OrderSummaryModel::discountPrefix() const {
    return _discount.sign() > 0 ? QStringLiteral("\u2014") : QString();
}

QString OrderSummaryModel::discountText() const {
    return ToolsMapperDecimal::fixed(_discount, discountDecimals());
}

QString OrderSummaryModel::discountColorKey() const {
    return _discount.sign() > 0 ? positiveColorKey() : zeroColorKey();
}

// The currency sign fades together with a zero discount, but beside a real one it takes the label
// colour rather than the figure's.
QString OrderSummaryModel::discountCurrencyColorKey() const {
    return _discount.sign() > 0 ? labelColorKey() : zeroColorKey();
}

QString OrderSummaryModel::pointsText() const {
    return ToolsMapper::roundPrice_optionalDot(_pointsSpent);
}

QString OrderSummaryModel::pointsColorKey() const {
    return _pointsSpent > 0 ? positiveColorKey() : zeroColorKey();
}

int OrderSummaryModel::totalDecimals() const {
    return ToolsMapperDecimal::decimalPlaces(_total);
}

QString OrderSummaryModel::totalText() const {
    return ToolsMapperDecimal::fixed(_total, totalDecimals());
}

QString OrderSummaryModel::totalColorKey() const {
    return onPage(presetKey(_preset, "plain_2", "secondary", _dark ? "basic_1" : "secondary"));
}

// Empty until a change has been marked. The sign is written separately, so a negative change is
// negated before formatting: -120 becomes "− 120" plus the currency, without a second minus.
QString OrderSummaryModel::totalChangeText() const {
    if (_totalChangedAt == 0 || _totalChange.isZero()) return {};
    const bool grew = _totalChange.sign() > 0;
    return (grew ? QStringLiteral("+ ") : QStringLiteral("\u2212 ")) +
           ToolsMapperDecimal::roundPrice_optionalDot(grew ? _totalChange : -_totalChange) +
           _currencyText;
}
