#include "core/PointExport.h"

#include "base/Codepage.h"
#include "base/Errors.h"
#include "core/ExportFiles.h"
#include "core/Readers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/core/TestUtil.h"

#ifndef M47_SEED
#define M47_SEED 0
#endif

namespace {

using core::ExportKind;
using core::Point;

std::string cp(std::string_view utf8)
{
    return core::utf8ToCp1254(utf8);
}

// A Turkish northing of seven integer digits, negatives, an empty code and Turkish codes.
const std::vector<Point> kPoints{
    {"P1", 500000.123L, 4400000.456L, 123.45L, cp("AĞAÇ")},
    {"P2", -12.5L, -0.004L, -7.0L, ""},
    {"1000", 0.0L, 0.0L, 0.0L, cp("ÇİT")},
};
// What GSI-8 holds of it: the same without P1.
const std::vector<Point> kSmall{kPoints[1], kPoints[2]};
const std::vector<Point> kTurkishName{{cp("ŞEV-1"), 1.0L, 2.0L, 3.0L, cp("KÖŞE")}};

core::ExportOptions withTime()
{
    core::ExportOptions o;
    o.time = {2026, 12, 17, 9, 5, 0};
    o.jobName = "KADASTRO";
    return o;
}

core::ExportOptions gsiTenths()
{
    core::ExportOptions o = withTime();
    o.gsiUnit = core::GsiUnit::TenthMillimetre;
    return o;
}

core::ExportOptions topcon(core::TopconOrder order)
{
    core::ExportOptions o = withTime();
    o.topconOrder = order;
    return o;
}

core::ExportOptions csvSemicolonComma()
{
    core::ExportOptions o = withTime();
    o.csv.separator = ';';
    o.csv.decimalComma = true;
    o.csv.withZ = false;
    o.csv.header = false;
    o.csv.columns = {core::CsvColumn::Name, core::CsvColumn::Code, core::CsvColumn::Northing, core::CsvColumn::Easting,
                     core::CsvColumn::Height};
    return o;
}

const std::string kSdrHead = "00NMSDR33V04-01     000017-DEC-26 09:05 213111\r\n"
                             "10NMKADASTRO        121111\r\n";
const std::string kLandXmlHead
    = "<?xml version=\"1.0\" encoding=\"windows-1254\"?>\r\n"
      "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" version=\"1.2\" date=\"2026-12-17\" "
      "time=\"09:05:00\">\r\n"
      "  <Units>\r\n"
      "    <Metric areaUnit=\"squareMeter\" linearUnit=\"meter\" volumeUnit=\"cubicMeter\" temperatureUnit=\"celsius\" "
      "pressureUnit=\"milliBars\" angularUnit=\"grads\" directionUnit=\"grads\"/>\r\n"
      "  </Units>\r\n"
      "  <CgPoints>\r\n";
const std::string kLandXmlTail = "  </CgPoints>\r\n</LandXML>\r\n";

struct FileCase
{
    const char* name;
    ExportKind kind;
    core::ExportOptions options;
    std::vector<Point> points;
    std::string bytes;
};

class PointExportTest : public testing::TestWithParam<FileCase>
{
};

TEST_P(PointExportTest, WritesExactBytes)
{
    const core::ExportText file = core::exportPoints(GetParam().points, GetParam().kind, GetParam().options);
    EXPECT_EQ(file.text, GetParam().bytes);
    EXPECT_TRUE(file.renamed.empty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Kinds, PointExportTest, testing::Values(
    FileCase{"gsi16_millimetres", ExportKind::Gsi16, withTime(), kPoints,
        "*110001+00000000000000P1 81..00+0000000500000123 82..00+0000004400000456 83..00+0000000000123450 \r\n"
        "*110002+00000000000000P2 81..00-0000000000012500 82..00-0000000000000004 83..00-0000000000007000 \r\n"
        "*110003+0000000000001000 81..00+0000000000000000 82..00+0000000000000000 83..00+0000000000000000 \r\n"},
    FileCase{"gsi16_tenth_millimetres", ExportKind::Gsi16, gsiTenths(), kPoints,
        "*110001+00000000000000P1 81..06+0000005000001230 82..06+0000044000004560 83..06+0000000001234500 \r\n"
        "*110002+00000000000000P2 81..06-0000000000125000 82..06-0000000000000040 83..06-0000000000070000 \r\n"
        "*110003+0000000000001000 81..06+0000000000000000 82..06+0000000000000000 83..06+0000000000000000 \r\n"},
    FileCase{"gsi8_millimetres", ExportKind::Gsi8, withTime(), kSmall,
        "110001+000000P2 81..00-00012500 82..00-00000004 83..00-00007000 \r\n"
        "110002+00001000 81..00+00000000 82..00+00000000 83..00+00000000 \r\n"},
    FileCase{"gsi8_tenth_millimetres", ExportKind::Gsi8, gsiTenths(), kSmall,
        "110001+000000P2 81..06-00125000 82..06-00000040 83..06-00070000 \r\n"
        "110002+00001000 81..06+00000000 82..06+00000000 83..06+00000000 \r\n"},
    FileCase{"sdr33_header_job_and_records", ExportKind::Sdr33, withTime(), kPoints, kSdrHead +
        "08KI              P14400000.456     500000.123      123.450         " + cp("AĞAÇ") + "            \r\n"
        "08KI              P2-0.004          -12.500         -7.000                          \r\n"
        "08KI            10000.000           0.000           0.000           " + cp("ÇİT") + "             \r\n"},
    FileCase{"nikon_north_first_code_when_given", ExportKind::Nikon, withTime(), kPoints,
        "P1,4400000.456,500000.123,123.450," + cp("AĞAÇ") + "\r\n"
        "P2,-0.004,-12.500,-7.000\r\n"
        "1000,0.000,0.000,0.000," + cp("ÇİT") + "\r\n"},
    FileCase{"topcon_pnezd", ExportKind::Topcon, topcon(core::TopconOrder::PNEZD), kPoints,
        "P1,4400000.456,500000.123,123.450," + cp("AĞAÇ") + "\r\n"
        "P2,-0.004,-12.500,-7.000,\r\n"
        "1000,0.000,0.000,0.000," + cp("ÇİT") + "\r\n"},
    FileCase{"topcon_penzd", ExportKind::Topcon, topcon(core::TopconOrder::PENZD), kPoints,
        "P1,500000.123,4400000.456,123.450," + cp("AĞAÇ") + "\r\n"
        "P2,-12.500,-0.004,-7.000,\r\n"
        "1000,0.000,0.000,0.000," + cp("ÇİT") + "\r\n"},
    FileCase{"topcon_pnez", ExportKind::Topcon, topcon(core::TopconOrder::PNEZ), kPoints,
        "P1,4400000.456,500000.123,123.450\r\n"
        "P2,-0.004,-12.500,-7.000\r\n"
        "1000,0.000,0.000,0.000\r\n"},
    FileCase{"topcon_penz", ExportKind::Topcon, topcon(core::TopconOrder::PENZ), kPoints,
        "P1,500000.123,4400000.456,123.450\r\n"
        "P2,-12.500,-0.004,-7.000\r\n"
        "1000,0.000,0.000,0.000\r\n"},
    FileCase{"topcon_turkish_name", ExportKind::Topcon, withTime(), kTurkishName,
        cp("ŞEV-1") + ",2.000,1.000,3.000," + cp("KÖŞE") + "\r\n"},
    FileCase{"cass_name_code_y_x_z", ExportKind::Cass, withTime(), kPoints,
        "P1," + cp("AĞAÇ") + ",500000.123,4400000.456,123.450\r\n"
        "P2,,-12.500,-0.004,-7.000\r\n"
        "1000," + cp("ÇİT") + ",0.000,0.000,0.000\r\n"},
    FileCase{"cass_turkish_name", ExportKind::Cass, withTime(), kTurkishName,
        cp("ŞEV-1,KÖŞE") + ",1.000,2.000,3.000\r\n"},
    FileCase{"landxml_cgpoints_n_e_z", ExportKind::LandXml, withTime(), kPoints, kLandXmlHead +
        "    <CgPoint name=\"P1\" code=\"" + cp("AĞAÇ") + "\">4400000.456 500000.123 123.450</CgPoint>\r\n"
        "    <CgPoint name=\"P2\">-0.004 -12.500 -7.000</CgPoint>\r\n"
        "    <CgPoint name=\"1000\" code=\"" + cp("ÇİT") + "\">0.000 0.000 0.000</CgPoint>\r\n" + kLandXmlTail},
    FileCase{"landxml_escapes_markup", ExportKind::LandXml, withTime(), {{"A&B<\"", 1.0L, 2.0L, 3.0L, ">'"}},
        kLandXmlHead + "    <CgPoint name=\"A&amp;B&lt;&quot;\" code=\"&gt;'\">2.000 1.000 3.000</CgPoint>\r\n" +
        kLandXmlTail},
    FileCase{"csv_defaults", ExportKind::Csv, withTime(), kPoints,
        "Nokta,Y,X,Z,Kod\r\n"
        "P1,500000.123,4400000.456,123.450," + cp("AĞAÇ") + "\r\n"
        "P2,-12.500,-0.004,-7.000,\r\n"
        "1000,0.000,0.000,0.000," + cp("ÇİT") + "\r\n"},
    FileCase{"csv_semicolon_decimal_comma_no_z_no_header_own_order", ExportKind::Csv, csvSemicolonComma(), kPoints,
        "P1;" + cp("AĞAÇ") + ";4400000,456;500000,123\r\n"
        "P2;;-0,004;-12,500\r\n"
        "1000;" + cp("ÇİT") + ";0,000;0,000\r\n"},
    FileCase{"csv_quotes_separator_and_quote", ExportKind::Csv, csvSemicolonComma(),
        {{cp("ŞEV;1"), 1.0L, 2.0L, 3.0L, "5\""}},
        "\"" + cp("ŞEV;1") + "\";\"5\"\"\";2,000;1,000\r\n"},
    FileCase{"empty_list_keeps_the_frame", ExportKind::LandXml, withTime(), {}, kLandXmlHead + kLandXmlTail}
), [](const auto& row) { return std::string(row.param.name); });
// clang-format on

struct RefusalCase
{
    const char* name;
    ExportKind kind;
    core::ExportOptions options;
    std::vector<Point> points;
    std::string message; // UTF-8, as the box shows it
};

class PointExportRefusalTest : public testing::TestWithParam<RefusalCase>
{
};

TEST_P(PointExportRefusalTest, RefusesTheWholeFile)
{
    try {
        core::exportPoints(GetParam().points, GetParam().kind, GetParam().options);
        ADD_FAILURE() << "written";
    } catch (const core::FormatError& e) {
        EXPECT_EQ(std::string(e.what()), GetParam().message);
    }
}

core::ExportOptions csvDecimalComma()
{
    core::ExportOptions o;
    o.csv.decimalComma = true;
    return o;
}

core::ExportOptions csvSeparator(char separator)
{
    core::ExportOptions o;
    o.csv.separator = separator;
    return o;
}

core::ExportOptions csvOnlyZ()
{
    core::ExportOptions o;
    o.csv.columns = {core::CsvColumn::Height};
    o.csv.withZ = false;
    return o;
}

const std::string kGsiNames16 = "en çok 16 karakter; Türkçe harf, boşluk, +, - ve \" olmadan; 0 ile başlamadan";
const std::string kGsiNames8 = "en çok 8 karakter; Türkçe harf, boşluk, +, - ve \" olmadan; 0 ile başlamadan";
const std::string kShorten = ". Dosya yazılmadı; adları kısaltmayı seçebilirsiniz.";

// clang-format off
INSTANTIATE_TEST_SUITE_P(Limits, PointExportRefusalTest, testing::Values(
    RefusalCase{"gsi8_names_the_first_point_past_8_digits", ExportKind::Gsi8, {}, {kPoints[1], kPoints[0]},
        "\"P1\" noktasının Y değeri (500000.123) GSI-8 alanına sığmıyor: en çok 8 hane. Dosya yazılmadı; GSI-16 seçin."},
    RefusalCase{"gsi8_never_cuts_a_turkish_northing", ExportKind::Gsi8, {}, {{"K", 1.0L, 4400000.456L, 0.0L, ""}},
        "\"K\" noktasının X değeri (4400000.456) GSI-8 alanına sığmıyor: en çok 8 hane. Dosya yazılmadı; GSI-16 seçin."},
    RefusalCase{"gsi8_tenths_need_one_digit_more", ExportKind::Gsi8, gsiTenths(), {{"K", 0.0L, 0.0L, 12345.678L, ""}},
        "\"K\" noktasının Z değeri (12345.678) GSI-8 alanına sığmıyor: en çok 8 hane. Dosya yazılmadı; GSI-16 seçin."},
    RefusalCase{"gsi16_past_16_digits", ExportKind::Gsi16, {}, {{"H", 1e13L, 0.0L, 0.0L, ""}},
        "\"H\" noktasının Y değeri (10000000000000.000) GSI-16 alanına sığmıyor: en çok 16 hane. Dosya yazılmadı."},
    RefusalCase{"sdr33_value_past_its_field", ExportKind::Sdr33, {}, {{"H", 0.0L, -1e13L, 0.0L, ""}},
        "\"H\" noktasının X değeri (-10000000000000.000) SDR33 alanına sığmıyor: en çok 16 hane. Dosya yazılmadı."},
    RefusalCase{"gsi8_name_too_long", ExportKind::Gsi8, {}, {{"KADASTRO12", 0.0L, 0.0L, 0.0L, ""}},
        "\"KADASTRO12\" nokta adı GSI-8 dosyasına yazılamaz: " + kGsiNames8 + kShorten},
    RefusalCase{"gsi16_turkish_letter", ExportKind::Gsi16, {}, kTurkishName,
        "\"ŞEV-1\" nokta adı GSI-16 dosyasına yazılamaz: " + kGsiNames16 + kShorten},
    RefusalCase{"gsi16_leading_zero_would_be_lost", ExportKind::Gsi16, {}, {{"007", 0.0L, 0.0L, 0.0L, ""}},
        "\"007\" nokta adı GSI-16 dosyasına yazılamaz: " + kGsiNames16 + kShorten},
    RefusalCase{"sdr33_name_with_space", ExportKind::Sdr33, {}, {{"A 1", 0.0L, 0.0L, 0.0L, ""}},
        "\"A 1\" nokta adı SDR33 dosyasına yazılamaz: en çok 14 karakter; Türkçe harf ve boşluk olmadan" + kShorten},
    RefusalCase{"sdr33_code_past_16", ExportKind::Sdr33, {}, {{"A1", 0.0L, 0.0L, 0.0L, "KODKODKODKODKODKO"}},
        "\"A1\" noktasının \"KODKODKODKODKODKO\" kodu SDR33 dosyasına yazılamaz: en çok 16 karakter. Dosya yazılmadı."},
    RefusalCase{"nikon_name_past_12", ExportKind::Nikon, {}, {{"PARSEL123456A", 0.0L, 0.0L, 0.0L, ""}},
        "\"PARSEL123456A\" nokta adı Nikon dosyasına yazılamaz: en çok 12 karakter; Türkçe harf, boşluk ve virgül "
        "olmadan" + kShorten},
    RefusalCase{"nikon_code_past_12", ExportKind::Nikon, {}, {{"A1", 0.0L, 0.0L, 0.0L, cp("ÇİTÇİTÇİTÇİTÇ")}},
        "\"A1\" noktasının \"ÇİTÇİTÇİTÇİTÇ\" kodu Nikon dosyasına yazılamaz: en çok 12 karakter; virgül olmadan. "
        "Dosya yazılmadı."},
    RefusalCase{"cass_code_with_comma", ExportKind::Cass, {}, {{"A1", 0.0L, 0.0L, 0.0L, "A,B"}},
        "\"A1\" noktasının \"A,B\" kodu CASS dosyasına yazılamaz: virgül olmadan. Dosya yazılmadı."},
    RefusalCase{"csv_comma_twice", ExportKind::Csv, csvDecimalComma(), kPoints,
        "CSV ayırıcısı ile ondalık işareti aynı olamaz."},
    RefusalCase{"csv_point_cannot_separate", ExportKind::Csv, csvSeparator('.'), kPoints,
        "\".\" CSV ayırıcısı olamaz."},
    RefusalCase{"csv_no_column_left", ExportKind::Csv, csvOnlyZ(), kPoints,
        "CSV dosyası için en az bir sütun seçin."}
), [](const auto& row) { return std::string(row.param.name); });
// clang-format on

// Names GSI-8 cannot hold, made to fit: the last 8 bytes, "_" for what it forbids, no leading zeros,
// and a number in front where the result is another point's name.
TEST(PointExportNames, ShortensToFreeNamesAndListsThem)
{
    const std::vector<Point> points{{"PARSEL0012", 0.0L, 0.0L, 0.0L, ""},
                                    {"RSEL0012", 0.0L, 0.0L, 0.0L, ""},
                                    {cp("ŞEV-1"), 0.0L, 0.0L, 0.0L, ""},
                                    {"007", 0.0L, 0.0L, 0.0L, ""},
                                    {"7", 0.0L, 0.0L, 0.0L, ""}};
    core::ExportOptions options;
    options.shortenNames = true;
    const core::ExportText file = core::exportPoints(points, ExportKind::Gsi8, options);
    ASSERT_EQ(file.renamed.size(), 3u);
    EXPECT_EQ(core::renamedTable(file.renamed), cp("Eski ad\tYeni ad\r\n"
                                                   "PARSEL0012\t1_EL0012\r\n"
                                                   "ŞEV-1\t_EV_1\r\n"
                                                   "007\t1_7\r\n"));
    const std::string zeros = " 81..00+00000000 82..00+00000000 83..00+00000000 \r\n";
    EXPECT_EQ(file.text, "110001+1_EL0012" + zeros + "110002+RSEL0012" + zeros + "110003+000_EV_1" + zeros
                             + "110004+000001_7" + zeros + "110005+00000007" + zeros);
}

TEST(PointExportNames, NewNamesKeepToEveryKindsRule)
{
    std::vector<Point> points;
    for (const char* name : {"KADASTRO-PARSEL-0012-A", "KADASTRO-PARSEL-0012-B", "0000", "A B,C\"D+E", ""})
        points.push_back({cp(name), 0.0L, 0.0L, 0.0L, ""});
    points.push_back({cp("ĞÜŞİÖÇ ğüşıöç"), 0.0L, 0.0L, 0.0L, ""});
    for (ExportKind kind : {ExportKind::Gsi16, ExportKind::Gsi8, ExportKind::Sdr33, ExportKind::Nikon,
                            ExportKind::Topcon, ExportKind::Cass}) {
        SCOPED_TRACE(std::string(core::exportKindLabel(kind)));
        const auto renamed = core::fitPointNames(points, core::exportNameRule(kind), "", true);
        std::set<std::string> names;
        for (const Point& p : points)
            names.insert(p.name);
        for (const core::RenamedPoint& r : renamed) {
            EXPECT_TRUE(core::keepsTo(r.newName, core::exportNameRule(kind))) << r.newName;
            names.erase(r.oldName);
        }
        for (const core::RenamedPoint& r : renamed)
            EXPECT_TRUE(names.insert(r.newName).second) << r.newName << " twice";
    }
}

// A coordinate list of `count` points in `layout`: values with one to six decimals (rounded to
// three on the way, halves among them), negatives, Turkish codes, blank lines here and there, and
// the lines `extra` puts in at their place.
core::LineList listOf(int layout, std::size_t count, const std::function<std::string(std::size_t)>& extra = {})
{
    std::mt19937_64 random(M47_SEED + 71);
    std::uniform_int_distribution<long long> units(-99999999, 999999999);
    std::uniform_int_distribution<int> places(1, 6);
    const auto value = [&] {
        const int decimals = places(random);
        std::string digits = std::to_string(std::llabs(units(random)));
        while (digits.size() <= static_cast<std::size_t>(decimals))
            digits.insert(0, "0");
        digits.insert(digits.size() - static_cast<std::size_t>(decimals), ".");
        return (random() % 5 == 0 ? "-" : "") + digits;
    };
    core::LineList list;
    if (core::coordLayout(layout).countLine)
        list.push_back(" " + std::to_string(count));
    for (std::size_t i = 0; i < count; ++i) {
        if (extra) {
            if (const std::string line = extra(i); !line.empty()) {
                list.push_back(line);
                continue;
            }
        }
        if (i % 997 == 0)
            list.push_back(i % 2 ? "" : " \t ");
        const std::string name = "N" + std::to_string(i + 1);
        const std::string y = value(), x = value(), z = value();
        const std::string code = i % 3 == 0 ? cp("KÖŞE") : i % 3 == 1 ? "" : "S" + std::to_string(i % 50);
        std::string line(200, '\0');
        const core::CoordTexts texts{name, y, x, z, code};
        line.resize(static_cast<std::size_t>(core::writeCoordLine(line.data(), texts, layout, true) - line.data()));
        list.push_back(line);
    }
    return list;
}

// The file made straight from the list's lines is the file of its points, byte for byte, and what is
// refused is refused with the same message: across the parts a big list is made in, with blank
// lines, a count line, names to shorten, fields that are no number and values too wide.
TEST(PointExportFromList, GivesTheFileOrRefusalOfThePoints)
{
    core::ExportOptions shorten = withTime();
    shorten.shortenNames = true;
    const std::vector<core::ExportOptions> options{withTime(), gsiTenths(), topcon(core::TopconOrder::PENZ),
                                                   csvSemicolonComma(), shorten};
    // Big lists are made in batches of lines, on as many threads as there are cores; small ones in one.
    struct ListCase
    {
        const char* name;
        core::LineList lines;
        int layout;
        std::vector<ExportKind> kinds;
        std::vector<core::ExportOptions> options;
    };
    const std::vector<ExportKind> all{ExportKind::Gsi16,  ExportKind::Gsi8, ExportKind::Sdr33,   ExportKind::Nikon,
                                      ExportKind::Topcon, ExportKind::Cass, ExportKind::LandXml, ExportKind::Csv};
    const std::vector<ExportKind> some{ExportKind::Gsi16, ExportKind::Sdr33, ExportKind::Csv};
    constexpr std::size_t kBig = 52000;
    const auto late = [](std::string line) {
        return [line = std::move(line)](std::size_t i) { return i == kBig - 100 ? line : std::string(); };
    };
    const ListCase lists[] = {
        {"ncn", listOf(core::NCN, kBig), core::NCN, all, {withTime()}},
        {"xyz", listOf(core::XYZ, 2000), core::XYZ, all, options},
        {"nkt", listOf(core::NKT, 2000), core::NKT, all, options},
        {"a_field_late_that_is_no_number",
         listOf(core::NCN, kBig, late("B1 12x5 3.000 4.000 0 \"\"")),
         core::NCN,
         some,
         {withTime()}},
        {"a_name_some_kinds_cannot_hold",
         listOf(core::NCN, kBig, late(cp("ŞEV,1234567890123 1 2 3 0 \"K\""))),
         core::NCN,
         some,
         {withTime(), shorten}},
        {"a_value_past_sixteen_digits",
         listOf(core::NCN, kBig, late("H1 1e17 2 3 0 \"\"")),
         core::NCN,
         some,
         {withTime()}},
        {"empty", core::LineList{}, core::NCN, all, {withTime()}},
    };
    for (const ListCase& list : lists) {
        for (const ExportKind k : list.kinds) {
            for (const core::ExportOptions& o : list.options) {
                std::string expected, got;
                try {
                    const core::ExportText text = core::exportPoints(core::listPoints(list.lines, list.layout), k, o);
                    expected = text.text + "|" + std::to_string(text.renamed.size());
                } catch (const core::FormatError& e) {
                    expected = std::string("refused: ") + e.what();
                }
                try {
                    const core::ExportText text = core::exportList(list.lines, list.layout, k, o);
                    got = text.text + "|" + std::to_string(text.renamed.size());
                } catch (const core::FormatError& e) {
                    got = std::string("refused: ") + e.what();
                }
                ASSERT_TRUE(got == expected)
                    << list.name << ", " << core::exportKindLabel(k) << ": " << got.substr(0, 300) << "\n  instead of\n"
                    << expected.substr(0, 300);
            }
        }
    }
}

// The program's own GSI reader gives back every digit of GSI-16 in both units.
TEST(PointExportRoundTrip, Gsi16ReadsBackThroughTheGsiReader)
{
    for (const core::ExportOptions& options : {withTime(), gsiTenths()}) {
        const std::string text = core::exportPoints(kPoints, ExportKind::Gsi16, options).text;
        testutil::Lines lines;
        for (std::size_t from = 0, end; (end = text.find("\r\n", from)) != std::string::npos; from = end + 2)
            lines.push_back(text.substr(from, end - from));
        core::Workspace ws;
        ws.SourceType = "GSI";
        ws.SourceList = testutil::lines(lines);
        core::readCoordinateLines(ws, "C:\\Is\\parsel.gsi", options.time);
        EXPECT_EQ(ws.CoordList.toVector(),
                  (testutil::Lines{"P1 500000.123 4400000.456 123.450 0 \"------\"",
                                   "P2 -12.500 -0.004 -7.000 0 \"------\"", "1000 0.000 0.000 0.000 0 \"------\""}));
    }
}

} // namespace
