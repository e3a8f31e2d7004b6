#pragma once

#include "core/Hesap.h"
#include "core/NumberText.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

// The layouts of the two lists the readers write: coordinate lines (NCN, XYZ, NKT) and angle lines
// (YDE, YMK). Each layout is one row of a table; the writers put a line together by walking its
// row, and whoever reads a line back cuts its fields by the same row.
namespace core {

enum CoordLayout : int { NCN = 0, XYZ = 1, NKT = 2 };

// "NCN", "XYZ", "NKT" for 0, 1, 2; empty otherwise.
std::string_view coordWord(int layout) noexcept;

// A point of a coordinate list, as the point files for instruments and other programs take it.
struct Point
{
    std::string name;
    Real y = 0; // easting
    Real x = 0; // northing
    Real z = 0;
    std::string code; // without quotes
};

// What a field of a coordinate line holds: Y the easting, X the northing, Zero a "0" the layout
// keeps in its place (written as such, passed over when read).
enum class CoordField : std::uint8_t { Name, Y, X, Z, Zero, Code };

struct CoordLayoutRow
{
    std::array<CoordField, 6> fields; // in line order, the code last; space between two fields
    std::size_t fieldCount;
    bool countLine; // the list starts with one space and the number of point lines
    bool quotesCode; // the code is quoted whether the writer asks for it or not
    int decimals; // of Y, X and Z
    // The field a question about a line names it by (the third of each layout).
    CoordField shownField;

    constexpr std::span<const CoordField> order() const noexcept { return {fields.data(), fieldCount}; }
};

// clang-format off
inline constexpr std::array<CoordLayoutRow, 3> kCoordLayouts = {{
    {.fields = {CoordField::Name, CoordField::Y, CoordField::X, CoordField::Z, CoordField::Zero, CoordField::Code},
     .fieldCount = 6, .countLine = false, .quotesCode = true, .decimals = 3, .shownField = CoordField::X}, // NCN
    {.fields = {CoordField::Name, CoordField::X, CoordField::Y, CoordField::Z, CoordField::Code},
     .fieldCount = 5, .countLine = false, .quotesCode = false, .decimals = 3, .shownField = CoordField::Y}, // XYZ
    {.fields = {CoordField::Y, CoordField::X, CoordField::Z, CoordField::Name, CoordField::Code},
     .fieldCount = 5, .countLine = true, .quotesCode = false, .decimals = 3, .shownField = CoordField::Z}, // NKT
}};
// clang-format on

// The layout of a list order; an order outside 0 to 2 is read as NCN.
constexpr const CoordLayoutRow& coordLayout(int layout) noexcept
{
    return kCoordLayouts[static_cast<std::size_t>(layout >= NCN && layout <= NKT ? layout : NCN)];
}

// Whether a file of the source type `sourceType` ("NKT", ...) starts with a count line.
bool startsWithCountLine(std::string_view sourceType) noexcept;

// The texts of a coordinate line's fields: number texts, the name and the code without quotes.
struct CoordTexts
{
    std::string_view name;
    std::string_view y;
    std::string_view x;
    std::string_view z;
    std::string_view code;
};

// The room writeCoordLine needs for `texts` in any layout.
std::size_t coordLineRoom(const CoordTexts& texts) noexcept;

// Writes the coordinate line of `texts` in the layout of `layout` at `out` (room for coordLineRoom
// bytes) and gives its end. The code is quoted when `quoteCode` is set or the layout always quotes it.
char* writeCoordLine(char* out, const CoordTexts& texts, int layout, bool quoteCode);

// The pieces of the coordinate line of `texts` in the layout of `layout`, in order, each given to
// `put(std::string_view)`: the line is their bytes one after the other, as writeCoordLine writes it.
template <class Put>
void coordLinePieces(Put&& put, const CoordTexts& texts, int layout, bool quoteCode)
{
    const CoordLayoutRow& row = coordLayout(layout);
    for (CoordField field : row.order()) {
        switch (field) {
        case CoordField::Name:
            put(texts.name);
            break;
        case CoordField::Y:
            put(texts.y);
            break;
        case CoordField::X:
            put(texts.x);
            break;
        case CoordField::Z:
            put(texts.z);
            break;
        case CoordField::Zero:
            put("0");
            break;
        case CoordField::Code:
            // The code is the last field.
            if (quoteCode || row.quotesCode) {
                put("\"");
                put(texts.code);
                put("\"");
            } else {
                put(texts.code);
            }
            return;
        }
        put(" ");
    }
}

// Calls `body` with the list order `layout` (outside 0 to 2 NCN) as a std::integral_constant, so that
// what walks a layout's row is laid out for that row when it is compiled: the readers' loops run as
// fast as with one piece of code per layout.
template <class Body>
decltype(auto) withCoordLayout(int layout, Body&& body)
{
    switch (layout) {
    case XYZ:
        return body(std::integral_constant<int, XYZ>{});
    case NKT:
        return body(std::integral_constant<int, NKT>{});
    default:
        return body(std::integral_constant<int, NCN>{});
    }
}

// How many fields of a layout come before its first Zero or Code field.
constexpr std::size_t fieldsBeforeCode(const CoordLayoutRow& layout) noexcept
{
    std::size_t k = 0;
    while (k < layout.fieldCount && layout.fields[k] != CoordField::Zero && layout.fields[k] != CoordField::Code)
        ++k;
    return k;
}

// Cuts a coordinate line into the fields of the layout `Layout`, in order, and calls
// `visit(std::integral_constant<CoordField, F>, text)` for each, as FieldCutter cuts them (a missing
// field reads "0"). With `WithCode` false it stops at the first Zero or Code field.
template <int Layout, bool WithCode = true, class Visit>
void forEachCoordField(std::string_view line, Visit&& visit)
{
    constexpr const CoordLayoutRow& row = kCoordLayouts[Layout];
    constexpr std::size_t count = WithCode ? row.fieldCount : fieldsBeforeCode(row);
    FieldCutter fields(line);
    [&]<std::size_t... I>(std::index_sequence<I...>)
    {
        (visit(std::integral_constant<CoordField, row.fields[I]>{}, fields.next()), ...);
    }
    (std::make_index_sequence<count>{});
}

// The texts of a coordinate line's fields (see forEachCoordField); a field not cut stays empty.
CoordTexts cutCoordLine(std::string_view line, int layout, bool withCode = true);

// The text of one field of a coordinate line ("0" for Zero).
std::string_view coordFieldText(std::string_view line, int layout, CoordField field);

// The first line of a list with a count line: one space and the number of point lines.
std::string countLine(std::size_t points);

// What a field of an angle line holds. The angles are in gon with four decimals, the lengths in
// metres with three.
enum class AngleField : std::uint8_t {
    Name,
    Horizontal, // angle
    Vertical, // zenith angle
    Slope, // slope distance
    Level, // horizontal distance
    Rise, // height difference, from the instrument height and the target height
    Target, // target height; a station line holds the instrument height here
    Code
};

struct AngleLayoutRow
{
    std::array<AngleField, 6> fields; // in line order, the code last and quoted; space between two fields
    // Whether the line holds the level distance and the rise, worked out from the slope distance.
    bool reduced;
};

// clang-format off
inline constexpr std::array<AngleLayoutRow, 2> kAngleLayouts = {{
    {.fields = {AngleField::Name, AngleField::Horizontal, AngleField::Vertical, AngleField::Slope, AngleField::Target,
                AngleField::Code},
     .reduced = false}, // YDE
    {.fields = {AngleField::Name, AngleField::Horizontal, AngleField::Level, AngleField::Rise, AngleField::Target,
                AngleField::Code},
     .reduced = true}, // YMK
}};
// clang-format on

// The layout of an angle order: 1 YMK, anything else YDE.
constexpr const AngleLayoutRow& angleLayout(int order) noexcept
{
    return kAngleLayouts[order == 1 ? 1 : 0];
}

// The texts of an angle line's fields; a layout writes those of its own fields.
struct AngleTexts
{
    std::string_view name;
    std::string_view horizontal;
    std::string_view vertical;
    std::string_view slope;
    std::string_view level;
    std::string_view rise;
    std::string_view target;
    std::string_view code;
};

// A station line's texts besides its name and instrument height: no observation, so zeros, the
// second field with four decimals in both layouts.
inline constexpr AngleTexts kStationAngles{{}, "0.0000", "0.0000", "0.000", "0.0000", "0.000", {}, "------"};

// The room writeAngleLine needs for `texts` in the layout of the angle order `order`.
std::size_t angleLineRoom(const AngleTexts& texts, int order) noexcept;

// Writes the angle line of `texts` in the layout of the angle order `order` at `out` (room for
// angleLineRoom bytes) and gives its end.
char* writeAngleLine(char* out, const AngleTexts& texts, int order);

} // namespace core
