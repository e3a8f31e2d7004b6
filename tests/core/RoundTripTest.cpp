// A point file written here and read back by the program's own reader of that kind gives the same
// points: names, the three values to the millimetre and, where the kind holds them, the codes.

#include "base/Codepage.h"
#include "core/CoordFormat.h"
#include "core/FileKinds.h"
#include "core/PointExport.h"

#include <gtest/gtest.h>

#include "tests/support/TempFolder.h"

#include <string>
#include <vector>

namespace {

using core::ExportKind;
using core::Point;

std::string cp(std::string_view utf8)
{
    return core::utf8ToCp1254(utf8);
}

// A Turkish northing of seven digits, negatives, zeros, empty and Turkish codes.
const std::vector<Point> kPoints{
    {"P1", 500000.123L, 4400000.456L, 123.45L, cp("AĞAÇ")},
    {"P2", -12.5L, -0.004L, -7.0L, ""},
    {"1000", 0.0L, 0.0L, 0.0L, cp("ÇİT")},
};

struct Case
{
    const char* name;
    ExportKind kind;
    const char* fileName;
    const char* readAs; // the input kind that must recognise the file
    const char* columns; // delimited text: the order the file is read in
    bool codes; // whether the kind holds codes
    std::vector<Point> points;
    core::ExportOptions options{};
};

core::ExportOptions withOrder(core::TopconOrder order)
{
    core::ExportOptions o;
    o.topconOrder = order;
    return o;
}

core::ExportOptions csvSemicolonComma()
{
    core::ExportOptions o;
    o.csv.separator = ';';
    o.csv.decimalComma = true;
    o.csv.columns = {core::CsvColumn::Name, core::CsvColumn::Code, core::CsvColumn::Northing, core::CsvColumn::Easting,
                     core::CsvColumn::Height};
    return o;
}

std::string text(core::Real value)
{
    return core::numberText(value, 3);
}

class RoundTrip : public testing::TestWithParam<Case>
{
};

TEST_P(RoundTrip, GivesTheSamePoints)
{
    const Case& c = GetParam();
    core::ExportOptions options = c.options;
    options.jobName = "KADASTRO";
    const core::ExportText file = core::exportPoints(c.points, c.kind, options);
    testutil::TempFolder dir;
    const auto path = dir.write(c.fileName, file.text);
    const core::InputKind* kind = core::recogniseFile(path);
    ASSERT_TRUE(kind);
    ASSERT_EQ(kind->id, c.readAs);

    core::Workspace ws;
    ws.SourceType = std::string(kind->id);
    ws.CoordOrder = core::NCN;
    const std::string path8 = core::utf8ToCp1254(core::pathToUtf8(path));
    kind->load(ws, {path, path8, {}, {}, {}, {}, c.columns});
    ASSERT_EQ(ws.CoordList.size(), c.points.size());
    for (std::size_t i = 0; i < c.points.size(); ++i) {
        const std::string_view line = ws.CoordList[i];
        const Point& p = c.points[i];
        const auto field = [&](core::CoordField f) { return std::string(core::coordFieldText(line, core::NCN, f)); };
        EXPECT_EQ(field(core::CoordField::Name), p.name) << line;
        EXPECT_EQ(field(core::CoordField::Y), text(p.y)) << line;
        EXPECT_EQ(field(core::CoordField::X), text(p.x)) << line;
        EXPECT_EQ(field(core::CoordField::Z), text(p.z)) << line;
        // An empty code reads back as the reader's mark of none.
        if (c.codes && !p.code.empty()) {
            EXPECT_EQ(field(core::CoordField::Code), p.code) << line;
        }
    }
}

const std::vector<Point> kSmall{kPoints[1], kPoints[2]};

// clang-format off
INSTANTIATE_TEST_SUITE_P(Kinds, RoundTrip, testing::Values(
    Case{"gsi16", ExportKind::Gsi16, "nokta.gsi", "GSI", "", false, kPoints},
    Case{"gsi8", ExportKind::Gsi8, "nokta.gsi", "GSI", "", false, kSmall},
    Case{"sdr33", ExportKind::Sdr33, "nokta.sdr", "SDR", "", true, kPoints},
    Case{"landxml", ExportKind::LandXml, "nokta.xml", "LANDXML", "", true, kPoints},
    Case{"nikon", ExportKind::Nikon, "nokta.txt", "TXT", "ad,x,y,z,kod", true, kPoints},
    Case{"topcon_pnezd", ExportKind::Topcon, "nokta.txt", "TXT", "ad,x,y,z,kod", true, kPoints,
         withOrder(core::TopconOrder::PNEZD)},
    Case{"topcon_penz", ExportKind::Topcon, "nokta.csv", "TXT", "ad,y,x,z", false, kPoints,
         withOrder(core::TopconOrder::PENZ)},
    Case{"cass", ExportKind::Cass, "nokta.dat", "TXT", "ad,kod,y,x,z", true, kPoints},
    Case{"csv", ExportKind::Csv, "nokta.csv", "TXT", "ad,y,x,z,kod", true, kPoints},
    Case{"csv_semicolon_decimal_comma", ExportKind::Csv, "nokta.csv", "TXT", "ad,kod,x,y,z", true, kPoints,
         csvSemicolonComma()}
), [](const auto& row) { return std::string(row.param.name); });
// clang-format on

} // namespace
