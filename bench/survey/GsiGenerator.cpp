// A big GSI-16 file of observations: a stored backsight, then a set-up every 50 blocks, each
// oriented on the point before it and followed by its detail points (CR LF).
#include "bench/survey/Generators.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

constexpr std::size_t kPerStation = 50;

// A GSI-16 word: the index and information, the sign, 16 digits.
void addWord(std::string& out, const char* indexAndInfo, long long value)
{
    char word[32];
    std::snprintf(word, sizeof word, "%s%c%016lld ", indexAndInfo, value < 0 ? '-' : '+', value < 0 ? -value : value);
    out += word;
}

void addName(std::string& out, std::size_t block, std::size_t point)
{
    char word[32];
    std::snprintf(word, sizeof word, "*11%04zu+%016zu ", block % 10000, point);
    out += word;
}

void endLine(std::string& out)
{
    out.back() = '\r';
    out += '\n';
}

std::string makeBigGsi(std::size_t observations)
{
    std::string out;
    out.reserve((observations + observations / kPerStation + 2) * 130);
    std::uint32_t seed = 12345;
    const auto next = [&seed](std::uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<long long>((seed >> 8) % range);
    };
    // The first backsight, 100 m north of the first station.
    addName(out, 0, 1);
    addWord(out, "81..10", 500000000);
    addWord(out, "82..10", 4100100000);
    addWord(out, "83..10", 100000);
    endLine(out);
    std::size_t block = 1;
    for (std::size_t done = 0, station = 0; done < observations; ++station) {
        const std::size_t stationPoint = 1000000 + station;
        addName(out, block++, stationPoint);
        addWord(out, "84..10", 500000000);
        addWord(out, "85..10", 4100000000 + static_cast<long long>(station) * 10);
        addWord(out, "86..10", 100000);
        addWord(out, "88..10", 1500);
        endLine(out);
        for (std::size_t k = 0; k < kPerStation && done < observations; ++k, ++done) {
            // The first block of each set-up is its backsight: the previous point, then details.
            addName(out, block++, k == 0 ? (station == 0 ? 1 : stationPoint - 1) : 2000000 + done);
            addWord(out, "21.102", next(40000000));
            addWord(out, "22.102", 9000000 + next(2000000));
            addWord(out, "31..00", 1000 + next(300000));
            addWord(out, "87..10", 1500 + next(500));
            addWord(out, "71....", next(100));
            endLine(out);
        }
    }
    return out;
}

} // namespace

M47_SURVEY_GENERATOR(Gsi, "GSIO", "big-observations.gsi", makeBigGsi);
