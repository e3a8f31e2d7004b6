#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace core {

// Asks the system to back [data, data + bytes) with large pages where it can (Linux transparent
// huge pages): a buffer of many megabytes then costs a few hundred page faults, not tens of
// thousands. Call it before the memory is first written; small buffers are left alone.
void adviseLargePages(const void* data, std::size_t bytes) noexcept;

// Makes a full vector's room four times as big, the new memory backed by large pages where the
// system can, so that a list of a million items does not fault in its memory page by page. Each
// step copies the items so far into memory new to the process; growing by four rather than two
// copies and touches a third as much on the way to a million (room never written to is only
// address space).
template <class T>
void makeLargeRoom(std::vector<T>& items)
{
    if (items.size() < items.capacity())
        return;
    std::vector<T> bigger;
    bigger.reserve(std::max<std::size_t>(4 * items.capacity(), 64));
    adviseLargePages(bigger.data(), bigger.capacity() * sizeof(T));
    bigger.insert(bigger.end(), items.begin(), items.end());
    items.swap(bigger);
}

} // namespace core
