#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

// The one failure type of the core. Its what() is the UTF-8 text the user sees, already ending the way
// the error box shows it (see withFullStop).
namespace core {

class FormatError : public std::runtime_error
{
public:
    explicit FormatError(const std::string& text);
};

// The error box appends a full stop when the text's last character sorts above '.'; applying it twice
// changes nothing.
std::string withFullStop(std::string_view text);

// Texts of the core's failures, '%s' style placeholders filled by the helpers below.
namespace msg {
inline constexpr std::string_view NotAFloat = "'%s' is not a valid floating point value";
inline constexpr std::string_view NotAnInteger = "'%s' is not a valid integer value";
inline constexpr std::string_view CannotOpen = "Cannot open file \"%s\". %s";
inline constexpr std::string_view ListIndex = "List index out of bounds (%d)";
inline constexpr std::string_view Unsupported = "Desteklenmeyen format";
inline constexpr std::string_view CannotWrite = "\"%s\" dosyası yazılamadı. %s";
inline constexpr std::string_view CannotBackup = "\"%s\" dosyasının yedeği alınamadı. %s";
} // namespace msg

// Replaces the placeholders (%s or %d) of a message, in order, with the given texts.
std::string fillMessage(std::string_view pattern, std::initializer_list<std::string_view> args);

} // namespace core
