#pragma once

#include "core/Hesap.h"
#include "core/LineList.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace core {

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

private:
    std::string m_room;
};

inline void LineSink::pushText(std::string_view crlfText, std::size_t lines)
{
    for (std::size_t k = 0; k < lines; ++k) {
        const std::size_t end = crlfText.find("\r\n");
        push_back(crlfText.substr(0, end));
        crlfText.remove_prefix(end + 2);
    }
}

// The lines as the bytes of a list file, for a writer that takes whole blocks. Its memory is kept
// across clear() and is not cleared before lines are written into it.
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

    std::string_view text() const noexcept { return {m_text.get(), m_used}; }
    void clear() noexcept
    {
        m_used = 0;
        m_lines = 0;
    }

private:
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
