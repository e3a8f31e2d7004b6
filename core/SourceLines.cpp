/*
 * Hands out the lines of a text one at a time, with a look at the line behind. Loaded lines need
 * only an index; a file uses two blocks that take turns, so that looking past the end of the
 * current block fills the other one and leaves the line in hand alone. Blocks come from the reader
 * in file order, so one filled ahead has to be used before another is asked for.
 */
#include "core/SourceLines.h"

#include <cmath>
#include <cstdint>
#include <system_error>
#include <utility>

namespace core {

bool LoadedLines::next(std::string_view& line)
{
    if (m_number >= m_lines.size())
        return false;
    line = m_lines[m_number++];
    return true;
}

std::optional<std::string_view> LoadedLines::following()
{
    if (m_number >= m_lines.size())
        return std::nullopt;
    return m_lines[m_number];
}

std::vector<std::string> LoadedLines::firstLines(std::size_t count, bool (*wanted)(std::string_view))
{
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < m_lines.size() && lines.size() < count; ++i)
        if (wanted(m_lines[i]))
            lines.emplace_back(m_lines[i]);
    return lines;
}

FileLines::FileLines(const std::filesystem::path& path, std::size_t blockBytes)
    : m_path(path)
    , m_reader(path, blockBytes)
{
}

// The lines are views into block.bytes, so they have to be cut again whenever those bytes are
// replaced or grow.
void FileLines::split(Block& block)
{
    block.lines.clear();
    forEachLine(std::string_view(block.bytes.data(), block.size),
                [&block](std::string_view line) { block.lines.push_back(line); });
}

void FileLines::start()
{
    if (!std::exchange(m_started, true))
        fill(*m_current);
}

bool FileLines::fill(Block& block)
{
    block.size = m_reader.nextBlock(block.bytes);
    block.taken = 0;
    split(block);
    return block.size != 0;
}

bool FileLines::next(std::string_view& line)
{
    start();
    while (m_current->taken == m_current->lines.size()) {
        Block& other = otherBlock();
        // A block that following() filled ahead is used as it is; filling it again would lose its
        // lines. At the end of the text the current block stays, and the last line's text with it.
        if (!m_aheadFilled && !fill(other))
            return false;
        m_aheadFilled = false;
        m_current = &other;
    }
    line = m_current->lines[m_current->taken++];
    ++m_number;
    return true;
}

std::optional<std::string_view> FileLines::following()
{
    start();
    if (m_current->taken < m_current->lines.size())
        return m_current->lines[m_current->taken];
    Block& other = otherBlock();
    if (!m_aheadFilled) {
        if (!fill(other))
            return std::nullopt;
        m_aheadFilled = true;
    }
    return other.lines.front();
}

std::vector<std::string> FileLines::firstLines(std::size_t count, bool (*wanted)(std::string_view))
{
    start();
    Block& first = *m_current;
    std::vector<char> more;
    std::vector<std::string> lines;
    for (;;) {
        // The joined block is searched again from its first line, so the copies start afresh.
        lines.clear();
        for (const std::string_view line : first.lines) {
            if (lines.size() == count)
                break;
            if (wanted(line))
                lines.emplace_back(line);
        }
        if (lines.size() == count)
            return lines;
        // Blocks end behind a line break, so the next one joins on as whole lines.
        const std::size_t size = m_reader.nextBlock(more);
        if (size == 0)
            return lines;
        // The buffer can be longer than its text, so it is cut to size before more bytes join on.
        first.bytes.resize(first.size);
        first.bytes.insert(first.bytes.end(), more.begin(), more.begin() + static_cast<std::ptrdiff_t>(size));
        first.size += size;
        split(first);
    }
}

std::size_t FileLines::expectedLines()
{
    start();
    const Block& first = *m_current;
    std::error_code error;
    const std::uintmax_t bytes = std::filesystem::file_size(m_path, error);
    if (error || first.size == 0)
        return first.lines.size();
    // 10 lines in a first block of 300 bytes and a file of 1000 bytes give 33.3, rounded up to 34.
    return static_cast<std::size_t>(std::ceil(static_cast<double>(bytes) * static_cast<double>(first.lines.size())
                                              / static_cast<double>(first.size)));
}

} // namespace core
