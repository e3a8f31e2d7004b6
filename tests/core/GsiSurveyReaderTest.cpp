// GSI files with observations: blocks of words through the builder, in the units each word names.
// The fixtures are written from the published word list (11 point, 21 Hz, 22 V, 31 to 33 distances,
// 71 and 41 codes, 81 to 86 coordinates, 87 and 88 heights).
#include "core/GsiSurveyReader.h"
#include "base/Codepage.h"
#include "base/Errors.h"
#include "core/FileKinds.h"
#include "core/Survey.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/core/TestUtil.h"
#include "tests/support/ThrowMessage.h"

namespace {

using testutil::Lines;

const std::string kData = std::string(M47_TEST_DATA) + "/survey/gsio/";

struct Result
{
    Lines angles;
    Lines coords;
    std::string notice;
    std::string status;
};

Result read(const Lines& source, int angleOrder = 0, int coordOrder = 0)
{
    core::Workspace ws;
    ws.AngleOrder = angleOrder;
    ws.CoordOrder = coordOrder;
    ws.SourceList = testutil::lines(source);
    core::SurveyBuilder b(ws, "ölçü.gsi");
    core::LoadedLines loaded(ws.SourceList);
    core::readGsiSurvey(loaded, b);
    b.finish();
    return {ws.AngleList.toVector(), ws.CoordList.toVector(), ws.Notice, ws.StatusNote};
}

// A GSI-16 word: index, information, the signed value right-aligned in 16 places.
std::string w(const char* indexAndInfo, const std::string& value)
{
    const bool negative = value.starts_with('-');
    const std::string digits = negative ? value.substr(1) : value;
    return std::string(indexAndInfo) + (negative ? "-" : "+") + std::string(16 - digits.size(), '0') + digits;
}

// The station S1 at Y 1000, X 1000, Z 100 with an instrument height of 1.5, and the point N2 north
// of it stored before.
const Lines kSetUp = {
    "*" + w("110001", "N2") + " " + w("81..10", "1000000") + " " + w("82..10", "1100000") + " " + w("83..10", "50000"),
    "*" + w("110002", "S1") + " " + w("84..10", "1000000") + " " + w("85..10", "1000000") + " " + w("86..10", "100000")
        + " " + w("88..10", "1500"),
};

// The backsight to N2 read at 50 gon: the circle reads 50 gon more than the bearing.
const std::string kBacksight = "*" + w("110003", "N2") + " " + w("21.102", "5000000") + " " + w("22.102", "10000000")
                               + " " + w("31..00", "100000");

Lines withSetUp(const Lines& more)
{
    Lines all = kSetUp;
    all.push_back(kBacksight);
    all.insert(all.end(), more.begin(), more.end());
    return all;
}

TEST(GsiSurveyReader, FileOfStationBacksightAndPoints)
{
    // KÖŞE1: Hz 150 gon is the bearing 100 gon (east); V 95 gon, 50 m: 49.84587 m level and
    // 3.92295 m up, so Y 1000 + 49.846, Z 100 + 1.5 + 3.923 - 1.8 = 103.623.
    core::Workspace ws;
    ws.AngleOrder = 0;
    ws.CoordOrder = 0;
    const core::InputKind* kind = core::inputKindById("GSIO");
    ASSERT_TRUE(kind);
    kind->load(ws, core::LoadRequest{kData + "istasyon.gsi", {}, {}, {}, {}, {}, {}});
    const std::string koseAngle = core::utf8ToCp1254("KÖŞE1 150.0000 95.0000 50.000 1.800 \"AGAC\"");
    EXPECT_EQ(ws.AngleList.toVector(), (Lines{
                                           "S1 0.0000 0.0000 0.000 1.500 \"------\"",
                                           "N2 50.0000 100.0000 100.000 1.500 \"------\"",
                                           koseAngle,
                                           "P2 250.0000 100.0000 20.000 1.500 \"------\"",
                                           "P3 350.0000 100.0000 0.000 1.500 \"------\"",
                                       }));
    EXPECT_EQ(ws.CoordList.toVector(), (Lines{
                                           "S1 1000.000 1000.000 100.000 0 \"------\"",
                                           "N2 1000.000 1100.000 50.000 0 \"------\"",
                                           core::utf8ToCp1254("KÖŞE1 1049.846 1000.000 103.623 0 \"AGAC\""),
                                           "P2 1000.001 980.002 100.003 0 \"------\"",
                                       }));
    EXPECT_EQ(ws.Notice, "1 noktanın koordinatı hesaplanamadı: 1 noktada mesafe yok");
}

// The point P observed after the backsight: Hz 150 gon is east of S1.
std::string observation(const std::string& words)
{
    return "*" + w("110005", "P") + " " + words;
}

struct UnitCase
{
    const char* name;
    std::string block;
    const char* angleLine;
    const char* coordLine;
    const char* status;
};

class GsiUnitTest : public testing::TestWithParam<UnitCase>
{
};

// Every word is read in the unit it names; the lists come out in gon and metres.
TEST_P(GsiUnitTest, WordsInTheirUnits)
{
    const UnitCase& c = GetParam();
    const Result r = read(withSetUp({c.block}));
    ASSERT_EQ(r.angles.size(), 3u);
    EXPECT_EQ(r.angles[2], c.angleLine);
    ASSERT_EQ(r.coords.size(), 3u);
    EXPECT_EQ(r.coords[2], c.coordLine);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.notice, "");
}

const char* const kEast = "P 1049.846 1000.000 105.423 0 \"------\"";
const char* const kFeet = "Dosyanın uzunlukları fit; metreye çevrildi";

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, GsiUnitTest, testing::Values(
    UnitCase{"GonAndMillimetres", observation(w("21.102", "15000000") + " " + w("22.102", "9500000") + " " + w("31..00", "50000")),
             "P 150.0000 95.0000 50.000 0.000 \"------\"", kEast, ""},
    UnitCase{"Gsi8", "110005+0000000P 21.102+15000000 22.102+09500000 31..00+00050000 ",
             "P 150.0000 95.0000 50.000 0.000 \"------\"", kEast, ""},
    UnitCase{"DecimalDegrees", observation(w("21.103", "13500000") + " " + w("22.103", "8550000") + " " + w("31..00", "50000")),
             "P 150.0000 95.0000 50.000 0.000 \"------\"", kEast, ""},
    UnitCase{"DegreesMinutesSeconds", observation(w("21.104", "13500000") + " " + w("22.104", "8530000") + " " + w("31..00", "50000")),
             "P 150.0000 95.0000 50.000 0.000 \"------\"", kEast, ""},
    UnitCase{"Mils", observation(w("21.105", "24000000") + " " + w("22.105", "15200000") + " " + w("31..00", "50000")),
             "P 150.0000 95.0000 50.000 0.000 \"------\"", kEast, ""},
    UnitCase{"TenthsOfMillimetres", observation(w("21.102", "15000000") + " " + w("22.102", "9500000") + " " + w("31..06", "500000")),
             "P 150.0000 95.0000 50.000 0.000 \"------\"", kEast, ""},
    UnitCase{"HundredthsOfMillimetres", observation(w("21.102", "15000000") + " " + w("22.102", "9500000") + " " + w("31..08", "5000000")),
             "P 150.0000 95.0000 50.000 0.000 \"------\"", kEast, ""},
    UnitCase{"ThousandthsOfFeet", observation(w("21.102", "15000000") + " " + w("22.102", "9500000") + " " + w("31..01", "164042")),
             "P 150.0000 95.0000 50.000 0.000 \"------\"", kEast, kFeet},
    UnitCase{"TenThousandthsOfFeet", observation(w("21.102", "15000000") + " " + w("22.102", "9500000") + " " + w("31..07", "1640420")),
             "P 150.0000 95.0000 50.000 0.000 \"------\"", kEast, kFeet},
    // V past 200 gon: the second face, Hz turned by 200 gon, the same point.
    UnitCase{"SecondFace", observation(w("21.102", "35000000") + " " + w("22.102", "30500000") + " " + w("31..00", "50000")),
             "P 350.0000 305.0000 50.000 0.000 \"------\"", kEast, ""},
    UnitCase{"HorizontalDistanceAndV", observation(w("21.102", "15000000") + " " + w("22.102", "9500000") + " " + w("32..00", "49846")),
             "P 150.0000 95.0000 50.000 0.000 \"------\"", kEast, ""},
    UnitCase{"HorizontalDistanceAndHeightDifference", observation(w("21.102", "15000000") + " " + w("32..00", "30000") + " " + w("33..00", "40000")),
             "P 150.0000 40.9666 50.000 0.000 \"------\"", "P 1030.000 1000.000 141.500 0 \"------\"", ""},
    UnitCase{"SlopeDistanceBeforeHorizontal", observation(w("21.102", "15000000") + " " + w("22.102", "9500000") + " " + w("31..00", "50000") + " " + w("32..00", "1")),
             "P 150.0000 95.0000 50.000 0.000 \"------\"", kEast, ""},
    UnitCase{"TargetHeightAndPointCode", observation(w("21.102", "15000000") + " " + w("22.102", "9500000") + " " + w("31..00", "50000") + " " + w("87..10", "1423") + " " + w("71....", "AGAC")),
             "P 150.0000 95.0000 50.000 1.423 \"AGAC\"", "P 1049.846 1000.000 104.000 0 \"AGAC\"", ""}
), [](const auto& row) { return std::string(row.param.name); });
// clang-format on

// The other layouts: YMK gives the level distance and the height difference, XYZ the northing first.
TEST(GsiSurveyReader, YmkAndXyzLayouts)
{
    const Result r = read(withSetUp({observation(w("21.102", "15000000") + " " + w("22.102", "9500000") + " "
                                                 + w("31..00", "50000") + " " + w("87..10", "1800"))}),
                          1, 1);
    ASSERT_EQ(r.angles.size(), 3u);
    EXPECT_EQ(r.angles[2], "P 150.0000 49.846 3.623 1.800 \"------\"");
    ASSERT_EQ(r.coords.size(), 3u);
    EXPECT_EQ(r.coords[2], "P 1000.000 1049.846 103.623 \"------\"");
}

// A code block (its first word 41) belongs to no point; a 41 inside a point's block is its code
// when no point code (71) is given.
TEST(GsiSurveyReader, CodesOfTheBlock)
{
    const std::string hz = w("21.102", "15000000") + " " + w("22.102", "9500000");
    const Result r = read(withSetUp({
        "*" + w("410004", "DUVAR"),
        "*" + w("110005", "A") + " " + hz + " " + w("41....", core::utf8ToCp1254("ÇİT")),
        "*" + w("110006", "B") + " " + hz + " " + w("41....", core::utf8ToCp1254("ÇİT")) + " " + w("71....", "AGAC"),
        "*" + w("110007", "C") + " " + hz,
    }));
    ASSERT_EQ(r.angles.size(), 5u);
    EXPECT_EQ(r.angles[2], core::utf8ToCp1254("A 150.0000 95.0000 0.000 0.000 \"ÇİT\""));
    EXPECT_EQ(r.angles[3], "B 150.0000 95.0000 0.000 0.000 \"AGAC\"");
    EXPECT_EQ(r.angles[4], "C 150.0000 95.0000 0.000 0.000 \"------\"");
}

struct NoticeCase
{
    const char* name;
    Lines lines;
    const char* notice;
};

class GsiNoticeTest : public testing::TestWithParam<NoticeCase>
{
};

// Points left without coordinates are counted by reason.
TEST_P(GsiNoticeTest, UncomputedPoints)
{
    const NoticeCase& c = GetParam();
    EXPECT_EQ(read(c.lines).notice, c.notice);
}

const std::string kToP = " " + w("21.102", "15000000") + " " + w("22.102", "9500000") + " " + w("31..00", "50000");

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, GsiNoticeTest, testing::Values(
    NoticeCase{"BeforeAnyStation", {"*" + w("110001", "P") + kToP},
               "1 noktanın koordinatı hesaplanamadı: 1 noktada istasyon yok"},
    NoticeCase{"StationNotKnown", {"*" + w("110001", "S9") + " " + w("88..10", "1500"), "*" + w("110002", "P") + kToP},
               "1 noktanın koordinatı hesaplanamadı: 1 noktada istasyonun koordinatı yok"},
    // The first observation after the set-up targets no known point: the circle's orientation is not known.
    NoticeCase{"FirstTargetNotKnown", {kSetUp[1], "*" + w("110003", "Q") + kToP, "*" + w("110004", "N2") + kToP},
               "2 noktanın koordinatı hesaplanamadı: 2 noktada istasyonun yöneltmesi yok"},
    NoticeCase{"AnglesOnly", withSetUp({"*" + w("110005", "P") + " " + w("21.102", "15000000")}),
               "1 noktanın koordinatı hesaplanamadı: 1 noktada mesafe yok"}
), [](const auto& row) { return std::string(row.param.name); });
// clang-format on

// A set-up over a point known by name takes its coordinates; a station before it serves as the
// backsight.
TEST(GsiSurveyReader, StationOverKnownPointOrientedOnEarlierStation)
{
    // From N2 (Y 1000, X 1100, Z 50) S1 lies south: bearing 200 gon, read at 0 gon. P at Hz 100
    // gon is then bearing 300 gon (west), 49.846 m level.
    const Result r = read(withSetUp({
        "*" + w("110004", "N2") + " " + w("88..10", "1600"),
        "*" + w("110005", "S1") + " " + w("21.102", "0") + " " + w("22.102", "10000000") + " " + w("31..00", "100000"),
        "*" + w("110006", "P") + " " + w("21.102", "10000000") + " " + w("22.102", "9500000") + " "
            + w("31..00", "50000"),
    }));
    EXPECT_EQ(r.notice, "");
    ASSERT_EQ(r.angles.size(), 5u);
    EXPECT_EQ(r.angles[2], "N2 0.0000 0.0000 0.000 1.600 \"------\"");
    ASSERT_EQ(r.coords.size(), 5u);
    EXPECT_EQ(r.coords[2], "N2 1000.000 1100.000 50.000 0 \"------\"");
    EXPECT_EQ(r.coords[4], "P 950.154 1100.000 55.523 0 \"------\"");
}

struct BrokenCase
{
    const char* name;
    std::string block;
    const char* message;
};

class GsiBrokenTest : public testing::TestWithParam<BrokenCase>
{
};

// A word the reader reads that breaks the word's form stops the load, naming the line and the word.
TEST_P(GsiBrokenTest, StopsAtTheWord)
{
    const BrokenCase& c = GetParam();
    EXPECT_THROW_MSG(read(withSetUp({c.block})), core::FormatError, c.message);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, GsiBrokenTest, testing::Values(
    BrokenCase{"LetterInHz", observation(w("21.102", "150000X0")),
               "ölçü.gsi, 4. satır: yatay açı okunamadı: '21.102+00000000150000X0'"},
    BrokenCase{"AngleUnitUnknown", observation(w("21.100", "15000000")),
               "ölçü.gsi, 4. satır: yatay açı okunamadı: '21.100+0000000015000000'"},
    BrokenCase{"SixtyMinutes", observation(w("21.102", "15000000") + " " + w("22.104", "8560000")),
               "ölçü.gsi, 4. satır: düşey açı okunamadı: '22.104+0000000008560000'"},
    BrokenCase{"DistanceWithoutSign", observation(w("21.102", "15000000") + " 31..00 00050000"),
               "ölçü.gsi, 4. satır: eğik mesafe okunamadı: '31..00'"},
    BrokenCase{"SeventeenDigits", observation(w("21.102", "15000000") + " 31..00+00000000000050000"),
               "ölçü.gsi, 4. satır: eğik mesafe okunamadı: '31..00+00000000000050000'"},
    BrokenCase{"TargetHeightCut", observation(w("21.102", "15000000") + " 87..10+"),
               "ölçü.gsi, 4. satır: hedef yüksekliği okunamadı: '87..10+'"},
    BrokenCase{"NameWithoutValue", core::utf8ToCp1254("*11KÖŞE 21.102+0000000015000000"),
               "ölçü.gsi, 4. satır: nokta adı okunamadı: '11KÖŞE'"}
), [](const auto& row) { return std::string(row.param.name); });
// clang-format on

struct HeadCase
{
    const char* name;
    std::string head;
    bool observations;
};

class GsiHeadTest : public testing::TestWithParam<HeadCase>
{
};

// Only GSI blocks with observation words are claimed, whatever the name; no other kind's lines.
TEST_P(GsiHeadTest, ClaimsObservationBlocksOnly)
{
    const HeadCase& c = GetParam();
    EXPECT_EQ(core::holdsGsiObservations(c.head), c.observations);
    const core::InputKind* kind = core::recognise(core::inputKinds(), {".TXT", c.head});
    EXPECT_EQ(kind && kind->id == "GSIO", c.observations);
    const core::InputKind* named = core::recognise(core::inputKinds(), {".GSI", c.head});
    ASSERT_TRUE(named);
    EXPECT_EQ(named->id == "GSIO", c.observations) << named->id;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, GsiHeadTest, testing::Values(
    HeadCase{"Gsi16Observations", kSetUp[0] + "\r\n" + kSetUp[1] + "\r\n" + kBacksight + "\r\n", true},
    HeadCase{"Gsi8Observation", "110001+000000P1 21.102+15000000 22.102+09500000\n", true},
    HeadCase{"SlopeDistanceAlone", "110001+000000P1 31..00+00050000\n", true},
    HeadCase{"CutInsideALine", kBacksight + "\n*110004+00000000000000P2 21.1", true},
    HeadCase{"CoordinatesOnly", kSetUp[0] + "\r\n" + kSetUp[1] + "\r\n", false},
    HeadCase{"CodeBlockOnly", "*410001+000000000000DUVAR\n", false},
    HeadCase{"LevelStaffReadings", "110001+00000001 32...8+00012345 331.08+00123456\n", false},
    HeadCase{"AnotherLineFirst", "Leica\n" + kBacksight + "\n", false},
    HeadCase{"RawFile", "A,S1,1.500\nC,P1,150.0000,95.0000,50.000,1.800,AGAC\n", false},
    HeadCase{"CoordinateList", "P12 450123.456 4512345.678 123.400 0 \"------\"\n", false},
    HeadCase{"Sdr", "00NMSDR33 V04-04.02    01-Jan-00 00:00 113111\n", false},
    HeadCase{"NikonRaw", "CO,Nikon RAW data format V2.00\nST,S1,,,,1.500,0.0000,0.0000\n", false},
    HeadCase{"TopconKeywords", "JOB     TEST\nSTN     S1,1.500\n", false},
    HeadCase{"LandXml", "<?xml version=\"1.0\"?>\n<LandXML>\n", false},
    HeadCase{"DelimitedText", "21,150.0000,95.0000,50.000\n", false}
), [](const auto& row) { return std::string(row.param.name); });
// clang-format on

// The files of the other kinds, the GSI coordinate files among them, stay their kinds.
TEST(GsiSurveyReader, SampleFilesKeepTheirKinds)
{
    const std::string examples = std::string(M47_TEST_DATA) + "/../../examples/";
    const std::string app = std::string(M47_TEST_DATA) + "/app/";
    const std::pair<std::string, const char*> files[] = {
        {examples + "ada.m47", "M47"},    {examples + "parsel.gsi", "GSI"}, {examples + "kadastro.ncn", "NCN"},
        {examples + "yol.xyz", "XYZ"},    {examples + "bina.nkt", "NKT"},   {app + "ada.gsi", "GSI"},
        {kData + "istasyon.gsi", "GSIO"},
    };
    for (const auto& [file, id] : files) {
        const core::InputKind* kind = core::recogniseFile(file);
        ASSERT_TRUE(kind) << file;
        EXPECT_EQ(kind->id, id) << file;
    }
}

} // namespace
