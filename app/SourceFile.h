#pragma once

#include "LineList.h"

#include <cstdint>
#include <filesystem>
#include <functional>

namespace m47 {

// Told how many of a file's bytes have been read so far.
using ReadProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;

// A file's lines exactly as core::loadFileLines gives them (same sharing, same failure text), read
// in pieces so that the caller can show how far a big file has come.
core::LineList loadSourceLines(const std::filesystem::path& path, const ReadProgress& progress);

} // namespace m47
