#pragma once

#include <algorithm>
#include <cstddef>
#include <future>
#include <vector>

namespace core {

// Asks the system to back [data, data + bytes) with large pages where it can (Linux transparent
// huge pages): a buffer of many megabytes then costs a few hundred page faults, not tens of
// thousands. Call it before the memory is first written; small buffers are left alone.
void adviseLargePages(const void* data, std::size_t bytes) noexcept;

// A piece of memory a buffer is about to use.
struct MemoryRange
{
    void* data;
    std::size_t bytes;
};

// Has the system put memory behind the pages of `ranges` now, on another thread, so that the thread
// that first writes a page does not wait while the system clears it. The contents stay as they are.
// The future waits for that thread: keep it until the memory is freed. It is not valid where the
// system cannot do this.
std::future<void> backInAdvance(std::vector<MemoryRange> ranges);

// Gives `items` room for `count` items in memory backed by large pages where the system can, copying
// the items so far there; nothing when it has that room already. Room never written to is only
// address space.
template <class T>
void reserveLargeRoom(std::vector<T>& items, std::size_t count)
{
    if (count <= items.capacity())
        return;
    std::vector<T> bigger;
    bigger.reserve(count);
    adviseLargePages(bigger.data(), bigger.capacity() * sizeof(T));
    bigger.insert(bigger.end(), items.begin(), items.end());
    items.swap(bigger);
}

// Makes a full vector's room four times as big (reserveLargeRoom), so that a list of a million items
// does not fault in its memory page by page. Each step copies the items so far into memory new to
// the process; growing by four rather than two copies and touches a third as much on the way to a
// million.
template <class T>
void makeLargeRoom(std::vector<T>& items)
{
    if (items.size() == items.capacity())
        reserveLargeRoom(items, std::max<std::size_t>(4 * items.capacity(), 64));
}

} // namespace core
