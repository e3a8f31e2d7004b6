#include "base/LargePages.h"

#include <algorithm>
#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace core {

void adviseLargePages(const void* data, std::size_t bytes) noexcept
{
#ifdef __linux__
    constexpr std::uintptr_t kLarge = std::uintptr_t{2} << 20;
    if (bytes < 2 * kLarge)
        return;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + kLarge - 1) & ~(kLarge - 1);
    const std::uintptr_t last = (begin + bytes) & ~(kLarge - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE); // a hint: failure is harmless
#else
    (void)data;
    (void)bytes;
#endif
}

std::future<void> backInAdvance(std::vector<MemoryRange> ranges)
{
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    return std::async(std::launch::async, [ranges = std::move(ranges)] {
        const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
        // A large page at a time, so that the thread that writes the memory, should it map memory
        // meanwhile, waits no longer than one takes.
        constexpr std::uintptr_t kStep = std::uintptr_t{2} << 20;
        for (const MemoryRange& range : ranges) {
            const auto begin = reinterpret_cast<std::uintptr_t>(range.data);
            const std::uintptr_t end = (begin + range.bytes) & ~(page - 1);
            for (std::uintptr_t at = (begin + page - 1) & ~(page - 1); at < end; at += kStep)
                madvise(reinterpret_cast<void*>(at), std::min(kStep, end - at), MADV_POPULATE_WRITE); // a hint
        }
    });
#else
    (void)ranges;
    return {};
#endif
}

} // namespace core
