#pragma once

// The number text table: what every public number function gives for one field, as the cells of one
// row of tests/data/core/number-texts.tsv. The table was written by these functions before their code
// was reworked, so a cell that changes is a byte of output that changed.

#include "base/Errors.h"
#include "core/NumberText.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace numbertable {

inline constexpr int kDecimals[] = {0, 3, 4, 8};
inline constexpr int kDivisions[] = {0, 3, 4, 5};

inline std::vector<std::string> columns()
{
    std::vector<std::string> names = {"field", "readReal", "readInteger"};
    for (int d : {0, 3, 8})
        names.push_back("numberText." + std::to_string(d));
    for (int d : kDecimals)
        for (int div : kDivisions)
            names.push_back("fieldText." + std::to_string(d) + "/" + std::to_string(div));
    for (int d : kDecimals)
        names.push_back("asDouble." + std::to_string(d));
    names.push_back("asDouble.value");
    names.push_back("rawAngle");
    return names;
}

// An extended real to the last bit, the same on every machine: its sign, its 64-bit significand in
// hexadecimal and the power of two.
inline std::string realText(core::Real value)
{
    if (value == 0.0L)
        return std::signbit(value) ? "-0" : "0";
    if (!std::isfinite(value))
        return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
    int exponent = 0;
    const core::Real fraction = std::frexp(std::fabs(value), &exponent);
    const auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
    char text[40];
    std::snprintf(text, sizeof text, "%s0x%016llxp%d", value < 0 ? "-" : "",
                  static_cast<unsigned long long>(significand), exponent - 64);
    return text;
}

// A cell: the text itself, or "!" and the message of the FormatError thrown instead; past the first
// two cells, a lone "!" stands for readReal's message.
template <class Make>
std::string cell(Make make)
{
    try {
        return make();
    } catch (const core::FormatError& e) {
        return std::string("!") + e.what();
    }
}

inline std::vector<std::string> outputsOf(const std::string& field)
{
    std::vector<std::string> row = {field};
    row.push_back(cell([&] { return realText(core::readReal(field)); }));
    row.push_back(cell([&] { return std::to_string(core::readInteger(field)); }));
    for (int d : {0, 3, 8})
        row.push_back(cell([&] { return core::numberText(core::readReal(field), d); }));
    for (int d : kDecimals) {
        for (int div : kDivisions) {
            row.push_back(cell([&] {
                std::string out = "#"; // appended to, not assigned
                core::appendFieldText(out, field, d, div);
                return out.substr(1);
            }));
        }
    }
    for (int d : kDecimals) {
        row.push_back(cell([&] {
            std::string out;
            core::appendFieldTextAsDouble(out, field, d);
            return out;
        }));
    }
    row.push_back(cell([&] {
        std::string out;
        return realText(core::appendFieldTextAsDouble(out, field, 3));
    }));
    row.push_back(cell([&] {
        std::string out;
        core::appendRawAngleText(out, field);
        return out;
    }));
    for (std::size_t i = 3; i < row.size(); ++i)
        if (row[i] == row[1] && row[i].starts_with('!'))
            row[i] = "!";
    return row;
}

// Cells are tab-separated; a backslash, a tab, a control byte, a byte above 0x7E and a space at either
// end of a cell are written as \xHH.
inline std::string escape(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const bool edgeSpace = c == ' ' && (i == 0 || i + 1 == text.size());
        if (c < 0x20 || c > 0x7E || c == '\\' || edgeSpace) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

inline std::string unescape(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
            out += static_cast<char>(std::stoi(std::string(text.substr(i + 2, 2)), nullptr, 16));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace numbertable
