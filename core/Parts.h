#pragma once

#include <algorithm>
#include <cstddef>
#include <deque>
#include <future>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace core {

// Cuts [0, count) into one part for each core (a single part below `alone` items) and calls
// f(first, end) for each part, the first on the calling thread and the others on threads of their
// own. Gives the parts' results in order. When parts throw, the first part's exception is thrown,
// after every part has ended.
template <class F>
auto inParts(std::size_t count, std::size_t alone, F&& f) -> std::vector<decltype(f(std::size_t{}, std::size_t{}))>
{
    using Result = decltype(f(std::size_t{}, std::size_t{}));
    const std::size_t parts
        = count < alone ? 1 : std::min<std::size_t>(count, std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::future<Result>> others;
    for (std::size_t k = 1; k < parts; ++k)
        others.push_back(std::async(std::launch::async, f, count * k / parts, count * (k + 1) / parts));
    std::vector<Result> results;
    results.reserve(parts);
    std::exception_ptr failure;
    try {
        results.push_back(f(std::size_t{0}, count / parts));
    } catch (...) {
        failure = std::current_exception();
    }
    for (std::future<Result>& part : others) {
        try {
            results.push_back(part.get());
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    return results;
}

// Makes the text of [0, count) a batch of `batch` items at a time, on as many threads as there are
// cores: make(first, end, text) appends the text of the items [first, end) to `text`, which comes
// empty. The calling thread hands each batch's text to put(text, first, end) in order while later
// batches are made, and gives its memory to a later batch; so a text of any size costs the memory of
// a few batches. When a batch throws, its exception is thrown once the batches begun have ended, and
// nothing after it is put.
template <class Make, class Put>
void inOrderedBatches(std::size_t count, std::size_t batch, Make&& make, Put&& put)
{
    const std::size_t threads = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::string> spare;
    struct Running
    {
        std::future<std::string> text;
        std::size_t first, end;
    };
    // After `spare`, so that its futures, which wait for their threads, go first.
    std::deque<Running> running;
    const auto start = [&](std::size_t first, std::size_t end) {
        std::string text;
        if (!spare.empty()) {
            text = std::move(spare.back());
            spare.pop_back();
            text.clear();
        }
        running.push_back({std::async(
                               std::launch::async,
                               [&make, first, end](std::string into) {
                                   make(first, end, into);
                                   return into;
                               },
                               std::move(text)),
                           first, end});
    };
    const auto putFirst = [&] {
        std::string text = running.front().text.get();
        const std::size_t first = running.front().first, end = running.front().end;
        running.pop_front();
        put(std::string_view(text), first, end);
        spare.push_back(std::move(text));
    };
    for (std::size_t first = 0; first < count; first += batch) {
        if (running.size() == threads)
            putFirst();
        start(first, std::min(count, first + batch));
    }
    while (!running.empty())
        putFirst();
}

} // namespace core
