#include "cadkit/DwgBits.h"

#include <array>
#include <bit>
#include <cstring>

namespace cadkit::dwg {

namespace {

constexpr std::array<std::uint16_t, 256> makeCrcTable()
{
    std::array<std::uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned value = i;
        for (int k = 0; k < 8; ++k)
            value = (value & 1u) ? (value >> 1) ^ 0xA001u : value >> 1;
        table[i] = static_cast<std::uint16_t>(value);
    }
    return table;
}

constexpr std::array<std::uint16_t, 256> kCrcTable = makeCrcTable();

} // namespace

std::uint16_t crc16(const void* data, std::size_t size, std::uint16_t seed)
{
    const auto* p = static_cast<const unsigned char*>(data);
    unsigned crc = seed;
    for (std::size_t i = 0; i < size; ++i)
        crc = (crc >> 8) ^ kCrcTable[(crc ^ p[i]) & 0xFFu];
    return static_cast<std::uint16_t>(crc);
}

void BitWriter::clear()
{
    m_bytes.clear();
    m_free = 8;
}

void BitWriter::bit(bool value)
{
    if (m_free == 8)
        m_bytes.push_back('\0');
    --m_free;
    if (value)
        m_bytes.back() = static_cast<char>(static_cast<unsigned char>(m_bytes.back()) | (1u << m_free));
    if (m_free == 0)
        m_free = 8;
}

void BitWriter::bits(std::uint32_t value, int count)
{
    for (int i = count - 1; i >= 0; --i)
        bit(((value >> i) & 1u) != 0);
}

void BitWriter::rawChar(std::uint8_t value)
{
    if (m_free == 8) {
        m_bytes.push_back(static_cast<char>(value));
        return;
    }
    // The byte straddles two: its high bits fill the free end of the last byte.
    auto& last = reinterpret_cast<unsigned char&>(m_bytes.back());
    last = static_cast<unsigned char>(last | (static_cast<unsigned>(value) >> (8 - m_free)));
    m_bytes.push_back(static_cast<char>((static_cast<unsigned>(value) << m_free) & 0xFFu));
}

void BitWriter::rawShort(std::uint16_t value)
{
    rawChar(static_cast<std::uint8_t>(value & 0xFFu));
    rawChar(static_cast<std::uint8_t>(value >> 8));
}

void BitWriter::rawLong(std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        rawChar(static_cast<std::uint8_t>((value >> (8 * i)) & 0xFFu));
}

void BitWriter::rawDouble(double value)
{
    const auto bitsOf = std::bit_cast<std::uint64_t>(value);
    for (int i = 0; i < 8; ++i)
        rawChar(static_cast<std::uint8_t>((bitsOf >> (8 * i)) & 0xFFu));
}

void BitWriter::bitShort(std::uint16_t value)
{
    if (value == 0) {
        bits(2, 2);
    } else if (value == 256) {
        bits(3, 2);
    } else if (value < 256) {
        bits(1, 2);
        rawChar(static_cast<std::uint8_t>(value));
    } else {
        bits(0, 2);
        rawShort(value);
    }
}

void BitWriter::bitLong(std::uint32_t value)
{
    if (value == 0) {
        bits(2, 2);
    } else if (value < 256) {
        bits(1, 2);
        rawChar(static_cast<std::uint8_t>(value));
    } else {
        bits(0, 2);
        rawLong(value);
    }
}

void BitWriter::bitDouble(double value)
{
    // Only the exact bit patterns of +0.0 and 1.0 take the short forms, so -0.0 keeps its sign.
    const auto bitsOf = std::bit_cast<std::uint64_t>(value);
    if (bitsOf == std::bit_cast<std::uint64_t>(0.0)) {
        bits(2, 2);
    } else if (bitsOf == std::bit_cast<std::uint64_t>(1.0)) {
        bits(1, 2);
    } else {
        bits(0, 2);
        rawDouble(value);
    }
}

void BitWriter::bitDoubleDefault(double value, double def)
{
    if (std::bit_cast<std::uint64_t>(value) == std::bit_cast<std::uint64_t>(def)) {
        bits(0, 2);
    } else {
        bits(3, 2);
        rawDouble(value);
    }
}

void BitWriter::bitThickness(double value)
{
    if (std::bit_cast<std::uint64_t>(value) == std::bit_cast<std::uint64_t>(0.0)) {
        bit(true);
    } else {
        bit(false);
        bitDouble(value);
    }
}

void BitWriter::bitExtrusionUp()
{
    bit(true);
}

void BitWriter::point2Raw(double x, double y)
{
    rawDouble(x);
    rawDouble(y);
}

void BitWriter::point3Bit(double x, double y, double z)
{
    bitDouble(x);
    bitDouble(y);
    bitDouble(z);
}

void BitWriter::text(std::string_view value)
{
    // The length is a 16-bit count; a longer text keeps its first 65535 bytes.
    value = value.substr(0, 0xFFFF);
    bitShort(static_cast<std::uint16_t>(value.size()));
    for (char c : value)
        rawChar(static_cast<std::uint8_t>(c));
}

void BitWriter::handle(std::uint8_t code, std::uint64_t value)
{
    int count = 0;
    for (std::uint64_t v = value; v != 0; v >>= 8)
        ++count;
    rawChar(static_cast<std::uint8_t>((code << 4) | count));
    for (int i = count - 1; i >= 0; --i)
        rawChar(static_cast<std::uint8_t>((value >> (8 * i)) & 0xFFu));
}

void BitWriter::patchRawLong(std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 32; ++i) {
        const std::size_t pos = at + static_cast<std::size_t>(i);
        const int byteBit = 7 - static_cast<int>(pos % 8);
        // Byte k of the little-endian value is written most significant bit first.
        const int valueBit = (i / 8) * 8 + (7 - i % 8);
        auto& byte = reinterpret_cast<unsigned char&>(m_bytes[pos / 8]);
        if ((value >> valueBit) & 1u)
            byte = static_cast<unsigned char>(byte | (1u << byteBit));
        else
            byte = static_cast<unsigned char>(byte & ~(1u << byteBit));
    }
}

void appendModularShort(std::string& out, std::uint32_t value)
{
    do {
        std::uint32_t word = value & 0x7FFFu;
        value >>= 15;
        if (value != 0)
            word |= 0x8000u;
        appendRawShort(out, static_cast<std::uint16_t>(word));
    } while (value != 0);
}

void appendModularChar(std::string& out, std::uint64_t value)
{
    do {
        std::uint64_t byte = value & 0x7Fu;
        value >>= 7;
        if (value != 0)
            byte |= 0x80u;
        out.push_back(static_cast<char>(byte));
    } while (value != 0);
}

void appendSignedModularChar(std::string& out, std::int64_t value)
{
    const bool negative = value < 0;
    auto magnitude = negative ? static_cast<std::uint64_t>(-(value + 1)) + 1u : static_cast<std::uint64_t>(value);
    // Full 7-bit groups while the rest does not fit in the 6 bits beside the sign.
    while (magnitude >= 0x40u) {
        out.push_back(static_cast<char>(0x80u | (magnitude & 0x7Fu)));
        magnitude >>= 7;
    }
    out.push_back(static_cast<char>(magnitude | (negative ? 0x40u : 0u)));
}

void appendRawShort(std::string& out, std::uint16_t value)
{
    out.push_back(static_cast<char>(value & 0xFFu));
    out.push_back(static_cast<char>(value >> 8));
}

void appendRawLong(std::string& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
}

} // namespace cadkit::dwg
