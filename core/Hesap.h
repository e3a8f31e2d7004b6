#pragma once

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

// The same fields as repeated NextField calls, without copying: each next() gives a view into the
// line (or "0" once the line is used up).
class FieldCutter
{
public:
    explicit FieldCutter(std::string_view line) noexcept
        : m_rest(line)
    {
    }

    std::string_view next() noexcept;

    // Drops `count` fields.
    void skip(int count) noexcept;

    // What the next call starts from; may begin with separators.
    std::string_view rest() const noexcept { return m_rest; }

private:
    std::string_view m_rest;
};

// The text followed by spaces up to `width` characters; a longer text is never cut.
std::string PadRight(std::string_view text, std::size_t width);
void padRightInPlace(std::string& text, std::size_t width);

// The kind of file a path names by its extension: 1 ".M47", 2 ".NCN", 3 ".XYZ", 4 ".NKT", 5 ".GSI",
// 0 anything else. Only ASCII letters are compared without case. The path is UTF-8.
int FileKind(std::string_view utf8Path);

// "M47", "NCN", "XYZ", "NKT" or "GSI" for the kinds 1 to 5; empty for 0.
std::string_view sourceTypeOfKind(int kind) noexcept;

// Upper-cases a to z only, whatever the locale.
std::string asciiUpper(std::string_view text);

} // namespace core
