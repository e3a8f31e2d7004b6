#include "core/Hesap.h"
#include "base/Codepage.h"
#include "core/JobFormat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct FieldCase
{
    const char* name;
    std::string line;
    std::vector<std::string> fields; // what successive calls give, "0" included
    std::string restAfterFirst; // the line after the first call
};

class NextFieldTest : public testing::TestWithParam<FieldCase>
{
};

TEST_P(NextFieldTest, CutsFieldsInOrder)
{
    const FieldCase& c = GetParam();
    std::string line = c.line;
    std::vector<std::string> got;
    for (std::size_t i = 0; i < c.fields.size(); ++i) {
        got.push_back(core::NextField(line));
        if (i == 0) {
            EXPECT_EQ(line, c.restAfterFirst);
        }
    }
    EXPECT_EQ(got, c.fields);

    // The view-based cutter gives the same fields.
    core::FieldCutter cutter(c.line);
    std::vector<std::string> viewed;
    for (std::size_t i = 0; i < c.fields.size(); ++i)
        viewed.emplace_back(cutter.next());
    EXPECT_EQ(viewed, c.fields);
}

const std::string kLong256 = "P1 " + std::string(240, 'x') + " 1.5 2.5 9";

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, NextFieldTest, testing::Values(
    FieldCase{"separators_count_once", "  A,ST1;4.5", {"A", "ST1", "4.5", "0"}, "ST1 4.5"},
    FieldCase{"separators_only", " ,;\t\"", {"0", "0"}, ""},
    FieldCase{"empty_line", "", {"0"}, ""},
    FieldCase{"tab_separates", "a\tb", {"a", "b"}, "b"},
    FieldCase{"one_space_taken_per_call", "x  y", {"x", "y"}, " y"},
    FieldCase{"empty_field_does_not_exist", "C,P1,,5", {"C", "P1", "5", "0"}, "P1  5"},
    FieldCase{"quotes_vanish", "K \"AGAC 1\"", {"K", "AGAC", "1", "0"}, " AGAC 1 "},
    FieldCase{"turkish_letters_are_field_text", "\xE7izim \xDD\xFE", {"\xE7izim", "\xDD\xFE"}, "\xDD\xFE"},
    // Lines of any length are cut (no fabricated "0" point for long lines).
    FieldCase{"line_of_256_characters_is_cut", kLong256, {"P1", std::string(240, 'x'), "1.5", "2.5", "9", "0"},
              kLong256.substr(3)}
), [](const auto& row) { return std::string(row.param.name); });
// clang-format on

TEST(PadRight, FillsButNeverCuts)
{
    const auto padded = [](std::string text, std::size_t width) {
        core::padRightInPlace(text, width);
        return text;
    };
    EXPECT_EQ(padded("ABC", 5), "ABC  ");
    EXPECT_EQ(padded("ABCDEF", 5), "ABCDEF");
    EXPECT_EQ(padded("", 3), "   ");
}

struct KindCase
{
    const char* path;
    int kind;
};

class FileKindTest : public testing::TestWithParam<KindCase>
{
};

TEST_P(FileKindTest, ByExtensionAsciiCaseOnly)
{
    EXPECT_EQ(core::FileKind(GetParam().path), GetParam().kind) << GetParam().path;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, FileKindTest, testing::Values(
    KindCase{"C:\\Is\\ada.m47", 1}, KindCase{"C:\\Is\\ADA.M47", 1}, KindCase{"C:\\Is\\ada.M47", 1},
    KindCase{"/home/u/a.ncn", 2}, KindCase{"a.Xyz", 3}, KindCase{"a.nkt", 4},
    KindCase{"C:\\Is\\ada.gsi", 5}, KindCase{"C:\\Is\\ada.Gsi", 5}, KindCase{"C:\\Is\\ADA.GSI", 5},
    KindCase{"C:\\Is\\ada.raw", 6},
    KindCase{"C:\\Is\\ada.gs\xC4\xB1", 0},  // dotless i
    KindCase{"C:\\Is\\ADA.GS\xC4\xB0", 0},  // dotted capital I
    KindCase{"C:\\Is\\ada.m47 ", 0}, KindCase{"C:\\Is\\ada.m4", 0}, KindCase{"C:\\Is\\ada.doc", 0},
    KindCase{"gsi", 0}, KindCase{".gsi", 5}, KindCase{"", 0},
    KindCase{"\xC3\xA7izim/\xC3\xA7.ncn", 2}
));
// clang-format on

struct JobNameCase
{
    const char* path;
    const char* name;
};

class JobNameTest : public testing::TestWithParam<JobNameCase>
{
};

TEST_P(JobNameTest, FromPath)
{
    EXPECT_EQ(core::JobName(GetParam().path), GetParam().name);
    // The UTF-8 rule gives the same name, in UTF-8.
    EXPECT_EQ(core::utf8ToCp1254(core::JobNameUtf8(core::cp1254ToUtf8(GetParam().path))), GetParam().name);
}

TEST(JobNameUtf8, KeepsCharactersOutsideTheCodePage)
{
    EXPECT_EQ(core::JobNameUtf8("/is/\xCE\xA9mega.dat"), "\xCE\xA9MEGA");
    EXPECT_EQ(core::JobNameUtf8("/is/\xE6\x97\xA5\xE6\x97\xA5"
                                "abcdefgh.gsi"),
              "ABCDEFGH");
    EXPECT_EQ(core::JobNameUtf8("/is/\xE6\x97\xA5"
                                "abcdefg.gsi"),
              "\xE6\x97\xA5"
              "ABCDEFG");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, JobNameTest, testing::Values(
    JobNameCase{"C:\\Is\\parsel.ncn", "PARSEL"},
    JobNameCase{"C:\\Is\\kadastro2024.gsi", "STRO2024"},
    JobNameCase{"C:\\Is\\ada 12.ncn", "ADA"},
    JobNameCase{"C:\\Is\\\xE7izim.gsi", "\xE7IZIM"},   // Turkish letters are not upper-cased
    JobNameCase{"C:\\Is\\.ncn", "NCN"},
    JobNameCase{"C:\\Is.x\\my job.dat", "MY"},
    JobNameCase{"/home/u/mera.dat", "MERA"},           // "/" ends a folder as well
    JobNameCase{"C:\\Is\\", "0"}
));
// clang-format on

} // namespace
