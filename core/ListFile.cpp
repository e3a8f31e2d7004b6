#include "ListFile.h"

#include "Errors.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <process.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace core {
namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(std::string_view pattern, const fs::path& path, const std::string& reason)
{
    throw FormatError(fillMessage(pattern, {pathToUtf8(path), reason}));
}

fs::path temporaryNameFor(const fs::path& target)
{
    static std::atomic<unsigned> counter{0};
#ifdef _WIN32
    const auto pid = static_cast<unsigned long>(_getpid());
#else
    const auto pid = static_cast<unsigned long>(getpid());
#endif
    fs::path temp = target;
    temp += ".~tmp" + std::to_string(pid) + "-" + std::to_string(counter++);
    return temp;
}

void writeLines(const fs::path& path, const LineList& lines)
{
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw std::system_error(errno ? errno : EACCES, std::generic_category());
    // Lines go out through a chunk of our own: one write call per megabyte, not per line.
    constexpr std::size_t kChunk = std::size_t{1} << 20;
    std::string chunk;
    chunk.reserve(kChunk + 4096);
    for (std::size_t i = 0; i < lines.size() && out; ++i) {
        chunk += lines[i];
        chunk += "\r\n";
        if (chunk.size() >= kChunk) {
            out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
            chunk.clear();
        }
    }
    out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    out.close();
    if (!out)
        throw std::system_error(errno ? errno : EIO, std::generic_category());
}

void renameReplacing(const fs::path& from, const fs::path& to, std::error_code& ec)
{
#ifdef _WIN32
    if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        ec = std::error_code(static_cast<int>(GetLastError()), std::system_category());
#else
    fs::rename(from, to, ec);
#endif
}

} // namespace

std::string listFileBytes(const LineList& lines)
{
    std::string bytes;
    bytes.reserve(lines.fileSize());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        bytes += lines[i];
        bytes += "\r\n";
    }
    return bytes;
}

bool fileExists(const fs::path& path)
{
    std::error_code ec;
    return fs::exists(path, ec) && !fs::is_directory(path, ec);
}

fs::path backupPathOf(const fs::path& path)
{
    fs::path backup = path;
    backup += ".~";
    return backup;
}

fs::path jobBackupPathOf(const fs::path& path, std::string_view suffix)
{
    auto text = path.native();
    text.resize(text.size() >= 4 ? text.size() - 4 : 0);
    fs::path backup(text);
    backup += fs::path(std::string(suffix));
    return backup;
}

void backupCopy(const fs::path& from, const fs::path& to)
{
    std::error_code ec;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (ec)
        fail(msg::CannotBackup, from, ec.message());
}

void deleteFile(const fs::path& path)
{
    std::error_code ec;
    fs::remove(path, ec);
    if (ec)
        fail(msg::CannotDelete, path, ec.message());
}

PendingListFile::PendingListFile(fs::path target, const LineList& lines)
    : m_target(std::move(target))
    , m_temp(temporaryNameFor(m_target))
{
    try {
        writeLines(m_temp, lines);
    } catch (const std::system_error& e) {
        std::error_code ec;
        fs::remove(m_temp, ec);
        fail(msg::CannotWrite, m_target, e.code().message());
    }
}

PendingListFile::PendingListFile(PendingListFile&& other) noexcept
    : m_target(std::move(other.m_target))
    , m_temp(std::move(other.m_temp))
{
    other.m_temp.clear();
}

PendingListFile::~PendingListFile()
{
    if (!m_temp.empty()) {
        std::error_code ec;
        fs::remove(m_temp, ec);
    }
}

void PendingListFile::commit()
{
    std::error_code ec;
    renameReplacing(m_temp, m_target, ec);
    if (ec) {
        const std::string reason = ec.message();
        fs::remove(m_temp, ec);
        m_temp.clear();
        fail(msg::CannotWrite, m_target, reason);
    }
    m_temp.clear();
}

void writeListFile(const fs::path& path, const LineList& lines)
{
    PendingListFile(path, lines).commit();
}

} // namespace core
