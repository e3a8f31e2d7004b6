#include "SourceFile.h"

#include "Errors.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <share.h>
#endif

namespace m47 {

namespace {

constexpr std::size_t ChunkSize = std::size_t{1} << 20;

struct FileCloser
{
    void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

[[noreturn]] void throwCannotOpen(const std::filesystem::path& path, int error)
{
    std::error_code ec;
    auto full = std::filesystem::absolute(path, ec);
    if (ec)
        full = path;
    const std::string reason = std::generic_category().message(error);
    throw core::FormatError(core::fillMessage(core::msg::CannotOpen, {core::pathToUtf8(full), reason}));
}

FileHandle openForReading(const std::filesystem::path& path)
{
    errno = 0;
#ifdef _WIN32
    // Other programs may read the file meanwhile, not write it.
    FileHandle file(_wfsopen(path.c_str(), L"rb", _SH_DENYWR));
#else
    FileHandle file(std::fopen(path.c_str(), "rb"));
#endif
    if (!file)
        throwCannotOpen(path, errno ? errno : ENOENT);
    return file;
}

} // namespace

core::LineList loadSourceLines(const std::filesystem::path& path, const ReadProgress& progress)
{
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        throwCannotOpen(path, EISDIR);
    FileHandle file = openForReading(path);
    const auto size = std::filesystem::file_size(path, ec);
    const std::uint64_t total = ec ? 0 : static_cast<std::uint64_t>(size);

    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(total));
    std::vector<char> chunk(ChunkSize);
    for (;;) {
        const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), file.get());
        bytes.append(chunk.data(), got);
        if (progress)
            progress(bytes.size(), total);
        if (got < chunk.size()) {
            if (std::ferror(file.get()))
                throwCannotOpen(path, errno ? errno : EIO);
            break;
        }
    }
    return core::LineList::fromText(std::move(bytes));
}

} // namespace m47
