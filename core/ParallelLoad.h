#pragma once

#include "core/JobFormat.h"
#include "core/Workspace.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <string_view>
#include <thread>
#include <vector>

// The readers' work on lines already in SourceList, spread over all cores: chunks of lines are
// read on worker threads and their lines reach the lists in file order on the calling thread, so
// the lists end exactly as readObservationLines and readCoordinateLines leave them. A failing line
// throws its FormatError once every line before it is in the lists, and nothing after it is added.
namespace core {

// Told on the calling thread after each chunk has reached the lists: the SourceList lines done.
using LoadTick = std::function<void(std::size_t linesDone, std::size_t linesTotal)>;

struct LoadOptions
{
    LoadTick tick;
    std::size_t chunkLines = 16384; // lines a worker reads at a time
    unsigned workers = 0; // 0: one per core
};

void readObservationLinesParallel(Workspace& ws, const LoadOptions& options = {});
void readCoordinateLinesParallel(Workspace& ws, std::string_view jobPath8, const JobTime& now,
                                 const LoadOptions& options = {});

// What a worker made of the items [begin, end): `Result` holds it, `error` the first failure, after
// which `Result` holds what came before the failing item.
template <class Result>
struct ChunkOf
{
    std::size_t begin = 0;
    std::size_t end = 0;
    Result result;
    std::exception_ptr error;
};

// Runs `work(ChunkOf<Result>&)` on worker threads over the items [0, total) chunk by chunk and
// hands the chunks to `deliver(ChunkOf<Result>&)` on this thread in order, then tells the tick. A
// chunk that failed is delivered and its failure thrown; nothing after it is delivered. `prepare`
// runs on this thread before a chunk starts. Chunks are reused: `work` finds the result of an
// earlier chunk and must clear it first.
template <class Result, class Prepare, class Work, class Deliver>
void runChunks(std::size_t total, const LoadOptions& options, Prepare prepare, Work work, Deliver deliver)
{
    using Chunk = ChunkOf<Result>;
    const unsigned workers = options.workers ? options.workers : std::max(1u, std::thread::hardware_concurrency());
    const std::size_t chunkLines = std::max<std::size_t>(1, options.chunkLines);
    // Two chunks a worker in flight: one being read, one waiting for its turn to be delivered.
    const std::size_t depth = 2 * std::size_t{workers};
    std::atomic<bool> stop{false};
    // Delivered chunks wait here for the next ones: their memory is used again, not faulted in anew.
    std::vector<std::unique_ptr<Chunk>> spare;
    std::deque<std::future<std::unique_ptr<Chunk>>> pending;
    // Chunks still running when this ends early (a failure, an exception of deliver or the tick)
    // skip their work; the futures wait for them.
    struct StopGuard
    {
        std::atomic<bool>& stop;
        ~StopGuard() { stop = true; }
    } guard{stop};
    std::size_t next = 0;
    const auto launch = [&] {
        std::unique_ptr<Chunk> chunk;
        if (spare.empty()) {
            chunk = std::make_unique<Chunk>();
        } else {
            chunk = std::move(spare.back());
            spare.pop_back();
        }
        chunk->begin = next;
        chunk->end = std::min(total, next + chunkLines);
        next = chunk->end;
        prepare(*chunk);
        pending.push_back(std::async(std::launch::async, [&work, &stop, c = std::move(chunk)]() mutable {
            if (!stop) {
                try {
                    work(*c);
                } catch (...) {
                    c->error = std::current_exception();
                }
            }
            return std::move(c);
        }));
    };
    while (next < total && pending.size() < depth)
        launch();
    while (!pending.empty()) {
        std::unique_ptr<Chunk> chunk = pending.front().get();
        pending.pop_front();
        if (chunk->error) {
            stop = true;
            deliver(*chunk);
            std::rethrow_exception(chunk->error);
        }
        deliver(*chunk);
        const std::size_t done = chunk->end;
        spare.push_back(std::move(chunk));
        if (next < total)
            launch();
        if (options.tick)
            options.tick(done, total);
    }
}

} // namespace core
