/*
 * Tests point names and codes against a rule and builds replacement names for those that break it.
 * Replacement runs in two passes: the first collects the offending names or throws at the first
 * one, the second builds new names one by one against a shared set of names in use. A new name is
 * first cleaned byte by byte, then cut to its end, then numbered until it is unique.
 */
#include "core/PointNames.h"

#include "base/Codepage.h"
#include "base/Errors.h"
#include "core/ExportTexts.h"

#include <unordered_set>

namespace core {
namespace {

bool isControl(unsigned char c) noexcept
{
    return c < 0x20 || c == 0x7F;
}

bool allows(const TextRule& rule, char c) noexcept
{
    // Plain char may be signed, so a Turkish letter's byte could compare as negative and pass for
    // a control character.
    const auto u = static_cast<unsigned char>(c);
    if (isControl(u) || rule.forbidden.find(c) != std::string_view::npos)
        return false;
    return !rule.asciiOnly || (u > 0x20 && u < 0x7F);
}

std::string dropLeadingZeros(std::string text)
{
    const std::size_t first = text.find_first_not_of('0');
    // "000" and an empty text both become "0", so the result is never empty.
    if (first == std::string::npos)
        return "0";
    return text.erase(0, first);
}

// The last `length` bytes of `text` (all of them for length 0), without the zeros the rule drops.
std::string lastBytes(std::string_view text, std::size_t length, const TextRule& rule)
{
    if (length != 0 && text.size() > length)
        text.remove_prefix(text.size() - length);
    std::string out(text);
    // The cut can expose new zeros: "1200034" cut to 5 bytes is "00034" and ends as "34".
    return rule.noLeadingZero ? dropLeadingZeros(std::move(out)) : out;
}

// `name` with the bytes the rule forbids made "_", and without the leading zeros it forbids.
std::string cleaned(std::string_view name, const TextRule& rule)
{
    std::string out;
    for (const char c : name)
        out += allows(rule, c) ? c : '_';
    return rule.noLeadingZero ? dropLeadingZeros(std::move(out)) : out;
}

std::string newName(std::string_view name, const TextRule& rule, const std::unordered_set<std::string>& taken)
{
    const std::string clean = cleaned(name, rule);
    std::string candidate = lastBytes(clean, rule.maxLength, rule);
    for (std::size_t n = 1; taken.contains(candidate); ++n) {
        const std::string prefix = std::to_string(n) + '_';
        std::string_view end = clean;
        if (rule.maxLength != 0) {
            const std::size_t room = rule.maxLength > prefix.size() ? rule.maxLength - prefix.size() : 0;
            if (end.size() > room)
                end.remove_prefix(end.size() - room);
        }
        // With maxLength 8, "123456789" gives "23456789", then "1_456789", then "2_456789". The
        // end needs no zeros dropped here, as the number in front starts with 1 to 9.
        candidate = prefix + std::string(end);
    }
    return candidate;
}

} // namespace

bool keepsTo(std::string_view text, const TextRule& rule) noexcept
{
    if (rule.maxLength != 0 && text.size() > rule.maxLength)
        return false;
    // A lone "0" passes; "" and "007" do not.
    if (rule.noLeadingZero && (text.empty() || (text.size() > 1 && text.front() == '0')))
        return false;
    for (const char c : text)
        if (!allows(rule, c))
            return false;
    return true;
}

std::vector<RenamedPoint> fitPointNames(const std::vector<Point>& points, const TextRule& rule, std::string_view kind,
                                        bool shorten)
{
    std::vector<RenamedPoint> renamed;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (keepsTo(points[i].name, rule))
            continue;
        if (!shorten)
            throw FormatError(fillMessage(msg::NameDoesNotFit, {cp1254ToUtf8(points[i].name), kind, rule.allowed}));
        renamed.push_back({i, points[i].name, {}});
    }
    if (renamed.empty())
        return renamed;
    std::unordered_set<std::string> taken;
    // Names that stay are all entered before any new one is made, so a new name cannot collide
    // with a point further down the list.
    for (const Point& p : points)
        if (keepsTo(p.name, rule))
            taken.insert(p.name);
    for (RenamedPoint& r : renamed) {
        r.newName = newName(r.oldName, rule, taken);
        // Two points sharing one bad name thus get different new ones.
        taken.insert(r.newName);
    }
    return renamed;
}

std::string renamedTable(const std::vector<RenamedPoint>& renamed)
{
    // Only the heading needs converting; the names are cp1254 already.
    std::string out = utf8ToCp1254(msg::RenamedHeading) + "\r\n";
    for (const RenamedPoint& r : renamed)
        out += r.oldName + '\t' + r.newName + "\r\n";
    return out;
}

} // namespace core
