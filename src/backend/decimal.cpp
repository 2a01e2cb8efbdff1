/*
 * Keeps exact decimals as an unscaled integer with a scale, held in 64 bits whenever it fits and
 * in a Boost integer otherwise. Addition and comparison bring both operands to the larger scale,
 * first in overflow-checked 64-bit arithmetic and, if that fails, again in big integers. Big
 * results go back through fromBig, which returns to the 64-bit form as soon as the value fits, so
 * a value at a given scale has one representation. Hashing relies on this after stripping zeros.
 * Doubles come in and go out through decimal text, so parse and toString define both conversions.
 */
#include "backend/decimal.h"

#include <QHashFunctions>
#include <QVarLengthArray>
#include <algorithm>
#include <boost/multiprecision/cpp_int.hpp>
#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>

using boost::multiprecision::cpp_int;

struct Decimal::Big {
    cpp_int value;
};

namespace {

cpp_int powerOfTen(int exponent) {
    cpp_int result = 1;
    for (int i = 0; i < exponent; ++i) result *= 10;
    return result;
}

// Returns false on overflow, and `result` then holds a wrapped number that must not be used;
// callers start over with big integers.
bool multiplyByPowerOfTen(qint64 value, int exponent, qint64& result) {
    result = value;
    for (int i = 0; i < exponent; ++i)
        if (__builtin_mul_overflow(result, qint64(10), &result)) return false;
    return true;
}

// Drops the unscaled value's trailing zeros along with as many fraction digits.
template <typename Integer>
void dropTrailingZeros(Integer& value, int& scale) {
    // Testing the scale first ends the loop for zero, which divides by 10 forever, and keeps 300
    // at scale 0 from shrinking to 3.
    while (scale > 0 && value % 10 == 0) {
        value /= 10;
        --scale;
    }
}

}  // namespace

Decimal Decimal::fromInteger(qint64 value, int scale) {
    Decimal result;
    result._small = value;
    result._scale = scale;
    return result;
}

// Keeps the rule that _big is set only for values outside the qint64 range. Building a big Decimal
// any other way would let equal values take different branches in qHash.
Decimal Decimal::fromBig(const Big& value, int scale) {
    if (value.value >= std::numeric_limits<qint64>::min() &&
        value.value <= std::numeric_limits<qint64>::max())
        return fromInteger(value.value.convert_to<qint64>(), scale);
    Decimal result;
    result._big = std::make_shared<const Big>(value);
    result._scale = scale;
    return result;
}

// Returns a copy, so callers may scale or negate it in place without touching the shared,
// immutable _big.
Decimal::Big Decimal::big() const {
    return _big ? *_big : Big{cpp_int(_small)};
}

int Decimal::sign() const {
    if (_big) return _big->value.sign();
    return (_small > 0) - (_small < 0);
}

// Collects the digits without the point and folds the exponent into the scale. A digit is required
// before the point, after it and after the "e", so ".5", "5." and "5e" give none, as do blanks or
// any trailing character.
std::optional<Decimal> Decimal::parse(QStringView view) {
    const char16_t* text = view.utf16();
    const qsizetype size = view.size();
    const auto digitAt = [&](qsizetype at) { return text[at] >= u'0' && text[at] <= u'9'; };
    qsizetype i = 0;
    bool negative = false;
    if (i < size && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    // Every digit, leading zeros left out: a leading zero would make Boost read octal.
    QVarLengthArray<char, 64> digits;
    qsizetype written = 0;  // leading zeros counted
    const auto take = [&](char16_t digit) {
        ++written;
        if (digits.isEmpty() && digit == '0') return;
        digits.append(char(digit));
    };
    const qsizetype intStart = i;
    while (i < size && digitAt(i)) take(text[i++]);
    if (i == intStart) return std::nullopt;
    int fractionDigits = 0;
    if (i < size && text[i] == '.') {
        ++i;
        const qsizetype fracStart = i;
        while (i < size && digitAt(i)) take(text[i++]);
        fractionDigits = static_cast<int>(i - fracStart);
        if (fractionDigits == 0) return std::nullopt;
    }
    int exponent = 0;
    if (i < size && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < size && (text[i] == '-' || text[i] == '+')) expNegative = text[i++] == '-';
        const qsizetype expStart = i;
        while (i < size && digitAt(i)) {
            exponent = exponent * 10 + int(text[i++] - '0');
            // Checked after each digit, so a long exponent is refused before the int can overflow.
            if (exponent > maxDigits) return std::nullopt;
        }
        if (i == expStart) return std::nullopt;
        if (expNegative) exponent = -exponent;
    }
    if (i != size || written > maxDigits) return std::nullopt;

    // "1.5e-2" has digits 15, one fraction digit and exponent -2, hence scale 3: 0.015. "1.5e3"
    // would get scale -2, so two zeros are appended instead and 1500 is kept at scale 0.
    int scale = fractionDigits - exponent;
    if (scale < 0) {
        // Zero has an empty digit list and stays so; padding it would bring back leading zeros.
        if (!digits.isEmpty()) digits.insert(digits.end(), -scale, '0');
        scale = 0;
    }
    if (scale > maxDigits) return std::nullopt;
    // Eighteen digits stay below 10^18 and so cannot overflow qint64. Longer numbers go through
    // Boost, and fromBig still returns the 19-digit ones that fit to 64 bits.
    if (digits.size() <= 18) {
        qint64 value = 0;
        for (const char digit : digits) value = value * 10 + (digit - '0');
        return fromInteger(negative ? -value : value, scale);
    }
    // Boost reads a C string, so the array needs its terminator.
    digits.append('\0');
    Big value{cpp_int(digits.constData())};
    if (negative) value.value = -value.value;
    return fromBig(value, scale);
}

std::optional<Decimal> Decimal::fromDouble(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    // The shortest text that reads back as the same double.
    char text[32];
    const auto written = std::to_chars(std::begin(text), std::end(text), value);
    char16_t wide[32];
    std::copy(text, written.ptr, wide);
    return parse(QStringView(wide, written.ptr - text));
}

// For 1.5 + 0.25 the common scale is 2, and 150 + 25 gives 175, or 1.75.
Decimal Decimal::operator+(const Decimal& other) const {
    const int scale = std::max(_scale, other._scale);
    if (!_big && !other._big) {
        qint64 left, right, sum;
        if (multiplyByPowerOfTen(_small, scale - _scale, left) &&
            multiplyByPowerOfTen(other._small, scale - other._scale, right) &&
            !__builtin_add_overflow(left, right, &sum))
            return fromInteger(sum, scale);
    }
    Big left = big(), right = other.big();
    left.value *= powerOfTen(scale - _scale);
    right.value *= powerOfTen(scale - other._scale);
    left.value += right.value;
    return fromBig(left, scale);
}

Decimal Decimal::operator-() const {
    // The smallest qint64 has no positive counterpart in 64 bits, so it is negated as a big
    // integer.
    if (!_big && _small != std::numeric_limits<qint64>::min()) return fromInteger(-_small, _scale);
    Big negated = big();
    negated.value = -negated.value;
    return fromBig(negated, _scale);
}

Decimal Decimal::operator-(const Decimal& other) const {
    return *this + (-other);
}

std::strong_ordering Decimal::operator<=>(const Decimal& other) const {
    const int scale = std::max(_scale, other._scale);
    if (!_big && !other._big) {
        qint64 left, right;
        if (multiplyByPowerOfTen(_small, scale - _scale, left) &&
            multiplyByPowerOfTen(other._small, scale - other._scale, right))
            return left <=> right;
    }
    Big left = big(), right = other.big();
    left.value *= powerOfTen(scale - _scale);
    right.value *= powerOfTen(scale - other._scale);
    const int compared = left.value.compare(right.value);
    return compared < 0   ? std::strong_ordering::less
           : compared > 0 ? std::strong_ordering::greater
                          : std::strong_ordering::equal;
}

Decimal Decimal::withScale(int scale, Rounding rounding) const {
    scale = std::clamp(scale, 0, maxDigits);
    if (scale >= _scale) {
        qint64 widened;
        if (!_big && multiplyByPowerOfTen(_small, scale - _scale, widened))
            return fromInteger(widened, scale);
        Big value = big();
        value.value *= powerOfTen(scale - _scale);
        return fromBig(value, scale);
    }
    const cpp_int divisor = powerOfTen(_scale - scale);
    const cpp_int value = big().value;
    cpp_int quotient = value / divisor;  // toward zero
    const cpp_int remainder = abs(value % divisor);
    bool awayFromZero = false;
    switch (rounding) {
        case Rounding::towardZero:
            break;
        case Rounding::awayFromZero:
            awayFromZero = remainder != 0;
            break;
        case Rounding::halfAwayFromZero:
            awayFromZero = remainder * 2 >= divisor;
            break;
    }
    // The sign comes from the original value because the quotient may already be zero: -0.5 at
    // scale 0 must become -1.
    if (awayFromZero) quotient += value.sign() < 0 ? -1 : 1;
    return fromBig(Big{quotient}, scale);
}

Decimal Decimal::stripped() const {
    if (isZero()) return fromInteger(0);
    int scale = _scale;
    if (!_big) {
        // 64-bit values need no big arithmetic: every formatted price comes through here.
        qint64 value = _small;
        dropTrailingZeros(value, scale);
        return fromInteger(value, scale);
    }
    Big value = big();
    // Stripping can make a big value fit 64 bits, and fromBig then switches its form.
    dropTrailingZeros(value.value, scale);
    return fromBig(value, scale);
}

size_t qHash(const Decimal& value, size_t seed) {
    // Equal values hash alike whatever their scale: 2.50 and 2.5 are one key.
    const Decimal shortest = value.stripped();
    if (shortest._big) return qHashMulti(seed, shortest.toString(), shortest._scale);
    return qHashMulti(seed, shortest._small, shortest._scale);
}

QString Decimal::toString() const {
    QString digits =
        _big ? QString::fromStdString(cpp_int(abs(_big->value)).str()) : QString::number(_small);
    const bool negative = sign() < 0;
    // The minus is taken off before padding and put back at the end, so zeros never land in front
    // of it.
    if (!_big && negative) digits.remove(0, 1);
    if (_scale > 0) {
        // Pads until one digit stands before the point: 5 at scale 3 becomes "0005", then "0.005".
        if (digits.size() <= _scale)
            digits.prepend(QString(_scale - digits.size() + 1, QLatin1Char('0')));
        digits.insert(digits.size() - _scale, QLatin1Char('.'));
    }
    return negative ? QLatin1Char('-') + digits : digits;
}

double Decimal::toDouble() const {
    return toString().toDouble();
}
