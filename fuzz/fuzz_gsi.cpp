// Fuzz target: any bytes as one GSI line, already split at its signs. The search for the point's
// words must find what cutting the fields one by one with NextField finds, in time linear in the
// line (libFuzzer's -timeout catches a search that is not). The bytes read as a line not yet split
// must give what their split form gives.

#include "core/GsiLine.h"
#include "core/Hesap.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

bool contains(const std::string& text, std::string_view part)
{
    return text.find(part) != std::string::npos;
}

// The words taken the plain way: each field cut off a copy of the line with NextField, until a
// first coordinate word or the end of the line.
struct Expected
{
    bool hasName = false;
    std::string name;
    int found = 0;
    std::string word[3];
    std::string value[3];
};

Expected cutOneByOne(std::string line)
{
    Expected out;
    const std::string first = core::NextField(line);
    if (contains(first, "*11") || first.rfind("11", 0) == 0) {
        out.hasName = true;
        out.name = core::NextField(line);
    }
    const auto isFirstWord = [](const std::string& s) {
        const std::size_t from = s.rfind('*', 0) == 0 ? 1 : 0;
        return s.compare(from, 4, "81..") == 0 || s.compare(from, 4, "84..") == 0;
    };
    std::string word = core::NextField(line);
    while (!isFirstWord(word)) {
        if (line.find_first_not_of(' ') == std::string::npos)
            return out;
        word = core::NextField(line);
    }
    const char* words[3][2] = {{"81..", "84.."}, {"82..", "85.."}, {"83..", "86.."}};
    for (int k = 0; k < 3; ++k) {
        if (k > 0)
            word = core::NextField(line);
        if (!contains(word, words[k][0]) && !contains(word, words[k][1]))
            return out;
        out.word[k] = word;
        out.value[k] = core::NextField(line);
        out.found = k + 1;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string line(reinterpret_cast<const char*>(data), size);
    const core::GsiFields got = core::readGsiFields(line);
    const Expected want = cutOneByOne(line);
    check(got.hasName == want.hasName);
    check(!got.hasName || got.name == want.name);
    check(got.found == want.found);
    for (int k = 0; k < got.found; ++k) {
        const auto i = static_cast<std::size_t>(k);
        check(got.word[i] == want.word[k] && got.value[i] == want.value[k]);
    }

    // The same bytes as a line not yet split at its signs: reading it as it stands must find what
    // reading its split form finds.
    std::string split;
    const core::GsiFields splitFields = core::readGsiFields(core::splitAtSigns(line, split));
    core::GsiFields raw;
    core::readRawGsiFields(line, raw);
    check(raw.hasName == splitFields.hasName && (!raw.hasName || raw.name == splitFields.name));
    check(raw.found == splitFields.found);
    for (std::size_t k = 0; k < static_cast<std::size_t>(raw.found); ++k)
        check(raw.word[k] == splitFields.word[k] && raw.value[k] == splitFields.value[k]);
    return 0;
}
