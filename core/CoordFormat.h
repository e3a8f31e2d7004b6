#pragma once

#include "core/NumberText.h"

#include <string>
#include <string_view>

// Coordinate lines in the NCN, XYZ and NKT layouts.
namespace core {

enum CoordLayout : int { NCN = 0, XYZ = 1, NKT = 2 };

// "NCN", "XYZ", "NKT" for 0, 1, 2; empty otherwise.
std::string_view coordWord(int layout) noexcept;

struct Point
{
    std::string name;
    Real y = 0; // easting
    Real x = 0; // northing
    Real z = 0;
    std::string code; // without quotes
};

// Joins the pieces of a coordinate line from number texts. NCN always quotes the code; XYZ and NKT
// quote it when `quoteCode` is set.
void appendCoordLine(std::string& out, std::string_view name, std::string_view y, std::string_view x,
                     std::string_view z, std::string_view code, int layout, bool quoteCode);

// The pieces the same line is made of, in order, each given to `put(std::string_view)`: the line is
// their bytes one after the other.
template <class Put>
void coordLinePieces(Put&& put, std::string_view name, std::string_view y, std::string_view x, std::string_view z,
                     std::string_view code, int layout, bool quoteCode)
{
    const auto field = [&put](std::string_view text) {
        put(text);
        put(" ");
    };
    const auto lastField = [&put](std::string_view text, bool quote) {
        if (quote)
            put("\"");
        put(text);
        if (quote)
            put("\"");
    };
    switch (layout) {
    case XYZ:
        field(name);
        field(x);
        field(y);
        field(z);
        return lastField(code, quoteCode);
    case NKT:
        field(y);
        field(x);
        field(z);
        field(name);
        return lastField(code, quoteCode);
    default:
        field(name);
        field(y);
        field(x);
        field(z);
        field("0");
        return lastField(code, true);
    }
}

// The same line written at `out`, which has room for coordLineRoom() bytes; gives its end.
char* writeCoordLine(char* out, std::string_view name, std::string_view y, std::string_view x, std::string_view z,
                     std::string_view code, int layout, bool quoteCode);
std::size_t coordLineRoom(std::string_view name, std::string_view y, std::string_view x, std::string_view z,
                          std::string_view code) noexcept;

std::string formatCoordLine(const Point& point, int layout, bool quoteCode);

// The first line of an NKT list: one space and the number of point lines.
std::string countLine(std::size_t points);

// Reads a coordinate line back field by field (missing fields read "0"). Throws FormatError for a
// coordinate that is not a number.
Point readCoordLine(std::string_view line, int layout);

} // namespace core
