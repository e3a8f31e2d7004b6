#include "base/Codepage.h"
#include "cli/Convert.h"
#include "core/FileKinds.h"
#include "core/Hesap.h"
#include "core/JobFormat.h"
#include "core/LineList.h"
#include "core/Readers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "tests/cli/CliRun.h"
#include "tests/core/JobLines.h"
#include "tests/core/TestUtil.h"

namespace {

namespace fs = std::filesystem;
using testutil::Lines;

using testutil::Cli;
using testutil::runCli;

class CliTest : public testutil::CliFixture
{
};

TEST_F(CliTest, RawFileGivesAngleAndCoordinateLists)
{
    const auto in = dir.write("ada.m47", "A,ST1,10,20,30,1.5\r\nC,P1,6480,648000,0,10,0,1.5,11,21,31\r\n");
    const Cli r = runCli({"--angle", "ymk", "--coord", "xyz", core::pathToUtf8(in)});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(testutil::readBytes(dir.path() / "ada.ymk"),
              testutil::joinCrLf({"ST1 0.0000 0.0000 0.000 1.500 \"------\"", "P1 1.0000 10.000 0.000 1.500 \"0\""}));
    EXPECT_EQ(testutil::readBytes(dir.path() / "ada.xyz"),
              testutil::joinCrLf({"ST1 10.000 20.000 30.000 \"------\"", "P1 11.000 21.000 31.000 \"0\""}));
    EXPECT_NE(r.out.find("ada.ymk"), std::string::npos);
}

// Another instrument's field file, known by its first record, gives the lists its reader builds.
TEST_F(CliTest, SdrFileGivesTheListsOfItsReader)
{
    const auto in = dir.write("ayak.dat", testutil::readBytes(fs::path(M47_TEST_DATA) / "survey/sdr/ayak2x.sdr"));
    const Cli r = runCli({"--coord", "nkt", core::pathToUtf8(in)});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(testutil::readBytes(dir.path() / "ayak.yde"),
              testutil::joinCrLf({"1 0.0000 0.0000 0.000 1.524 \"------\"",
                                  "3 100.0000 100.0000 30.480 1.524 \"K\xD6\xDE\x45\"",
                                  "2 0.0000 100.0000 30.480 1.524 \"\""}));
    EXPECT_EQ(testutil::readBytes(dir.path() / "ayak.nkt"),
              testutil::joinCrLf({" 3", "1524.000 914.400 30.480 1 \"\xDE\x41NT\xDDYE\"",
                                  "1524.000 883.920 30.480 3 \"K\xD6\xDE\x45\"", "1554.480 914.400 30.480 2 \"\""}));
}

TEST_F(CliTest, GsiGivesCoordinatesAndAJobPairWithRebuiltHeaders)
{
    const auto in = dir.write("kadastro2024.gsi", "*110012+0000000000000P12 81..00+0000000450123456 "
                                                  "82..00+0000004512345678 83..00+0000000000123400\r\n");
    const auto out = dir.path() / "cikti";
    fs::create_directory(out);
    const Cli r = runCli({"-o", core::pathToUtf8(out), core::pathToUtf8(in)});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(testutil::readBytes(out / "kadastro2024.ncn"),
              testutil::joinCrLf({"P12 450123.456 4512345.678 123.400 0 \"------\""}));
    const std::string record = core::PadRight("C,P12,4512345.6780,450123.4560,123.4000,------,", 126);
    EXPECT_EQ(testutil::readBytes(out / "STRO2024.DAT"),
              testutil::joinCrLf(
                  {core::PadRight(" STRO2024,------,------,------,1,1,24,3,5,9,7,2,0,0,", 126), record, "\x1A"}));
    EXPECT_EQ(testutil::readBytes(out / "STRO2024.INX"),
              testutil::joinCrLf({core::PadRight(" STRO2024,------,------,------,1,1,24,3,5,9,7,2,", 126),
                                  core::PadRight("C P12", 18), "\x1A"}));
}

TEST_F(CliTest, ExistingOutputsAreBackedUpAndTheInputIsNeverOverwritten)
{
    const auto in = dir.write("a.ncn", "P1 1 2 3\r\n");
    dir.write("A.DAT", "old dat");
    const Cli r = runCli({core::pathToUtf8(in)});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(testutil::readBytes(in), "P1 1 2 3\r\n");
    EXPECT_NE(r.err.find("a.ncn"), std::string::npos);
    EXPECT_EQ(testutil::readBytes(dir.path() / "A.~DAT"), "old dat");
    EXPECT_TRUE(fs::exists(dir.path() / "A.INX"));
    EXPECT_FALSE(fs::exists(dir.path() / "A.~INX"));
}

TEST_F(CliTest, AFailingFileWritesNothingAndTheOthersGoOn)
{
    const auto bad = dir.write("bad.m47", "A,S,1,2,3,4\r\nC,P,1x\r\n");
    const auto good = dir.write("good.xyz", "N 1 2 3\r\n");
    const auto other = dir.write("notes.doc", "x");
    const Cli r = runCli({core::pathToUtf8(bad), core::pathToUtf8(other), core::pathToUtf8(good)});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("bad.m47: '1x' is not a valid floating point value."), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("notes.doc: Dosya biçimi tanınmadı: notes.doc (aranan biçimler: M47, NCN"), std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(dir.path() / "bad.yde"));
    EXPECT_FALSE(fs::exists(dir.path() / "bad.ncn"));
    EXPECT_EQ(testutil::readBytes(dir.path() / "good.ncn"), testutil::joinCrLf({"N 1.000 2.000 3.000 0 \"------\""}));
}

TEST_F(CliTest, UsageErrors)
{
    EXPECT_EQ(runCli({}).status, 2);
    EXPECT_EQ(runCli({"--coord", "dxf", "a.ncn"}).status, 2);
    EXPECT_EQ(runCli({"--frobnicate", "a.ncn"}).status, 2);
    EXPECT_EQ(runCli({"-o"}).status, 2);
    const Cli help = runCli({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("m47conv"), std::string::npos);
    EXPECT_EQ(runCli({"--version"}).status, 0);
}

// stderr carries the texts the window shows: a bad field in UTF-8 with its Turkish letters; a file of
// no kind is named with the kinds looked for.
TEST_F(CliTest, MessagesAreTheWindowsTextsInUtf8)
{
    const auto bad = dir.write("bad.m47", "A,S,1,2,3,4\r\nC,P,A\xF0"
                                          "a\xE7\xFE\xFD\xDD\xC7\r\n"); // AğaçşıİÇ
    const auto other = dir.write("notes.doc", "x");
    const Cli r = runCli({core::pathToUtf8(bad), core::pathToUtf8(other)});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, core::pathToUtf8(bad) + ": 'AğaçşıİÇ' is not a valid floating point value.\n"
                         + core::pathToUtf8(other)
                         + ": Dosya biçimi tanınmadı: notes.doc (aranan biçimler: " + core::kindsLookedFor() + ")\n");
    EXPECT_THROW(cli::convertFile(other, {}), cli::UnsupportedKind);
}

TEST_F(CliTest, UnicodeFileNamesAreKept)
{
    const std::string name = "\xC3\xA7izim-\xD0\x96";
    const auto in = dir.write(name + ".ncn", "P1 1 2 3\r\n");
    const Cli r = runCli({"--coord", "xyz", core::pathToUtf8(in)});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir.path() / core::pathFromUtf8(name + ".xyz")));
    // The job's files keep every character; its header carries the cp1254 form ('?' for Ж).
    const auto dat = dir.path() / core::pathFromUtf8("\xC3\xA7IZIM-\xD0\x96.DAT");
    ASSERT_TRUE(fs::exists(dat));
    EXPECT_EQ(testutil::readBytes(dat).substr(0, 9), " \xE7IZIM-?,");
}

} // namespace

namespace {

// Big files are read in blocks on several threads; the files must come out as one reader reading
// the whole file in order makes them.
class CliBlocksTest : public CliTest
{
protected:
    static std::string rawFile(std::size_t records, std::size_t badAt = 0)
    {
        std::string text;
        for (std::size_t i = 1; i <= records; ++i) {
            const std::string n = std::to_string(i);
            if (i % 7919 == 1)
                text += "A,S" + n + ",10,20,30,1." + std::to_string(i % 1000) + "\r\n";
            else if (i == badAt)
                text += "C,P" + n + ",1,2,0,12x\r\n";
            else
                text += "C,P" + n + "," + n + ",6" + n + ",0,1" + n + ".5,0,1.7," + (i % 5 ? n : "0") + ",2,3\r\n";
        }
        return text;
    }
    static Lines expected(const std::string& text, int angleOrder, int coordOrder, bool coords)
    {
        core::Workspace ws;
        ws.AngleOrder = angleOrder;
        ws.CoordOrder = coordOrder;
        ws.SourceList = core::LineList::fromText(text);
        core::readObservationLines(ws);
        return coords ? ws.CoordList.toVector() : ws.AngleList.toVector();
    }
};

TEST_F(CliBlocksTest, RawFileOfManyBlocksComesOutInOrder)
{
    const std::string text = rawFile(40000);
    const auto in = dir.write("buyuk.m47", text);
    const Cli r = runCli({"--angle", "ymk", "--coord", "nkt", core::pathToUtf8(in)});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(testutil::readBytes(dir.path() / "buyuk.ymk"), testutil::joinCrLf(expected(text, 1, 2, false)));
    EXPECT_EQ(testutil::readBytes(dir.path() / "buyuk.nkt"), testutil::joinCrLf(expected(text, 1, 2, true)));
}

TEST_F(CliBlocksTest, FirstFailingLineIsReportedAndNothingWritten)
{
    const auto in = dir.write("hata.m47", rawFile(40000, 30000));
    const Cli r = runCli({core::pathToUtf8(in)});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("'12x' is not a valid floating point value."), std::string::npos) << r.err;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST_F(CliBlocksTest, NktFileSkipsOnlyItsFirstLine)
{
    std::string text = " 40000\r\n";
    for (int i = 1; i <= 40000; ++i)
        text += std::to_string(i) + " 2 3 N" + std::to_string(i) + "\r\n";
    const auto in = dir.write("buyuk.nkt", text);
    fs::create_directory(dir.path() / "out");
    const Cli r = runCli({"--coord", "nkt", "-o", core::pathToUtf8(dir.path() / "out"), core::pathToUtf8(in)});
    ASSERT_EQ(r.status, 0) << r.err;
    core::Workspace ws;
    ws.SourceType = "NKT";
    ws.CoordOrder = 2;
    ws.SourceList = core::LineList::fromText(text);
    core::readCoordinateLines(ws, "BUYUK.DAT", {2024, 3, 5, 9, 7, 2});
    EXPECT_EQ(testutil::readBytes(dir.path() / "out" / "buyuk.nkt"), testutil::joinCrLf(ws.CoordList.toVector()));
    Lines dat = ws.AngleList.toVector();
    dat.front() = core::jobHeader("BUYUK", 40000, {2024, 3, 5, 9, 7, 2}, core::HeaderForm::Dat);
    EXPECT_EQ(testutil::readBytes(dir.path() / "out" / "BUYUK.DAT"), testutil::joinCrLf(dat));
}

// A name or a code of hundreds of kilobytes is written from the input line as it stands, not copied;
// the files and the lists hold the same bytes as for a name of ordinary length.
struct LongFieldCase
{
    const char* name;
    const char* kind; // the input's extension and the --coord choice
    int coordOrder;
    std::string text; // {n} the name, {c} the code
    bool longName;
    bool longCode;
};

class LongFields : public CliTest, public testing::WithParamInterface<LongFieldCase>
{
protected:
    static std::string filled(std::string text, const std::string& name, const std::string& code)
    {
        for (std::size_t at = text.find("{n}"); at != std::string::npos; at = text.find("{n}"))
            text.replace(at, 3, name);
        for (std::size_t at = text.find("{c}"); at != std::string::npos; at = text.find("{c}"))
            text.replace(at, 3, code);
        return text;
    }
    static core::Workspace readWhole(const std::string& text)
    {
        core::Workspace ws;
        ws.SourceType = core::asciiUpper(GetParam().kind);
        ws.CoordOrder = GetParam().coordOrder;
        ws.SourceList = core::LineList::fromText(text);
        core::readCoordinateLines(ws, "UZUN.DAT", {2024, 3, 5, 9, 7, 2});
        return ws;
    }
};

TEST_P(LongFields, ComeOutAsOrdinaryOnes)
{
    const LongFieldCase& c = GetParam();
    // Stand-ins longer than any padded width, so that the lines differ only in them.
    const std::string shortName(130, 'n');
    const std::string shortCode(131, 'k');
    const std::string name = c.longName ? "P" + std::string(core::kLongPiece + 7, 'x') : shortName;
    const std::string code = c.longCode ? "K" + std::string(core::kLongPiece + 9, 'y') : shortCode;
    const core::Workspace ordinary = readWhole(filled(c.text, shortName, shortCode));
    const auto expected = [&](const core::LineList& list) {
        Lines lines = list.toVector();
        for (std::string& line : lines) {
            if (const std::size_t at = line.find(shortName); at != std::string::npos)
                line.replace(at, shortName.size(), name);
            if (const std::size_t at = line.find(shortCode); at != std::string::npos)
                line.replace(at, shortCode.size(), code);
        }
        return lines;
    };

    const std::string text = filled(c.text, name, code);
    const core::Workspace whole = readWhole(text);
    EXPECT_EQ(whole.CoordList.toVector(), expected(ordinary.CoordList));
    EXPECT_EQ(whole.AngleList.toVector(), expected(ordinary.AngleList));
    EXPECT_EQ(whole.IndexList.toVector(), expected(ordinary.IndexList));

    const std::string file = std::string("uzun.") + c.kind;
    const auto in = dir.write(file, text);
    const fs::path out = dir.path() / "out";
    fs::create_directory(out);
    const Cli r = runCli({"--coord", c.kind, "-o", core::pathToUtf8(out), core::pathToUtf8(in)});
    ASSERT_EQ(r.status, 0) << r.err;
    // m47conv writes both job headers with the count of records.
    const auto records = static_cast<long long>(ordinary.AngleList.size()) - 2;
    Lines dat = expected(ordinary.AngleList);
    Lines inx = expected(ordinary.IndexList);
    dat.front() = core::jobHeader("UZUN", records, {2024, 3, 5, 9, 7, 2}, core::HeaderForm::Dat);
    inx.front() = core::jobHeader("UZUN", records, {2024, 3, 5, 9, 7, 2}, core::HeaderForm::Inx);
    EXPECT_EQ(testutil::readBytes(out / file), testutil::joinCrLf(expected(ordinary.CoordList)));
    EXPECT_EQ(testutil::readBytes(out / "UZUN.DAT"), testutil::joinCrLf(dat));
    EXPECT_EQ(testutil::readBytes(out / "UZUN.INX"), testutil::joinCrLf(inx));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, LongFields, testing::Values(
    LongFieldCase{"ncn_long_name", "ncn", 0, "P1 1.5 2.5 3.5\r\n{n} 10 20 30 0 {c}\r\nP3 4 5 6 0 K3\r\n", true, false},
    LongFieldCase{"xyz_long_code", "xyz", 1, "{n} 10 20 30 {c}\r\nP2 1.5 2.5 3.5\r\n", false, true},
    LongFieldCase{"nkt_long_name_and_code", "nkt", 2, " 3\r\n1 2 3 P1\r\n10 20 30 {n} \"{c}\"\r\n4 5 6 P3\r\n",
                  true, true},
    LongFieldCase{"ncn_only_line", "ncn", 0, "{n} 10 20 30 0 {c}\r\n", true, true}),
    [](const testing::TestParamInfo<LongFieldCase>& row) { return std::string(row.param.name); });
// clang-format on

// The usage text is built from the tables of kinds, and says to the byte what it always said.
TEST(FileKinds, UsageOfM47conv)
{
    const testutil::Cli help = testutil::runCli({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(
        help.out,
        "Kullanım: m47conv [--angle yde|ymk] [--coord ncn|xyz|nkt] [--drawing cad|dwg|dxf] [--columns SIRA] "
        "[-o KLASÖR] [--] DOSYA...\n"
        "\n"
        "Total station dosyalarını (.M47, .GSI, .RAW, .GT7, .SDR, .XML, .TXT, .NCN, .XYZ, .NKT) listelere çevirir.\n"
        "  .M47 .RAW .GT7 .GSI .SDR .XML -> AD.yde veya AD.ymk ve AD.ncn/.xyz/.nkt\n"
        "  .GSI .TXT .NCN .XYZ .NKT -> AD.ncn/.xyz/.nkt ve iş dosyaları İŞ.DAT + İŞ.INX\n"
        "\n"
        "  --angle yde|ymk     açı listesi tipi (varsayılan yde)\n"
        "  --coord ncn|xyz|nkt koordinat listesi tipi (varsayılan ncn)\n"
        "  --drawing cad|dwg|dxf noktaların çizimi de: AD.cad, AD.dwg (AutoCAD 2000) veya AD.dxf\n"
        "  --columns SIRA      metin dosyalarının (.TXT, .CSV) sütun sırası (varsayılan ad,y,x,z,kod):\n"
        "                      ad nokta adı, y sağa, x yukarı, z kot, kod, - atlanan sütun;\n"
        "                      örnekler: ad,y,x,z,kod, ad,x,y,z,kod, ad,kod,y,x,z, ad,y,x,z, ad,x,y,z\n"
        "  -o KLASÖR           çıktı klasörü (varsayılan: girdinin klasörü)\n"
        "  Koordinat listeleri --coord ile seçilen tipte okunur (program ayarındaki gibi).\n"
        "  --help, --version\n"
        "\n"
        "Var olan bir çıktı önce yedeklenir (AD.~, İŞ.~DAT, İŞ.~INX, AD.cad.~). SOURCE_DATE_EPOCH\n"
        "tanımlıysa iş başlığındaki tarih ve saat o anın UTC değeridir.\n"
        "\n"
        "Koordinat listesinden nokta dosyaları ve aplikasyon listesi (listelerle aynı klasöre):\n"
        "  --export TİP        TİP tipinde nokta dosyası da; birden çok kez verilebilir:\n"
        "      gsi16   AD-gsi16.gsi     Leica GSI-16\n"
        "      gsi8    AD-gsi8.gsi      Leica GSI-8\n"
        "      sdr33   AD-sdr33.sdr     Sokkia SDR33\n"
        "      nikon   AD-nikon.csv     Nikon\n"
        "      topcon  AD-topcon.txt    Topcon\n"
        "      cass    AD-cass.dat      CASS\n"
        "      landxml AD-landxml.xml   LandXML 1.2\n"
        "      csv     AD-csv.csv       CSV\n"
        "  --gsi-tenth-mm      GSI değerleri 1/10 mm biriminde (varsayılan 1 mm)\n"
        "  --topcon-order SIRA Topcon sütun sırası: pnezd, penzd, pnez veya penz (varsayılan pnezd)\n"
        "  --csv-sep K         CSV ayırıcısı: bir karakter ya da tab (varsayılan ,)\n"
        "  --csv-decimal-comma ondalık virgül\n"
        "  --csv-no-z          Z sütunu olmadan\n"
        "  --csv-no-header     başlık satırı olmadan\n"
        "  --csv-columns LİSTE CSV sütunları ve sırası (varsayılan ad,y,x,z,kod)\n"
        "  --shorten-names     tipin alamadığı nokta adları kısaltılır (yoksa dosya yazılmaz);\n"
        "                      eski ve yeni adlar AD-TİP-adlar.txt dosyasına\n"
        "  --stake-from İSTASYON,GERİ\n"
        "                      aplikasyon listesi AD-aplikasyon.txt ve AD-aplikasyon.csv (CSV'si\n"
        "                      --csv-sep ve --csv-decimal-comma ile)\n");
}

// Delimited text is read in the order --columns names (the default without it) and gives the
// coordinate list and the job pair, as a coordinate list does.
TEST_F(CliTest, DelimitedTextInTheOrderOfColumns)
{
    struct Case
    {
        const char* file;
        std::vector<std::string> options;
        std::string text;
        const char* list;
        std::string coords;
    };
    const std::string ncn = "P1 450123.456 4512345.678 123.400 0 \"KOSE\"";
    const Case cases[] = {
        {"a.csv", {}, "Ad,Y,X,Z,Kod\r\nP1,450123.456,4512345.678,123.4,KOSE\r\n", "a.ncn", ncn},
        {"b.txt", {"--columns", "ad,x,y,z,kod"}, "P1,4512345.678,450123.456,123.4,KOSE\r\n", "b.ncn", ncn},
        {"c.txt",
         {"--coord", "xyz", "--columns", "ad,kod,y,x,z"},
         "P1;KOSE;450123,456;4512345,678;123,4\r\n",
         "c.xyz",
         "P1 4512345.678 450123.456 123.400 \"KOSE\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto in = dir.write(c.file, c.text);
        std::vector<std::string> args = c.options;
        args.push_back(core::pathToUtf8(in));
        const Cli r = runCli(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(testutil::readBytes(dir.path() / c.list), testutil::joinCrLf({c.coords}));
        const std::string job = core::asciiUpper(std::string(1, c.file[0]));
        EXPECT_EQ(testutil::readBytes(dir.path() / (job + ".DAT")),
                  testutil::joinCrLf({core::PadRight(" " + job + ",------,------,------,1,1,24,3,5,9,7,2,0,0,", 126),
                                      core::PadRight("C,P1,4512345.6780,450123.4560,123.4000,------,", 126), "\x1A"}));
        EXPECT_EQ(testutil::readBytes(dir.path() / (job + ".INX")),
                  testutil::joinCrLf({core::PadRight(" " + job + ",------,------,------,1,1,24,3,5,9,7,2,", 126),
                                      core::PadRight("C P1", 18), "\x1A"}));
    }
}

TEST_F(CliTest, DelimitedTextFailures)
{
    const auto in = dir.write("n.csv", "P1,1,2\r\nP2,1,2x\r\n");
    const Cli bad = runCli({"--columns", "ad,y", core::pathToUtf8(in)});
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.err.substr(0, bad.err.find('\n')), "m47conv: Sütun sırası geçersiz: 'ad,y' ('x' sütunu yok)");
    const Cli r = runCli({core::pathToUtf8(in)});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, core::pathToUtf8(in) + ": n.csv, 2. satır: X (yukarı) okunamadı: '2x'\n");
    EXPECT_FALSE(fs::exists(dir.path() / "n.ncn"));
    EXPECT_FALSE(fs::exists(dir.path() / "N.DAT"));
    const Cli help = runCli({"--help"});
    EXPECT_NE(help.out.find("--columns SIRA"), std::string::npos);
    EXPECT_NE(help.out.find("ad,kod,y,x,z"), std::string::npos);
}

} // namespace
