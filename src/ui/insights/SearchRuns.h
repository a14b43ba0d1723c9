#pragma once

#include "catalog/Database.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>

class Scheduler;
class TaskBoard;

// The runs of the search view. Every new key (query and scope) says at once that a search is
// under way, then waits for a quiet spell before it asks the catalog. Typed queries never stack
// up: at most one is in flight, a new key asks it to stop, and only the newest key waits for it
// to end. Only a result of the current key is handed on.
class SearchRuns final : public QObject {
    Q_OBJECT
public:
    // The query itself, run off the main thread: query, scope, limit, stop.
    using Query =
        std::function<Database::SearchHits(const std::string&, std::optional<int64_t>, int64_t, std::stop_token)>;

    static constexpr int quietMs = 250;
    static constexpr int64_t limit = 2000;

    SearchRuns(Scheduler& scheduler, TaskBoard& tasks, Query query, QObject* parent = nullptr);
    // Asks a query in flight to stop; its end then finds no one.
    ~SearchRuns() override;

    // The text searched for in a scope (none: all drives). The same key again changes nothing.
    void setKey(const QString& query, std::optional<int64_t> driveId);

    // "query|drive id", -1 for all drives.
    static QString keyText(const QString& query, std::optional<int64_t> driveId);

    bool inFlight() const { return m_inFlight; }
    // The drive number under which the board keeps this view's query.
    int64_t slot() const { return m_slot; }

signals:
    // A new key: a search is under way.
    void searching();
    // The current key's hits; a failing query gives none.
    void found(const Database::SearchHits& hits);

private:
    struct Asked {
        uint64_t generation = 0;
        std::string query;
        std::optional<int64_t> driveId;
    };
    void quietEnded(uint64_t generation);
    void startWaiting();
    void ended(uint64_t generation, Database::SearchHits hits);

    Scheduler& m_scheduler;
    TaskBoard& m_tasks;
    // The board's key of this view's query: views of several windows never replace each other's.
    int64_t m_slot;
    Query m_query;
    std::optional<QString> m_key;
    QString m_text;
    std::optional<int64_t> m_driveId;
    uint64_t m_generation = 0;
    bool m_inFlight = false;
    std::optional<Asked> m_waiting;
};
