#include "base/Errors.h"
#include "cli/Convert.h"

#include <csignal>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace {

#ifdef _WIN32
// One UTF-16 argument of the Windows command line as UTF-8, the form the converter takes its file names in.
std::string utf8FromWide(const wchar_t* wide)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1)
        return {};
    std::string text(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr);
    text.pop_back();
    return text;
}
#endif

template <typename Char>
std::vector<std::string> utf8Arguments(int argc, Char** argv)
{
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
#ifdef _WIN32
        args.push_back(utf8FromWide(argv[i]));
#else
        args.emplace_back(argv[i]);
#endif
    }
    return args;
}

// The batch with the command line's arguments; memory that runs out outside any one input ends it.
int runBatch(const std::vector<std::string>& args)
{
    try {
        return cli::run(args, std::cout, std::cerr);
    } catch (const std::bad_alloc&) {
        std::cerr << "m47conv: " << core::withFullStop(core::msg::OutOfMemory) << "\n";
        return 1;
    }
}

} // namespace

#ifdef _WIN32
// The wide entry point: the command line arrives as UTF-16, so a file name with letters outside the ANSI
// code page reaches the converter whole (narrow argv would turn them into '?'). Messages go out as UTF-8.
int wmain(int argc, wchar_t** argv)
{
    SetConsoleOutputCP(CP_UTF8);
    std::ios::sync_with_stdio(false);
    return runBatch(utf8Arguments(argc, argv));
}
#else
int main(int argc, char** argv)
{
    // A reader that closed the pipe (`m47conv ... | head -1`) does not end the batch: what follows
    // is still converted, only the lines about it go nowhere.
    std::signal(SIGPIPE, SIG_IGN);
    std::ios::sync_with_stdio(false);
    return runBatch(utf8Arguments(argc, argv));
}
#endif
