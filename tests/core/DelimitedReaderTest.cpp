// Delimited text point files: the column order, separators and decimal marks found from the lines,
// the title line, the failures, the load with its instrument job, and recognition by content.
#include "core/DelimitedReader.h"

#include "base/Errors.h"
#include "core/FileKinds.h"
#include "core/Hesap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "tests/core/JobLines.h"
#include "tests/core/TestUtil.h"
#include "tests/support/ThrowMessage.h"

namespace {

using testutil::Lines;

// Goes into both the load request and the expected job headers, so the two always agree on the
// time.
const core::JobTime kTime{2024, 3, 5, 9, 7, 2};

// The coordinate list the builder writes for `source` read in `columns`.
Lines coordsOf(const Lines& source, std::string_view columns, int coordOrder = 0)
{
    // Reads from memory through the same builder a load uses. An error in the column order or in a
    // line leaves through this function, which is how the failure table gets its messages.
    core::Workspace ws;
    ws.CoordOrder = coordOrder;
    ws.SourceList = testutil::lines(source);
    // The name given here opens each message about a bad line, so the failure table has to repeat
    // it.
    core::SurveyBuilder builder(ws, "noktalar.txt");
    core::LoadedLines loaded(ws.SourceList);
    core::readDelimited(loaded, builder, core::parseColumns(columns));
    // The list is taken only after finish(), once the builder has been told that no more points
    // follow.
    builder.finish();
    return ws.CoordList.toVector();
}

// The result shared by most rows: whatever the separators, decimal marks or column order, the same
// point must give this one line, with 105.25 written out to three decimals.
const std::string kP1 = R"(P1 512345.678 4512345.678 105.250 0 "KOSE")";

// One row: a column order, the source lines and the NCN lines they must give.
struct ReadCase
{
    const char* name;
    // Keys separated by commas: ad is the name, y the easting, x the northing, z the height, kod
    // the code, and - a column to skip. The order belongs to the file, not to the output.
    const char* columns;
    Lines source;
    Lines coords; // NCN
};

class DelimitedLines : public testing::TestWithParam<ReadCase>
{
};

TEST_P(DelimitedLines, ReadInTheChosenOrder)
{
    // The layout is left at 0, so the easting always comes first in the result, even where the
    // source has the northing first.
    EXPECT_EQ(coordsOf(GetParam().source, GetParam().columns), GetParam().coords);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, DelimitedLines, testing::Values(
    ReadCase{"Comma", "ad,y,x,z,kod", {"P1,512345.678,4512345.678,105.25,KOSE"}, {kP1}},
    ReadCase{"CommaAndSpaces", "ad,y,x,z,kod", {"P1, 512345.678 , 4512345.678,105.25 ,KOSE"}, {kP1}},
    ReadCase{"Quoted", "ad,y,x,z,kod", {R"("P1","512345.678","4512345.678","105.25","KOSE")"}, {kP1}},
    ReadCase{"SemicolonDecimalComma", "ad,y,x,z,kod", {"P1;512345,678;4512345,678;105,25;KOSE"}, {kP1}},
    ReadCase{"SemicolonDecimalPoint", "ad,y,x,z,kod", {"P1;512345.678;4512345.678;105.25;KOSE"}, {kP1}},
    ReadCase{"TabDecimalComma", "ad,y,x,z,kod", {"P1\t512345,678\t4512345,678\t105,25\tKOSE"}, {kP1}},
    ReadCase{"Spaces", "ad,y,x,z,kod", {"  P1   512345.678 4512345.678  105.25  KOSE  "}, {kP1}},
    ReadCase{"SpacesDecimalComma", "ad,y,x,z,kod", {"P1 512345,678 4512345,678 105,25 KOSE"}, {kP1}},
    ReadCase{"SignsAndExponent", "ad,y,x,z", {"P1,+5.12345678e5,4512345.678,-1.25"},
             {R"(P1 512345.678 4512345.678 -1.250 0 "------")"}},
    ReadCase{"NorthFirst", "ad,x,y,z,kod", {"P1,4512345.678,512345.678,105.25,KOSE"}, {kP1}},
    ReadCase{"Cass", "ad,kod,y,x,z", {"P1,KOSE,512345.678,4512345.678,105.25"}, {kP1}},
    ReadCase{"SkippedColumn", "ad,-,y,-,x,z,kod", {"P1,9,512345.678,x,4512345.678,105.25,KOSE"}, {kP1}},
    ReadCase{"OrderInAnyCase", " AD , Y , X , Z , KOD ", {"P1,512345.678,4512345.678,105.25,KOSE"}, {kP1}},
    ReadCase{"NoHeightNoCode", "ad,y,x", {"P1,512345.678,4512345.678,99"},
             {R"(P1 512345.678 4512345.678 0.000 0 "------")"}},
    ReadCase{"MissingAndEmptyOptionalFields", "ad,y,x,z,kod", {"P1,1,2", "P2,3,4,,"},
             {R"(P1 1.000 2.000 0.000 0 "------")", R"(P2 3.000 4.000 0.000 0 "------")"}},
    ReadCase{"TitleLineAndEmptyLines", "ad,y,x,z,kod",
             {"", "Nokta;Y;X;Z;Kod", "  ", "P1;512345,678;4512345,678;105,25;KOSE", ""}, {kP1}},
    ReadCase{"TitleOfSomeColumnsOnly", "ad,y,x,z,kod", {"Ad Y X", "P1 512345.678 4512345.678 105.25 KOSE"}, {kP1}},
    ReadCase{"NumericNames", "ad,y,x,z", {"1,10,20,30", "2,11,21,31"},
             {R"(1 10.000 20.000 30.000 0 "------")", R"(2 11.000 21.000 31.000 0 "------")"}},
    ReadCase{"TurkishLettersStayCp1254", "ad,y,x,z,kod", {"\xDE\xDDLE,1,2,3,A\xD0" "A\xC7"},
             {"\xDE\xDDLE 1.000 2.000 3.000 0 \"A\xD0" "A\xC7\""}}
), [](const auto& row) { return std::string(row.param.name); });
// clang-format on

// The comma separates fields here, so "1,5" is two fields; the title line may hold other separators.
TEST(DelimitedReader, CommaDecimalsOnlyWithAnotherSeparator)
{
    // The fields are P1, 1, 5, 2 and 5. Three columns are asked for, so 1 and 5 become the
    // coordinates and the last two fields are left out.
    EXPECT_EQ(coordsOf({"P1,1,5,2,5"}, "ad,y,x"), Lines{R"(P1 1.000 5.000 0.000 0 "------")"});
    EXPECT_EQ(coordsOf({"Ad Y X Z", "P1,1.5,2.5,3"}, "ad,y,x,z"), Lines{R"(P1 1.500 2.500 3.000 0 "------")"});
}

// One source line in the two other layouts. Layout 1 puts the northing first and has no 0 before
// the code; layout 2 starts with the count and moves the name behind the height.
TEST(DelimitedReader, EachListLayout)
{
    const Lines source{"P1,512345.678,4512345.678,105.25,KOSE"};
    EXPECT_EQ(coordsOf(source, core::DefaultColumns, 1), Lines{R"(P1 4512345.678 512345.678 105.250 "KOSE")"});
    EXPECT_EQ(coordsOf(source, core::DefaultColumns, 2), (Lines{" 1", R"(512345.678 4512345.678 105.250 P1 "KOSE")"}));
}

// One row: lines that cannot be read and the full message that must name the place.
struct FailCase
{
    const char* name;
    const char* columns;
    Lines source;
    // Expected in UTF-8 although the source lines are cp1254: the bytes E7 FE in a field must
    // appear as çş in the message.
    const char* message;
};

class DelimitedFailures : public testing::TestWithParam<FailCase>
{
};

TEST_P(DelimitedFailures, NameTheLineAndTheField)
{
    // The whole text is compared, so the file name, the line number, the column and the quoted
    // field must all be right.
    EXPECT_THROW_MSG(coordsOf(GetParam().source, GetParam().columns), core::FormatError, GetParam().message);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, DelimitedFailures, testing::Values(
    FailCase{"BadNorthing", "ad,y,x,z,kod", {"P1,1,2,3", "P2,1,2x,3"},
             "noktalar.txt, 2. satır: X (yukarı) okunamadı: '2x'"},
    FailCase{"BadHeightAfterTitle", "ad,y,x,z,kod", {"Ad,Y,X,Z", "", "P1,1,2,3m"},
             "noktalar.txt, 3. satır: Z (kot) okunamadı: '3m'"},
    FailCase{"OnlyTheFirstLineIsATitle", "ad,y,x", {"Ad,Y,X", "Ad,Y,X"}, "noktalar.txt, 2. satır: Y (sağa) okunamadı: 'Y'"},
    FailCase{"MissingEasting", "ad,y,x", {"P1,1,2", "P2"}, "noktalar.txt, 2. satır: Y (sağa) okunamadı: ''"},
    FailCase{"EmptyName", "ad,y,x", {"P1,1,2", ",1,2"}, "noktalar.txt, 2. satır: nokta adı okunamadı: ''"},
    FailCase{"DecimalCommaBesidePoint", "ad,y,x", {"P1;1;2", "P2;1.000,5;2"},
             "noktalar.txt, 2. satır: Y (sağa) okunamadı: '1.000,5'"},
    FailCase{"TurkishTextInUtf8", "ad,y,x", {"P1,1,2", "P2,\xE7\xFE" "1,2"},
             "noktalar.txt, 2. satır: Y (sağa) okunamadı: 'çş1'"}
), [](const auto& row) { return std::string(row.param.name); });
// clang-format on

TEST(DelimitedColumns, EveryPresetReads)
{
    // Has to stop the test when it fails, because front() on an empty list is undefined.
    ASSERT_FALSE(core::columnPresets().empty());
    // The default order must stay the first preset.
    EXPECT_EQ(core::columnPresets().front(), core::DefaultColumns);
    for (std::string_view preset : core::columnPresets())
        EXPECT_NO_THROW(core::parseColumns(preset)) << preset;
    using C = core::Column;
    // The parsed order follows the text from left to right, one entry per column.
    EXPECT_EQ(core::parseColumns("ad,kod,y,x,z").order,
              (std::vector<C>{C::Name, C::Code, C::East, C::North, C::Height}));
    // Only - may appear more than once, and each one keeps its place so that later columns still
    // match their fields. Height and code may be missing.
    EXPECT_EQ(core::parseColumns("x,-,ad,y,-").order,
              (std::vector<C>{C::North, C::Skipped, C::Name, C::East, C::Skipped}));
}

// Each order is wrong in one way: an unknown key, a key given twice, a required key left out, or
// no key at all.
TEST(DelimitedColumns, BadOrdersSayWhy)
{
    // Adds the fixed part of the message, so each call gives only the order and the reason in
    // brackets.
    const auto bad = [](const char* order, const std::string& why) {
        EXPECT_THROW_MSG(core::parseColumns(order), core::FormatError,
                         std::string("Sütun sırası geçersiz: '") + order + "' (" + why + ")");
    };
    bad("ad,y,q,x", "'q' tanınmıyor; sütunlar: ad, y, x, z, kod, -");
    bad("ad,y,,x", "'' tanınmıyor; sütunlar: ad, y, x, z, kod, -");
    // Keys are put in small letters before they are compared, so Y repeats y and the message shows
    // it as 'y'.
    bad("ad,y,x,Y", "'y' birden çok kez var");
    bad("ad,y,x,z,kod,z", "'z' birden çok kez var");
    bad("ad,y,z,kod", "'x' sütunu yok");
    bad("y,x,z", "'ad' sütunu yok");
    // An order of spaces alone is an error here, unlike the empty text a load accepts as the
    // default order.
    bad("  ", "sütun yok");
    // Only commas separate keys, so the whole text is taken as one unknown key.
    bad("ad;y;x", "'ad;y;x' tanınmıyor; sütunlar: ad, y, x, z, kod, -");
}

// The load: the coordinate list through the builder, then the job built from it as a coordinate
// list of that layout builds it.
class DelimitedLoad : public testing::Test
{
protected:
    // Does a complete load from a file on disk: writes the text, finds the kind by its id and lets
    // it fill a new workspace. Errors from the load pass through to the caller.
    core::Workspace load(const std::string& text, std::string_view columns, int coordOrder)
    {
        const auto file = dir.write("noktalar.txt", text);
        core::Workspace ws;
        ws.SourceType = "TXT";
        ws.CoordOrder = coordOrder;
        ws.CoordOrigins.push_back({}); // left from an earlier file
        const core::InputKind* kind = core::inputKindById(core::DelimitedKindId);
        EXPECT_NE(kind, nullptr);
        // The file is opened by its real path, while the job takes its name from the Windows path
        // beside it. The three empty members leave the request without the sinks that the
        // streaming test sets.
        core::LoadRequest request{file, "C:\\Is\\noktalar.txt", kTime, {}, {}, {}, columns};
        kind->load(ws, request);
        return ws;
    }

    // GoogleTest makes a new fixture for each test, so each has its own folder. It outlives
    // load(), which lets a test open the written file a second time.
    testutil::TempFolder dir;
};

TEST_F(DelimitedLoad, CoordinatesAndTheInstrumentJob)
{
    // The same file goes through all three layouts; only the coordinate list may change with them.
    for (int order = 0; order < 3; ++order) {
        SCOPED_TRACE(order);
        const core::Workspace ws = load("Ad;Kod;Y;X;Z\r\nP1;KOSE;512345,678;4512345,678;105,25\r\n"
                                        "\xDE\xDD;;512380,456;4512400,123;\r\n",
                                        "ad,kod,y,x,z", order);
        // The title line is kept among the source lines, so two points give three.
        EXPECT_EQ(ws.SourceList.size(), 3u);
        // Indexed by the layout. The second point has neither code nor height, which must come out
        // as dashes and 0.000 in each of them.
        const Lines expected[] = {
            {kP1, "\xDE\xDD 512380.456 4512400.123 0.000 0 \"------\""},
            {R"(P1 4512345.678 512345.678 105.250 "KOSE")", "\xDE\xDD 4512400.123 512380.456 0.000 \"------\""},
            {" 2", R"(512345.678 4512345.678 105.250 P1 "KOSE")", "512380.456 4512400.123 0.000 \xDE\xDD \"------\""},
        };
        EXPECT_EQ(ws.CoordList.toVector(), expected[order]);
        const std::string job = core::JobName("C:\\Is\\noktalar.txt");
        // The same for every layout: the records put the northing first and carry no code, so KOSE
        // does not appear in them.
        EXPECT_EQ(ws.AngleList.toVector(),
                  (Lines{core::jobHeader(job, 2, kTime, core::HeaderForm::Dat),
                         testutil::jobRecord("P1", "4512345.678", "512345.678", "105.250"),
                         testutil::jobRecord("\xDE\xDD", "4512400.123", "512380.456", "0.000"), "\x1A"}));
        // The count is 4 for two points, since the index header also counts itself and the closing
        // line.
        EXPECT_EQ(ws.IndexList.toVector(), (Lines{core::jobHeader(job, 4, kTime, core::HeaderForm::Inx),
                                                  testutil::indexLine("P1"), testutil::indexLine("\xDE\xDD"), "\x1A"}));
        // The entry that load() put in beforehand must be gone, or origins from an earlier file
        // would be taken for those of this one.
        EXPECT_TRUE(ws.CoordOrigins.empty());
    }
}

// m47conv reads the file a block at a time and writes the lists and the job as they are made, a
// batch at a time: a file of many blocks and batches, a name given twice among them, ends in the
// very lines the window's load gives.
TEST_F(DelimitedLoad, StreamedAsTheWindowLoadsIt)
{
    std::string text = "Ad,Y,X,Z,Kod\r\n";
    // Names repeat after 39000, so the last 1000 lines use P0 to P999 again with other
    // coordinates. Every seventh line, starting with the first, has an empty height field.
    for (int i = 0; i < 40000; ++i)
        text += "P" + std::to_string(i % 39000) + "," + std::to_string(500000 + i) + ".125," + std::to_string(i) + ".5,"
                + (i % 7 ? "1.25" : "") + ",K" + std::to_string(i % 13) + "\n";
    for (int order = 0; order < 3; ++order) {
        SCOPED_TRACE(order);
        // This ordinary load also writes the file that the streamed load below opens, so it has to
        // come first.
        const core::Workspace window = load(text, "", order);
        core::Workspace ws;
        ws.SourceType = "TXT";
        ws.CoordOrder = order;
        // Filled through the sinks, outside the workspace, so that they can be set against the
        // lists of the ordinary load.
        core::LineList coords, dat, inx;
        core::ListSink coordSink(coords), datSink(dat), inxSink(inx);
        core::LoadRequest request{dir.path() / "noktalar.txt", "C:\\Is\\noktalar.txt", kTime, {}, {}, {}, {}};
        request.coordSink = &coordSink;
        request.angleSink = &datSink;
        request.indexSink = &inxSink;
        // Tells the load not to keep the source lines, which is why SourceList must be empty
        // afterwards.
        request.keepSource = false;
        core::inputKindById(core::DelimitedKindId)->load(ws, request);
        EXPECT_TRUE(ws.SourceList.empty());
        // The 40000 lines give 39000 entries because a repeated name does not add a second one;
        // layout 2 has its count line on top.
        ASSERT_EQ(coords.size(), 39000u + (order == 2 ? 1 : 0));
        // In layout 2 this also covers the count, which stands in the first line although it is
        // known only after the last point.
        EXPECT_EQ(coords.toVector(), window.CoordList.toVector());
        EXPECT_EQ(dat.toVector(), window.AngleList.toVector());
        EXPECT_EQ(inx.toVector(), window.IndexList.toVector());
    }
}

// An empty column text means the default order, the same as ad,y,x,z,kod for this line. An order
// that cannot be used makes the load fail with the message parseColumns gives.
TEST_F(DelimitedLoad, DefaultOrderAndBadOrder)
{
    EXPECT_EQ(load("P1,512345.678,4512345.678,105.25,KOSE\n", "", 0).CoordList.toVector(), Lines{kP1});
    EXPECT_THROW_MSG(load("P1,1,2\n", "ad,y", 0), core::FormatError, "Sütun sırası geçersiz: 'ad,y' ('x' sütunu yok)");
}

// ---------------------------------------------------------------------------------------------
// Recognition

struct KindCase
{
    const char* name;
    // Given in capitals with its dot. An end such as .DAT settles nothing by itself, so those rows
    // are decided by the content, while .XYZ keeps its kind even for lines that look like
    // delimited points.
    const char* nameEnd;
    // May be empty, as for .CSV, where the name alone is enough.
    std::string head;
    const char* kind; // "-": none
};

class DelimitedKind : public testing::TestWithParam<KindCase>
{
};

TEST_P(DelimitedKind, Recognised)
{
    // All kinds take part, not just the delimited one, so a row also shows that no other kind
    // claims the content first.
    const core::InputKind* k = core::recognise(core::inputKinds(), {GetParam().nameEnd, GetParam().head});
    // No match comes back as a null pointer and is turned into "-", the mark the table uses.
    EXPECT_EQ(k ? std::string(k->id) : std::string("-"), GetParam().kind);
}

// A head cut at 4096 bytes inside its last line.
std::string cutHead()
{
    std::string head;
    // Whole lines are added until the text reaches 4096 bytes. Lines take 35, 36 or 37 bytes as
    // the number grows, so P0 to P112 fill 4071 and P113 passes the limit.
    for (int i = 0; head.size() < 4096; ++i)
        head += "P" + std::to_string(i) + ",512345.678,4512345.678,105.250\r\n";
    // Leaves 25 bytes of the last line, "P113,512345.678,4512345.6", with no height and no line
    // end. The unfinished line must not stop the content from being recognised.
    head.resize(4096);
    return head;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, DelimitedKind, testing::Values(
    KindCase{"CsvByContent", ".DAT", "P1,512345.678,4512345.678,105.25,KOSE\r\nP2,1,2,3,\r\n", "TXT"},
    KindCase{"SemicolonsWithTitles", ".PNT", "Ad;Y;X;Z;Kod\r\nP1;512345,678;4512345,678;105,25;KOSE\r\n", "TXT"},
    KindCase{"SpacesTwoNumbers", ".DAT", "P1 100.5 200.5\nP2 101 201\n", "TXT"},
    KindCase{"CassOrder", ".DAT", "1,KOSE,512345.678,4512345.678,105.25\r\n", "TXT"},
    KindCase{"CutInsideALine", ".DAT", cutHead(), "TXT"},
    KindCase{"OtherTextByName", ".TXT", "Bu bir not dosyası.\r\n", "TXT"},
    KindCase{"CsvName", ".CSV", "", "TXT"},
    KindCase{"OtherTextOtherName", ".DAT", "Bu bir not dosyası.\r\n", "-"},
    KindCase{"FourNumbers", ".DAT", "P1 1 2 3 0 \"KOD\"\r\n", "-"},
    KindCase{"OneLineNotAPoint", ".DAT", "P1,1,2\r\nP2,1\r\n", "-"},
    KindCase{"XyzListByItsName", ".XYZ", "P12 4512400.123 512380.456 104.321 KOSE\r\n", "XYZ"},
    KindCase{"NktListByItsName", ".NKT", " 1\r\n512345.678 4512345.678 105.250 T1 POLIGON\r\n", "NKT"},
    KindCase{"NcnListByItsName", ".NCN", "N1,512345.678,4512345.678,105.25,KOD\r\n", "NCN"},
    KindCase{"RawFileByItsName", ".M47", "A,ST1,4512345.678,512345.678\r\n", "M47"},
    KindCase{"RawFileContent", ".DAT", "A,ST1,4512345.678,512345.678,105.250,1.550\r\n", "-"},
    KindCase{"GsiContent", ".DAT", "*110001+0000000000000ST1 84..00+0000000512345678 85..00+0000004512345678\r\n", "-"},
    KindCase{"GsiWordsWithoutStar", ".DAT", "110001+00000ST1 84..00+05123456 85..00+45123456 86..00+00001052\r\n", "-"},
    KindCase{"SdrRecords", ".DAT", "00NMSDR33 V04-04.02\r\n08KI0001 1000.000 2000.000 100.000 STN\r\n", "SDR"},
    KindCase{"TopconKeywords", ".DAT", "XYZ 1000.000,2000.000,100.000\r\nXYZ 1001.000,2001.000,101.000\r\n", "GTS7"},
    KindCase{"NikonRecords", ".DAT", "CO,Nikon RAW\r\nUP,1,2,3\r\n", "NIKON"},
    KindCase{"LandXml", ".DAT", "<?xml version=\"1.0\"?>\r\n<LandXML>\r\n", "LANDXML"}
), [](const auto& row) { return std::string(row.param.name); });
// clang-format on

// The example files of the other kinds keep their kinds.
TEST(DelimitedKind, ExamplesKeepTheirKinds)
{
    // The examples folder is found from the test data path, two levels up, so moving either folder
    // breaks this test.
    const std::filesystem::path examples = std::filesystem::path(M47_TEST_DATA) / ".." / ".." / "examples";
    const std::pair<const char*, const char*> files[]
        = {{"ada.m47", "M47"}, {"bina.nkt", "NKT"}, {"kadastro.ncn", "NCN"}, {"parsel.gsi", "GSI"}, {"yol.xyz", "XYZ"}};
    for (const auto& [file, id] : files) {
        // Goes through the file itself, so both the name and the content take part, as they do for
        // a user's file.
        const core::InputKind* k = core::recogniseFile(examples / file);
        // Ends the test when no kind is found, before the pointer is used in the next line.
        ASSERT_NE(k, nullptr) << file;
        EXPECT_EQ(k->id, id) << file;
    }
}

} // namespace
