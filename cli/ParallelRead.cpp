#include "cli/ParallelRead.h"

#include "core/Readers.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace cli {
namespace {

// A block's lines for each sink, as the bytes of a list file.
template <std::size_t N>
using Lists = std::array<core::TextSink, N>;

// What a worker gets: the bytes of whole lines, and what it needs to know of the lines before them.
// The reading thread only reads; cutting the lines is the worker's.
struct Block
{
    std::vector<char> buffer; // the first `size` bytes are the block's
    std::size_t size = 0;
    std::size_t lines = 0; // counted by the worker
    std::string lastStationBefore; // raw files: the last station record before the block
    bool first = false;
    std::vector<CoordMark> marks; // when asked for; input lines counted from the block's start

    std::string_view text() const noexcept { return {buffer.data(), size}; }
};

// Buffers handed back and forth between the reading thread and the workers, so that memory is
// allocated once rather than for every block.
template <class T>
class Pool
{
public:
    std::unique_ptr<T> take()
    {
        std::lock_guard lock(m_mutex);
        if (m_free.empty())
            return std::make_unique<T>();
        std::unique_ptr<T> item = std::move(m_free.back());
        m_free.pop_back();
        return item;
    }
    void give(std::unique_ptr<T> item)
    {
        std::lock_guard lock(m_mutex);
        m_free.push_back(std::move(item));
    }

private:
    std::mutex m_mutex;
    std::vector<std::unique_ptr<T>> m_free;
};

// A fixed set of threads that run the tasks given to them in order; a task's result, or what it
// threw, comes back through its future. Threads are made once rather than for every block. Going
// away, the set finishes the tasks still waiting.
class Workers
{
public:
    explicit Workers(std::size_t count)
    {
        m_threads.reserve(count);
        try {
            for (std::size_t k = 0; k < count; ++k)
                m_threads.emplace_back([this] { run(); });
        } catch (...) {
            stop();
            throw;
        }
    }
    ~Workers() { stop(); }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    template <class F>
    auto submit(F task) -> std::future<decltype(task())>
    {
        auto packaged = std::make_shared<std::packaged_task<decltype(task())()>>(std::move(task));
        auto result = packaged->get_future();
        {
            std::lock_guard lock(m_mutex);
            m_tasks.emplace_back([packaged] { (*packaged)(); });
        }
        m_wake.notify_one();
        return result;
    }

private:
    void run()
    {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
                if (m_tasks.empty())
                    return;
                task = std::move(m_tasks.front());
                m_tasks.pop_front();
            }
            task();
        }
    }
    void stop() noexcept
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        for (std::thread& t : m_threads)
            t.join();
        m_threads.clear();
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

template <std::size_t N>
void clearAll(Lists<N>& lists)
{
    for (core::TextSink& l : lists)
        l.clear();
}

// Reads blocks off `reader`, runs `process(Block&, Lists<N>&)` on worker threads (it counts the
// block's lines) and feeds the results to `sinks` in order. `track(blockText, lastStation)` sees
// every block as it is read.
template <std::size_t N, class Process, class Track>
std::size_t pipeline(core::LineReader& reader, const std::array<core::LineSink*, N>& sinks, Process process,
                     Track track, const CoordMarks& marks)
{
    using Result = std::pair<std::unique_ptr<Block>, std::unique_ptr<Lists<N>>>;
    // A worker for each core.
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    // One block more than there are workers, so that a worker finds the next block waiting while
    // this thread writes the one before and reads another.
    const std::size_t depth = cores + 1;
    Pool<Block> blocks;
    Pool<Lists<N>> results;
    Workers workers(cores); // goes before the pools its tasks use
    std::deque<std::future<Result>> pending;
    std::size_t total = 0;
    const auto drainOne = [&] {
        Result done = pending.front().get();
        pending.pop_front();
        Lists<N>& lists = *done.second;
        if (marks) {
            for (CoordMark& m : done.first->marks)
                m.inputLine += total;
            marks(done.first->marks);
        }
        for (std::size_t k = 0; k < N; ++k)
            lists[k].sendTo(*sinks[k]); // the block still holds the pieces kept by reference
        total += done.first->lines;
        clearAll<N>(lists);
        blocks.give(std::move(done.first));
        results.give(std::move(done.second));
    };
    std::string lastStation;
    for (bool first = true;; first = false) {
        std::unique_ptr<Block> block = blocks.take();
        block->first = first;
        block->lastStationBefore = lastStation;
        block->lines = 0;
        block->marks.clear();
        block->size = reader.nextBlock(block->buffer);
        if (block->size == 0)
            break;
        track(block->text(), lastStation);
        pending.push_back(workers.submit([&process, &results, b = std::move(block)]() mutable {
            std::unique_ptr<Lists<N>> out = results.take();
            process(*b, *out);
            return Result(std::move(b), std::move(out));
        }));
        if (pending.size() >= depth)
            drainOne();
    }
    while (!pending.empty())
        drainOne();
    return total;
}

// Whether a line may hold a number beyond the range of a double: one written with an exponent, or
// with more digits in a row than the largest double has.
bool mayExceedDouble(std::string_view line)
{
    std::size_t run = 0;
    for (char c : line) {
        if (c == 'e' || c == 'E')
            return true;
        run = c >= '0' && c <= '9' ? run + 1 : 0;
        if (run > 300)
            return true;
    }
    return false;
}

// The marks of the `count` coordinate lines that one input line made; `origins` tells their origins
// where the reader records them.
void markLines(Block& block, std::string_view line, std::size_t count, const core::CoordOrigin* origins)
{
    const bool keep = count > 0 && mayExceedDouble(line);
    for (std::size_t k = 0; k < count; ++k)
        block.marks.push_back({block.lines, origins && origins[k].station, keep ? std::string(line) : std::string()});
}

// The last line of `text` that starts with `c`, or an empty view.
std::string_view lastLineStartingWith(std::string_view text, char c)
{
    for (std::size_t i = text.size(); i-- > 0;) {
        if (text[i] != c || (i > 0 && text[i - 1] != '\n' && text[i - 1] != '\r'))
            continue;
        std::size_t end = i;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r')
            ++end;
        return text.substr(i, end - i);
    }
    return {};
}

} // namespace

std::size_t readObservations(core::LineReader& lines, int angleOrder, int coordOrder, core::LineSink& angles,
                             core::LineSink& coords, const CoordMarks& marks)
{
    const bool marking = static_cast<bool>(marks);
    const auto process = [=](Block& block, Lists<2>& out) {
        core::TextSink& a = out[0];
        core::TextSink& c = out[1];
        a.reserve(0, block.size + block.size / 2);
        c.reserve(0, block.size + block.size / 2);
        core::ObservationReader reader(angleOrder, coordOrder, a, c);
        if (!block.lastStationBefore.empty()) {
            // The instrument height this block starts with is the last station's before it.
            core::NullSink none;
            core::ObservationReader station(angleOrder, coordOrder, none, none);
            station.read(block.lastStationBefore);
            reader.setInstrumentHeight(station.instrumentHeight());
        }
        std::vector<core::CoordOrigin> origins;
        if (marking)
            reader.recordOrigins(origins);
        core::forEachLine(block.text(), [&](std::string_view line) {
            const std::size_t before = origins.size();
            reader.read(line);
            ++block.lines;
            if (marking)
                markLines(block, line, origins.size() - before, origins.data() + before);
        });
    };
    const auto track = [](std::string_view text, std::string& lastStation) {
        if (const std::string_view station = lastLineStartingWith(text, 'A'); !station.empty())
            lastStation.assign(station);
    };
    return pipeline<2>(lines, {&angles, &coords}, process, track, marks);
}

std::size_t readCoordinates(core::LineReader& lines, std::string_view sourceType, int coordOrder,
                            core::LineSink& coords, core::LineSink& dat, core::LineSink& inx, const CoordMarks& marks)
{
    const std::string type(sourceType);
    const bool marking = static_cast<bool>(marks);
    const auto process = [&type, coordOrder, marking](Block& block, Lists<3>& out) {
        core::TextSink& c = out[0];
        core::TextSink& d = out[1];
        core::TextSink& x = out[2];
        // A guess: one DAT and one INX line for each 40 bytes read; shorter lines make the texts grow.
        const std::size_t n = block.size / 40 + 1;
        c.reserve(0, block.size + block.size / 2);
        d.reserve(0, n * (core::JobLineWidth + 2));
        x.reserve(0, n * (core::IndexLineWidth + 2));
        core::CoordinateReader reader(type, coordOrder, c, d, x);
        if (!block.first)
            reader.continuing();
        core::forEachLine(block.text(), [&](std::string_view line) {
            const std::size_t before = c.size();
            reader.read(line);
            ++block.lines;
            if (marking)
                markLines(block, line, c.size() - before, nullptr);
        });
    };
    return pipeline<3>(
        lines, {&coords, &dat, &inx}, process, [](std::string_view, std::string&) {}, marks);
}

} // namespace cli
