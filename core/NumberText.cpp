#include "core/NumberText.h"

#include "base/Codepage.h"
#include "base/Errors.h"
#include "core/Hesap.h"

#include <algorithm>
#include <array>
#include <bit>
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
constexpr std::size_t kBufferSize = 96;

// value = digits * 10^exp10; digits are ASCII, leading zeros allowed.
struct DecimalView
{
    bool negative = false;
    const char* digits = nullptr;
    int count = 0;
    int exp10 = 0;
};

void appendZero(std::string& out, int decimals)
{
    out += "0.";
    out.append(static_cast<std::size_t>(decimals), '0');
}

char* writeZero(char* out, int decimals)
{
    *out++ = '0';
    *out++ = '.';
    return std::fill_n(out, decimals, '0');
}

// A value of more digits than the buffer holds, all of them in front of the point (exp10 >= 0): its
// digits, the zeros of its exponent, then zero decimals. Huge values keep every integer digit, as
// smaller ones do, and never show as zero.
void appendLargeInteger(std::string& out, const DecimalView& dec, int decimals)
{
    int first = 0;
    while (first < dec.count && dec.digits[first] == '0')
        ++first;
    if (first == dec.count) {
        appendZero(out, decimals);
        return;
    }
    if (dec.negative)
        out += '-';
    out.append(dec.digits + first, static_cast<std::size_t>(dec.count - first));
    out.append(static_cast<std::size_t>(dec.exp10), '0');
    out += '.';
    out.append(static_cast<std::size_t>(decimals), '0');
}

// Rounds the exact decimal half away from zero at `decimals` and appends its text.
void appendRounded(std::string& out, const DecimalView& dec, int decimals)
{
    std::array<char, kBufferSize> r{};
    int n = 0;
    const int shift = dec.exp10 + decimals;
    if (shift >= 0) {
        if (dec.count + shift + 1 > static_cast<int>(r.size())) {
            appendLargeInteger(out, dec, decimals);
            return;
        }
        for (int i = 0; i < dec.count; ++i)
            r[static_cast<std::size_t>(n++)] = dec.digits[i];
        for (int i = 0; i < shift; ++i)
            r[static_cast<std::size_t>(n++)] = '0';
    } else {
        const int keep = dec.count + shift;
        if (keep >= 0) {
            for (int i = 0; i < keep; ++i)
                r[static_cast<std::size_t>(n++)] = dec.digits[i];
            if (keep < dec.count && dec.digits[keep] >= '5') {
                int i = n - 1;
                while (i >= 0 && r[static_cast<std::size_t>(i)] == '9')
                    r[static_cast<std::size_t>(i--)] = '0';
                if (i >= 0) {
                    ++r[static_cast<std::size_t>(i)];
                } else {
                    for (int k = n; k > 0; --k)
                        r[static_cast<std::size_t>(k)] = r[static_cast<std::size_t>(k - 1)];
                    r[0] = '1';
                    ++n;
                }
            }
        }
    }
    int first = 0;
    while (first < n && r[static_cast<std::size_t>(first)] == '0')
        ++first;
    if (first == n) {
        appendZero(out, decimals);
        return;
    }
    // The text is put together here and appended once.
    std::array<char, kBufferSize + 4> text{};
    std::size_t len = 0;
    if (dec.negative)
        text[len++] = '-';
    const int intDigits = n - first - decimals;
    if (intDigits > 0) {
        for (int i = first; i < first + intDigits; ++i)
            text[len++] = r[static_cast<std::size_t>(i)];
    } else {
        text[len++] = '0';
    }
    text[len++] = '.';
    for (int i = n - decimals; i < n; ++i)
        text[len++] = i >= first ? r[static_cast<std::size_t>(i)] : '0';
    out.append(text.data(), len);
}

// A field of the form [+-]digits[.digits] with at most `maxDigits` significant digits.
// On success fills `dec` (pointing into `digitBuf`) and returns true.
bool parsePlainDecimal(std::string_view field, int maxDigits, DecimalView& dec, std::array<char, 40>& digitBuf)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-'))
        negative = field[i++] == '-';
    int n = 0;
    int fracDigits = 0;
    int significant = 0;
    int trailingZeros = 0;
    bool seenPoint = false;
    bool anyDigit = false;
    for (; i < field.size(); ++i) {
        const char c = field[i];
        if (c == '.' && !seenPoint) {
            seenPoint = true;
            continue;
        }
        if (c < '0' || c > '9')
            return false;
        anyDigit = true;
        if (n == 0 && c == '0') {
            if (seenPoint)
                ++fracDigits;
            continue;
        }
        if (n >= static_cast<int>(digitBuf.size()))
            return false;
        digitBuf[static_cast<std::size_t>(n++)] = c;
        if (seenPoint)
            ++fracDigits;
        trailingZeros = c == '0' ? trailingZeros + 1 : 0;
        ++significant;
    }
    if (!anyDigit)
        return false;
    // Zeros at the end of the digits do not count as significant; drop them from the mantissa.
    significant -= trailingZeros;
    if (significant > maxDigits)
        return false;
    dec.negative = negative;
    dec.digits = digitBuf.data();
    dec.count = n - trailingZeros;
    dec.exp10 = trailingZeros - fracDigits;
    return true;
}

// The 18-significant-digit decimal nearest to `value`.
DecimalView reduceTo18Digits(Real value, std::array<char, 40>& digitBuf)
{
    std::array<char, 64> text{};
    const auto res
        = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::scientific, kMaxDigits - 1);
    DecimalView dec;
    const char* p = text.data();
    if (*p == '-') {
        dec.negative = true;
        ++p;
    }
    int n = 0;
    for (; p < res.ptr && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digitBuf[static_cast<std::size_t>(n++)] = *p;
    int exponent = 0;
    if (p < res.ptr)
        std::from_chars(p[1] == '+' ? p + 2 : p + 1, res.ptr, exponent);
    dec.digits = digitBuf.data();
    dec.count = n;
    dec.exp10 = exponent - (n - 1);
    return dec;
}

// True when the number text "digits[.digits][e[+-]digits]" that from_chars found out of range is out
// of range because it is too large: its point, moved by the exponent, stands behind its first
// significant digit.
bool tooLarge(std::string_view mantissa)
{
    const std::size_t e = mantissa.find('e');
    const std::string_view digits = mantissa.substr(0, e);
    long long exponent = 0;
    if (e != std::string_view::npos) {
        std::size_t k = e + 1;
        const bool negative = k < mantissa.size() && mantissa[k] == '-';
        if (k < mantissa.size() && (mantissa[k] == '+' || mantissa[k] == '-'))
            ++k;
        for (; k < mantissa.size(); ++k)
            exponent = std::min(exponent * 10 + (mantissa[k] - '0'), 1000000000LL);
        if (negative)
            exponent = -exponent;
    }
    // Where the first significant digit stands: 1 for the ones, 0 for the tenths, and so on.
    const std::size_t point = std::min(digits.find('.'), digits.size());
    const std::size_t firstDigit = digits.find_first_not_of("0.");
    if (firstDigit == std::string_view::npos)
        return false;
    const long long position = firstDigit < point ? static_cast<long long>(point - firstDigit)
                                                  : -static_cast<long long>(firstDigit - point - 1);
    return position + exponent > 0;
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

// True when rounding at `decimals` drops exactly a 5 and nothing else: the one case in which the
// binary value of a double decides the direction.
bool isTie(const DecimalView& dec, int decimals)
{
    const int keep = dec.count + dec.exp10 + decimals;
    return keep >= 0 && keep == dec.count - 1 && dec.digits[keep] == '5';
}

// Whether the decimal's integer digits and max(its decimals, decimals + 1) are 15 digits at most.
bool withinDoubleDigits(const DecimalView& dec, int decimals)
{
    const int intDigits = dec.count + dec.exp10;
    const int fraction = std::max(-dec.exp10, decimals + 1);
    return std::max(intDigits, 0) + fraction <= 15;
}

// Whether the double nearest to the decimal rounds at `decimals` as the decimal does. The decimal
// lies at least 10^-max(f, decimals+1) from every rounding boundary (f its count of decimals) unless
// it is a tie; the double and its 18-digit reduction are within 1.2e-16 of it, relatively. Both fit
// when its integer digits and that many decimals are 15 digits at most.
bool doubleRoundsLikeDecimal(const DecimalView& dec, int decimals)
{
    return withinDoubleDigits(dec, decimals) && !isTie(dec, decimals);
}

// For a tie (see isTie) that doubleRoundsLikeDecimal's digit limit holds for: how the double nearest
// to it, `d`, rounds at `decimals` when written as appendNumberText writes it (first to 18
// significant digits, then half away from zero). 1: away from zero, as the decimal itself rounds;
// -1: towards zero; 0: undecided here (the caller takes the long way). Exact integer arithmetic.
int tieDirection(const DecimalView& dec, double d)
{
#if defined(__SIZEOF_INT128__)
    __extension__ typedef unsigned __int128 U128;
    int first = 0;
    while (first < dec.count && dec.digits[first] == '0')
        ++first;
    const int significant = dec.count - first;
    const int k = -dec.exp10; // decimals of the tie
    if (significant < 1 || significant > 15 || k < 1 || k > 15 || !std::isfinite(d) || d == 0.0)
        return 0;
    std::uint64_t n = 0; // |tie| = n / 10^k
    for (int i = first; i < dec.count; ++i)
        n = n * 10 + static_cast<std::uint64_t>(dec.digits[i] - '0');
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(d), &exponent);
    const auto m = static_cast<std::uint64_t>(std::ldexp(fraction, 53)); // |d| = m * 2^(exponent - 53)
    const int shift = 53 - exponent; // |d| = m / 2^shift
    if (shift < 1 || shift > 126 - 50)
        return 0;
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
        return 1; // written as the tie, which rounds away from zero
    if (scaled == half)
        return 0;
    return a > b ? 1 : -1; // the 18 digits lie on d's side of the tie
#else
    (void)dec;
    (void)d;
    return 0;
#endif
}

// The extended real nearest to a plain decimal (ties to even), as reading the field gives it, without
// the C library: exact operands and one rounded operation, for up to 18 digits and up to 27
// decimals. False where that does not apply (the caller reads the field instead).
bool exactExtended(const DecimalView& dec, Real& out)
{
#if defined(__SIZEOF_INT128__) && LDBL_MANT_DIG == 64
    __extension__ typedef unsigned __int128 U128;
    std::uint64_t d = 0;
    for (int i = 0; i < dec.count; ++i)
        d = d * 10 + static_cast<std::uint64_t>(dec.digits[i] - '0');
    if (d == 0) {
        out = dec.negative ? -0.0L : 0.0L;
        return true;
    }
    const U128 two64 = U128{1} << 64;
    if (dec.exp10 >= 0) {
        if (dec.exp10 > 19)
            return false;
        U128 v = d;
        for (int i = 0; i < dec.exp10; ++i)
            v *= 10;
        if (v >= two64)
            return false;
        out = static_cast<Real>(static_cast<std::uint64_t>(v));
    } else {
        const int k = -dec.exp10;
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
    if (dec.negative)
        out = -out;
    return true;
#else
    (void)dec;
    (void)out;
    return false;
#endif
}

// A field of the usual form [-]digits[.digits] read without the C library, which takes many times
// longer for the same nearest extended real. False for every other form.
bool readPlainReal(std::string_view field, Real& out)
{
    std::size_t i = field.starts_with('-') ? 1 : 0;
    const std::size_t intStart = i;
    while (i < field.size() && field[i] >= '0' && field[i] <= '9')
        ++i;
    if (i == intStart)
        return false;
    if (i < field.size()) {
        if (field[i] != '.' || i + 1 == field.size())
            return false;
        for (++i; i < field.size(); ++i)
            if (field[i] < '0' || field[i] > '9')
                return false;
    }
    std::array<char, 40> digits{};
    DecimalView dec;
    return parsePlainDecimal(field, kMaxDigits, dec, digits) && exactExtended(dec, out);
}

// Writes `value` as exactly `width` digits, zeros in front. The digits go straight to their place:
// read back at once through wider loads, digits stored one by one first stall the processor.
char* writePadded(char* out, std::uint64_t value, int width)
{
    for (int i = width; i-- > 0;) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return out + width;
}

// The text appendRounded gives for a mantissa of exactly `decimals` decimals, whose digits (without
// leading zeros) are `high` followed by `low`: the digits with the point put in, no arithmetic.
char* writeMantissaDigits(char* out, bool negative, std::string_view high, std::string_view low, int decimals)
{
    const std::size_t length = high.size() + low.size();
    if (length == 0)
        return writeZero(out, decimals);
    if (negative)
        *out++ = '-';
    const auto behind = static_cast<std::size_t>(decimals);
    if (length <= behind) {
        *out++ = '0';
        *out++ = '.';
        out = std::fill_n(out, behind - length, '0');
        return putText(putText(out, high), low);
    }
    const std::size_t point = length - behind; // digits in front of the point
    if (point <= high.size()) {
        out = putText(out, high.substr(0, point));
        *out++ = '.';
        return putText(putText(out, high.substr(point)), low);
    }
    out = putText(putText(out, high), low.substr(0, point - high.size()));
    *out++ = '.';
    return putText(out, low.substr(point - high.size()));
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

// How a dropped 5 with nothing behind it rounds: away from zero, as decimals do, or as the double
// nearest to the field does, which the digits alone cannot tell.
enum class Tie { AwayFromZero, ByDouble };

// Whether dropping digits rounds the ones kept up, half away from zero: `first` is the first digit
// dropped, `restIsZero()` tells whether every one behind it is 0 (asked only when `first` is 5).
// Empty for a tie under Tie::ByDouble.
template <class RestIsZero>
std::optional<bool> roundsUp(char first, Tie tie, RestIsZero restIsZero)
{
    if (first != '5')
        return first > '5';
    if (tie == Tie::ByDouble && restIsZero())
        return std::nullopt;
    return true;
}

// The number of the digits `high` then `low` (without leading zeros) and `scale` decimals, rounded
// at `decimals` (fewer than `scale`) half away from zero, at `out`: the text appendRounded gives for
// it, worked out on the digits themselves. nullptr for a tie under Tie::ByDouble.
char* writeRoundedDigits(char* out, bool negative, std::string_view high, std::string_view low, int scale, int decimals,
                         Tie tie)
{
    const auto count = static_cast<int>(high.size() + low.size());
    const auto digitAt = [&](int i) {
        const auto k = static_cast<std::size_t>(i);
        return k < high.size() ? high[k] : low[k - high.size()];
    };
    const int keep = count - (scale - decimals); // the digits kept, below 0 when a zero is dropped first
    bool up = false;
    if (keep >= 0 && keep < count) {
        const auto rounding = roundsUp(digitAt(keep), tie, [&] {
            int i = keep + 1;
            while (i < count && digitAt(i) == '0')
                ++i;
            return i == count;
        });
        if (!rounding)
            return nullptr;
        up = *rounding;
    }
    if (keep <= 0 && !up)
        return writeZero(out, decimals);
    if (negative)
        *out++ = '-';
    char* const digits = out;
    const auto kept = static_cast<std::size_t>(std::max(keep, 0));
    const std::string_view keptHigh = high.substr(0, std::min(kept, high.size()));
    out = writeMantissaDigits(out, false, keptHigh, low.substr(0, kept - keptHigh.size()), decimals);
    return up ? addOneInLastPlace(digits, out) : out;
}

// The usual list value, digits with a point inside them, no sign, no leading zero but the one of
// "0." and at most 15 digits, straight to its number text from its own bytes: cut behind the
// decimals asked for and rounded on the text, or with zeros added. Most coordinates of lists and
// raw files are their own text. nullptr for any other field, and for a tie under Tie::ByDouble.
char* writeShortDecimal(char* out, std::string_view field, int decimals, Tie tie)
{
    const std::size_t n = field.size();
    if (n < 3 || n > 16 || (field[0] == '0' && field[1] != '.')) // GSI values have leading zeros
        return nullptr;
    std::size_t point = n;
    for (std::size_t i = 0; i < n; ++i) {
        if (field[i] == '.' && point == n)
            point = i;
        else if (static_cast<unsigned>(field[i] - '0') > 9)
            return nullptr;
    }
    if (point == 0 || point >= n - 1)
        return nullptr;
    const std::size_t fraction = n - 1 - point;
    const auto behind = static_cast<std::size_t>(decimals);
    // The digits that count for the double stay within 15 (see writePlainFieldText).
    const std::size_t integerDigits = field[0] == '0' ? 0 : point;
    if (tie == Tie::ByDouble && integerDigits + std::max(fraction, behind + 1) > 15)
        return nullptr;
    if (fraction <= behind)
        return std::fill_n(putText(out, field), behind - fraction, '0');
    const std::size_t kept = point + 1 + behind;
    const auto up
        = roundsUp(field[kept], tie, [&] { return field.find_first_not_of('0', kept + 1) == std::string_view::npos; });
    if (!up)
        return nullptr;
    char* const text = out;
    out = putText(out, field.substr(0, kept)); // a value rounded to nothing reads "0.000" already
    return *up ? addOneInLastPlace(text, out) : out;
}

#if defined(__SIZEOF_INT128__)
// A GSI value, [+-] and 16 digits read as an integer of `decimals` decimals (1 to 8), straight to its
// number text when it is 1 or more: its digits from the first that is not 0, the point put in.
// Looked at as two words, so that values of any length cost the same steps. nullptr otherwise.
char* writeSixteenDigits(char* out, std::string_view field, int decimals)
{
    __extension__ typedef unsigned __int128 U128;
    static_assert(std::endian::native == std::endian::little, "a word's first byte is its lowest");
    const bool negative = !field.empty() && field[0] == '-';
    if (!field.empty() && (field[0] == '+' || negative))
        field.remove_prefix(1);
    if (field.size() != 16 || decimals < 1 || decimals > 8 || !eightDigits(field.data())
        || !eightDigits(field.data() + 8))
        return nullptr;
    std::uint64_t high = 0; // the first eight digits
    std::uint64_t low = 0;
    std::memcpy(&high, field.data(), 8);
    std::memcpy(&low, field.data() + 8, 8);
    constexpr std::uint64_t zeros = 0x3030303030303030ULL;
    const int firstHigh = std::countr_zero(high ^ zeros) / 8; // 8 when all of them are 0
    const int first = firstHigh < 8 ? firstHigh : 8 + std::countr_zero(low ^ zeros) / 8;
    const int integerDigits = 16 - decimals - first;
    if (integerDigits < 1)
        return nullptr;
    if (negative)
        *out++ = '-';
    // The digits from the first that counts, then the decimals again behind the point.
    const U128 digits = ((static_cast<U128>(low) << 64) | high) >> (8 * first);
    const auto head = static_cast<std::uint64_t>(digits);
    const auto tail = static_cast<std::uint64_t>(digits >> 64);
    const std::uint64_t fraction = low >> (8 * (8 - decimals));
    std::memcpy(out, &head, 8);
    std::memcpy(out + 8, &tail, 8);
    out += integerDigits;
    *out++ = '.';
    std::memcpy(out, &fraction, 8);
    return out + decimals;
}
#endif

// The usual field, [+-]digits[.digits] with at most 18 digits after its leading zeros, straight to
// its number text at `out` (room for NumberPiece::kRoom bytes); gives the text's end, or nullptr for
// any other field and for decimals or a division that do not fit that room. Under Tie::ByDouble it
// gives the text of the double nearest to the field instead (no division then), and nullptr where
// the double could round otherwise than the decimal: ties, and more than 15 digits in play.
char* writePlainFieldText(char* out, std::string_view field, int decimals, int divPow10, Tie tie = Tie::AwayFromZero)
{
    if (divPow10 < 0 || decimals < 0 || decimals > NumberPiece::kMaxFixedDecimals
        || (tie == Tie::ByDouble && divPow10 != 0))
        return nullptr;
    if (divPow10 == 0) {
        if (char* const end = writeShortDecimal(out, field, decimals, tie))
            return end;
    }
#if defined(__SIZEOF_INT128__)
    if (divPow10 == decimals && tie == Tie::AwayFromZero) {
        if (char* const end = writeSixteenDigits(out, field, decimals))
            return end;
    }
#endif
    const char* p = field.data();
    const char* const end = p + field.size();
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    const auto isDigit = [](char c) { return static_cast<unsigned>(c - '0') <= 9; };
    const auto skipZeros = [end](const char* from) {
        while (end - from >= 8 && std::memcmp(from, "00000000", 8) == 0)
            from += 8;
        while (from < end && *from == '0')
            ++from;
        return from;
    };
    const auto skipDigits = [&](const char* from) {
        while (end - from >= 8 && eightDigits(from))
            from += 8;
        while (from < end && isDigit(*from))
            ++from;
        return from;
    };
    // The mantissa's digits (without leading zeros): those of the integer part, then those of the
    // fraction.
    const char* q = skipZeros(p);
    const char* significant = q;
    q = skipDigits(q);
    const std::string_view integerDigits(significant, static_cast<std::size_t>(q - significant));
    std::string_view fractionDigits;
    bool anyDigit = q > p;
    int fraction = 0;
    if (q < end && *q == '.') {
        const char* first = ++q;
        if (integerDigits.empty())
            q = skipZeros(q);
        significant = q;
        q = skipDigits(q);
        fractionDigits = {significant, static_cast<std::size_t>(q - significant)};
        fraction = static_cast<int>(q - first);
        anyDigit = anyDigit || q > first;
    }
    if (q != end || !anyDigit || integerDigits.size() + fractionDigits.size() > kMaxDigits)
        return nullptr;
    if (tie == Tie::ByDouble) {
        // The double is within 1.2e-16 of the decimal, relatively: it rounds as the decimal does when
        // the integer digits and the decimals that count (those without the zeros at the end, at
        // least decimals + 1) are 15 at most.
        std::size_t trailingZeros = 0;
        while (trailingZeros < fractionDigits.size()
               && fractionDigits[fractionDigits.size() - 1 - trailingZeros] == '0')
            ++trailingZeros;
        const int decimalsThatCount = fractionDigits.empty() ? 0 : fraction - static_cast<int>(trailingZeros);
        if (static_cast<int>(integerDigits.size()) + std::max(decimalsThatCount, decimals + 1) > 15)
            return nullptr;
    }
    const int scale = fraction + divPow10;
    if (scale > decimals)
        return writeRoundedDigits(out, negative, integerDigits, fractionDigits, scale, decimals, tie);
    // Nothing to round: the digits as they stand, then the zeros of the decimals the field lacks.
    out = writeMantissaDigits(out, negative, integerDigits, fractionDigits, scale);
    return std::fill_n(out, decimals - scale, '0');
}

} // namespace

void appendNumberText(std::string& out, Real value, int decimals)
{
    if (!std::isfinite(value)) {
        appendZero(out, decimals);
        return;
    }
    std::array<char, 40> digits{};
    appendRounded(out, reduceTo18Digits(value, digits), decimals);
}

std::string numberText(Real value, int decimals)
{
    std::string out;
    appendNumberText(out, value, decimals);
    return out;
}

namespace {

// Reads a canonical decimal (digits, one '.', an exponent) to the nearest extended real.
#ifdef __MINGW32__
// MinGW-w64's libstdc++ reads long double through the C runtime's strtod and loses the last 11 bits
// of the significand; the runtime's own strtold keeps all 64 but reads the C locale's decimal point.
std::from_chars_result readExtended(std::string& canonical, Real& value)
{
    std::replace(canonical.begin(), canonical.end(), '.', *std::localeconv()->decimal_point);
    char* end = nullptr;
    errno = 0;
    value = __mingw_strtold(canonical.c_str(), &end);
    const std::errc ec = errno == ERANGE && (value == 0.0L || std::isinf(value)) ? std::errc::result_out_of_range
                         : end == canonical.c_str()                              ? std::errc::invalid_argument
                                                                                 : std::errc();
    return {canonical.data() + (end - canonical.c_str()), ec};
}
#else
std::from_chars_result readExtended(const std::string& canonical, Real& value)
{
    return std::from_chars(canonical.data(), canonical.data() + canonical.size(), value);
}
#endif

} // namespace

Real readReal(std::string_view field)
{
    if (Real plain = 0.0L; readPlainReal(field, plain))
        return plain;
    std::size_t i = 0;
    const std::size_t n = field.size();
    while (i < n && field[i] == ' ')
        ++i;
    std::string canonical;
    canonical.reserve(n + 2);
    if (i < n && (field[i] == '+' || field[i] == '-')) {
        if (field[i] == '-')
            canonical += '-';
        ++i;
    }
    bool anyDigit = false;
    bool point = false;
    const std::size_t mantissaStart = canonical.size();
    while (i < n && field[i] >= '0' && field[i] <= '9') {
        canonical += field[i++];
        anyDigit = true;
    }
    if (i < n && field[i] == '.') {
        point = true;
        canonical += field[i++];
        while (i < n && field[i] >= '0' && field[i] <= '9') {
            canonical += field[i++];
            anyDigit = true;
        }
    }
    if (!anyDigit && !point)
        throwNotAFloat(field);
    if (!anyDigit) {
        canonical.resize(mantissaStart);
        canonical += '0';
    }
    if (i < n && (field[i] == 'e' || field[i] == 'E')) {
        ++i;
        std::string exponent = "e";
        if (i < n && (field[i] == '+' || field[i] == '-'))
            exponent += field[i++];
        bool expDigits = false;
        while (i < n && field[i] >= '0' && field[i] <= '9') {
            exponent += field[i++];
            expDigits = true;
        }
        if (expDigits)
            canonical += exponent;
    }
    while (i < n && field[i] == ' ')
        ++i;
    if (i != n)
        throwNotAFloat(field);

    Real value = 0.0L;
    const auto res = readExtended(canonical, value);
    if (res.ec == std::errc::result_out_of_range) {
        // Too large for an extended real: not a value; too small: zero. The sign of the exponent
        // alone does not tell, as thousands of digits can stand before "e-10".
        if (tooLarge(std::string_view(canonical).substr(mantissaStart)))
            throwNotAFloat(field);
        return 0.0L;
    }
    if (res.ec != std::errc() || res.ptr != canonical.data() + canonical.size())
        throwNotAFloat(field);
    return value;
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
    std::array<char, NumberPiece::kRoom> text{};
    if (const char* end = writePlainFieldText(text.data(), field, decimals, divPow10)) {
        out.append(text.data(), static_cast<std::size_t>(end - text.data()));
        return;
    }
    std::array<char, 40> digits{};
    DecimalView dec;
    if (parsePlainDecimal(field, kMaxDigits, dec, digits)) {
        // An extended real holds every decimal of up to 18 significant digits closely enough that
        // the 18-digit reduction gives the decimal back, also after a division by a power of ten.
        dec.exp10 -= divPow10;
        appendRounded(out, dec, decimals);
        return;
    }
    appendNumberText(out, readReal(field) / pow10(divPow10), decimals);
}

double appendFieldTextAsDouble(std::string& out, std::string_view field, int decimals)
{
    std::array<char, 40> digits;
    DecimalView dec;
    Real value = 0.0L;
    const bool plain = parsePlainDecimal(field, kMaxDigits, dec, digits) && exactExtended(dec, value);
    if (!plain)
        value = readReal(field);
    const auto asDouble = static_cast<double>(value);
    if (plain && doubleRoundsLikeDecimal(dec, decimals)) {
        appendRounded(out, dec, decimals);
        return asDouble;
    }
    if (plain && isTie(dec, decimals) && withinDoubleDigits(dec, decimals)) {
        const int direction = tieDirection(dec, asDouble);
        if (direction != 0) {
            DecimalView kept = dec;
            if (direction < 0) {
                --kept.count; // the 5 dropped: the decimal now rounds towards zero
                ++kept.exp10;
            }
            appendRounded(out, kept, decimals);
            return asDouble;
        }
    }
    appendNumberText(out, static_cast<Real>(asDouble), decimals);
    return asDouble;
}

namespace {

// A raw angle field that is an integer of up to 13 digits, as its angle in gon with 4 decimals at
// `out` (room for 24 bytes); gives the text's end, or nullptr for any other field. The quotient is
// never a tie at the 4th decimal (6480 is not a divisor of any odd multiple of 3240 that 10000 * raw
// can be), so exact integer rounding gives what the extended division gives.
char* writeRawAngle(char* out, std::string_view field)
{
    constexpr std::uint64_t kUnitsPerGon = 6480;
    const char* p = field.data();
    const char* const end = p + field.size();
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    if (p == end || end - p > 13)
        return nullptr;
    std::uint64_t raw = 0;
    for (; p < end; ++p) {
        const auto digit = static_cast<unsigned>(*p - '0');
        if (digit > 9)
            return nullptr;
        raw = raw * 10 + digit;
    }
    const std::uint64_t q = (raw * 10000 + kUnitsPerGon / 2) / kUnitsPerGon;
    if (q == 0)
        return writeZero(out, 4);
    if (negative)
        *out++ = '-';
    out = std::to_chars(out, out + 20, q / 10000).ptr;
    *out++ = '.';
    return writePadded(out, q % 10000, 4);
}

} // namespace

void appendRawAngleText(std::string& out, std::string_view field)
{
    std::array<char, NumberPiece::kRoom> text{};
    if (const char* end = writeRawAngle(text.data(), field)) {
        out.append(text.data(), static_cast<std::size_t>(end - text.data()));
        return;
    }
    appendNumberText(out, readReal(field) / static_cast<Real>(6480), 4);
}

void NumberPiece::setField(std::string_view field, int decimals, int divPow10)
{
    if (const char* end = writePlainFieldText(m_fixed.data(), field, decimals, divPow10)) {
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
    if (const char* end = writePlainFieldText(m_fixed.data(), field, decimals, 0, Tie::ByDouble)) {
        m_text = {m_fixed.data(), static_cast<std::size_t>(end - m_fixed.data())};
        return;
    }
    setFieldAsDouble(field, decimals);
}

void NumberPiece::setRawAngle(std::string_view field)
{
    if (const char* end = writeRawAngle(m_fixed.data(), field)) {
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
