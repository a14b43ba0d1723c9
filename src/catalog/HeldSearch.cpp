#include "catalog/HeldSearch.h"

#include "catalog/ParallelFor.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace {

// Threads that wait for searches, one fewer than the usable cores. A search's thread works too
// and never waits for a helper to start: on a busy computer a new thread may wait many
// milliseconds for its first turn, and a search that made its own threads would wait for each
// of them. A helper that wakes late finds the work done.
class SearchHelpers {
public:
    // `fn(i)` for every i below `count`, on the calling thread and on the helpers that are free;
    // returns once every i has run. The first exception is rethrown.
    template <typename F>
    void run(std::size_t count, const F& fn)
    {
        auto job = std::make_shared<Job>();
        job->count = count;
        job->fn = [&fn](std::size_t i) { fn(i); };
        {
            std::lock_guard lock(m_mutex);
            start();
            m_jobs.push_back(job);
        }
        m_wake.notify_all();
        work(*job);
        {
            std::lock_guard lock(m_mutex);
            std::erase(m_jobs, job);
        }
        std::unique_lock lock(job->mutex);
        job->finished.wait(lock, [&] { return job->done == job->count; });
        if (job->failure)
            std::rethrow_exception(job->failure);
    }

    ~SearchHelpers()
    {
        {
            std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
    }

private:
    struct Job {
        std::size_t count = 0;
        std::function<void(std::size_t)> fn;
        std::atomic<std::size_t> next{0};
        std::mutex mutex;
        std::condition_variable finished;
        std::size_t done = 0;
        std::exception_ptr failure;
    };

    // Under m_mutex.
    void start()
    {
        if (m_started)
            return;
        m_started = true;
        for (std::size_t t = 1; t < usableCores(); ++t) {
            try {
                m_threads.emplace_back([this] { serve(); });
            } catch (const std::system_error&) {
                // Fewer helpers do the same work.
                break;
            }
        }
    }

    static void work(Job& job)
    {
        for (std::size_t i; (i = job.next.fetch_add(1)) < job.count;) {
            std::exception_ptr failure;
            try {
                job.fn(i);
            } catch (...) {
                failure = std::current_exception();
            }
            std::lock_guard lock(job.mutex);
            if (failure && !job.failure)
                job.failure = failure;
            if (++job.done == job.count)
                job.finished.notify_all();
        }
    }

    void serve()
    {
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [&] {
                    return m_quit || std::any_of(m_jobs.begin(), m_jobs.end(),
                                                 [](const auto& j) { return j->next.load() < j->count; });
                });
                if (m_quit)
                    return;
                for (const auto& j : m_jobs) {
                    if (j->next.load() < j->count) {
                        job = j;
                        break;
                    }
                }
            }
            // The job's own thread may have taken its last range meanwhile.
            if (job)
                work(*job);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<Job>> m_jobs;
    std::vector<std::thread> m_threads;
    bool m_started = false;
    bool m_quit = false;
};

SearchHelpers& searchHelpers()
{
    static SearchHelpers helpers;
    return helpers;
}

struct SearchRange {
    uint32_t drive;
    std::size_t from;
    std::size_t to;
    int64_t firstId;
    int64_t lastId;
};

// A range read to its end or to its share of the hits.
struct ReadRange {
    int64_t lastId;
    std::size_t hits;
};

} // namespace

std::optional<std::vector<HeldHit>> findHeld(const std::vector<std::shared_ptr<const NameIndex>>& indexes,
                                             const std::vector<std::string>& terms, std::size_t max,
                                             const std::function<bool()>& stopped, std::size_t rangeEntries)
{
    if (max == 0 || terms.empty())
        return std::vector<HeldHit>{};
    rangeEntries = std::max<std::size_t>(rangeEntries, 1);
    std::vector<SearchRange> ranges;
    for (std::size_t d = 0; d < indexes.size(); ++d) {
        const NameIndex& index = *indexes[d];
        for (std::size_t from = 0; from < index.size(); from += rangeEntries) {
            const std::size_t to = std::min(index.size(), from + rangeEntries);
            ranges.push_back({uint32_t(d), from, to, index.idAt(from), index.idAt(to - 1)});
        }
    }
    // Earliest first, so that the ranges whose hits come first in the list are read first.
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](const SearchRange& a, const SearchRange& b) { return a.firstId < b.firstId; });

    std::vector<std::vector<uint32_t>> found(ranges.size());
    std::vector<ReadRange> read;
    std::mutex readMutex;
    std::atomic<bool> halted{false};
    searchHelpers().run(ranges.size(), [&](std::size_t i) {
        if (halted.load(std::memory_order_relaxed))
            return;
        if (stopped && stopped()) {
            halted = true;
            return;
        }
        const SearchRange& range = ranges[i];
        // Hits of ranges wholly before this one come first in the list: this range only needs
        // what they leave.
        std::size_t before = 0;
        {
            std::lock_guard lock(readMutex);
            for (const ReadRange& done : read) {
                if (done.lastId < range.firstId)
                    before += done.hits;
            }
        }
        if (before >= max)
            return;
        std::optional<std::vector<uint32_t>> positions =
            indexes[range.drive]->findAt(terms, max - before, stopped, range.from, range.to);
        if (!positions) {
            halted = true;
            return;
        }
        found[i] = std::move(*positions);
        std::lock_guard lock(readMutex);
        read.push_back({range.lastId, found[i].size()});
    });
    if (halted)
        return std::nullopt;

    std::vector<HeldHit> hits;
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        const NameIndex& index = *indexes[ranges[i].drive];
        for (uint32_t position : found[i])
            hits.push_back({ranges[i].drive, position, index.idAt(position)});
    }
    std::sort(hits.begin(), hits.end(), [](const HeldHit& a, const HeldHit& b) { return a.id < b.id; });
    if (hits.size() > max)
        hits.resize(max);
    return hits;
}
