/*
 * Writes list files into fresh temporary folders and compares the raw bytes and the number of
 * entries left there. core::PendingListFile takes its lines at once, core::ListFileWriter takes
 * them one by one and may get its front line last; both are finished by commit() and leave no file
 * of their own when destroyed without it. The backup helpers are checked for the names they build
 * and for the message when a copy fails.
 */
#include "core/ListFile.h"
#include "base/Codepage.h"
#include "base/Errors.h"

#include <gtest/gtest.h>

#include "tests/core/TestUtil.h"

namespace {

namespace fs = std::filesystem;

// A list file written in one step.
void writeListFile(const fs::path& path, const core::LineList& lines)
{
    core::PendingListFile(path, lines).commit();
}

TEST(ListFile, EveryLineEndsWithCrLfAndBytesStayAsTheyAre)
{
    testutil::TempFolder dir;
    const auto target = dir.path() / "a.yde";
    // The empty line still gets its own CR LF, and the byte 0x1A, an end-of-file mark to Windows
    // text streams, passes through unchanged.
    writeListFile(target, testutil::lines({"P\xFE 1", "", "\x1A"}));
    EXPECT_EQ(testutil::readBytes(target), "P\xFE 1\r\n\r\n\x1A\r\n");
    // A second write replaces the first content instead of adding to it, and no lines give zero
    // bytes, not a lone CR LF.
    writeListFile(target, testutil::lines({}));
    EXPECT_EQ(testutil::readBytes(target), "");
}

TEST(ListFile, BackupNames)
{
    // Here ".~" is added after the extension; the job names below have the extension replaced.
    EXPECT_EQ(core::backupPathOf("C:/Is/PARSEL.yde").generic_string(), "C:/Is/PARSEL.yde.~");
    EXPECT_EQ(core::jobBackupPathOf("/is/MERA.DAT", ".~DAT").generic_string(), "/is/MERA.~DAT");
    EXPECT_EQ(core::jobBackupPathOf("/is/MERA.INX", ".~INX").generic_string(), "/is/MERA.~INX");
}

TEST(ListFile, UncommittedWriteLeavesTheTargetAndNoTemporaryFile)
{
    testutil::TempFolder dir;
    const auto target = dir.write("a.ncn", "old\r\n");
    {
        core::PendingListFile pending(target, testutil::lines({"new"}));
        EXPECT_EQ(testutil::readBytes(target), "old\r\n");
    }
    EXPECT_EQ(testutil::readBytes(target), "old\r\n");
    // A default directory_iterator is the end, so the distance counts the entries: 1 is the old
    // target alone.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(ListFile, UnwritableTargetIsNamedAndNothingIsLeft)
{
    testutil::TempFolder dir;
    const auto blocker = dir.write("file", "x");
    const auto target = blocker / "a.ncn"; // a folder that is a file: refused even for root
    try {
        writeListFile(target, testutil::lines({"x"}));
        FAIL() << "no failure";
    } catch (const core::FormatError& e) {
        // rfind at position 0 tests for a prefix, so the wording after it may vary.
        EXPECT_EQ(std::string(e.what()).rfind("\"" + core::pathToUtf8(target) + "\" dosyası yazılamadı. ", 0), 0u)
            << e.what();
    }
    EXPECT_EQ(testutil::readBytes(blocker), "x");
}

TEST(ListFile, ReplacingAFolderFailsWithoutLosingIt)
{
    testutil::TempFolder dir;
    const auto target = dir.path() / "a.ncn";
    fs::create_directory(target);
    EXPECT_THROW(writeListFile(target, testutil::lines({"x"})), core::FormatError);
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(ListFile, FailedBackupNamesTheFile)
{
    testutil::TempFolder dir;
    const auto source = dir.write("a.yde", "old");
    try {
        core::backupCopy(source, dir.path() / "missing" / "a.yde.~");
        FAIL() << "no failure";
    } catch (const core::FormatError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("\"" + core::pathToUtf8(source) + "\" dosyasının yedeği alınamadı.", 0),
                  0u);
    }
    EXPECT_TRUE(core::fileExists(source));
    // A folder does not count as a file.
    EXPECT_FALSE(core::fileExists(dir.path()));
}

} // namespace

namespace {

struct FrontCase
{
    const char* name;
    // Given to the writer before the front line is known; 4 is the length of "HEAD" without its CR
    // LF.
    std::size_t reserved;
    std::string front; // empty: none
    std::string bytes;
};

class StreamedFront : public testing::TestWithParam<FrontCase>
{
};

TEST_P(StreamedFront, FrontLineLandsOnTop)
{
    testutil::TempFolder dir;
    const auto target = dir.path() / "a.DAT";
    core::ListFileWriter writer(target, GetParam().reserved);
    writer.push_back("b1");
    writer.push_back("b2");
    // insertFront is skipped for an empty front, so reserved room that stays unused must leave no
    // trace in the bytes.
    if (!GetParam().front.empty())
        writer.insertFront(GetParam().front);
    writer.commit();
    EXPECT_EQ(testutil::readBytes(target), GetParam().bytes);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, StreamedFront, testing::Values(
    FrontCase{"reserved_room_fits", 4, "HEAD", "HEAD\r\nb1\r\nb2\r\n"},
    FrontCase{"no_room_kept", 0, " 2", " 2\r\nb1\r\nb2\r\n"},
    FrontCase{"room_of_another_size", 9, " 2", " 2\r\nb1\r\nb2\r\n"},
    FrontCase{"room_never_used", 3, "", "b1\r\nb2\r\n"},
    FrontCase{"no_front", 0, "", "b1\r\nb2\r\n"}
), [](const auto& row) { return std::string(row.param.name); });
// clang-format on

TEST(StreamedList, DroppedWriterLeavesNothing)
{
    testutil::TempFolder dir;
    {
        core::ListFileWriter writer(dir.path() / "a.ncn");
        writer.push_back("x");
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 0);
}

} // namespace
