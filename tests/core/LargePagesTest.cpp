#include "base/LargePages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// Memory put behind a buffer ahead of its use keeps what was written and reads as zero elsewhere,
// over partial pages at both ends too.
TEST(LargePages, BackingInAdvanceKeepsTheContents)
{
    constexpr std::size_t kWords = std::size_t{4} << 20; // 32 MB
    const std::unique_ptr<std::uint64_t, decltype(&std::free)> words(
        static_cast<std::uint64_t*>(std::calloc(kWords, sizeof(std::uint64_t))), &std::free);
    ASSERT_TRUE(words);
    for (std::size_t i = 0; i < kWords / 4; ++i)
        words.get()[i] = i * 0x9E3779B97F4A7C15ULL;
    std::future<void> backing
        = core::backInAdvance({{words.get() + 3, kWords / 2 * sizeof(std::uint64_t) + 5}, {words.get(), 0}});
    if (backing.valid())
        backing.get();
    for (std::size_t i = 0; i < kWords / 4; ++i)
        ASSERT_EQ(words.get()[i], i * 0x9E3779B97F4A7C15ULL) << i;
    for (std::size_t i = kWords / 4; i < kWords; ++i)
        ASSERT_EQ(words.get()[i], 0u) << i;
}

} // namespace
