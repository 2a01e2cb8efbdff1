#pragma once

#include <QString>
#include <QStringView>
#include <compare>
#include <memory>
#include <optional>

// An exact decimal number: an unscaled integer of any size and a decimal scale
// (12.50 is 1250 at scale 2). Money and quantities never pass through binary
// floating point. Values that fit 64 bits take a fast path.
class Decimal {
public:
    enum class Rounding { halfAwayFromZero, towardZero, awayFromZero };

    // Texts longer or exponents larger than this are refused, so no input can ask
    // for a number of millions of digits.
    static constexpr int maxDigits = 400;

    Decimal() = default;
    static Decimal fromInteger(qint64 value, int scale = 0);
    // Plain or exponent notation: "12.50", "-3", "1.5e-2". None for anything else.
    static std::optional<Decimal> parse(QStringView text);
    // The double's shortest decimal text: 10.1 gives exactly 10.1. Non-finite gives none.
    static std::optional<Decimal> fromDouble(double value);

    int scale() const { return _scale; }
    int sign() const;
    bool isZero() const { return sign() == 0; }

    // The scale of a sum is the larger scale of its operands.
    Decimal operator+(const Decimal& other) const;
    Decimal operator-(const Decimal& other) const;
    Decimal operator-() const;
    Decimal& operator+=(const Decimal& other) { return *this = *this + other; }

    // Compares values: 2 equals 2.00.
    std::strong_ordering operator<=>(const Decimal& other) const;
    bool operator==(const Decimal& other) const { return (*this <=> other) == 0; }

    // Same value at another scale; digits dropped are rounded by `rounding`.
    Decimal withScale(int scale, Rounding rounding = Rounding::halfAwayFromZero) const;
    // The same value at the smallest scale that holds it (2.50 → 2.5, 3.00 → 3).
    Decimal stripped() const;

    // Plain notation with exactly `scale` fraction digits: "-1234.50".
    QString toString() const;
    double toDouble() const;

    friend size_t qHash(const Decimal& value, size_t seed);

    struct Big;  // arbitrary-size unscaled value, defined where Boost is included

private:
    static Decimal fromBig(const Big& value, int scale);
    Big big() const;

    qint64 _small = 0;
    std::shared_ptr<const Big> _big;  // set only when the value does not fit _small
    int _scale = 0;
};

size_t qHash(const Decimal& value, size_t seed = 0);
