#pragma once

// Real m47conv processes and the folders they write, for the fault tests (Linux): what a folder holds,
// a disk that fills, m47conv started apart from the test and stopped by a signal part-way.

#include "base/Codepage.h"

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/TempFolder.h"

namespace testutil {

// Name -> what is there: the bytes of a file, "-> target" for a symbolic link, "/" for a folder.
using Snapshot = std::map<std::string, std::string>;

inline Snapshot snapshotOf(const std::filesystem::path& folder)
{
    Snapshot out;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = core::pathToUtf8(entry.path().filename());
        if (entry.is_symlink())
            out[name] = "-> " + std::filesystem::read_symlink(entry.path()).string();
        else if (entry.is_directory())
            out[name] = "/";
        else
            out[name] = readBytes(entry.path());
    }
    return out;
}

// A small tmpfs of `bytes` mounted on a folder (as root), or else a cap of `fileBytes` on the size of
// each file this process writes: either way a write fails part-way.
class SmallDisk
{
public:
    SmallDisk(const std::filesystem::path& folder, std::size_t bytes, std::uintmax_t fileBytes)
        : m_folder(folder)
    {
        std::filesystem::create_directories(folder);
        const std::string options = "size=" + std::to_string(bytes);
        m_mounted = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
        if (m_mounted)
            return;
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        m_oldLimit = limit.rlim_cur;
        limit.rlim_cur = static_cast<rlim_t>(fileBytes);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        m_limited = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    SmallDisk(const std::filesystem::path& folder, std::size_t bytes)
        : SmallDisk(folder, bytes, bytes)
    {
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(m_folder.c_str(), MNT_DETACH);
        if (m_limited) {
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = m_oldLimit;
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (m_oldHandler != SIG_ERR)
            std::signal(SIGXFSZ, m_oldHandler);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }
    bool works() const { return m_mounted || m_limited; }

private:
    std::filesystem::path m_folder;
    bool m_mounted = false;
    bool m_limited = false;
    rlim_t m_oldLimit = 0;
    void (*m_oldHandler)(int) = SIG_ERR;
};

// `count` lines of a coordinate list, named prefix1, prefix2...
inline std::string ncnLines(int count, const std::string& prefix = "P")
{
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += prefix + std::to_string(i) + " 450123.456 4512345.678 123.400 0 AGAC\r\n";
    return text;
}

// Starts m47conv with `args`, its output thrown away; gives its process id.
inline pid_t startQuietly(const std::vector<std::string>& args)
{
    std::vector<std::string> all{M47CONV_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int devnull = ::open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        dup2(devnull, 2);
        // A signal ignored by whoever started the tests would stay ignored across exec.
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
        execv(M47CONV_PATH, argv.data());
        _exit(127);
    }
    return child;
}

// Starts m47conv with `args` and sends it `sig` once an entry of `folder` shows that it is writing;
// gives the wait status, or -1 when it ended before.
inline int signalWhileWriting(const std::vector<std::string>& args, const std::filesystem::path& folder, int sig,
                              const std::function<bool(const std::filesystem::directory_entry&)>& writing)
{
    const pid_t child = startQuietly(args);
    int status = 0;
    for (;;) {
        if (waitpid(child, &status, WNOHANG) == child)
            return -1;
        bool started = false;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
            started = started || writing(entry);
        if (started)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    kill(child, sig);
    waitpid(child, &status, 0);
    return status;
}

} // namespace testutil
