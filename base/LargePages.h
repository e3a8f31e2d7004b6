#pragma once

#include <cstddef>

namespace core {

// Asks the system to back [data, data + bytes) with large pages where it can (Linux transparent
// huge pages): a buffer of many megabytes then costs a few hundred page faults, not tens of
// thousands. Call it before the memory is first written; small buffers are left alone.
void adviseLargePages(const void* data, std::size_t bytes) noexcept;

} // namespace core
