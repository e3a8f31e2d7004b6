#pragma once

#include "core/LineList.h"
#include "core/LineReader.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// The lines of a file one after the other, for a reader that looks no further than the line after
// the one it is at: lines already loaded, or the file itself read in blocks, so that a big file is
// never held whole. The lines are those of LineList::fromText of the file's bytes.
class SourceLines
{
public:
    virtual ~SourceLines() = default;

    // Takes the next line; false after the last. Its text stays as it is until the next call.
    virtual bool next(std::string_view& line) = 0;
    // The line after the one taken last, without taking it; none after the last line. Its text
    // stays as it is until next() is called.
    virtual std::optional<std::string_view> following() = 0;
    // Copies of the file's first `count` lines for which `wanted(line)` holds (fewer when the file
    // has fewer), whatever has been taken so far.
    virtual std::vector<std::string> firstLines(std::size_t count, bool (*wanted)(std::string_view)) = 0;
    // About how many lines there are, to keep room for what they hold: exact for loaded lines.
    virtual std::size_t expectedLines() = 0;

    // The 1-based number of the line taken last; 0 before the first.
    std::size_t number() const noexcept { return m_number; }

protected:
    std::size_t m_number = 0;
};

// Lines already in a LineList, which must outlive this.
class LoadedLines final : public SourceLines
{
public:
    explicit LoadedLines(const LineList& lines) noexcept
        : m_lines(lines)
    {
    }
    bool next(std::string_view& line) override;
    std::optional<std::string_view> following() override;
    std::vector<std::string> firstLines(std::size_t count, bool (*wanted)(std::string_view)) override;
    std::size_t expectedLines() override { return m_lines.size(); }

private:
    const LineList& m_lines;
};

// The lines of a file read a block at a time: the memory of two blocks is all it holds, used again
// for each block. Opens the file as loadFileLines does and throws as it does.
class FileLines final : public SourceLines
{
public:
    // Blocks of about `blockBytes` bytes, longer where a line is.
    explicit FileLines(const std::filesystem::path& path, std::size_t blockBytes = std::size_t{1} << 20);
    bool next(std::string_view& line) override;
    std::optional<std::string_view> following() override;
    // The first block grows until it holds the lines looked for: call it before next().
    std::vector<std::string> firstLines(std::size_t count, bool (*wanted)(std::string_view)) override;
    // The file's size over the mean length of the first block's lines.
    std::size_t expectedLines() override;

private:
    struct Block
    {
        std::vector<char> bytes;
        std::size_t size = 0;
        std::vector<std::string_view> lines;
        std::size_t taken = 0; // lines given by next()
    };
    // Reads the first block, once.
    void start();
    // Reads the block after the last one read into `block`; false at the end of the text.
    bool fill(Block& block);
    Block& otherBlock() noexcept { return m_current == &m_blocks[0] ? m_blocks[1] : m_blocks[0]; }
    static void split(Block& block);

    std::filesystem::path m_path;
    LineReader m_reader;
    Block m_blocks[2];
    Block* m_current = &m_blocks[0];
    bool m_aheadFilled = false; // the other block holds the block after the current one
    bool m_started = false; // the first block has been read
};

} // namespace core
