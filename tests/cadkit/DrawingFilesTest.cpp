// The drawing file writers checked by independent readers: LibreDWG and libdxfrw (the reader LibreCAD
// uses) read the DWG files, ezdxf reads and audits the DXF files; every entity must come back with
// its exact coordinates, layer and text.
#include "base/Codepage.h"
#include "cadkit/DwgWriter.h"
#include "cadkit/DxfWriter.h"
#include "cadkit/VectorDrawing.h"
#include "tests/support/Skip.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#ifdef _WIN32
#define popen _popen
#define pclose _pclose
#endif

namespace {

namespace fs = std::filesystem;
using cadkit::VectorDrawing;

// clang-format off
VectorDrawing turkishDrawing()
{
    VectorDrawing d;
    d.height = 0.75;
    d.gap = 0.3;
    d.points = {
        {4500123.456, 4412345.789, 1234.567, "\xFE\xF0\xFD\xDD\xC7"},    // şğıİÇ
        {-12345.678, -0.001, -0.0, "K\xD6\xDC\xDE-1"},                 // KÖÜŞ-1
        {0.0, 0.0, 0.0, ""},
        {1e-9, 123456789.125, 0.0, "P 12"},
    };
    d.lines = {
        {4500123.456, 4412345.789, 1234.567, -12345.678, -0.001, -0.0},
        {4500123.456, 4412345.789, 0.0, 4500200.0, 4412345.789, 0.0},
        {1.5, 2.5, 0.0, 1.5, 2.5, 0.0},
    };
    return d;
}
// clang-format on

VectorDrawing emptyDrawing()
{
    return {};
}

// More entities than 16-bit handles can number, so the object map takes many pages.
VectorDrawing largeDrawing()
{
    VectorDrawing d;
    d.height = 0.5;
    d.gap = 0.25;
    for (int i = 0; i < 24000; ++i) {
        const double x = 4500000.0 + i * 0.125;
        const double y = -4400000.0 - i * 1.001;
        std::string name = (i % 1000 == 0) ? "\xDE"
                                             "EH\xDD"
                                             "R" + std::to_string(i)
                                           : "N" + std::to_string(i);
        d.points.push_back({x, y, i * 0.01, name});
    }
    for (int i = 0; i < 20000; ++i) {
        const auto& a = d.points[static_cast<std::size_t>(i / 100 * 100)];
        const auto& b = d.points[static_cast<std::size_t>(i)];
        d.lines.push_back({a.x, a.y, a.z, b.x, b.y, b.z});
    }
    return d;
}

std::string bits(double value)
{
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(value)));
    return text;
}

// How a reader hands back the names: decoded as code page 1254, or (libdxfrw, which ignores the
// code page of an R2000 DWG) as Latin-1.
enum class NameForm { Cp1254, Latin1 };

std::string latin1ToUtf8(const std::string& bytes)
{
    std::string out;
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The listing every reader script prints after its first line.
std::vector<std::string> expectedListing(const VectorDrawing& d, NameForm form)
{
    std::vector<std::string> lines;
    for (const auto& p : d.points) {
        lines.push_back("POINT NOKTA " + bits(p.x) + " " + bits(p.y) + " " + bits(p.z));
        if (!p.text.empty()) {
            const std::string name = form == NameForm::Cp1254 ? core::cp1254ToUtf8(p.text) : latin1ToUtf8(p.text);
            lines.push_back("TEXT NOKTA_ADI " + bits(p.x + d.gap) + " " + bits(p.y + d.gap) + " " + bits(p.z) + " "
                            + bits(d.height) + " " + name);
        }
    }
    for (const auto& l : d.lines)
        lines.push_back("LINE ISIN " + bits(l.x1) + " " + bits(l.y1) + " " + bits(l.z1) + " " + bits(l.x2) + " "
                        + bits(l.y2) + " " + bits(l.z2));
    return lines;
}

struct CommandResult
{
    int status = -1;
    std::vector<std::string> lines;
};

CommandResult run(const std::string& command)
{
    CommandResult result;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return result;
    std::string text;
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, got);
    result.status = pclose(pipe);
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.lines.push_back(line);
    return result;
}

std::string quoted(const fs::path& path)
{
    return "\"" + path.string() + "\"";
}

fs::path readersFolder()
{
    const char* folder = std::getenv("M47_DRAWING_READERS");
    return folder ? fs::path(folder) : fs::path(M47_DRAWING_READERS);
}

// Why the reader cannot run here, or empty when it can.
std::string missingNode(const std::string& package)
{
    if (run("node --version").status != 0)
        return "Node.js is not installed";
    if (!fs::exists(readersFolder() / "node_modules" / "@mlightcad" / package))
        return package + " is not installed in " + readersFolder().string() + " (tools/install-drawing-readers.sh)";
    return {};
}

std::string pythonWithEzdxf()
{
    for (const char* python : {"/usr/bin/python3", "python3"})
        if (run(std::string(python) + " -c \"import ezdxf\"").status == 0)
            return python;
    return {};
}

struct Reader
{
    const char* name;
    bool dwg;
    const char* firstLine; // what the reader says of a file it read without a fault
    NameForm names;
};

const Reader kReaders[] = {
    {"LibreDWG", true, "error 0", NameForm::Cp1254},
    {"libdxfrw", true, "ok true", NameForm::Latin1},
    {"ezdxf", false, "audit 0 0", NameForm::Cp1254},
};

struct Fixture
{
    const char* name;
    VectorDrawing (*make)();
};

const Fixture kFixtures[] = {
    {"turkish_names_and_far_coordinates", turkishDrawing},
    {"empty", emptyDrawing},
    {"more_than_65536_handles", largeDrawing},
};

// Returns the command that lists `file` with `reader`, or sets `skip` to why it cannot run.
std::string readerCommand(const Reader& reader, const fs::path& file, std::string& skip)
{
    const fs::path scripts(M47_READER_SCRIPTS);
    if (std::string(reader.name) == "ezdxf") {
        const std::string python = pythonWithEzdxf();
        if (python.empty())
            skip = "python3 with ezdxf (Debian python3-ezdxf) is not installed";
        return python + " " + quoted(scripts / "ezdxf-list.py") + " " + quoted(file);
    }
    const bool libredwg = std::string(reader.name) == "LibreDWG";
    skip = missingNode(libredwg ? "libredwg-web" : "libdxfrw-web");
    return "node " + quoted(scripts / (libredwg ? "libredwg-list.mjs" : "libdxfrw-list.mjs")) + " "
           + quoted(readersFolder()) + " " + quoted(file);
}

class IndependentReader : public testing::TestWithParam<std::tuple<Fixture, Reader>>
{
};

TEST_P(IndependentReader, ReadsEveryEntityBackExactly)
{
    const auto& [fixture, reader] = GetParam();
    testutil::TempFolder dir;
    const fs::path file = dir / (reader.dwg ? "drawing.dwg" : "drawing.dxf");
    std::string skip;
    const std::string command = readerCommand(reader, file, skip);
    if (!skip.empty())
        M47_SKIP(skip);

    const VectorDrawing drawing = fixture.make();
    const auto written = reader.dwg ? cadkit::writeDwgFile(drawing, file) : cadkit::writeDxfFile(drawing, file);
    ASSERT_TRUE(written.ok) << written.reason;

    const CommandResult got = run(command);
    ASSERT_EQ(got.status, 0) << command;
    ASSERT_FALSE(got.lines.empty());
    EXPECT_EQ(got.lines.front(), reader.firstLine);
    const std::vector<std::string> listed(got.lines.begin() + 1, got.lines.end());
    const std::vector<std::string> expected = expectedListing(drawing, reader.names);
    ASSERT_EQ(listed.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(listed[i], expected[i]) << "entity " << i;
}

INSTANTIATE_TEST_SUITE_P(Drawing, IndependentReader,
                         testing::Combine(testing::ValuesIn(kFixtures), testing::ValuesIn(kReaders)),
                         [](const testing::TestParamInfo<std::tuple<Fixture, Reader>>& row) {
                             return std::string(std::get<1>(row.param).name) + "_" + std::get<0>(row.param).name;
                         });

struct Format
{
    const char* name;
    bool (*write)(const cadkit::DrawingSource&, std::ostream&, const cadkit::WriteProgress&);
};

class WriterProgress : public testing::TestWithParam<Format>
{
};

TEST_P(WriterProgress, StartsWritesAndEndsInOrder)
{
    VectorDrawing drawing = largeDrawing();
    std::vector<std::pair<int, int>> calls;
    std::stringstream out;
    ASSERT_TRUE(
        GetParam().write(drawing, out, [&calls](int stage, int percent) { calls.emplace_back(stage, percent); }));
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.front(), std::make_pair(0, 0));
    EXPECT_EQ(calls.back(), std::make_pair(2, 100));
    int last = 0;
    for (std::size_t i = 1; i + 1 < calls.size(); ++i) {
        EXPECT_EQ(calls[i].first, 1);
        EXPECT_GE(calls[i].second, last);
        last = calls[i].second;
    }
    EXPECT_EQ(last, 100);
    EXPECT_GT(calls.size(), 50u); // a step for each percent
}

INSTANTIATE_TEST_SUITE_P(Drawing, WriterProgress,
                         testing::Values(Format{"dwg", cadkit::writeDwg}, Format{"dxf", cadkit::writeDxf}),
                         [](const testing::TestParamInfo<Format>& row) { return std::string(row.param.name); });

TEST(DwgWriter, DeclaresRelease2000AndTheTurkishCodePage)
{
    std::stringstream out;
    ASSERT_TRUE(cadkit::writeDwg(turkishDrawing(), out));
    const std::string bytes = out.str();
    ASSERT_GT(bytes.size(), 0x20u);
    EXPECT_EQ(bytes.substr(0, 6), "AC1015");
    EXPECT_EQ(static_cast<unsigned char>(bytes[0x13]) | (static_cast<unsigned char>(bytes[0x14]) << 8), 33);
}

TEST(DxfWriter, DeclaresRelease2000AndTheTurkishCodePage)
{
    std::stringstream out;
    ASSERT_TRUE(cadkit::writeDxf(turkishDrawing(), out));
    const std::string text = out.str();
    EXPECT_NE(text.find("$ACADVER\n  1\nAC1015\n"), std::string::npos);
    EXPECT_NE(text.find("$DWGCODEPAGE\n  3\nANSI_1254\n"), std::string::npos);
    EXPECT_NE(text.find("\n  1\n\xFE\xF0\xFD\xDD\xC7\n"), std::string::npos); // the name's own bytes
}

} // namespace
