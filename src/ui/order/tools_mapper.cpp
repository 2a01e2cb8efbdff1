/*
 * Turns doubles into texts by converting them to Decimal and leaving the layout to
 * ToolsMapperDecimal. The price forms round to two places first; fixed() hands over the unrounded
 * value, so it is rounded once, at the requested scale.
 */
#include "ui/order/tools_mapper.h"

#include <cmath>

#include "backend/decimal.h"
#include "ui/order/tools_mapper_decimal.h"

namespace {

Decimal decimalOf(double x) {
    return Decimal::fromDouble(x).value_or(Decimal());  // NaN and infinities show as 0
}

// A function-local static is built on first use, so the setter works however early it is called.
ToolsMapper::PluralBonus& pluralBonusSource() {
    static ToolsMapper::PluralBonus source;
    return source;
}

}  // namespace

QString ToolsMapper::twoAfterDot(double x) {
    return ToolsMapperDecimal::twoAfterDot(decimalOf(x).withScale(2));
}

QString ToolsMapper::roundPrice_twoAfterDot(double x) {
    return ToolsMapperDecimal::roundPrice_twoAfterDot(decimalOf(x).withScale(2));
}

QString ToolsMapper::roundPrice_optionalDot(double x) {
    return ToolsMapperDecimal::roundPrice_optionalDot(decimalOf(x).withScale(2));
}

QString ToolsMapper::fixed(double x, int decimals) {
    return ToolsMapperDecimal::fixed(decimalOf(x), decimals);
}

void ToolsMapper::setPluralBonus(PluralBonus pluralBonus) {
    pluralBonusSource() = std::move(pluralBonus);
}

QString ToolsMapper::pluralBonus(qint64 n) {
    const auto& source = pluralBonusSource();
    // Calling an empty std::function would throw, hence the test.
    return source ? source(n) : QString();
}
