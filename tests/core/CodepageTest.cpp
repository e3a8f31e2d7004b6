#include "base/Codepage.h"

#include <gtest/gtest.h>

namespace {

TEST(Codepage, TurkishLettersBothWays)
{
    // ç ğ ı İ ö ş ü Ğ Ş
    const std::string cp = "\xE7\xF0\xFD\xDD\xF6\xFE\xFC\xD0\xDE";
    const std::string utf8 = "\xC3\xA7\xC4\x9F\xC4\xB1\xC4\xB0\xC3\xB6\xC5\x9F\xC3\xBC\xC4\x9E\xC5\x9E";
    EXPECT_EQ(core::cp1254ToUtf8(cp), utf8);
    EXPECT_EQ(core::utf8ToCp1254(utf8), cp);
}

TEST(Codepage, EveryByteSurvivesTheRoundTrip)
{
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(core::utf8ToCp1254(core::cp1254ToUtf8(all)), all);
}

TEST(Codepage, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    EXPECT_EQ(core::utf8ToCp1254("a\xE2\x82\xAC"
                                 "b"),
              "a\x80"
              "b"); // euro sign is in cp1254
    EXPECT_EQ(core::utf8ToCp1254("\xD0\x96\xE6\x97\xA5"), "??"); // Cyrillic, CJK
    EXPECT_EQ(core::utf8ToCp1254("x\xFFy"), "x?y"); // broken UTF-8
}

} // namespace
