#include "cadkit/FileWrite.h"
#include "base/Codepage.h"
#include "core/LineList.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

namespace fs = std::filesystem;

std::size_t entriesIn(const fs::path& folder)
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder))
        ++count;
    return count;
}

TEST(WriteFileAtomically, ReplacesTheTargetAndLeavesNothingElse)
{
    testutil::TempFolder dir;
    const fs::path target = dir.path() / core::pathFromUtf8("çizim.dwg");
    testutil::writeBytes(target, "old bytes");
    const auto result = cadkit::writeFileAtomically(target, [](std::ostream& out) {
        out << "new bytes";
        return true;
    });
    EXPECT_TRUE(result.ok) << result.reason;
    EXPECT_EQ(testutil::readBytes(target), "new bytes");
    EXPECT_EQ(entriesIn(dir.path()), 1u);
}

struct FailureCase
{
    const char* name;
    bool throws;
    const char* reasonPart;
};

class FailedWrite : public testing::TestWithParam<FailureCase>
{
};

TEST_P(FailedWrite, KeepsTheOldFileAndSaysWhy)
{
    testutil::TempFolder dir;
    const fs::path target = dir.path() / core::pathFromUtf8("çizim.dwg");
    testutil::writeBytes(target, "old bytes");
    const bool throws = GetParam().throws;
    const auto result = cadkit::writeFileAtomically(target, [throws](std::ostream& out) {
        out << "half of the new";
        if (throws)
            throw std::length_error("çok büyük");
        return false;
    });
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.reason.find("çizim.dwg\" dosyası yazılamadı."), std::string::npos) << result.reason;
    EXPECT_NE(result.reason.find(GetParam().reasonPart), std::string::npos) << result.reason;
    EXPECT_EQ(testutil::readBytes(target), "old bytes");
    EXPECT_EQ(entriesIn(dir.path()), 1u);
}

INSTANTIATE_TEST_SUITE_P(Write, FailedWrite,
                         testing::Values(FailureCase{"writer_reports_failure", false, "yazılamadı"},
                                         FailureCase{"writer_throws", true, "çok büyük"}),
                         [](const testing::TestParamInfo<FailureCase>& row) { return std::string(row.param.name); });

TEST(WriteFileAtomically, FolderThatDoesNotExistFailsWithoutAFile)
{
    testutil::TempFolder dir;
    const fs::path target = dir / "yok" / core::pathFromUtf8("çizim.dxf");
    bool called = false;
    const auto result = cadkit::writeFileAtomically(target, [&called](std::ostream&) {
        called = true;
        return true;
    });
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(called);
    EXPECT_NE(result.reason.find("çizim.dxf"), std::string::npos) << result.reason;
    EXPECT_FALSE(fs::exists(target));
}

} // namespace
