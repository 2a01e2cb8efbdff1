/*
 * Formats exact decimals by editing their plain text, and rounds them by rule. The price forms
 * build on one another: twoAfterDot() pads the fraction, group() adds the separators, and
 * roundPrice_optionalDot() cuts off a zero fraction last.
 */
#include "ui/order/tools_mapper_decimal.h"

QString ToolsMapperDecimal::twoAfterDot(const Decimal& x) {
    QString text = x.stripped().toString();
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot < 0) return text + QStringLiteral(".00");
    // Stripping turns 2.500 into "2.5", so one digit after the dot needs one more zero; longer
    // fractions stay whole.
    if (text.size() - dot - 1 == 1) text += QLatin1Char('0');
    return text;
}

QString ToolsMapperDecimal::group(const QString& plainText) {
    const qsizetype dot = plainText.indexOf(QLatin1Char('.'));
    const QString integerPart = dot < 0 ? plainText : plainText.left(dot);
    const bool negative = integerPart.startsWith(QLatin1Char('-'));
    // The sign is set aside because "-123" has four characters and would otherwise get a separator
    // right after the minus.
    const QString digits = negative ? integerPart.mid(1) : integerPart;
    QString grouped;
    grouped.reserve(digits.size() + digits.size() / 3 + 2);
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // Counts the digits still to come: 1234567 is split before i = 1 (six left) and i = 4
        // (three left).
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += groupSeparator;
        grouped += digits.at(i);
    }
    if (negative) grouped.prepend(QLatin1Char('-'));
    return dot < 0 ? grouped : grouped + plainText.mid(dot);
}

QString ToolsMapperDecimal::roundPrice_twoAfterDot(const Decimal& x) {
    return group(twoAfterDot(x));
}

QString ToolsMapperDecimal::roundPrice_optionalDot(const Decimal& x) {
    const QString grouped = roundPrice_twoAfterDot(x);
    // The dot is always found, as twoAfterDot() adds ".00" to whole numbers.
    const qsizetype dot = grouped.indexOf(QLatin1Char('.'));
    const QStringView fraction = QStringView(grouped).mid(dot + 1);
    if (fraction == u"0" || fraction == u"00") return grouped.left(dot);
    return grouped;
}

int ToolsMapperDecimal::decimalPlaces(const Decimal& x) {
    const Decimal cents = x.withScale(2);
    return cents.withScale(0, Decimal::Rounding::towardZero) == cents ? 0 : 2;
}

Decimal ToolsMapperDecimal::roundByRule(const Decimal& x, RoundingRule rule) {
    if (rule == RoundingRule::none) return x;
    // Truncation already rounds positives down and negatives up, so only the opposite cases need a
    // step: down takes -2.5 to -2 and then -3, up takes 2.1 to 2 and then 3.
    const Decimal whole = x.withScale(0, Decimal::Rounding::towardZero);
    const bool hasFraction = whole != x;
    if (rule == RoundingRule::down && x.sign() < 0 && hasFraction)
        return whole - Decimal::fromInteger(1);
    if (rule == RoundingRule::up && x.sign() >= 0 && hasFraction)
        return whole + Decimal::fromInteger(1);
    return whole;
}

QString ToolsMapperDecimal::fixed(const Decimal& x, int decimals) {
    // A negative count of decimals is treated as 0.
    return group(x.withScale(qMax(0, decimals)).toString());
}

QString ToolsMapperDecimal::currencySuffix(const QString& sign, bool upperCase) {
    return QLatin1Char(' ') + (upperCase ? sign.toUpper() : sign);
}
