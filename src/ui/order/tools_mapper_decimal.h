#pragma once

#include <QString>

#include "backend/decimal.h"
#include "backend/models/app_context.h"

// Money and quantity texts of exact decimals: "." as decimal point, integer digits
// grouped by threes with a no-break space; the minus sign stays next to the digits.
class ToolsMapperDecimal {
public:
    static constexpr QChar groupSeparator = QChar(0x00A0);

    static Decimal roundDouble(const Decimal& x) { return x; }
    // Shortest exact text with at least two decimals: 2.5 → "2.50", 12.345 → "12.345".
    static QString twoAfterDot(const Decimal& x);
    static QString roundPrice_twoAfterDot(const Decimal& x);
    // As above, without a zero fraction: 2.000 → "2", 1234.5 → "1 234.50".
    static QString roundPrice_optionalDot(const Decimal& x);
    // 2 when x rounded to cents has a non-zero fraction, else 0.
    static int decimalPlaces(const Decimal& x);
    static Decimal roundByRule(const Decimal& x, RoundingRule rule);
    // Exactly `decimals` fraction digits (halves away from zero), grouped.
    static QString fixed(const Decimal& x, int decimals);

    // Groups the integer part of a plain decimal text ("-1234.5" → "-1 234.5").
    static QString group(const QString& plainText);
    // The run that follows an amount: a plain space and the currency sign.
    static QString currencySuffix(const QString& sign, bool upperCase);
};
