#include "cadkit/DwgBits.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using cadkit::dwg::BitWriter;

std::string hex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (!out.empty())
            out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

TEST(DwgCrc, MatchesTheCheckValueAndContinuesAcrossPieces)
{
    EXPECT_EQ(cadkit::dwg::crc16("123456789", 9, 0), 0xBB3D);
    const std::uint16_t first = cadkit::dwg::crc16("1234", 4, 0xC0C1);
    EXPECT_EQ(cadkit::dwg::crc16("56789", 5, first), cadkit::dwg::crc16("123456789", 9, 0xC0C1));
}

struct BitCase
{
    const char* name;
    std::function<void(BitWriter&)> write;
    const char* bytes;
};

class BitEncoding : public testing::TestWithParam<BitCase>
{
};

TEST_P(BitEncoding, GivesTheFormatsBytes)
{
    BitWriter out;
    GetParam().write(out);
    EXPECT_EQ(hex(out.bytes()), GetParam().bytes);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Dwg, BitEncoding, testing::Values(
    BitCase{"short_zero", [](BitWriter& w) { w.bitShort(0); }, "80"},
    BitCase{"short_256", [](BitWriter& w) { w.bitShort(256); }, "C0"},
    BitCase{"short_in_a_byte", [](BitWriter& w) { w.bitShort(7); }, "41 C0"},
    BitCase{"short_in_two_bytes", [](BitWriter& w) { w.bitShort(1000); }, "3A 00 C0"},
    BitCase{"long_zero", [](BitWriter& w) { w.bitLong(0); }, "80"},
    BitCase{"long_in_four_bytes", [](BitWriter& w) { w.bitLong(0x12345678); }, "1E 15 8D 04 80"},
    BitCase{"double_one", [](BitWriter& w) { w.bitDouble(1.0); }, "40"},
    BitCase{"double_zero", [](BitWriter& w) { w.bitDouble(0.0); }, "80"},
    BitCase{"double_negative_zero_kept", [](BitWriter& w) { w.bitDouble(-0.0); }, "00 00 00 00 00 00 00 20 00"},
    BitCase{"double_default_equal", [](BitWriter& w) { w.bitDoubleDefault(2.5, 2.5); }, "00"},
    BitCase{"raw_char_after_a_bit", [](BitWriter& w) { w.bit(true); w.rawChar(0xFF); }, "FF 80"},
    BitCase{"handle_three_bytes", [](BitWriter& w) { w.handle(5, 0x1A2B3); }, "53 01 A2 B3"},
    BitCase{"handle_null", [](BitWriter& w) { w.handle(4, 0); }, "40"},
    BitCase{"text_cp1254", [](BitWriter& w) { w.text("\xFE\xDD"); }, "40 BF B7 40"},
    BitCase{"patched_long", [](BitWriter& w) { w.bits(1, 3); w.rawLong(0); w.patchRawLong(3, 0x01020304); },
            "20 80 60 40 20"}
), [](const testing::TestParamInfo<BitCase>& row) { return std::string(row.param.name); });
// clang-format on

TEST(DwgModular, CharsShortsAndSignedCharsAsTheFormatPacksThem)
{
    std::string out;
    cadkit::dwg::appendModularChar(out, 4610);
    EXPECT_EQ(hex(out), "82 24");
    out.clear();
    cadkit::dwg::appendModularShort(out, 32768);
    EXPECT_EQ(hex(out), "00 80 01 00");
    out.clear();
    cadkit::dwg::appendSignedModularChar(out, -1);
    cadkit::dwg::appendSignedModularChar(out, 64);
    cadkit::dwg::appendSignedModularChar(out, -200);
    EXPECT_EQ(hex(out), "41 C0 00 C8 41");
}

} // namespace
