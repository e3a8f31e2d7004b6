/*
 * Checks the stakeout list computed from a station, a backsight and a set of points: the angle,
 * distance and height difference of its rows, its text and CSV forms, and the inputs it refuses.
 * One table of field points feeds the row, order and error tests, while the byte comparisons use a
 * smaller set of their own. Computed values are compared as rounded text, so the decimals printed
 * are the tolerance. Names go in as code page 1254 and the written lists are compared in it,
 * whereas error messages are compared as UTF-8.
 */
#include "core/StakeoutList.h"

#include "base/Codepage.h"
#include "base/Errors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using core::Point;

// Turns a UTF-8 literal into code page 1254, so that names such as ŞEV1 and the expected output
// match byte for byte.
std::string cp(std::string_view utf8)
{
    return core::utf8ToCp1254(utf8);
}

// The station S at Y 1000, X 2000, Z 100; backsights due north (BN) and due east (BE); one point
// on each axis and one in each quadrant, seen from S.
const std::vector<Point> kField{
    {"S", 1000.0L, 2000.0L, 100.0L, ""},   {"BN", 1000.0L, 2100.0L, 0.0L, ""},
    {"BE", 1100.0L, 2000.0L, 0.0L, ""},    {"N", 1000.0L, 2050.0L, 101.5L, ""},
    {"E", 1030.0L, 2000.0L, 99.0L, ""},    {"G", 1000.0L, 1980.0L, 100.0L, ""},
    {"W", 990.0L, 2000.0L, 100.0L, ""},    {"NE", 1010.0L, 2010.0L, 100.0L, ""},
    {"SE", 1010.0L, 1990.0L, 100.0L, ""},  {"SW", 990.0L, 1990.0L, 100.0L, ""},
    {"NW", 990.0L, 2010.0L, 100.0L, ""},   {"K34", 1003.0L, 2004.0L, 98.765L, ""},
    {"ON", 1000.0L, 2000.0L, 100.25L, ""}, {"HAIR", 999.9995L, 3000.0L, 100.0L, ""},
};

// One expected row. The case name becomes part of the test's name, where googletest accepts only
// letters, digits and underscores.
struct RowCase
{
    const char* name;
    // Sets the zero direction: NE has bearing 50, so from BN (bearing 0) it reads 50, and from BE
    // (bearing 100) it reads 50 - 100 + 400 = 350.
    const char* backsight;
    // Must be a name in kField other than the station and the backsight, since those two get no
    // row.
    const char* point;
    const char* angle; // text, grads
    const char* distance;
    const char* height;
};

class StakeoutRowTest : public testing::TestWithParam<RowCase>
{
};

// Looks the row up by name, so a case does not depend on the row's position; a point without a row
// fails at the end instead of passing unchecked.
TEST_P(StakeoutRowTest, MatchesHandComputedValues)
{
    const core::StakeoutList list = core::stakeoutList(kField, "S", GetParam().backsight);
    for (const core::StakeoutRow& row : list.rows) {
        if (row.name != GetParam().point)
            continue;
        // A point on the station has no direction, so its angle is not read and dashes are
        // compared instead.
        EXPECT_EQ(row.hasAngle ? core::numberText(row.angle, 4) : "------", GetParam().angle);
        // The distance is level: K34 gives sqrt(3² + 4²) = 5.000 although it lies 1.235 lower than
        // S.
        EXPECT_EQ(core::numberText(row.distance, 3), GetParam().distance);
        // Point less station: 98.765 - 100 = -1.235 for K34, negative when the point is lower.
        EXPECT_EQ(core::numberText(row.height, 3), GetParam().height);
        return;
    }
    ADD_FAILURE() << GetParam().point << " has no row";
}

// Angles: the bearing of the point less that of the backsight, brought into 0..400. K34 lies at
// dY 3, dX 4: atan(3/4) = 0.6435011088 rad = 40.96655 grads, 5 m away.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Quadrants, StakeoutRowTest, testing::Values(
    RowCase{"north_axis",        "BN", "N",   "0.0000",   "50.000", "1.500"},
    RowCase{"east_axis",         "BN", "E",   "100.0000", "30.000", "-1.000"},
    RowCase{"south_axis",        "BN", "G",   "200.0000", "20.000", "0.000"},
    RowCase{"west_axis",         "BN", "W",   "300.0000", "10.000", "0.000"},
    RowCase{"first_quadrant",    "BN", "NE",  "50.0000",  "14.142", "0.000"},
    RowCase{"second_quadrant",   "BN", "SE",  "150.0000", "14.142", "0.000"},
    RowCase{"third_quadrant",    "BN", "SW",  "250.0000", "14.142", "0.000"},
    RowCase{"fourth_quadrant",   "BN", "NW",  "350.0000", "14.142", "0.000"},
    RowCase{"three_four_five",   "BN", "K34", "40.9666",  "5.000",  "-1.235"},
    RowCase{"east_backsight_north_axis", "BE", "N",  "300.0000", "50.000", "1.500"},
    RowCase{"east_backsight_east_axis",  "BE", "E",  "0.0000",   "30.000", "-1.000"},
    RowCase{"east_backsight_first",      "BE", "NE", "350.0000", "14.142", "0.000"},
    RowCase{"east_backsight_third",      "BE", "SW", "150.0000", "14.142", "0.000"},
    RowCase{"on_the_station_has_no_angle", "BN", "ON", "------", "0.000", "0.250"}
), [](const auto& row) { return std::string(row.param.name); });
// clang-format on

TEST(StakeoutList, SkipsStationAndBacksightKeepsOrder)
{
    const core::StakeoutList list = core::stakeoutList(kField, "S", "BN");
    // Stops the test here on a wrong count, because front() and back() need a list that is not
    // empty.
    ASSERT_EQ(list.rows.size(), kField.size() - 2);
    EXPECT_EQ(list.rows.front().name, "BE");
    EXPECT_EQ(list.rows.back().name, "HAIR");
    // Level as well: BN's height of 0 against the station's 100 does not lengthen it.
    EXPECT_EQ(core::numberText(list.backsightDistance, 3), "100.000");
}

TEST(StakeoutList, TextAndCsvBytes)
{
    const std::vector<Point> points{{"S", 1000.0L, 2000.0L, 100.0L, ""},
                                    {"B", 1000.0L, 2100.0L, 0.0L, ""},
                                    {cp("ŞEV1"), 1030.0L, 2000.0L, 99.0L, ""},
                                    {"HAIR", 999.9995L, 3000.0L, 100.0L, ""},
                                    {"ON", 1000.0L, 2000.0L, 100.25L, ""}};
    const core::StakeoutList list = core::stakeoutList(points, "S", "B");
    // Columns as wide as their headings (16, 17 and 19 characters), two spaces apart; HAIR lies
    // 0.00003 grads west of the backsight and shows as 0, not 400.
    EXPECT_EQ(core::stakeoutText(list), cp("APLİKASYON LİSTESİ\r\n"
                                           "İstasyon: S   Geri görüş: B   Geri görüş uzaklığı: 100.000 m\r\n"
                                           "\r\n"
                                           "Nokta  Yatay açı (grad)  Yatay uzaklık (m)  Yükseklik farkı (m)\r\n"
                                           "ŞEV1           100.0000             30.000               -1.000\r\n"
                                           "HAIR             0.0000           1000.000                0.000\r\n"
                                           "ON               ------              0.000                0.250\r\n"));
    // A missing angle leaves an empty field, not dashes, so the row for ON still has four fields.
    EXPECT_EQ(core::stakeoutCsv(list, ',', false), cp("Nokta,Yatay açı (grad),Yatay uzaklık (m),Yükseklik farkı (m)\r\n"
                                                      "ŞEV1,100.0000,30.000,-1.000\r\n"
                                                      "HAIR,0.0000,1000.000,0.000\r\n"
                                                      "ON,,0.000,0.250\r\n"));
    // With decimal commas the semicolon keeps the fields apart.
    EXPECT_EQ(core::stakeoutCsv(list, ';', true), cp("Nokta;Yatay açı (grad);Yatay uzaklık (m);Yükseklik farkı (m)\r\n"
                                                     "ŞEV1;100,0000;30,000;-1,000\r\n"
                                                     "HAIR;0,0000;1000,000;0,000\r\n"
                                                     "ON;;0,000;0,250\r\n"));
}

struct ErrorCase
{
    const char* name;
    const char* station;
    const char* backsight;
    // The full text in UTF-8, compared with what() without conversion.
    const char* message;
};

class StakeoutErrorTest : public testing::TestWithParam<ErrorCase>
{
};

TEST_P(StakeoutErrorTest, Refuses)
{
    // A copy, because kField is const and shared with the other tests.
    std::vector<Point> points = kField;
    points.push_back({cp("ÜST"), 1000.0L, 2000.0L, 0.0L, ""}); // on the station
    try {
        core::stakeoutList(points, cp(GetParam().station), cp(GetParam().backsight));
        // Reached only if nothing was thrown; without it a list wrongly accepted would pass.
        ADD_FAILURE() << "listed";
    } catch (const core::FormatError& e) {
        EXPECT_EQ(std::string(e.what()), GetParam().message);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Names, StakeoutErrorTest, testing::Values(
    ErrorCase{"unknown_station", "İST", "BN", "\"İST\" istasyon noktası listede yok."},
    ErrorCase{"unknown_backsight", "S", "X9", "\"X9\" geri görüş noktası listede yok."},
    ErrorCase{"same_name", "S", "S", "İstasyon ve geri görüş aynı nokta olamaz."},
    ErrorCase{"backsight_on_the_station", "S", "ÜST",
              "\"S\" istasyonu ile \"ÜST\" geri görüş noktası aynı yerde; geri görüş yönü bulunamıyor."}
), [](const auto& row) { return std::string(row.param.name); });
// clang-format on

TEST(StakeoutList, CsvRefusesCommaBesideDecimalComma)
{
    // Built outside the EXPECT_THROW, so that a FormatError from building the list cannot pass for
    // the refusal of the separators.
    const core::StakeoutList list = core::stakeoutList(kField, "S", "BN");
    EXPECT_THROW(core::stakeoutCsv(list, ',', true), core::FormatError);
}

} // namespace
