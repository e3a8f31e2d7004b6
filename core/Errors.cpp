#include "Errors.h"

namespace core {

FormatError::FormatError(const std::string& text)
    : std::runtime_error(withFullStop(text))
{
}

std::string withFullStop(std::string_view text)
{
    std::string out(text);
    if (!out.empty() && static_cast<unsigned char>(out.back()) > static_cast<unsigned char>('.'))
        out += '.';
    return out;
}

std::string fillMessage(std::string_view pattern, std::initializer_list<std::string_view> args)
{
    std::string out;
    out.reserve(pattern.size() + 64);
    auto arg = args.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const bool placeholder = pattern[i] == '%' && i + 1 < pattern.size()
                                 && (pattern[i + 1] == 's' || pattern[i + 1] == 'd') && arg != args.end();
        if (placeholder) {
            out += *arg++;
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

} // namespace core
