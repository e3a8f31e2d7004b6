// The program's own temporary folder: made for the user alone, reused only when it is the user's
// own real folder; anything else planted under its name is left alone.

#include "cadview/PrivateTemp.h"
#include "base/Codepage.h"
#include "base/Errors.h"
#include "core/LineList.h"

#include <gtest/gtest.h>

#include "tests/core/TestUtil.h"
#include "tests/support/Skip.h"

#include <fstream>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

#ifndef _WIN32

struct Planted
{
    const char* name;
    // Puts something under the folder's name; gives false when the machine cannot.
    bool (*plant)(const fs::path& name, const fs::path& elsewhere);
    bool reused; // the name itself is the folder afterwards
};

mode_t modeOf(const fs::path& path)
{
    struct stat st
    {
    };
    lstat(path.c_str(), &st);
    return st.st_mode & 07777;
}

class PrivateTemp : public testing::TestWithParam<Planted>
{
};

TEST_P(PrivateTemp, FolderForTheUserAlone)
{
    testutil::TempFolder base;
    const fs::path name = base.path() / ("m47format-" + std::to_string(geteuid()));
    const fs::path elsewhere = base.path() / "elsewhere";
    fs::create_directory(elsewhere);
    if (!GetParam().plant(name, elsewhere))
        M47_SKIP("cannot plant this here");
    cadview::PrivateTempFolder temp(base.path());

    std::string error;
    const fs::path folder = temp.get(error);

    ASSERT_FALSE(folder.empty()) << error;
    EXPECT_EQ(folder == name, GetParam().reused);
    EXPECT_EQ(folder.parent_path(), base.path());
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(folder)));
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_TRUE(fs::is_empty(elsewhere));
    // The same folder for the rest of the run.
    EXPECT_EQ(temp.get(error), folder);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, PrivateTemp, testing::Values(
    Planted{"nothing_there_yet", [](const fs::path&, const fs::path&) { return true; }, true},
    Planted{"own_folder_open_to_others_is_narrowed",
            [](const fs::path& n, const fs::path&) { return mkdir(n.c_str(), 0777) == 0 && chmod(n.c_str(), 0777) == 0; },
            true},
    Planted{"link_to_another_folder_is_not_followed",
            [](const fs::path& n, const fs::path& e) { return symlink(e.c_str(), n.c_str()) == 0; }, false},
    Planted{"file_under_the_name",
            [](const fs::path& n, const fs::path&) { return static_cast<bool>(std::ofstream(n) << "x"); }, false},
    Planted{"folder_of_another_user",
            [](const fs::path& n, const fs::path&) { return mkdir(n.c_str(), 0700) == 0 && chown(n.c_str(), 65534, 65534) == 0; },
            false}
), [](const auto& row) { return std::string(row.param.name); });
// clang-format on

#else

// Windows: the folder is made in the user's temporary folder and kept for the run; a file planted
// under its name is reported, never written into or removed.
TEST(PrivateTemp, FolderIsMadeOnceAndKeptForTheRun)
{
    testutil::TempFolder base;
    cadview::PrivateTempFolder temp(base.path());
    std::string error;
    const fs::path folder = temp.get(error);
    ASSERT_EQ(folder, base.path() / "M47Format") << error;
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(temp.get(error), folder);
}

TEST(PrivateTemp, FileUnderTheNameIsReported)
{
    testutil::TempFolder base;
    const fs::path planted = base.write("M47Format", "x");
    cadview::PrivateTempFolder temp(base.path());
    std::string error;
    EXPECT_TRUE(temp.get(error).empty());
    EXPECT_EQ(error, core::pathToUtf8(planted) + ": " + std::string(core::msg::NotAFolder));
    EXPECT_EQ(testutil::readBytes(planted), "x");
}

#endif

TEST(PrivateTempFailure, MissingSystemFolderIsReported)
{
    testutil::TempFolder base;
    cadview::PrivateTempFolder temp(base.path() / "yok");
    std::string error;
    EXPECT_TRUE(temp.get(error).empty());
    EXPECT_NE(error.find("yok"), std::string::npos) << error;
    EXPECT_NE(error.find(core::msg::NotFound), std::string::npos) << error;
}

} // namespace
