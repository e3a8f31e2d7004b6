// Times m47conv on large inputs against the I/O limit of the same machine in the same run: copying
// the input file twice (`cp IN a; cp IN b`), which reads the same bytes and writes about as many
// as the conversion. Reports the median times, the median of the ratios of each round, and
// m47conv's peak memory against the input's size.
//
// m47conv puts each output on stable storage before it replaces anything (fsync), which the plain
// copies do not; so a second yardstick copies twice and then syncs both copies (`sync a b`), the
// time the disk needs to take the same bytes for good.
//
// Some conversions write far more than they read (delimited text: the list and the job pair, about
// five times its input) or far less. A third yardstick copies exactly the bytes m47conv read and
// wrote: the input once and each file it wrote once, then syncs the copies.
//
//   m47conv_vs_copy PATH_TO_M47CONV [WORK_DIR] [RECORDS] [ROUNDS]
//
// Each round runs the yardstick and then m47conv, so a busy machine slows both alike; the first
// round only warms the page cache and is not counted.

#include "bench/generate.h"
#include "bench/survey/Generators.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Measure
{
    double seconds = 0; // wall
    double cpuSeconds = 0; // user + system, all threads: steadier than wall time on a busy machine
    long peakKiB = 0;
};

// Runs a command with stdout to /dev/null; wall time and the child's peak resident size.
Measure runOnce(const std::vector<std::string>& argv)
{
    const auto start = std::chrono::steady_clock::now();
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        if (!std::freopen("/dev/null", "w", stdout))
            _exit(126);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "failed: %s\n", argv[0].c_str());
        std::exit(1);
    }
    const auto cpu
        = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return {seconds, cpu(usage.ru_utime) + cpu(usage.ru_stime), usage.ru_maxrss};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void freshFolder(const fs::path& dir)
{
    fs::remove_all(dir);
    fs::create_directories(dir);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PATH_TO_M47CONV [WORK_DIR] [RECORDS] [ROUNDS]\n", argv[0]);
        return 2;
    }
    const std::string conv = fs::absolute(argv[1]).string();
    const fs::path work = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / "m47-bench";
    const std::size_t records = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1000000;
    const int rounds = argc > 4 ? std::max(1, std::atoi(argv[4])) : 7;
    const fs::path out = work / "out";
    fs::create_directories(work);

    struct Input
    {
        std::string label;
        fs::path path;
        std::function<void(const fs::path&, std::size_t)> write;
    };
    std::vector<Input> inputs = {
        {"GSI-16 (NCN, DAT+INX)", work / "big.gsi", bench::writeGsi16},
        {"M47 raw (YDE, NCN)", work / "big.m47", bench::writeM47},
        {"NCN list (NCN, DAT+INX)", work / "big.ncn", bench::writeNcn},
    };
    // The other instruments' kinds, RECORDS observations each.
    for (const bench::SurveyGenerator& g : bench::surveyGenerators()) {
        inputs.push_back(
            {std::string(g.kind), work / g.fileName, [make = g.make](const fs::path& path, std::size_t n) {
                 const std::string bytes = make(n);
                 std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
             }});
    }
    std::printf("%-24s %8s %9s %10s %9s %6s %12s %11s %6s %8s %7s %15s %6s %15s %6s\n", "input", "lines", "input MiB",
                "2x copy s", "m47conv s", "ratio", "2x copy cpu", "m47conv cpu", "ratio", "peak MiB", "x input",
                "2x copy+sync s", "ratio", "in+out+sync s", "ratio");
    for (const Input& in : inputs) {
        if (!fs::exists(in.path) || fs::file_size(in.path) == 0)
            in.write(in.path, records);
        const double inputMiB = static_cast<double>(fs::file_size(in.path)) / (1024.0 * 1024.0);
        std::vector<double> copies, convs, ratios, copyCpus, convCpus, cpuRatios, durables, durableRatios, matched,
            matchedRatios;
        long peakKiB = 0;
        for (int round = 0; round <= rounds; ++round) {
            // Fresh output folders each time, so that no run backs up or overwrites the one before.
            freshFolder(out);
            const Measure first = runOnce({"cp", in.path.string(), (out / "a").string()});
            const Measure second = runOnce({"cp", in.path.string(), (out / "b").string()});
            const double copy = first.seconds + second.seconds;
            const double copyCpu = first.cpuSeconds + second.cpuSeconds;
            freshFolder(out);
            const Measure firstDurable = runOnce({"cp", in.path.string(), (out / "a").string()});
            const Measure secondDurable = runOnce({"cp", in.path.string(), (out / "b").string()});
            const Measure sync = runOnce({"sync", (out / "a").string(), (out / "b").string()});
            const double durable = firstDurable.seconds + secondDurable.seconds + sync.seconds;
            freshFolder(out);
            const Measure m = runOnce({conv, "-o", out.string(), in.path.string()});
            peakKiB = std::max(peakKiB, m.peakKiB);
            // The bytes it read and wrote, copied once each and synced.
            const fs::path copied = work / "copied";
            freshFolder(copied);
            double same = runOnce({"cp", in.path.string(), (copied / "input").string()}).seconds;
            std::vector<std::string> syncCopies = {"sync", (copied / "input").string()};
            for (const fs::directory_entry& written : fs::directory_iterator(out)) {
                const fs::path target = copied / written.path().filename();
                same += runOnce({"cp", written.path().string(), target.string()}).seconds;
                syncCopies.push_back(target.string());
            }
            same += runOnce(syncCopies).seconds;
            fs::remove_all(copied);
            if (round == 0)
                continue;
            copies.push_back(copy);
            convs.push_back(m.seconds);
            ratios.push_back(m.seconds / copy);
            copyCpus.push_back(copyCpu);
            convCpus.push_back(m.cpuSeconds);
            cpuRatios.push_back(m.cpuSeconds / std::max(copyCpu, 1e-3));
            durables.push_back(durable);
            durableRatios.push_back(m.seconds / durable);
            matched.push_back(same);
            matchedRatios.push_back(m.seconds / same);
        }
        const double peakMiB = static_cast<double>(peakKiB) / 1024.0;
        std::printf("%-24s %8zu %9.1f %10.3f %9.3f %6.2f %12.3f %11.3f %6.2f %8.1f %7.2f %15.3f %6.2f %15.3f %6.2f\n",
                    in.label.c_str(), records, inputMiB, median(copies), median(convs), median(ratios),
                    median(copyCpus), median(convCpus), median(cpuRatios), peakMiB, peakMiB / inputMiB,
                    median(durables), median(durableRatios), median(matched), median(matchedRatios));
        std::fflush(stdout);
    }
    fs::remove_all(out);
    return 0;
}
