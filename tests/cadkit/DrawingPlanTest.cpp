// The drawing plan both file writers encode: how the entities are numbered after the fixed objects,
// the extents it declares, and the objects it lists, each under one handle.
#include "cadkit/DrawingPlan.h"
#include "cadkit/VectorDrawing.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using namespace cadkit::plan;
using cadkit::VectorDrawing;

// Lists the entities as the plan hands them out: kind and handle.
struct Recorder
{
    std::vector<std::string> entities;
    bool good() const { return true; }
    void point(const PointEntity& p) { entities.push_back("point " + std::to_string(p.handle)); }
    void text(const TextEntity& t) { entities.push_back("text " + std::to_string(t.handle)); }
    void line(const LineEntity& l) { entities.push_back("line " + std::to_string(l.handle)); }
};

struct NumberingCase
{
    const char* name;
    std::vector<VectorDrawing::Point> points;
    std::vector<cadkit::DrawingLine> lines;
    std::vector<std::string> entities;
    std::uint64_t last; // 0 for none
};

// clang-format off
const NumberingCase kNumbering[] = {
    {"empty_drawing_has_no_entities", {}, {}, {}, 0},
    {"a_name_takes_the_handle_after_its_point",
     {{1, 2, 3, "P1"}, {4, 5, 6, ""}, {7, 8, 9, "P3"}}, {},
     {"point 38", "text 39", "point 40", "point 41", "text 42"}, 42},
    {"lines_follow_all_points",
     {{1, 2, 3, ""}}, {{0, 0, 0, 1, 1, 1}, {2, 2, 2, 3, 3, 3}},
     {"point 38", "line 39", "line 40"}, 40},
};
// clang-format on

class PlanNumbering : public testing::TestWithParam<NumberingCase>
{
};

TEST_P(PlanNumbering, NumbersEntitiesFromTheFirstFreeHandleInDrawingOrder)
{
    const NumberingCase& c = GetParam();
    VectorDrawing drawing;
    drawing.points = c.points;
    drawing.lines = c.lines;
    const DrawingPlan plan(drawing);
    Recorder recorder;
    const cadkit::WriteProgress none;
    cadkit::ProgressReporter progress(none, c.points.size() + c.lines.size());
    plan.encodeEntities(recorder, progress);
    EXPECT_EQ(recorder.entities, c.entities);
    EXPECT_EQ(plan.firstEntity(), c.entities.empty() ? 0u : std::uint64_t{FirstEntity});
    EXPECT_EQ(plan.lastEntity(), c.last);
    EXPECT_EQ(plan.nextHandle(), FirstEntity + c.entities.size());
}

INSTANTIATE_TEST_SUITE_P(Plan, PlanNumbering, testing::ValuesIn(kNumbering),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(PlanExtents, CoverPointsAndBothEndsOfLinesOrAreNoneWhenEmpty)
{
    VectorDrawing d;
    d.points = {{10, -5, 2, "A"}};
    d.lines = {{-3, 7, 1, 12, 0, -4}};
    const DrawingPlan plan(d);
    EXPECT_EQ(plan.headerExtMin(0), -3.0);
    EXPECT_EQ(plan.headerExtMin(1), -5.0);
    EXPECT_EQ(plan.headerExtMin(2), -4.0);
    EXPECT_EQ(plan.headerExtMax(0), 12.0);
    EXPECT_EQ(plan.headerExtMax(1), 7.0);
    EXPECT_EQ(plan.headerExtMax(2), 2.0);
    EXPECT_EQ(plan.layoutExtMax(kSpaces[1], 0), 0.0); // paper space
    EXPECT_DOUBLE_EQ(plan.viewHeight(), 12 * 1.1);

    const DrawingPlan empty(VectorDrawing{});
    EXPECT_EQ(empty.headerExtMin(0), kNoExtentMin);
    EXPECT_EQ(empty.headerExtMax(2), kNoExtentMax);
    EXPECT_EQ(empty.layoutExtMin(kModelSpace, 1), 0.0);
    EXPECT_EQ(empty.viewHeight(), 10.0);
}

// A handle planned twice would give two objects one handle in the DWG file's object map.
TEST(PlanObjects, EveryListedObjectHasAHandleOfItsOwnBeforeTheEntities)
{
    std::multiset<std::uint64_t> handles;
    for (const Table& t : kTables)
        handles.insert(t.control);
    handles.insert(VpEntHdrControl);
    for (const Dictionary& d : kDictionaries)
        handles.insert(d.handle);
    for (const Layer& l : kLayers)
        handles.insert(l.handle);
    for (const Linetype& l : kLinetypes)
        handles.insert(l.handle);
    for (const Space& s : kSpaces)
        handles.insert({s.record, s.block, s.endblk, s.layout});
    for (std::uint64_t h : handles) {
        EXPECT_EQ(handles.count(h), 1u) << h;
        EXPECT_GT(h, std::uint64_t{NoHandle});
        EXPECT_LT(h, std::uint64_t{FirstEntity});
    }
}

} // namespace
