#pragma once

#include "catalog/Database.h"
#include "ui/insights/SearchRuns.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

// A query body for the search view that records every call and holds it until the test lets it
// go; it then answers with what `answer` gives for the query (or fails, when `failing`). Its
// state is shared with the bodies, so a body let go after the test ended touches nothing freed.
class HeldQueries {
public:
    struct Call {
        std::string query;
        std::optional<int64_t> driveId;
        int64_t limit = 0;
        std::stop_token stop;
    };

    HeldQueries() = default;
    ~HeldQueries() { releaseAll(); }
    HeldQueries(const HeldQueries&) = delete;
    HeldQueries& operator=(const HeldQueries&) = delete;

    SearchRuns::Query body() const
    {
        return [shared = m_shared](const std::string& query, std::optional<int64_t> driveId, int64_t limit,
                                   std::stop_token stop) {
            std::unique_lock lock(shared->mutex);
            const std::size_t index = shared->calls.size();
            shared->calls.push_back({query, driveId, limit, stop});
            shared->changed.notify_all();
            shared->changed.wait(lock, [&] { return shared->released > index; });
            if (shared->failing)
                throw std::runtime_error("the catalog failed");
            return shared->answer ? shared->answer(query) : Database::SearchHits{};
        };
    }

    void setAnswer(std::function<Database::SearchHits(const std::string&)> answer)
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->answer = std::move(answer);
    }
    void setFailing(bool failing)
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->failing = failing;
    }
    // Lets the oldest held call answer.
    void releaseOne()
    {
        std::lock_guard lock(m_shared->mutex);
        ++m_shared->released;
        m_shared->changed.notify_all();
    }
    void releaseAll()
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->released = std::size_t(-1) / 2;
        m_shared->changed.notify_all();
    }
    std::size_t count() const
    {
        std::lock_guard lock(m_shared->mutex);
        return m_shared->calls.size();
    }
    Call call(std::size_t i) const
    {
        std::lock_guard lock(m_shared->mutex);
        return m_shared->calls.at(i);
    }

private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<Call> calls;
        std::size_t released = 0;
        bool failing = false;
        std::function<Database::SearchHits(const std::string&)> answer;
    };
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
};
