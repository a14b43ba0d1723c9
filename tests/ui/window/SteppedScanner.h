#pragma once

#include "core/DriveScanner.h"
#include "platform/TaskCancelled.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

// A scanner the test (or scene) leads: it reports each progress it is handed, then ends as told.
class SteppedScanner final : public DriveScanner {
public:
    ScanProgress scan(int64_t, const std::string&, const std::string&, DriveKind, const ProgressHandler& progress,
                      std::stop_token stop) override
    {
        std::unique_lock lock(m_mutex);
        while (true) {
            m_wake.wait_for(lock, std::chrono::milliseconds(1),
                            [&] { return !m_reports.empty() || m_end || stop.stop_requested(); });
            if (stop.stop_requested())
                throw TaskCancelled();
            if (!m_reports.empty()) {
                const ScanProgress next = m_reports.front();
                m_reports.pop_front();
                lock.unlock();
                progress(next);
                lock.lock();
                continue;
            }
            if (m_end) {
                const End end = *m_end;
                m_end.reset();
                if (!end.failure.empty())
                    throw std::runtime_error(end.failure);
                return end.totals;
            }
        }
    }
    void report(const ScanProgress& progress)
    {
        std::lock_guard lock(m_mutex);
        m_reports.push_back(progress);
        m_wake.notify_all();
    }
    void succeed(const ScanProgress& totals) { end(totals, {}); }
    void fail(const std::string& why) { end({}, why); }

private:
    struct End {
        ScanProgress totals;
        std::string failure;
    };
    // Filled in place: GCC 12 takes the move of a braced temporary into the optional for a read
    // of uninitialised strings (-Wmaybe-uninitialized) in optimised builds.
    void end(const ScanProgress& totals, const std::string& failure)
    {
        std::lock_guard lock(m_mutex);
        m_end.emplace();
        m_end->totals = totals;
        m_end->failure = failure;
        m_wake.notify_all();
    }
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<ScanProgress> m_reports;
    std::optional<End> m_end;
};
