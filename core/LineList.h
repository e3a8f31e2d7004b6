#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace core {

// The position of the first CR or LF in [from, size) of `text`; `size` when there is none. Sixteen
// bytes are looked at a time where the processor has SSE2 (every x86-64 one).
inline std::size_t findLineBreak(const char* text, std::size_t from, std::size_t size) noexcept
{
#ifdef __SSE2__
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (; size - from >= 16; from += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + from));
        const int hits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf)));
        if (hits != 0)
            return from + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(hits)));
    }
#endif
    for (; from < size; ++from)
        if (text[from] == '\r' || text[from] == '\n')
            return from;
    return size;
}

// Calls `f(std::string_view line)` for each line of `text`, split at CR, LF or CR LF; a last line
// without a break counts, a break at the very end adds no empty line. NULs are not looked at.
template <class F>
void forEachLine(std::string_view text, F&& f)
{
    const char* const base = text.data();
    const std::size_t n = text.size();
    std::size_t start = 0;
    while (start < n) {
        const std::size_t end = findLineBreak(base, start, n);
        f(std::string_view(base + start, end - start));
        if (end == n)
            break;
        const bool crlf = base[end] == '\r' && end + 1 < n && base[end + 1] == '\n';
        start = end + (crlf ? 2 : 1);
    }
}

// An ordered list of cp1254 lines without line breaks, kept in one text buffer so that a list of a
// million lines costs its bytes plus a few words a line. Lines that are replaced or removed leave
// their old bytes in the buffer until clear().
class LineList
{
public:
    LineList() = default;

    // The lines of a file's bytes: cut at the first NUL, split at CR, LF or CR LF; a last line
    // without a break counts, a break at the very end adds no empty line. The text is split in
    // `parts` parts on as many threads; 0: one part for each core when the text is big.
    static LineList fromText(std::string text, std::size_t parts = 0);

    std::size_t size() const noexcept { return m_spans.size(); }
    bool empty() const noexcept { return m_spans.empty(); }
    std::string_view operator[](std::size_t i) const noexcept
    {
        return {m_text.data() + m_spans[i].offset, m_spans[i].length};
    }
    std::string_view back() const noexcept { return (*this)[size() - 1]; }

    void push_back(std::string_view line);
    // Room at the end for a line of at most `capacity` bytes, written in place; addLine(length) adds
    // its first `length` bytes as a line. Any other change drops a line begun and not added.
    char* beginLine(std::size_t capacity);
    void addLine(std::size_t length);
    // Adds the lines of `other` at the end, in their order.
    void append(const LineList& other);
    void insert(std::size_t i, std::string_view line);
    void erase(std::size_t i);
    void replace(std::size_t i, std::string_view line);
    void clear() noexcept;
    // Empties the list but keeps its memory for the lines to come.
    void clearKeepingMemory() noexcept
    {
        m_open = kNoOpenLine;
        m_text.clear();
        m_spans.clear();
    }
    void reserve(std::size_t lines, std::size_t bytes);

    // The lines with CR LF after each: the bytes of a list file.
    std::size_t fileSize() const noexcept;

    std::vector<std::string> toVector() const;

private:
    struct Span
    {
        // Left unset when made without values, so that a list sized for a file's lines is filled
        // by the threads that split it, each touching its own part of the memory first.
        Span() noexcept { } // not `= default`, which would have resize() zero it
        Span(std::size_t at, std::size_t size) noexcept
            : offset(at)
            , length(size)
        {
        }
        std::size_t offset;
        std::size_t length;
    };
    std::size_t append(std::string_view bytes);
    void dropOpenLine() noexcept;

    static constexpr std::size_t kNoOpenLine = static_cast<std::size_t>(-1);
    std::string m_text;
    std::vector<Span> m_spans;
    std::size_t m_open = kNoOpenLine; // where a line begun and not yet added starts
};

// Told how many of a file's bytes have been read (total: the file's size, 0 when unknown).
using ReadProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;

// Reads a whole file into lines as LineList::fromText does. The file is opened by its (Unicode)
// path, with other programs denied write access where the platform can do that.
// Throws FormatError "Cannot open file "PATH". REASON.".
LineList loadFileLines(const std::filesystem::path& path, const ReadProgress& progress = {});

// The whole of a file's bytes; throws as loadFileLines does.
std::string readFileBytes(const std::filesystem::path& path, const ReadProgress& progress = {});

// Opens a file for reading by its Unicode path, others denied write access where the platform can;
// throws FormatError "Cannot open file "PATH". REASON." with the full path.
std::FILE* openFileForReading(const std::filesystem::path& path);
[[noreturn]] void throwCannotOpen(const std::filesystem::path& path, int error);

} // namespace core
