/*
 * Holds the number text functions to one rule: a value is rounded half away from zero on its 18
 * significant digits, and a faster road must give the same bytes as the slow one. Tables of fixed
 * fields cover signs, carries, ranges and refused texts. Loops of pseudo-random fields then
 * compare the append functions, plainDecimal and the NumberPiece setters with a reference built
 * from readReal and numberText, or with the standard library. The tables matter first, since
 * readReal and numberText serve as the yardstick in many of the loops. Generators start from fixed
 * seeds, so a failing field comes back on the next run.
 */
#include "core/NumberText.h"
#include "base/Errors.h"

#include <gtest/gtest.h>

#include "tests/support/Skip.h"
#include "tests/support/ThrowMessage.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#ifndef M47_SEED
// A build may define another seed to try other fields; the tests that use it add their own
// offsets, so their sequences differ from one another.
#define M47_SEED 0
#endif

namespace {

// Switches the C locale for the life of the object; reports whether the locale exists.
class TransientLocale
{
public:
    // The initialisers run in the order the members are declared: m_old has to take the current
    // name before m_ok changes the locale. A null name asks without changing anything, and the
    // copy into a string outlives the buffer setlocale may reuse.
    TransientLocale(int category, const char* name)
        : m_category(category)
        , m_old(std::setlocale(category, nullptr))
        , m_ok(std::setlocale(category, name) != nullptr)
    {
    }
    // Also runs after a failed switch, where it sets the locale that was still in force.
    ~TransientLocale() { std::setlocale(m_category, m_old.c_str()); }
    bool ok() const { return m_ok; }

private:
    int m_category;
    std::string m_old;
    bool m_ok;
};

struct TextCase
{
    // Becomes part of the test's name, so it is limited to letters, digits and underscores.
    const char* name;
    core::Real value;
    int decimals;
    const char* text;
};

class NumberTextTest : public testing::TestWithParam<TextCase>
{
};

// The table fixes the rounding rule: 1.23456 goes up to 1.235 and -0.0015 away from zero to
// -0.002, 9.9996 carries into a new integer digit, and a result that rounds to zero loses its
// minus sign, as -0.0004 does.
TEST_P(NumberTextTest, Writes)
{
    EXPECT_EQ(core::numberText(GetParam().value, GetParam().decimals), GetParam().text);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, NumberTextTest, testing::Values(
    TextCase{"rounds_up", 1.23456L, 3, "1.235"},
    TextCase{"rounds_negative_away", -1.23456L, 3, "-1.235"},
    TextCase{"no_negative_zero", -0.0004L, 3, "0.000"},
    TextCase{"small_negative", -0.0006L, 3, "-0.001"},
    TextCase{"pads_decimals", 1234567.8L, 3, "1234567.800"},
    TextCase{"zero_four", 0.0L, 4, "0.0000"},
    TextCase{"minus_zero", -0.0L, 3, "0.000"},
    TextCase{"leading_zero", 0.5L, 3, "0.500"},
    TextCase{"carry_into_new_digit", 9.9996L, 3, "10.000"},
    TextCase{"eighteen_digits_decide_the_tie", 0.0005L, 3, "0.001"},
    TextCase{"half_away_negative", -0.0015L, 3, "-0.002"}
), [](const auto& row) { return std::string(row.param.name); });
// clang-format on

TEST(NumberText, ReadRealThenWriteDecidesTiesOnEighteenDigits)
{
    // 2.0005 has no exact binary form; at 18 digits it is 2.00050000000000000, a tie, which goes
    // away from zero in both signs.
    EXPECT_EQ(core::numberText(core::readReal("2.0005"), 3), "2.001");
    EXPECT_EQ(core::numberText(core::readReal("-2.0005"), 3), "-2.001");
}

// Values beyond 10^80 keep every integer digit, as smaller ones do; none is written as zero.
TEST(NumberText, HugeValuesKeepTheirIntegerDigits)
{
    const std::string eighty(80, '0');
    EXPECT_EQ(core::numberText(1e80L, 3), "1" + eighty + ".000");
    EXPECT_EQ(core::numberText(-1e80L, 3), "-1" + eighty + ".000");
    // 10^4000 has 4001 integer digits; the other four characters are the point and three decimals.
    EXPECT_EQ(core::numberText(core::readReal("1e4000"), 3).size(), 4001u + 4u);
    std::string field;
    core::appendFieldText(field, "1" + eighty + "0", 3);
    EXPECT_EQ(field, "10" + eighty + ".000");
    std::string divided;
    // Dividing by 10^3 leaves -10^97, so 97 zeros follow the one.
    core::appendFieldText(divided, "-1e100", 3, 3);
    EXPECT_EQ(divided, "-1" + std::string(97, '0') + ".000");
}

// Out of the extended range: a field too large is refused, one too small reads as zero, whatever
// the sign of its exponent.
TEST(ReadReal, OutOfRangeBySizeNotBySignOfExponent)
{
    // 5000 nines with e-10 are still about 10^4990, above the extended maximum near 10^4932, so
    // the field must be refused although its exponent is negative.
    const std::string nines(5000, '9');
    for (const std::string& field : {nines + "e-10", std::string("1e99999"), nines + "." + nines}) {
        EXPECT_THROW_MSG(core::readReal(field), core::FormatError,
                         "'" + field + "' is not a valid floating point value.")
            << field.size() << " characters";
    }
    // The other way round: 5000 zeros and a one after the point are 10^-5001, and e10 lifts that
    // to 10^-4991, still below the smallest extended real.
    EXPECT_EQ(core::readReal("0." + std::string(5000, '0') + "1e10"), 0.0L);
    EXPECT_EQ(core::readReal("1e-99999"), 0.0L);
    // The digits alone are long, but the value, 10^(4000 - 10), is in range and must read as the
    // literal does.
    EXPECT_EQ(core::readReal("1" + std::string(4000, '0') + "e-10"), 1e3990L);
}

TEST(NumberText, WritesAPointUnderACommaLocale)
{
#ifdef _WIN32
    TransientLocale tr(LC_ALL, "Turkish_Turkey.1254");
#else
    TransientLocale tr(LC_ALL, "tr_TR.UTF-8");
#endif
    if (!tr.ok())
        M47_SKIP("the Turkish locale is not installed");
    // The point is written and read as under the C locale, and a comma is refused although this
    // locale uses it as its decimal sign.
    EXPECT_EQ(core::numberText(1234.5L, 3), "1234.500");
    EXPECT_EQ(core::readReal("12.5"), 12.5L);
    // Nearest extended real, not the nearest double (which lies below it).
    EXPECT_EQ(core::readReal("1.2345"), 12345.0L / 10000.0L);
    EXPECT_THROW(core::readReal("12,5"), core::FormatError);
    std::string out;
    // Leading zeros go and the fifth decimal rounds the fourth up: 12.34567 gives 12.3457.
    core::appendFieldText(out, "0012.34567", 4);
    EXPECT_EQ(out, "12.3457");
}

// Rows have no name, so the tests are told apart by number and the failure text carries the field.
struct ReadCase
{
    const char* field;
    core::Real value;
};

class ReadRealTest : public testing::TestWithParam<ReadCase>
{
};

// Blanks around the number, a missing digit before or after the point and an "e" without digits
// are accepted. Sixteen digits with leading zeros are read as decimal, and 1e-99999 becomes zero.
TEST_P(ReadRealTest, Reads)
{
    EXPECT_EQ(core::readReal(GetParam().field), GetParam().value) << GetParam().field;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, ReadRealTest, testing::Values(
    ReadCase{" 12.5 ", 12.5L}, ReadCase{"1e3", 1000.0L}, ReadCase{"+7", 7.0L}, ReadCase{"-.5", -0.5L},
    ReadCase{"5.", 5.0L}, ReadCase{"1E+2", 100.0L}, ReadCase{"2e", 2.0L}, ReadCase{"1e-99999", 0.0L},
    ReadCase{"0000000450123456", 450123456.0L}
));
// clang-format on

TEST(ReadReal, BadFieldsNameTheWholeFieldWithAFullStop)
{
    // A blank inside the number, as in " 1 2", is refused though blanks around it are not, and
    // "1e5x" fails though "2e" reads. The message quotes the field untrimmed, an empty one as ''.
    for (const char* field : {"12.5m", "", "-", "1,5", "1.2.3", "e5", "1e5x", "++1", "1e99999", " 1 2"}) {
        EXPECT_THROW_MSG(core::readReal(field), core::FormatError,
                         std::string("'") + field + "' is not a valid floating point value.");
    }
}

TEST(ReadInteger, DecimalAndHexOnly)
{
    EXPECT_EQ(core::readInteger("42"), 42);
    // A leading "$" or "0x" marks hexadecimal: 1F is 16 + 15 = 31.
    EXPECT_EQ(core::readInteger("$1F"), 31);
    EXPECT_EQ(core::readInteger("0x1f"), 31);
    EXPECT_EQ(core::readInteger("  -2147483648"), INT32_MIN);
    // A trailing blank is refused here, unlike in readReal, while leading ones were accepted
    // above. 2147483648 is one past the largest 32-bit value and must fail instead of wrapping.
    for (const char* field : {"42 ", "4.0", "", "2147483648", "$", "1e3"}) {
        EXPECT_THROW_MSG(core::readInteger(field), core::FormatError,
                         std::string("'") + field + "' is not a valid integer value.");
    }
}

// Fields are cp1254 bytes; the message names them in UTF-8, whichever road reads the field.
TEST(BadField, TurkishLettersAreNamedInUtf8)
{
    const std::string field = "1\xFE\xF0\xFD\xDD\xC7\xF6\xFC"; // 1şğıİÇöü
    const std::string asFloat = "'1şğıİÇöü' is not a valid floating point value.";
    // Gives the failure's text, or "accepted" when nothing was thrown, so a read that wrongly
    // succeeds fails the comparison with a readable value.
    const auto message = [](const auto& read) -> std::string {
        try {
            read();
        } catch (const core::FormatError& e) {
            return e.what();
        }
        return "accepted";
    };
    std::string out;
    EXPECT_EQ(message([&] { core::readReal(field); }), asFloat);
    EXPECT_EQ(message([&] { core::appendFieldText(out, field, 3); }), asFloat);
    EXPECT_EQ(message([&] { core::appendFieldTextAsDouble(out, field, 3); }), asFloat);
    // The raw angle reports a bad field as a floating point value too; the integer wording belongs
    // to readInteger.
    EXPECT_EQ(message([&] { core::appendRawAngleText(out, field); }), asFloat);
    EXPECT_EQ(message([&] { core::readInteger(field); }), "'1şğıİÇöü' is not a valid integer value.");
}

// The decimal shortcut of appendFieldText must give what the extended-precision road gives.
TEST(FieldText, DecimalShortcutMatchesExtendedPrecision)
{
    std::mt19937_64 rng(M47_SEED + 47);
    std::uniform_int_distribution<int> digitCount(1, 20);
    std::uniform_int_distribution<int> digit(0, 9);
    std::uniform_int_distribution<int> divide(0, 5);
    // i % 3 picks the sign: a minus for 0, a plus with or without seven zeros for 1, none for 2.
    for (int i = 0; i < 20000; ++i) {
        const int n = digitCount(rng);
        std::string field = (i % 3 == 0) ? "-" : "";
        // A point at n is not reached by the loop below and gives a field without one; at 0 the
        // field starts with the point.
        std::uniform_int_distribution<int> pointAt(0, n);
        const int point = pointAt(rng);
        for (int k = 0; k < n; ++k) {
            if (k == point)
                field += '.';
            field += static_cast<char>('0' + digit(rng));
        }
        // Shifts the digit positions past a minus sign. The plus is put in after the digits are
        // edited, so these positions stay valid.
        const auto sign = static_cast<std::size_t>(field[0] == '-');
        // Near-ties and exact ties at the rounding digit now and then, and runs of nines that carry.
        if (i % 5 == 0 && point + 4 < n)
            field[static_cast<std::size_t>(point + 4) + sign] = '5';
        // An exact tie at three decimals when nothing is divided: with the point at 2, 12.3456789
        // becomes 12.3455000. The offset 4 steps over the point and the three kept decimals.
        if (i % 7 == 0 && point + 4 < n) {
            field[static_cast<std::size_t>(point + 4) + sign] = '5';
            std::fill(field.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(point + 5) + sign),
                      field.end(), '0');
        }
        // Turns the remaining digits into nines, which overwrites the ties made above, so that
        // rounding up carries through the whole field.
        if (i % 11 == 0)
            std::replace_if(
                field.begin(), field.end(), [](char c) { return c >= '0' && c <= '8'; }, '9');
        // GSI values: a plus sign and leading zeros.
        if (i % 3 == 1)
            field.insert(0, i % 2 ? "+0000000" : "+");
        const int div = divide(rng);
        for (int decimals : {3, 4}) {
            std::string fast;
            core::appendFieldText(fast, field, decimals, div);
            // The slow road: read in extended precision, divide by the power of ten, let
            // numberText round. Powers up to 10^5 are exact, so the scale adds no error of its
            // own.
            core::Real scale = 1.0L;
            for (int k = 0; k < div; ++k)
                scale *= 10.0L;
            const std::string slow = core::numberText(core::readReal(field) / scale, decimals);
            ASSERT_EQ(fast, slow) << field << " / 10^" << div;
        }
    }
}

// Reals that are no decimal (computed coordinates, angles) take the digits of their 18-digit
// decimal, rounded: values anywhere between two decimals, and close to half way, where a shortcut
// would go wrong first.
TEST(NumberText, ComputedValuesRoundTheirEighteenDigits)
{
    std::mt19937_64 rng(M47_SEED + 67);
    std::uniform_real_distribution<double> magnitude(-3.0, 10.9);
    std::uniform_real_distribution<double> between(0.0, 1.0);
    std::uniform_real_distribution<double> nearHalf(0.49, 0.51);
    std::uniform_int_distribution<int> places(1, 5);
    for (int i = 0; i < 40000; ++i) {
        const int decimals = places(rng);
        core::Real scale = 1.0L;
        for (int k = 0; k < decimals; ++k)
            scale *= 10.0L;
        // A whole number of units of the last kept decimal; the fraction added to it decides the
        // rounding.
        const core::Real units = std::floor(std::pow(10.0L, static_cast<core::Real>(magnitude(rng))) * scale);
        // One in three lies between 0.49 and 0.51 of a unit, where a small error in a shortcut
        // would pick the wrong side.
        const core::Real fraction = i % 3 == 0 ? nearHalf(rng) : between(rng);
        const core::Real value = (i % 2 ? -1 : 1) * (units + fraction) / scale;
        std::array<char, 64> digits{};
        // One digit before the point and 17 after it make the 18 significant digits; reading that
        // text back as a field gives the expected rounding.
        const int length = std::snprintf(digits.data(), digits.size(), "%.17Le", value);
        std::string expected;
        core::appendFieldText(expected, std::string_view(digits.data(), static_cast<std::size_t>(length)), decimals);
        ASSERT_EQ(core::numberText(value, decimals), expected) << digits.data() << " with " << decimals;
    }
}

// Doubles, written without going through extended precision where the double's own product
// decides: the text of the 18-digit decimal nearest to each, as for any real.
TEST(NumberText, DoublesWriteAsTheEighteenDigitDecimalRounds)
{
    std::mt19937_64 rng(M47_SEED + 71);
    std::uniform_real_distribution<double> magnitude(-4.0, 12.0);
    std::uniform_real_distribution<double> around(-0.06, 0.06);
    std::uniform_int_distribution<int> places(0, 7);
    std::uniform_int_distribution<std::uint64_t> bits;
    // Infinities and NaN have no 18-digit decimal, so for them numberText itself gives the
    // expected text. A failed assertion leaves this lambda, not the loops that call it.
    const auto check = [](double value, int decimals) {
        std::array<char, 64> digits{};
        const int length = std::snprintf(digits.data(), digits.size(), "%.17Le", static_cast<core::Real>(value));
        std::string expected;
        if (std::isfinite(value))
            core::appendFieldText(expected, std::string_view(digits.data(), static_cast<std::size_t>(length)),
                                  decimals);
        else
            expected = core::numberText(static_cast<core::Real>(value), decimals);
        // The starting "x" shows that the text is appended and that what was there stays.
        std::string text = "x";
        core::appendDoubleText(text, value, decimals);
        ASSERT_EQ(text, "x" + expected) << digits.data() << " with " << decimals;
    };
    // Zeros of both signs, a tie, a carry, large values and non-finite ones. 0x1p40 / 1000 is 2^40
    // thousandths, 1099511627.776.
    for (const double value : {0.0, -0.0, -0.0004, 0.0005, 9.9996, 0x1p40 / 1000, -0x1p40 / 1000, 1e11, -1e11,
                               99999999999.99, 4500000.0005, std::nan(""), HUGE_VAL, -HUGE_VAL})
        for (int decimals = 0; decimals <= 6; ++decimals)
            check(value, decimals);
    for (int i = 0; i < 60000; ++i) {
        const int decimals = places(rng);
        double value = std::pow(10.0, magnitude(rng)) * (i % 2 ? -1 : 1);
        // For 12.3456 at two decimals this keeps 1234 whole units and adds 0.5 with at most 0.06
        // either way, giving for instance 1234.52 / 100 = 12.3452.
        if (i % 3 == 0) // near a half unit of the last decimal
            value = (std::floor(value * std::pow(10.0, decimals)) + 0.5 + around(rng)) / std::pow(10.0, decimals);
        else if (i % 7 == 0) { // any double at all
            // Random bits can give subnormals, huge values, infinities and NaN as well; memcpy
            // reinterprets them without breaking the aliasing rules.
            const std::uint64_t any = bits(rng);
            std::memcpy(&value, &any, sizeof value);
        }
        check(value, decimals);
    }
}

// Plain decimals read as std::from_chars reads them, to the last bit, or are left to the caller:
// texts of digits, points and signs, numbers near 2^53 with leading zeros, and a decimal comma.
TEST(PlainDecimal, ReadsAsFromCharsOrLeavesIt)
{
    // An empty result passes, since a text may be left to the caller, but a value that is given
    // has to be right. from_chars must also read the accepted text to its end, so accepting a
    // malformed one fails.
    const auto same = [](std::string_view text, char point = '.') {
        const std::optional<double> plain = core::plainDecimal(text, point);
        if (!plain)
            return;
        // from_chars knows the point alone, whatever the locale, so another decimal sign is
        // swapped first.
        std::string dotted(text);
        std::replace(dotted.begin(), dotted.end(), point, '.');
        double expected = 0;
        const auto [end, error] = std::from_chars(dotted.data(), dotted.data() + dotted.size(), expected);
        ASSERT_TRUE(error == std::errc{} && end == dotted.data() + dotted.size()) << text;
        // Bytes are compared because == would take -0 for 0.
        ASSERT_EQ(std::memcmp(&*plain, &expected, sizeof expected), 0) << text;
    };
    for (const std::string_view text : {"-0", "0.", ".5", "-.5", "007", "9007199254740993", "900719925474099.3", "0.1",
                                        "4500000.007", "123456789012345678901", "1.0000000000000000000000001"})
        same(text);
    EXPECT_EQ(core::plainDecimal("500000,125", ','), 500000.125);
    // These must be left even where from_chars could read them, as with 1e5 and inf.
    for (const std::string_view text : {"", "-", ".", "1.2.3", "1e5", "+1", "--1", "1,5", " 1", "inf", "0x10"})
        EXPECT_FALSE(core::plainDecimal(text)) << text;

    std::mt19937_64 rng(M47_SEED + 73);
    for (int i = 0; i < 200000; ++i) {
        std::string text = i % 2 ? "-" : "";
        if (i % 3 == 0) { // digits around 2^53 with leading zeros and a point somewhere
            // Integers from 2^53 - 60 to 2^53 + 59: above 2^53 the odd ones are no doubles, so
            // digits collected as an integer no longer convert without rounding.
            std::string digits
                = std::string(rng() % 4, '0') + std::to_string((std::uint64_t{1} << 53) - 60 + rng() % 120);
            // The point may land before the first digit or after the last.
            digits.insert(rng() % (digits.size() + 1), ".");
            text += digits;
        } else { // any text of digits, points and minus signs
            // The length, 1 to 24, is drawn once. Of 100 characters about 80 are digits, 12 points
            // and 8 minus signs, so many texts are malformed and have to be left.
            for (std::size_t k = 1 + rng() % 24; k > 0; --k) {
                const auto r = rng() % 100;
                text += r < 80 ? static_cast<char>('0' + rng() % 10) : r < 92 ? '.' : '-';
            }
        }
        same(text);
    }
}

// GSI values: a sign or none, 16 digits with any number of leading zeros, read with as many
// decimals as the unit gives.
TEST(FieldText, GsiValuesMatchExtendedPrecision)
{
    std::mt19937_64 rng(M47_SEED + 59);
    std::uniform_int_distribution<int> significant(0, 16);
    std::uniform_int_distribution<int> digit(0, 9);
    const char* const signs[] = {"", "+", "-"};
    for (int i = 0; i < 30000; ++i) {
        // k digits follow 16 - k zeros; with k = 0 the value is zero, and a minus in front of it
        // must not reach the output.
        const int k = significant(rng);
        std::string field = signs[i % 3] + std::string(static_cast<std::size_t>(16 - k), '0');
        // 1 + digit % 9 keeps the first digit between 1 and 9, so exactly k digits are
        // significant.
        for (int j = 0; j < k; ++j)
            field += static_cast<char>('0' + (j == 0 ? 1 + digit(rng) % 9 : digit(rng)));
        const int decimals = 1 + i % 8;
        std::string fast;
        // The same number serves as decimals and as power of the divisor, so no digit is cut:
        // 0000000450123456 with 4 is 45012.3456.
        core::appendFieldText(fast, field, decimals, decimals);
        const std::string slow = core::numberText(core::readReal(field) / std::pow(10.0L, decimals), decimals);
        ASSERT_EQ(fast, slow) << field << " at " << decimals;
    }
}

TEST(FieldText, DoublesRoundAsDoubles)
{
    std::string out;
    // The double nearest to 1.2345 lies below it; kept as a double it rounds down, as an extended
    // real it rounds up.
    EXPECT_DOUBLE_EQ(core::appendFieldTextAsDouble(out, "1.2345", 3), 1.2345);
    EXPECT_EQ(out, "1.234");
    EXPECT_EQ(core::numberText(core::readReal("1.2345"), 3), "1.235");
    out.clear();
    core::appendFieldTextAsDouble(out, "1.7", 3);
    EXPECT_EQ(out, "1.700");

    std::mt19937_64 rng(6480);
    std::uniform_int_distribution<long long> mantissa(-99999999999LL, 99999999999LL);
    for (int i = 0; i < 20000; ++i) {
        // The fraction is not padded: i = 5 gives ".5", not ".0005". It has at most four digits,
        // so the fourth decides the rounding to three.
        const std::string field = std::to_string(mantissa(rng) / 7) + "." + std::to_string(i % 10000);
        out.clear();
        // The text is compared with that of the very double returned, so value and text cannot
        // drift apart.
        const double d = core::appendFieldTextAsDouble(out, field, 3);
        ASSERT_EQ(out, core::numberText(static_cast<core::Real>(d), 3)) << field;
    }
}

// A decimal ending in a 5 just behind the kept decimals is decided by its double's binary value and
// its 18-digit text; dyadic ties (0.0625) are exact doubles.
TEST(FieldText, TiesRoundAsTheirDoubles)
{
    std::mt19937_64 rng(M47_SEED + 5);
    std::uniform_int_distribution<int> digitCount(1, 15);
    std::uniform_int_distribution<int> digit(0, 9);
    std::uniform_int_distribution<int> decimalsOf(0, 6);
    // Fixed ties first: 0.0625 and 2.5 are exact in binary and go away from zero, to 0.063 and 3,
    // while 1.2345 as a double lies below the tie and gives 1.234.
    std::vector<std::pair<std::string, int>> cases
        = {{"0.0625", 3}, {"-0.0625", 3}, {"0.3125", 3}, {"2.5", 0}, {"-0.0005", 3}, {"1.2345", 3}, {"31.6485", 3}};
    for (int i = 0; i < 200000; ++i) {
        const int decimals = decimalsOf(rng);
        std::string digits;
        const int n = digitCount(rng);
        for (int k = 0; k < n; ++k)
            digits += static_cast<char>('0' + digit(rng));
        digits += '5';
        std::string field = i % 2 ? "-" : "";
        // Leaves decimals + 1 digits behind the point, so the added 5 is the first one dropped:
        // 1235 at two decimals becomes 1.235. Where the digits run out zeros fill in: 75 at three
        // decimals gives -2, hence two zeros and 0.0075.
        const int point = static_cast<int>(digits.size()) - decimals - 1;
        field += point > 0 ? digits.substr(0, static_cast<std::size_t>(point)) + "."
                                 + digits.substr(static_cast<std::size_t>(point))
                           : "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
        cases.emplace_back(field, decimals);
    }
    core::NumberPiece piece;
    for (const auto& [field, decimals] : cases) {
        std::string out;
        const double d = core::appendFieldTextAsDouble(out, field, decimals);
        // The reference is the extended real rounded once more, which need not be the double
        // nearest to the text.
        ASSERT_EQ(d, static_cast<double>(core::readReal(field))) << field;
        ASSERT_EQ(out, core::numberText(static_cast<core::Real>(d), decimals)) << field << " at " << decimals;
        piece.setDoubleFieldText(field, decimals);
        ASSERT_EQ(piece.text(), out) << field << " at " << decimals;
    }
}

// Fields read as doubles go through extended precision first (two roundings); the shortcut for
// plain decimals must give the very same double and text.
TEST(FieldText, DoubleShortcutMatchesReadingTheField)
{
    std::mt19937_64 rng(M47_SEED + 53);
    std::uniform_int_distribution<int> digitCount(1, 18);
    std::uniform_int_distribution<int> digit(0, 9);
    for (int i = 0; i < 100000; ++i) {
        const int n = digitCount(rng);
        std::uniform_int_distribution<int> pointAt(0, n);
        const int point = pointAt(rng);
        std::string field = i % 2 ? "-" : "";
        for (int k = 0; k < n; ++k) {
            if (k == point)
                field += '.';
            // One field in three is made to start with a zero, which adds a digit without adding
            // to the value.
            field += static_cast<char>('0' + (k == 0 && i % 3 == 0 ? 0 : digit(rng)));
        }
        std::string out;
        const double d = core::appendFieldTextAsDouble(out, field, 3);
        // Checked before the text, so a wrong double is told apart from a wrong rounding of the
        // right one.
        ASSERT_EQ(d, static_cast<double>(core::readReal(field))) << field;
        ASSERT_EQ(out, core::numberText(static_cast<core::Real>(d), 3)) << field;
        core::NumberPiece piece;
        piece.setDoubleFieldText(field, 3);
        ASSERT_EQ(piece.text(), out) << field;
    }
}

// A piece gives the texts of the append functions, in its own room or, for long texts and unusual
// fields, in its spill; a piece set again forgets its last text.
TEST(NumberPiece, TextsMatchTheAppendFunctions)
{
    const std::vector<std::string> fields = {"0",
                                             "-0.000",
                                             "+0000000075059188",
                                             "-0.0004",
                                             "-0.0005",
                                             ".5",
                                             "5.",
                                             "+7",
                                             "1e5",
                                             "1.5E-3",
                                             "999999999999999.9995",
                                             "123456789012345678",
                                             "1234567890123456789012",
                                             "-99999999999999999.9995",
                                             "1000000000000000000000000000000",
                                             "1e300",
                                             "-1e-300",
                                             "4512345.6785"};
    // Kept for the whole table, so short texts follow long ones and a leftover would show.
    core::NumberPiece piece;
    for (const std::string& field : fields) {
        for (int decimals : {0, 3, 4, 8, 12}) {
            for (int div : {0, 3, 5}) {
                std::string expected;
                core::appendFieldText(expected, field, decimals, div);
                piece.setField(field, decimals, div);
                ASSERT_EQ(piece.text(), expected) << field << " at " << decimals << " / 10^" << div;
            }
            std::string expected;
            core::appendFieldTextAsDouble(expected, field, decimals);
            piece.setDoubleFieldText(field, decimals);
            ASSERT_EQ(piece.text(), expected) << field << " at " << decimals;
            // This setter also returns its double, which is checked apart because a text cut to
            // few decimals would hide a small error.
            ASSERT_EQ(piece.setFieldAsDouble(field, decimals), static_cast<double>(core::readReal(field)));
            ASSERT_EQ(piece.text(), expected) << field << " at " << decimals;
        }
        std::string angle;
        core::appendRawAngleText(angle, field);
        piece.setRawAngle(field);
        ASSERT_EQ(piece.text(), angle) << field;
    }
    // assign takes words as they are; the malformed fields after it must throw as the append
    // functions do.
    piece.assign("YOK");
    EXPECT_EQ(piece.text(), "YOK");
    EXPECT_THROW(piece.setField("12x", 3), core::FormatError);
    EXPECT_THROW(piece.setDoubleFieldText("1..2", 3), core::FormatError);
}

// readReal reads the usual fields without the C library; it must give what the library gives for
// the same text, to the last bit of the extended real.
TEST(ReadReal, PlainFieldsReadAsTheLibraryReadsThem)
{
    // from_chars takes no plus sign, so it is cut off first.
    const auto library = [](const std::string& text) {
        std::string canonical = text.starts_with('+') ? text.substr(1) : text;
        core::Real value = 0.0L;
#ifdef __MINGW32__
        // MinGW's from_chars reads long double with a double's precision; its strtold is exact.
        std::replace(canonical.begin(), canonical.end(), '.', *std::localeconv()->decimal_point);
        // strtold follows the C locale, so the point has just been replaced by that locale's own
        // decimal sign.
        value = __mingw_strtold(canonical.c_str(), nullptr);
#else
        std::from_chars(canonical.data(), canonical.data() + canonical.size(), value);
#endif
        return value;
    };
    // 18446744073709551615 is 2^64 - 1, the largest 64-bit integer, and the field after it is the
    // first that no longer fits; zeros, long digit runs and fields with an exponent or a bare
    // point stand beside them.
    for (const char* field : {"0",
                              "-0",
                              "0.000",
                              "-0.000",
                              "000123.4500",
                              "4512345.678",
                              "-512345.678",
                              "1.7",
                              "0.1",
                              "123456789012345678",
                              "1234567890123456789012",
                              "0.000000000000000000000000001",
                              "9999999999999999.99",
                              "1.0000000000000000005",
                              "18446744073709551615",
                              "18446744073709551616",
                              "+1.5",
                              "1e3",
                              "5.",
                              ".5",
                              "-.5"}) {
        const core::Real value = core::readReal(field);
        ASSERT_EQ(value, library(field)) << field;
        // -0 equals 0 in the check above, so the sign is compared apart.
        ASSERT_EQ(std::signbit(value), std::signbit(library(field))) << field;
    }
    std::mt19937_64 rng(M47_SEED + 61);
    std::uniform_int_distribution<int> digitCount(1, 22);
    std::uniform_int_distribution<int> digit(0, 9);
    for (int i = 0; i < 100000; ++i) {
        const int n = digitCount(rng);
        // Starts at 1, so at least one digit stands before the point; n means no point.
        std::uniform_int_distribution<int> pointAt(1, n);
        const int point = pointAt(rng);
        std::string field = i % 2 ? "-" : "";
        for (int k = 0; k < n; ++k) {
            if (k == point)
                field += '.';
            // i % 4 forces up to three leading zeros.
            field += static_cast<char>('0' + (k < i % 4 ? 0 : digit(rng)));
        }
        ASSERT_EQ(core::readReal(field), library(field)) << field;
    }
}

TEST(RawAngle, IntegerShortcutMatchesExtendedDivision)
{
    std::mt19937_64 rng(400);
    std::uniform_int_distribution<long long> raw(-9999999999999LL, 9999999999999LL);
    for (int i = 0; i < 50000; ++i) {
        // The first 7000 values run from -3500 to 3499, where the quotients stay below 1 in size
        // and cross zero: -1 gives -0.0002, as 1 / 6480 is about 0.000154. The others have up to
        // 13 digits.
        const long long value = i < 7000 ? (i - 3500) : raw(rng);
        const std::string field = std::to_string(value);
        std::string fast;
        core::appendRawAngleText(fast, field);
        ASSERT_EQ(fast, core::numberText(core::readReal(field) / 6480.0L, 4)) << field;
    }
    std::string out;
    // 190 * 6480 is 1231200, and the remaining 3367 / 6480 is 0.5196.
    core::appendRawAngleText(out, "1234567");
    EXPECT_EQ(out, "190.5196");
    out.clear();
    // The sign and the point make this no plain integer text, yet 583200 / 6480 must still come
    // out as 90.
    core::appendRawAngleText(out, "+583200.0");
    EXPECT_EQ(out, "90.0000");
    EXPECT_THROW(core::appendRawAngleText(out, "12x"), core::FormatError);
}

} // namespace
