/*
 * Turns stream output into checked writes on a freshly created temporary file and reports the
 * first system error as a WriteFailure. Characters pass from the std::ostream into a one-megabyte
 * buffer and on through writeOut() and writeAll() to the descriptor. The first failed write leaves
 * its error number in m_error, which stops further writes and supplies the text for failure() and
 * finish(). The destructor deletes the temporary file unless release() has emptied m_temp.
 */
#include "base/PendingFile.h"

#include "base/Codepage.h"
#include "base/TempFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <streambuf>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace core {
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kBufferBytes = std::size_t{1} << 20;

// Exclusive creation fails when the name exists already, so another file is never truncated or
// written into.
int openNew(const fs::path& path)
{
#ifdef _WIN32
    return _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
#endif
}

} // namespace

// The base class is initialised before m_reason, so the message is built before `reason` is moved
// from.
WriteFailure::WriteFailure(const fs::path& target, std::string reason)
    : FormatError(fillMessage(msg::CannotWrite, {pathToUtf8(target), reason}))
    , m_reason(std::move(reason))
{
}

// A stream buffer over a file descriptor. Every write's result is looked at; after the first
// failure nothing more is written and every call fails, with the error kept.
class PendingFile::Buffer final : public std::streambuf
{
public:
    explicit Buffer(int fd)
        : m_fd(fd)
        , m_data(kBufferBytes)
    {
        setp(m_data.data(), m_data.data() + m_data.size());
    }
    ~Buffer() override { closeFile(); }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    int error() const noexcept { return m_error; }

    // Writes out the buffer and closes the file; false when that, or any write before, failed.
    bool finish() noexcept
    {
        const bool written = writeOut();
        const bool closed = closeFile();
        // A failed close is recorded only when no write failed before it, so the first reason
        // survives.
        if (!closed && m_error == 0)
            m_error = errno ? errno : EIO;
        return written && closed && m_error == 0;
    }

protected:
    int_type overflow(int_type c) override
    {
        // writeOut() leaves an empty buffer, so there is room for `c`; when `c` is eof the call
        // only flushes.
        if (!writeOut())
            return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }

    std::streamsize xsputn(const char* data, std::streamsize count) override
    {
        const auto n = static_cast<std::size_t>(count);
        // The buffered bytes go out first, or this piece would land in the file ahead of them.
        if (n >= m_data.size()) {
            // Big pieces go straight to the file.
            if (!writeOut() || !writeAll(data, n))
                return 0;
            return count;
        }
        // The piece is smaller than the buffer, so it fits once the buffer is emptied: with 40
        // bytes free, a piece of 100 causes a flush and is then copied to the start.
        if (n > static_cast<std::size_t>(epptr() - pptr()) && !writeOut())
            return 0;
        std::memcpy(pptr(), data, n);
        pbump(static_cast<int>(n));
        return count;
    }

    int sync() override { return writeOut() ? 0 : -1; }

    pos_type seekoff(off_type offset, std::ios_base::seekdir dir, std::ios_base::openmode which) override
    {
        // Buffered bytes belong at the old position, so they are written before the offset moves;
        // tellp() comes through here too and therefore flushes.
        if (!(which & std::ios_base::out) || !writeOut())
            return pos_type(off_type(-1));
        const int whence = dir == std::ios_base::beg ? SEEK_SET : dir == std::ios_base::cur ? SEEK_CUR : SEEK_END;
#ifdef _WIN32
        const long long at = _lseeki64(m_fd, offset, whence);
#else
        const off_t at = ::lseek(m_fd, static_cast<off_t>(offset), whence);
#endif
        if (at < 0) {
            m_error = errno ? errno : EIO;
            return pos_type(off_type(-1));
        }
        return pos_type(off_type(at));
    }

    pos_type seekpos(pos_type position, std::ios_base::openmode which) override
    {
        return seekoff(off_type(position), std::ios_base::beg, which);
    }

private:
    bool writeOut() noexcept
    {
        if (m_error != 0)
            return false;
        const auto n = static_cast<std::size_t>(pptr() - pbase());
        const bool ok = n == 0 || writeAll(pbase(), n);
        // The buffer is reset even after a failure; the bytes are lost, but m_error makes finish()
        // report it.
        setp(m_data.data(), m_data.data() + m_data.size());
        return ok;
    }

    bool writeAll(const char* data, std::size_t left) noexcept
    {
        if (m_error != 0)
            return false;
        while (left > 0) {
            // One gibibyte at most per call keeps the count within the int that _write returns.
            const std::size_t piece = std::min<std::size_t>(left, std::size_t{1} << 30);
#ifdef _WIN32
            const int put = _write(m_fd, data, static_cast<unsigned>(piece));
#else
            const ssize_t put = ::write(m_fd, data, piece);
#endif
            if (put < 0 && errno == EINTR)
                continue;
            // A result of zero counts as an error, since retrying it could loop for ever; a short
            // write merely advances.
            if (put <= 0) {
                m_error = put < 0 && errno ? errno : EIO;
                return false;
            }
            data += put;
            left -= static_cast<std::size_t>(put);
        }
        return true;
    }

    bool closeFile() noexcept
    {
        if (m_fd < 0)
            return true;
        // Cleared so that finish() reads an errno set by this close, not a stale one.
        errno = 0;
#ifdef _WIN32
        const bool ok = _close(m_fd) == 0;
#else
        const bool ok = ::close(m_fd) == 0;
#endif
        // Forgotten even when closing failed, so that the destructor cannot close a number that
        // may since belong to another file.
        m_fd = -1;
        return ok;
    }

    int m_fd;
    std::vector<char> m_data;
    int m_error = 0;
};

PendingFile::PendingFile(fs::path target)
    : m_target(std::move(target))
    , m_temp(temporaryNameFor(m_target))
{
    // Registered before the file exists, so an interrupt right after its creation still finds the
    // name.
    registerTemporary(m_temp);
    errno = 0;
    const int fd = openNew(m_temp);
    if (fd < 0) {
        const int error = errno ? errno : EACCES;
        // The destructor does not run when the constructor throws, so the slot is freed here.
        unregisterTemporary(m_temp);
        m_temp.clear();
        throw WriteFailure(m_target, reasonText(error));
    }
    m_buffer = std::make_unique<Buffer>(fd);
    m_stream = std::make_unique<std::ostream>(m_buffer.get());
}

PendingFile::~PendingFile()
{
    // The stream points at the buffer and goes first; the buffer then closes the descriptor, which
    // Windows needs before the file can be deleted. Unwritten bytes are dropped.
    m_stream.reset();
    m_buffer.reset();
    if (!m_temp.empty()) {
        std::error_code ec;
        fs::remove(m_temp, ec);
        unregisterTemporary(m_temp);
    }
}

std::ostream& PendingFile::stream() noexcept
{
    return *m_stream;
}

std::string PendingFile::failure() const
{
    return m_buffer && m_buffer->error() != 0 ? reasonText(m_buffer->error()) : std::string();
}

void PendingFile::finish()
{
    // Again after a success it finds nothing to do; after a failure it fails again.
    const bool ok = m_buffer->finish();
    if (!ok)
        throw WriteFailure(m_target, reasonText(m_buffer->error()));
    if (!*m_stream)
        throw WriteFailure(m_target, reasonText(EIO));
}

fs::path PendingFile::release()
{
    // If this throws, m_temp keeps its name and the destructor still removes the file. After
    // success the name stays registered, so an interrupt removes the file until the name is
    // unregistered.
    finish();
    fs::path temp;
    temp.swap(m_temp);
    return temp;
}

} // namespace core
