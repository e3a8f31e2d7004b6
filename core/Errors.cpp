#include "Errors.h"

#include <cerrno>
#include <utility>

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

std::string reasonText(std::error_code error)
{
    // clang-format off
    static const std::pair<std::errc, std::string_view> known[] = {
        {std::errc::no_space_on_device,      msg::DiskFull},
        {std::errc::file_too_large,          msg::TooLarge},
        {std::errc::permission_denied,       msg::NoPermission},
        {std::errc::operation_not_permitted, msg::NoPermission},
        {std::errc::read_only_file_system,   msg::ReadOnly},
        {std::errc::filename_too_long,       msg::NameTooLong},
        {std::errc::is_a_directory,          msg::IsFolder},
        {std::errc::no_such_file_or_directory, msg::NotFound},
        {std::errc::not_a_directory,         msg::NotAFolder},
        {std::errc::too_many_symbolic_link_levels, msg::LinkLoop},
        {std::errc::not_enough_memory,       msg::OutOfMemory},
    };
    // clang-format on
    for (const auto& [code, text] : known)
        if (error == code)
            return std::string(text);
#ifdef EDQUOT
    if (error.default_error_condition() == std::error_condition(EDQUOT, std::generic_category()))
        return std::string(msg::DiskFull);
#endif
    return error.message();
}

std::string reasonText(int posixError)
{
    return reasonText(std::error_code(posixError, std::generic_category()));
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
