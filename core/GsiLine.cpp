#include "core/GsiLine.h"

#include "core/Hesap.h"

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

// The coordinate words in order: 81 or 84, then 82 or 85, then 83 or 86.
constexpr std::array<std::array<std::string_view, 2>, 3> kCoordinateWords{
    {{"81..", "84.."}, {"82..", "85.."}, {"83..", "86.."}}};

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
    for (std::size_t k = 0; k < kCoordinateWords.size(); ++k) {
        if (k > 0)
            word = f.next();
        if (!holds(word, kCoordinateWords[k][0]) && !holds(word, kCoordinateWords[k][1]))
            return;
        out.word[k] = word;
        out.value[k] = f.next();
        out.found = static_cast<int>(k) + 1;
    }
}

// A GSI-16 line as instruments write it: a point number word and three more, each an index part, a
// sign and 16 digits, one space between words and at most one behind the last:
// "*110001+0000000000000001 81..00+0000000075059188 82..00-0000001969952710 83..00+0000000000407746".
// Its fields stand at fixed places. When the line has that form and no byte of an index part
// separates or ends a field, cuts it there, as SignCutter would, and reads its words as readFields
// does; false, with nothing read, for any other line.
bool readStandardGsi16(std::string_view line, GsiFields& out) noexcept
{
    constexpr std::size_t kWords = 4;
    constexpr std::size_t kStep = 24; // where each word's value ends: 24, 48, 72, 96
    if (line.size() != kWords * kStep && !(line.size() == kWords * kStep + 1 && line.back() == ' '))
        return false;
    const auto start = [](std::size_t w) { return w == 0 ? 0 : w * kStep + 1; };
    const auto sign = [](std::size_t w) { return (w + 1) * kStep - 17; };
    for (std::size_t w = 0; w < kWords; ++w) {
        for (std::size_t i = start(w); i < sign(w); ++i)
            if (SignFieldRules::ends(line[i]))
                return false;
        const char* const s = line.data() + sign(w);
        if ((*s != '+' && *s != '-') || !eightDigits(s + 1) || !eightDigits(s + 9) || (w + 1 < kWords && s[17] != ' '))
            return false;
    }
    // The fields: each word's index part, then its value, a "-" in front (a "+" only separates).
    const auto indexPart = [&](std::size_t w) { return line.substr(start(w), sign(w) - start(w)); };
    const auto value = [&](std::size_t w) {
        const std::size_t from = line[sign(w)] == '-' ? sign(w) : sign(w) + 1;
        return line.substr(from, (w + 1) * kStep - from);
    };
    if (!holds(indexPart(0), "*11") || !isFirstCoordinateWord(indexPart(1)))
        return false;
    out.hasName = true;
    out.name = value(0);
    out.found = 0;
    for (std::size_t k = 0; k < kCoordinateWords.size(); ++k) {
        const std::string_view word = indexPart(k + 1);
        if (!holds(word, kCoordinateWords[k][0]) && !holds(word, kCoordinateWords[k][1]))
            break;
        out.word[k] = word;
        out.value[k] = value(k + 1);
        out.found = static_cast<int>(k) + 1;
    }
    return true;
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
    if (!readStandardGsi16(line, out))
        readFields<SignCutter>(line, out);
}

bool nextGsiWord(std::string_view& rest, GsiWord& word) noexcept
{
    if (rest.starts_with('*'))
        rest.remove_prefix(1);
    const std::size_t start = rest.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        rest = {};
        return false;
    }
    rest.remove_prefix(start);
    const std::size_t end = std::min(rest.find(' '), rest.size());
    word = GsiWord{};
    word.text = rest.substr(0, end);
    rest.remove_prefix(end);
    word.index = word.text.substr(0, 2);
    constexpr std::size_t kSign = 6; // index 2, information 4
    if (word.text.size() > kSign + 1 && (word.text[kSign] == '+' || word.text[kSign] == '-')) {
        word.wellFormed = true;
        word.unit = word.text[kSign - 1];
        word.negative = word.text[kSign] == '-';
        word.data = word.text.substr(kSign + 1);
    }
    return true;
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
