#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// Text helpers every reader and writer shares: cutting fields off a line, filling records with
// spaces, and telling file kinds apart. All text is cp1254 bytes unless a name says UTF-8.
namespace core {

// Space, tab, comma, semicolon and double quote separate fields.
constexpr bool isSeparator(char c) noexcept
{
    return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '"';
}

// Cuts the first field off `line` in place: separators in the line become spaces, leading spaces
// go, then the field and the one space behind it are removed. Gives "0" when nothing is left.
// Lines of any length are cut.
std::string NextField(std::string& line);

// Whether the eight bytes at `p` are all "0" to "9": high nibbles 3, and no low nibble above 9
// (adding 6 carries those into the high nibble, and no carry crosses a byte below 0x40).
inline bool eightDigits(const char* p) noexcept
{
    std::uint64_t v = 0;
    std::memcpy(&v, p, 8);
    constexpr std::uint64_t high = 0xf0f0f0f0f0f0f0f0ULL;
    constexpr std::uint64_t zeros = 0x3030303030303030ULL;
    return (v & high) == zeros && ((v + 0x0606060606060606ULL) & high) == zeros;
}

// Fields cut off a line without copying: each next() gives a view into the line, or "0" once the
// line is used up. `Rules::skipped(c)` tells the bytes that separate fields; a field runs from its
// first byte up to a byte for which `Rules::ends(c)` holds (every separator does), and the one
// separator behind it goes with it. A byte that only ends a field starts the next one. With
// `Rules::kDigitRuns`, runs of digits are passed eight bytes at a time.
template <class Rules>
class BasicFieldCutter
{
public:
    explicit BasicFieldCutter(std::string_view line) noexcept
        : m_rest(line)
    {
    }

    std::string_view next() noexcept
    {
        const char* p = m_rest.data();
        const char* const end = p + m_rest.size();
        while (p != end && Rules::skipped(*p))
            ++p;
        if (p == end) {
            m_rest = {};
            return "0";
        }
        const char* const start = p++; // the first byte is the field's, whatever ends fields
        if constexpr (Rules::kDigitRuns)
            while (end - p >= 8 && eightDigits(p))
                p += 8;
        while (p != end && !Rules::ends(*p))
            ++p;
        const std::string_view field(start, static_cast<std::size_t>(p - start));
        if (p != end && Rules::skipped(*p))
            ++p; // the separator behind the field
        m_rest = std::string_view(p, static_cast<std::size_t>(end - p));
        return field;
    }

    // Drops `count` fields.
    void skip(int count) noexcept
    {
        for (int k = 0; k < count; ++k)
            next();
    }

    // What the next call starts from; may begin with separators.
    std::string_view rest() const noexcept { return m_rest; }

private:
    std::string_view m_rest;
};

// The separators of isSeparator, looked up rather than compared five times.
struct ListFieldRules
{
    static constexpr std::array<bool, 256> kSeparators = [] {
        std::array<bool, 256> table{};
        for (int c = 0; c < 256; ++c)
            table[static_cast<std::size_t>(c)] = isSeparator(static_cast<char>(c));
        return table;
    }();
    static bool skipped(char c) noexcept { return kSeparators[static_cast<unsigned char>(c)]; }
    static bool ends(char c) noexcept { return skipped(c); }
    static constexpr bool kDigitRuns = false; // list fields are short: the check costs more than it saves
};

// The same fields as repeated NextField calls.
using FieldCutter = BasicFieldCutter<ListFieldRules>;

// Copies `n` bytes, at least one word's and at most two words', as two words that may overlap.
template <class Word>
void copyTwoWords(char* out, const char* in, std::size_t n) noexcept
{
    Word head{};
    Word tail{};
    std::memcpy(&head, in, sizeof(Word));
    std::memcpy(&tail, in + n - sizeof(Word), sizeof(Word));
    std::memcpy(out, &head, sizeof(Word));
    std::memcpy(out + n - sizeof(Word), &tail, sizeof(Word));
}

// Copies `text` to `out` and gives the end of the copy: for putting lines together in place. The
// pieces of a line are mostly short; those are copied in two overlapping words instead of a call.
inline char* putText(char* out, std::string_view text) noexcept
{
    const char* const in = text.data();
    const std::size_t n = text.size();
    if (n >= 8 && n <= 16) {
        copyTwoWords<std::uint64_t>(out, in, n);
    } else if (n >= 4 && n < 8) {
        copyTwoWords<std::uint32_t>(out, in, n);
    } else if (n > 0 && n < 4) {
        out[0] = in[0];
        out[n / 2] = in[n / 2];
        out[n - 1] = in[n - 1];
    } else if (n > 16) {
        std::memcpy(out, in, n);
    }
    return out + n;
}

// Writes what `write(char*)` writes in the room of `room` bytes behind `out`'s end.
template <class Write>
void appendWritten(std::string& out, std::size_t room, Write write)
{
    const std::size_t start = out.size();
    out.resize(start + room);
    const char* const end = write(out.data() + start);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

// Whether `text` holds `part`, by a plain loop: for the short fields and lines of a list, where the
// library search costs more in its calls than in its comparisons.
constexpr bool holds(std::string_view text, std::string_view part) noexcept
{
    if (part.empty())
        return true;
    if (part.size() > text.size())
        return false;
    const std::size_t last = text.size() - part.size();
    for (std::size_t i = 0; i <= last; ++i) {
        if (text[i] != part[0])
            continue;
        std::size_t k = 1;
        while (k < part.size() && text[i + k] == part[k])
            ++k;
        if (k == part.size())
            return true;
    }
    return false;
}

// The text followed by spaces up to `width` characters; a longer text is never cut.
std::string PadRight(std::string_view text, std::size_t width);
void padRightInPlace(std::string& text, std::size_t width);

// The number of the kind a path names by its name alone (its place in inputKinds(), from 1): 1 ".M47",
// 2 ".NCN", 3 ".XYZ", 4 ".NKT", 5 ".GSI", 6 ".RAW", the later kinds by their places, 0 anything else. Only
// ASCII letters are compared without case. The path is UTF-8.
int FileKind(std::string_view utf8Path);

// Upper-cases a to z only, whatever the locale.
std::string asciiUpper(std::string_view text);

} // namespace core
