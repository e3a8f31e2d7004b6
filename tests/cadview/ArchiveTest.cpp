// The .cad archive: exactly one entry "doc.vec" holding the drawing's bytes, read back with libzip;
// failures leave no archive behind.

#include "cadview/CadArchive.h"

#include <gtest/gtest.h>

#include "tests/core/TestUtil.h"
#include "tests/support/ZipRead.h"

#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;

// Bytes that text handling would change: cp1254 letters, CR LF, a NUL, a long run for deflate.
std::string awkwardBytes()
{
    std::string bytes = "M47VEC 1\r\n\xFE\xF0\xFD\xDD\xC7\xF6\xFC =%00\n";
    bytes += std::string(1, '\0');
    bytes += std::string(100000, 'x');
    return bytes;
}

using Entries = std::map<std::string, std::string>;

TEST(CadArchive, FromAFileHoldsOnlyDocVecWithItsBytes)
{
    testutil::TempFolder dir;
    const std::string bytes = awkwardBytes();
    const fs::path vec = dir.write("çizim.vec", bytes);
    const fs::path zip = dir.path() / "tmp.zip";
    double lastProgress = -1;

    EXPECT_EQ(cadview::zipVecFile(vec, zip, [&](double done) { lastProgress = done; }), "");

    EXPECT_EQ(ziptest::entries(zip), (Entries{{"doc.vec", bytes}}));
    EXPECT_EQ(lastProgress, 1.0);
}

TEST(CadArchive, FromMemoryReplacesAnOlderArchive)
{
    testutil::TempFolder dir;
    const fs::path zip = dir.write("plan.cad", "not a zip at all");
    const std::string bytes = awkwardBytes();

    EXPECT_EQ(cadview::zipVecBytes(bytes, zip), "");

    EXPECT_EQ(ziptest::entries(zip), (Entries{{"doc.vec", bytes}}));
    EXPECT_EQ(cadview::zipVecBytes("", zip), "");
    EXPECT_EQ(ziptest::entries(zip), (Entries{{"doc.vec", ""}}));
}

TEST(CadArchive, FailuresSayWhyAndLeaveNoArchive)
{
    testutil::TempFolder dir;
    const fs::path vec = dir.write("doc.vec", "M47VEC 1\n");

    const std::string missingVec = cadview::zipVecFile(dir.path() / "yok.vec", dir.path() / "a.zip");
    EXPECT_EQ(missingVec.rfind("çizim dosyası okunamadı (", 0), 0u) << missingVec;
    EXPECT_FALSE(fs::exists(dir.path() / "a.zip"));

    const std::string noFolder = cadview::zipVecFile(vec, dir.path() / "yok" / "a.zip");
    EXPECT_FALSE(noFolder.empty());
    EXPECT_FALSE(fs::exists(dir.path() / "yok"));

    // A folder stands where the archive should go.
    fs::create_directories(dir.path() / "klasor.zip" / "icinde");
    const std::string folder = cadview::zipVecBytes("x", dir.path() / "klasor.zip");
    EXPECT_FALSE(folder.empty());
    EXPECT_TRUE(fs::is_directory(dir.path() / "klasor.zip" / "icinde"));
}

} // namespace
