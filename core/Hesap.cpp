#include "core/Hesap.h"

#include "base/Codepage.h"
#include "core/FileKinds.h"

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

std::string PadRight(std::string_view text, std::size_t width)
{
    std::string out(text);
    padRightInPlace(out, width);
    return out;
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
    const auto kinds = inputKinds();
    const InputKind* kind = recognise(kinds, {nameEndOf(utf8Path), {}});
    return kind ? static_cast<int>(kind - kinds.data()) + 1 : 0;
}

} // namespace core
