// A big Nikon RAW v2.00 file: the settings, then set-ups of 100 side shots each, every station
// stored by a coordinate record and oriented by its backsight azimuth; every tenth shot is a
// face-2 shot.
#include "bench/survey/Generators.h"

#include <cstdio>

namespace {

constexpr std::size_t kShotsPerStation = 100;

void appendf(std::string& out, const char* format, auto... values)
{
    char line[160];
    const int n = std::snprintf(line, sizeof line, format, values...);
    out.append(line, static_cast<std::size_t>(n));
}

double real(std::size_t value)
{
    return static_cast<double>(value);
}

std::string makeBigNikon(std::size_t observations)
{
    std::string out = "CO,Nikon RAW data format V2.00\r\n"
                      "CO,Dist Units: Metres\r\n"
                      "CO,Angle Units: Gons\r\n"
                      "CO,Zero azimuth: North\r\n"
                      "CO,Zero VA: Zenith\r\n"
                      "CO,Coord Order: NEZ\r\n";
    out.reserve(observations * 60 + 256);
    for (std::size_t i = 0; i < observations; ++i) {
        const std::size_t station = i / kShotsPerStation;
        if (i % kShotsPerStation == 0) {
            appendf(out, "UP,S%zu,,%.3f,%.3f,%.3f,POL\xDDGON\r\n", station, 4500000.0 + real(station) * 50.0,
                    450000.0 + real(station) * 30.0, 100.0 + real(station % 7));
            appendf(out, "ST,S%zu,,,,%.3f,%.4f,0.0000\r\n", station, 1.0 + real(station % 1000) / 1000.0,
                    real(station * 37 % 400));
        }
        const double horizontal = real(i * 7919 % 4000000) / 10000.0;
        const double zenith = 90.0 + real(i % 2000) / 100.0;
        const double slope = 5.0 + real(i % 50000) / 100.0;
        if (i % 10 == 9)
            appendf(out, "F2,P%zu,1.500,%.3f,%.4f,%.4f,12:00:00\r\n", i, slope,
                    horizontal >= 200 ? horizontal - 200 : horizontal + 200, 400 - zenith);
        else
            appendf(out,
                    "SS,P%zu,1.500,%.3f,%.4f,%.4f,12:00:00,A\xD0"
                    "A\xC7\r\n",
                    i, slope, horizontal, zenith);
    }
    return out;
}

} // namespace

M47_SURVEY_GENERATOR(Nikon, "NIKON", "big.raw", makeBigNikon);
