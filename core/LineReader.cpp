#include "core/LineReader.h"

#include "core/LineList.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace core {
namespace {

// The position just behind the last line break in [from, end) of `text` that may end a block: a LF,
// or a CR with a byte other than LF behind it (a CR at `end` may still meet its LF). 0 when none.
std::size_t lastBreak(const char* text, std::size_t from, std::size_t end)
{
    for (std::size_t i = end; i > from; --i) {
        const char c = text[i - 1];
        if (c == '\n' || (c == '\r' && i < end))
            return i;
    }
    return 0;
}

} // namespace

LineReader::LineReader(const std::filesystem::path& path, std::size_t blockSize)
    : m_path(path)
    , m_file(openFileForReading(path))
    , m_blockSize(std::max<std::size_t>(blockSize, 1))
{
}

LineReader::~LineReader()
{
    if (m_file)
        std::fclose(m_file);
}

// Reads behind the `used` bytes of `buffer` until it is full or the text ends.
void LineReader::read(std::vector<char>& buffer, std::size_t& used)
{
    if (buffer.size() < used + m_blockSize)
        buffer.resize(used + m_blockSize);
    const std::size_t got = std::fread(buffer.data() + used, 1, buffer.size() - used, m_file);
    if (got < buffer.size() - used) {
        if (std::ferror(m_file))
            throwCannotOpen(m_path, errno ? errno : EIO);
        m_eof = true;
    }
    // Text ends at the first NUL.
    if (const void* nul = std::memchr(buffer.data() + used, '\0', got)) {
        used = static_cast<std::size_t>(static_cast<const char*>(nul) - buffer.data());
        m_eof = true;
        return;
    }
    used += got;
}

std::size_t LineReader::nextBlock(std::vector<char>& buffer)
{
    std::size_t used = m_carry.size();
    if (buffer.size() < used)
        buffer.resize(used + m_blockSize);
    std::copy(m_carry.begin(), m_carry.end(), buffer.begin());
    m_carry.clear();
    // Only the bytes read last are searched for a break, so a line of any length costs linear time;
    // the byte before them too, as a CR there now has a byte behind it.
    std::size_t searched = 0;
    for (;;) {
        if (m_eof)
            return used;
        read(buffer, used);
        if (m_eof)
            return used;
        const std::size_t cut = lastBreak(buffer.data(), searched, used);
        if (cut > 0) {
            m_carry.assign(buffer.data() + cut, used - cut);
            return cut;
        }
        searched = used > 0 ? used - 1 : 0;
    }
}

} // namespace core
