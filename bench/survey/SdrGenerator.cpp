// A big Sokkia SDR33 file: gon and metres, a station every 200 observations oriented by the
// azimuth to the previous station, a target height record now and then, a stored point and a
// feature code note every 50 observations; names and codes with Turkish letters in cp1254.
#include "bench/survey/Generators.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <initializer_list>
#include <string>

namespace {

constexpr std::size_t kPerStation = 200;

void appendField(std::string& out, const std::string& text, bool right)
{
    const std::size_t pad = text.size() < 16 ? 16 - text.size() : 0;
    if (right)
        out.append(pad, ' ');
    out += text;
    if (!right)
        out.append(pad, ' ');
}

std::string number(double value, int decimals)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

void appendRecord(std::string& out, const char* kind, std::initializer_list<std::string> names,
                  std::initializer_list<std::string> values, const std::string& code = "")
{
    out += kind;
    for (const std::string& n : names)
        appendField(out, n, true);
    for (const std::string& v : values)
        appendField(out, v, false);
    out += code;
    out += "\r\n";
}

std::string makeBigSdr(std::size_t observations)
{
    std::string out;
    out.reserve(observations * 96 + 256);
    out += "00NMSDR33V04-01     000017-DEC-26 10:30 213111\r\n";
    out += "10NM";
    appendField(out, "B\xDCY\xDCK \xDD\xDE", false);
    out += "221111\r\n";
    std::string station;
    for (std::size_t i = 0; i < observations; ++i) {
        const auto k = static_cast<double>(i);
        if (i % kPerStation == 0) {
            const std::string previous = station;
            const double s = static_cast<double>(i / kPerStation);
            station = "S" + std::to_string(i / kPerStation);
            appendRecord(
                out, "02KI", {station},
                {number(4500000.0 + s * 80.0, 3), number(500000.0 + s * 60.0, 3), number(100.0 + s * 0.5, 3), "1.550"},
                "\xDDSTASYON");
            if (!previous.empty())
                appendRecord(out, "07KI", {station, previous}, {"240.9666", "0.0000"});
            else
                appendRecord(out, "07KI", {station, "KUZEY"}, {"0.0000", "0.0000"});
        }
        if (i % 20 == 0)
            appendRecord(out, "03NM", {}, {number(1.3 + static_cast<double>(i % 7) * 0.1, 3)});
        const std::string name = "N" + std::to_string(i);
        appendRecord(out, "09F1", {station, name},
                     {number(5.0 + static_cast<double>(i % 300), 3), number(95.0 + static_cast<double>(i % 10), 4),
                      number(std::fmod(k * 1.37, 400.0), 4)},
                     i % 50 == 0 ? "" : "\xC7\x45\xDEME");
        if (i % 50 == 0) {
            out += "13FCA\xD0"
                   "A\xC7\r\n";
            appendRecord(out, "08KI", {"K" + name}, {number(4500000.0 + k, 3), number(500000.0 + k, 3), "99.000"},
                         "S\xDDNIR");
        }
    }
    return out;
}

} // namespace

M47_SURVEY_GENERATOR(Sdr, "SDR", "big.sdr", makeBigSdr);
