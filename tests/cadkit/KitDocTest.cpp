#include "cadkit/CadKit.h"
#include "cadkit/KitDocument.h"
#include "cadkit/KitState.h"
#include "cadkit/VecFile.h"

#include <gtest/gtest.h>

#include "tests/core/TestUtil.h"
#include "tests/support/ThrowMessage.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

namespace {

using cadkit::Document;

// A drawing with the awkward cases: cp1254 letters, spaces, '%', '=', an empty name, numbers whose
// shortest text differs from their fixed forms, a second style.
void fillAwkward(Document& doc)
{
    doc.setPointMode(cadkit::PointModeStyled);
    cadkit::PointStyle pnt;
    pnt.name = "Pnt";
    pnt.markerSize = 1.0;
    pnt.fontFile = "Cad__32.vcf";
    pnt.textHeight = 0.5;
    pnt.textGap = 1.0;
    pnt.drawMode = cadkit::DrawModeMarkAndName;
    doc.addStyle(pnt);
    doc.setCurrentStyle("Pnt");
    const double values[] = {
        0.1, 4500123.4567, -0.0, 1e300, -2.2250738585072014e-308, std::numeric_limits<double>::denorm_min(), 1.0 / 3.0};
    int n = 0;
    for (const double v : values) {
        const std::size_t i = doc.addPoint(v, -v * 3, v / 7);
        doc.setPointText(i, n++ % 2 ? "\xFE\xF0\xFD\xDD\xC7 a%b =c" : "");
    }
    doc.setPointText(1, "A1");
    doc.addLine({0.1, 0.2, 0.3, 1e-9, 123456789.125, -7});
    doc.addLine({-1, -2, -3, 4, 5, 6});
}

TEST(VecFile, RoundTripKeepsEveryStylePointTextAndLineExactly)
{
    Document doc;
    fillAwkward(doc);
    std::stringstream stream;
    cadkit::writeVec(doc, stream);

    Document back;
    cadkit::readVec(stream, back);
    ASSERT_EQ(back.points().size(), doc.points().size());
    for (std::size_t i = 0; i < doc.points().size(); ++i) {
        const auto& a = doc.points()[i];
        const auto& b = back.points()[i];
        EXPECT_EQ(std::memcmp(&a.x, &b.x, sizeof(double) * 3), 0) << "point " << i;
        EXPECT_EQ(back.pointText(i), doc.pointText(i)) << "point " << i;
        EXPECT_EQ(back.styleOf(b).name, "Pnt");
    }
    ASSERT_EQ(back.lines().size(), 2u);
    EXPECT_EQ(back.lines()[0].y2, 123456789.125);
    EXPECT_EQ(back.lines()[0].x2, 1e-9);
    ASSERT_EQ(back.styles().size(), doc.styles().size());
    EXPECT_EQ(back.currentStyle().name, "Pnt");
    EXPECT_EQ(back.currentStyle().fontFile, "Cad__32.vcf");
    EXPECT_EQ(back.currentStyle().drawMode, cadkit::DrawModeMarkAndName);
    EXPECT_EQ(back.pointMode(), cadkit::PointModeStyled);

    std::stringstream again;
    cadkit::writeVec(back, again);
    EXPECT_EQ(again.str(), stream.str());
}

TEST(VecFile, ShapeOfTheText)
{
    Document doc;
    doc.setPointText(doc.addPoint(450.5, 812.25, 0), "N 1%");
    doc.addLine({1, 2, 3, 4, 5, 6});
    std::stringstream stream;
    cadkit::writeVec(doc, stream);
    EXPECT_EQ(stream.str(),
              "M47VEC 1\nencoding cp1254\npointmode 0\nstyles 1\nstyle =Standard 0 1 = 0.5 1 0\ncurrent 0\n"
              "points 1\n450.5 812.25 0 0 =N%201%25\nlines 1\n1 2 3 4 5 6\nend\n");
}

struct BadVec
{
    const char* name;
    const char* text;
    const char* message;
};

class VecFileRejects : public ::testing::TestWithParam<BadVec>
{
};

TEST_P(VecFileRejects, NamingTheLine)
{
    std::stringstream stream(GetParam().text);
    Document doc;
    EXPECT_THROW_MSG(cadkit::readVec(stream, doc), cadkit::VecFormatError, GetParam().message);
}

constexpr const char* kHead = "M47VEC 1\nencoding cp1254\npointmode 0\nstyles 1\nstyle =S 0 1 = 0.5 1 0\ncurrent 0\n";

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, VecFileRejects, ::testing::Values(
    BadVec{"not_vec", "hello\n", "vec satır 1: 'M47VEC' bekleniyordu"},
    BadVec{"newer_version", "M47VEC 2\n", "vec satır 1: desteklenmeyen sürüm"},
    BadVec{"truncated", "M47VEC 1\nencoding cp1254\npointmode 0\nstyles 1\n", "vec satır 5: dosya erken bitti"},
    BadVec{"bad_number", "M47VEC 1\nencoding cp1254\npointmode 0\nstyles 1\nstyle =S 0 1,5 = 0.5 1 0\n",
           "vec satır 5: sayı değil: 1,5"},
    BadVec{"bad_escape", "M47VEC 1\nencoding cp1254\npointmode 0\nstyles 1\nstyle =S%2 0 1 = 0.5 1 0\n",
           "vec satır 5: bozuk kaçış dizisi"},
    BadVec{"style_out_of_range", "M47VEC 1\nencoding cp1254\npointmode 0\nstyles 1\nstyle =S 0 1 = 0.5 1 0\n"
           "current 0\npoints 1\n1 2 3 1 =A\n", "vec satır 8: geçersiz stil numarası"},
    BadVec{"missing_end", "M47VEC 1\nencoding cp1254\npointmode 0\nstyles 1\nstyle =S 0 1 = 0.5 1 0\n"
           "current 0\npoints 0\nlines 0\n", "vec satır 9: dosya erken bitti"}),
    [](const auto& row) { return std::string(row.param.name); });
// clang-format on

TEST(VecFile, CrLfLinesRead)
{
    std::string text = std::string(kHead) + "points 1\n1 2 3 0 =A\nlines 0\nend\n";
    std::string crlf;
    for (const char c : text)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    std::stringstream stream(crlf);
    Document doc;
    cadkit::readVec(stream, doc);
    EXPECT_EQ(doc.pointText(0), "A");
}

TEST(CadFileSaveAs, WritesVecAtomicallyAndReportsProgress)
{
    testutil::TempFolder dir;
    cadkit::CadDocHandle doc = cadkit::CadCreate();
    fillAwkward(*doc);
    std::vector<std::pair<int, int>> progress;
    cadkit::CadOnEventLoadSave([&](int stage, int percent) { progress.emplace_back(stage, percent); });

    const auto path = dir.path() / "doc.vec";
    EXPECT_EQ(cadkit::CadFileSaveAs(doc, nullptr, path), 1);
    std::stringstream expected;
    cadkit::writeVec(*doc, expected);
    EXPECT_EQ(testutil::readBytes(path), expected.str());
    ASSERT_GE(progress.size(), 2u);
    EXPECT_EQ(progress.front(), std::make_pair(0, 0));
    EXPECT_EQ(progress.back(), std::make_pair(2, 100));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "a temporary file stayed";

    // Into a missing folder: 0, a reason, and nothing written.
    EXPECT_EQ(cadkit::CadFileSaveAs(doc, nullptr, dir.path() / "none" / "doc.vec"), 0);
    EXPECT_FALSE(cadkit::CadLastError().empty());
    // Not a format the kit writes.
    EXPECT_EQ(cadkit::CadFileSaveAs(doc, nullptr, dir.path() / "doc.xyz"), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "doc.xyz"));

    cadkit::CadOnEventLoadSave({});
    cadkit::CadDelete(doc);
}

TEST(CadOperations, StylesPointsPurge)
{
    cadkit::CadDocHandle doc = cadkit::CadCreate();
    cadkit::CadPutPointMode(doc, cadkit::PointModeStyled);
    cadkit::CadAddPntStyle(doc, "Pnt", 0, 1.0, "Cad__32.vcf", 0.5, 1.0);
    cadkit::CadPntStylePutDrawMode(cadkit::CadGetPntStyleByName(doc, "Pnt"), 3);
    cadkit::CadSetCurPntStyleByName(doc, "Pnt");
    EXPECT_EQ(cadkit::CadGetPntStyleByName(doc, "Yok"), nullptr);
    EXPECT_EQ(doc->currentStyle().drawMode, 3);

    int changes = 0;
    doc->addObserver([&] { ++changes; });
    const cadkit::CadPointHandle p = cadkit::CadAddPoint(doc, 1, 2, 3);
    cadkit::CadPointPutText(p, "UZUN_AD");
    cadkit::CadPointPutText(p, "K");
    cadkit::CadAddLine(doc, 0, 0, 0, 1, 2, 3);
    cadkit::CadUpdate(doc);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(doc->pointText(0), "K");
    EXPECT_EQ(doc->styleOf(doc->points()[0]).name, "Pnt");

    cadkit::CadPurge(doc, cadkit::PurgeContent);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(doc->pointCount(), 0u);
    EXPECT_EQ(doc->lineCount(), 0u);
    EXPECT_NE(cadkit::CadGetPntStyleByName(doc, "Pnt"), nullptr) << "styles survive a purge";

    bool gone = false;
    doc->addObserver({}, [&] { gone = true; });
    cadkit::CadDelete(doc);
    EXPECT_TRUE(gone);
}

} // namespace
