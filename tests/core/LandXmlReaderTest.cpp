// LandXML 1.2 documents through the survey builder: their points, set-ups and raw observations as
// the lists give them, the units they declare, and the documents refused with their line.
#include "core/LandXmlReader.h"
#include "base/Codepage.h"
#include "base/Errors.h"
#include "core/FileKinds.h"

#include <gtest/gtest.h>

#include "tests/core/TestUtil.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ThrowMessage.h"

#include <filesystem>
#include <string>

namespace {

using testutil::Lines;

const std::filesystem::path kData = M47_TEST_DATA "/survey/landxml";

// Expected lines are written in UTF-8 here; the lists hold cp1254.
Lines cp1254(const Lines& utf8)
{
    Lines out;
    for (const std::string& line : utf8)
        out.push_back(core::utf8ToCp1254(line));
    return out;
}

struct Result
{
    Lines angles;
    Lines coords;
    std::string notice;
    std::string statusNote;
};

Result result(const core::Workspace& ws)
{
    return {ws.AngleList.toVector(), ws.CoordList.toVector(), ws.Notice, ws.StatusNote};
}

// A fixture file through the kind's own load function.
Result load(const char* file, int angleOrder, int coordOrder)
{
    core::Workspace ws;
    ws.AngleOrder = angleOrder;
    ws.CoordOrder = coordOrder;
    const core::InputKind* kind = core::inputKindById("LANDXML");
    EXPECT_NE(kind, nullptr);
    core::LoadRequest request;
    request.file = kData / file;
    kind->load(ws, request);
    return result(ws);
}

// A document given as its lines (UTF-8 unless it declares otherwise).
Result read(const Lines& document, int angleOrder = 0, int coordOrder = 0)
{
    core::Workspace ws;
    ws.AngleOrder = angleOrder;
    ws.CoordOrder = coordOrder;
    ws.SourceList = testutil::lines(document);
    core::SurveyBuilder builder(ws, "test.xml");
    core::readLandXml(ws.SourceList, builder);
    builder.finish();
    return result(ws);
}

// ---------------------------------------------------------------------------------------------
// field.xml: two set-ups in metres and grads, the second over a point observed from the first.
// Çeşme from ST1: level 100 sin(95 gon) = 99.692, azimuth 0 + 50 gon, so north and east grow by
// 99.692 cos(50 gon) = 70.493 each; its height 100 + 1.5 + 100 cos(95 gon) - 1.8 = 107.546.
// P3 from Çeşme: azimuth 250 + 100 gon, level 20: north + 14.142, east - 14.142. The stored points
// no observation or set-up reached come first (R7, named by its oID), then the stations (ST1 with
// its stored code) and the observed points in order; K2 has no distance.

const Lines kFieldYde = {
    "ST1 0.0000 0.0000 0.000 1.500 \"------\"",     "BS1 0.0000 100.0000 100.000 1.500 \"\"",
    "Çeşme 50.0000 95.0000 100.000 1.800 \"AĞAÇ\"", "K2 250.0000 101.5000 0.000 0.000 \"\"",
    "Çeşme 0.0000 0.0000 0.000 1.600 \"------\"",   "P3 100.0000 100.0000 20.000 1.600 \"DİREK\"",
};

struct FieldCase
{
    const char* name;
    int angleOrder;
    int coordOrder;
    Lines angles;
    Lines coords;
};

class FieldDocument : public testing::TestWithParam<FieldCase>
{
};

TEST_P(FieldDocument, AngleAndCoordinateLines)
{
    const Result r = load("field.xml", GetParam().angleOrder, GetParam().coordOrder);
    EXPECT_EQ(r.angles, cp1254(GetParam().angles));
    EXPECT_EQ(r.coords, cp1254(GetParam().coords));
    EXPECT_EQ(r.notice, "1 noktanın koordinatı hesaplanamadı: 1 noktada mesafe yok");
    EXPECT_EQ(r.statusNote, "");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, FieldDocument, testing::Values(
    FieldCase{"yde_ncn", 0, 0, kFieldYde, {
        "R7 2010.500 950.250 99.125 0 \"RS\"",
        "ST1 2000.000 1000.000 100.000 0 \"POLİGON\"",
        "BS1 2000.000 1100.000 0.000 0 \"\"",
        "Çeşme 2070.493 1070.493 107.546 0 \"AĞAÇ\"",
        "Çeşme 2070.493 1070.493 107.546 0 \"------\"",
        "P3 2056.351 1084.635 107.546 0 \"DİREK\""}},
    FieldCase{"ymk_xyz", 1, 1, {
        "ST1 0.0000 0.0000 0.000 1.500 \"------\"",
        "BS1 0.0000 100.000 0.000 1.500 \"\"",
        "Çeşme 50.0000 99.692 7.546 1.800 \"AĞAÇ\"",
        "K2 250.0000 0.000 1.500 0.000 \"\"",
        "Çeşme 0.0000 0.0000 0.000 1.600 \"------\"",
        "P3 100.0000 20.000 0.000 1.600 \"DİREK\""}, {
        "R7 950.250 2010.500 99.125 \"RS\"",
        "ST1 1000.000 2000.000 100.000 \"POLİGON\"",
        "BS1 1100.000 2000.000 0.000 \"\"",
        "Çeşme 1070.493 2070.493 107.546 \"AĞAÇ\"",
        "Çeşme 1070.493 2070.493 107.546 \"------\"",
        "P3 1084.635 2056.351 107.546 \"DİREK\""}}
), [](const auto& row) { return std::string(row.param.name); });
// clang-format on

// deferred.xml (cp1254, feet, DDD.MMSS): both set-ups come before their observations, which name
// them by setupID; each station line waits for its first observation. Ğ5 from A1 (304.8 m, 304.8 m,
// 15.24 m): azimuth 90° + 30°15'30" = 133.6204 gon, level 100 ft = 30.48 m.
TEST(LandXmlReader, SetupsBeforeTheirObservationsInFeet)
{
    const Result r = load("deferred.xml", 0, 0);
    EXPECT_EQ(r.angles, cp1254({
                            "A1 0.0000 0.0000 0.000 1.524 \"------\"",
                            "Ğ5 33.6204 100.0000 30.480 1.524 \"KÖŞE\"",
                            "ŞAFT 0.0000 0.0000 0.000 1.372 \"------\"",
                            "B2 200.0000 100.0000 3.048 1.372 \"\"",
                        }));
    EXPECT_EQ(r.coords, cp1254({
                            "A1 304.800 304.800 15.240 0 \"------\"",
                            "Ğ5 331.127 289.441 15.240 0 \"KÖŞE\"",
                            "ŞAFT 304.800 609.600 18.288 0 \"------\"",
                        }));
    EXPECT_EQ(r.notice, "1 noktanın koordinatı hesaplanamadı: 1 noktada istasyonun yöneltmesi yok");
    EXPECT_EQ(r.statusNote, "Dosyanın uzunlukları fit; metreye çevrildi");
}

// ---------------------------------------------------------------------------------------------
// Units: one observation from a station on a stored point, in the units the document declares.

// A document of one set-up on S (north 100, east 200) oriented by azimuth, and one observation.
Lines oneObservation(const std::string& units, const std::string& observation, const std::string& header = "")
{
    return {
        "<?xml version=\"1.0\"?>",
        "<LandXML version=\"1.2\">",
        "<Units>" + units + "</Units>",
        "<CgPoints><CgPoint name=\"S\">100 200 10</CgPoint></CgPoints>",
        "<Survey>" + header,
        "<InstrumentSetup id=\"a\" stationName=\"S\" instrumentHeight=\"0\"><InstrumentPoint pntRef=\"S\"/>",
        "<Backsight azimuth=\"0\" circle=\"0\"/>",
        "<RawObservation " + observation + "><TargetPoint pntRef=\"T\"/></RawObservation>",
        "</InstrumentSetup></Survey></LandXML>",
    };
}

struct UnitCase
{
    const char* name;
    std::string units;
    std::string observation;
    std::string header;
    const char* angleLine; // YDE
    const char* statusNote;
};

class DeclaredUnits : public testing::TestWithParam<UnitCase>
{
};

TEST_P(DeclaredUnits, ObservationInGonAndMetres)
{
    const UnitCase& c = GetParam();
    const Result r = read(oneObservation(c.units, c.observation, c.header));
    ASSERT_EQ(r.angles.size(), 2u);
    EXPECT_EQ(r.angles[1], c.angleLine);
    EXPECT_EQ(r.statusNote, c.statusNote);
}

const std::string kGrads = "<Metric linearUnit=\"meter\" angularUnit=\"grads\" directionUnit=\"grads\"/>";
const std::string kFeet = "Dosyanın uzunlukları fit; metreye çevrildi";

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, DeclaredUnits, testing::Values(
    UnitCase{"grads_and_metres", kGrads,
             "horizAngle=\"123.4567\" zenithAngle=\"98.7654\" slopeDistance=\"12.345\" targetHeight=\"1.3\"", "",
             "T 123.4567 98.7654 12.345 1.300 \"\"", ""},
    UnitCase{"radians_when_undeclared", "<Metric linearUnit=\"meter\"/>",
             "horizAngle=\"3.14159265358979\" zenithAngle=\"1.5707963267949\"", "",
             "T 200.0000 100.0000 0.000 0.000 \"\"", ""},
    UnitCase{"decimal_degrees", "<Metric linearUnit=\"meter\" angularUnit=\"decimal degrees\"/>",
             "horizAngle=\"270\" zenithAngle=\"90\"", "",
             "T 300.0000 100.0000 0.000 0.000 \"\"", ""},
    UnitCase{"dms_from_its_digits", "<Metric linearUnit=\"meter\" angularUnit=\"decimal dd.mm.ss\"/>",
             "horizAngle=\"72.5400\" zenithAngle=\"89.3000\"", "",
             "T 81.0000 99.4444 0.000 0.000 \"\"", ""},
    UnitCase{"millimetres", "<Metric linearUnit=\"millimeter\" angularUnit=\"grads\"/>",
             "horizAngle=\"0\" slopeDistance=\"12345\" targetHeight=\"1500\"", "",
             "T 0.0000 100.0000 12.345 1.500 \"\"", ""},
    UnitCase{"international_feet", "<Imperial linearUnit=\"foot\" angularUnit=\"grads\"/>",
             "horizAngle=\"0\" slopeDistance=\"1000\"", "",
             "T 0.0000 100.0000 304.800 0.000 \"\"", kFeet.c_str()},
    UnitCase{"us_survey_feet", "<Imperial linearUnit=\"USSurveyFoot\" angularUnit=\"grads\"/>",
             "horizAngle=\"0\" slopeDistance=\"1000\"", "",
             "T 0.0000 100.0000 304.801 0.000 \"\"",
             "Dosyanın uzunlukları ABD ölçme fiti; metreye çevrildi"},
    UnitCase{"survey_header_units_win", kGrads, "horizAngle=\"90\" slopeDistance=\"10\"",
             "<SurveyHeader><Units><Metric linearUnit=\"centimeter\" angularUnit=\"decimal degrees\"/></Units></SurveyHeader>",
             "T 100.0000 100.0000 0.100 0.000 \"\"", ""}
), [](const auto& row) { return std::string(row.param.name); });
// clang-format on

// The station's orientation comes from the azimuth in the direction unit, the circle reading in the
// angular unit: T at reading 100 gon of a circle whose 50 gon points at 90° is due south-east.
TEST(LandXmlReader, BacksightAzimuthInDirectionUnits)
{
    Lines doc = oneObservation("<Metric linearUnit=\"meter\" angularUnit=\"grads\" directionUnit=\"decimal degrees\"/>",
                               "horizAngle=\"100\" zenithAngle=\"100\" slopeDistance=\"10\"");
    doc[6] = "<Backsight azimuth=\"90\" circle=\"50\"/>";
    const Result r = read(doc);
    ASSERT_EQ(r.coords.size(), 2u);
    EXPECT_EQ(r.coords[1], "T 207.071 92.929 10.000 0 \"\"");
}

// A Backsight with coordinates of its own orients the station by the bearing to them; a target
// height may come from the TargetSetup the observation names. The backsight east of S at reading
// 0: reading 100 gon points south.
TEST(LandXmlReader, BacksightCoordinatesAndTargetSetup)
{
    Lines doc = oneObservation(kGrads, "targetSetupID=\"t\" horizAngle=\"100\" slopeDistance=\"10\"");
    doc[4] += "<TargetSetup id=\"t\" targetHeight=\"2.25\"/>";
    doc[6] = "<Backsight circle=\"0\"><BacksightPoint>100 300</BacksightPoint></Backsight>";
    const Result r = read(doc);
    ASSERT_EQ(r.angles.size(), 2u);
    EXPECT_EQ(r.angles[1], "T 100.0000 100.0000 10.000 2.250 \"\"");
    ASSERT_EQ(r.coords.size(), 2u);
    EXPECT_EQ(r.coords[1], "T 200.000 90.000 7.750 0 \"\"");
}

struct PointCase
{
    const char* name;
    Lines document;
    Lines coords; // NCN, UTF-8
};

class StoredPoints : public testing::TestWithParam<PointCase>
{
};

TEST_P(StoredPoints, CoordinateLines)
{
    EXPECT_EQ(read(GetParam().document).coords, cp1254(GetParam().coords));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, StoredPoints, testing::Values(
    PointCase{"namespace_prefix", {"<land:LandXML xmlns:land=\"http://www.landxml.org/schema/LandXML-1.2\">",
              "<land:CgPoints><land:CgPoint name=\"A\">1 2 3</land:CgPoint></land:CgPoints></land:LandXML>"},
              {"A 2.000 1.000 3.000 0 \"\""}},
    PointCase{"reference_gives_coordinates_and_code", {"<LandXML><CgPoints>",
              "<CgPoint name=\"A\" code=\"K\">1 2</CgPoint><CgPoint name=\"B\" pntRef=\"A\"/>",
              "<CgPoint name=\"C\" pntRef=\"yok\"/><CgPoint>5 6</CgPoint></CgPoints></LandXML>"},
              {"A 2.000 1.000 0.000 0 \"K\"", "B 2.000 1.000 0.000 0 \"K\""}},
    PointCase{"utf8_without_declaration", {"<LandXML><CgPoints><CgPoint name=\"Işık\" code=\"ağaç\">1 2 3</CgPoint>",
              "</CgPoints></LandXML>"}, {"Işık 2.000 1.000 3.000 0 \"ağaç\""}},
    PointCase{"cp1254_bytes_declared_utf8", {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
              "<LandXML><CgPoints><CgPoint name=\"I\xFE\xFDk\">1 2 3</CgPoint></CgPoints></LandXML>"},
              {"Işık 2.000 1.000 3.000 0 \"\""}},
    PointCase{"character_reference_in_cp1254", {"<?xml version=\"1.0\" encoding=\"windows-1254\"?>",
              "<LandXML><CgPoints><CgPoint name=\"&#x130;&amp;\xDE\">1 2 3</CgPoint></CgPoints></LandXML>"},
              {"İ&Ş 2.000 1.000 3.000 0 \"\""}}
), [](const auto& row) { return std::string(row.param.name); });
// clang-format on

// ---------------------------------------------------------------------------------------------
// What is skipped and what is refused.

TEST(LandXmlReader, SetAsideAndUnreadableObservationsAreSkipped)
{
    Lines doc = oneObservation(kGrads, "horizAngle=\"10\" slopeDistance=\"5\"");
    doc[7] = "<RawObservation horizAngle=\"1\" unused=\"true\"><TargetPoint pntRef=\"U\"/></RawObservation>"
             "<RawObservation horizAngle=\"2\" status=\"deleted\"><TargetPoint pntRef=\"D\"/></RawObservation>"
             "<RawObservation slopeDistance=\"3\"><TargetPoint pntRef=\"L\"/></RawObservation>"
             "<ReducedObservation azimuth=\"4\"><TargetPoint pntRef=\"R\"/></ReducedObservation>"
             + doc[7];
    const Result r = read(doc);
    EXPECT_EQ(r.angles, (Lines{"S 0.0000 0.0000 0.000 0.000 \"------\"", "T 10.0000 100.0000 5.000 0.000 \"\""}));
}

// An external entity stays the text it is: nothing is fetched.
TEST(LandXmlReader, ExternalEntitiesAreNotFetched)
{
    const Result r
        = read({"<?xml version=\"1.0\"?>", "<!DOCTYPE LandXML [<!ENTITY x SYSTEM \"file:///etc/hostname\">]>",
                "<LandXML><CgPoints><CgPoint name=\"&x;\">1 2 3</CgPoint></CgPoints></LandXML>"});
    EXPECT_EQ(r.coords, (Lines{"&x; 2.000 1.000 3.000 0 \"\""}));
}

// ---------------------------------------------------------------------------------------------
// The file read a block at a time, as m47conv reads it, gives what its loaded lines give: the same
// text for the parser (CR LF and a lone CR are line breaks, a NUL ends the text), the same lines in
// messages, whether the markup is plain or goes to tinyxml2.

Result loadFile(const std::filesystem::path& file, bool keepSource)
{
    core::Workspace ws;
    core::LoadRequest request;
    request.file = file;
    request.keepSource = keepSource;
    core::inputKindById("LANDXML")->load(ws, request);
    return result(ws);
}

TEST(LandXmlReader, ReadFromTheFileAsFromItsLines)
{
    const std::string points = "<CgPoints>\r\n<CgPoint name=\"A&amp;B\"\r>1\r\n2\r3</CgPoint>"
                               "<CgPoint name=\"\xDE\" code=\"&#287;\">4 5 6</CgPoint></CgPoints>";
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"windows-1254\"?>\r\n";
    const Lines expected = {"A&B 2.000 1.000 3.000 0 \"\"", "\xDE 5.000 4.000 6.000 0 \"\xF0\""};
    const testutil::TempFolder dir;
    for (const std::string& doctype : {std::string(), std::string("<!DOCTYPE LandXML>\r")}) {
        SCOPED_TRACE(doctype);
        const auto file = dir.write("a.xml", declaration + doctype + "<LandXML>" + points + "</LandXML>\0<junk");
        EXPECT_EQ(loadFile(file, false).coords, expected);
        EXPECT_EQ(loadFile(file, true).coords, expected);
    }
    const auto broken = dir.write("b.xml", declaration + "<LandXML>\r\n<CgPoints>\r<CgPoint>1 2</CgPont>");
    const char* message = "b.xml, 4. satır: XML yapısı okunamadı: '<CgPoint>1 2</CgPont>'";
    EXPECT_THROW_MSG(loadFile(broken, false), core::FormatError, message);
    EXPECT_THROW_MSG(loadFile(broken, true), core::FormatError, message);
}

struct ErrorCase
{
    const char* name;
    Lines document;
    const char* message;
};

class RefusedDocument : public testing::TestWithParam<ErrorCase>
{
};

TEST_P(RefusedDocument, StopsWithTheLine)
{
    EXPECT_THROW_MSG(read(GetParam().document), core::FormatError, GetParam().message);
}

Lines withObservation(const std::string& observation)
{
    return oneObservation(kGrads, observation);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, RefusedDocument, testing::Values(
    ErrorCase{"empty_file", {}, "test.xml, 1. satır: XML yapısı okunamadı: ''"},
    ErrorCase{"mismatched_end_tag", {"<LandXML>", "<CgPoints>", "  <CgPoint name=\"A\">1 2</CgPont>", "</CgPoints>",
              "</LandXML>"}, "test.xml, 3. satır: XML yapısı okunamadı: '<CgPoint name=\"A\">1 2</CgPont>'"},
    ErrorCase{"cp1254_line_quoted_as_it_stands", {"<?xml version=\"1.0\" encoding=\"windows-1254\"?>",
              "<LandXML><CgPoint name=\"\xDE\"></LandXML>"},
              "test.xml, 2. satır: XML yapısı okunamadı: '<LandXML><CgPoint name=\"Ş\"></LandXML>'"},
    ErrorCase{"other_root", {"<?xml version=\"1.0\"?>", "<kml/>"}, "test.xml, 2. satır: kök öğe okunamadı: 'kml'"},
    ErrorCase{"comma_decimal", withObservation("horizAngle=\"12,5\""),
              "test.xml, 8. satır: yatay açı okunamadı: '12,5'"},
    ErrorCase{"dms_minutes_of_sixty", oneObservation("<Metric angularUnit=\"decimal dd.mm.ss\"/>",
              "horizAngle=\"10.6000\""), "test.xml, 8. satır: yatay açı okunamadı: '10.6000'"},
    ErrorCase{"slope_in_words", withObservation("horizAngle=\"1\" slopeDistance=\"on iki\""),
              "test.xml, 8. satır: eğik mesafe okunamadı: 'on iki'"},
    ErrorCase{"one_coordinate", oneObservation(kGrads, "horizAngle=\"1\"",
              "<CgPoints><CgPoint name=\"Q\">  100  </CgPoint></CgPoints>"),
              "test.xml, 5. satır: koordinat okunamadı: '100'"},
    ErrorCase{"unknown_length_unit", oneObservation("<Imperial linearUnit=\"furlong\"/>", "horizAngle=\"1\""),
              "test.xml, 3. satır: uzunluk birimi okunamadı: 'furlong'"},
    ErrorCase{"unknown_angle_unit", oneObservation("<Metric directionUnit=\"mils\"/>", "horizAngle=\"1\""),
              "test.xml, 3. satır: açı birimi okunamadı: 'mils'"},
    ErrorCase{"setup_of_no_set_up", withObservation("setupID=\"yok\" horizAngle=\"1\""),
              "test.xml, 8. satır: kurulum kimliği okunamadı: 'yok'"}
), [](const auto& row) { return std::string(row.param.name); });
// clang-format on

// ---------------------------------------------------------------------------------------------
// Recognition.

TEST(LandXmlReader, RecognisedByItsRootElement)
{
    const auto kindOf = [](const char* nameEnd, const char* head) {
        const core::InputKind* k = core::recognise(core::inputKinds(), {nameEnd, head});
        return k ? std::string(k->id) : std::string("-");
    };
    EXPECT_EQ(kindOf(".TXT", "<?xml version=\"1.0\"?>\r\n<LandXML xmlns=\"x\">"), "LANDXML");
    EXPECT_EQ(kindOf(".M47", "<land:LandXML xmlns:land=\"x\">"), "LANDXML");
    EXPECT_EQ(kindOf(".XML", "<?xml version=\"1.0\"?><kml/>"), "LANDXML"); // by the name; the reader refuses it
    EXPECT_EQ(kindOf(".DAT", "<LandXMLx/> http://www.landxml.org/schema/LandXML-1.2"), "-");
    EXPECT_EQ(kindOf(".GSI", "*110001+0000000000000P01 81..00+0000000012345678 "), "GSI");
    EXPECT_EQ(kindOf(".M47", "A,ST1,4512345.678,512345.678,105.250,1.550\r\n"), "M47");
    // The examples of the other kinds stay theirs.
    for (const auto& entry : std::filesystem::directory_iterator(M47_TEST_DATA "/../../examples")) {
        const core::InputKind* k = core::recogniseFile(entry.path());
        ASSERT_NE(k, nullptr) << entry.path();
        EXPECT_NE(k->id, "LANDXML") << entry.path();
    }
}

} // namespace
