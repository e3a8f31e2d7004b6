#include "core/LineList.h"
#include "base/Codepage.h"
#include "base/Errors.h"
#include "core/LineSink.h"

#include <gtest/gtest.h>

#include "tests/support/TempFolder.h"
#include "tests/support/ThrowMessage.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

namespace {

using Lines = std::vector<std::string>;

struct SplitCase
{
    const char* name;
    std::string bytes;
    Lines lines;
};

class SplitTest : public testing::TestWithParam<SplitCase>
{
};

TEST_P(SplitTest, Splits)
{
    EXPECT_EQ(core::LineList::fromText(GetParam().bytes).toVector(), GetParam().lines);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, SplitTest, testing::Values(
    SplitCase{"crlf", "a\r\nb\r\n", {"a", "b"}},
    SplitCase{"lf_and_cr_mixed", "a\nb\rc\r\nd", {"a", "b", "c", "d"}},
    SplitCase{"last_line_without_break", "a\r\nb", {"a", "b"}},
    SplitCase{"lf_cr_is_two_breaks", "a\n\rb", {"a", "", "b"}},
    SplitCase{"blank_lines_kept", "\r\n\r\nx\r\n", {"", "", "x"}},
    SplitCase{"empty", "", {}},
    SplitCase{"one_break", "\n", {""}},
    SplitCase{"cut_at_nul", std::string("a\r\nb\0c\r\nd", 9), {"a", "b"}},
    SplitCase{"cr_only_file", "a\rb\rc\r", {"a", "b", "c"}}
), [](const auto& row) { return std::string(row.param.name); });
// clang-format on

// The line splitter looks at many bytes at a time; it must cut where a byte-by-byte reading cuts,
// wherever the breaks fall in its steps.
TEST(ForEachLine, CutsWhereAByteByByteReadingCuts)
{
    std::mt19937 rng(7);
    const char alphabet[] = {'a', 'b', '\r', '\n', '\0'};
    for (int round = 0; round < 3000; ++round) {
        std::string text(std::uniform_int_distribution<std::size_t>(0, 70)(rng), 'a');
        for (char& c : text)
            c = alphabet[std::uniform_int_distribution<std::size_t>(0, 4)(rng)];
        Lines expected;
        std::string line;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '\r' && text[i] != '\n') {
                line += text[i];
                continue;
            }
            expected.push_back(line);
            line.clear();
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        }
        if (!line.empty())
            expected.push_back(line);
        Lines got;
        core::forEachLine(text, [&](std::string_view l) { got.emplace_back(l); });
        ASSERT_EQ(got, expected) << testing::PrintToString(text);
    }
}

// A text split in parts on several threads: wherever a part would start (on a CR, between a CR and
// its LF, on an empty line, in the last line), the lines are those of splitting it in one piece. The
// text is shifted by one byte at a time, so that the cuts fall on every place of the pattern.
TEST(LineList, TextSplitInPartsAsInOnePiece)
{
    const std::string pattern = "ab\r\n\r\rc\n\nd\n\re";
    std::string body;
    for (int k = 0; k < 20; ++k)
        body += pattern;
    const std::size_t partCounts[] = {2, 3, 7, 50};
    for (const std::size_t parts : partCounts) {
        for (std::size_t shift = 0; shift < 2 * pattern.size(); ++shift) {
            const std::string text = std::string(shift, 'x') + body;
            Lines expected;
            core::forEachLine(text, [&](std::string_view line) { expected.emplace_back(line); });
            ASSERT_EQ(core::LineList::fromText(text, parts).toVector(), expected) << parts << " parts, shift " << shift;
        }
    }
    EXPECT_EQ(core::LineList::fromText("a\r\nb", 4).toVector(), (Lines{"a", "b"}));
    EXPECT_TRUE(core::LineList::fromText("", 3).empty());
}

TEST(LineList, EditsKeepOrder)
{
    core::LineList list;
    list.push_back("b");
    list.push_back("c");
    list.insert(0, "a");
    list.replace(2, "a much longer line than before");
    list.replace(0, "A");
    list.erase(1);
    EXPECT_EQ(list.toVector(), (Lines{"A", "a much longer line than before"}));
    EXPECT_EQ(list.fileSize(), 1u + 2u + 30u + 2u);
}

// A sink that only has the line-by-line calls, so that lines written in place take the base's road.
class RecordingSink final : public core::LineSink
{
public:
    void push_back(std::string_view line) override { lines.emplace_back(line); }
    void insertFront(std::string_view line) override { lines.insert(lines.begin(), std::string(line)); }
    std::size_t size() const override { return lines.size(); }
    Lines lines;
};

std::string numbered(int i)
{
    std::string line = "L";
    line += std::to_string(i);
    return line;
}

// Lines written in place come out as pushed lines do, whatever the sink: a line begun and not added
// leaves nothing, a begun line may be shorter than its room, and the room grows past any reserve.
TEST(LineSink, LinesWrittenInPlaceComeOutInOrder)
{
    core::TextSink text;
    core::LineList list;
    core::ListSink listSink(list);
    RecordingSink recording;
    Lines expected = {"front"};
    for (core::LineSink* sink : std::initializer_list<core::LineSink*>{&text, &listSink, &recording}) {
        sink->reserve(2, 8);
        std::memcpy(sink->beginLine(5), "abc", 3);
        sink->addLine(3);
        std::memcpy(sink->beginLine(10), "dropped", 7); // never added
        const std::string longLine(3000, 'x');
        std::memcpy(sink->beginLine(longLine.size()), longLine.data(), longLine.size());
        sink->addLine(longLine.size());
        sink->push_back("pq");
        std::memcpy(sink->beginLine(1), "z", 1);
        sink->addLine(0); // an empty line
        for (int i = 0; i < 5000; ++i) {
            const std::string line = numbered(i);
            std::memcpy(sink->beginLine(line.size() + 20), line.data(), line.size());
            sink->addLine(line.size());
        }
        sink->insertFront("front");
        if (sink == &text)
            for (const std::string& line : Lines{"abc", longLine, "pq", ""})
                expected.push_back(line);
        if (sink == &text)
            for (int i = 0; i < 5000; ++i)
                expected.push_back(numbered(i));
        EXPECT_EQ(sink->size(), expected.size());
    }
    std::string crlf;
    for (const std::string& line : expected)
        crlf += line + "\r\n";
    EXPECT_EQ(text.text(), crlf);
    EXPECT_EQ(list.toVector(), expected);
    EXPECT_EQ(list.fileSize(), crlf.size());
    EXPECT_EQ(recording.lines, expected);
}

TEST(LineSink, PutTextCopiesEveryLengthExactly)
{
    std::string source;
    for (int i = 0; i < 40; ++i)
        source += static_cast<char>('A' + i);
    for (std::size_t n = 0; n <= source.size(); ++n) {
        std::string out(48, '#');
        const char* const end = core::putText(out.data() + 1, std::string_view(source).substr(0, n));
        EXPECT_EQ(end, out.data() + 1 + n);
        EXPECT_EQ(out, "#" + source.substr(0, n) + std::string(47 - n, '#')) << n;
    }
}

TEST(LoadFileLines, MissingFileNamesTheFullPath)
{
    const auto missing = std::filesystem::temp_directory_path() / "m47-no-such-dir" / "yok.gsi";
    EXPECT_THROW_MSG(core::loadFileLines(missing), core::FormatError,
                     "Cannot open file \"" + core::pathToUtf8(missing) + "\". No such file or directory.");
}

TEST(LoadFileLines, OpensUnicodeNames)
{
    const testutil::TempFolder base;
    const auto dir = base.path() / core::pathFromUtf8("\xC3\xA7izim-\xD0\x96");
    std::filesystem::create_directories(dir);
    const auto file = dir / core::pathFromUtf8("\xE6\x97\xA5.ncn");
    testutil::writeBytes(file, "P1 1 2 3\r\n");
    EXPECT_EQ(core::loadFileLines(file).toVector(), Lines{"P1 1 2 3"});
}

} // namespace

#include "core/LineReader.h"
#include "core/SourceLines.h"

#include <optional>
#include <random>
#include <tuple>

#include "tests/core/TestUtil.h"

namespace {

// A text of `alphabet`'s bytes, of a random length up to `longest`; every fourth round's has no NUL,
// so that its lines run to the end.
std::string randomText(std::mt19937& rng, int round, std::string_view alphabet, int longest)
{
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> length(0, longest);
    std::string bytes;
    const int n = length(rng);
    for (int i = 0; i < n; ++i)
        bytes += round % 4 == 0 && alphabet[pick(rng)] == '\0' ? 'a' : alphabet[pick(rng)];
    return bytes;
}

// Splitting the blocks one by one gives the lines of the whole text, whatever falls on a block
// edge (CR LF pairs, NULs, lines longer than a block); every block ends after a break or at the end.
TEST(LineReader, BlocksGiveTheLinesOfTheWholeText)
{
    testutil::TempFolder dir;
    std::mt19937 rng(1254);
    const std::string alphabet = std::string("ab\r\n", 4) + std::string(1, '\0');
    for (int round = 0; round < 400; ++round) {
        const std::string bytes = randomText(rng, round, alphabet, 40);
        const auto file = dir.write("f" + std::to_string(round), bytes);
        const Lines expected = core::LineList::fromText(bytes).toVector();
        for (std::size_t block : {1u, 2u, 3u, 7u, 64u}) {
            core::LineReader reader(file, block);
            Lines got;
            std::vector<char> buffer;
            std::string joined;
            while (const std::size_t size = reader.nextBlock(buffer)) {
                const std::string_view text(buffer.data(), size);
                core::forEachLine(text, [&](std::string_view line) { got.emplace_back(line); });
                joined += text;
            }
            ASSERT_EQ(got, expected) << testing::PrintToString(bytes) << " block " << block;
            ASSERT_EQ(joined, bytes.substr(0, bytes.find('\0'))) << " block " << block;
        }
    }
}

// A file read a block at a time gives what its loaded lines give, line by line: the line, its
// number, and the line after it, wherever the blocks end; the first lines looked for, wherever
// they lie.
TEST(FileLines, GiveWhatTheLoadedLinesGive)
{
    testutil::TempFolder dir;
    std::mt19937 rng(1254);
    const std::string alphabet = std::string("ab \r\n", 5) + std::string(1, '\0');
    const auto notBlank = [](std::string_view line) { return line.find_first_not_of(' ') != std::string_view::npos; };
    using Step = std::tuple<std::optional<std::string>, std::string, std::size_t>;
    const auto steps = [](core::SourceLines& lines) {
        std::vector<Step> out;
        std::string_view line;
        for (;;) {
            const std::optional<std::string_view> ahead = lines.following();
            if (!lines.next(line)) {
                EXPECT_FALSE(ahead);
                return out;
            }
            out.emplace_back(ahead ? std::optional<std::string>(*ahead) : std::nullopt, std::string(line),
                             lines.number());
        }
    };
    for (int round = 0; round < 300; ++round) {
        const std::string bytes = randomText(rng, round, alphabet, 60);
        const auto file = dir.write("f" + std::to_string(round), bytes);
        const core::LineList list = core::LineList::fromText(bytes);
        core::LoadedLines loaded(list);
        const std::vector<Step> expected = steps(loaded);
        for (std::size_t block : {1u, 3u, 7u, 64u}) {
            core::FileLines byBlocks(file, block);
            ASSERT_EQ(steps(byBlocks), expected) << testing::PrintToString(bytes) << " block " << block;
            for (std::size_t count : {1u, 3u, 100u}) {
                core::FileLines fresh(file, block);
                ASSERT_EQ(fresh.firstLines(count, notBlank), core::LoadedLines(list).firstLines(count, notBlank));
                ASSERT_EQ(steps(fresh), expected) << testing::PrintToString(bytes) << " block " << block;
            }
        }
    }
}

TEST(FileLines, ExpectAsManyLinesAsTheFirstBlockSuggests)
{
    testutil::TempFolder dir;
    std::string bytes;
    for (int i = 0; i < 1000; ++i)
        bytes += "P" + std::to_string(1000 + i) + ",1.000,2.000\r\n";
    const auto file = dir.write("even.txt", bytes);
    EXPECT_EQ(core::FileLines(file, 4096).expectedLines(), 1000u);
    EXPECT_EQ(core::FileLines(dir.write("empty.txt", "")).expectedLines(), 0u);
    EXPECT_THROW(core::FileLines("/nonexistent/m47/x.txt"), core::FormatError);
}

TEST(LineReader, MissingFileFailsLikeLoading)
{
    EXPECT_THROW(core::LineReader("/nonexistent/m47/x.ncn", 64), core::FormatError);
    testutil::TempFolder dir;
    EXPECT_THROW(core::LineReader(dir.path(), 64), core::FormatError);
}

} // namespace

namespace {

TEST(LoadFileLines, ReportsProgressUpToTheWholeFile)
{
    testutil::TempFolder dir;
    const std::string bytes = std::string(3u << 20, 'x') + "\r\ny";
    const auto file = dir.write("buyuk.m47", bytes);
    std::uint64_t lastDone = 0;
    std::uint64_t lastTotal = 0;
    int calls = 0;
    const core::LineList lines = core::loadFileLines(file, [&](std::uint64_t done, std::uint64_t total) {
        EXPECT_GE(done, lastDone);
        lastDone = done;
        lastTotal = total;
        ++calls;
    });
    EXPECT_EQ(lines.size(), 2u);
    EXPECT_GE(calls, 3);
    EXPECT_EQ(lastDone, bytes.size());
    EXPECT_EQ(lastTotal, bytes.size());
}

} // namespace
