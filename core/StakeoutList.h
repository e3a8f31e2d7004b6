#pragma once

#include "core/CoordFormat.h"

#include <string>
#include <string_view>
#include <vector>

// The stakeout list ("aplikasyon listesi"): from a station, with the circle set to zero on a backsight
// point, the horizontal angle, horizontal distance and height difference of every other point.
namespace core {

struct StakeoutRow
{
    std::string name; // cp1254
    bool hasAngle = true; // false for a point on the station itself, which has no direction
    Real angle = 0; // grads, clockwise from the backsight, from 0 up to 400
    Real distance = 0; // horizontal, metres
    Real height = 0; // the point's Z minus the station's
};

struct StakeoutList
{
    std::string station; // cp1254
    std::string backsight;
    Real backsightDistance = 0;
    std::vector<StakeoutRow> rows; // the points in list order
};

// The list from the first point named `station` to the first named `backsight` (names in cp1254),
// with a row for every point but those two. Throws FormatError for a name not in the list, for the
// same name twice and for a backsight on the station.
StakeoutList stakeoutList(const std::vector<Point>& points, std::string_view station, std::string_view backsight);

// The list as text for printing: title, station line, headings, one line per point in aligned
// columns; angles with 4 decimals, metres with 3. CR LF, cp1254.
std::string stakeoutText(const StakeoutList& list);

// The same rows as CSV with a heading line; a point on the station has an empty angle. Throws
// FormatError for a separator checkCsvSeparator refuses. CR LF, cp1254.
std::string stakeoutCsv(const StakeoutList& list, char separator, bool decimalComma);

} // namespace core
