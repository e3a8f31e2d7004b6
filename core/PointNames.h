#pragma once

#include "core/CoordFormat.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// What a file kind allows in a point name or code, and names made to fit it.
namespace core {

struct TextRule
{
    std::size_t maxLength = 0; // bytes; 0 for any length
    bool asciiOnly = false; // "!" to "~" only: no space, no Turkish letter
    std::string_view forbidden; // further bytes the kind cannot hold
    // GSI pads names with zeros in front, so "007" reads back as "7", and an empty name as "0".
    bool noLeadingZero = false;
    std::string_view allowed; // the rule in words (UTF-8), for messages
};

// Whether `text` (cp1254) keeps to `rule`. Control characters never do.
bool keepsTo(std::string_view text, const TextRule& rule) noexcept;

// A point whose name was made to fit: its place in the list and both names (cp1254).
struct RenamedPoint
{
    std::size_t index = 0;
    std::string oldName;
    std::string newName;
};

// The names of `points` that break `rule`. Without `shorten`, the first such name throws FormatError
// (msg::NameDoesNotFit) naming it, `kind` and the rule. With it, each such name gets a new one that
// keeps to the rule and differs from every other name of the list: the bytes the rule forbids become
// "_", leading zeros go where the rule wants that, the last `maxLength` bytes stay (point numbers
// differ at their end); one already taken gets "N_" in front of a shorter end, N from 1 on. The
// names that keep to the rule stay as they are. Gives the renamed points in list order.
std::vector<RenamedPoint> fitPointNames(const std::vector<Point>& points, const TextRule& rule, std::string_view kind,
                                        bool shorten);

// The table of old and new names written beside the file: a heading, then one "old<TAB>new" line per
// renamed point; CR LF, cp1254.
std::string renamedTable(const std::vector<RenamedPoint>& renamed);

} // namespace core
