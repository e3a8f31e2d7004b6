// m47conv --drawing against faults on real files: a full disk, signals sent to a real m47conv while
// it writes the drawing, an input replaced while it is read, values beyond a double. Every case
// checks the files of the folder afterwards, byte for byte.

#include "base/Codepage.h"
#include "cli/Convert.h"
#include "core/FileKinds.h"
#include "core/LineList.h"

#include <gtest/gtest.h>

#include "tests/cli/CliRun.h"
#include "tests/support/Skip.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <map>
#include <thread>

#ifdef __linux__
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/cli/Processes.h"

namespace {

namespace fs = std::filesystem;
using testutil::Cli;
using testutil::ncnLines;
using testutil::runCli;
using testutil::Snapshot;
using testutil::snapshotOf;

// Points whose coordinates differ in every digit, so that the archive cannot squeeze them much.
std::string scatteredLines(int count)
{
    std::string text;
    unsigned state = 12345;
    const auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % 1000000u;
    };
    for (int i = 1; i <= count; ++i)
        text += "N" + std::to_string(next()) + " " + std::to_string(next()) + "." + std::to_string(next() % 1000) + " "
                + std::to_string(next()) + "." + std::to_string(next() % 1000) + " " + std::to_string(next() % 1000)
                + "." + std::to_string(next() % 1000) + "\r\n";
    return text;
}

class CliDrawingFault : public testutil::CliFixture
{
};

// A disk that fills while the drawing is written: the run fails in Turkish, and the old drawing, its
// older backup and the old lists stay as they were, with nothing else beside them.
class FullDiskDrawing : public CliDrawingFault, public testing::WithParamInterface<const char*>
{
};

TEST_P(FullDiskDrawing, KeepsEveryFileAndSaysTheDiskIsFull)
{
    const std::string kind = GetParam();
    const auto input = dir.write("S.ncn", scatteredLines(20000));
    // The sizes of the outputs, from a run with room enough: the disk takes the lists and half of
    // the drawing, which is written after them.
    std::uintmax_t lists = 0, largestList = 0, drawing = 0;
    {
        testutil::TempFolder scratch;
        ASSERT_EQ(runCli({"--drawing", kind, "-o", core::pathToUtf8(scratch.path()), core::pathToUtf8(input)}).status,
                  0);
        for (const auto& entry : fs::directory_iterator(scratch.path())) {
            const std::uintmax_t size = entry.file_size();
            if (entry.path().extension() == "." + kind) {
                drawing = size;
            } else {
                lists += size;
                largestList = std::max(largestList, size);
            }
        }
    }
    const fs::path out = dir.path() / "out";
    testutil::SmallDisk disk(out, static_cast<std::size_t>(lists + drawing / 2 + 64 * 1024), largestList + drawing / 2);
    if (!disk.works())
        M47_SKIP("neither a tmpfs nor a file size limit here");
    std::ofstream(out / ("S." + kind), std::ios::binary) << "old drawing";
    std::ofstream(out / ("S." + kind + ".~"), std::ios::binary) << "older drawing";
    std::ofstream(out / "S.DAT", std::ios::binary) << "old dat";
    const Snapshot before = snapshotOf(out);

    const Cli r = runCli({"--drawing", kind, "-o", core::pathToUtf8(out), core::pathToUtf8(input)});

    EXPECT_EQ(r.status, 1);
    const std::string reason = disk.mounted() ? "Diskte yer kalmadı" : "Dosya izin verilen boyutu aşıyor";
    EXPECT_NE(r.err.find("S." + kind + "\" dosyası yazılamadı. " + reason), std::string::npos) << r.err;
    EXPECT_EQ(snapshotOf(out), before);
}

INSTANTIATE_TEST_SUITE_P(Kinds, FullDiskDrawing, testing::Values("dwg", "dxf", "cad"));

// Signals sent to a real m47conv while it writes a big drawing.
struct SignalCase
{
    const char* name;
    int signal;
    const char* kind;
};

class DrawingSignals : public CliDrawingFault, public testing::WithParamInterface<SignalCase>
{
protected:
    // Starts m47conv --drawing KIND on `input` and sends `sig` once the drawing's bytes are being
    // written (a temporary file of the drawing that is not empty); gives the wait status, or -1 when
    // it ended before.
    int interrupt(const fs::path& input, const std::string& kind, int sig)
    {
        const std::string drawingTemp = "S." + kind + ".~tmp";
        return testutil::signalWhileWriting(
            {"--drawing", kind, core::pathToUtf8(input)}, dir.path(), sig, [&](const fs::directory_entry& entry) {
                std::error_code ec;
                return entry.path().filename().string().rfind(drawingTemp, 0) == 0 && entry.file_size(ec) > 0;
            });
    }
};

TEST_P(DrawingSignals, LeaveNoTemporaryFileForEver)
{
    const SignalCase& row = GetParam();
    const auto input = dir.write("S.ncn", ncnLines(150000));
    dir.write(std::string("S.") + row.kind, "old drawing");
    dir.write(std::string("S.") + row.kind + ".~", "older drawing");
    const Snapshot before = snapshotOf(dir.path());

    const int status = interrupt(input, row.kind, row.signal);
    if (status == -1)
        M47_SKIP("m47conv ended before the signal came");

    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), row.signal);
    if (row.signal != SIGKILL) {
        EXPECT_EQ(snapshotOf(dir.path()), before);
        return;
    }
    // Nothing could clean up; the next run finds what was left and removes it.
    const Cli r = runCli({"--drawing", row.kind, core::pathToUtf8(input)});
    EXPECT_EQ(r.status, 0) << r.err;
    const Snapshot after = snapshotOf(dir.path());
    EXPECT_EQ(after.at(std::string("S.") + row.kind + ".~"), "old drawing");
    for (const auto& [name, bytes] : after)
        EXPECT_EQ(name.find(".~tmp"), std::string::npos) << name;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, DrawingSignals, testing::Values(
    SignalCase{"sigterm_cad", SIGTERM, "cad"},
    SignalCase{"sigint_cad", SIGINT, "cad"},
    SignalCase{"sigkill_dwg_then_next_run", SIGKILL, "dwg"},
    SignalCase{"sigkill_dxf_then_next_run", SIGKILL, "dxf"}
), [](const auto& row) { return std::string(row.param.name); });
// clang-format on

// The input is replaced by another file as soon as m47conv has opened it: the lists and the drawing
// both describe the version it opened, the one reading of the input.
TEST_F(CliDrawingFault, ListsAndDrawingComeFromOneReading)
{
    const auto input = dir.write("S.ncn", ncnLines(100000, "ESKI"));
    const auto other = dir.write("other.tmp", ncnLines(3, "YENI"));
    const int watch = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, input.c_str(), IN_OPEN | IN_CLOSE_NOWRITE), 0);
    // When a kind looks at the first bytes, m47conv opens the input to recognise it twice before it
    // reads it: when it checks the outputs of the run and when it converts it. The reading is the
    // opening after those. (A close between two openings keeps them two events.)
    int opens = 1;
    for (const core::InputKind& k : core::inputKinds())
        opens = k.headBytes > 0 ? 3 : opens;

    const pid_t child = testutil::startQuietly({"--drawing", "dxf", core::pathToUtf8(input)});
    // The reading's opening of the input by m47conv: from now on its name holds another file.
    alignas(inotify_event) char events[4096];
    while (opens > 0) {
        const ssize_t got = read(watch, events, sizeof events);
        ASSERT_GT(got, 0);
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            opens -= (event->mask & IN_OPEN) != 0 ? 1 : 0;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    fs::rename(other, input);
    close(watch);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    const std::string ncn = testutil::readBytes(dir.path() / "S.ncn");
    EXPECT_EQ(ncn, ncnLines(3, "YENI")); // the name now holds the other file; the input was not written
    const std::string dat = testutil::readBytes(dir.path() / "S.DAT");
    const std::string dxf = testutil::readBytes(dir.path() / "S.dxf");
    EXPECT_NE(dat.find("ESKI100000"), std::string::npos);
    EXPECT_NE(dxf.find("ESKI100000"), std::string::npos);
    EXPECT_EQ(dxf.find("YENI"), std::string::npos);
}

// A coordinate beyond a double is refused for the drawing with the file, the line and the value;
// nothing is written. Without a drawing the same file converts as before.
TEST_F(CliDrawingFault, ValuesBeyondADoubleAreRefusedForTheDrawing)
{
    const std::string text = "P1 450.5 812.25 3 0 A\r\nP2 1e4000 812.25 3 0 A\r\nP3 451 813 4 0 A\r\n";
    for (const char* kind : {"dxf", "dwg", "cad"}) {
        testutil::TempFolder folder;
        const auto input = folder.write("S.ncn", text);
        const Snapshot before = snapshotOf(folder.path());
        const fs::path out = folder.path() / "out";
        fs::create_directory(out);

        const Cli r = runCli({"--drawing", kind, "-o", core::pathToUtf8(out), core::pathToUtf8(input)});

        EXPECT_EQ(r.status, 1) << kind;
        EXPECT_NE(r.err.find("S.ncn\" dosyasının 2. satırındaki \"1e4000\""), std::string::npos) << r.err;
        EXPECT_TRUE(fs::is_empty(out)) << kind;
        fs::remove(out);
        EXPECT_EQ(snapshotOf(folder.path()), before);
    }
    testutil::TempFolder folder;
    const auto input = folder.write("S.ncn", text);
    const fs::path out = folder.path() / "out";
    fs::create_directory(out);
    const Cli lists = runCli({"-o", core::pathToUtf8(out), core::pathToUtf8(input)});
    EXPECT_EQ(lists.status, 0) << lists.err;
    EXPECT_NE(testutil::readBytes(out / "S.ncn").find("P2 "), std::string::npos);
}

} // namespace

#endif
