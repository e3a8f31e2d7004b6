/*
 * Turns error codes into the sentences the user reads. A code for a path first goes through the
 * check for a file standing where a folder should be, then to the general reasonText, which tries
 * the Windows codes, the portable conditions and at last the system's own message. fillMessage
 * puts such a reason into a pattern, and FormatError closes the result with a full stop where one
 * is due.
 */
#include "base/Errors.h"

#include <cerrno>
#include <utility>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace core {

FormatError::FormatError(const std::string& text)
    : std::runtime_error(withFullStop(text))
{
}

std::string withFullStop(std::string_view text)
{
    std::string out(text);
    // The comparison is unsigned so that a text ending in a Turkish letter, whose last UTF-8 byte
    // is above 0x7F, gets its stop. A closing quote or bracket sorts below '.' and gets none.
    if (!out.empty() && static_cast<unsigned char>(out.back()) > static_cast<unsigned char>('.'))
        out += '.';
    return out;
}

#ifdef _WIN32
namespace {

// Windows reports file failures with its own codes, which the C++ library does not map to the POSIX
// conditions; a file open in another program has no POSIX name at all.
std::string_view windowsReason(int code)
{
    // An empty result means the code is not listed, and the caller goes on to the portable
    // conditions.
    switch (code) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
        return msg::InUse;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return msg::DiskFull;
    case ERROR_ACCESS_DENIED:
        return msg::NoPermission;
    case ERROR_WRITE_PROTECT:
        return msg::ReadOnly;
    case ERROR_FILENAME_EXCED_RANGE:
        return msg::NameTooLong;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return msg::NotFound;
    case ERROR_DIRECTORY:
        return msg::NotAFolder;
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_IO_DEVICE:
        return msg::InputOutput;
    default:
        return {};
    }
}

} // namespace
#endif

std::string reasonText(std::error_code error)
{
#ifdef _WIN32
    // The category is checked first because the same number means different things as a Windows
    // code and as an errno value.
    if (error.category() == std::system_category()) {
        if (const std::string_view text = windowsReason(error.value()); !text.empty())
            return std::string(text);
    }
#endif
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
        {std::errc::io_error,                msg::InputOutput},
    };
    // clang-format on
    for (const auto& [code, text] : known)
        if (error == code)
            return std::string(text);
#ifdef EDQUOT
    // std::errc has no name for an exceeded disk quota, so it is compared by its errno number.
    if (error.default_error_condition() == std::error_condition(EDQUOT, std::generic_category()))
        return std::string(msg::DiskFull);
#endif
    return error.message();
}

std::string reasonText(int posixError)
{
    return reasonText(std::error_code(posixError, std::generic_category()));
}

std::string reasonText(std::error_code error, const std::filesystem::path& path)
{
    namespace fs = std::filesystem;
    bool notFound = error == std::errc::no_such_file_or_directory;
#ifdef _WIN32
    notFound = notFound || (error.category() == std::system_category() && error.value() == ERROR_PATH_NOT_FOUND);
#endif
    if (notFound) {
        // Climbs from the parent towards the root: for /a/b/c where b is a file, the first look at
        // /a/b finds it. The walk stops at a root or an empty path, as neither has a relative
        // part; a root is its own parent and would loop for ever. A folder that cannot be examined
        // does not count as a file.
        for (fs::path folder = path.parent_path(); folder.has_relative_path(); folder = folder.parent_path()) {
            std::error_code ec;
            if (fs::is_regular_file(fs::status(folder, ec)))
                return std::string(msg::NotAFolder);
        }
    }
    return reasonText(error);
}

// Inserted texts are not scanned again, so a file name that contains "%s" stays as it is.
// Placeholders beyond the last argument stay in the text, and surplus arguments are dropped.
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
