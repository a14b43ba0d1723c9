#pragma once

#include <cstddef>
#include <exception>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

// The threads this process may run on (taskset and cgroups narrow them).
std::size_t usableCores();

// Calls `fn(i)` for every i below `count`, on as many threads as there are usable cores, the
// calling one included; each thread takes the next i as it finishes one. The first exception is
// rethrown once every thread has stopped.
template <typename F>
void forEachInParallel(std::size_t count, const F& fn)
{
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr failure;
    std::mutex failureMutex;
    const auto work = [&] {
        try {
            for (std::size_t i; !failed.load(std::memory_order_relaxed) && (i = next.fetch_add(1)) < count;)
                fn(i);
        } catch (...) {
            std::lock_guard lock(failureMutex);
            if (!failure)
                failure = std::current_exception();
            failed = true;
        }
    };
    std::vector<std::thread> helpers;
    const std::size_t threads = std::min(count, usableCores());
    for (std::size_t t = 1; t < threads; ++t) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            // Fewer threads do the same work.
            break;
        }
    }
    work();
    for (std::thread& helper : helpers)
        helper.join();
    if (failure)
        std::rethrow_exception(failure);
}
