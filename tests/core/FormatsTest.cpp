#include "core/CoordFormat.h"
#include "core/Hesap.h"
#include "core/JobFormat.h"
#include "core/NumberText.h"
#include "core/Workspace.h"

#include <gtest/gtest.h>

#include "tests/core/JobLines.h"

namespace {

using core::Point;

std::string formatCoordLine(const Point& p, int layout, bool quoteCode)
{
    const std::string y = core::numberText(p.y, 3);
    const std::string x = core::numberText(p.x, 3);
    const std::string z = core::numberText(p.z, 3);
    const core::CoordTexts texts{p.name, y, x, z, p.code};
    std::string out;
    core::appendWritten(out, core::coordLineRoom(texts),
                        [&](char* at) { return core::writeCoordLine(at, texts, layout, quoteCode); });
    return out;
}

// Missing fields read "0".
Point readCoordLine(std::string_view line, int layout)
{
    const core::CoordTexts t = core::cutCoordLine(line, layout);
    return {std::string(t.name), core::readReal(t.y), core::readReal(t.x), core::readReal(t.z), std::string(t.code)};
}

const Point kP12{"P12", 450123.456L, 4512345.678L, 123.4L, "------"};

TEST(CoordLine, ThreeLayouts)
{
    EXPECT_EQ(formatCoordLine(kP12, core::NCN, false), "P12 450123.456 4512345.678 123.400 0 \"------\"");
    EXPECT_EQ(formatCoordLine(kP12, core::XYZ, false), "P12 4512345.678 450123.456 123.400 ------");
    EXPECT_EQ(formatCoordLine(kP12, core::NKT, false), "450123.456 4512345.678 123.400 P12 ------");
    EXPECT_EQ(formatCoordLine(kP12, core::XYZ, true), "P12 4512345.678 450123.456 123.400 \"------\"");
    EXPECT_EQ(formatCoordLine({"0", 0, 0, 0, "------"}, core::NCN, false), "0 0.000 0.000 0.000 0 \"------\"");
    EXPECT_EQ(formatCoordLine({"N", -12.3L, -0.5L, 0, "K"}, core::NCN, false), "N -12.300 -0.500 0.000 0 \"K\"");
    EXPECT_EQ(core::countLine(57), " 57");
    EXPECT_EQ(core::countLine(0), " 0");
}

TEST(CoordLine, ReadsBackWhatItWrote)
{
    // cp1254 letters above 0x7F (Ş, ı, ğ, Ç) in the name and the code; signs and zeros in the values.
    const Point turkish{"\xDE\xFDR1", -0.5L, 0, -1234.567L,
                        "A\xF0"
                        "A\xC7"};
    for (const Point& point : {kP12, turkish}) {
        for (int layout : {core::NCN, core::XYZ, core::NKT}) {
            for (bool quoted : {false, true}) {
                const std::string line = formatCoordLine(point, layout, quoted);
                const Point p = readCoordLine(line, layout);
                EXPECT_EQ(p.name, point.name) << line;
                EXPECT_EQ(core::numberText(p.y, 3), core::numberText(point.y, 3)) << line;
                EXPECT_EQ(core::numberText(p.x, 3), core::numberText(point.x, 3)) << line;
                EXPECT_EQ(core::numberText(p.z, 3), core::numberText(point.z, 3)) << line;
                EXPECT_EQ(p.code, point.code) << line;
            }
        }
    }
    const Point shortLine = readCoordLine("P1 5", core::NCN);
    EXPECT_EQ(shortLine.x, 0.0L);
    EXPECT_EQ(shortLine.code, "0");
    // A code with a space splits into fields and shifts nothing before it.
    EXPECT_EQ(readCoordLine("P1 1 2 3 \"AGAC 1\"", core::XYZ).code, "AGAC");
}

TEST(JobLines, RecordIndexAndHeaders)
{
    const std::string record = testutil::jobRecord("P12", "4512345.678", "450123.456", "123.400");
    EXPECT_EQ(record, core::PadRight("C,P12,4512345.6780,450123.4560,123.4000,------,", 126));
    EXPECT_EQ(record.size(), 126u);
    EXPECT_EQ(testutil::jobRecord("N", "-0.500", "0.000", "1.000").substr(0, 33), "C,N,-0.5000,0.0000,1.0000,------,");
    const std::string longName(130, 'L');
    EXPECT_EQ(testutil::jobRecord(longName, "1.000", "1.000", "1.000").size(), 130u + 31u);

    EXPECT_EQ(testutil::indexLine("P12"), "C P12             ");
    EXPECT_EQ(testutil::indexLine("ABCDEFGHIJKLMNOPQ"), "C ABCDEFGHIJKLMNOPQ");

    const core::JobTime t{2024, 3, 5, 9, 7, 2};
    const std::string dat = core::jobHeader("PARSEL", 1, t, core::HeaderForm::Dat);
    const std::string inx = core::jobHeader("PARSEL", 1, t, core::HeaderForm::Inx);
    EXPECT_EQ(dat, core::PadRight(" PARSEL,------,------,------,1,1,24,3,5,9,7,2,0,0,", 126));
    EXPECT_EQ(inx, core::PadRight(" PARSEL,------,------,------,1,1,24,3,5,9,7,2,", 126));
    EXPECT_EQ(core::jobHeader("J", 0, {2005, 12, 31, 0, 0, 59}, core::HeaderForm::Inx).substr(0, 35),
              " J,------,------,------,0,0,5,12,31");
}

TEST(JobLines, SaveRebuildsBothHeadersWithTheRecordCount)
{
    core::Workspace ws;
    ws.AngleList.push_back("old header");
    for (int i = 0; i < 25; ++i)
        ws.AngleList.push_back(testutil::jobRecord("P", "1.000", "2.000", "3.000"));
    ws.AngleList.push_back(core::EndMarker);
    ws.IndexList.push_back("old index header");
    for (int i = 0; i < 3; ++i)
        ws.AngleList.erase(1);
    core::rebuildJobHeaders(ws, "MERA", {2024, 1, 2, 3, 4, 5});
    EXPECT_EQ(ws.AngleList[0], core::PadRight(" MERA,------,------,------,22,22,24,1,2,3,4,5,0,0,", 126));
    EXPECT_EQ(ws.IndexList[0], core::PadRight(" MERA,------,------,------,22,22,24,1,2,3,4,5,", 126));
}

TEST(JobTime, FromEpochInUtc)
{
    const core::JobTime t = core::jobTimeFromEpoch(1709629622, true); // 2024-03-05 09:07:02 UTC
    EXPECT_EQ(t.year, 2024);
    EXPECT_EQ(t.month, 3);
    EXPECT_EQ(t.day, 5);
    EXPECT_EQ(t.hour, 9);
    EXPECT_EQ(t.minute, 7);
    EXPECT_EQ(t.second, 2);
}

} // namespace
