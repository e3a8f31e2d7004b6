#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The one way reals go into list lines and come out of fields.
//
// Number text: fixed point, "." as decimal point, exactly `decimals` decimals, "-" only for a value
// that does not show as zero. The value is first reduced to 18 significant digits (nearest), then
// rounded half away from zero at the last decimal. Reals are extended precision.
namespace core {

using Real = long double;

std::string numberText(Real value, int decimals);
void appendNumberText(std::string& out, Real value, int decimals);
// The same for a double, without going through extended precision where it need not.
void appendDoubleText(std::string& out, double value, int decimals);

// Reads a field (cp1254) as a real: spaces, optional sign, digits with an optional point, an optional
// exponent, spaces. Throws FormatError "'FIELD' is not a valid floating point value.", FIELD in UTF-8.
Real readReal(std::string_view field);

// A plain decimal with `point` as its decimal point, "-12.345", "7", ".5", read as the double
// nearest to it (as std::from_chars reads it) where its digits make an integer of at most 2^53 and
// it has at most 22 decimals: that integer divided by a power of ten, both exact. None for any
// other text, which the caller reads its own way.
std::optional<double> plainDecimal(std::string_view text, char point = '.') noexcept;

// Reads a field as a 32-bit integer: leading spaces, optional sign, decimal digits or a hexadecimal
// number after "$", "x", "X", "0x" or "0X", nothing after. Throws FormatError on anything else, naming
// the field in UTF-8.
std::int32_t readInteger(std::string_view field);

// Reads `field` as a real, divides it by 10^divPow10 and appends its number text. Gives the same
// digits as appendNumberText(readReal(field) / 10^divPow10) without going through binary when the
// field is a plain decimal.
void appendFieldText(std::string& out, std::string_view field, int decimals, int divPow10 = 0);

// Reads `field` as a real kept as a double, appends the double's number text and gives the double.
double appendFieldTextAsDouble(std::string& out, std::string_view field, int decimals);

// Reads a raw angle field (1/6480 gon) and appends the angle in gon with 4 decimals.
void appendRawAngleText(std::string& out, std::string_view field);

// One number text of a line being put together, as the append functions above give it, kept without
// allocating in the usual case. The text stays valid until the next set or assign.
class NumberPiece
{
public:
    // Fixed-point texts of up to this many decimals fit the piece's own room.
    static constexpr int kMaxFixedDecimals = 8;
    static constexpr std::size_t kRoom = 32;

    NumberPiece() = default;
    NumberPiece(const NumberPiece&) = delete; // the text may point into the piece itself
    NumberPiece& operator=(const NumberPiece&) = delete;

    void setField(std::string_view field, int decimals, int divPow10 = 0); // appendFieldText
    double setFieldAsDouble(std::string_view field, int decimals); // appendFieldTextAsDouble
    // The text setFieldAsDouble gives, without working out the double where the text does not need it.
    void setDoubleFieldText(std::string_view field, int decimals);
    void setRawAngle(std::string_view field); // appendRawAngleText
    void assign(std::string_view text);

    std::string_view text() const noexcept { return m_text; }
    std::size_t size() const noexcept { return m_text.size(); }

private:
    std::array<char, kRoom> m_fixed{};
    std::string m_spill;
    std::string_view m_text;
};

} // namespace core
