#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace core {

// Gives a file's text in blocks of whole lines without holding the whole file. Splitting the blocks
// one after the other with forEachLine gives the lines of LineList::fromText of the file's bytes (cut
// at the first NUL, split at CR, LF or CR LF, no empty line for a final break): a block ends right
// after a line break, never between a CR and its LF, or where the text ends.
class LineReader
{
public:
    // Opens the file as loadFileLines does; throws FormatError "Cannot open file ...".
    LineReader(const std::filesystem::path& path, std::size_t blockSize);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // Puts the next block at the start of `buffer`, which grows as needed and is never shrunk (keep it
    // for the next blocks: its memory is then not cleared again), and gives the block's size: about
    // blockSize bytes, more when a line is longer. 0 once the text is used up.
    std::size_t nextBlock(std::vector<char>& buffer);

private:
    void read(std::vector<char>& buffer, std::size_t& used);

    std::filesystem::path m_path;
    std::FILE* m_file = nullptr;
    std::size_t m_blockSize;
    std::string m_carry; // the bytes after the last block: the start of its next line
    bool m_eof = false; // no more bytes: the file ended or a NUL cut it
};

} // namespace core
