// Peak memory of m47conv against the size of its input, in one run: a drawing of a million points
// (--drawing dwg), a list made of one very long line, and a file of NUL bytes that is not a list at
// all, whose reading should stop long before its end. The yardstick is the input itself: copying it
// (`cp`) reads the same bytes in a few pages of memory; the figures to watch are m47conv's peak
// resident size divided by the input's size, and, for the NUL file, the bytes it read.
//
//   drawing_memory PATH_TO_M47CONV [WORK_DIR] [POINTS] [LINE_MIB] [NUL_MIB]

#include "bench/generate.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Measure
{
    double seconds = 0;
    long peakKiB = 0;
    long long readBytes = -1; // from /proc, where there is one
    int status = 0;
};

// Runs a command with stdout and stderr to /dev/null: wall time, peak resident size, bytes read.
Measure runOnce(const std::vector<std::string>& argv)
{
    const auto start = std::chrono::steady_clock::now();
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr))
            _exit(126);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    Measure m;
    // The bytes the child read, seen last before it ends.
    const std::string io = "/proc/" + std::to_string(pid) + "/io";
    for (;;) {
        int status = 0;
        rusage usage{};
        const pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid) {
            m.status = status;
            m.peakKiB = usage.ru_maxrss;
            break;
        }
        std::ifstream in(io);
        std::string key;
        long long value = 0;
        while (in >> key >> value)
            if (key == "rchar:")
                m.readBytes = value;
        usleep(2000);
    }
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return m;
}

void writeLongLine(const fs::path& path, std::size_t mib)
{
    std::ofstream out(path, std::ios::binary);
    out << "P";
    const std::string chunk(1 << 20, 'x');
    for (std::size_t i = 0; i < mib; ++i)
        out << chunk;
    out << " 450123.456 4512345.678 123.400\r\n";
}

void writeNul(const fs::path& path, std::size_t mib)
{
    std::ofstream out(path, std::ios::binary);
    const std::string chunk(1 << 20, '\0');
    for (std::size_t i = 0; i < mib; ++i)
        out << chunk;
}

void report(const char* label, const fs::path& input, const Measure& conv, const Measure& copy)
{
    const double inputMiB = static_cast<double>(fs::file_size(input)) / (1024.0 * 1024.0);
    const double peakMiB = static_cast<double>(conv.peakKiB) / 1024.0;
    std::printf("%-34s %10.1f %10.1f %8.2f %12.1f %10.1f %10.1f %9.2f %9.2f\n", label, inputMiB, peakMiB,
                peakMiB / inputMiB, static_cast<double>(copy.peakKiB) / 1024.0,
                conv.readBytes < 0 ? -1.0 : static_cast<double>(conv.readBytes) / (1024.0 * 1024.0),
                WIFEXITED(conv.status) ? static_cast<double>(WEXITSTATUS(conv.status)) : -1.0, conv.seconds,
                copy.seconds);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PATH_TO_M47CONV [WORK_DIR] [POINTS] [LINE_MIB] [NUL_MIB]\n", argv[0]);
        return 2;
    }
    const std::string conv = fs::absolute(argv[1]).string();
    const fs::path work = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / "m47-memory-bench";
    const std::size_t points = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1000000;
    const std::size_t lineMiB = argc > 4 ? std::strtoull(argv[4], nullptr, 10) : 200;
    const std::size_t nulMiB = argc > 5 ? std::strtoull(argv[5], nullptr, 10) : 2048;
    fs::create_directories(work);
    const fs::path out = work / "out";

    const fs::path ncn = work / "points.ncn";
    const fs::path line = work / "line.ncn";
    const fs::path nul = work / "nul.ncn";
    if (!fs::exists(ncn))
        bench::writeNcn(ncn, points);
    if (!fs::exists(line))
        writeLongLine(line, lineMiB);
    if (!fs::exists(nul))
        writeNul(nul, nulMiB);

    std::printf("%-34s %10s %10s %8s %12s %10s %10s %9s %9s\n", "run", "input MiB", "peak MiB", "x input",
                "cp peak MiB", "read MiB", "exit", "s", "cp s");
    const auto fresh = [&out] {
        fs::remove_all(out);
        fs::create_directories(out);
    };
    struct Run
    {
        const char* label;
        fs::path input;
        std::vector<std::string> options;
    };
    const std::vector<Run> runs = {
        {"--drawing dwg, points", ncn, {"--drawing", "dwg"}},
        {"lists, points", ncn, {}},
        {"lists, one long line", line, {}},
        {"--drawing dwg, one long line", line, {"--drawing", "dwg"}},
        {"lists, NUL bytes", nul, {}},
        {"--drawing dwg, NUL bytes", nul, {"--drawing", "dwg"}},
    };
    for (const Run& run : runs) {
        fresh();
        const Measure copy = runOnce({"cp", run.input.string(), (out / "copy").string()});
        fresh();
        std::vector<std::string> args{conv, "-o", out.string()};
        args.insert(args.end(), run.options.begin(), run.options.end());
        args.push_back(run.input.string());
        report(run.label, run.input, runOnce(args), copy);
    }
    fs::remove_all(out);
    return 0;
}
