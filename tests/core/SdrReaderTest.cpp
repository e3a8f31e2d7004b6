// Sokkia SDR files: the records of both layouts in the header's units, the lists built from them,
// the records that stop the load, and the kind known by its first record.
#include "core/SdrReader.h"
#include "base/Codepage.h"
#include "base/Errors.h"
#include "core/FileKinds.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/core/TestUtil.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ThrowMessage.h"

namespace {

using testutil::Lines;

const std::filesystem::path kData = M47_TEST_DATA "/survey/sdr";

// ---- Records of the SDR33 layout, made as the data recorder writes them: point names right-aligned
// in 16 characters, numbers and codes left-aligned in 16.

std::string padded(std::string text, std::size_t width, bool right)
{
    if (text.size() < width)
        text.insert(right ? 0 : text.size(), width - text.size(), ' ');
    return text;
}

std::string record(const std::string& kind, const std::vector<std::string>& names,
                   const std::vector<std::string>& values, std::size_t nameWidth = 16, std::size_t valueWidth = 16)
{
    std::string out = kind;
    for (const std::string& n : names)
        out += padded(n, nameWidth, true);
    for (const std::string& v : values)
        out += padded(v, valueWidth, false);
    return out;
}

// The same in the SDR2x layout: 4-character names, 10-character numbers.
std::string record2x(const std::string& kind, const std::vector<std::string>& names,
                     const std::vector<std::string>& values)
{
    return record(kind, names, values, 4, 10);
}

// "00NM", the version, "0000", the date and time, then angle unit, distance unit, pressure and
// temperature units, coordinate order and the unused "1".
std::string header(char angles, char lengths, char order, const std::string& version = "SDR33V04-01")
{
    return "00NM" + padded(version, 16, false) + "0000" + "17-DEC-26 10:30 " + angles + lengths + "31" + order + "1";
}

// The instrument record with the vertical angles' zero in column 51.
std::string instrument(char verticalZero)
{
    return "01KI1" + padded("SET530R", 16, false) + "123456" + std::string(22, ' ') + "1" + verticalZero;
}

struct Result
{
    Lines angles, coords;
    std::string notice, status;
};

Result load(const std::filesystem::path& file, int angleOrder, int coordOrder)
{
    core::Workspace ws;
    ws.AngleOrder = angleOrder;
    ws.CoordOrder = coordOrder;
    core::LoadRequest request;
    request.file = file;
    core::inputKindById("SDR")->load(ws, request);
    return {ws.AngleList.toVector(), ws.CoordList.toVector(), ws.Notice, ws.StatusNote};
}

Result read(const Lines& lines, int angleOrder = 0, int coordOrder = 0)
{
    core::Workspace ws;
    ws.AngleOrder = angleOrder;
    ws.CoordOrder = coordOrder;
    ws.SourceList = testutil::lines(lines);
    core::SurveyBuilder b(ws, "b.sdr");
    core::LoadedLines loaded(ws.SourceList);
    core::readSdr(loaded, b);
    b.finish();
    return {ws.AngleList.toVector(), ws.CoordList.toVector(), ws.Notice, ws.StatusNote};
}

Lines utf8(const Lines& cp1254Lines)
{
    Lines out;
    for (const std::string& l : cp1254Lines)
        out.push_back(core::cp1254ToUtf8(l));
    return out;
}

// ---- The fixture files, each in two pairs of lists.
//
// istasyon33.sdr (SDR33, gon, metres, N-E): stored K9 and B1; station S1 (1000, 1000, 50), instrument
// height 1.500, oriented on B1 (bearing 0) with the reading 20 towards it; target height 1.300.
// P1: reading 70, so azimuth 50; zenith 95, slope 100: level 100 sin 95g = 99.6917, rise
// 100 cos 95g = 7.8459, N = E = 1000 + 99.6917 cos 50g = 1070.4927, Z = 50 + 1.5 + 7.8459 - 1.3 =
// 58.0459. P2 has no distance; P3 takes its code from the feature note after it; the observed B1
// keeps its stored coordinates. Station P1 (height 1.600) is oriented by the azimuth 250 towards
// S1: P4 at azimuth 350, 30 m level: N = 1070.4927 + 21.2132, E = 1070.4927 - 21.2132. Station X9
// has no coordinates.
//
// ayak2x.sdr (SDR2x, degrees, feet, E-N): station 1 at E 5000, N 3000, Z 100 ft, heights 5 ft;
// backsight azimuth 90 degrees read as 0; point 3 read at 90 degrees (due south) 100 ft level.

struct FileCase
{
    const char* name;
    const char* file;
    int angleOrder, coordOrder;
    Lines angles, coords;
    const char* notice;
    const char* status;
};

class SdrFile : public testing::TestWithParam<FileCase>
{
};

TEST_P(SdrFile, ListsOfTheFile)
{
    const FileCase& c = GetParam();
    const Result r = load(kData / c.file, c.angleOrder, c.coordOrder);
    EXPECT_EQ(utf8(r.angles), c.angles);
    EXPECT_EQ(utf8(r.coords), c.coords);
    EXPECT_EQ(r.notice, c.notice);
    EXPECT_EQ(r.status, c.status);
}

const char* const kTwoMissing
    = "2 noktanın koordinatı hesaplanamadı: 1 noktada istasyonun koordinatı yok, 1 noktada mesafe yok";

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, SdrFile, testing::Values(
    FileCase{"Sdr33YdeNcn", "istasyon33.sdr", 0, 0,
        {"S1 0.0000 0.0000 0.000 1.500 \"------\"",
         "P1 70.0000 95.0000 100.000 1.300 \"ÇEŞME\"",
         "P2 150.0000 100.0000 0.000 1.300 \"AĞAÇ\"",
         "P3 220.0000 100.0000 50.000 1.300 \"DİREK\"",
         "B1 20.0000 100.0000 100.000 1.300 \"\"",
         "P1 0.0000 0.0000 0.000 1.600 \"------\"",
         "P4 100.0000 100.0000 30.000 1.300 \"KÖŞE\"",
         "X9 0.0000 0.0000 0.000 1.000 \"------\"",
         "P5 0.0000 100.0000 10.000 1.300 \"\""},
        {"K9 2000.000 2000.000 60.000 0 \"SINIR\"",
         "S1 1000.000 1000.000 50.000 0 \"ST\"",
         "P1 1070.493 1070.493 58.046 0 \"ÇEŞME\"",
         "P3 1000.000 950.000 50.200 0 \"DİREK\"",
         "B1 1000.000 1100.000 50.000 0 \"POLİGON\"",
         "P1 1070.493 1070.493 58.046 0 \"------\"",
         "P4 1049.279 1091.706 58.346 0 \"KÖŞE\""},
        kTwoMissing, ""},
    FileCase{"Sdr33YmkXyz", "istasyon33.sdr", 1, 1,
        {"S1 0.0000 0.0000 0.000 1.500 \"------\"",
         "P1 70.0000 99.692 8.046 1.300 \"ÇEŞME\"",
         "P2 150.0000 0.000 0.200 1.300 \"AĞAÇ\"",
         "P3 220.0000 50.000 0.200 1.300 \"DİREK\"",
         "B1 20.0000 100.000 0.200 1.300 \"\"",
         "P1 0.0000 0.0000 0.000 1.600 \"------\"",
         "P4 100.0000 30.000 0.300 1.300 \"KÖŞE\"",
         "X9 0.0000 0.0000 0.000 1.000 \"------\"",
         "P5 0.0000 10.000 -0.300 1.300 \"\""},
        {"K9 2000.000 2000.000 60.000 \"SINIR\"",
         "S1 1000.000 1000.000 50.000 \"ST\"",
         "P1 1070.493 1070.493 58.046 \"ÇEŞME\"",
         "P3 950.000 1000.000 50.200 \"DİREK\"",
         "B1 1100.000 1000.000 50.000 \"POLİGON\"",
         "P1 1070.493 1070.493 58.046 \"------\"",
         "P4 1091.706 1049.279 58.346 \"KÖŞE\""},
        kTwoMissing, ""},
    FileCase{"Sdr2xFeetYdeNkt", "ayak2x.sdr", 0, 2,
        {"1 0.0000 0.0000 0.000 1.524 \"------\"",
         "3 100.0000 100.0000 30.480 1.524 \"KÖŞE\"",
         "2 0.0000 100.0000 30.480 1.524 \"\""},
        {" 3",
         "1524.000 914.400 30.480 1 \"ŞANTİYE\"",
         "1524.000 883.920 30.480 3 \"KÖŞE\"",
         "1554.480 914.400 30.480 2 \"\""},
        "", "Dosyanın uzunlukları fit; metreye çevrildi"}
), [](const auto& row) { return std::string(row.param.name); });
// clang-format on

// ---- The header's units and order and the instrument's vertical zero: one set-up at N 1000, E 1000
// (Z 50), oriented to azimuth 0 at the reading 0, and one point read 45 degrees right, level, 100 m
// away, each written in the units declared. Every case lands on the same point but the feet one.

struct UnitCase
{
    const char* name;
    Lines lines;
    const char* angleLine;
    const char* coordLine;
};

class SdrUnits : public testing::TestWithParam<UnitCase>
{
};

TEST_P(SdrUnits, PointOfTheObservation)
{
    const UnitCase& c = GetParam();
    const Result r = read(c.lines);
    ASSERT_EQ(r.angles.size(), 2u);
    EXPECT_EQ(r.angles[1], c.angleLine);
    ASSERT_EQ(r.coords.size(), 2u);
    EXPECT_EQ(r.coords[1], c.coordLine);
}

Lines setUp(const std::string& head, const std::string& north, const std::string& east, const std::string& slope,
            const std::string& vertical, const std::string& horizontal, const std::string& kind = "09F1",
            const std::string& instrumentRecord = "")
{
    Lines lines{head};
    if (!instrumentRecord.empty())
        lines.push_back(instrumentRecord);
    lines.push_back(record("02KI", {"S"}, {north, east, "50.000", "0.000"}));
    lines.push_back(record("07KI", {"S", "A"}, {"0.0000", "0.0000"}));
    lines.push_back(record(kind, {"S", "P"}, {slope, vertical, horizontal}));
    return lines;
}

const char* const kGonAngles = "P 50.0000 100.0000 100.000 0.000 \"\"";
const char* const kPoint = "P 1070.711 1070.711 50.000 0 \"\"";

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, SdrUnits, testing::Values(
    UnitCase{"Gon", setUp(header('2', '1', '1'), "1000", "1000", "100", "100", "50"), kGonAngles, kPoint},
    UnitCase{"Degrees", setUp(header('1', '1', '1'), "1000", "1000", "100", "90", "45"), kGonAngles, kPoint},
    UnitCase{"Mils", setUp(header('4', '1', '1'), "1000", "1000", "100", "1600", "800"), kGonAngles, kPoint},
    UnitCase{"EastFirst", setUp(header('2', '1', '2'), "2000", "1000", "100", "100", "50"), kGonAngles,
             "P 2070.711 1070.711 50.000 0 \"\""},
    // N = E = 304.8 + 30.48 cos 45 degrees; Z = 50 ft.
    UnitCase{"Feet", setUp(header('2', '2', '1'), "1000", "1000", "100", "100", "50"),
             "P 50.0000 100.0000 30.480 0.000 \"\"", "P 326.353 326.353 15.240 0 \"\""},
    UnitCase{"HorizonZeroMeasured", setUp(header('2', '1', '1'), "1000", "1000", "100", "0", "50", "09F1",
                                          instrument('2')), kGonAngles, kPoint},
    // Face 2: the readings 200 gon round and the zenith angle 400 less; the same point.
    UnitCase{"Face2", setUp(header('2', '1', '1'), "1000", "1000", "100", "300", "250", "09F2"),
             "P 250.0000 300.0000 100.000 0.000 \"\"", kPoint},
    // From the horizon in face 2: 200 less the elevation 0, the zenith angle 300.
    UnitCase{"HorizonZeroFace2", setUp(header('2', '1', '1'), "1000", "1000", "100", "200", "250", "09F2",
                                       instrument('2')), "P 250.0000 300.0000 100.000 0.000 \"\"", kPoint},
    UnitCase{"HorizonZeroCorrected", setUp(header('2', '1', '1'), "1000", "1000", "100", "100", "50", "09MC",
                                           instrument('2')), kGonAngles, kPoint},
    UnitCase{"Sdr2xLayout", {header('2', '1', '1', "SDR20V03-05"), record2x("02KI", {"S"}, {"1000", "1000", "50", "0"}),
                             record2x("07KI", {"S", "A"}, {"0", "0"}), record2x("09F1", {"S", "P"}, {"100", "100", "50"})},
             kGonAngles, kPoint}
), [](const auto& row) { return std::string(row.param.name); });
// clang-format on

// ---- Records that stop the load, with the line and the field's text in the message.

struct BrokenCase
{
    const char* name;
    Lines lines;
    const char* message;
};

class SdrBroken : public testing::TestWithParam<BrokenCase>
{
};

TEST_P(SdrBroken, StopsWithTheField)
{
    const BrokenCase& c = GetParam();
    EXPECT_THROW_MSG(read(c.lines), core::FormatError, c.message);
}

const std::string kHead = header('2', '1', '1');

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, SdrBroken, testing::Values(
    BrokenCase{"NoHeader", {"", "08KI              P1100"},
               "b.sdr, 2. satır: başlık kaydı okunamadı: '08KI              P1100'"},
    BrokenCase{"ShortHeader", {"00NMSDR33V04-01     0000"},
               "b.sdr, 1. satır: başlık kaydı okunamadı: '00NMSDR33V04-01     0000'"},
    BrokenCase{"QuadrantBearings", {header('3', '1', '1')}, "b.sdr, 1. satır: açı birimi okunamadı: '3'"},
    BrokenCase{"LengthUnit", {header('2', '4', '1')}, "b.sdr, 1. satır: uzunluk birimi okunamadı: '4'"},
    BrokenCase{"CoordinateOrder", {header('2', '1', '0')}, "b.sdr, 1. satır: koordinat sırası okunamadı: '0'"},
    BrokenCase{"VerticalZero", {kHead, instrument('9')}, "b.sdr, 2. satır: düşey açı başlangıcı okunamadı: '9'"},
    BrokenCase{"DecimalComma", {kHead, record("02KI", {"S"}, {"1000", "1000"}),
                                record("09F1", {"S", "P"}, {"100,5", "100", "50"})},
               "b.sdr, 3. satır: eğik uzaklık okunamadı: '100,5'"},
    BrokenCase{"TurkishLetterInNumber", {kHead, record("03NM", {}, {"1,5\xFE"})},
               "b.sdr, 2. satır: hedef yüksekliği okunamadı: '1,5ş'"},
    BrokenCase{"NoTargetName", {kHead, record("09F1", {"S", ""}, {"100", "100", "50"})},
               "b.sdr, 2. satır: nokta adı okunamadı: ''"},
    BrokenCase{"StoredPointWithoutNorth", {kHead, record("08KI", {"P"}, {"", "1000", "50"})},
               "b.sdr, 2. satır: kuzey koordinatı okunamadı: ''"},
    BrokenCase{"BadAzimuth", {kHead, record("02KI", {"S"}, {"1000", "1000"}), record("07KI", {"S", "A"}, {"x"})},
               "b.sdr, 3. satır: semt açısı okunamadı: 'x'"}
), [](const auto& row) { return std::string(row.param.name); });
// clang-format on

// A backsight record without an azimuth orients the station on its backsight point's bearing; notes
// other than a feature code give no code, and a station set up by name only (no record) computes
// nothing.
TEST(SdrReader, BacksightByPointAndStationsByName)
{
    const Result r = read({kHead, record("08KI", {"A"}, {"1000", "1100", "50"}),
                           record("02KI", {"S"}, {"1000", "1000", "50", "0"}), record("07KI", {"S", "A"}, {"", "100"}),
                           record("09F1", {"S", "P"}, {"100", "100", "150"}), "13NMnot, kod değil",
                           record("09F1", {"T", "Q"}, {"100", "100", "150"})});
    // The bearing of A is 100 gon, read as 100: the reading 150 points at 150 gon.
    EXPECT_EQ(r.coords, (Lines{"A 1100.000 1000.000 50.000 0 \"\"", "S 1000.000 1000.000 50.000 0 \"------\"",
                               "P 1070.711 929.289 50.000 0 \"\""}));
    EXPECT_EQ(r.angles.back(), "Q 150.0000 100.0000 100.000 0.000 \"\"");
    EXPECT_EQ(r.notice, "1 noktanın koordinatı hesaplanamadı: 1 noktada istasyonun koordinatı yok");
}

// ---- Recognition: the first record tells an SDR file whatever its name; other kinds' files are
// never taken for one.

TEST(SdrKind, KnownByItsHeaderWhateverTheName)
{
    const std::string head = header('2', '1', '1') + "\r\n";
    for (const char* nameEnd : {".TXT", ".DAT", ".GSI", ".SDR"}) {
        const core::InputKind* k = core::recognise(core::inputKinds(), {nameEnd, head});
        ASSERT_TRUE(k) << nameEnd;
        EXPECT_EQ(k->id, "SDR") << nameEnd;
    }
    const core::InputKind* byName = core::recognise(core::inputKinds(), {".SDR", ""});
    ASSERT_TRUE(byName);
    EXPECT_EQ(byName->id, "SDR");

    testutil::TempFolder dir;
    const auto renamed = dir.write("arazi.txt", testutil::readBytes(kData / "ayak2x.sdr"));
    const core::InputKind* fromFile = core::recogniseFile(renamed);
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(fromFile->id, "SDR");
}

TEST(SdrKind, OtherKindsAreNotClaimed)
{
    const core::InputKind* sdr = core::inputKindById("SDR");
    ASSERT_TRUE(sdr);
    for (const char* head :
         {"A,ST1,4512345.678,512345.678,105.250,1.550\r\n", "*110001+0000000000000P12 81..10+\r\n",
          "110001+00000P12 21.324+12345678\r\n", "P1,100.0,200.0,10.0,KOD\r\n", " 3\r\n100.000 200.000 10.000 P1\r\n",
          "JOB   ADA\r\nSTN P1,1.5\r\n", "CO,Nikon RAW data format V2.00\r\nST,1,,2,,1.5\r\n",
          "<?xml version=\"1.0\"?>\r\n", "<LandXML>\r\n", "00NM\r\n"})
        EXPECT_EQ(sdr->recognise(*sdr, {".TXT", head}), core::Fit::No) << head;

    const std::filesystem::path examples = M47_TEST_DATA "/../../examples";
    for (const char* file : {"ada.m47", "bina.nkt", "kadastro.ncn", "parsel.gsi", "yol.xyz"}) {
        const core::InputKind* k = core::recogniseFile(examples / file);
        ASSERT_TRUE(k) << file;
        EXPECT_NE(k->id, "SDR") << file;
    }
}

} // namespace
