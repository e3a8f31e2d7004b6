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

// Makes the texts of [0, count) a batch of `batch` items at a time, on as many threads as there are
// cores: make(first, end, texts) fills `texts` (of a kind that is default-constructible, movable and
// has clear()), which come empty, with the texts of the items [first, end). The calling thread hands
// each batch's texts to put(texts, first, end) in order while later batches are made, and gives
// their memory to a later batch; so texts of any size cost the memory of a few batches. When a batch
// throws, its exception is thrown once the batches begun have ended, and nothing after it is put.
template <class Texts, class Make, class Put>
void inOrderedBatchesOf(std::size_t count, std::size_t batch, Make&& make, Put&& put)
{
    const std::size_t threads = std::max(1u, std::thread::hardware_concurrency());
    std::vector<Texts> spare;
    struct Running
    {
        std::future<Texts> texts;
        std::size_t first, end;
    };
    // After `spare`, so that its futures, which wait for their threads, go first.
    std::deque<Running> running;
    const auto start = [&](std::size_t first, std::size_t end) {
        Texts texts;
        if (!spare.empty()) {
            texts = std::move(spare.back());
            spare.pop_back();
            texts.clear();
        }
        running.push_back({std::async(
                               std::launch::async,
                               [&make, first, end](Texts into) {
                                   make(first, end, into);
                                   return into;
                               },
                               std::move(texts)),
                           first, end});
    };
    const auto putFirst = [&] {
        Texts texts = running.front().texts.get();
        const std::size_t first = running.front().first, end = running.front().end;
        running.pop_front();
        put(std::as_const(texts), first, end);
        spare.push_back(std::move(texts));
    };
    for (std::size_t first = 0; first < count; first += batch) {
        if (running.size() == threads)
            putFirst();
        start(first, std::min(count, first + batch));
    }
    while (!running.empty())
        putFirst();
}

// The same for one text a batch: make(first, end, text) appends to a std::string, put(text, first,
// end) takes a std::string_view.
template <class Make, class Put>
void inOrderedBatches(std::size_t count, std::size_t batch, Make&& make, Put&& put)
{
    inOrderedBatchesOf<std::string>(count, batch, std::forward<Make>(make),
                                    [&put](const std::string& text, std::size_t first, std::size_t end) {
                                        put(std::string_view(text), first, end);
                                    });
}

} // namespace core
