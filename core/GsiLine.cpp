#include "GsiLine.h"

#include "Hesap.h"

#include <algorithm>
#include <array>

namespace core {
namespace {

// Only a word index counts, not a value that happens to hold the text: the field starts with "81.."
// or "84..", after a leading "*" if any.
bool isFirstCoordinateWord(std::string_view field)
{
    if (field.starts_with('*'))
        field.remove_prefix(1);
    return field.starts_with("81..") || field.starts_with("84..");
}

// Where the last "81.." or "84.." of the line starts; npos when it has neither.
std::size_t lastFirstCoordinateWord(std::string_view line)
{
    const std::size_t a = line.rfind("81..");
    const std::size_t b = line.rfind("84..");
    if (a == std::string_view::npos)
        return b;
    if (b == std::string_view::npos)
        return a;
    return std::max(a, b);
}

// False when no field still to come can be a first coordinate word: `rest`, a suffix of `line`,
// starts behind the last "81.." or "84.." of the line.
bool restHoldsFirstWord(std::string_view line, std::string_view rest, std::size_t last)
{
    if (rest.empty() || last == std::string_view::npos)
        return false;
    return static_cast<std::size_t>(rest.data() - line.data()) <= last;
}

// The fields of a GSI line as splitAtSigns would leave it, read without the copy: "+" and quotes
// separate as spaces do, and a "-" ends the field in front of it and starts one of its own.
struct SignFieldRules
{
    static constexpr std::array<bool, 256> table(bool minusEnds)
    {
        std::array<bool, 256> t{};
        for (int c = 0; c < 256; ++c)
            t[static_cast<std::size_t>(c)] = isSeparator(static_cast<char>(c)) || c == '+' || (minusEnds && c == '-');
        return t;
    }
    static bool skipped(char c) noexcept
    {
        static constexpr std::array<bool, 256> kSkipped = table(false);
        return kSkipped[static_cast<unsigned char>(c)];
    }
    static bool ends(char c) noexcept
    {
        static constexpr std::array<bool, 256> kEnds = table(true);
        return kEnds[static_cast<unsigned char>(c)];
    }
    static constexpr bool kDigitRuns = true; // values and point numbers are runs of 16 digits
};

using SignCutter = BasicFieldCutter<SignFieldRules>;

// The words of a line, the line cut by `Cutter`.
template <class Cutter>
void readFields(std::string_view line, GsiFields& out) noexcept
{
    out.hasName = false;
    out.found = 0;
    Cutter f(line);
    const std::string_view first = f.next();
    // GSI-16 lines start with "*11", GSI-8 lines with "11".
    if (holds(first, "*11") || first.starts_with("11")) {
        out.hasName = true;
        out.name = f.next();
    }

    // The first coordinate word may stand behind any other words, whatever fields they split into.
    // Most lines have it next; the line is searched for where it could be only when they do not.
    std::string_view word = f.next();
    if (!isFirstCoordinateWord(word)) {
        const std::size_t last = lastFirstCoordinateWord(line);
        do {
            if (!restHoldsFirstWord(line, f.rest(), last))
                return;
            word = f.next();
        } while (!isFirstCoordinateWord(word));
    }
    static constexpr std::array<std::array<std::string_view, 2>, 3> kWords{
        {{"81..", "84.."}, {"82..", "85.."}, {"83..", "86.."}}};
    for (std::size_t k = 0; k < kWords.size(); ++k) {
        if (k > 0)
            word = f.next();
        if (!holds(word, kWords[k][0]) && !holds(word, kWords[k][1]))
            return;
        out.word[k] = word;
        out.value[k] = f.next();
        out.found = static_cast<int>(k) + 1;
    }
}

} // namespace

GsiFields readGsiFields(std::string_view line) noexcept
{
    GsiFields out;
    readFields<FieldCutter>(line, out);
    return out;
}

void readRawGsiFields(std::string_view line, GsiFields& out) noexcept
{
    readFields<SignCutter>(line, out);
}

std::string_view splitAtSigns(std::string_view line, std::string& out)
{
    out.clear();
    for (const char c : line) {
        if (c == '-')
            out += ' ';
        out += c == '"' || c == '+' ? ' ' : c;
    }
    return out;
}

} // namespace core
