// m47conv --drawing cad|dwg|dxf: the drawing beside the lists, the same as the program draws, in an
// archive of one entry or as an AutoCAD drawing; all outputs or none.

#include "base/Codepage.h"
#include "cadkit/DwgWriter.h"
#include "cadkit/DxfWriter.h"
#include "cadkit/KitDocument.h"
#include "cadkit/VecFile.h"
#include "cadview/Plot.h"
#include "cli/Convert.h"
#include "core/LineList.h"
#include "core/Readers.h"

#include <gtest/gtest.h>

#include "tests/cli/CliRun.h"
#include "tests/core/TestUtil.h"
#include "tests/support/ZipRead.h"

#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

using testutil::Cli;
using testutil::runCli;

const std::string kRaw = "A,ST1,100,200,10,1.5\r\n"
                         "C,P1,6480,583200,0,10,0,1.5\r\n"
                         "C,P2,6480,583200,0,10,0,1.5,120,220,12\r\n";

// The drawing the program plots for the same raw file, written by `write`.
template <typename Write>
std::string programDrawing(const fs::path& input, int coordOrder, Write write)
{
    core::Workspace ws;
    ws.SourceType = "M47";
    ws.CoordOrder = coordOrder;
    core::ydedosya(ws, input);
    cadkit::Document doc;
    cadview::configureDocument(&doc);
    cadview::CAD32Cizim(&doc, nullptr, ws);
    std::ostringstream out;
    write(doc, out);
    return out.str();
}

std::string programVec(const fs::path& input, int coordOrder)
{
    return programDrawing(input, coordOrder,
                          [](const cadkit::Document& d, std::ostream& o) { cadkit::writeVec(d, o); });
}

TEST(CliDrawing, RawFileGivesTheProgramsDrawingBesideTheLists)
{
    testutil::TempFolder dir;
    const fs::path in = dir.write("ada ş.m47", kRaw);

    const Cli r = runCli({"--drawing", "cad", core::pathToUtf8(in)});

    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir.path() / core::pathFromUtf8("ada ş.yde")));
    EXPECT_TRUE(fs::exists(dir.path() / core::pathFromUtf8("ada ş.ncn")));
    const auto entries = ziptest::entries(dir.path() / core::pathFromUtf8("ada ş.cad"));
    ASSERT_EQ(entries.size(), 1u);
    ASSERT_EQ(entries.begin()->first, "doc.vec");
    EXPECT_EQ(entries.begin()->second, programVec(in, 0));
    EXPECT_NE(r.out.find("ada ş.cad"), std::string::npos) << r.out;
    // Nothing is left beside the outputs.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 4);

    std::istringstream vec(entries.begin()->second);
    cadkit::Document back;
    cadkit::readVec(vec, back);
    EXPECT_EQ(back.points().size(), 2u); // P1 has no coordinates in the NCN layout
    EXPECT_EQ(back.lines().size(), 1u);
}

TEST(CliDrawing, IntoAnOutputFolderWithTheOldDrawingBackedUp)
{
    testutil::TempFolder dir;
    const fs::path in = dir.write("bina.nkt", " 2\r\n450.5 812.25 3 P\r\n451 813 4 Q\r\n");
    const fs::path out = dir.path() / "cikti";
    fs::create_directory(out);
    std::ofstream(out / "bina.cad", std::ios::binary) << "old";

    const Cli r = runCli({"--coord", "nkt", "--drawing", "cad", "-o", core::pathToUtf8(out), core::pathToUtf8(in)});

    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(testutil::readBytes(out / "bina.cad.~"), "old");
    const auto entries = ziptest::entries(out / "bina.cad");
    ASSERT_EQ(entries.count("doc.vec"), 1u);
    std::istringstream vec(entries.at("doc.vec"));
    cadkit::Document back;
    cadkit::readVec(vec, back);
    ASSERT_EQ(back.points().size(), 2u);
    EXPECT_EQ(back.points()[0].x, 450.5);
    EXPECT_EQ(back.points()[0].y, 812.25);
    EXPECT_TRUE(back.lines().empty());
}

TEST(CliDrawing, AFailedInputWritesNoDrawing)
{
    testutil::TempFolder dir;
    const fs::path in = dir.write("bad.m47", "A,S,1,2,3,1.5\r\nC,P,12x\r\n");

    const Cli r = runCli({"--drawing", "cad", core::pathToUtf8(in)});

    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(fs::exists(dir.path() / "bad.cad"));
    EXPECT_FALSE(fs::exists(dir.path() / "bad.yde"));
}

// The AutoCAD kinds come from the kit's writers. A DWG records the day it was made, so it is
// compared by its length; the DXF holds no date and is compared whole.
TEST(CliDrawing, DwgAndDxfAreTheKitsDrawingOfThePlot)
{
    testutil::TempFolder dir;
    const fs::path in = dir.write("ada ş.m47", kRaw);

    const Cli r = runCli({"--drawing", "dwg", core::pathToUtf8(in)});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string dwg = testutil::readBytes(dir.path() / core::pathFromUtf8("ada ş.dwg"));
    EXPECT_EQ(dwg.substr(0, 6), "AC1015");
    EXPECT_EQ(dwg.size(),
              programDrawing(in, 0, [](const cadkit::Document& d, std::ostream& o) { cadkit::writeDwg(d, o); }).size());

    ASSERT_EQ(runCli({"--drawing", "dxf", core::pathToUtf8(in)}).status, 0);
    EXPECT_EQ(testutil::readBytes(dir.path() / core::pathFromUtf8("ada ş.dxf")),
              programDrawing(in, 0, [](const cadkit::Document& d, std::ostream& o) { cadkit::writeDxf(d, o); }));
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().find("~tmp"), std::string::npos) << entry.path();
}

TEST(CliDrawing, UnknownDrawingKindIsAUsageError)
{
    testutil::TempFolder dir;
    const fs::path in = dir.write("ada.m47", kRaw);
    const Cli r = runCli({"--drawing", "pdf", core::pathToUtf8(in)});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("geçersiz değer: --drawing pdf"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir.path() / "ada.yde"));
}

} // namespace
