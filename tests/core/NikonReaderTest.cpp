// Nikon RAW v2.00 files through the survey builder: the settings of the CO lines, stations and
// their orientation, the shots, the stored points, and how a file of the kind is recognised.
#include "core/NikonReader.h"
#include "base/Errors.h"
#include "core/FileKinds.h"
#include "core/Survey.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/core/TestUtil.h"
#include "tests/support/ThrowMessage.h"

namespace {

using testutil::Lines;

const std::filesystem::path kFixtures = M47_TEST_DATA "/survey/nikon";

struct Lists
{
    Lines angles;
    Lines coords;
    std::string notice;
    std::string status;
};

// The lines in UTF-8, so that the expected ones read as written; a wrong cp1254 byte still shows.
Lines utf8(const Lines& lines)
{
    Lines out;
    for (const std::string& line : lines)
        out.push_back(core::cp1254ToUtf8(line));
    return out;
}

Lists listsOf(const core::Workspace& ws)
{
    return {utf8(ws.AngleList.toVector()), utf8(ws.CoordList.toVector()), ws.Notice, ws.StatusNote};
}

// A fixture through the kind's own load, as the program opens it.
Lists loadFixture(const char* name, int angleOrder, int coordOrder)
{
    core::Workspace ws;
    ws.AngleOrder = angleOrder;
    ws.CoordOrder = coordOrder;
    core::LoadRequest request;
    request.file = kFixtures / name;
    core::inputKindById("NIKON")->load(ws, request);
    return listsOf(ws);
}

Lists read(const Lines& source, int angleOrder = 0, int coordOrder = 0)
{
    core::Workspace ws;
    ws.AngleOrder = angleOrder;
    ws.CoordOrder = coordOrder;
    ws.SourceList = testutil::lines(source);
    core::SurveyBuilder builder(ws, "bozuk.raw");
    core::LoadedLines loaded(ws.SourceList);
    core::readNikon(loaded, builder);
    builder.finish();
    return listsOf(ws);
}

// ada.raw: metres and gon; two stored stations, the backsight shot named by the station record, a
// side shot, a face-2 shot, a control shot named by its id, a stakeout shot, a station without
// orientation on an observed point and one oriented by its backsight point. Coordinates by hand:
// KÖŞE: 30 m at zenith 95 gon, bearing 50 gon from S1 (1000, 2000, 100), ih = ht = 1.5:
// level 30 sin 95g = 29.9075, rise 30 cos 95g = 2.3538, N = E - 1000 = 29.9075 cos 50g = 21.148.
const Lines kAdaAngles = {
    "S1 0.0000 0.0000 0.000 1.500 \"------\"",     "S2 0.0000 99.3634 100.000 1.500 \"\"",
    "10 100.0000 100.0000 50.000 1.600 \"AĞAÇ\"",  "11 100.0000 100.0000 20.000 1.500 \"\"",
    "KÖŞE 50.0000 95.0000 30.000 1.500 \"DİREK\"", "13 200.0000 100.0000 10.000 1.500 \"\"",
    "10 0.0000 0.0000 0.000 1.450 \"------\"",     "14 0.0000 100.0000 5.000 1.500 \"\"",
    "S2 0.0000 0.0000 0.000 1.500 \"------\"",     "15 0.0000 100.0000 10.000 1.500 \"\"",
};

TEST(NikonReader, MetresAndGonInYdeAndNcn)
{
    const Lists r = loadFixture("ada.raw", 0, 0);
    EXPECT_EQ(r.angles, kAdaAngles);
    EXPECT_EQ(r.coords, (Lines{
                            "50 2500.000 1500.000 0.000 0 \"SINIR\"",
                            "S1 2000.000 1000.000 100.000 0 \"POLİGON\"",
                            "S2 2000.000 1100.000 101.000 0 \"POLİGON\"",
                            "10 2050.000 1000.000 99.900 0 \"AĞAÇ\"",
                            "11 2020.000 1000.000 100.000 0 \"\"",
                            "KÖŞE 2021.148 1021.148 102.354 0 \"DİREK\"",
                            "13 2000.000 990.000 100.000 0 \"\"",
                            "10 2050.000 1000.000 99.900 0 \"------\"",
                            "S2 2000.000 1100.000 101.000 0 \"------\"",
                            "15 2000.000 1090.000 101.000 0 \"\"",
                        }));
    EXPECT_EQ(r.notice, "1 noktanın koordinatı hesaplanamadı: 1 noktada istasyonun yöneltmesi yok");
    EXPECT_EQ(r.status, "");
}

TEST(NikonReader, MetresAndGonInYmkAndNkt)
{
    const Lists r = loadFixture("ada.raw", 1, 2);
    EXPECT_EQ(r.angles, (Lines{
                            "S1 0.0000 0.0000 0.000 1.500 \"------\"",
                            "S2 0.0000 99.995 1.000 1.500 \"\"",
                            "10 100.0000 50.000 -0.100 1.600 \"AĞAÇ\"",
                            "11 100.0000 20.000 0.000 1.500 \"\"",
                            "KÖŞE 50.0000 29.908 2.354 1.500 \"DİREK\"",
                            "13 200.0000 10.000 0.000 1.500 \"\"",
                            "10 0.0000 0.0000 0.000 1.450 \"------\"",
                            "14 0.0000 5.000 -0.050 1.500 \"\"",
                            "S2 0.0000 0.0000 0.000 1.500 \"------\"",
                            "15 0.0000 10.000 0.000 1.500 \"\"",
                        }));
    ASSERT_EQ(r.coords.size(), 11u);
    EXPECT_EQ(r.coords[0], " 10");
    EXPECT_EQ(r.coords[6], "2021.148 1021.148 102.354 KÖŞE \"DİREK\"");
}

// feet.raw: US survey feet, degrees, azimuths from south, vertical angles from the level, east
// first, fields padded with spaces. B1: the backsight azimuth 180° from south is north, read 90°,
// so the reading 180° points east; 100 ft level. B2: reading 225°30' is bearing 135°30', 30" below
// the level: N = 304.801 + 30.480 cos 135.5° = 283.061, E = 609.601 + 30.480 sin 135.5° = 630.965.
TEST(NikonReader, UsFeetDegreesFromSouthInYdeAndXyz)
{
    const Lists r = loadFixture("feet.raw", 0, 1);
    EXPECT_EQ(r.angles, (Lines{
                            "A1 0.0000 0.0000 0.000 1.524 \"------\"",
                            "B1 200.0000 100.0000 30.480 1.524 \"\"",
                            "B2 250.5556 100.0093 30.480 1.524 \"\"",
                        }));
    EXPECT_EQ(r.coords, (Lines{
                            "A1 304.801 609.601 30.480 \"ŞEV\"",
                            "B1 304.801 640.081 30.480 \"\"",
                            "B2 283.061 630.965 30.476 \"\"",
                        }));
    EXPECT_EQ(r.notice, "");
    EXPECT_EQ(r.status, "Dosyanın uzunlukları ABD ölçme fiti; metreye çevrildi");
}

struct UnitCase
{
    const char* name;
    Lines source;
    const char* angles; // the shot's angle line (YDE)
    const char* coords; // the shot's coordinate line (NCN)
    const char* status;
};

class NikonUnits : public testing::TestWithParam<UnitCase>
{
};

// One shot due east, level, from a station at the origin, declared in each unit and convention.
TEST_P(NikonUnits, GiveTheSamePoint)
{
    const UnitCase& c = GetParam();
    const Lists r = read(c.source);
    ASSERT_EQ(r.angles.size(), 2u);
    EXPECT_EQ(r.angles[1], c.angles);
    EXPECT_EQ(r.coords.back(), c.coords);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.notice, "");
}

constexpr const char* kEastLine = "Q 0.0000 100.0000 10.000 0.000 \"\"";
constexpr const char* kEastPoint = "Q 10.000 0.000 0.000 0 \"\"";
constexpr const char* kStationAtZero = "UP,P,,0,0,0";
constexpr const char* kNoNote = "";

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, NikonUnits, testing::Values(
    UnitCase{"no_settings", {kStationAtZero, "ST,P,,,,0,100.0000,0", "SS,Q,0,10,0,100"}, kEastLine, kEastPoint, kNoNote},
    UnitCase{"gon", {"CO,Angle Units: Gons", kStationAtZero, "ST,P,,,,0,350,300", "SS,Q,0,10,50,100"},
             "Q 50.0000 100.0000 10.000 0.000 \"\"", kEastPoint, kNoNote},
    UnitCase{"degrees", {"CO,Angle Units: Degrees", kStationAtZero, "ST,P,,,,0,90.0000,0", "SS,Q,0,10,0,90.0000"},
             kEastLine, kEastPoint, kNoNote},
    UnitCase{"mils", {"CO,Angle Units: Mils", kStationAtZero, "ST,P,,,,0,1600,0", "SS,Q,0,10,0,1600"},
             kEastLine, kEastPoint, kNoNote},
    UnitCase{"from_south", {"CO,Zero azimuth: South", kStationAtZero, "ST,P,,,,0,300,0", "SS,Q,0,10,0,100"},
             kEastLine, kEastPoint, kNoNote},
    UnitCase{"vertical_from_level", {"CO,Zero VA: Horizontal", kStationAtZero, "ST,P,,,,0,100,0", "SS,Q,0,10,0,0"},
             kEastLine, kEastPoint, kNoNote},
    UnitCase{"vertical_compass_below", {"CO,Zero VA: Compass", kStationAtZero, "ST,P,,,,0,100,0", "SS,Q,0,10,0,399"},
             "Q 0.0000 101.0000 10.000 0.000 \"\"", "Q 9.999 0.000 -0.157 0 \"\"", kNoNote},
    UnitCase{"east_first", {"CO,Coord Order: ENZ", "UP,P,,-10,0,0", "ST,P,,,,0,100,0", "SS,Q,0,10,0,100"},
             kEastLine, "Q 0.000 0.000 0.000 0 \"\"", kNoNote},
    UnitCase{"feet", {"CO,Dist Units: Feet", kStationAtZero, "ST,P,,,,0,100,0", "SS,Q,0,10,0,100"},
             "Q 0.0000 100.0000 3.048 0.000 \"\"", "Q 3.048 0.000 0.000 0 \"\"",
             "Dosyanın uzunlukları fit; metreye çevrildi"},
    UnitCase{"face_two", {kStationAtZero, "ST,P,,,,0,100,0", "F2,Q,0,10,200,300"}, kEastLine, kEastPoint, kNoNote},
    UnitCase{"backsight_point", {kStationAtZero, "UP,R,,0,-5,0", "ST,P,,R,,0,,200", "SS,Q,0,10,0,100"},
             kEastLine, kEastPoint, kNoNote},
    UnitCase{"control_by_id", {kStationAtZero, "ST,P,,,,0,100,0", "CP,,Q,0,10,0,100,12:00:00,"},
             kEastLine, kEastPoint, kNoNote},
    UnitCase{"empty_time_and_code", {kStationAtZero, "ST,P,,,,0,100,0", "SS,Q,0,10,0,100,,"}, kEastLine,
             kEastPoint, kNoNote}
), [](const auto& row) { return std::string(row.param.name); });
// clang-format on

struct BadCase
{
    const char* name;
    Lines source;
    const char* message;
};

class NikonBadRecord : public testing::TestWithParam<BadCase>
{
};

TEST_P(NikonBadRecord, StopsNamingLineAndField)
{
    EXPECT_THROW_MSG(read(GetParam().source), core::FormatError, GetParam().message);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, NikonBadRecord, testing::Values(
    BadCase{"slope", {kStationAtZero, "ST,P,,,,0,0,0", "SS,Q,1.5,abc,0,100"},
            "bozuk.raw, 3. satır: eğik mesafe okunamadı: 'abc'"},
    BadCase{"no_horizontal", {"ST,P,,,,0,0,0", "SS,Q,1.5,10"}, "bozuk.raw, 2. satır: yatay açı okunamadı: ''"},
    BadCase{"minutes_of_sixty", {"CO,Angle Units: Degrees", "ST,P,,,,0,0,0", "SS,Q,0,10,90.6000,90"},
            "bozuk.raw, 3. satır: yatay açı okunamadı: '90.6000'"},
    BadCase{"vertical", {"ST,P,,,,0,0,0", "F1,Q,0,10,0,1OO"}, "bozuk.raw, 2. satır: düşey açı okunamadı: '1OO'"},
    BadCase{"backsight_azimuth", {"ST,P,,,,0,x,0"}, "bozuk.raw, 1. satır: geri bakış semti okunamadı: 'x'"},
    BadCase{"instrument_height", {"ST,P,,,,1.5m,0,0"}, "bozuk.raw, 1. satır: alet yüksekliği okunamadı: '1.5m'"},
    BadCase{"station_name", {"ST,,,,,1.5"}, "bozuk.raw, 1. satır: istasyon adı okunamadı: ''"},
    BadCase{"shot_name", {"ST,P,,,,1.5", "SS,,1.5,10,0,100"}, "bozuk.raw, 2. satır: nokta adı okunamadı: ''"},
    BadCase{"east", {"UP,P,,12.5"}, "bozuk.raw, 1. satır: doğu okunamadı: ''"},
    BadCase{"north_of_enz", {"CO,Coord Order: ENZ", "UP,P,,12.5,y"}, "bozuk.raw, 2. satır: kuzey okunamadı: 'y'"},
    BadCase{"length_unit", {"CO,Dist Units: Ar\xFEin"}, "bozuk.raw, 1. satır: uzunluk birimi okunamadı: 'Arşin'"},
    BadCase{"angle_unit", {"CO,Angle Units: Radians"}, "bozuk.raw, 1. satır: açı birimi okunamadı: 'Radians'"},
    BadCase{"azimuth_zero", {"CO,Zero azimuth: East"}, "bozuk.raw, 1. satır: azimut başlangıcı okunamadı: 'East'"},
    BadCase{"vertical_zero", {"CO,Zero VA: Nadir"}, "bozuk.raw, 1. satır: düşey açı başlangıcı okunamadı: 'Nadir'"},
    BadCase{"coordinate_order", {"CO,Coord Order: XYZ"}, "bozuk.raw, 1. satır: koordinat sırası okunamadı: 'XYZ'"}
), [](const auto& row) { return std::string(row.param.name); });
// clang-format on

// Each reason a shot is left without coordinates is counted; the backsight shot that names no
// point, after a station record that names no backsight, is no observation at all.
TEST(NikonReader, NoticeCountsEachReason)
{
    const Lists r = read({
        "SS,A,0,10,0,100", // before any station
        "ST,X,,,,0,0,0", // a station of unknown coordinates
        "SS,B,0,10,0,100",
        kStationAtZero,
        "ST,P,,,,0,,", // no orientation
        "F1,,0,,0,100",
        "SS,C,0,10,0,100",
        "ST,P,,,,0,0,0",
        "F1,D,0,,0,100", // angles only
        "AR,125.000,45.000",
        "CO,Free text, with a comma: and a colon",
    });
    EXPECT_EQ(r.angles.size(), 7u);
    // The stored point, taken by its first station, then its second station.
    EXPECT_EQ(r.coords, Lines(2, "P 0.000 0.000 0.000 0 \"------\""));
    EXPECT_EQ(r.notice, "4 noktanın koordinatı hesaplanamadı: 1 noktada istasyon yok, 1 noktada istasyonun koordinatı "
                        "yok, 1 noktada istasyonun yöneltmesi yok, 1 noktada mesafe yok");
}

std::string readAll(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const core::InputKind* kindOf(const char* nameEnd, std::string head)
{
    return core::recognise(core::inputKinds(), {nameEnd, std::move(head)});
}

TEST(NikonReader, RecognisedByItsRecordsWhateverTheName)
{
    const core::InputKind* nikon = core::inputKindById("NIKON");
    for (const char* fixture : {"ada.raw", "feet.raw"}) {
        const std::string bytes = readAll(kFixtures / fixture);
        EXPECT_EQ(kindOf(".TXT", bytes), nikon) << fixture;
        EXPECT_EQ(kindOf(".NCN", bytes), nikon) << fixture;
        EXPECT_EQ(kindOf(".TXT", bytes.substr(0, 100)), nikon) << fixture << ", cut in a line";
    }
    EXPECT_EQ(kindOf(".TXT", "ST,1,,,,1.430,0.0000,0.0000\nSS,2,1.5,8.9"), nikon);
    EXPECT_EQ(kindOf(".RAW", "\x89PNG\r\n"), nikon); // by the name alone
    EXPECT_EQ(kindOf(".DAT", "\r\n\r\n"), nullptr);
}

// The files of the other kinds, and the first lines of the kinds read by other readers, are not
// taken for Nikon RAW.
TEST(NikonReader, OtherKindsAreNotClaimed)
{
    const std::filesystem::path root = M47_TEST_DATA;
    for (const std::filesystem::path& folder : {root / "app", root / "../../examples"})
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string head = readAll(entry.path()).substr(0, 1024);
            EXPECT_FALSE(core::looksLikeNikonRaw(head)) << entry.path();
        }
    for (const char* head : {
             "A,S1,1000,2000,100,1.5\r\nC,P1,0,0\r\n",
             "F,P1,1,2\r\n",
             "P1,100.0,200.0,10.0,KOD\r\nP2,1,2,3\r\n",
             "AB,1,2,3\r\nCD,4,5,6\r\n", // two-letter names the reader does not know
             "00NMSDR33 V04-04.02\r\n",
             "JOB  ADA\r\nSTN  S1\r\n",
             "<?xml version=\"1.0\"?>\r\n<LandXML>\r\n",
             "*110001+0000000000000P12 81..00+0000000450123456\r\n",
             "110001+00000P12 81..00+00450123\r\n",
             "SS,1,2,3\r\nP1 100 200\r\n", // a line of another kind further on
             "",
         })
        EXPECT_FALSE(core::looksLikeNikonRaw(head)) << head;
}

} // namespace
