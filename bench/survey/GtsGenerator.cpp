// A big Topcon GTS-7 field file: a set-up with its coordinates and backsight bearing every 50
// observations, each observation a side shot with its slope distance, in metres and DDD.MMSS.
#include "bench/survey/Generators.h"

#include <cstdio>
#include <random>

namespace {

std::string makeBigGts(std::size_t observations)
{
    std::string text = "GTS-700 v1.0\r\nJOB     BIG,bench\r\nUNITS   M,D\r\n";
    text.reserve(observations * 64 + 256);
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> degrees(0, 359), minutes(0, 59), zenith(80, 99), mm(0, 999999);
    char line[160];
    const auto add = [&](int n) { text.append(line, static_cast<std::size_t>(n)).append("\r\n"); };
    for (std::size_t i = 0; i < observations; ++i) {
        if (i % 50 == 0) {
            add(std::snprintf(line, sizeof line, "STN     S%zu,1.%03d,POLIGON", i, mm(rng) % 1000));
            add(std::snprintf(line, sizeof line, "XYZ     %d.%03d,%d.%03d,%d.%03d", 512000 + mm(rng) % 1000,
                              mm(rng) % 1000, 4512000 + mm(rng) % 1000, mm(rng) % 1000, 100 + mm(rng) % 50,
                              mm(rng) % 1000));
            add(std::snprintf(line, sizeof line, "BKB     B%zu,%d.%02d%02d,0.0000", i, degrees(rng), minutes(rng),
                              minutes(rng)));
        }
        add(std::snprintf(line, sizeof line, "SS      P%zu,1.%03d,KOD%d", i, mm(rng) % 1000, mm(rng) % 20));
        add(std::snprintf(line, sizeof line, "SD      %d.%02d%02d,%d.%02d%02d,%d.%03d", degrees(rng), minutes(rng),
                          minutes(rng), zenith(rng), minutes(rng), minutes(rng), mm(rng) % 500, mm(rng) % 1000));
    }
    return text;
}

} // namespace

M47_SURVEY_GENERATOR(Gts, "GTS7", "big.gt7", makeBigGts);
