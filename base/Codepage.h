#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Code page 1254 (Windows Turkish) <-> UTF-8. List lines and list files are cp1254 bytes; the
// windows, messages and file names are Unicode.
namespace core {

// Every cp1254 byte has a Unicode character; the five unassigned bytes map to the C1 controls of
// the same number, as Windows does, so decoding and encoding again gives the same bytes.
std::string cp1254ToUtf8(std::string_view bytes);

// Characters that cp1254 cannot hold become '?'. Invalid UTF-8 sequences become '?' as well.
std::string utf8ToCp1254(std::string_view utf8);

// The Unicode code point of one cp1254 byte.
char32_t cp1254ToUnicode(unsigned char byte);

// The cp1254 byte of a code point, or '?' when the code page has none.
char unicodeToCp1254(char32_t codePoint);

// A path as UTF-8 text, for messages.
std::string pathToUtf8(const std::filesystem::path& path);
std::filesystem::path pathFromUtf8(std::string_view utf8);

} // namespace core
