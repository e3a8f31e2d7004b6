#pragma once

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>

namespace cadkit {

// Group codes and values, one per line, into a buffer that goes to the stream in large pieces. What is
// still buffered goes out only by flush(), whose result the stream tells: a writer that stops early
// leaves no write, and no error, to the destructor.
class DxfOut
{
public:
    explicit DxfOut(std::ostream& out)
        : m_out(out)
    {
    }
    DxfOut(const DxfOut&) = delete;
    DxfOut& operator=(const DxfOut&) = delete;

    void code(int group)
    {
        char text[8];
        std::snprintf(text, sizeof text, "%3d\n", group);
        m_buffer += text;
    }
    void text(int group, std::string_view value)
    {
        code(group);
        // A line break or other control character would end the value early.
        for (char c : value)
            m_buffer.push_back(static_cast<unsigned char>(c) < 0x20 ? ' ' : c);
        m_buffer.push_back('\n');
        spill();
    }
    void integer(int group, long long value)
    {
        code(group);
        m_buffer += std::to_string(value);
        m_buffer.push_back('\n');
    }
    void real(int group, double value)
    {
        code(group);
        char text[32];
        auto [end, ec] = std::to_chars(text, text + sizeof text, value);
        m_buffer.append(text, end);
        // A whole number keeps a decimal point, as readers expect of a real.
        if (std::none_of(text, end, [](char c) { return c == '.' || c == 'e' || c == 'n' || c == 'i'; }))
            m_buffer += ".0";
        m_buffer.push_back('\n');
        spill();
    }
    void handle(int group, std::uint64_t value)
    {
        code(group);
        char text[24];
        std::snprintf(text, sizeof text, "%llX\n", static_cast<unsigned long long>(value));
        m_buffer += text;
    }
    void point(int group, double x, double y, double z)
    {
        real(group, x);
        real(group + 10, y);
        real(group + 20, z);
    }
    void point2(int group, double x, double y)
    {
        real(group, x);
        real(group + 10, y);
    }
    void flush()
    {
        m_out.write(m_buffer.data(), static_cast<std::streamsize>(m_buffer.size()));
        m_buffer.clear();
    }

private:
    void spill()
    {
        if (m_buffer.size() > (1u << 20))
            flush();
    }

    std::ostream& m_out;
    std::string m_buffer;
};

} // namespace cadkit
