#pragma once

#include <algorithm>
#include <cstddef>
#include <future>
#include <thread>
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

} // namespace core
