#pragma once

#include "base/Codepage.h"
#include "core/LineList.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace testutil {

using Lines = std::vector<std::string>;

inline core::LineList lines(const Lines& l)
{
    core::LineList out;
    for (const std::string& s : l)
        out.push_back(s);
    return out;
}

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir
{
public:
    TempDir()
    {
        static int counter = 0;
        m_path = std::filesystem::temp_directory_path()
                 / ("m47-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-"
                    + std::to_string(counter++) + "-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path write(const std::string& name, const std::string& bytes) const
    {
        const auto p = m_path / core::pathFromUtf8(name);
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }

private:
    std::filesystem::path m_path;
};

inline std::string readBytes(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string joinCrLf(const Lines& l)
{
    std::string out;
    for (const std::string& s : l)
        out += s + "\r\n";
    return out;
}

} // namespace testutil
