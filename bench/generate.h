#pragma once

#include <cstddef>
#include <filesystem>

// Writers of large made-up inputs for the benchmarks.
namespace bench {

// An instrument raw file: one station every 50 records, the rest observations (CR LF).
void writeM47(const std::filesystem::path& path, std::size_t records);
// A GSI-16 file: one point per line with 81..83 words (CR LF).
void writeGsi16(const std::filesystem::path& path, std::size_t points);
// An NCN coordinate list (CR LF).
void writeNcn(const std::filesystem::path& path, std::size_t points);

} // namespace bench
