// The points of tab 2's list as the point files take them, the words that name columns and orders,
// and the point file and its table of renamed points put in place together.
#include "core/ExportFiles.h"

#include "base/Codepage.h"
#include "base/Errors.h"
#include "core/Workspace.h"

#include <gtest/gtest.h>

#include <set>

#include "tests/core/TestUtil.h"
#include "tests/support/ThrowMessage.h"

namespace {

namespace fs = std::filesystem;
using core::CsvColumn;

std::string cp(std::string_view utf8)
{
    return core::utf8ToCp1254(utf8);
}

std::string shown(const core::Point& p)
{
    return p.name + "|" + core::numberText(p.y, 3) + "|" + core::numberText(p.x, 3) + "|" + core::numberText(p.z, 3)
           + "|" + p.code;
}

TEST(ListPoints, EachLayoutGivesEastingNorthingHeightAndCode)
{
    struct Case
    {
        int layout;
        testutil::Lines lines;
    };
    const std::string code = cp("KÖŞE");
    const Case cases[] = {
        {core::NCN, {"P1 500000.123 4400000.456 12.500 0 \"" + code + "\"", "", "P2 -1 -2 -3 0 \"------\""}},
        {core::XYZ, {"P1 4400000.456 500000.123 12.500 " + code, "  ", "P2 -2 -1 -3 ------"}},
        {core::NKT, {" 2", "500000.123 4400000.456 12.500 P1 " + code, "-1 -2 -3 P2 ------"}},
    };
    for (const Case& c : cases) {
        const auto points = core::listPoints(testutil::lines(c.lines), c.layout);
        ASSERT_EQ(points.size(), 2u) << c.layout;
        EXPECT_EQ(shown(points[0]), "P1|500000.123|4400000.456|12.500|" + code) << c.layout;
        EXPECT_EQ(shown(points[1]), "P2|-1.000|-2.000|-3.000|------") << c.layout;
    }
    EXPECT_THROW_MSG(core::listPoints(testutil::lines({"P1 1x5 2 3"}), core::XYZ), core::FormatError,
                     "'1x5' is not a valid floating point value.");
}

TEST(ExportWords, ColumnsAndTopconOrders)
{
    using Columns = std::vector<CsvColumn>;
    EXPECT_EQ(core::csvColumnsOf("ad,y,x,z,kod"),
              (Columns{CsvColumn::Name, CsvColumn::Easting, CsvColumn::Northing, CsvColumn::Height, CsvColumn::Code}));
    EXPECT_EQ(core::csvColumnsOf("kod,x"), (Columns{CsvColumn::Code, CsvColumn::Northing}));
    for (const char* bad : {"", "ad,,y", "ad,y,ad", "AD,y", "ad,y,", "n,e,z"})
        EXPECT_FALSE(core::csvColumnsOf(bad)) << bad;
    EXPECT_EQ(core::topconOrderOf("penz"), core::TopconOrder::PENZ);
    EXPECT_EQ(core::topconOrderOf("PNEZD"), core::TopconOrder::PNEZD);
    EXPECT_FALSE(core::topconOrderOf("NEZ"));
}

// Every point file entry writes its own kind; the other entries none.
TEST(ExportKinds, OneKindForEachPointFileEntry)
{
    std::set<core::ExportKind> kinds;
    for (const core::OutputKind& k : core::outputKinds()) {
        const auto kind = core::exportKindOf(k);
        EXPECT_EQ(kind.has_value(), k.product == core::Product::Points) << k.id;
        if (kind) {
            EXPECT_TRUE(kinds.insert(*kind).second) << k.id;
            // The dialog's entry names the kind as the messages do.
            EXPECT_NE(k.filter.find(core::exportKindLabel(*kind)), std::string_view::npos) << k.id;
        }
    }
    EXPECT_EQ(kinds.size(), 8u);
}

// The file and its table replace their old selves together, each old one kept as its backup; without
// the commit nothing changes and no temporary file stays.
TEST(StageExport, FileAndTableInOneTransaction)
{
    testutil::TempFolder dir;
    const fs::path file = dir.write("liste.gsi", "old file");
    dir.write("liste-adlar.txt", "old table");
    const core::ExportText text{"new file", {{1, cp("ŞEV1"), "_EV1"}}};
    {
        core::FileTransaction uncommitted;
        core::stageExport(uncommitted, file, text);
    }
    EXPECT_EQ(testutil::readBytes(file), "old file");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);

    core::FileTransaction transaction;
    const auto files = core::stageExport(transaction, file, text);
    transaction.commit();
    EXPECT_EQ(files, (std::vector<fs::path>{file, dir / "liste-adlar.txt"}));
    EXPECT_EQ(testutil::readBytes(file), "new file");
    EXPECT_EQ(testutil::readBytes(dir / "liste-adlar.txt"),
              testutil::joinCrLf({"Eski ad\tYeni ad", cp("ŞEV1") + "\t_EV1"}));
    EXPECT_EQ(testutil::readBytes(dir / "liste.gsi.~"), "old file");
    EXPECT_EQ(testutil::readBytes(dir / "liste-adlar.txt.~"), "old table");

    // Nothing renamed: the file alone.
    core::FileTransaction plain;
    EXPECT_EQ(core::stageExport(plain, dir / "yeni.gsi", {"x", {}}), (std::vector<fs::path>{dir / "yeni.gsi"}));
    plain.commit();
    EXPECT_FALSE(fs::exists(dir / "yeni-adlar.txt"));
}

// A list's point file written as it is made holds the bytes of the points' file: across the batches
// of a big list with blank lines (GSI blocks count points, not lines), and by way of the points'
// file when names must be shortened. A refusal stages nothing.
TEST(StageListExport, WritesThePointsFileOrRefusesWithNothingLeft)
{
    testutil::Lines lines;
    for (int i = 1; i <= 40000; ++i) {
        if (i % 7 == 0)
            lines.push_back(i % 2 ? "" : " \t ");
        lines.push_back("P" + std::to_string(i) + " " + std::to_string(500000 + i) + ".125 4400000.5 1" + " 0 \""
                        + (i % 3 ? cp("KÖŞE") : "") + "\"");
    }
    core::LineList list = testutil::lines(lines);
    core::ExportOptions options;
    options.time = {2026, 12, 18, 9, 30, 0};
    testutil::TempFolder dir;
    for (const core::ExportKind kind : {core::ExportKind::Gsi16, core::ExportKind::Sdr33, core::ExportKind::LandXml}) {
        const core::ExportText expected = core::exportPoints(core::listPoints(list, core::NCN), kind, options);
        core::FileTransaction transaction;
        const fs::path file = dir / "liste.out";
        EXPECT_EQ(core::stageListExport(transaction, file, list, core::NCN, kind, options),
                  (std::vector<fs::path>{file}));
        transaction.commit();
        EXPECT_TRUE(testutil::readBytes(file) == expected.text) << core::exportKindLabel(kind);
    }

    // A name GSI cannot hold: shortened by the points' file, with its table.
    list.replace(30000, cp("ŞEV.1 1 2 3 0 \"\""));
    options.shortenNames = true;
    const core::ExportText shortened
        = core::exportPoints(core::listPoints(list, core::NCN), core::ExportKind::Gsi16, options);
    ASSERT_EQ(shortened.renamed.size(), 1u);
    {
        core::FileTransaction transaction;
        EXPECT_EQ(
            core::stageListExport(transaction, dir / "kisa.gsi", list, core::NCN, core::ExportKind::Gsi16, options),
            (std::vector<fs::path>{dir / "kisa.gsi", dir / "kisa-adlar.txt"}));
        transaction.commit();
    }
    EXPECT_TRUE(testutil::readBytes(dir / "kisa.gsi") == shortened.text);

    // Not shortened: refused, and only the files put in place before are there.
    options.shortenNames = false;
    const auto before = std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator());
    core::FileTransaction refused;
    EXPECT_THROW(core::stageListExport(refused, dir / "red.gsi", list, core::NCN, core::ExportKind::Gsi16, options),
                 core::FormatError);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), before);
}

// A point file read back by the program's own reader of that kind gives the same points: names,
// values to the list's 3 decimals and, where the kind carries them, codes.
TEST(ExportRoundTrip, ReadersOfTheKindsGiveThePointsBack)
{
    struct Case
    {
        core::ExportKind kind;
        const char* file;
        bool codes;
    };
    const Case cases[] = {
        {core::ExportKind::Gsi16, "geri.gsi", false},
        {core::ExportKind::Gsi8, "geri8.gsi", false},
        {core::ExportKind::Sdr33, "geri.sdr", true},
        {core::ExportKind::LandXml, "geri.xml", true},
    };
    const std::vector<core::Point> points{
        {"P1", 12345.678L, 54321.001L, 123.45L, "KOSE"},
        {"P2", -12.5L, -0.004L, -7.0L, "AGAC"},
        {"1000", 0.0L, 99999.999L, 0.001L, "SINIR"},
    };
    testutil::TempFolder dir;
    core::ExportOptions options;
    options.jobName = "GERI";
    options.time = {2026, 12, 17, 9, 5, 0};
    for (const Case& c : cases) {
        const fs::path file = dir.write(c.file, core::exportPoints(points, c.kind, options).text);
        const core::InputKind* kind = core::recogniseFile(file);
        ASSERT_NE(kind, nullptr) << c.file;
        core::Workspace ws;
        ws.SourceType = kind->id;
        const std::string path8 = core::utf8ToCp1254(core::pathToUtf8(file));
        kind->load(ws, {file, path8, options.time, {}, {}, {}, {}});
        const auto back = core::listPoints(ws.CoordList, ws.CoordOrder);
        ASSERT_EQ(back.size(), points.size()) << c.file << " read as " << kind->id;
        for (std::size_t i = 0; i < points.size(); ++i) {
            core::Point expected = points[i];
            if (!c.codes)
                expected.code = back[i].code;
            EXPECT_EQ(shown(back[i]), shown(expected)) << c.file << " read as " << kind->id;
        }
    }
}

} // namespace
