/*
 * Works out the polar stakeout values of a point list from one station and writes them as aligned
 * text or as CSV. Station and backsight are looked up by name, the backsight's bearing becomes the
 * zero of the circle, and each other point gets a row in list order. The rows keep unrounded
 * numbers; both writers round them and pass the angle through the same function, so that they show
 * the same values.
 */
#include "core/StakeoutList.h"

#include "base/Codepage.h"
#include "base/Errors.h"
#include "core/CsvExport.h"
#include "core/ExportTexts.h"
#include "core/Hesap.h"
#include "core/NumberText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace core {
namespace {

constexpr std::string_view kNoAngle = "------";

// The first point of the name wins. The names are compared as cp1254 bytes and turned into UTF-8
// only for the message.
std::size_t findPoint(const std::vector<Point>& points, std::string_view name, std::string_view missing)
{
    for (std::size_t i = 0; i < points.size(); ++i)
        if (points[i].name == name)
            return i;
    throw FormatError(fillMessage(missing, {cp1254ToUtf8(name)}));
}

// The direction from `from` to `to` in grads, clockwise from north (the X axis).
Real bearing(const Point& from, const Point& to)
{
    // With the y difference as the first argument the angle grows from X towards Y: a point due Y
    // of `from` gives 100. The result runs from -200 to 200.
    return std::atan2(to.y - from.y, to.x - from.x) * 200.0L / std::numbers::pi_v<Real>;
}

Real horizontalDistance(const Point& from, const Point& to)
{
    return std::hypot(to.y - from.y, to.x - from.x);
}

// The angle as the list shows it, with 4 decimals: one that would show as 400 shows as 0.
Real shownAngle(Real angle)
{
    // 399.99996 lies below 400 but would be written as 400.0000. Testing the rounded text catches
    // just the values that round up.
    return numberText(angle, 4) == "400.0000" ? 0 : angle;
}

} // namespace

StakeoutList stakeoutList(const std::vector<Point>& points, std::string_view station, std::string_view backsight)
{
    if (station == backsight)
        throw FormatError(std::string(msg::StationIsBacksight));
    const std::size_t s = findPoint(points, station, msg::StationNotFound);
    const std::size_t b = findPoint(points, backsight, msg::BacksightNotFound);
    const Point& st = points[s];
    StakeoutList list{std::string(station), std::string(backsight), horizontalDistance(st, points[b]), {}};
    // A backsight on the station has no bearing, so there would be no zero for the angles.
    if (list.backsightDistance == 0)
        throw FormatError(fillMessage(msg::StationOnBacksight, {cp1254ToUtf8(station), cp1254ToUtf8(backsight)}));
    const Real zero = bearing(st, points[b]);
    list.rows.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Compared by index, not by name, so a further point with the station's or the backsight's
        // name still gets a row.
        if (i == s || i == b)
            continue;
        const Point& p = points[i];
        StakeoutRow row{p.name, true, 0, horizontalDistance(st, p), p.z - st.z};
        row.hasAngle = row.distance != 0;
        if (row.hasAngle) {
            // Both bearings lie between -200 and 200, so one turn is enough to lift a negative
            // difference: -150 less 100 is -250, which becomes 150.
            row.angle = bearing(st, p) - zero;
            if (row.angle < 0)
                row.angle += 400;
        }
        list.rows.push_back(std::move(row));
    }
    return list;
}

std::string stakeoutText(const StakeoutList& list)
{
    const std::array<std::string, 4> headings{utf8ToCp1254(msg::StakeoutPoint), utf8ToCp1254(msg::StakeoutAngle),
                                              utf8ToCp1254(msg::StakeoutDistance), utf8ToCp1254(msg::StakeoutHeight)};
    // cp1254 has one byte a character, so the byte count is also the width in columns.
    std::size_t nameWidth = headings[0].size();
    for (const StakeoutRow& row : list.rows)
        nameWidth = std::max(nameWidth, row.name.size());
    // Names are padded on the right, the other cells on the left to the width of their heading. A
    // longer number is not cut; it pushes the rest of its line to the right.
    const auto line = [&](const std::array<std::string, 4>& cells) {
        std::string out = PadRight(cells[0], nameWidth);
        for (std::size_t k = 1; k < cells.size(); ++k) {
            const std::size_t width = headings[k].size();
            out += "  ";
            out.append(cells[k].size() < width ? width - cells[k].size() : 0, ' ');
            out += cells[k];
        }
        return out + "\r\n";
    };
    std::string out = utf8ToCp1254(msg::StakeoutTitle) + "\r\n";
    out += utf8ToCp1254(fillMessage(msg::StakeoutStation, {cp1254ToUtf8(list.station), cp1254ToUtf8(list.backsight),
                                                           numberText(list.backsightDistance, 3)}))
           + "\r\n\r\n";
    out += line(headings);
    for (const StakeoutRow& row : list.rows)
        out += line({row.name, row.hasAngle ? numberText(shownAngle(row.angle), 4) : std::string(kNoAngle),
                     numberText(row.distance, 3), numberText(row.height, 3)});
    return out;
}

std::string stakeoutCsv(const StakeoutList& list, char separator, bool decimalComma)
{
    checkCsvSeparator(separator, decimalComma);
    std::string out;
    for (std::string_view heading :
         {msg::StakeoutPoint, msg::StakeoutAngle, msg::StakeoutDistance, msg::StakeoutHeight}) {
        if (!out.empty())
            out += separator;
        appendCsvText(out, utf8ToCp1254(heading), separator);
    }
    out += "\r\n";
    for (const StakeoutRow& row : list.rows) {
        appendCsvText(out, row.name, separator);
        out += separator;
        // The separator after the angle is written even without an angle, so the later columns
        // keep their places.
        if (row.hasAngle)
            appendCsvNumber(out, shownAngle(row.angle), 4, decimalComma);
        out += separator;
        appendCsvNumber(out, row.distance, 3, decimalComma);
        out += separator;
        appendCsvNumber(out, row.height, 3, decimalComma);
        out += "\r\n";
    }
    return out;
}

} // namespace core
