#include "core/Hesap.h"

#include "base/Codepage.h"

#include <array>

namespace core {

std::string NextField(std::string& line)
{
    for (char& c : line)
        if (isSeparator(c))
            c = ' ';
    const auto start = line.find_first_not_of(' ');
    if (start == std::string::npos) {
        line.clear();
        return "0";
    }
    line.erase(0, start);
    const auto space = line.find(' ');
    if (space == std::string::npos) {
        std::string field;
        field.swap(line);
        return field;
    }
    std::string field = line.substr(0, space);
    line.erase(0, space + 1);
    return field;
}

void padRightInPlace(std::string& text, std::size_t width)
{
    if (text.size() < width)
        text.append(width - text.size(), ' ');
}

std::string asciiUpper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

int FileKind(std::string_view utf8Path)
{
    // The last four characters, counted in code points, not bytes.
    std::size_t start = utf8Path.size();
    for (int chars = 0; chars < 4 && start > 0;) {
        --start;
        if ((static_cast<unsigned char>(utf8Path[start]) & 0xC0) != 0x80)
            ++chars;
    }
    const std::string ext = asciiUpper(utf8ToCp1254(utf8Path.substr(start)));
    static constexpr std::array<std::string_view, 5> kExtensions = {".M47", ".NCN", ".XYZ", ".NKT", ".GSI"};
    for (std::size_t k = 0; k < kExtensions.size(); ++k)
        if (ext == kExtensions[k])
            return static_cast<int>(k) + 1;
    return 0;
}

std::string_view sourceTypeOfKind(int kind) noexcept
{
    static constexpr std::array<std::string_view, 6> kTypes = {"", "M47", "NCN", "XYZ", "NKT", "GSI"};
    return kind >= 0 && kind <= 5 ? kTypes[static_cast<std::size_t>(kind)] : std::string_view{};
}

} // namespace core
