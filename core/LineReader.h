#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

namespace core {

// Gives a file's lines one after the other without holding the whole file: the same lines as
// LineList::fromText of its bytes (cut at the first NUL, split at CR, LF or CR LF, no empty line for
// a final break).
class LineReader
{
public:
    // Opens the file as loadFileLines does; throws FormatError "Cannot open file ...".
    explicit LineReader(const std::filesystem::path& path, std::size_t blockSize = std::size_t{1} << 20);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // The next line, valid until the next call; false after the last one.
    bool next(std::string_view& line);

private:
    bool refill();

    std::filesystem::path m_path;
    std::FILE* m_file = nullptr;
    std::vector<char> m_buffer;
    std::size_t m_begin = 0; // first byte of the line not yet given
    std::size_t m_end = 0; // end of the bytes read
    bool m_eof = false; // no more bytes: the file ended or a NUL cut it
    bool m_skipLf = false; // the last line ended in a CR at the end of a block
};

} // namespace core
