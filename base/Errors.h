#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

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
// Inputs of one m47conv run that would write over each other: the refused input first.
inline constexpr std::string_view OutputIsInput = "\"%s\" çevrilmedi: çıktısı \"%s\" bu çalıştırmanın bir girdisi";
inline constexpr std::string_view SharedOutput = "\"%s\" çevrilmedi: çıktısı \"%s\", \"%s\" dosyasının da çıktısı";
// The system's reasons, in Turkish where the case is known.
inline constexpr std::string_view DiskFull = "Diskte yer kalmadı";
inline constexpr std::string_view TooLarge = "Dosya izin verilen boyutu aşıyor";
inline constexpr std::string_view NoPermission = "Erişim izni yok";
inline constexpr std::string_view ReadOnly = "Disk salt okunur";
inline constexpr std::string_view NameTooLong = "Dosya adı çok uzun";
inline constexpr std::string_view IsFolder = "Bu ad bir klasörün";
inline constexpr std::string_view NotFound = "Dosya ya da klasör yok";
inline constexpr std::string_view NotAFolder = "Yoldaki bir ad klasör değil";
inline constexpr std::string_view NotAFile = "Bu ad bir dosyanın değil (boru ya da aygıt)";
inline constexpr std::string_view InUse = "Dosya başka bir programda açık; o programda kapatıp yeniden deneyin";
inline constexpr std::string_view Busy = "Dosyayı şu an başka bir işlem yazıyor";
inline constexpr std::string_view LinkLoop = "Yoldaki bağlantılar bir döngü oluşturuyor";
inline constexpr std::string_view OutOfMemory = "Bellek yetmedi";
inline constexpr std::string_view InputOutput = "Diskten okunamadı ya da diske yazılamadı (giriş/çıkış hatası)";
} // namespace msg

// The reason a file operation failed, for the user: Turkish for the cases above, the system's own
// text otherwise. Takes POSIX codes (generic category) and, on Windows, the system's error codes
// (system category).
std::string reasonText(std::error_code error);
std::string reasonText(int posixError);
// The same for a failure on `path`: a "not found" where a name on the way to it is a file says so,
// as POSIX systems do themselves and Windows does not.
std::string reasonText(std::error_code error, const std::filesystem::path& path);

// Replaces the placeholders (%s or %d) of a message, in order, with the given texts.
std::string fillMessage(std::string_view pattern, std::initializer_list<std::string_view> args);

} // namespace core
