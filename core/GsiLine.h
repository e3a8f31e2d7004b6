#pragma once

#include <array>
#include <string>
#include <string_view>

// The words of one GSI line that give a point. The line is read as split at its signs: every "-"
// has a space in front of it and every "+" is a space, so that a word such as 81..00+0000123 falls
// into the fields "81..00" and "0000123".
namespace core {

struct GsiFields
{
    bool hasName = false; // the first field is a point number word ("*11", or "11" at its start)
    std::string_view name; // the field after it, as it stands
    // The coordinate words found in order (81 or 84, then 82 or 85, then 83 or 86) with their values;
    // `found` counts them, and only the first `found` entries are set.
    int found = 0;
    std::array<std::string_view, 3> word{};
    std::array<std::string_view, 3> value{};
};

// Cuts the fields of `line`, already split at its signs, as FieldCutter does. The first coordinate word is a field that
// starts with "81.." or "84.." (after a leading "*" if any); it may stand behind any number of other fields, and
// finding it costs time linear in the line's length. The two words after it count when they contain "82.." or "85..",
// then "83.." or "86..".
GsiFields readGsiFields(std::string_view line) noexcept;

// The fields readGsiFields finds in splitAtSigns(line), found in the line as it stands (the views
// look into `line`). Entries of `out` past `found` are left as they were, so that a reader can keep
// one GsiFields for all its lines.
void readRawGsiFields(std::string_view line, GsiFields& out) noexcept;

// One word of a GSI block, as the instrument writes it: two characters of word index, four of
// information (the last of them names the unit), the sign and the data, 8 characters in GSI-8 and 16
// in GSI-16: "21.102+17920860" is the Hz circle reading 179.20860 gon.
struct GsiWord
{
    std::string_view text; // the word as it stands
    bool wellFormed = false; // long enough for index, information, sign and at least one data character
    std::string_view index; // "21"; the first two characters also of a word that is not well formed
    char unit = '\0'; // the last character of the information
    bool negative = false;
    std::string_view data;
};

// Cuts the next word from `rest`, the rest of a block (words stand between blanks; a GSI-16 block's
// leading "*" is not part of its first word), and moves `rest` past it. False when no word is left.
bool nextGsiWord(std::string_view& rest, GsiWord& word) noexcept;

// The line with quotes and each "+" turned into a space and a space put before each "-", written
// into `out`; gives the view of it. readRawGsiFields reads lines without this copy.
std::string_view splitAtSigns(std::string_view line, std::string& out);

} // namespace core
