#pragma once

#include "LineList.h"

#include <cstddef>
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
    // A hint of what is coming.
    virtual void reserve(std::size_t lines, std::size_t bytes) { (void)lines, (void)bytes; }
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

private:
    LineList& m_list;
};

} // namespace core
