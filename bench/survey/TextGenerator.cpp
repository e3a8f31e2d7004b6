// A big delimited text point file: `observations` points in the default column order, semicolons
// and decimal commas, under a line of column titles.
#include "bench/survey/Generators.h"

#include <cstdio>
#include <string>

namespace {

std::string makeBigText(std::size_t observations)
{
    std::string text = "Ad;Y;X;Z;Kod\r\n";
    text.reserve(observations * 48);
    char line[96];
    for (std::size_t i = 0; i < observations; ++i) {
        const unsigned long n = static_cast<unsigned long>(i);
        const int size
            = std::snprintf(line, sizeof line, "P%lu;%lu,%03lu;%lu,%03lu;%lu,%02lu;K%lu\r\n", n, 500000 + n % 100000,
                            n % 1000, 4500000 + n / 7 % 100000, (n * 7) % 1000, 100 + n % 50, n % 100, n % 9);
        text.append(line, static_cast<std::size_t>(size));
    }
    return text;
}

} // namespace

M47_SURVEY_GENERATOR(Text, "TXT", "big.txt", makeBigText);
