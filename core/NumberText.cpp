#include "core/NumberText.h"

#include "base/Codepage.h"
#include "base/Errors.h"
#include "core/Hesap.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#ifdef __MINGW32__
#include <cerrno>
#include <clocale>
#include <cstdlib>
#endif

namespace core {
namespace {

constexpr int kMaxDigits = 18;
// Plain fields whose digits, from the first that is not 0, run longer than this are read as extended
// reals, whose range then decides: a field too large for one is refused.
constexpr int kMaxExactSpan = 40;
constexpr long long kExponentLimit = 1000000000;

bool isDigit(char c)
{
    return static_cast<unsigned>(c - '0') <= 9;
}

inline const char* skipZeros(const char* p, const char* end)
{
    while (end - p >= 8 && std::memcmp(p, "00000000", 8) == 0)
        p += 8;
    while (p < end && *p == '0')
        ++p;
    return p;
}

inline const char* skipDigits(const char* p, const char* end)
{
    while (end - p >= 8 && eightDigits(p))
        p += 8;
    while (p < end && isDigit(*p))
        ++p;
    return p;
}

// A number text read once: [spaces][+-][digits][.digits][(e|E)[+-][digits]][spaces], the value
// ±(integer fraction) * 10^(exponent - fraction.size()). An exponent mark without digits is no
// exponent ("2e" is 2).
struct DecimalView
{
    bool valid = false; // the whole text has the form above, with a digit or a point in its mantissa
    bool plain = false; // valid and only [+-]digits[.digits], with a digit: no spaces, no exponent
    bool negative = false;
    std::string_view integer; // without its leading zeros
    std::string_view fraction; // as written
    std::string_view exponentDigits; // as written
    int exponent = 0; // held within kExponentLimit
};

inline DecimalView scanDecimal(std::string_view text)
{
    DecimalView v;
    const char* p = text.data();
    const char* const end = p + text.size();
    const char* const start = p;
    while (p < end && *p == ' ')
        ++p;
    bool spaces = p != start;
    if (p < end && (*p == '+' || *p == '-'))
        v.negative = *p++ == '-';
    const char* const mantissa = p;
    const char* const integer = p < end && *p == '0' ? skipZeros(p, end) : p;
    p = skipDigits(integer, end);
    v.integer = {integer, static_cast<std::size_t>(p - integer)};
    bool anyDigit = p != mantissa;
    bool point = false;
    if (p < end && *p == '.') {
        point = true;
        const char* const fraction = ++p;
        p = skipDigits(fraction, end);
        v.fraction = {fraction, static_cast<std::size_t>(p - fraction)};
        anyDigit = anyDigit || p != fraction;
    }
    const bool exponentMark = p < end && (*p == 'e' || *p == 'E');
    if (exponentMark) {
        const bool negative = ++p < end && *p == '-';
        if (p < end && (*p == '+' || *p == '-'))
            ++p;
        const char* const digits = p;
        long long exponent = 0;
        for (; p < end && isDigit(*p); ++p)
            exponent = std::min(exponent * 10 + (*p - '0'), kExponentLimit);
        v.exponentDigits = {digits, static_cast<std::size_t>(p - digits)};
        v.exponent = static_cast<int>(negative ? -exponent : exponent);
    }
    const char* const trailing = p;
    while (p < end && *p == ' ')
        ++p;
    spaces = spaces || p != trailing;
    v.valid = p == end && (anyDigit || point);
    v.plain = v.valid && anyDigit && !spaces && !exponentMark;
    return v;
}

// The digits of a number from the first that is not 0, `high` then `low`, and how many of them stand
// before its point: below 0 or beyond their count where zeros the digits leave out come in between.
struct Digits
{
    std::string_view high;
    std::string_view low;
    int point = 0;

    int count() const { return static_cast<int>(high.size() + low.size()); }
    char at(int i) const
    {
        const auto k = static_cast<std::size_t>(i);
        return k < high.size() ? high[k] : low[k - high.size()];
    }
    Digits first(int n) const
    {
        const auto k = static_cast<std::size_t>(n);
        const std::string_view h = high.substr(0, std::min(k, high.size()));
        return {h, low.substr(0, k - h.size()), point};
    }
    // The count without the zeros at the end.
    int significant() const
    {
        int n = count();
        while (n > 0 && at(n - 1) == '0')
            --n;
        return n;
    }
};

// The digits of the view's number divided by 10^divPow10.
inline Digits digitsOf(const DecimalView& v, int divPow10 = 0)
{
    if (!v.integer.empty())
        return {v.integer, v.fraction, static_cast<int>(v.integer.size()) + v.exponent - divPow10};
    std::size_t zeros = 0;
    while (zeros < v.fraction.size() && v.fraction[zeros] == '0')
        ++zeros;
    return {v.fraction.substr(zeros), {}, v.exponent - static_cast<int>(zeros) - divPow10};
}

// Whether a plain field's number text is worked out on its digits: an extended real holds every
// decimal of up to 18 significant digits closely enough that its 18-digit reduction gives the decimal
// back, also after a division by a power of ten. Other fields are read as extended reals first.
bool onDigits(const DecimalView& v, const Digits& digits)
{
    return v.plain
           && (digits.count() <= kMaxDigits || (digits.count() <= kMaxExactSpan && digits.significant() <= kMaxDigits));
}

// Room for writeRounded's text of `digits` at `decimals`: sign, integer digits or "0", a digit more
// for a carry, point, decimals.
std::size_t roundedRoom(const Digits& digits, int decimals)
{
    return static_cast<std::size_t>(3 + std::max(digits.point, 0) + std::max(decimals, 0));
}

char* writeZero(char* out, int decimals)
{
    *out++ = '0';
    *out++ = '.';
    return std::fill_n(out, decimals, '0');
}

// Writes the digits [from, to) of high then low.
char* putDigits(char* out, const Digits& d, int from, int to)
{
    const auto h = static_cast<int>(d.high.size());
    if (from < h)
        out = putText(out,
                      d.high.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(std::min(to, h) - from)));
    if (to > h) {
        const int lowFrom = std::max(from, h) - h;
        out = putText(out, d.low.substr(static_cast<std::size_t>(lowFrom), static_cast<std::size_t>(to - h - lowFrom)));
    }
    return out;
}

// The digits as a number text of `decimals` decimals, no sign, no rounding: they end at or before the
// last decimal.
char* writeDigits(char* out, const Digits& d, int decimals)
{
    const int count = d.count();
    if (d.point <= 0) {
        out = writeZero(out, 0);
        out = std::fill_n(out, -d.point, '0');
        out = putDigits(out, d, 0, count);
        return std::fill_n(out, decimals + d.point - count, '0');
    }
    if (d.point >= count) {
        out = std::fill_n(putDigits(out, d, 0, count), d.point - count, '0');
        *out++ = '.';
        return std::fill_n(out, decimals, '0');
    }
    out = putDigits(out, d, 0, d.point);
    *out++ = '.';
    out = putDigits(out, d, d.point, count);
    return std::fill_n(out, decimals - (count - d.point), '0');
}

// Adds one in the last place of the number text [digits, end) (digits and a point, no sign): nines
// before it turn to zeros, and nines only in front of the point take one digit more. Gives the end.
char* addOneInLastPlace(char* digits, char* end)
{
    for (char* p = end; p-- > digits;) {
        if (*p == '.')
            continue;
        if (*p != '9') {
            ++*p;
            return end;
        }
        *p = '0';
    }
    std::memmove(digits + 1, digits, static_cast<std::size_t>(end - digits));
    *digits = '1';
    return end + 1;
}

// The number text of ±digits rounded half away from zero at `decimals`, at `out` with room for
// roundedRoom bytes; gives its end.
char* writeRounded(char* out, bool negative, const Digits& digits, int decimals)
{
    const std::size_t integer = digits.high.size();
    if (integer > 0 && digits.point == static_cast<int>(integer)
        && digits.low.data() == digits.high.data() + integer + 1) {
        // The usual list value, 1 or more, its point where the field has it: the field's own text, cut
        // behind the decimals and rounded on the text, or with zeros added.
        if (negative)
            *out++ = '-';
        char* const text = out;
        const auto behind = static_cast<std::size_t>(decimals);
        if (digits.low.size() <= behind)
            return std::fill_n(putText(out, {digits.high.data(), integer + 1 + digits.low.size()}),
                               behind - digits.low.size(), '0');
        out = putText(out, {digits.high.data(), integer + 1 + behind});
        return digits.low[behind] >= '5' ? addOneInLastPlace(text, out) : out;
    }
    const int count = digits.count();
    const int keep = digits.point + decimals; // below 0 when a zero is dropped first
    const bool up = keep >= 0 && keep < count && digits.at(keep) >= '5';
    const int kept = std::clamp(keep, 0, count);
    if (kept == 0 && !up)
        return writeZero(out, decimals);
    if (negative)
        *out++ = '-';
    char* const text = out;
    out = writeDigits(out, digits.first(kept), decimals);
    return up ? addOneInLastPlace(text, out) : out;
}

void appendRounded(std::string& out, bool negative, const Digits& digits, int decimals)
{
    const std::size_t room = roundedRoom(digits, decimals);
    if (room <= 64) {
        std::array<char, 64> text; // not cleared: written before it is read
        const char* const end = writeRounded(text.data(), negative, digits, decimals);
        out.append(text.data(), static_cast<std::size_t>(end - text.data()));
        return;
    }
    const std::size_t at = out.size();
    out.resize(at + room);
    const char* const end = writeRounded(out.data() + at, negative, digits, decimals);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

// Fields are cp1254 bytes and messages UTF-8: the field is decoded where the message is made, so
// every reader of what() gets the same text.
[[noreturn]] void throwNotAFloat(std::string_view field)
{
    throw FormatError(fillMessage(msg::NotAFloat, {cp1254ToUtf8(field)}));
}

[[noreturn]] void throwNotAnInteger(std::string_view field)
{
    throw FormatError(fillMessage(msg::NotAnInteger, {cp1254ToUtf8(field)}));
}

Real pow10(int exponent)
{
    Real p = 1.0L;
    for (int i = 0; i < exponent; ++i)
        p *= 10.0L;
    return p;
}

// The significant digits of up to 18 as an integer.
std::uint64_t significand(const Digits& d, int significant)
{
    std::uint64_t n = 0;
    for (int i = 0; i < significant; ++i)
        n = n * 10 + static_cast<std::uint64_t>(d.at(i) - '0');
    return n;
}

// The extended real nearest to ±digits (ties to even), as reading the field gives it, without the C
// library: exact operands and one rounded operation, for up to 18 significant digits and up to 27
// decimals. False where that does not apply (the caller reads the field instead).
bool exactExtended(bool negative, const Digits& digits, Real& out)
{
#if defined(__SIZEOF_INT128__) && LDBL_MANT_DIG == 64
    __extension__ typedef unsigned __int128 U128;
    const int significant = digits.significant();
    const std::uint64_t d = significand(digits, significant);
    if (d == 0) {
        out = negative ? -0.0L : 0.0L;
        return true;
    }
    const int exp10 = digits.point - significant;
    const U128 two64 = U128{1} << 64;
    if (exp10 >= 0) {
        if (exp10 > 19)
            return false;
        U128 v = d;
        for (int i = 0; i < exp10; ++i)
            v *= 10;
        if (v >= two64)
            return false;
        out = static_cast<Real>(static_cast<std::uint64_t>(v));
    } else {
        const int k = -exp10;
        if (k > 27)
            return false;
        // d and 10^k (5^k < 2^64 for k <= 27) are both exact extended reals, so one division,
        // rounded to nearest as every operation is, gives the extended real nearest to d / 10^k.
        static constexpr auto kPowers = [] {
            std::array<Real, 28> p{};
            p[0] = 1.0L;
            for (std::size_t i = 1; i < p.size(); ++i)
                p[i] = p[i - 1] * 10.0L;
            return p;
        }();
        out = static_cast<Real>(d) / kPowers[static_cast<std::size_t>(k)];
    }
    if (negative)
        out = -out;
    return true;
#else
    (void)negative;
    (void)digits;
    (void)out;
    return false;
#endif
}

// True when the number text that from_chars found out of range is out of range because it is too
// large: its point, moved by the exponent, stands behind its first significant digit.
bool tooLarge(const DecimalView& v)
{
    const Digits digits = digitsOf(v);
    return digits.count() > 0 && static_cast<long long>(digits.point) > 0;
}

// The field's mantissa and exponent as the C library reads them: digits, one '.', an exponent.
std::string canonicalText(const DecimalView& v)
{
    std::string text;
    text.reserve(v.integer.size() + v.fraction.size() + v.exponentDigits.size() + 5);
    if (v.negative)
        text += '-';
    text += v.integer.empty() ? "0" : v.integer;
    if (!v.fraction.empty()) {
        text += '.';
        text += v.fraction;
    }
    if (!v.exponentDigits.empty()) {
        text += v.exponent < 0 ? "e-" : "e";
        text += v.exponentDigits;
    }
    return text;
}

// Reads a canonical text to the nearest extended real.
#ifdef __MINGW32__
// MinGW-w64's libstdc++ reads long double through the C runtime's strtod and loses the last 11 bits
// of the significand; the runtime's own strtold keeps all 64 but reads the C locale's decimal point.
std::from_chars_result readExtended(std::string& canonical, Real& value)
{
    std::replace(canonical.begin(), canonical.end(), '.', *std::localeconv()->decimal_point);
    char* end = nullptr;
    errno = 0;
    value = __mingw_strtold(canonical.c_str(), &end);
    // Out of range as from_chars reports it: too large, or too small for a normal extended real.
    const std::errc ec = errno == ERANGE            ? std::errc::result_out_of_range
                         : end == canonical.c_str() ? std::errc::invalid_argument
                                                    : std::errc();
    return {canonical.data() + (end - canonical.c_str()), ec};
}
#else
std::from_chars_result readExtended(const std::string& canonical, Real& value)
{
    return std::from_chars(canonical.data(), canonical.data() + canonical.size(), value);
}
#endif

// readReal on a scanned field: plain fields on their digits, where that gives the nearest extended
// real, the rest through the C library, which takes many times longer.
Real readValue(const DecimalView& v, std::string_view field)
{
    if (v.plain) {
        const Digits digits = digitsOf(v);
        if (Real value = 0.0L; onDigits(v, digits) && exactExtended(v.negative, digits, value))
            return value;
    }
    if (!v.valid)
        throwNotAFloat(field);
    std::string canonical = canonicalText(v);
    Real value = 0.0L;
    const auto res = readExtended(canonical, value);
    if (res.ec == std::errc::result_out_of_range) {
        // Too large for an extended real: not a value; too small: zero. The sign of the exponent
        // alone does not tell, as thousands of digits can stand before "e-10".
        if (tooLarge(v))
            throwNotAFloat(field);
        return 0.0L;
    }
    if (res.ec != std::errc() || res.ptr != canonical.data() + canonical.size())
        throwNotAFloat(field);
    return value;
}

// The digits whose rounding at `decimals` gives the number text of `d`, the double nearest to the
// plain decimal `digits` (written first to 18 significant digits, then rounded half away from zero),
// found without writing out d; empty where the digits alone do not tell.
//
// The decimal lies at least 10^-max(f, decimals+1) from every rounding boundary (f its count of
// decimals) unless it is a tie, a 5 dropped with nothing behind it; the double and its 18-digit
// reduction are within 1.2e-16 of it, relatively. They round alike when the integer digits and that
// many decimals are 15 at most. A tie within that limit goes as the double lies from it, worked out in
// exact integer arithmetic.
std::optional<Digits> digitsRoundingAsDouble(const Digits& digits, int decimals, std::optional<double> d)
{
    const int significant = digits.significant();
    const int fraction = std::max(significant - digits.point, decimals + 1);
    if (std::max(digits.point, 0) + fraction > 15)
        return std::nullopt;
    const int keep = digits.point + decimals;
    if (keep < 0 || keep != significant - 1 || digits.at(keep) != '5')
        return digits;
    if (!d)
        return std::nullopt;
#if defined(__SIZEOF_INT128__)
    __extension__ typedef unsigned __int128 U128;
    const int k = significant - digits.point; // decimals of the tie
    if (significant < 1 || significant > 15 || k < 1 || k > 15 || !std::isfinite(*d) || *d == 0.0)
        return std::nullopt;
    const std::uint64_t n = significand(digits, significant); // |tie| = n / 10^k
    int exponent = 0;
    const double fractionOfD = std::frexp(std::fabs(*d), &exponent);
    const auto m = static_cast<std::uint64_t>(std::ldexp(fractionOfD, 53)); // |d| = m * 2^(exponent - 53)
    const int shift = 53 - exponent; // |d| = m / 2^shift
    if (shift < 1 || shift > 126 - 50)
        return std::nullopt;
    U128 p10 = 1;
    for (int i = 0; i < k; ++i)
        p10 *= 10;
    // |d| - |tie| = (a - b) / (10^k * 2^shift)
    const U128 a = U128{m} * p10;
    const U128 b = U128{n} << shift;
    const U128 diff = a > b ? a - b : b - a;
    // The 18-digit text of d is the tie itself when |d - tie| is below half a unit of its 18th
    // significant digit, 10^(L - 18) with L = significant - k: 2 * diff * 10^(18 - significant)
    // against 2^shift.
    U128 scaled = 2 * diff;
    for (int i = 0; i < 18 - significant; ++i)
        scaled *= 10;
    const U128 half = U128{1} << shift;
    if (scaled < half)
        return digits; // written as the tie, which rounds away from zero
    if (scaled == half)
        return std::nullopt;
    // The 18 digits lie on d's side of the tie: away from zero as the tie rounds, or towards zero as
    // its digits without the 5 do.
    return a > b ? digits : digits.first(keep);
#else
    return std::nullopt;
#endif
}

// A raw angle field that is an integer of up to 13 digits, as its angle in gon with 4 decimals at
// `out` (room for 24 bytes); gives the text's end, or nullptr for any other field. The quotient is
// never a tie at the 4th decimal (6480 is not a divisor of any odd multiple of 3240 that 10000 * raw
// can be), so exact integer rounding gives what the extended division gives.
char* writeRawAngle(char* out, const DecimalView& v)
{
    constexpr std::uint64_t kUnitsPerGon = 6480;
    if (!v.plain || !v.fraction.empty() || v.integer.size() > 13)
        return nullptr;
    std::uint64_t raw = 0;
    for (const char c : v.integer)
        raw = raw * 10 + static_cast<std::uint64_t>(c - '0');
    const std::uint64_t q = (raw * 10000 + kUnitsPerGon / 2) / kUnitsPerGon;
    if (q == 0)
        return writeZero(out, 4);
    if (v.negative)
        *out++ = '-';
    out = std::to_chars(out, out + 20, q / 10000).ptr;
    *out++ = '.';
    // The four decimals straight to their place: digits stored one by one and read back at once
    // through wider loads stall the processor.
    std::uint64_t decimals = q % 10000;
    for (int i = 4; i-- > 0;) {
        out[i] = static_cast<char>('0' + decimals % 10);
        decimals /= 10;
    }
    return out + 4;
}

constexpr std::array<long long, 6> kUnitScale{1, 10, 100, 1000, 10000, 100000};

// Appends the text of `units` units of the last of `decimals` decimals.
void appendUnits(std::string& out, long long units, int decimals)
{
    // Written from the end, two digits at a time: the decimals (their zeros before the first digit
    // too), the point, at least one digit before it, then the sign.
    static constexpr std::string_view kPairs
        = "00010203040506070809101112131415161718192021222324252627282930313233343536"
          "37383940414243444546474849505152535455565758596061626364656667686970717273"
          "7475767778798081828384858687888990919293949596979899";
    std::array<char, 48> text;
    char* const end = text.data() + text.size();
    char* at = end;
    unsigned long long magnitude
        = units < 0 ? 0ULL - static_cast<unsigned long long>(units) : static_cast<unsigned long long>(units);
    const auto pair = [&at, &magnitude] {
        at -= 2;
        std::memcpy(at, kPairs.data() + 2 * (magnitude % 100), 2);
        magnitude /= 100;
    };
    const auto single = [&at, &magnitude] {
        *--at = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    };
    for (int k = decimals; k > 0; k -= 2) {
        if (k == 1)
            single();
        else
            pair();
    }
    *--at = '.';
    while (magnitude >= 100)
        pair();
    if (magnitude >= 10)
        pair();
    else
        single();
    if (units < 0)
        *--at = '-';
    out.append(at, static_cast<std::size_t>(end - at));
}

// The units of the last decimal of a double whose product by 10^decimals, worked out in double
// precision, is within 0.47 of a whole number below 2^40: that product is off by at most 2^-13 of
// a unit, so the double is within 0.48 of a unit of that decimal. None for any other double, for
// decimals out of 1 to 5 (with no decimals the text still ends in a point) and beyond 1e11.
std::optional<long long> nearUnits(double value, int decimals)
{
    if (decimals < 1 || decimals >= static_cast<int>(kUnitScale.size()) || !(std::fabs(value) < 1e11))
        return std::nullopt;
    const double scaled = value * static_cast<double>(kUnitScale[static_cast<std::size_t>(decimals)]);
    const double nearest = std::rint(scaled);
    if (std::fabs(scaled) < 0x1p40 && std::fabs(scaled - nearest) <= 0.47)
        return static_cast<long long>(nearest);
    return std::nullopt;
}

// The number text of a value that lies within 0.48 of a unit of its last decimal from a decimal of
// that many decimals, made from that decimal's digits alone. It is the text of the 18-digit way
// below: for |value| < 1e11 the nearest 18-digit decimal is within 5e-8 of the value, at most
// 0.005 of a unit with five decimals, and the product's own error is kept below 0.01 of a unit; so
// that decimal lies strictly inside the same half unit and rounds to the same digits. False,
// writing nothing, for any other value (about one in twenty-five).
bool appendNearDecimal(std::string& out, Real value, int decimals)
{
    // With no decimals the text still ends in a point: that case keeps the way below.
    if (decimals < 1 || decimals >= static_cast<int>(kUnitScale.size()) || !(std::fabs(value) < 1e11L))
        return false;
    long long units = 0;
    // Most values are doubles: their units are found in double precision.
    const auto asDouble = static_cast<double>(value);
    const std::optional<long long> near
        = static_cast<Real>(asDouble) == value ? nearUnits(asDouble, decimals) : std::nullopt;
    if (near) {
        units = *near;
    } else {
        const Real scaled = value * static_cast<Real>(kUnitScale[static_cast<std::size_t>(decimals)]);
        if (std::fabs(scaled) * std::numeric_limits<Real>::epsilon() > 0.01L)
            return false;
        // Below 1e16 in size: a long long holds it. Which way a tie goes does not matter, ties fail.
        units = std::llrint(scaled);
        if (!(std::fabs(scaled - static_cast<Real>(units)) <= 0.48L))
            return false;
    }
    appendUnits(out, units, decimals);
    return true;
}

// The text std::to_chars gives `value` in scientific notation with 17 decimals, the digits of the
// 18-significant-digit decimal nearest to it ("-d.ddddddddddddddddde+XX"), worked out exactly in
// 128-bit integers: the value is its 64 bits times a power of two, so the decimal is those bits
// times a power of ten, shifted and rounded half to even. For 0.01 <= |value| < 1e11 (the power of
// ten then stays below 2^64 and the product below 2^128); none for other values, or without 128-bit
// integers or with a long double of more than 64 bits.
char* writeScientific18(char* out, Real value)
{
#if defined(__SIZEOF_INT128__)
    if constexpr (std::numeric_limits<Real>::digits > 64)
        return nullptr;
    __extension__ typedef unsigned __int128 Wide; // a GCC and Clang type, where __SIZEOF_INT128__ says so
    const Real magnitude = std::fabs(value);
    if (!(magnitude >= 0.01L && magnitude < 1e11L))
        return nullptr;
    int binary = 0;
    const Real fraction = std::frexp(magnitude, &binary); // magnitude = fraction * 2^binary
    const auto bits = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
    const int shift = 64 - binary; // 27 to 70 in the range
    constexpr std::uint64_t kLow = 100000000000000000ULL; // 10^17, the least 18-digit number
    int exponent = static_cast<int>(std::floor(std::log10(magnitude))); // corrected below when off
    std::uint64_t digits = 0;
    for (int tries = 0;; ++tries) {
        // Out of the range the powers of ten are worked out for: the way of the caller.
        if (tries == 3 || exponent < -2 || exponent > 11)
            return nullptr;
        std::uint64_t scale = 1;
        for (int k = 17 - exponent; k > 0; --k)
            scale *= 10;
        const Wide product = static_cast<Wide>(bits) * scale;
        const Wide whole = product >> shift;
        // The power of ten is right when the product's whole part has 18 digits.
        if (whole < kLow) {
            --exponent;
            continue;
        }
        if (whole >= kLow * 10) {
            ++exponent;
            continue;
        }
        const Wide rest = product & ((Wide{1} << shift) - 1);
        const Wide half = Wide{1} << (shift - 1);
        digits = static_cast<std::uint64_t>(whole);
        if (rest > half || (rest == half && (digits & 1) != 0))
            ++digits;
        if (digits == kLow * 10) { // rounded up to the next power of ten
            digits = kLow;
            ++exponent;
        }
        break;
    }
    if (value < 0)
        *out++ = '-';
    char text[18];
    for (int i = 18; i-- > 0;) {
        text[i] = static_cast<char>('0' + digits % 10);
        digits /= 10;
    }
    *out++ = text[0];
    *out++ = '.';
    std::memcpy(out, text + 1, 17);
    out += 17;
    *out++ = 'e';
    *out++ = exponent < 0 ? '-' : '+';
    const int e = exponent < 0 ? -exponent : exponent;
    *out++ = static_cast<char>('0' + e / 10);
    *out++ = static_cast<char>('0' + e % 10);
    return out;
#else
    (void)out;
    (void)value;
    return nullptr;
#endif
}

} // namespace

void appendNumberText(std::string& out, Real value, int decimals)
{
    if (!std::isfinite(value)) {
        out += "0.";
        out.append(static_cast<std::size_t>(decimals), '0');
        return;
    }
    if (appendNearDecimal(out, value, decimals))
        return;
    // The 18-significant-digit decimal nearest to the value, then its digits rounded.
    std::array<char, 64> text{};
    const char* end = writeScientific18(text.data(), value);
    if (!end) {
        end = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::scientific,
                            kMaxDigits - 1)
                  .ptr;
        // MinGW-w64's libstdc++ writes long double through the C runtime, with the locale's decimal comma.
        std::replace(text.data(), text.data() + (end - text.data()), ',', '.');
    }
    const DecimalView v = scanDecimal({text.data(), static_cast<std::size_t>(end - text.data())});
    appendRounded(out, v.negative, digitsOf(v), decimals);
}

void appendDoubleText(std::string& out, double value, int decimals)
{
    if (const std::optional<long long> units = nearUnits(value, decimals))
        appendUnits(out, *units, decimals);
    else
        appendNumberText(out, static_cast<Real>(value), decimals);
}

std::string numberText(Real value, int decimals)
{
    std::string out;
    appendNumberText(out, value, decimals);
    return out;
}

std::optional<double> plainDecimal(std::string_view text, char point) noexcept
{
    static constexpr std::array<double, 23> kPowers{1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr std::uint64_t kExact = std::uint64_t{1} << 53;
    constexpr int kMostDigits = 19; // their integer fits 64 bits
    const char* at = text.data();
    const char* const end = at + text.size();
    const bool negative = at != end && *at == '-';
    if (negative)
        ++at;
    std::uint64_t digits = 0;
    const auto readDigits = [&at, end, &digits] {
        const char* const first = at;
        for (; at != end && static_cast<unsigned char>(*at - '0') < 10; ++at)
            digits = digits * 10 + static_cast<unsigned char>(*at - '0');
        return static_cast<int>(std::min<std::ptrdiff_t>(at - first, kMostDigits + 1));
    };
    int count = readDigits();
    int decimals = 0;
    if (at != end && *at == point) {
        ++at;
        decimals = readDigits();
        count += decimals;
    }
    if (at != end || count == 0 || count > kMostDigits || digits > kExact
        || decimals >= static_cast<int>(kPowers.size()))
        return std::nullopt;
    const double value = static_cast<double>(digits) / kPowers[static_cast<std::size_t>(decimals)];
    return negative ? -value : value;
}

Real readReal(std::string_view field)
{
    return readValue(scanDecimal(field), field);
}

std::int32_t readInteger(std::string_view field)
{
    std::size_t i = 0;
    const std::size_t n = field.size();
    while (i < n && field[i] == ' ')
        ++i;
    bool negative = false;
    if (i < n && (field[i] == '+' || field[i] == '-'))
        negative = field[i++] == '-';
    int base = 10;
    if (i < n && field[i] == '$') {
        base = 16;
        ++i;
    } else if (i < n && (field[i] == 'x' || field[i] == 'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && field[i] == '0' && (field[i + 1] == 'x' || field[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i == n)
        throwNotAnInteger(field);
    std::uint64_t magnitude = 0;
    const auto res = std::from_chars(field.data() + i, field.data() + n, magnitude, base);
    if (res.ec != std::errc() || res.ptr != field.data() + n)
        throwNotAnInteger(field);
    const std::uint64_t limit = negative ? 2147483648ULL : 2147483647ULL;
    if (magnitude > limit)
        throwNotAnInteger(field);
    const auto signedValue = static_cast<std::int64_t>(magnitude);
    return static_cast<std::int32_t>(negative ? -signedValue : signedValue);
}

void appendFieldText(std::string& out, std::string_view field, int decimals, int divPow10)
{
    const DecimalView v = scanDecimal(field);
    const Digits digits = digitsOf(v, divPow10);
    if (onDigits(v, digits)) {
        appendRounded(out, v.negative, digits, decimals);
        return;
    }
    appendNumberText(out, readValue(v, field) / pow10(divPow10), decimals);
}

double appendFieldTextAsDouble(std::string& out, std::string_view field, int decimals)
{
    const DecimalView v = scanDecimal(field);
    const Digits digits = digitsOf(v);
    Real value = 0.0L;
    const bool exact = onDigits(v, digits) && exactExtended(v.negative, digits, value);
    if (!exact)
        value = readValue(v, field);
    const auto asDouble = static_cast<double>(value);
    if (exact) {
        if (const auto rounding = digitsRoundingAsDouble(digits, decimals, asDouble)) {
            appendRounded(out, v.negative, *rounding, decimals);
            return asDouble;
        }
    }
    appendDoubleText(out, asDouble, decimals);
    return asDouble;
}

void appendRawAngleText(std::string& out, std::string_view field)
{
    const DecimalView v = scanDecimal(field);
    std::array<char, NumberPiece::kRoom> text{};
    if (const char* end = writeRawAngle(text.data(), v)) {
        out.append(text.data(), static_cast<std::size_t>(end - text.data()));
        return;
    }
    appendNumberText(out, readValue(v, field) / static_cast<Real>(6480), 4);
}

void NumberPiece::setField(std::string_view field, int decimals, int divPow10)
{
    const DecimalView v = scanDecimal(field);
    const Digits digits = digitsOf(v, divPow10);
    if (onDigits(v, digits) && roundedRoom(digits, decimals) <= kRoom) {
        const char* const end = writeRounded(m_fixed.data(), v.negative, digits, decimals);
        m_text = {m_fixed.data(), static_cast<std::size_t>(end - m_fixed.data())};
        return;
    }
    m_spill.clear();
    appendFieldText(m_spill, field, decimals, divPow10);
    m_text = m_spill;
}

double NumberPiece::setFieldAsDouble(std::string_view field, int decimals)
{
    m_spill.clear();
    const double value = appendFieldTextAsDouble(m_spill, field, decimals);
    m_text = m_spill;
    return value;
}

void NumberPiece::setDoubleFieldText(std::string_view field, int decimals)
{
    const DecimalView v = scanDecimal(field);
    const Digits digits = digitsOf(v);
    if (onDigits(v, digits) && roundedRoom(digits, decimals) <= kRoom) {
        // Only a tie needs the double itself.
        if (const auto rounding = digitsRoundingAsDouble(digits, decimals, std::nullopt)) {
            const char* const end = writeRounded(m_fixed.data(), v.negative, *rounding, decimals);
            m_text = {m_fixed.data(), static_cast<std::size_t>(end - m_fixed.data())};
            return;
        }
    }
    setFieldAsDouble(field, decimals);
}

void NumberPiece::setRawAngle(std::string_view field)
{
    if (const char* end = writeRawAngle(m_fixed.data(), scanDecimal(field))) {
        m_text = {m_fixed.data(), static_cast<std::size_t>(end - m_fixed.data())};
        return;
    }
    m_spill.clear();
    appendRawAngleText(m_spill, field);
    m_text = m_spill;
}

void NumberPiece::assign(std::string_view text)
{
    m_spill.assign(text);
    m_text = m_spill;
}

} // namespace core
