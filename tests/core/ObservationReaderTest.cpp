/*
 * Runs small raw survey records through core::readObservationLines and compares the angle and
 * coordinate lines it writes with fixed texts. Where the two lists are enough, a test goes through
 * read(), which puts the records in a fresh Workspace, sets both output orders, runs the reader
 * and copies the lists out. Tests that look at the lists after an exception, or at CoordOrigins,
 * hold their own Workspace, since the one inside read() is gone when it returns or throws.
 */
#include "base/Errors.h"
#include "core/Readers.h"

#include <gtest/gtest.h>

#include "tests/core/TestUtil.h"
#include "tests/support/ThrowMessage.h"

namespace {

using testutil::Lines;

// Counting fields from 0, the target height is field 7, the coordinates are fields 8 to 10 and the
// code is field 18. P13 ends after its two angles, so its distance, target height and coordinates
// come out as zero and its code as "0".
const Lines kRawFile = {
    "A,ST1,4512345.678,512345.678,105.250,1.550",
    "C,P12,1234567,600000,0,125.4567,0,1.700,4512400.123,512380.456,104.321,0,0,0,0,0,0,0,KOSE",
    "F,P13,100000,583200",
    "X,this line is skipped",
};

struct Lists
{
    Lines angles;
    Lines coords;
};

// Each call has its own Workspace, so no instrument height or earlier line carries over from
// another call.
Lists read(const Lines& source, int angleOrder, int coordOrder)
{
    core::Workspace ws;
    ws.AngleOrder = angleOrder;
    ws.CoordOrder = coordOrder;
    ws.SourceList = testutil::lines(source);
    core::readObservationLines(ws);
    return {ws.AngleList.toVector(), ws.CoordList.toVector()};
}

// AngleOrder 0 divides the raw angles by 6480 to get gon: 1234567 / 6480 = 190.5196. The slope
// distance is only rounded, 125.4567 to 125.457.
const Lines kYde = {
    "ST1 0.0000 0.0000 0.000 1.550 \"------\"",
    "P12 190.5196 92.5926 125.457 1.700 \"KOSE\"",
    "P13 15.4321 90.0000 0.000 0.000 \"0\"",
};
// AngleOrder 1 replaces the vertical angle and slope distance by horizontal distance and height
// difference. For P12, 125.4567 * sin(92.5926 gon) = 124.608 and 125.4567 * cos(92.5926 gon) +
// 1.550 - 1.700 = 14.415. P13 has no distance, so only the instrument height 1.550 is left.
const Lines kYmk = {
    "ST1 0.0000 0.0000 0.000 1.550 \"------\"",
    "P12 190.5196 124.608 14.415 1.700 \"KOSE\"",
    "P13 15.4321 0.000 1.550 0.000 \"0\"",
};

struct ExampleCase
{
    // Becomes part of the gtest name, so it must be unique in its table and use only letters,
    // digits and underscores.
    const char* name;
    int angleOrder;
    int coordOrder;
    Lines angles;
    Lines coords;
};

class WorkedExample : public testing::TestWithParam<ExampleCase>
{
};

TEST_P(WorkedExample, AngleAndCoordinateLines)
{
    const Lists r = read(kRawFile, GetParam().angleOrder, GetParam().coordOrder);
    EXPECT_EQ(r.angles, GetParam().angles);
    EXPECT_EQ(r.coords, GetParam().coords);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, WorkedExample, testing::Values(
    ExampleCase{"yde_ncn_leaves_out_zero_point", 0, 0, kYde, {
        "ST1 512345.678 4512345.678 105.250 0 \"------\"",
        "P12 512380.456 4512400.123 104.321 0 \"KOSE\""}},
    ExampleCase{"ymk_xyz", 1, 1, kYmk, {
        "ST1 4512345.678 512345.678 105.250 \"------\"",
        "P12 4512400.123 512380.456 104.321 \"KOSE\"",
        "P13 0.000 0.000 0.000 \"0\""}},
    ExampleCase{"yde_nkt_count_line_first", 0, 2, kYde, {
        " 3",
        "512345.678 4512345.678 105.250 ST1 \"------\"",
        "512380.456 4512400.123 104.321 P12 \"KOSE\"",
        "0.000 0.000 0.000 P13 \"0\""}}
), [](const auto& row) { return std::string(row.param.name); });
// clang-format on

TEST(ObservationReader, RecordKindsAndFieldShifts)
{
    // The kind has to be a capital in the very first column: a blank or tab before it, or a small
    // letter, makes the line add nothing.
    const Lists r = read({" A,S", "\tC,P", "a,x", "c,x", "f,x", "", "Z", "F,P1,,123456", "C,P1,123456"}, 0, 0);
    // "F" and "C" give the same line; the empty field moves 123456 to the horizontal angle.
    EXPECT_EQ(r.angles, (Lines{"P1 19.0519 0.0000 0.000 0.000 \"0\"", "P1 19.0519 0.0000 0.000 0.000 \"0\""}));
    EXPECT_TRUE(r.coords.empty());
}

TEST(ObservationReader, ZeroPointLeftOutShiftsPairingInNcnOnly)
{
    // O1 and T both have all-zero coordinates, but only the observation O1 is left out; the
    // station T stays. O2 is therefore the second NCN line while its angle line is the third. NKT
    // keeps O1 and counts 4.
    const Lines source = {"A,S,1,2,3,1.5", "C,O1,0,0,0,0,0,0,0,0,0", "C,O2,0,0,0,0,0,0,5,6,7", "A,T,0,0,0,0"};
    const Lists ncn = read(source, 0, 0);
    ASSERT_EQ(ncn.angles.size(), 4u);
    EXPECT_EQ(ncn.coords, (Lines{"S 2.000 1.000 3.000 0 \"------\"", "O2 6.000 5.000 7.000 0 \"0\"",
                                 "T 0.000 0.000 0.000 0 \"------\""}));
    EXPECT_EQ(read(source, 0, 2).coords.front(), " 4");
}

// Each coordinate line knows the angle line of its record and whether that is a station, also
// behind a point left out and behind the NKT count line; reading a coordinate list forgets them.
TEST(ObservationReader, CoordinateLinesKnowTheirRecord)
{
    using Origins = std::vector<std::pair<std::uint32_t, bool>>;
    // Angle lines are numbered from 0 and X takes no number: P0 is 0, S 1, O1 2, O2 3 and T 4.
    const Lines source = {"C,P0,0,0,0,0,0,0,1,1,1", "A,S,1,2,3,1.5",          "X",
                          "C,O1,0,0,0,0,0,0,0,0,0", "C,O2,0,0,0,0,0,0,5,6,7", "A,T,0,0,0,0"};
    // The NKT count line has no origin of its own, so origin i belongs to coordinate line i + 1
    // there.
    const std::pair<int, Origins> cases[] = {
        {0, {{0, false}, {1, true}, {3, false}, {4, true}}},
        {2, {{0, false}, {1, true}, {2, false}, {3, false}, {4, true}}},
    };
    for (const auto& [coordOrder, expected] : cases) {
        core::Workspace ws;
        ws.CoordOrder = coordOrder;
        ws.SourceList = testutil::lines(source);
        core::readObservationLines(ws);
        Origins origins;
        for (const core::CoordOrigin& o : ws.CoordOrigins)
            origins.emplace_back(o.angleLine, o.station);
        EXPECT_EQ(origins, expected) << "CoordOrder " << coordOrder;

        // The Workspace is used again because it still holds the origins of the first read; with a
        // new one the check below would prove nothing.
        ws.SourceType = "NCN";
        ws.CoordOrder = 0;
        ws.SourceList = testutil::lines({"P 1 2 3"});
        core::readCoordinateLines(ws, "P.NCN", core::JobTime{});
        EXPECT_TRUE(ws.CoordOrigins.empty());
    }
}

TEST(ObservationReader, InstrumentHeightFollowsTheLastStation)
{
    // Level sightings (100 gon) of 10 m with target height 1: height difference = ih - 1.
    const Lines source = {"C,P0,0,648000,0,10,0,1", "A,S1,0,0,0,1.5", "C,P1,0,648000,0,10,0,1", "A,S2,0,0,0,2.25",
                          "C,P2,0,648000,0,10,0,1"};
    const Lists r = read(source, 1, 1);
    EXPECT_EQ(r.angles[0], "P0 0.0000 10.000 -1.000 1.000 \"0\"");
    EXPECT_EQ(r.angles[2], "P1 0.0000 10.000 0.500 1.000 \"0\"");
    EXPECT_EQ(r.angles[4], "P2 0.0000 10.000 1.250 1.000 \"0\"");
}

TEST(ObservationReader, LongRecordsAreReadNormally)
{
    const std::string code(250, 'K');
    const Lists r = read({"C,P1,6480,6480,0,1,0,1,10,20,30,0,0,0,0,0,0,0," + code}, 0, 0);
    EXPECT_EQ(r.angles, Lines{"P1 1.0000 1.0000 1.000 1.000 \"" + code + "\""});
    EXPECT_EQ(r.coords, Lines{"P1 20.000 10.000 30.000 0 \"" + code + "\""});
}

TEST(ObservationReader, OutOfRangeAnglesAreWrittenAsTheyCome)
{
    // 2592000 / 6480 = 400 and -6480 / 6480 = -1; neither is brought back into one full circle.
    const Lists r = read({"C,P,2592000,-6480"}, 0, 1);
    EXPECT_EQ(r.angles, Lines{"P 400.0000 -1.0000 0.000 0.000 \"0\""});
}

TEST(ObservationReader, EmptyFileGivesEmptyListsOrTheZeroCountLine)
{
    EXPECT_TRUE(read({}, 0, 0).coords.empty());
    EXPECT_EQ(read({"X"}, 0, 2).coords, Lines{" 0"});
}

struct BadCase
{
    const char* name;
    std::string line;
    // The whole field as the error message quotes it, not just the character that spoils it.
    const char* field;
};

class BadField : public testing::TestWithParam<BadCase>
{
};

TEST_P(BadField, StopsAtTheRecordKeepingEarlierLines)
{
    core::Workspace ws;
    ws.CoordOrder = 2;
    ws.SourceList = testutil::lines({"A,S,1,2,3,1.5", GetParam().line, "A,T,1,2,3,4"});
    EXPECT_THROW_MSG(core::readObservationLines(ws), core::FormatError,
                     std::string("'") + GetParam().field + "' is not a valid floating point value.");
    // The bad record leaves nothing in either list, even in the "coordinate" case, where its angle
    // fields are valid.
    EXPECT_EQ(ws.AngleList.size(), 1u);
    EXPECT_EQ(ws.CoordList.toVector(), Lines{"2.000 1.000 3.000 S \"------\""}); // no count line
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, BadField, testing::Values(
    BadCase{"station_height", "A,S2,1,2,3,1.5m", "1.5m"},
    BadCase{"horizontal_angle", "C,P,12x", "12x"},
    BadCase{"slope_distance", "C,P,1,2,X,1O", "1O"},
    BadCase{"coordinate", "C,P,1,2,X,1,X,1,4512400,51238O", "51238O"}
), [](const auto& row) { return std::string(row.param.name); });
// clang-format on

TEST(ObservationReader, DroppedFieldsAreNeverNumbers)
{
    // Fields 4, 6 and 11 to 17 hold text here; converting one of them to a number would end in a
    // FormatError.
    EXPECT_NO_THROW(read({"C,P,1,2,any,1,thing,1,1,2,3,a,b,c,d,e,f,g,KOD"}, 1, 0));
}

TEST(ObservationReader, MissingFileAddsNothing)
{
    core::Workspace ws;
    EXPECT_THROW(core::ydedosya(ws, "/nonexistent/m47/a.m47"), core::FormatError);
    EXPECT_TRUE(ws.AngleList.empty());
}

} // namespace
