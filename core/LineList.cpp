#include "core/LineList.h"

#include "base/Codepage.h"
#include "base/Errors.h"
#include "base/LargePages.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <future>
#include <memory>
#include <system_error>
#include <thread>

#ifdef _WIN32
#include <share.h>
#endif

namespace core {

namespace {

// Texts below this size are split on one thread.
constexpr std::size_t kSplitAlone = std::size_t{4} << 20;

// The first position at or behind `from` that starts a line: right behind a LF, or behind a CR that
// has no LF after it. The text's size when there is none.
std::size_t nextLineStart(std::string_view text, std::size_t from)
{
    for (std::size_t i = std::max<std::size_t>(from, 1); i < text.size(); ++i) {
        const char before = text[i - 1];
        if (before == '\n' || (before == '\r' && text[i] != '\n'))
            return i;
    }
    return text.size();
}

} // namespace

LineList LineList::fromText(std::string text, std::size_t parts)
{
    LineList list;
    const auto nul = text.find('\0');
    if (nul != std::string::npos)
        text.resize(nul);
    list.m_text = std::move(text);
    const std::string_view all = list.m_text;
    // A big text is cut into parts that start where lines start, one for each core. The parts'
    // lines are counted on threads of their own; then each thread writes its part's lines into
    // their place in the one list, which is never copied or grown.
    if (parts == 0)
        parts = all.size() < kSplitAlone ? 1 : std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::size_t> starts = {0};
    for (std::size_t k = 1; k < parts; ++k)
        starts.push_back(std::max(starts.back(), nextLineStart(all, all.size() / parts * k)));
    starts.push_back(all.size());
    const auto part = [&](std::size_t k) { return all.substr(starts[k], starts[k + 1] - starts[k]); };
    const auto onEachPart = [parts](const auto& f) {
        std::vector<std::future<void>> running;
        for (std::size_t k = 1; k < parts; ++k)
            running.push_back(std::async(std::launch::async, f, k));
        f(0);
        for (std::future<void>& p : running)
            p.get();
    };
    std::vector<std::size_t> firsts(parts + 1, 0); // the index of each part's first line
    onEachPart([&](std::size_t k) {
        std::size_t count = 0;
        forEachLine(part(k), [&count](std::string_view) { ++count; });
        firsts[k + 1] = count;
    });
    for (std::size_t k = 0; k < parts; ++k)
        firsts[k + 1] += firsts[k];
    list.m_spans.resize(firsts[parts]);
    adviseLargePages(list.m_spans.data(), list.m_spans.size() * sizeof(Span));
    const char* const base = all.data();
    onEachPart([&](std::size_t k) {
        Span* out = list.m_spans.data() + firsts[k];
        forEachLine(part(k), [&out, base](std::string_view line) {
            *out++ = Span(static_cast<std::size_t>(line.data() - base), line.size());
        });
    });
    return list;
}

std::size_t LineList::append(std::string_view bytes)
{
    dropOpenLine();
    const std::size_t offset = m_text.size();
    m_text.append(bytes);
    return offset;
}

void LineList::dropOpenLine() noexcept
{
    if (m_open != kNoOpenLine) {
        m_text.resize(m_open);
        m_open = kNoOpenLine;
    }
}

char* LineList::beginLine(std::size_t capacity)
{
    dropOpenLine();
    const std::size_t offset = m_text.size();
    m_text.resize(offset + capacity);
    m_open = offset;
    return m_text.data() + offset;
}

void LineList::addLine(std::size_t length)
{
    m_text.resize(m_open + length);
    m_spans.push_back({m_open, length});
    m_open = kNoOpenLine;
}

void LineList::push_back(std::string_view line)
{
    const std::size_t offset = append(line);
    m_spans.push_back({offset, line.size()});
}

void LineList::append(const LineList& other)
{
    const std::size_t base = append(std::string_view(other.m_text));
    m_spans.reserve(m_spans.size() + other.m_spans.size());
    for (const Span& s : other.m_spans)
        m_spans.push_back({base + s.offset, s.length});
}

void LineList::insert(std::size_t i, std::string_view line)
{
    const std::size_t offset = append(line);
    m_spans.insert(m_spans.begin() + static_cast<std::ptrdiff_t>(i), Span{offset, line.size()});
}

void LineList::erase(std::size_t i)
{
    m_spans.erase(m_spans.begin() + static_cast<std::ptrdiff_t>(i));
}

void LineList::replace(std::size_t i, std::string_view line)
{
    if (line.size() <= m_spans[i].length) {
        // Fits where the old line was (no other line shares those bytes).
        line.copy(m_text.data() + m_spans[i].offset, line.size());
        m_spans[i].length = line.size();
        return;
    }
    m_spans[i] = {append(line), line.size()};
}

void LineList::clear() noexcept
{
    m_open = kNoOpenLine;
    m_text.clear();
    m_text.shrink_to_fit();
    m_spans.clear();
    m_spans.shrink_to_fit();
}

void LineList::reserve(std::size_t lines, std::size_t bytes)
{
    const bool newSpans = lines > m_spans.capacity();
    const bool newText = bytes > m_text.capacity();
    m_spans.reserve(lines);
    m_text.reserve(bytes);
    if (newSpans)
        adviseLargePages(m_spans.data() + m_spans.size(), (m_spans.capacity() - m_spans.size()) * sizeof(Span));
    if (newText)
        adviseLargePages(m_text.data() + m_text.size(), m_text.capacity() - m_text.size());
}

std::size_t LineList::fileSize() const noexcept
{
    std::size_t total = 0;
    for (const Span& s : m_spans)
        total += s.length + 2;
    return total;
}

std::vector<std::string> LineList::toVector() const
{
    std::vector<std::string> out;
    out.reserve(size());
    for (std::size_t i = 0; i < size(); ++i)
        out.emplace_back((*this)[i]);
    return out;
}

namespace {

struct FileCloser
{
    void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

} // namespace

[[noreturn]] void throwCannotOpen(const std::filesystem::path& path, int error)
{
    std::error_code ec;
    auto full = std::filesystem::absolute(path, ec);
    if (ec)
        full = path;
    throw FormatError(fillMessage(msg::CannotOpen, {pathToUtf8(full), std::generic_category().message(error)}));
}

namespace {

FileHandle openForReading(const std::filesystem::path& path)
{
    return FileHandle(openFileForReading(path));
}

} // namespace

std::FILE* openFileForReading(const std::filesystem::path& path)
{
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        throwCannotOpen(path, EISDIR);
    errno = 0;
#ifdef _WIN32
    std::FILE* file = _wfsopen(path.c_str(), L"rb", _SH_DENYWR);
#else
    std::FILE* file = std::fopen(path.c_str(), "rb");
#endif
    if (!file)
        throwCannotOpen(path, errno ? errno : ENOENT);
    return file;
}

std::string readFileBytes(const std::filesystem::path& path, const ReadProgress& progress)
{
    FileHandle file = openForReading(path);
    std::error_code ec;
    // Read straight into the result; the size is a hint only (the file may grow or shrink).
    const auto hint = std::filesystem::file_size(path, ec);
    const std::size_t expected = ec ? std::size_t{0} : static_cast<std::size_t>(hint);
    std::string bytes;
    bytes.reserve(expected);
    adviseLargePages(bytes.data(), bytes.capacity());
    bytes.resize(expected);
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            // Full to the size hint: look for more before growing, so that the usual case ends
            // without a second buffer.
            char probe[1 << 12];
            const std::size_t more = std::fread(probe, 1, sizeof probe, file.get());
            if (more == 0) {
                if (std::ferror(file.get()))
                    throwCannotOpen(path, errno ? errno : EIO);
                break;
            }
            bytes.resize(filled);
            bytes.append(probe, more);
            filled += more;
            bytes.resize(std::max(bytes.size() * 2, filled + (std::size_t{1} << 16)));
        }
        // At most a megabyte a call, so that progress can be told.
        const std::size_t want = std::min(bytes.size() - filled, std::size_t{1} << 20);
        const std::size_t got = std::fread(bytes.data() + filled, 1, want, file.get());
        filled += got;
        if (progress)
            progress(filled, ec ? 0 : static_cast<std::uint64_t>(hint));
        if (got == 0) {
            if (std::ferror(file.get()))
                throwCannotOpen(path, errno ? errno : EIO);
            break;
        }
    }
    bytes.resize(filled);
    return bytes;
}

LineList loadFileLines(const std::filesystem::path& path, const ReadProgress& progress)
{
    return LineList::fromText(readFileBytes(path, progress));
}

} // namespace core
