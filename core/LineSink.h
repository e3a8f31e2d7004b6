#pragma once

#include "core/Hesap.h"
#include "core/LineList.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// A piece of a line at least this long is passed on by reference rather than copied, where a sink can
// (see LineSink::pushPieces): lines of some hundred megabytes are then written without copies of them.
inline constexpr std::size_t kLongPiece = std::size_t{64} << 10;

// Where a reader puts the lines it builds: a list in memory, or a file written as the lines come.
// A reader adds lines in order and puts at most one line in front, after all others.
class LineSink
{
public:
    virtual ~LineSink() = default;
    virtual void push_back(std::string_view line) = 0;
    virtual void insertFront(std::string_view line) = 0;
    virtual std::size_t size() const = 0;
    // Adds `lines` lines given as the bytes of a list file: each line followed by CR LF.
    virtual void pushText(std::string_view crlfText, std::size_t lines);
    // A hint of what is coming.
    virtual void reserve(std::size_t lines, std::size_t bytes) { (void)lines, (void)bytes; }

    // Room at the end for one line of at most `capacity` bytes, written in place; addLine(length)
    // then adds its first `length` bytes as a line. A line begun and not added is dropped by the next
    // beginLine, and no other call may come between the two.
    virtual char* beginLine(std::size_t capacity)
    {
        if (m_room.size() < capacity)
            m_room.resize(capacity);
        return m_room.data();
    }
    virtual void addLine(std::size_t length) { push_back(std::string_view(m_room.data(), length)); }

    // Adds one line given as the pieces it is made of, for a line with a long piece. A sink that
    // passes its lines on later (TextSink) may keep the long pieces that lie inside `source` by
    // reference: `source` then stays valid until they have been passed on.
    virtual void pushPieces(std::span<const std::string_view> pieces, std::string_view source);

private:
    std::string m_room;
};

inline void LineSink::pushPieces(std::span<const std::string_view> pieces, std::string_view)
{
    std::size_t length = 0;
    for (std::string_view piece : pieces)
        length += piece.size();
    char* out = beginLine(length);
    for (std::string_view piece : pieces)
        out = putText(out, piece);
    addLine(length);
}

inline void LineSink::pushText(std::string_view crlfText, std::size_t lines)
{
    for (std::size_t k = 0; k < lines; ++k) {
        const std::size_t end = crlfText.find("\r\n");
        push_back(crlfText.substr(0, end));
        crlfText.remove_prefix(end + 2);
    }
}

// The lines as the bytes of a list file, for a writer that takes whole blocks. Its memory is kept
// across clear() and is not cleared before lines are written into it. The long pieces of a line given
// by pushPieces are kept by reference, not copied into the text.
class TextSink final : public LineSink
{
public:
    void push_back(std::string_view line) override
    {
        char* const out = beginLine(line.size());
        putText(out, line);
        addLine(line.size());
    }
    void insertFront(std::string_view line) override
    {
        makeRoom(line.size() + 2);
        std::memmove(m_text.get() + line.size() + 2, m_text.get(), m_used);
        putText(putText(m_text.get(), line), "\r\n");
        m_used += line.size() + 2;
        ++m_lines;
        for (Kept& kept : m_kept) {
            ++kept.line;
            kept.lineStart += line.size() + 2;
            kept.at += line.size() + 2;
        }
    }
    std::size_t size() const override { return m_lines; }
    void reserve(std::size_t lines, std::size_t bytes) override { makeRoom(bytes + 2 * lines); }
    char* beginLine(std::size_t capacity) override
    {
        makeRoom(capacity + 2);
        return m_text.get() + m_used;
    }
    void addLine(std::size_t length) override
    {
        char* const end = m_text.get() + m_used + length;
        end[0] = '\r';
        end[1] = '\n';
        m_used += length + 2;
        ++m_lines;
    }

    void pushPieces(std::span<const std::string_view> pieces, std::string_view source) override
    {
        const std::size_t start = m_used;
        std::size_t own = 0;
        for (std::string_view piece : pieces)
            own += keeps(piece, source) ? 0 : piece.size();
        char* out = beginLine(own);
        for (std::string_view piece : pieces) {
            if (keeps(piece, source))
                m_kept.push_back({m_lines, start, static_cast<std::size_t>(out - m_text.get()), piece, source});
            else
                out = putText(out, piece);
        }
        addLine(own);
    }

    // Passes the lines on to `sink` in order: as text, and those with kept pieces piece by piece.
    void sendTo(LineSink& sink) const
    {
        std::size_t sentBytes = 0;
        std::size_t sentLines = 0;
        for (std::size_t k = 0; k < m_kept.size();) {
            const Kept& first = m_kept[k];
            if (first.line > sentLines)
                sink.pushText(text().substr(sentBytes, first.lineStart - sentBytes), first.line - sentLines);
            std::vector<std::string_view> pieces;
            std::size_t at = first.lineStart;
            for (; k < m_kept.size() && m_kept[k].line == first.line; ++k) {
                pieces.push_back(text().substr(at, m_kept[k].at - at));
                pieces.push_back(m_kept[k].piece);
                at = m_kept[k].at;
            }
            const std::size_t end = text().find("\r\n", at);
            pieces.push_back(text().substr(at, end - at));
            sink.pushPieces(pieces, first.source);
            sentBytes = end + 2;
            sentLines = first.line + 1;
        }
        if (m_lines > sentLines)
            sink.pushText(text().substr(sentBytes), m_lines - sentLines);
    }

    // The bytes of the lines, less the pieces kept by reference.
    std::string_view text() const noexcept { return {m_text.get(), m_used}; }
    void clear() noexcept
    {
        m_used = 0;
        m_lines = 0;
        m_kept.clear();
    }

private:
    // A long piece of a line, kept where it is: the line's number and start in the text, and where in
    // the text the piece goes.
    struct Kept
    {
        std::size_t line;
        std::size_t lineStart;
        std::size_t at;
        std::string_view piece;
        std::string_view source;
    };

    static bool keeps(std::string_view piece, std::string_view source) noexcept
    {
        const std::less_equal<const char*> notAfter;
        return piece.size() >= kLongPiece && notAfter(source.data(), piece.data())
               && notAfter(piece.data() + piece.size(), source.data() + source.size());
    }

    // Room for `bytes` more behind the lines.
    void makeRoom(std::size_t bytes)
    {
        if (m_capacity - m_used >= bytes)
            return;
        const std::size_t capacity = std::max(m_used + bytes, 2 * m_capacity);
        std::unique_ptr<char[]> text(new char[capacity]);
        if (m_used > 0)
            std::memcpy(text.get(), m_text.get(), m_used);
        m_text = std::move(text);
        m_capacity = capacity;
    }

    std::unique_ptr<char[]> m_text;
    std::size_t m_capacity = 0;
    std::size_t m_used = 0;
    std::size_t m_lines = 0;
    std::vector<Kept> m_kept;
};

// Lines not kept: what a reader writes that nobody needs.
class NullSink final : public LineSink
{
public:
    void push_back(std::string_view) override { }
    void insertFront(std::string_view) override { }
    std::size_t size() const override { return 0; }
};

class ListSink final : public LineSink
{
public:
    explicit ListSink(LineList& list)
        : m_list(list)
    {
    }
    void push_back(std::string_view line) override { m_list.push_back(line); }
    void insertFront(std::string_view line) override { m_list.insert(0, line); }
    std::size_t size() const override { return m_list.size(); }
    void reserve(std::size_t lines, std::size_t bytes) override { m_list.reserve(lines, bytes); }
    char* beginLine(std::size_t capacity) override { return m_list.beginLine(capacity); }
    void addLine(std::size_t length) override { m_list.addLine(length); }

private:
    LineList& m_list;
};

} // namespace core
