/*
 * Converts text between cp1254 bytes and UTF-8, one code point at a time. Going to UTF-8,
 * cp1254ToUnicode looks up each upper byte and appendUtf8 writes it out; going back, decodeUtf8
 * reads a sequence and unicodeToCp1254 searches for its byte. The search table is filled from
 * cp1254ToUnicode itself, so a change to the mapping reaches both directions. The two path helpers
 * only change the string type around UTF-8 bytes.
 */
#include "base/Codepage.h"

#include <array>
#include <cstdint>

namespace core {
namespace {

// clang-format off
// Bytes 0x80..0x9F; the rest of the upper half is Latin-1 except the six Turkish letters below.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x008E, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x009E, 0x0178,
};
// clang-format on

void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        // Ğ, U+011E, becomes 0xC0 | 4 = 0xC4 and then 0x80 | 0x1E = 0x9E.
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 sequence at s[i]; advances i. Gives U+FFFD for a malformed sequence.
char32_t decodeUtf8(std::string_view s, std::size_t& i)
{
    // Read as unsigned: where char is signed, a lead byte of 0x80 or more would be negative and
    // pass the ASCII test below.
    const auto lead = static_cast<unsigned char>(s[i++]);
    if (lead < 0x80)
        return lead;
    int extra = 0;
    char32_t cp = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07u;
    } else {
        return 0xFFFD;
    }
    for (int k = 0; k < extra; ++k) {
        // The byte that breaks a sequence is not consumed, so it is read again as a start of its
        // own: C4 41 gives U+FFFD and then 'A'.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80)
            return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3Fu);
    }
    return cp;
}

} // namespace

char32_t cp1254ToUnicode(unsigned char byte)
{
    if (byte < 0x80)
        return byte;
    if (byte < 0xA0)
        return kHigh[byte - 0x80u];
    switch (byte) {
    case 0xD0:
        return 0x011E; // Ğ
    case 0xDD:
        return 0x0130; // İ
    case 0xDE:
        return 0x015E; // Ş
    case 0xF0:
        return 0x011F; // ğ
    case 0xFD:
        return 0x0131; // ı
    case 0xFE:
        return 0x015F; // ş
    default:
        return byte;
    }
}

char unicodeToCp1254(char32_t cp)
{
    // Built once, on the first call. A Latin-1 character whose byte went to a Turkish letter has
    // no entry: U+00D0 gives '?', because byte 0xD0 is Ğ.
    static const auto reverse = [] {
        // Only the code points above U+00FF need a search; keep them in a small table.
        std::array<std::pair<char32_t, unsigned char>, 128> table{};
        for (unsigned b = 0x80; b <= 0xFF; ++b)
            table[b - 0x80] = {cp1254ToUnicode(static_cast<unsigned char>(b)), static_cast<unsigned char>(b)};
        return table;
    }();
    if (cp < 0x80)
        return static_cast<char>(cp);
    for (const auto& [unicode, byte] : reverse)
        if (unicode == cp)
            return static_cast<char>(byte);
    return '?';
}

std::string cp1254ToUtf8(std::string_view bytes)
{
    std::string out;
    // A guess for mostly ASCII text; the string still grows if more letters need two or three
    // bytes.
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80)
            out += c;
        else
            appendUtf8(out, cp1254ToUnicode(b));
    }
    return out;
}

std::string utf8ToCp1254(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        if (static_cast<unsigned char>(utf8[i]) < 0x80) {
            out += utf8[i++];
            continue;
        }
        // decodeUtf8 moves i by at least one byte even on bad input, so the loop ends. Its U+FFFD
        // is not in the table and comes out as '?'.
        out += unicodeToCp1254(decodeUtf8(utf8, i));
    }
    return out;
}

std::string pathToUtf8(const std::filesystem::path& path)
{
    const auto u8 = path.u8string();
    return {reinterpret_cast<const char*>(u8.data()), u8.size()};
}

std::filesystem::path pathFromUtf8(std::string_view utf8)
{
    // The char8_t string makes the library read the bytes as UTF-8; from plain char, Windows would
    // take them in the native narrow encoding.
    return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

} // namespace core
