// m47conv against faults on real files: a target that cannot be replaced part-way through an input,
// a full disk, links at backup names, inputs and outputs of one run that collide, signals sent to a
// real m47conv process. Every case checks every file of the folder afterwards, byte for byte.

#include "base/Codepage.h"
#include "base/Errors.h"
#include "base/TempFiles.h"
#include "cli/Convert.h"
#include "core/LineList.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <map>
#include <sstream>
#include <thread>

#include "tests/cli/CliRun.h"
#include "tests/support/ImmutableFlag.h"
#include "tests/support/Skip.h"

#ifdef __linux__
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/cli/Processes.h"

namespace {

namespace fs = std::filesystem;

// Files and folders that refuse every change while the object lives.
class Immutable
{
public:
    void add(const fs::path& path)
    {
        if (testutil::setImmutableFlag(path, true))
            m_paths.push_back(path);
        else
            m_failed = true;
    }
    bool works() const { return !m_failed; }
    ~Immutable()
    {
        for (const fs::path& p : m_paths)
            testutil::setImmutableFlag(p, false);
    }

private:
    std::vector<fs::path> m_paths;
    bool m_failed = false;
};

using testutil::Cli;
using testutil::ncnLines;
using testutil::runCli;
using testutil::Snapshot;
using testutil::snapshotOf;

const std::string kRaw = "A,ST1,10,20,30,1.5\r\nC,P1,6480,648000,0,10,0,1.5,11,21,31\r\n";
const std::string kGsi = "*110012+0000000000000P12 81..00+0000000450123456 82..00+0000004512345678 "
                         "83..00+0000000000123400\r\n";

class CliFaultTest : public testutil::CliFixture
{
protected:
    std::string at(const std::string& name) const { return core::pathToUtf8(dir.path() / name); }
};

// One input, old files around it, one of them locked or in the way: the run fails for that input,
// names the file and the reason, and leaves every file of the folder as it was.
struct LockedCase
{
    const char* name;
    const char* input; // file name; its bytes are kRaw for .m47, kGsi for .gsi
    std::vector<std::pair<std::string, std::string>> existing; // name, bytes ("/" a folder)
    std::vector<std::string> locked; // made immutable
    std::string failure; // the message after "INPUT: ", {d} the folder
};

class LockedTargets : public CliFaultTest, public testing::WithParamInterface<LockedCase>
{
};

TEST_P(LockedTargets, EveryFileStaysAsItWas)
{
    const LockedCase& c = GetParam();
    const auto input = dir.write(c.input, fs::path(c.input).extension() == ".m47" ? kRaw : kGsi);
    for (const auto& [name, bytes] : c.existing) {
        if (bytes == "/")
            fs::create_directories(dir.path() / name / "inner");
        else
            dir.write(name, bytes);
    }
    const Snapshot before = snapshotOf(dir.path());
    Immutable immutable;
    for (const std::string& name : c.locked)
        immutable.add(dir.path() / name);
    if (!immutable.works())
        M47_SKIP("no immutable flag here (needs Linux, root and a file system that has it)");

    const Cli r = runCli({core::pathToUtf8(input)});

    EXPECT_EQ(r.status, 1);
    std::string failure = c.failure;
    for (std::size_t at = failure.find("{d}"); at != std::string::npos; at = failure.find("{d}"))
        failure.replace(at, 3, core::pathToUtf8(dir.path()) + "/");
    EXPECT_EQ(r.err, core::pathToUtf8(input) + ": " + failure + "\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(snapshotOf(dir.path()), before);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, LockedTargets, testing::Values(
    LockedCase{"second_output_a_folder", "S.m47", {{"S.yde", "old yde"}, {"S.yde.~", "older yde"}, {"S.ncn", "/"}}, {},
               "\"{d}S.ncn\" dosyası yazılamadı. Bu ad bir klasörün."},
    LockedCase{"coordinate_list_immutable", "S.m47", {{"S.yde", "old yde"}, {"S.ncn", "old ncn"}}, {"S.ncn"},
               "\"{d}S.ncn\" dosyası yazılamadı. Erişim izni yok."},
    LockedCase{"inx_immutable_after_dat_replaced", "job.gsi",
               {{"job.ncn", "old ncn"}, {"job.ncn.~", "older ncn"}, {"JOB.DAT", "old dat"}, {"JOB.~DAT", "older dat"},
                {"JOB.INX", "old inx"}}, {"JOB.INX"},
               "\"{d}JOB.INX\" dosyası yazılamadı. Erişim izni yok."},
    LockedCase{"inx_a_folder", "job.gsi", {{"job.ncn", "old ncn"}, {"JOB.DAT", "old dat"}, {"JOB.INX", "/"}}, {},
               "\"{d}JOB.INX\" dosyası yazılamadı. Bu ad bir klasörün."},
    LockedCase{"dat_backup_a_folder", "job.gsi", {{"job.ncn", "old ncn"}, {"JOB.DAT", "old dat"}, {"JOB.~DAT", "/"}}, {},
               "\"{d}JOB.DAT\" dosyasının yedeği alınamadı. Bu ad bir klasörün."},
    LockedCase{"folder_immutable", "job.gsi", {{"job.ncn", "old ncn"}}, {"."},
               "\"{d}job.ncn\" dosyası yazılamadı. Erişim izni yok."}
), [](const auto& row) { return std::string(row.param.name); });
// clang-format on

TEST_F(CliFaultTest, TheRunAfterAFailureKeepsTheOriginalsAsBackups)
{
    const auto input = dir.write("job.gsi", kGsi);
    dir.write("job.ncn", "original ncn");
    dir.write("JOB.DAT", "original dat");
    dir.write("JOB.INX", "original inx");
    {
        Immutable immutable;
        immutable.add(dir.path() / "JOB.INX");
        if (!immutable.works())
            M47_SKIP("no immutable flag here");
        EXPECT_EQ(runCli({core::pathToUtf8(input)}).status, 1);
    }
    const Cli r = runCli({core::pathToUtf8(input)});
    EXPECT_EQ(r.status, 0) << r.err;
    const Snapshot after = snapshotOf(dir.path());
    EXPECT_EQ(after.at("job.ncn.~"), "original ncn");
    EXPECT_EQ(after.at("JOB.~DAT"), "original dat");
    EXPECT_EQ(after.at("JOB.~INX"), "original inx");
    EXPECT_EQ(after.at("job.ncn"), "P12 450123.456 4512345.678 123.400 0 \"------\"\r\n");
    EXPECT_EQ(after.size(), 7u);
}

TEST_F(CliFaultTest, FullDiskLeavesEveryFileAndSaysTheDiskIsFull)
{
    const auto input = dir.write("big.ncn", ncnLines(4000));
    const fs::path out = dir.path() / "out";
    testutil::SmallDisk disk(out, 256 * 1024);
    if (!disk.works())
        M47_SKIP("neither a tmpfs nor a file size limit here");
    std::ofstream(out / "big.ncn", std::ios::binary) << "old ncn";
    std::ofstream(out / "BIG.DAT", std::ios::binary) << "old dat";
    const Snapshot before = snapshotOf(out);

    const Cli r = runCli({"-o", core::pathToUtf8(out), core::pathToUtf8(input)});

    EXPECT_EQ(r.status, 1);
    const std::string reason = disk.mounted() ? "Diskte yer kalmadı." : "Dosya izin verilen boyutu aşıyor.";
    EXPECT_NE(r.err.find("dosyası yazılamadı. " + reason), std::string::npos) << r.err;
    EXPECT_EQ(snapshotOf(out), before);
}

TEST_F(CliFaultTest, LinksAtBackupNamesAreReplacedNotFollowed)
{
    const auto input = dir.write("S.m47", kRaw);
    dir.write("S.yde", "old yde");
    dir.write("S.ncn", "old ncn");
    dir.write("other.txt", "someone else's file");
    fs::create_symlink("other.txt", dir.path() / "S.yde.~");
    fs::create_symlink("nowhere", dir.path() / "S.ncn.~");
    const Cli r = runCli({core::pathToUtf8(input)});
    ASSERT_EQ(r.status, 0) << r.err;
    const Snapshot after = snapshotOf(dir.path());
    EXPECT_EQ(after.at("other.txt"), "someone else's file");
    EXPECT_EQ(after.at("S.yde.~"), "old yde");
    EXPECT_EQ(after.at("S.ncn.~"), "old ncn");
    EXPECT_EQ(after.size(), 6u);
}

TEST_F(CliFaultTest, AReplacedFileKeepsItsPermissions)
{
    const auto input = dir.write("S.m47", kRaw);
    dir.write("S.yde", "old yde");
    fs::permissions(dir.path() / "S.yde", fs::perms(0640));
    ASSERT_EQ(runCli({core::pathToUtf8(input)}).status, 0);
    EXPECT_EQ(fs::status(dir.path() / "S.yde").permissions(), fs::perms(0640));
    EXPECT_EQ(fs::status(dir.path() / "S.yde.~").permissions(), fs::perms(0640));
}

// Inputs of one run that would write over each other: the input whose output would replace another
// input of the run, or an output of an input before it, is refused with both names; the others
// convert, and no input of the run is replaced.
struct CollisionCase
{
    const char* name;
    std::vector<std::string> args; // {d} the folder
    std::string err; // {d} the folder
    std::vector<std::string> written; // files that the converted inputs write or replace
};

class Collisions : public CliFaultTest, public testing::WithParamInterface<CollisionCase>
{
};

TEST_P(Collisions, TheInputThatWouldWriteOverAnotherIsRefusedAndTheOthersConvert)
{
    const CollisionCase& c = GetParam();
    dir.write("a.m47", kRaw);
    dir.write("a.ncn", "P9 1 2 3\r\n");
    dir.write("S.m47", kRaw);
    dir.write("S.gsi", kGsi);
    fs::create_directory(dir.path() / "out");
    const auto expand = [this](std::string text) {
        for (std::size_t at = text.find("{d}"); at != std::string::npos; at = text.find("{d}"))
            text.replace(at, 3, core::pathToUtf8(dir.path()) + "/");
        return text;
    };
    std::vector<std::string> args;
    for (const std::string& a : c.args)
        args.push_back(expand(a));
    const Snapshot before = snapshotOf(dir.path());

    const Cli r = runCli(args);

    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, expand(c.err));
    Snapshot after = snapshotOf(dir.path());
    Snapshot unchanged = before;
    for (const std::string& name : c.written) {
        EXPECT_EQ(after.count(name), 1u) << name;
        after.erase(name);
        unchanged.erase(name);
    }
    EXPECT_EQ(after, unchanged);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, Collisions, testing::Values(
    CollisionCase{"output_of_an_earlier_input_is_a_later_input", {"{d}a.m47", "{d}a.ncn"},
                  "{d}a.m47: \"{d}a.m47\" çevrilmedi: çıktısı \"{d}a.ncn\" bu çalıştırmanın bir girdisi.\n"
                  "{d}a.ncn: {d}a.ncn girdinin kendisi, yazılmadı\n",
                  {"A.DAT", "A.INX"}},
    CollisionCase{"output_of_a_later_input_is_an_earlier_input", {"{d}a.ncn", "{d}a.m47"},
                  "{d}a.ncn: {d}a.ncn girdinin kendisi, yazılmadı\n"
                  "{d}a.m47: \"{d}a.m47\" çevrilmedi: çıktısı \"{d}a.ncn\" bu çalıştırmanın bir girdisi.\n",
                  {"A.DAT", "A.INX"}},
    CollisionCase{"two_inputs_write_one_output", {"-o", "{d}out", "{d}S.m47", "{d}S.gsi"},
                  "{d}S.gsi: \"{d}S.gsi\" çevrilmedi: çıktısı \"{d}out/S.ncn\", \"{d}S.m47\" dosyasının da çıktısı.\n",
                  {}}
), [](const auto& row) { return std::string(row.param.name); });
// clang-format on

TEST_F(CliFaultTest, LongNamesGetShortTemporaryNames)
{
    const std::string stem(244, 'k');
    const auto input = dir.write(stem + ".ncn", "P1 1 2 3\r\n");
    const Cli r = runCli({"--coord", "xyz", core::pathToUtf8(input)});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(testutil::readBytes(dir.path() / (stem + ".xyz")), "P1 1.000 2.000 3.000 ------\r\n");
    const fs::path temp = core::temporaryNameFor(dir.path() / (stem + ".xyz"));
    EXPECT_LE(temp.filename().native().size(), 255u);
}

TEST_F(CliFaultTest, PipeGivenAsInputIsRefused)
{
    const fs::path fifo = dir.path() / "pipe.ncn";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const Cli r = runCli({core::pathToUtf8(fifo)});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, core::pathToUtf8(fifo) + ": Cannot open file \"" + core::pathToUtf8(fifo)
                         + "\". Bu ad bir dosyanın değil (boru ya da aygıt)\n");
}

TEST_F(CliFaultTest, DoubleDashEndsTheOptions)
{
    const fs::path sub = dir.path() / "sub";
    fs::create_directory(sub);
    std::ofstream(sub / "-x.ncn", std::ios::binary) << "P1 1 2 3\r\n";
    const fs::path before = fs::current_path();
    fs::current_path(sub);
    const Cli r = runCli({"--", "-x.ncn"});
    fs::current_path(before);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("-x.ncn -> "), std::string::npos) << r.out;
}

// A process that has ended: its id names no running process until the system hands it out again.
pid_t endedProcess()
{
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

TEST_F(CliFaultTest, LeftoversOfEndedRunsGoAndThoseOfRunningOnesStay)
{
    const auto input = dir.write("S.ncn", "P1 1 2 3\r\n");
    const std::string dead = "S.DAT.~tmp" + std::to_string(endedProcess()) + "-0";
    const std::string deadInx = "S.INX.~tmp" + std::to_string(endedProcess()) + "-3";
    const std::string running = "S.DAT.~tmp" + std::to_string(getppid()) + "-0";
    const std::string unrelated = "S.DAT.~tmpnotes";
    for (const std::string& name : {dead, deadInx, running, unrelated})
        dir.write(name, "leftover");
    ASSERT_EQ(runCli({core::pathToUtf8(input)}).status, 0);
    const Snapshot after = snapshotOf(dir.path());
    EXPECT_EQ(after.count(dead), 0u);
    EXPECT_EQ(after.count(deadInx), 0u);
    EXPECT_EQ(after.at(running), "leftover");
    EXPECT_EQ(after.at(unrelated), "leftover");
}

// Signals sent to a real m47conv process while it writes a big input.
struct SignalCase
{
    const char* name;
    int signal;
};

class Signals : public CliFaultTest, public testing::WithParamInterface<SignalCase>
{
protected:
    // Starts m47conv on `input` and sends `sig` once its first temporary file shows up; gives the
    // wait status, or -1 when it ended before.
    int interrupt(const fs::path& input, int sig)
    {
        return testutil::signalWhileWriting({core::pathToUtf8(input)}, dir.path(), sig, [](const auto& entry) {
            return entry.path().filename().string().find(".~tmp") != std::string::npos;
        });
    }
};

TEST_P(Signals, InterruptedRunLeavesEveryFileAsItWas)
{
    const auto input = dir.write("big.ncn", ncnLines(300000));
    dir.write("BIG.DAT", "old dat");
    dir.write("BIG.~DAT", "older dat");
    const Snapshot before = snapshotOf(dir.path());

    const int status = interrupt(input, GetParam().signal);
    if (status == -1)
        M47_SKIP("m47conv ended before the signal came");

    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), GetParam().signal);
    if (GetParam().signal == SIGKILL) {
        // Nothing could clean up; the next run does, and converts.
        const Cli r = runCli({core::pathToUtf8(input)});
        EXPECT_EQ(r.status, 0) << r.err;
        Snapshot after = snapshotOf(dir.path());
        EXPECT_EQ(after.at("BIG.~DAT"), "old dat");
        for (const auto& [name, bytes] : after)
            EXPECT_EQ(name.find(".~tmp"), std::string::npos) << name;
        return;
    }
    EXPECT_EQ(snapshotOf(dir.path()), before);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, Signals, testing::Values(
    SignalCase{"sigint", SIGINT},
    SignalCase{"sigterm", SIGTERM},
    SignalCase{"sigkill_then_next_run", SIGKILL}
), [](const auto& row) { return std::string(row.param.name); });
// clang-format on

} // namespace
#endif
