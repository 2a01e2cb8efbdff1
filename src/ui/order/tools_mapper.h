#pragma once

#include <QString>
#include <functional>

// Texts of binary floating-point figures (points). The figure is read from its
// shortest decimal text and rounded to cents, halves away from zero, so 1.15
// shows 1.15 rather than a truncated 1.14; grouping as ToolsMapperDecimal.
class ToolsMapper {
public:
    static QString twoAfterDot(double x);
    static QString roundPrice_twoAfterDot(double x);
    static QString roundPrice_optionalDot(double x);
    // A counter frame: exactly `decimals` fraction digits, grouped.
    static QString fixed(double x, int decimals);

    // The word for "points" agreeing with n; the translations wire their plural rule
    // in here at start-up. Empty until then.
    using PluralBonus = std::function<QString(qint64)>;
    static void setPluralBonus(PluralBonus pluralBonus);
    static QString pluralBonus(qint64 n);
};
