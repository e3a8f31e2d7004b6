// Topcon GTS-7 field files through the survey builder: the records' fields in the file's units,
// the points placed as the records say, and the lines the lists get.
#include "core/GtsReader.h"

#include "base/Codepage.h"
#include "base/Errors.h"
#include "core/FileKinds.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "tests/core/TestUtil.h"
#include "tests/support/ThrowMessage.h"

namespace {

using testutil::Lines;

std::string cp(std::string_view utf8)
{
    return core::utf8ToCp1254(utf8);
}

Lines cpLines(const std::vector<std::string_view>& utf8)
{
    Lines out;
    for (const std::string_view l : utf8)
        out.push_back(cp(l));
    return out;
}

std::string fixture(const char* name)
{
    std::ifstream in(std::string(M47_TEST_DATA "/survey/gts/") + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

core::Workspace read(std::string text, int angleOrder = 0, int coordOrder = 1)
{
    core::Workspace ws;
    ws.AngleOrder = angleOrder;
    ws.CoordOrder = coordOrder;
    ws.SourceList = core::LineList::fromText(std::move(text));
    core::SurveyBuilder b(ws, "ada.gt7");
    core::LoadedLines loaded(ws.SourceList);
    core::readGts(loaded, b);
    b.finish();
    return ws;
}

core::Workspace read(const Lines& lines, int angleOrder = 0, int coordOrder = 1)
{
    std::string text;
    for (const std::string& l : lines)
        text += l + "\n";
    return read(std::move(text), angleOrder, coordOrder);
}

// ada.gt7: station ST1 at E 500000, N 4500000, Z 100 (ih 1.550), BKB bearing 90 deg at reading 0,
// so the orientation is 100 gon. Hand-worked points:
//   ST2 (BS, 0 deg, level, 100 m): due east, Z 100 + 1.550 - 1.700 = 99.850
//   P1 (45 deg, level, 100 m): azimuth 135 deg, N -70.711, E +70.711
//   P2: angles only, no coordinates
//   Ş3 (HD 180 deg, 50 m level, -2 m): due west, zenith 100 + atan(2/50) = 102.5451 gon,
//       slope 50.040, Z 100 + 1.550 - 2 - 1.600 = 97.950
//   P4: the file's own coordinates from the XYZ after it
const Lines kAdaYde = cpLines({
    "ST1 0.0000 0.0000 0.000 1.550 \"------\"",
    "ST2 0.0000 100.0000 100.000 1.700 \"\"",
    "P1 50.0000 100.0000 100.000 1.700 \"KÖŞE\"",
    "P2 100.0000 100.0000 0.000 1.500 \"\"",
    "Ş3 200.0000 102.5451 50.040 1.600 \"AĞAÇ\"",
    "P4 33.8889 94.4444 10.000 1.500 \"DİREK\"",
});

struct ExampleCase
{
    const char* name;
    int angleOrder, coordOrder;
    Lines angles, coords;
};

class GtsWorkedExample : public testing::TestWithParam<ExampleCase>
{
};

TEST_P(GtsWorkedExample, AngleAndCoordinateLines)
{
    const ExampleCase& c = GetParam();
    const core::Workspace ws = read(fixture("ada.gt7"), c.angleOrder, c.coordOrder);
    EXPECT_EQ(ws.AngleList.toVector(), c.angles);
    EXPECT_EQ(ws.CoordList.toVector(), c.coords);
    EXPECT_EQ(ws.Notice, "1 noktanın koordinatı hesaplanamadı: 1 noktada mesafe yok");
    EXPECT_EQ(ws.StatusNote, "");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Ada, GtsWorkedExample, testing::Values(
    ExampleCase{"yde_ncn", 0, 0, kAdaYde, cpLines({
        "ST1 500000.000 4500000.000 100.000 0 \"POLİGON\"",
        "ST2 500100.000 4500000.000 99.850 0 \"\"",
        "P1 500070.711 4499929.289 99.850 0 \"KÖŞE\"",
        "Ş3 499950.000 4500000.000 97.950 0 \"AĞAÇ\"",
        "P4 500005.000 4500008.660 101.000 0 \"DİREK\""})},
    ExampleCase{"ymk_xyz", 1, 1, cpLines({
        "ST1 0.0000 0.0000 0.000 1.550 \"------\"",
        "ST2 0.0000 100.000 -0.150 1.700 \"\"",
        "P1 50.0000 100.000 -0.150 1.700 \"KÖŞE\"",
        "P2 100.0000 0.000 0.050 1.500 \"\"",
        "Ş3 200.0000 50.000 -2.050 1.600 \"AĞAÇ\"",
        "P4 33.8889 9.962 0.922 1.500 \"DİREK\""}), cpLines({
        "ST1 4500000.000 500000.000 100.000 \"POLİGON\"",
        "ST2 4500000.000 500100.000 99.850 \"\"",
        "P1 4499929.289 500070.711 99.850 \"KÖŞE\"",
        "Ş3 4500000.000 499950.000 97.950 \"AĞAÇ\"",
        "P4 4500008.660 500005.000 101.000 \"DİREK\""})},
    ExampleCase{"yde_nkt", 0, 2, kAdaYde, cpLines({
        " 5",
        "500000.000 4500000.000 100.000 ST1 \"POLİGON\"",
        "500100.000 4500000.000 99.850 ST2 \"\"",
        "500070.711 4499929.289 99.850 P1 \"KÖŞE\"",
        "499950.000 4500000.000 97.950 Ş3 \"AĞAÇ\"",
        "500005.000 4500008.660 101.000 P4 \"DİREK\""})}
), [](const auto& row) { return std::string(row.param.name); });
// clang-format on

// Rays go from the station to each point, the backsight's included; the stored point P4 keeps its
// ray too.
TEST(GtsReader, EveryPointHasItsRayFromTheStation)
{
    const core::Workspace ws = read(fixture("ada.gt7"), 0, 1);
    std::vector<std::pair<std::uint32_t, bool>> origins;
    for (const core::CoordOrigin& o : ws.CoordOrigins)
        origins.emplace_back(o.angleLine, o.station);
    EXPECT_EQ(origins,
              (std::vector<std::pair<std::uint32_t, bool>>{{0, true}, {1, false}, {2, false}, {4, false}, {5, false}}));
}

// feet.gt7, in feet and gon: a stored point no one observes (N9), a stored backsight (K1) at
// 1000 ft north of the station K2 and no BKB: the backsight reading 50 gon points north, so A1 at
// 150 gon lies due east, 100 ft = 30.480 m away.
TEST(GtsReader, FeetAndGonWithTheBacksightOrientingTheStation)
{
    const core::Workspace ws = read(fixture("feet.gt7"), 0, 1);
    EXPECT_EQ(ws.AngleList.toVector(), cpLines({
                                           "K2 0.0000 0.0000 0.000 1.524 \"------\"",
                                           "K1 50.0000 100.0000 0.000 1.524 \"\"",
                                           "A1 150.0000 100.0000 30.480 1.524 \"YOL\"",
                                       }));
    EXPECT_EQ(ws.CoordList.toVector(), cpLines({
                                           "N9 6.096 3.048 9.144 \"SINIR\"",
                                           "K2 304.800 304.800 15.240 \"------\"",
                                           "K1 609.600 304.800 15.240 \"NİRENGİ\"",
                                           "A1 304.800 335.280 15.240 \"YOL\"",
                                       }));
    EXPECT_EQ(ws.Notice, "");
    EXPECT_EQ(ws.StatusNote, "Dosyanın uzunlukları fit; metreye çevrildi");
}

struct UnitCase
{
    const char* name;
    const char* units; // the UNITS line; empty: none
    const char* measurement; // of P, from S at (0, 0, 0) oriented to north
    const char* angleLine;
    const char* coordLine;
};

class GtsUnits : public testing::TestWithParam<UnitCase>
{
};

TEST_P(GtsUnits, AnglesAndLengthsInGonAndMetres)
{
    const UnitCase& c = GetParam();
    Lines lines;
    if (*c.units)
        lines.push_back(c.units);
    for (const char* l : {"STN     S,0.000,", "XYZ     0.000,0.000,0.000", "BKB     B,0,0", "SS      P,0,"})
        lines.push_back(l);
    lines.push_back(c.measurement);
    const core::Workspace ws = read(lines, 0, 1);
    ASSERT_EQ(ws.AngleList.size(), 2u);
    EXPECT_EQ(ws.AngleList[1], c.angleLine);
    ASSERT_EQ(ws.CoordList.size(), 2u);
    EXPECT_EQ(ws.CoordList[1], c.coordLine);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, GtsUnits, testing::Values(
    UnitCase{"dms_metres_unless_told", "", "SD 90.3000,90.0000,10.000",
             "P 100.5556 100.0000 10.000 0.000 \"\"", "P -0.087 10.000 0.000 \"\""},
    UnitCase{"dms_negative_reading", "UNITS M,D", "SD -90.0000,90.0000,10.000",
             "P 300.0000 100.0000 10.000 0.000 \"\"", "P 0.000 -10.000 0.000 \"\""},
    UnitCase{"gon", "UNITS M,G", "SD 100.0000,100.0000,10.000",
             "P 100.0000 100.0000 10.000 0.000 \"\"", "P 0.000 10.000 0.000 \"\""},
    UnitCase{"mils", "UNITS M,MIL", "SD 1600,1600,10.000",
             "P 100.0000 100.0000 10.000 0.000 \"\"", "P 0.000 10.000 0.000 \"\""},
    UnitCase{"feet", "UNITS F,G", "SD 0,50,10",
             "P 0.0000 50.0000 3.048 0.000 \"\"", "P 2.155 0.000 2.155 \"\""},
    UnitCase{"us_feet", "UNITS US,G", "SD 0,100,3937",
             "P 0.0000 100.0000 1200.000 0.000 \"\"", "P 1200.000 0.000 0.000 \"\""},
    UnitCase{"lower_case_words", "units   m,g", "sd      0,100,10",
             "P 0.0000 100.0000 10.000 0.000 \"\"", "P 10.000 0.000 0.000 \"\""},
    UnitCase{"hd_level_and_rise", "UNITS M,G", "HD 0,3,4",
             "P 0.0000 40.9666 5.000 0.000 \"\"", "P 3.000 0.000 4.000 \"\""}
), [](const auto& row) { return std::string(row.param.name); });
// clang-format on

TEST(GtsReader, PointsWithoutCoordinatesAreCountedByReason)
{
    const core::Workspace ws
        = read(Lines{"UNITS M,G", "SS P0,0,", "SD 0,100,1", "STN S1,1.5", "SS P1,1,", "SD 0,100,10", "STN S2,1.5",
                     "XYZ 0,0,0", "SS P2,1,", "SD 0,100,10", "BS P9,1", "HV 0,100", "SS P3,1,", "SD 0,100,10"});
    EXPECT_EQ(ws.Notice, "5 noktanın koordinatı hesaplanamadı: 1 noktada istasyon yok, 1 noktada istasyonun "
                         "koordinatı yok, 3 noktada istasyonun yöneltmesi yok");
    EXPECT_EQ(ws.CoordList.toVector(), (Lines{"S2 0.000 0.000 0.000 \"------\""}));
}

struct BrokenCase
{
    const char* name;
    std::vector<std::string_view> lines; // UTF-8
    const char* message;
};

class GtsBroken : public testing::TestWithParam<BrokenCase>
{
};

TEST_P(GtsBroken, StopsAtTheRecordWithTheFieldNamed)
{
    const Lines lines = cpLines(GetParam().lines);
    EXPECT_THROW_MSG(read(lines), core::FormatError, GetParam().message);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, GtsBroken, testing::Values(
    BrokenCase{"minutes_of_sixty", {"STN S,1", "SS P,1,", "SD 10.6000,90,10"},
               "ada.gt7, 3. satır: yatay açı okunamadı: '10.6000'"},
    BrokenCase{"zenith_not_a_number", {"UNITS M,G", "SS P,1,", "HV 10,1O0"},
               "ada.gt7, 3. satır: düşey açı okunamadı: '1O0'"},
    BrokenCase{"distance_missing", {"SS P,1,", "SD 10,90"},
               "ada.gt7, 2. satır: eğik mesafe okunamadı: ''"},
    BrokenCase{"target_height_in_turkish", {"SS P,1.ş,", "SD 10,90,1"},
               "ada.gt7, 1. satır: hedef yüksekliği okunamadı: '1.ş'"},
    BrokenCase{"measurement_without_a_point", {"STN S,1", "HV 10,90"},
               "ada.gt7, 2. satır: nokta adı okunamadı: 'HV 10,90'"},
    BrokenCase{"station_without_a_name", {"STN ,1.5"},
               "ada.gt7, 1. satır: nokta adı okunamadı: ''"},
    BrokenCase{"northing_missing", {"STN S,1", "XYZ 100.0,,5"},
               "ada.gt7, 2. satır: kuzey okunamadı: ''"},
    BrokenCase{"length_unit", {"UNITS X,D"},
               "ada.gt7, 1. satır: uzunluk birimi okunamadı: 'X'"},
    BrokenCase{"angle_unit", {"UNITS M,R"},
               "ada.gt7, 1. satır: açı birimi okunamadı: 'R'"}
), [](const auto& row) { return std::string(row.param.name); });
// clang-format on

// Records of no use to the lists are passed over, known ones and unknown ones alike.
TEST(GtsReader, OtherRecordsArePassedOver)
{
    const core::Workspace ws
        = read(Lines{"GTS-700 v1.0", "TTools v1.0", "JOB     X,Y", "ATMOS   15,1013", "NOTE    any, text", "CTL     1",
                     "OFFSET  0.1,0,0", "MLM     1,2,3,4,5", "", "   ", "ABC     1,2,3"});
    EXPECT_TRUE(ws.AngleList.empty());
    EXPECT_TRUE(ws.CoordList.empty());
    EXPECT_EQ(ws.Notice, "");
}

// ---------------------------------------------------------------------------------------------
// Recognition

const core::InputKind* kindOf(const char* nameEnd, const std::string& head)
{
    return core::recognise(core::inputKinds(), {nameEnd, head});
}

TEST(GtsRecognition, ContentTellsWhateverTheName)
{
    const std::string ada = fixture("ada.gt7");
    for (const char* nameEnd : {".GT7", ".TXT", ".DAT", ".M47", ".NCN"}) {
        const core::InputKind* k = kindOf(nameEnd, ada);
        ASSERT_NE(k, nullptr) << nameEnd;
        EXPECT_EQ(k->id, "GTS7") << nameEnd;
    }
    EXPECT_EQ(kindOf(".TXT", fixture("feet.gt7"))->id, "GTS7");
    // Unread, or content of no kind: the name alone.
    EXPECT_EQ(kindOf(".GT7", "")->id, "GTS7");
    EXPECT_EQ(kindOf(".GT7", "hello\r\n")->id, "GTS7");
}

TEST(GtsRecognition, OtherKindsAreNotClaimed)
{
    const char* heads[] = {
        "A,ST1,4512345.678,512345.678,105.250,1.550\r\nC,P12,1234567,600000,0\r\nF,P13,100000,583200\r\n",
        "*110001+0000000000000A12 81..10+0000000512345678 82..10+0000004512345678\r\n",
        "110001+00000A12 21.102+19723700 22.102+10000000 31..00+00045179\r\n",
        "00NMSDR33 V04-04.02    17-Dec-26 10:00 211111\r\n02TP0001 1.550\r\n",
        "CO,Nikon RAW data format V2.00\r\nST,S1,,B1,,1.500,0.0000,0.0000\r\nSS,P1,1.500,10.000,0.0000,90.0000\r\n",
        "<?xml version=\"1.0\"?>\r\n<LandXML version=\"1.2\">\r\n</LandXML>\r\n",
        "STN,700004.21,450012.345,21.43,CP\r\nHD,700005.21,450013.345,21.40,CP\r\n",
        "P1 100.0 200.0 10.0 KOD\r\nP2 101.0 201.0 11.0 KOD\r\n",
        "Note that this text\r\nName the points\r\nDate of the job\r\n",
    };
    for (const char* head : heads) {
        const core::InputKind* k = kindOf(".TXT", head);
        EXPECT_TRUE(k == nullptr || k->id != "GTS7") << head;
    }
    const std::filesystem::path root = M47_TEST_DATA "/../../examples";
    for (const char* name : {"ada.m47", "bina.nkt", "kadastro.ncn", "parsel.gsi", "yol.xyz"}) {
        const core::InputKind* k = core::recogniseFile(root / name);
        ASSERT_NE(k, nullptr) << name;
        EXPECT_NE(k->id, "GTS7") << name;
    }
}

// From the disk through the kind found: the file's lines kept, the lists built, errors naming the
// file.
TEST(GtsRecognition, LoadsThroughItsKind)
{
    const std::filesystem::path file = M47_TEST_DATA "/survey/gts/ada.gt7";
    const core::InputKind* k = core::recogniseFile(file);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->id, "GTS7");
    EXPECT_EQ(k->reads, core::Reads::Observations);
    core::Workspace ws;
    core::LoadRequest request;
    request.file = file;
    k->load(ws, request);
    EXPECT_EQ(ws.SourceList.size(), 21u);
    EXPECT_EQ(ws.AngleList.toVector(), kAdaYde);
    EXPECT_EQ(ws.CoordList.size(), 5u);
}

// A line cut short at the end of the bytes looked at is not judged.
TEST(GtsRecognition, LooksAtWholeLinesOnly)
{
    EXPECT_TRUE(core::looksLikeGts("STN     S,1\nSS      P,1,\n"));
    EXPECT_FALSE(core::looksLikeGts("STN     S,1\nSS      P,1,"));
    EXPECT_TRUE(core::looksLikeGts("TTools v1.0\nSTN     S,1\nSS      P,1,\nxx"));
    EXPECT_FALSE(core::looksLikeGts("TTools v1.0\nNotes\nSTN     S,1\nSS      P,1,\n"));
}

} // namespace
