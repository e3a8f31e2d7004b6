/*
 * Checks how coordinate point files become the three lists of a job: the coordinate list, the
 * angle list and the index list. Most tests go through one helper that fills a fresh workspace,
 * runs the line reader and hands back copies of the lists, so no state passes between tests. Two
 * tables hold source lines beside the coordinate lines they must give, one for list files and one
 * for GSI lines. Another test feeds generated lines to both GSI parsers and demands equal fields.
 * Tests of failures and of real files keep their own workspace, because they look at what is left
 * in it.
 */
#include "base/Errors.h"
#include "core/GsiLine.h"
#include "core/Hesap.h"
#include "core/Readers.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/core/JobLines.h"
#include "tests/core/TestUtil.h"
#include "tests/support/ThrowMessage.h"

namespace {

using testutil::Lines;

// The headers write this moment as 24,3,5,9,7,2, with a two-digit year and no leading zeros, so a
// change here must be carried into each expected header.
const core::JobTime kTime{2024, 3, 5, 9, 7, 2};

// Copies of the workspace's lists, needed because the workspace itself is gone once read()
// returns.
struct Lists
{
    // One line per point in the chosen layout; layout 2 puts a line with the point count in front.
    Lines coords;
    // Taken from AngleList: a header, one record per point, then a closing line holding only the
    // byte 1A.
    Lines dat;
    // Taken from IndexList, built like dat but with a short name line for each point.
    Lines inx;
};

// The lines come from memory, so the path need not exist; it only gives the headers their job
// name, as C:\Is\parsel.gsi gives PARSEL. When the reader throws, the exception passes through and
// the partly filled lists are lost, so a test that wants to see them must hold its own workspace.
Lists read(const std::string& sourceType, int coordOrder, const Lines& source, const char* path = "C:\\Is\\parsel.gsi")
{
    core::Workspace ws;
    ws.SourceType = sourceType;
    // Chooses the output layout: 0 writes NCN lines, 1 XYZ lines and 2 NKT lines. It is set apart
    // from the source type, so a file of one kind can be read in the layout of another.
    ws.CoordOrder = coordOrder;
    ws.SourceList = testutil::lines(source);
    core::readCoordinateLines(ws, path, kTime);
    return {ws.CoordList.toVector(), ws.AngleList.toVector(), ws.IndexList.toVector()};
}

// A job record puts the northing before the easting, the reverse of the NCN line, and writes four
// decimals: 450123.456 in the list is 450123.4560 here, in second place. The spaces up to 126
// characters are part of the comparison.
const std::string kP12Record = core::PadRight("C,P12,4512345.6780,450123.4560,123.4000,------,", 126);
const std::string kP12Index = core::PadRight("C P12", 18);

// The GSI values are whole thousandths: 0000000450123456 becomes 450123.456 and 0000000000123400
// becomes 123.400. The zeros that fill up the point name are dropped, leaving P12.
TEST(CoordReader, GsiWorkedExampleBuildsTheWholeJob)
{
    const Lists r = read("GSI", 0,
                         {"*110012+0000000000000P12 81..00+0000000450123456 82..00+0000004512345678 "
                          "83..00+0000000000123400"});
    // GSI words carry no code here, so the line gets the dashes in its place.
    EXPECT_EQ(r.coords, Lines{"P12 450123.456 4512345.678 123.400 0 \"------\""});
    EXPECT_EQ(r.dat,
              (Lines{core::PadRight(" PARSEL,------,------,------,1,1,24,3,5,9,7,2,0,0,", 126), kP12Record, "\x1A"}));
    // The index header counts its own two extra lines as well, so one point gives 3,3 here where
    // the angle header has 1,1.
    EXPECT_EQ(r.inx, (Lines{core::PadRight(" PARSEL,------,------,------,3,3,24,3,5,9,7,2,", 126), kP12Index, "\x1A"}));
}

// Uses the same expected record and index line as the GSI example, which shows that the job does
// not depend on the kind of source file. AGAC stays in the coordinate line, while the record keeps
// its dashes.
TEST(CoordReader, NcnLineKeepsItsCodeButTheJobRecordDoesNot)
{
    const Lists r = read("NCN", 0, {"P12 450123.456 4512345.678 123.4 0 \"AGAC\""});
    EXPECT_EQ(r.coords, Lines{"P12 450123.456 4512345.678 123.400 0 \"AGAC\""});
    EXPECT_EQ(r.dat[1], kP12Record);
    EXPECT_EQ(r.inx[1], kP12Index);
}

// One row of the table for list files: the kind of source, the layout it is read in and the lines
// that must come out.
struct ListCase
{
    // Ends up in the test's name, so GoogleTest needs it to be unique in its table and made of
    // letters, digits and underscores.
    const char* name;
    std::string sourceType;
    // The layout also decides how the source fields are understood: with 0, an XYZ file's first
    // number is written as the first coordinate of an NCN line, with no exchange of axes.
    int coordOrder;
    Lines source;
    // Empty only where no line at all is written; in layout 2 a source without points still gives
    // the count line " 0".
    Lines coords;
};

class ListLines : public testing::TestWithParam<ListCase>
{
};

TEST_P(ListLines, ReadInTheChosenLayout)
{
    const Lists r = read(GetParam().sourceType, GetParam().coordOrder, GetParam().source);
    EXPECT_EQ(r.coords, GetParam().coords);
    // Ties the job to the list: each point has one record, and the header and closing line add
    // two. In layout 2 the count line is not a point and is taken off first, so three coordinate
    // lines mean 3 - 1 + 2 = 4 lines in the angle list.
    EXPECT_EQ(r.dat.size(), r.coords.size() - (GetParam().coordOrder == 2 ? 1 : 0) + 2);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, ListLines, testing::Values(
    ListCase{"xyz_layout_bare_code", "XYZ", 1, {"P1 4512345.678 450123.456 12 \"KOD\""},
             {"P1 4512345.678 450123.456 12.000 KOD"}},
    ListCase{"xyz_file_read_as_ncn_swaps_axes", "XYZ", 0, {"P1 4512345.678 450123.456 12 KOD"},
             {"P1 4512345.678 450123.456 12.000 0 \"------\""}},
    ListCase{"nkt_file_skips_its_count_line", "NKT", 2, {" 2", "1 2 3 A K", "4 5 6 B"},
             {" 2", "1.000 2.000 3.000 A K", "4.000 5.000 6.000 B ------"}},
    ListCase{"nkt_first_line_skipped_whatever_the_layout", "NKT", 0, {"P0 9 9 9", "P1 1 2 3"},
             {"P1 1.000 2.000 3.000 0 \"------\""}},
    ListCase{"ncn_first_line_read_in_nkt_layout", "NCN", 2, {"1 2 3 A"}, {" 1", "1.000 2.000 3.000 A ------"}},
    ListCase{"blank_line_is_point_zero", "NCN", 0, {""}, {"0 0.000 0.000 0.000 0 \"------\""}},
    ListCase{"code_zero_becomes_dashes_but_00_stays", "NCN", 0, {"A 1 2 3 0 0", "B 1 2 3 0 00"},
             {"A 1.000 2.000 3.000 0 \"------\"", "B 1.000 2.000 3.000 0 \"00\""}},
    ListCase{"quoted_code_keeps_first_word", "NCN", 0, {"A 1 2 3 0 \"AGAC 1\""}, {"A 1.000 2.000 3.000 0 \"AGAC\""}},
    ListCase{"yok_in_name_or_code_adds_nothing", "NCN", 0, {"YOKUS 1 2 3", "A 1 2 3 0 YOK", "B 1 2 3"},
             {"B 1.000 2.000 3.000 0 \"------\""}},
    ListCase{"nkt_layout_without_points_has_count_zero", "NCN", 2, {"1 2 3 YOK"}, {" 0"}}
), [](const auto& row) { return std::string(row.param.name); });
// clang-format on

std::string repeated(const std::string& text, int times)
{
    // The GSI table asks for 100000 copies of a 24-character word, which makes a single line of
    // about 2.4 million characters.
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// One row of the GSI table: a single source line and the point it gives, or no lines when the
// words do not form a complete point.
struct GsiCase
{
    const char* name;
    std::string line;
    Lines coords; // NCN
};

class GsiLines : public testing::TestWithParam<GsiCase>
{
};

TEST_P(GsiLines, Read)
{
    // Each row is read in a workspace of its own, so a line cannot borrow a point number or a
    // coordinate from the row before.
    EXPECT_EQ(read("GSI", 0, {GetParam().line}).coords, GetParam().coords);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, GsiLines, testing::Values(
    GsiCase{"station_words_count_like_target_words",
            "*110001+000000000000FS01 84..00+0000000066006088 85..00+0000000020851498 86..00-0000000000002985",
            {"FS01 66006.088 20851.498 -2.985 0 \"------\""}},
    GsiCase{"unit_6_is_tenths_of_mm",
            "*110005+000000002160STKE 81..06+0000000065639031 82..06+0000000020773762 83..06+0000000002995666",
            {"2160STKE 6563.903 2077.376 299.567 0 \"------\""}},
    GsiCase{"unit_8_is_hundredths_of_mm", "*11....+0000000000000007 81..08+0000000012345678 82..08+1 83..08+0",
            {"7 123.457 0.000 0.000 0 \"------\""}},
    GsiCase{"unit_1_and_unknown_unit_are_thousandths", "*11....+0000000000000007 81..01+1234 82..03+1 83..0x+1",
            {"7 1.234 0.001 0.001 0 \"------\""}},
    GsiCase{"gsi8_first_word_without_star",
            "110001+00000001 21.322+03496940 22.322+09364360 31..00+00030485 51..1.+0000+000 87..10+00001500 "
            "81..00+00515836 82..00+00525871 83..00+00003079 71....+00000001 32..10+00030333 ",
            {"1 515.836 525.871 3.079 0 \"------\""}},
    GsiCase{"ppm_word_with_inner_sign_does_not_hide_coordinates",
            "*110002+0000000000000002 51..1.+0000+000 81..00+0000000000001000 82..00+0000000000002000 "
            "83..00+0000000000003000",
            {"2 1.000 2.000 3.000 0 \"------\""}},
    GsiCase{"minus_signs_at_any_offset",
            "*110006+0000000000000006 81..00-0000000000001234 82..00-5 83..00-0000000000000070",
            {"6 -1.234 -0.005 -0.070 0 \"------\""}},
    GsiCase{"quotes_are_spaces_around_signs",
            "*110007+0000000000000007 81..00+\"0000000000001234\" 82..00+\"-5\" 83..00-70\"",
            {"7 1.234 -0.005 -0.070 0 \"------\""}},
    GsiCase{"quoted_words",
            "\"*110009+0000000000000009\" \"81..00-0000000000000001\" \"82..00+0000000000000002\" "
            "\"83..00-0000000000000003\"",
            {"9 -0.001 0.002 -0.003 0 \"------\""}},
    GsiCase{"point_number_of_zeros_is_0", "*110002+0000000000000000 81..00+1 82..00+2 83..00+3",
            {"0 0.001 0.002 0.003 0 \"------\""}},
    GsiCase{"word_between_coordinates_breaks_the_point", "*110002+1 81..00+1 71....+5 82..00+2 83..00+3", {}},
    GsiCase{"missing_height_adds_nothing", "*110002+1 81..00+1 82..00+2", {}},
    GsiCase{"no_point_number_word_adds_nothing", "21.322+1 81..00+1 82..00+2 83..00+3", {}},
    GsiCase{"blank_line_adds_nothing", "", {}},
    GsiCase{"long_line_is_read", "*110003+0000000000000003 " + std::string(300, '9') + " 81..00+1 82..00+2 83..00+3",
            {"3 0.001 0.002 0.003 0 \"------\""}},
    GsiCase{"value_holding_81_does_not_start_the_coordinates",
            "*110001+0000000000000007 71....+000000000081..X1 81..00+1 82..00+2 83..00+3",
            {"7 0.001 0.002 0.003 0 \"------\""}},
    GsiCase{"starred_word_index_starts_the_coordinates", "*110001+0000000000000008 *84..00+1 85..00+2 86..00+3",
            {"8 0.001 0.002 0.003 0 \"------\""}},
    GsiCase{"word_index_inside_a_field_does_not_count", "*110001+0000000000000009 X81..00+1 82..00+2 83..00+3", {}},
    GsiCase{"coordinate_words_behind_100000_other_words",
            "*110004+0000000000000004 " + repeated("71....+0000000000000001 ", 100000) + "84..00+1 85..00+2 86..00+3",
            {"4 0.001 0.002 0.003 0 \"------\""}},
    GsiCase{"no_coordinate_word_behind_100000_other_words",
            "*110004+0000000000000004 " + repeated("71....+0000000000000001 ", 100000), {}}
), [](const auto& row) { return std::string(row.param.name); });
// clang-format on

// A GSI line read as it stands gives the fields its split form gives, wherever the signs stand.
TEST(GsiFields, RawLineReadsAsItsSplitForm)
{
    // Holds real word indexes beside near misses, such as one with a letter in front, one cut
    // short and an empty one, so that generated lines often come close to a valid point.
    const std::vector<std::string> tokens
        = {"*110001", "11",     "*11",     "81..00", "82..00",  "83..00", "*84..00", "85..",
           "86..01",  "71....", "0000012", "5",      "X81..00", "81..",   ""};
    // The empty gap joins two tokens into one, and the double signs leave an empty piece between
    // them.
    const std::vector<std::string> gaps
        = {"+", "-", " ", "\"", ",", ";", "\t", "+-", "--", " -", "- ", "-+", "\"-", ""};
    // The seed is fixed, so with the same standard library each run builds the same lines and a
    // failure can be repeated.
    std::mt19937 rng(1616);
    // Cases picked by hand come first: an empty line, lines of signs alone, doubled signs before a
    // value and a sign at the very end.
    std::vector<std::string> lines = {"",
                                      "-",
                                      "--",
                                      "+-+",
                                      "*11-5-6 81..00--1 82..00-+2 83..00+-3",
                                      "\"-\"81..00-1",
                                      "*110001+1 81..00-1 82..00-2 83..00-3-"};
    for (int i = 0; i < 20000; ++i) {
        std::string line;
        const int count = std::uniform_int_distribution<int>(0, 12)(rng);
        // A count of 0 leaves the line empty; otherwise each token follows a gap, so a line may
        // also begin with a sign or a quote.
        for (int k = 0; k < count; ++k) {
            line += gaps[std::uniform_int_distribution<std::size_t>(0, gaps.size() - 1)(rng)];
            line += tokens[std::uniform_int_distribution<std::size_t>(0, tokens.size() - 1)(rng)];
        }
        lines.push_back(line);
    }
    // Lines as instruments write them, and such lines with a byte or two changed, cut or added.
    const std::string standard = "*110001+0000000000000001 81..00+0000000075059188 82..00-0000001969952710 "
                                 "83..00+0000000000407746";
    const std::string bytes = "+- \"\t,;*.10X8";
    for (int i = 0; i < 20000; ++i) {
        std::string line = standard;
        // Between none and three bytes are overwritten. The same place can be drawn twice, or a
        // byte replaced by itself, so fewer may really differ.
        const int changes = i % 4;
        for (int k = 0; k < changes; ++k)
            line[std::uniform_int_distribution<std::size_t>(0, line.size() - 1)(rng)]
                = bytes[std::uniform_int_distribution<std::size_t>(0, bytes.size() - 1)(rng)];
        if (i % 5 == 1)
            line += i % 2 ? " " : "  ";
        if (i % 5 == 2)
            line.pop_back();
        if (i % 5 == 3)
            line += bytes[std::uniform_int_distribution<std::size_t>(0, bytes.size() - 1)(rng)];
        // Offset 25 is where the first coordinate word starts: 7 characters of word index, a sign,
        // 16 digits and a space come before it. Writing 84 there gives a station index followed by
        // 82 and 83, and 71 removes the first coordinate word.
        if (i % 7 == 3)
            line.replace(25, 2, i % 2 ? "84" : "71");
        lines.push_back(line);
    }
    std::string split;
    // Kept across all lines, so the raw parser is also tried on an object that has been filled
    // before.
    core::GsiFields raw;
    for (const std::string& line : lines) {
        const core::GsiFields want = core::readGsiFields(core::splitAtSigns(line, split));
        // Without this, a field the raw parser failed to write could still hold the right text
        // from the previous line and pass.
        raw.word.fill("stale");
        raw.value.fill("stale");
        core::readRawGsiFields(line, raw);
        ASSERT_EQ(raw.hasName, want.hasName) << line;
        // The name counts only when one was found; otherwise raw.name may still be that of an
        // earlier line.
        if (want.hasName) {
            ASSERT_EQ(raw.name, want.name) << line;
        }
        ASSERT_EQ(raw.found, want.found) << line;
        // Entries from found onwards carry no meaning and may still read "stale", so the
        // comparison stops before them.
        for (std::size_t k = 0; k < static_cast<std::size_t>(want.found); ++k) {
            ASSERT_EQ(raw.word[k], want.word[k]) << line;
            ASSERT_EQ(raw.value[k], want.value[k]) << line;
        }
    }
}

// No point is made, yet the lists are finished as usual: the angle header counts 0,0, the index
// header 2,2 for its own two lines, and layout 2 writes a count of zero.
TEST(CoordReader, NoUsableLineStillBuildsHeadersAndMarkers)
{
    const Lists r = read("GSI", 2, {"nothing here"});
    EXPECT_EQ(r.coords, Lines{" 0"});
    EXPECT_EQ(r.dat, (Lines{core::PadRight(" PARSEL,------,------,------,0,0,24,3,5,9,7,2,0,0,", 126), "\x1A"}));
    EXPECT_EQ(r.inx, (Lines{core::PadRight(" PARSEL,------,------,------,2,2,24,3,5,9,7,2,", 126), "\x1A"}));
}

// The second line has the name Ad and then X where a number must stand. The error ends the reading
// there, so P3 is not reached.
TEST(CoordReader, BadFieldKeepsEarlierPointsWithoutHeaders)
{
    core::Workspace ws;
    ws.SourceType = "XYZ";
    ws.CoordOrder = 1;
    ws.SourceList = testutil::lines({"P1 1 2 3", "Ad X Y Z", "P3 1 2 3"});
    EXPECT_THROW_MSG(core::readCoordinateLines(ws, "a.xyz", kTime), core::FormatError,
                     "'X' is not a valid floating point value.");
    EXPECT_EQ(ws.CoordList.toVector(), Lines{"P1 1.000 2.000 3.000 ------"});
    // The single entry is the record of P1; the header and the closing line have not been added
    // when the error comes.
    EXPECT_EQ(ws.AngleList.size(), 1u);
    EXPECT_EQ(ws.IndexList.size(), 1u);
}

// Both lists are filled beforehand to tell them apart afterwards: the index list is emptied before
// the file fails, while the angle list keeps its old entry.
TEST(CoordReader, FileFailuresLeaveOnlyIndexListCleared)
{
    testutil::TempFolder dir;
    core::Workspace ws;
    ws.SourceType = "NCN";
    ws.IndexList.push_back("old");
    ws.AngleList.push_back("kept");
    bool loaded = false;
    const auto empty = dir.write("bos.ncn", "");
    // An empty file has no first line to take, which gives this message, and the callback that
    // reports a finished load is not called.
    EXPECT_THROW_MSG(core::kordosya(ws, empty, "bos.ncn", kTime, [&] { loaded = true; }), core::FormatError,
                     "List index out of bounds (0)");
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(ws.IndexList.empty());
    EXPECT_EQ(ws.AngleList.size(), 1u);
    // A file that does not exist ends in the same type of error as an empty one.
    EXPECT_THROW(core::kordosya(ws, dir.path() / "yok.ncn", "yok.ncn", kTime), core::FormatError);
}

TEST(CoordReader, ReadsAFileWithCodePageBytes)
{
    testutil::TempFolder dir;
    // The literal is split after F0 because a hex escape takes in every hex digit that follows,
    // and the A would become part of it.
    const auto file = dir.write("\xC3\xA7izim.ncn", "A\xFE 1 2 3 0 \"A\xF0"
                                                    "A\xC7\"\r\nB 4 5 6\r\n");
    core::Workspace ws;
    ws.SourceType = "NCN";
    core::kordosya(ws, file, "C:\\\xE7izim.ncn", kTime);
    EXPECT_EQ(ws.CoordList.toVector(), (Lines{"A\xFE 1.000 2.000 3.000 0 \"A\xF0"
                                              "A\xC7\"",
                                              "B 4.000 5.000 6.000 0 \"------\""}));
    // The job name comes from the name passed in, not from the file on disk. Its ASCII letters are
    // put in capitals, while the code page byte E7 stays as it is.
    EXPECT_EQ(ws.AngleList[0].substr(0, 7), " \xE7IZIM,");
}

} // namespace
