// The plot: which points and rays each kind of source draws, where a point lands, and the pairing
// of coordinate lines with the records they came from.

#include "cadview/Plot.h"
#include "base/Errors.h"
#include "cadkit/KitDocument.h"
#include "core/Readers.h"

#include <gtest/gtest.h>

#include "tests/core/TestUtil.h"
#include "tests/support/ThrowMessage.h"

#include <cstdio>

namespace {

using testutil::Lines;

struct PlotCase
{
    const char* name;
    const char* sourceType;
    int angleOrder;
    int coordOrder;
    Lines source;
    Lines points; // "NAME x y z" as the kit got them
    Lines rays; // "FROM>TO" by point names
};

core::Workspace load(const PlotCase& c)
{
    core::Workspace ws;
    ws.SourceType = c.sourceType;
    ws.AngleOrder = c.angleOrder;
    ws.CoordOrder = c.coordOrder;
    ws.SourceList = testutil::lines(c.source);
    if (ws.SourceType == "M47")
        core::readObservationLines(ws);
    else
        core::readCoordinateLines(ws, "T.NCN", core::JobTime{});
    return ws;
}

std::string place(double x, double y, double z)
{
    char text[96];
    std::snprintf(text, sizeof text, "%.3f %.3f %.3f", x, y, z);
    return text;
}

Lines pointsOf(const cadkit::Document& doc)
{
    Lines out;
    for (std::size_t i = 0; i < doc.points().size(); ++i) {
        const auto& p = doc.points()[i];
        out.push_back(std::string(doc.pointText(i)) + " " + place(p.x, p.y, p.z));
    }
    return out;
}

// A ray's ends named after the points drawn there.
Lines raysOf(const cadkit::Document& doc)
{
    const auto nameAt = [&doc](double x, double y, double z) {
        for (std::size_t i = 0; i < doc.points().size(); ++i) {
            const auto& p = doc.points()[i];
            if (p.x == x && p.y == y && p.z == z)
                return std::string(doc.pointText(i));
        }
        return std::string("?");
    };
    Lines out;
    for (const cadkit::DrawingLine& l : doc.lines())
        out.push_back(nameAt(l.x1, l.y1, l.z1) + ">" + nameAt(l.x2, l.y2, l.z2));
    return out;
}

// Stations A and B, observations 1, 2 (from A) and 3 (from B): X northing, Y easting.
const Lines kTwoStations = {
    "A,A,100,200,10,1.5", "C,1,6480,583200,0,10,0,1.5,110,210,11", "C,2,6480,583200,0,10,0,1.5,120,220,12",
    "A,B,130,230,13,1.5", "F,3,6480,583200,0,10,0,1.5,140,240,14",
};
const Lines kTwoStationsDrawn = {"A 200.000 100.000 10.000", "1 210.000 110.000 11.000", "2 220.000 120.000 12.000",
                                 "B 230.000 130.000 13.000", "3 240.000 140.000 14.000"};
const Lines kTwoStationsRays = {"A>1", "A>2", "B>3"};

// O1 has no coordinates: the NCN layout leaves its coordinate line out.
const Lines kDroppedPoint = {
    "A,S,100,200,10,1.5",
    "C,O1,6480,583200,0,10,0,1.5",
    "C,O2,6480,583200,0,10,0,1.5,120,220,12",
    "A,T,130,230,13,1.5",
    "C,O3,6480,583200,0,10,0,1.5,140,240,14",
};

const char* const kGsiLine
    = "*110012+0000000000000P12 81..00+0000000450123456 82..00+0000004512345678 83..00+0000000000123400";

class Plot : public testing::TestWithParam<PlotCase>
{
};

TEST_P(Plot, PointsAndRays)
{
    const PlotCase& c = GetParam();
    const core::Workspace ws = load(c);
    cadkit::Document doc;
    cadview::configureDocument(&doc);

    cadview::CAD32Cizim(&doc, nullptr, ws);

    EXPECT_EQ(pointsOf(doc), c.points);
    EXPECT_EQ(raysOf(doc), c.rays);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, Plot, testing::Values(
    PlotCase{"raw_ncn_five_points_three_rays", "M47", 0, 0, kTwoStations, kTwoStationsDrawn, kTwoStationsRays},
    PlotCase{"raw_xyz_same_drawing", "M47", 0, 1, kTwoStations, kTwoStationsDrawn, kTwoStationsRays},
    PlotCase{"raw_nkt_paired_from_line_1", "M47", 0, 2, kTwoStations, kTwoStationsDrawn, kTwoStationsRays},
    PlotCase{"raw_ymk_same_drawing", "M47", 1, 0, kTwoStations, kTwoStationsDrawn, kTwoStationsRays},
    // Paired by position, O2 would take O1's angle line and T O2's: a ray S>T and none to O3.
    PlotCase{"ncn_left_out_point_keeps_each_ray", "M47", 0, 0, kDroppedPoint,
             {"S 200.000 100.000 10.000", "O2 220.000 120.000 12.000", "T 230.000 130.000 13.000",
              "O3 240.000 140.000 14.000"},
             {"S>O2", "T>O3"}},
    // The lists keep O1 at 0, 0, 0; the drawing leaves it and its ray out, as in NCN.
    PlotCase{"nkt_leaves_out_the_point_without_coordinates", "M47", 0, 2, kDroppedPoint,
             {"S 200.000 100.000 10.000", "O2 220.000 120.000 12.000", "T 230.000 130.000 13.000",
              "O3 240.000 140.000 14.000"},
             {"S>O2", "T>O3"}},
    PlotCase{"xyz_leaves_out_the_point_without_coordinates", "M47", 1, 1, kDroppedPoint,
             {"S 200.000 100.000 10.000", "O2 220.000 120.000 12.000", "T 230.000 130.000 13.000",
              "O3 240.000 140.000 14.000"},
             {"S>O2", "T>O3"}},
    // A station at the grid's origin is a real set-up of a local grid: drawn, with its rays.
    PlotCase{"station_at_the_origin_stays", "M47", 0, 1,
             {"A,S,0,0,0,1.5", "C,P,6480,583200,0,10,0,1.5,10,20,1"},
             {"S 0.000 0.000 0.000", "P 20.000 10.000 1.000"}, {"S>P"}},
    // Points of a coordinate list are drawn where the list puts them, the origin included.
    PlotCase{"list_point_at_the_origin_stays", "XYZ", 0, 1, {"P 0 0 0", "Q 1 2 3"},
             {"P 0.000 0.000 0.000", "Q 2.000 1.000 3.000"}, {}},
    PlotCase{"observation_before_the_first_station_has_no_ray", "M47", 0, 1,
             {"C,P0,6480,583200,0,10,0,1.5,1,2,3", "A,S,100,200,10,1.5", "C,P1,6480,583200,0,10,0,1.5,110,210,11"},
             {"P0 2.000 1.000 3.000", "S 200.000 100.000 10.000", "P1 210.000 110.000 11.000"},
             {"S>P1"}},
    // Zero angles and distance give an angle line with "0.0000 0.0000 0.000": still an observation.
    PlotCase{"observation_with_station_like_angle_line", "M47", 0, 0,
             {"A,S,100,200,10,1.5", "C,Z,0,0,0,0,0,0,110,210,11", "C,P,6480,583200,0,10,0,1.5,120,220,12"},
             {"S 200.000 100.000 10.000", "Z 210.000 110.000 11.000", "P 220.000 120.000 12.000"},
             {"S>Z", "S>P"}},
    PlotCase{"ncn_list_lands_easting_as_x", "NCN", 0, 0, {"P 450.5 812.25 3", "Q 451 813 4"},
             {"P 450.500 812.250 3.000", "Q 451.000 813.000 4.000"}, {}},
    PlotCase{"xyz_list_lands_at_the_same_place", "XYZ", 0, 1, {"P 812.25 450.5 3"}, {"P 450.500 812.250 3.000"}, {}},
    PlotCase{"nkt_list_from_line_1", "NKT", 0, 2, {" 2", "450.5 812.25 3 P", "451 813 4 Q"},
             {"P 450.500 812.250 3.000", "Q 451.000 813.000 4.000"}, {}},
    PlotCase{"gsi_points_without_rays", "GSI", 0, 0, {kGsiLine, kGsiLine},
             {"P12 450123.456 4512345.678 123.400", "P12 450123.456 4512345.678 123.400"}, {}}
), [](const auto& row) { return std::string(row.param.name); });
// clang-format on

TEST(PlotDocument, PointsTakeTheStyleThatDrawsMarkerAndName)
{
    cadkit::Document doc;
    cadview::configureDocument(&doc);
    EXPECT_EQ(doc.pointMode(), cadkit::PointModeStyled);
    const cadkit::PointStyle& style = doc.currentStyle();
    EXPECT_EQ(style.name, "Pnt");
    EXPECT_EQ(style.drawMode, cadkit::DrawModeMarkAndName);
    EXPECT_EQ(style.fontFile, "Cad__32.vcf");
    EXPECT_EQ(style.markerSize, 1.0);
    EXPECT_EQ(style.textHeight, 0.5);
    EXPECT_EQ(style.textGap, 1.0);
}

TEST(PlotDocument, EachPlotReplacesTheDrawing)
{
    const core::Workspace ws = load({"", "M47", 0, 0, kTwoStations, {}, {}});
    cadkit::Document doc;
    cadview::CAD32Cizim(&doc, nullptr, ws);
    cadview::CAD32Cizim(&doc, nullptr, ws);
    EXPECT_EQ(pointsOf(doc), kTwoStationsDrawn);
    EXPECT_EQ(raysOf(doc), kTwoStationsRays);
}

TEST(PlotDocument, ANonNumberStopsThePlotKeepingThePointsBefore)
{
    core::Workspace ws;
    ws.CoordList = testutil::lines({"A 1 2 3", "B 1x 2 3", "C 1 2 3"});
    cadkit::Document doc;
    EXPECT_THROW_MSG(cadview::CAD32Cizim(&doc, nullptr, ws), core::FormatError,
                     "'1x' is not a valid floating point value.");
    EXPECT_EQ(pointsOf(doc), Lines{"A 1.000 2.000 3.000"});
}

} // namespace
