// m47conv --export and --stake-from: the point files and the stakeout list beside the lists, in one
// transaction with them; names a kind cannot hold; an export that would replace an input of the run.

#include "base/Codepage.h"
#include "core/ExportFiles.h"
#include "core/StakeoutList.h"

#include <gtest/gtest.h>

#include <cstdlib>

#ifdef __linux__
#include <sys/wait.h>
#endif

#include "tests/cli/CliRun.h"
#include "tests/core/TestUtil.h"

namespace {

namespace fs = std::filesystem;
using testutil::Cli;
using testutil::joinCrLf;
using testutil::readBytes;
using testutil::runCli;

std::string cp(std::string_view utf8)
{
    return core::utf8ToCp1254(utf8);
}

// A station, its backsight due north, a point due east and one to the south-west; a Turkish code.
const std::string kList = joinCrLf({
    "S 1000.000 2000.000 100.000 0 \"ST\"",
    "B 1000.000 2010.000 100.000 0 \"------\"",
    "P1 1010.000 2000.000 101.500 0 \"" + cp("KÖŞE") + "\"",
    "P2 990.000 1990.000 99.000 0 \"AGAC\"",
});

class CliExportTest : public testutil::CliFixture
{
protected:
    // Runs m47conv on a copy of kList named ada.ncn, writing into out/.
    Cli convert(std::vector<std::string> args, const std::string& list = kList)
    {
        const fs::path in = dir.write("ada.ncn", list);
        fs::create_directories(out);
        args.insert(args.end(), {"-o", core::pathToUtf8(out), core::pathToUtf8(in)});
        return runCli(args);
    }
    const fs::path out = dir / "out";
};

struct KindCase
{
    const char* name;
    std::vector<std::string> args;
    const char* file;
    std::string bytes;
};

class CliExportKindTest : public CliExportTest, public testing::WithParamInterface<KindCase>
{
};

// Each kind's file from the list as written, with the options of the command line.
TEST_P(CliExportKindTest, WritesTheKindBesideTheLists)
{
    const KindCase& c = GetParam();
    const Cli r = convert(c.args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readBytes(out / c.file), c.bytes);
    EXPECT_NE(r.out.find(c.file), std::string::npos) << r.out;
    EXPECT_TRUE(fs::exists(out / "ada.ncn"));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Kinds, CliExportKindTest, testing::Values(
    KindCase{"gsi16_tenth_mm", {"--export", "gsi16", "--gsi-tenth-mm"}, "ada-gsi16.gsi",
        "*110001+000000000000000S 81..06+0000000010000000 82..06+0000000020000000 83..06+0000000001000000 \r\n"
        "*110002+000000000000000B 81..06+0000000010000000 82..06+0000000020100000 83..06+0000000001000000 \r\n"
        "*110003+00000000000000P1 81..06+0000000010100000 82..06+0000000020000000 83..06+0000000001015000 \r\n"
        "*110004+00000000000000P2 81..06+0000000009900000 82..06+0000000019900000 83..06+0000000000990000 \r\n"},
    KindCase{"gsi8_millimetres", {"--export", "gsi8"}, "ada-gsi8.gsi",
        "110001+0000000S 81..00+01000000 82..00+02000000 83..00+00100000 \r\n"
        "110002+0000000B 81..00+01000000 82..00+02010000 83..00+00100000 \r\n"
        "110003+000000P1 81..00+01010000 82..00+02000000 83..00+00101500 \r\n"
        "110004+000000P2 81..00+00990000 82..00+01990000 83..00+00099000 \r\n"},
    KindCase{"topcon_penz", {"--export", "topcon", "--topcon-order", "penz"}, "ada-topcon.txt",
        joinCrLf({"S,1000.000,2000.000,100.000", "B,1000.000,2010.000,100.000", "P1,1010.000,2000.000,101.500",
                  "P2,990.000,1990.000,99.000"})},
    KindCase{"csv_own_choices",
        {"--export", "csv", "--csv-sep", ";", "--csv-decimal-comma", "--csv-no-z", "--csv-no-header",
         "--csv-columns", "kod,ad,x,z,y"}, "ada-csv.csv",
        joinCrLf({"ST;S;2000,000;1000,000", "------;B;2010,000;1000,000", cp("KÖŞE") + ";P1;2000,000;1010,000",
                  "AGAC;P2;1990,000;990,000"})},
    KindCase{"cass_tab_separator_does_not_touch_it", {"--export", "cass", "--csv-sep", "tab"}, "ada-cass.dat",
        joinCrLf({"S,ST,1000.000,2000.000,100.000", "B,------,1000.000,2010.000,100.000",
                  "P1," + cp("KÖŞE") + ",1010.000,2000.000,101.500", "P2,AGAC,990.000,1990.000,99.000"})}
), [](const auto& row) { return std::string(row.param.name); });
// clang-format on

// Every kind in one run, each under its own name; the same bytes as the kind's writer gives.
TEST_F(CliExportTest, EveryKindInOneRun)
{
    std::vector<std::string> args;
    for (const core::OutputKind& k : core::outputKinds())
        if (k.product == core::Product::Points)
            args.insert(args.end(), {"--export", std::string(k.cliName)});
    const Cli r = convert(args);
    ASSERT_EQ(r.status, 0) << r.err;
    core::ExportOptions options;
    options.jobName = "ada";
    options.time = core::jobTimeFromEpoch(1709629622, true);
    const auto points = core::listPoints(
        testutil::lines({"S 1000 2000 100 0 \"ST\"", "B 1000 2010 100 0 \"------\"",
                         "P1 1010 2000 101.5 0 \"" + cp("KÖŞE") + "\"", "P2 990 1990 99 0 \"AGAC\""}),
        core::NCN);
    for (const core::OutputKind& k : core::outputKinds()) {
        if (k.product != core::Product::Points)
            continue;
        const std::string file = "ada-" + std::string(k.cliName) + std::string(k.extension);
        EXPECT_EQ(readBytes(out / file), core::exportPoints(points, *core::exportKindOf(k), options).text) << file;
    }
}

// A name the kind cannot hold refuses the input: no list, no point file. Chosen to be shortened, the
// file takes the new name and the table of old and new names is written beside it.
TEST_F(CliExportTest, ANameTheKindCannotHold)
{
    const std::string list = joinCrLf({"S 1 2 3 0 \"0\"", cp("ŞEV1") + " 4 5 6 0 \"0\""});
    const Cli refused = convert({"--export", "gsi16"}, list);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, core::pathToUtf8(dir / "ada.ncn")
                               + ": \"ŞEV1\" nokta adı GSI-16 dosyasına yazılamaz: en çok 16 karakter; Türkçe harf, "
                                 "boşluk, +, - ve \" olmadan; 0 ile başlamadan. Dosya yazılmadı; adları kısaltmayı "
                                 "seçebilirsiniz.\n");
    EXPECT_TRUE(fs::is_empty(out));

    const Cli shortened = convert({"--export", "gsi16", "--shorten-names"}, list);
    ASSERT_EQ(shortened.status, 0) << shortened.err;
    EXPECT_EQ(readBytes(out / "ada-gsi16.gsi"),
              "*110001+000000000000000S 81..00+0000000000001000 82..00+0000000000002000 83..00+0000000000003000 \r\n"
              "*110002+000000000000_EV1 81..00+0000000000004000 82..00+0000000000005000 83..00+0000000000006000 \r\n");
    EXPECT_EQ(readBytes(out / "ada-gsi16-adlar.txt"), joinCrLf({cp("Eski ad\tYeni ad"), cp("ŞEV1") + "\t_EV1"}));
    EXPECT_NE(shortened.out.find("ada-gsi16-adlar.txt"), std::string::npos) << shortened.out;
}

// An export that would be an input of the run refuses its input, which writes nothing; that input
// is converted and stays as it was.
TEST_F(CliExportTest, AnInputIsNeverReplaced)
{
    fs::create_directories(out);
    const std::string gsi = "*110001+0000000000000P12 81..00+0000000450123456 82..00+0000004512345678 "
                            "83..00+0000000000123400 \r\n";
    const fs::path other = out / "ada-gsi16.gsi";
    testutil::writeBytes(other, gsi);
    const fs::path in = dir.write("ada.ncn", kList);
    const Cli r
        = runCli({"--export", "gsi16", "-o", core::pathToUtf8(out), core::pathToUtf8(in), core::pathToUtf8(other)});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(core::pathToUtf8(in) + ": \"" + core::pathToUtf8(in) + "\" çevrilmedi: çıktısı \""
                         + core::pathToUtf8(other) + "\" bu çalıştırmanın bir girdisi."),
              std::string::npos)
        << r.err;
    EXPECT_EQ(readBytes(other), gsi);
    EXPECT_FALSE(fs::exists(out / "ada.ncn"));
    EXPECT_TRUE(fs::exists(out / "ada-gsi16.ncn"));
}

// The stakeout list from the names of the command line (UTF-8), as text and CSV beside the lists.
TEST_F(CliExportTest, StakeoutListFromTheCommandLine)
{
    std::string list = kList;
    list.replace(list.find("P2 "), 2, cp("Şİ"));
    const Cli r = convert({"--stake-from", "S,B", "--csv-sep", ";", "--csv-decimal-comma"}, list);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readBytes(out / "ada-aplikasyon.csv"),
              cp("Nokta;Yatay açı (grad);Yatay uzaklık (m);Yükseklik farkı (m)\r\n") + "P1;100,0000;10,000;1,500\r\n"
                  + cp("Şİ") + ";250,0000;14,142;-1,000\r\n");
    const std::string text = readBytes(out / "ada-aplikasyon.txt");
    EXPECT_EQ(text.substr(0, text.find("\r\n\r\n")),
              cp("APLİKASYON LİSTESİ\r\nİstasyon: S   Geri görüş: B   Geri görüş uzaklığı: 10.000 m"));
    EXPECT_NE(text.find(cp("Şİ") + "  "), std::string::npos);

    const Cli missing = convert({"--stake-from", "S,YOK"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("\"YOK\" geri görüş noktası listede yok."), std::string::npos) << missing.err;
}

#ifdef __linux__
// The program itself, as a script runs it: a refused input ends it with status 1 and leaves the folder
// as it was; the same input with the names shortened succeeds.
TEST_F(CliExportTest, AsAProcess)
{
    const fs::path in = dir.write("ada.ncn", joinCrLf({"UZUNADLINOKTA 1 2 3 0 \"0\""}));
    fs::create_directories(out);
    const auto run = [&](const std::string& extra) {
        const std::string command = std::string("'") + M47CONV_PATH + "' --export gsi8 " + extra + " -o '"
                                    + out.string() + "' '" + in.string() + "' >'" + (dir / "log").string() + "' 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(run(""), 1);
    EXPECT_NE(readBytes(dir / "log").find("\"UZUNADLINOKTA\" nokta adı GSI-8 dosyasına yazılamaz: en çok 8 karakter"),
              std::string::npos)
        << readBytes(dir / "log");
    EXPECT_TRUE(fs::is_empty(out));
    EXPECT_EQ(run("--shorten-names"), 0) << readBytes(dir / "log");
    EXPECT_EQ(readBytes(out / "ada-gsi8.gsi"), "110001+DLINOKTA"
                                               " 81..00+00001000 82..00+00002000 83..00+00003000 \r\n");
}
#endif

TEST_F(CliExportTest, UsageErrors)
{
    struct Case
    {
        std::vector<std::string> args;
        const char* first; // the error's line
    };
    const Case cases[] = {
        {{"--export", "dwg", "a.ncn"}, "m47conv: geçersiz değer: --export dwg"},
        {{"--export"}, "m47conv: --export bir değer ister"},
        {{"--csv-sep", ";;", "a.ncn"}, "m47conv: geçersiz değer: --csv-sep ;;"},
        {{"--csv-columns", "ad,y,ad", "a.ncn"}, "m47conv: geçersiz değer: --csv-columns ad,y,ad"},
        {{"--topcon-order", "nepz", "a.ncn"}, "m47conv: geçersiz değer: --topcon-order nepz"},
        {{"--stake-from", "S", "a.ncn"}, "m47conv: geçersiz değer: --stake-from S"},
    };
    for (const Case& c : cases) {
        const Cli r = runCli(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.first);
    }
}

} // namespace
