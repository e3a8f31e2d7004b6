#include "core/ListFile.h"

#include "base/Codepage.h"
#include "base/Errors.h"
#include "base/TempFiles.h"

#ifdef __linux__
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

namespace core {
namespace fs = std::filesystem;

namespace {

} // namespace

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

namespace {

std::FILE* openForWriting(const fs::path& path)
{
#ifdef _WIN32
    return _wfopen(path.c_str(), L"w+b");
#else
    return std::fopen(path.c_str(), "w+b");
#endif
}

constexpr std::size_t kChunk = std::size_t{1} << 20;
// Blocks at least this big are written as they come rather than copied into the buffer first.
constexpr std::size_t kDirectWrite = std::size_t{64} << 10;
// After this many bytes what is written is synced on a thread of its own while the writing goes on,
// so that the sync before the rename finds most of the file on stable storage instead of waiting for
// all of it (a virtual disk may only take the data for good at the sync). When the last such sync
// is still running, the disk is only asked to start writing.
constexpr std::size_t kStartWriting = std::size_t{8} << 20;

} // namespace

ListFileWriter::ListFileWriter(fs::path target, std::size_t reservedFront)
    : m_target(std::move(target))
    , m_temp(temporaryNameFor(m_target))
    , m_reserved(reservedFront)
{
    registerTemporary(m_temp);
    errno = 0;
    m_file = openForWriting(m_temp);
    if (!m_file) {
        const int error = errno ? errno : EACCES;
        unregisterTemporary(m_temp);
        m_temp.clear();
        fail(error);
    }
    m_buffer.reserve(kChunk + 4096);
    if (m_reserved > 0) {
        m_buffer.append(m_reserved, ' ');
        m_buffer += "\r\n";
    }
}

ListFileWriter::~ListFileWriter()
{
    closeFile();
    if (!m_temp.empty()) {
        std::error_code ec;
        fs::remove(m_temp, ec);
        unregisterTemporary(m_temp);
    }
}

// No sync may still be running on the descriptor when it is closed (its number could be reused).
void ListFileWriter::closeFile() noexcept
{
    waitEarlySync();
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

// Starts syncing the file beside the writing, unless a sync is still running; false then.
bool ListFileWriter::startEarlySync()
{
#ifdef __linux__
    if (m_earlySync.valid()) {
        if (m_earlySync.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return false;
        waitEarlySync();
    }
    const int fd = fileno(m_file);
    try {
        m_earlySync = std::async(std::launch::async, [fd] { return ::fdatasync(fd) == 0 ? 0 : errno; });
    } catch (const std::system_error&) {
        return false; // no thread to be had: the sync before the rename does it all
    }
    return true;
#else
    return false;
#endif
}

// Waits for the running sync; the first error any of them met, 0 when none did.
int ListFileWriter::waitEarlySync() noexcept
{
    if (m_earlySync.valid()) {
        const int error = m_earlySync.get();
        if (m_earlySyncError == 0)
            m_earlySyncError = error;
    }
    return m_earlySyncError;
}

void ListFileWriter::fail(int error)
{
    closeFile();
    if (!m_temp.empty()) {
        std::error_code ec;
        fs::remove(m_temp, ec);
        unregisterTemporary(m_temp);
        m_temp.clear();
    }
    const std::error_code code(error, std::generic_category());
    throw FormatError(fillMessage(msg::CannotWrite, {pathToUtf8(m_target), reasonText(code, m_target)}));
}

void ListFileWriter::flushBuffer()
{
    errno = 0;
    if (!m_buffer.empty() && std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_file) != m_buffer.size())
        fail(errno ? errno : EIO);
    wrote(m_buffer.size());
    m_buffer.clear();
}

void ListFileWriter::wrote(std::size_t bytes)
{
    m_unflushed += bytes;
    if (m_unflushed < kStartWriting)
        return;
    m_unflushed = 0;
#ifdef __linux__
    errno = 0;
    if (std::fflush(m_file) != 0)
        fail(errno ? errno : EIO);
    if (m_earlySyncError != 0)
        fail(m_earlySyncError);
    // Only starts the writing and waits for nothing; its errors show at the sync in commit.
    if (!startEarlySync())
        ::sync_file_range(fileno(m_file), 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

void ListFileWriter::push_back(std::string_view line)
{
    m_buffer += line;
    m_buffer += "\r\n";
    ++m_lines;
    if (m_buffer.size() >= kChunk)
        flushBuffer();
}

void ListFileWriter::pushText(std::string_view crlfText, std::size_t lines)
{
    m_lines += lines;
    if (crlfText.size() < kDirectWrite && m_buffer.size() + crlfText.size() < kChunk) {
        m_buffer += crlfText;
        return;
    }
    writeThrough(crlfText);
}

void ListFileWriter::pushPieces(std::span<const std::string_view> pieces, std::string_view)
{
    for (std::string_view piece : pieces) {
        if (piece.size() < kDirectWrite)
            m_buffer += piece;
        else
            writeThrough(piece);
    }
    m_buffer += "\r\n";
    ++m_lines;
    if (m_buffer.size() >= kChunk)
        flushBuffer();
}

// Big blocks go straight to the file, without a copy into the buffer.
void ListFileWriter::writeThrough(std::string_view bytes)
{
    flushBuffer();
    if (std::fwrite(bytes.data(), 1, bytes.size(), m_file) != bytes.size())
        fail(errno ? errno : EIO);
    wrote(bytes.size());
}

void ListFileWriter::insertFront(std::string_view line)
{
    if (!m_hasFront)
        ++m_lines;
    m_front.assign(line);
    m_hasFront = true;
}

void ListFileWriter::finish()
{
    if (!m_file)
        return;
    flushBuffer();
    const bool fitsReserved = m_reserved > 0 && m_hasFront && m_front.size() == m_reserved;
    if (fitsReserved) {
        m_front += "\r\n";
        if (std::fseek(m_file, 0, SEEK_SET) != 0
            || std::fwrite(m_front.data(), 1, m_front.size(), m_file) != m_front.size())
            fail(errno ? errno : EIO);
    } else if (m_hasFront || m_reserved > 0) {
        // Copy the body behind the front line into a second temporary file; its descriptor is
        // closed below, so no sync may still run on it.
        if (const int error = waitEarlySync())
            fail(error);
        const fs::path body = m_temp;
        std::FILE* bodyFile = m_file;
        m_temp = temporaryNameFor(m_target);
        registerTemporary(m_temp);
        errno = 0;
        m_file = openForWriting(m_temp);
        if (!m_file) {
            const int error = errno ? errno : EACCES;
            std::fclose(bodyFile);
            std::error_code ec;
            fs::remove(body, ec);
            unregisterTemporary(body);
            unregisterTemporary(m_temp);
            m_temp.clear();
            fail(error);
        }
        if (m_hasFront) {
            m_buffer = m_front;
            m_buffer += "\r\n";
        }
        std::fseek(bodyFile, static_cast<long>(m_reserved > 0 ? m_reserved + 2 : 0), SEEK_SET);
        std::string chunk(kChunk, '\0');
        std::size_t got = 0;
        while ((got = std::fread(chunk.data(), 1, chunk.size(), bodyFile)) > 0) {
            m_buffer.append(chunk.data(), got);
            flushBuffer();
        }
        const bool readError = std::ferror(bodyFile) != 0;
        std::fclose(bodyFile);
        std::error_code ec;
        fs::remove(body, ec);
        unregisterTemporary(body);
        if (readError)
            fail(EIO);
        flushBuffer();
    }
    errno = 0;
    const bool ok = std::fflush(m_file) == 0;
    int error = errno;
#ifdef __linux__
    // The rest goes to the disk now, alongside the other outputs, rather than one sync after another.
    if (ok) {
        ::sync_file_range(fileno(m_file), 0, 0, SYNC_FILE_RANGE_WRITE);
        errno = error; // what closing reports below is about closing
    }
#endif
    const int syncError = waitEarlySync();
    errno = error;
    const bool closed = std::fclose(m_file) == 0;
    if (error == 0)
        error = errno;
    m_file = nullptr;
    if (!ok || !closed)
        fail(error ? error : EIO);
    if (syncError != 0)
        fail(syncError);
}

void ListFileWriter::commit()
{
    finish();
    std::error_code ec;
    try {
        syncFile(m_temp);
    } catch (const std::system_error& e) {
        ec = e.code();
    }
    if (!ec)
        renameReplacing(m_temp, m_target, ec);
    if (ec) {
        const std::string reason = reasonText(ec, m_target);
        fs::remove(m_temp, ec);
        unregisterTemporary(m_temp);
        m_temp.clear();
        throw FormatError(fillMessage(msg::CannotWrite, {pathToUtf8(m_target), reason}));
    }
    unregisterTemporary(m_temp);
    m_temp.clear();
    syncFolder(m_target.parent_path().empty() ? fs::path(".") : m_target.parent_path());
}

fs::path ListFileWriter::release()
{
    finish();
    fs::path temp;
    temp.swap(m_temp);
    return temp;
}

PendingListFile::PendingListFile(fs::path target, const LineList& lines)
    : m_writer(std::make_unique<ListFileWriter>(std::move(target)))
{
    for (std::size_t i = 0; i < lines.size(); ++i)
        m_writer->push_back(lines[i]);
    m_writer->finish();
}

} // namespace core
