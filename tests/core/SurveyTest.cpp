#include "core/Survey.h"

#include "base/Codepage.h"
#include "base/Errors.h"

#include <gtest/gtest.h>

#include "tests/core/TestUtil.h"
#include "tests/support/ThrowMessage.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using testutil::Lines;

struct Built
{
    Lines angles, coords;
    std::vector<std::pair<std::uint32_t, bool>> origins;
    std::string notice, status;
};

Built build(int angleOrder, int coordOrder, const std::function<void(core::SurveyBuilder&)>& records)
{
    core::Workspace ws;
    ws.AngleOrder = angleOrder;
    ws.CoordOrder = coordOrder;
    core::SurveyBuilder b(ws, "saha.txt");
    records(b);
    b.finish();
    Built out{ws.AngleList.toVector(), ws.CoordList.toVector(), {}, ws.Notice, ws.StatusNote};
    for (const core::CoordOrigin& o : ws.CoordOrigins)
        out.origins.emplace_back(o.angleLine, o.station);
    return out;
}

TEST(SurveyUnits, AnglesAndLengths)
{
    EXPECT_DOUBLE_EQ(core::toGon(90.0, core::AngleUnit::Degrees), 100.0);
    EXPECT_DOUBLE_EQ(core::toGon(1600.0, core::AngleUnit::Mils), 100.0);
    EXPECT_NEAR(core::toGon(std::acos(-1.0) / 2, core::AngleUnit::Radians), 100.0, 1e-12);
    EXPECT_DOUBLE_EQ(core::toGon(123.4567, core::AngleUnit::Gon), 123.4567);
    EXPECT_NEAR(core::toGon(90.3, core::AngleUnit::DegreesMinutesSeconds), 100.0 + 5.0 / 9.0, 1e-12);
    EXPECT_DOUBLE_EQ(core::toMetres(10.0, core::LengthUnit::Feet), 3.048);
    EXPECT_DOUBLE_EQ(core::toMetres(3937.0, core::LengthUnit::UsFeet), 1200.0);
    EXPECT_DOUBLE_EQ(core::toMetres(2.5, core::LengthUnit::Metres), 2.5);
}

TEST(SurveyUnits, DegreesMinutesSecondsFromText)
{
    // 359°59'59.5" is just short of 400 gon; minutes and seconds of 60 are no such text.
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"45.0000", 50.0},
        {"90.3000", 100.0 + 5.0 / 9.0},
        {"359.59595", (359.0 + 59.0 / 60 + 59.5 / 3600) * 400 / 360},
        {"-0.3", -0.5 * 400 / 360},
        {"12", 12.0 * 400 / 360},
        {"10.6000", std::nullopt},
        {"10.0060", std::nullopt},
        {"1e3", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, gon] : cases) {
        const std::optional<double> got = core::dmsTextToGon(text);
        ASSERT_EQ(got.has_value(), gon.has_value()) << text;
        if (gon) {
            EXPECT_NEAR(*got, *gon, 1e-12) << text;
        }
    }
}

// Station S at N 2000, E 1000, H 100, instrument 1.5, oriented on BN due north. P1 lies due east;
// P2 at 50 gon, zenith 90 gon, 100 m: level 98.768834, rise 15.643447, so N = E - 1000 + 2000 =
// 2000 + 98.768834 * cos(45°) = 2069.840 and H = 100 + 1.5 + 15.643447 - 2 = 115.143.
void fieldWork(core::SurveyBuilder& b)
{
    b.line(1);
    b.point({"BN", 2100.0, 1000.0, 90.0, "POL"});
    b.point({"K1", 1500.0, 1500.0, std::nullopt, ""});
    b.line(2);
    b.station({"S", 2000.0, 1000.0, 100.0, 1.5, ""});
    b.orientByPoint("BN", 0.0);
    b.line(3);
    b.observe({"P1", 100.0, 100.0, 50.0, 1.5, "KOSE"});
    b.observe({"P2", 50.0, 90.0, 100.0, 2.0, ""});
    b.observe({"BN", 0.0, 100.0, 100.0, 0.0, ""});
}

TEST(SurveyBuilder, ComputesObservedPointsAndKeepsStoredOnes)
{
    const Built ncn = build(0, 0, fieldWork);
    EXPECT_EQ(ncn.angles, (Lines{
                              "S 0.0000 0.0000 0.000 1.500 \"------\"",
                              "P1 100.0000 100.0000 50.000 1.500 \"KOSE\"",
                              "P2 50.0000 90.0000 100.000 2.000 \"\"",
                              "BN 0.0000 100.0000 100.000 0.000 \"\"",
                          }));
    // K1 is stored and not observed: first, without a ray. BN is observed: it keeps its stored
    // coordinates, in the order of its observation.
    EXPECT_EQ(ncn.coords, (Lines{
                              "K1 1500.000 1500.000 0.000 0 \"\"",
                              "S 1000.000 2000.000 100.000 0 \"------\"",
                              "P1 1050.000 2000.000 100.000 0 \"KOSE\"",
                              "P2 1069.840 2069.840 115.143 0 \"\"",
                              "BN 1000.000 2100.000 90.000 0 \"POL\"",
                          }));
    EXPECT_EQ(ncn.origins,
              (std::vector<std::pair<std::uint32_t, bool>>{{0, false}, {0, true}, {1, false}, {2, false}, {3, false}}));
    EXPECT_EQ(ncn.notice, "");

    const Built ymk = build(1, 2, fieldWork);
    EXPECT_EQ(ymk.angles[0], "S 0.0000 0.0000 0.000 1.500 \"------\"");
    EXPECT_EQ(ymk.angles[2], "P2 50.0000 98.769 15.143 2.000 \"\"");
    EXPECT_EQ(ymk.coords.front(), " 5");
    EXPECT_EQ(ymk.coords[4], "1069.840 2069.840 115.143 P2 \"\"");
}

TEST(SurveyBuilder, OrientationByAzimuthAndStationFromKnownPoint)
{
    const Built r = build(0, 1, [](core::SurveyBuilder& b) {
        b.point({"A", 500.0, 500.0, 10.0, ""});
        // No coordinates in the set-up: those of A. The reading 100 points at azimuth 300 (west).
        b.station({"A", std::nullopt, std::nullopt, std::nullopt, 0.0, ""});
        b.orientByAzimuth(300.0, 100.0);
        b.observe({"W", 100.0, 100.0, 10.0, 0.0, ""});
        b.observe({"S", 0.0, 100.0, 10.0, 0.0, ""});
        // A later set-up on a computed point.
        b.station({"W", std::nullopt, std::nullopt, std::nullopt, 0.0, ""});
        b.orientByPoint("A", 0.0);
        b.observe({"F", 0.0, 100.0, 5.0, 0.0, ""});
    });
    EXPECT_EQ(r.coords, (Lines{
                            "A 500.000 500.000 10.000 \"------\"",
                            "W 500.000 490.000 10.000 \"\"",
                            "S 490.000 500.000 10.000 \"\"",
                            "W 500.000 490.000 10.000 \"------\"",
                            "F 500.000 495.000 10.000 \"\"",
                        }));
}

// Names met again: a stored point stored anew after its observation moves the observed line; a
// computed point is set up on and a stored one backsighted among thousands of names, so that the
// table of names has grown several times.
TEST(SurveyBuilder, NamesMetAgainAmongManyPoints)
{
    constexpr int kStored = 3000;
    const Built r = build(0, 0, [](core::SurveyBuilder& b) {
        std::vector<std::string> names;
        for (int i = 0; i < kStored; ++i)
            names.push_back("P" + std::to_string(i));
        for (int i = 0; i < kStored; ++i)
            b.point({names[static_cast<std::size_t>(i)], double(i), double(i), std::nullopt, "K"});
        b.station({"S", 0.0, 0.0, 0.0, 0.0, ""});
        b.orientByAzimuth(0.0);
        b.observe({"P5", 0.0, 100.0, 1.0, 0.0, ""});
        b.point({"P5", 50.0, 60.0, 1.0, "YENİ"});
        b.observe({"P5", 0.0, 100.0, 1.0, 0.0, ""});
        b.observe({"Q", 100.0, 100.0, 10.0, 0.0, ""});
        b.station({"Q", std::nullopt, std::nullopt, std::nullopt, 0.0, ""});
        // P7 at N 7, E 7 from Q at N 0, E 10: 7.6158 m away; the reading 0 looks at it.
        b.orientByPoint("P7", 0.0);
        b.observe({"R", 0.0, 100.0, std::sqrt(58.0), 0.0, ""});
    });
    ASSERT_EQ(r.coords.size(), std::size_t{kStored - 1 + 6});
    EXPECT_EQ(r.coords[0], "P0 0.000 0.000 0.000 0 \"K\"");
    EXPECT_EQ(r.coords[5], "P6 6.000 6.000 0.000 0 \"K\"");
    EXPECT_EQ(r.coords[kStored - 2], "P2999 2999.000 2999.000 0.000 0 \"K\"");
    EXPECT_EQ(Lines(r.coords.begin() + kStored - 1, r.coords.end()), (Lines{
                                                                         "S 0.000 0.000 0.000 0 \"------\"",
                                                                         "P5 60.000 50.000 1.000 0 \"YENİ\"",
                                                                         "P5 60.000 50.000 1.000 0 \"YENİ\"",
                                                                         "Q 10.000 0.000 0.000 0 \"\"",
                                                                         "Q 10.000 0.000 0.000 0 \"------\"",
                                                                         "R 7.000 7.000 0.000 0 \"\"",
                                                                     }));
    EXPECT_EQ(r.origins.back(), (std::pair<std::uint32_t, bool>{5, false}));
    EXPECT_EQ(r.origins[kStored + 3], (std::pair<std::uint32_t, bool>{4, true}));
}

// Names and codes are kept in blocks of several megabytes, the next made ready while one fills: long
// names across several blocks, and one longer than a block, come out whole and in order.
TEST(SurveyBuilder, LongNamesAcrossTheBlocksTheyAreKeptIn)
{
    // The first names are 254 to 256 bytes long, around the length kept in a byte.
    const auto nameOf = [](int i) {
        return std::string(i < 3 ? std::size_t{253} + static_cast<std::size_t>(i) : 300000,
                           static_cast<char>('A' + i % 26))
               + std::to_string(i);
    };
    const auto codeOf = [](int i) { return i == 20 ? std::string(9 << 20, 'K') : std::string("K"); };
    constexpr int kPoints = 70; // about 21 MB of names, and a code of 9 MB
    const Built r = build(0, 0, [&](core::SurveyBuilder& b) {
        for (int i = 0; i < kPoints; ++i)
            b.point({nameOf(i), double(i), 0.0, std::nullopt, codeOf(i)});
    });
    ASSERT_EQ(r.coords.size(), std::size_t{kPoints});
    for (int i = 0; i < kPoints; ++i)
        EXPECT_TRUE(r.coords[static_cast<std::size_t>(i)]
                    == nameOf(i) + " 0.000 " + std::to_string(i) + ".000 0.000 0 \"" + codeOf(i) + "\"")
            << i;
}

TEST(SurveyBuilder, ANameLongerThanABlockFirst)
{
    const std::string longName(9 << 20, 'N');
    const Built r = build(0, 0, [&](core::SurveyBuilder& b) {
        b.point({longName, 1.0, 2.0, std::nullopt, ""}); // the first text kept
        b.point({"P2", 3.0, 4.0, 5.0, "K"});
    });
    ASSERT_EQ(r.coords.size(), std::size_t{2});
    EXPECT_TRUE(r.coords[0] == longName + " 2.000 1.000 0.000 0 \"\"");
    EXPECT_EQ(r.coords[1], "P2 4.000 3.000 5.000 0 \"K\"");
}

TEST(SurveyBuilder, PointsWithoutCoordinatesAreCountedByReason)
{
    const Built r = build(0, 0, [](core::SurveyBuilder& b) {
        b.observe({"X0", 0.0, 100.0, 1.0, 0.0, ""}); // before any station
        b.station({"S1", std::nullopt, std::nullopt, std::nullopt, 1.0, ""}); // unknown point
        b.observe({"X1", 0.0, 100.0, 1.0, 0.0, ""});
        b.observe({"X2", 0.0, 100.0, 1.0, 0.0, ""});
        b.station({"S2", 0.0, 0.0, 0.0, 1.0, ""});
        b.observe({"X3", 0.0, 100.0, 1.0, 0.0, ""}); // not oriented
        b.orientByPoint("NOWHERE", 0.0);
        b.observe({"X4", 0.0, 100.0, 1.0, 0.0, ""}); // still not
        b.orientByAzimuth(0.0);
        b.observe({"X5", 0.0, 100.0, std::nullopt, 0.0, ""}); // angles only
    });
    EXPECT_EQ(r.angles.size(), 8u);
    EXPECT_EQ(r.coords, (Lines{"S2 0.000 0.000 0.000 0 \"------\""}));
    EXPECT_EQ(r.notice, "6 noktanın koordinatı hesaplanamadı: 1 noktada istasyon yok, 2 noktada istasyonun "
                        "koordinatı yok, 2 noktada istasyonun yöneltmesi yok, 1 noktada mesafe yok");
}

TEST(SurveyBuilder, FailureNamesFileLineAndField)
{
    core::Workspace ws;
    core::SurveyBuilder b(ws, "ölçü.sdr");
    b.line(12);
    EXPECT_DOUBLE_EQ(b.number("yatay açı", " +12.5e1 "), 125.0);
    EXPECT_THROW_MSG(b.number("yatay açı", core::utf8ToCp1254("12,5ğ")), core::FormatError,
                     "ölçü.sdr, 12. satır: yatay açı okunamadı: '12,5ğ'");
    EXPECT_THROW(b.number("x", ""), core::FormatError);
    EXPECT_THROW(b.number("x", "nan"), core::FormatError);
}

TEST(SurveyBuilder, FeetAreNamedInTheStatusNote)
{
    EXPECT_EQ(build(0, 0, [](core::SurveyBuilder& b) { b.lengthUnit(core::LengthUnit::Feet); }).status,
              "Dosyanın uzunlukları fit; metreye çevrildi");
    EXPECT_EQ(build(0, 0, [](core::SurveyBuilder&) {}).status, "");
}

} // namespace
