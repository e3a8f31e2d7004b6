// m47conv as real processes: many runs writing the same files at once, an output folder that cannot
// be looked at, a reader that closed the pipe, too little memory. Every case checks the files
// afterwards, byte for byte.

#include "base/Codepage.h"
#include "core/JobFormat.h"
#include "core/LineList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <map>
#include <set>

#include "tests/cli/CliRun.h"

#ifdef __linux__
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/cli/Processes.h"

namespace {

namespace fs = std::filesystem;
using testutil::readBytes;

using testutil::Snapshot;
using testutil::snapshotOf;

// How one m47conv process is started.
struct Launch
{
    std::vector<std::string> args;
    fs::path log; // stdout goes to log + ".out", stderr to log + ".err"
    bool stdoutUnread = false; // stdout is a pipe that nobody reads any more
    rlim_t addressSpace = RLIM_INFINITY;
    bool asNobody = false; // run as the user nobody (the tests run as root)
};

struct Ended
{
    int status; // the exit status, or 128 + the signal that ended it
    std::string out;
    std::string err;
};

pid_t start(const Launch& launch)
{
    std::vector<std::string> args{M47CONV_PATH};
    args.insert(args.end(), launch.args.begin(), launch.args.end());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string outName = launch.log.string() + ".out";
    const std::string errName = launch.log.string() + ".err";
    int pipeFds[2] = {-1, -1};
    if (launch.stdoutUnread && ::pipe(pipeFds) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        // A signal ignored by whoever started the tests would stay ignored across exec.
        std::signal(SIGPIPE, SIG_DFL);
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
        if (launch.stdoutUnread) {
            ::close(pipeFds[0]);
            dup2(pipeFds[1], 1);
        } else {
            dup2(::open(outName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
        }
        dup2(::open(errName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
        if (launch.addressSpace != RLIM_INFINITY) {
            const rlimit limit{launch.addressSpace, launch.addressSpace};
            setrlimit(RLIMIT_AS, &limit);
        }
        if (launch.asNobody && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            _exit(126);
        execv(M47CONV_PATH, argv.data());
        _exit(127);
    }
    if (launch.stdoutUnread) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
    }
    return child;
}

Ended finish(pid_t child, const Launch& launch)
{
    int status = 0;
    waitpid(child, &status, 0);
    const int code = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    const std::string log = launch.log.string();
    return {code, launch.stdoutUnread ? "" : readBytes(log + ".out"), readBytes(log + ".err")};
}

Ended runProcess(const Launch& launch)
{
    return finish(start(launch), launch);
}

class CliProcessTest : public testutil::CliFixture
{
protected:
    std::string at(const std::string& name) const { return core::pathToUtf8(dir.path() / core::pathFromUtf8(name)); }
    testutil::TempFolder logs;
};

// ---------------------------------------------------------------------------------------------------
// Runs writing the same outputs into one folder at the same time.

const std::vector<std::string> kOutputs = {"S.ncn", "S.DAT", "S.INX"};
const std::vector<std::string> kBackups = {"S.ncn.~", "S.~DAT", "S.~INX"};
constexpr int kInputs = 6;
constexpr int kOld = -1; // the files that were there before any run
constexpr int kMixed = -2; // files from different inputs

// A coordinate list of its own for input k: every output of it differs from those of the others.
std::string inputText(int k)
{
    std::string text;
    for (int i = 1; i <= 3000; ++i)
        text += "K" + std::to_string(k) + "N" + std::to_string(i) + " 450123.456 4512345.678 " + std::to_string(100 + k)
                + ".000 0 AĞAÇ\r\n";
    return text;
}

struct RaceCase
{
    const char* name;
    int runs; // at once, each on another input
    int rounds;
};

class Races : public CliProcessTest, public testing::WithParamInterface<RaceCase>
{
protected:
    // Which input the files `names` of `snap` come from: all of them from one, or kMixed.
    int sourceOf(const Snapshot& snap, const std::vector<std::string>& names) const
    {
        for (int k = kOld; k < kInputs; ++k) {
            bool all = true;
            for (std::size_t n = 0; n < names.size(); ++n)
                all = all && snap.count(names[n])
                      && snap.at(names[n]) == m_expected[static_cast<std::size_t>(k + 1)][n];
            if (all)
                return k;
        }
        return kMixed;
    }
    std::vector<std::vector<std::string>> m_expected; // [k + 1][output]
};

TEST_P(Races, EveryRoundLeavesOneWholeSetAndTheWholeSetBefore)
{
    const RaceCase& c = GetParam();
    const fs::path out = dir.path() / "çıktı";
    fs::create_directory(out);
    m_expected.push_back({"old ncn", "old dat", "old inx"});
    std::vector<std::string> inputs;
    for (int k = 0; k < kInputs; ++k) {
        const fs::path in = dir.path() / ("in" + std::to_string(k));
        const fs::path ref = dir.path() / ("ref" + std::to_string(k));
        fs::create_directory(in);
        fs::create_directory(ref);
        inputs.push_back(core::pathToUtf8(in / "S.ncn"));
        std::ofstream(in / "S.ncn", std::ios::binary) << inputText(k);
        ASSERT_EQ(testutil::runCli({"-o", core::pathToUtf8(ref), inputs.back()}).status, 0);
        m_expected.push_back({});
        for (const std::string& name : kOutputs)
            m_expected.back().push_back(readBytes(ref / name));
    }
    for (std::size_t n = 0; n < kOutputs.size(); ++n)
        std::ofstream(out / kOutputs[n], std::ios::binary) << m_expected[0][n];

    int current = kOld;
    int backup = kMixed; // none yet
    for (int round = 0; round < c.rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<std::pair<pid_t, Launch>> running;
        for (int j = 0; j < c.runs; ++j) {
            const int k = (round + j) % kInputs;
            Launch launch{{"-o", core::pathToUtf8(out), inputs[static_cast<std::size_t>(k)]},
                          logs.path() / ("run" + std::to_string(j))};
            running.emplace_back(start(launch), launch);
        }
        std::set<int> converted;
        for (int j = 0; j < c.runs; ++j) {
            const Ended e
                = finish(running[static_cast<std::size_t>(j)].first, running[static_cast<std::size_t>(j)].second);
            const int k = (round + j) % kInputs;
            if (e.status == 0) {
                converted.insert(k);
                continue;
            }
            // Losing the race is allowed only as the plain message that another run holds the folder.
            EXPECT_EQ(e.status, 1);
            EXPECT_NE(e.err.find("Dosyayı şu an başka bir işlem yazıyor."), std::string::npos) << e.err;
        }
        const Snapshot after = snapshotOf(out);
        ASSERT_EQ(after.size(), kOutputs.size() + kBackups.size()) << "leftovers or lost files";
        const int now = sourceOf(after, kOutputs);
        const int before = sourceOf(after, kBackups);
        ASSERT_NE(now, kMixed) << "the outputs come from different inputs";
        ASSERT_NE(before, kMixed) << "the backups come from different inputs";
        if (converted.empty()) {
            ASSERT_EQ(now, current);
            ASSERT_EQ(before, backup);
        } else if (converted.size() == 1) {
            ASSERT_EQ(now, *converted.begin());
            ASSERT_EQ(before, current) << "the backup is not the set that the run replaced";
        } else {
            // The runs went one after the other: the backup is the set of the one before the last.
            ASSERT_EQ(converted.count(now), 1u);
            ASSERT_EQ(converted.count(before), 1u) << "the backup is not the set that the last run replaced";
            ASSERT_NE(before, now);
        }
        current = now;
        backup = before;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, Races, testing::Values(
    RaceCase{"three_runs_at_once", 3, 20},
    RaceCase{"six_runs_at_once", 6, 20}
), [](const auto& row) { return std::string(row.param.name); });
// clang-format on

TEST_F(CliProcessTest, AFolderLockedByAnotherRunNamesTheFileItWritesAndChangesNothing)
{
    const fs::path out = dir.path() / "çıktı";
    fs::create_directory(out);
    const auto input = dir.write("ağaç.ncn", "P1 1 2 3\r\n");
    std::ofstream(out / "ağaç.ncn", std::ios::binary) << "old ncn";
    // Another running process (this one) is writing the INX file and holds the folder.
    const fs::path inx = out / core::pathFromUtf8(core::JobNameUtf8(core::pathToUtf8(out / "ağaç.DAT")) + ".INX");
    const std::string writing = core::pathToUtf8(inx.filename()) + ".~tmp" + std::to_string(getpid()) + "-0";
    std::ofstream(out / core::pathFromUtf8(writing), std::ios::binary) << "half an inx";
    const int held = ::open(out.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    const Snapshot before = snapshotOf(out);

    const Launch launch{{"-o", core::pathToUtf8(out), core::pathToUtf8(input)}, logs.path() / "run"};
    const Ended e = runProcess(launch);
    ::close(held);

    EXPECT_EQ(e.status, 1);
    EXPECT_EQ(e.err, core::pathToUtf8(input) + ": \"" + core::pathToUtf8(inx)
                         + "\" dosyası yazılamadı. Dosyayı şu an başka bir işlem yazıyor.\n");
    EXPECT_EQ(e.out, "");
    EXPECT_EQ(snapshotOf(out), before);

    // Once the folder is free, the same run goes through.
    fs::remove(out / core::pathFromUtf8(writing));
    const Ended again = runProcess(launch);
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(readBytes(out / core::pathFromUtf8("ağaç.ncn.~")), "old ncn");
}

// ---------------------------------------------------------------------------------------------------
// An output folder that cannot be looked at: a message naming it, exit status 2, nothing written.

struct OutputDirCase
{
    const char* name;
    std::string dir; // {d} the test's folder
    std::string reason;
};

class UnusableOutputDirs : public CliProcessTest, public testing::WithParamInterface<OutputDirCase>
{
};

TEST_P(UnusableOutputDirs, AreNamedWithTheReasonAndNothingIsWritten)
{
    const OutputDirCase& c = GetParam();
    const auto input = dir.write("ağaç.m47", "A,ST1,10,20,30,1.5\r\nC,P1,6480,648000,0,10,0,1.5,11,21,31\r\n");
    fs::create_symlink("loop", dir.path() / "loop");
    fs::create_directories(dir.path() / "closed" / "out");
    fs::permissions(dir.path() / "closed", fs::perms::none);
    std::string outDir = c.dir;
    outDir.replace(outDir.find("{d}"), 3, core::pathToUtf8(dir.path()) + "/");
    const Snapshot before = snapshotOf(dir.path());

    // Root enters every folder: the folder that cannot be entered is tried as nobody.
    const Launch launch{
        {"-o", outDir, core::pathToUtf8(input)}, logs.path() / "run", false, RLIM_INFINITY, geteuid() == 0};
    const Ended e = runProcess(launch);
    fs::permissions(dir.path() / "closed", fs::perms::owner_all);

    ASSERT_NE(e.status, 126) << "cannot run as nobody here";
    EXPECT_EQ(e.status, 2);
    EXPECT_EQ(e.err.substr(0, e.err.find('\n') + 1),
              "m47conv: çıktı klasörü açılamadı: " + outDir + " (" + c.reason + ")\n");
    EXPECT_EQ(e.out, "");
    EXPECT_EQ(snapshotOf(dir.path()), before);
    EXPECT_EQ(snapshotOf(dir.path() / "closed" / "out"), Snapshot{});
}

std::string deepPath()
{
    std::string path = "{d}";
    while (path.size() < 5000)
        path += "a/";
    return path;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, UnusableOutputDirs, testing::Values(
    OutputDirCase{"link_loop", "{d}loop", "Yoldaki bağlantılar bir döngü oluşturuyor"},
    OutputDirCase{"folder_inside_a_link_loop", "{d}loop/out", "Yoldaki bağlantılar bir döngü oluşturuyor"},
    OutputDirCase{"under_a_folder_that_cannot_be_entered", "{d}closed/out", "Erişim izni yok"},
    OutputDirCase{"name_too_long", "{d}" + std::string(300, 'x'), "Dosya adı çok uzun"},
    OutputDirCase{"path_too_long", deepPath(), "Dosya adı çok uzun"}
), [](const auto& row) { return std::string(row.param.name); });
// clang-format on

// ---------------------------------------------------------------------------------------------------
// A reader that stops reading (`m47conv ... | head -1`) does not stop the batch.

TEST_F(CliProcessTest, ClosedStdoutStillConvertsEveryInput)
{
    const fs::path in = dir.path() / "in";
    const fs::path out = dir.path() / "out";
    const fs::path ref = dir.path() / "ref";
    for (const fs::path& p : {in, out, ref})
        fs::create_directory(p);
    std::vector<std::string> args{"--coord", "xyz", "-o", core::pathToUtf8(out)};
    std::vector<std::string> refArgs{"--coord", "xyz", "-o", core::pathToUtf8(ref)};
    for (int i = 0; i < 120; ++i) {
        const fs::path file = in / core::pathFromUtf8("ağaç" + std::to_string(i) + ".ncn");
        std::ofstream(file, std::ios::binary) << "P" << i << " 1 2 3\r\n";
        args.push_back(core::pathToUtf8(file));
        refArgs.push_back(core::pathToUtf8(file));
    }
    ASSERT_EQ(testutil::runCli(refArgs).status, 0);

    Launch launch{args, logs.path() / "run"};
    launch.stdoutUnread = true;
    const Ended e = runProcess(launch);

    EXPECT_EQ(e.status, 0) << e.err;
    EXPECT_EQ(e.err, "");
    EXPECT_EQ(snapshotOf(out), snapshotOf(ref));
}

// ---------------------------------------------------------------------------------------------------
// Too little memory: the Turkish message, nothing written, exit status 1.

TEST_F(CliProcessTest, OutOfMemorySaysSoAndWritesNothing)
{
    // One line of 64 MB: the reader holds it whole, which a 48 MB address space cannot.
    const fs::path input = dir.path() / "ağaç.ncn";
    {
        std::ofstream file(input, std::ios::binary);
        const std::string block(1 << 20, '7');
        for (int i = 0; i < 64; ++i)
            file << block;
    }
    const fs::path out = dir.path() / "out";
    fs::create_directory(out);
    std::ofstream(out / "ağaç.xyz", std::ios::binary) << "old xyz";
    const Snapshot before = snapshotOf(out);

    Launch launch{{"--coord", "xyz", "-o", core::pathToUtf8(out), core::pathToUtf8(input)}, logs.path() / "run"};
    launch.addressSpace = rlim_t{48} << 20;
    const Ended e = runProcess(launch);
    if (e.err.find("AddressSanitizer") != std::string::npos)
        GTEST_SKIP() << "this m47conv is built with AddressSanitizer, which ends the process where memory runs out";
    // The sanitizer build's libraries may not even be mapped in that space: the loader gives up
    // before the program starts.
    if (e.status == 127 && e.err.find("error while loading shared libraries") != std::string::npos)
        GTEST_SKIP() << "this m47conv's libraries do not load in 48 MB: " << e.err;

    EXPECT_EQ(e.status, 1);
    EXPECT_EQ(e.err, core::pathToUtf8(input) + ": Bellek yetmedi.\n");
    EXPECT_EQ(e.out, "");
    EXPECT_EQ(snapshotOf(out), before);
}

} // namespace
#endif
