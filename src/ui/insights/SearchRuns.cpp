#include "ui/insights/SearchRuns.h"

#include "core/Scheduler.h"
#include "core/TaskBoard.h"
#include "platform/TypeRegistry.h"

#include <QPointer>

SearchRuns::SearchRuns(Scheduler& scheduler, TaskBoard& tasks, Query query, QObject* parent)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_tasks(tasks)
    , m_slot([] {
        static int64_t lastSlot = 0;
        return ++lastSlot;
    }())
    , m_query(std::move(query))
{
}

SearchRuns::~SearchRuns()
{
    if (m_inFlight)
        m_tasks.cancel(TaskKind::search, m_slot);
}

QString SearchRuns::keyText(const QString& query, std::optional<int64_t> driveId)
{
    return query + QLatin1Char('|') + QString::number(driveId.value_or(-1));
}

void SearchRuns::setKey(const QString& query, std::optional<int64_t> driveId)
{
    const QString key = keyText(query, driveId);
    if (m_key == key)
        return;
    m_key = key;
    m_text = query;
    m_driveId = driveId;
    const uint64_t generation = ++m_generation;
    // What was asked before is of no use any more: stop it now rather than after the quiet spell.
    m_waiting.reset();
    if (m_inFlight)
        m_tasks.cancel(TaskKind::search, m_slot);
    emit searching();
    // No timer to cancel: a quiet spell that another key has followed finds a newer generation.
    m_scheduler.after(quietMs, this, [this, generation] { quietEnded(generation); });
}

void SearchRuns::quietEnded(uint64_t generation)
{
    if (generation != m_generation)
        return;
    m_waiting = Asked{generation, m_text.toStdString(), m_driveId};
    if (!m_inFlight)
        startWaiting();
}

void SearchRuns::startWaiting()
{
    if (!m_waiting)
        return;
    Asked asked = std::move(*m_waiting);
    m_waiting.reset();
    m_inFlight = true;
    const uint64_t generation = asked.generation;
    QPointer<SearchRuns> self(this);
    m_tasks.start(
        TaskKind::search, m_slot, TaskPriority::userInitiated,
        [query = m_query, asked = std::move(asked)](const TaskBoard::Context& context) {
            try {
                // The rows of hits show their types' icons, which read the type registry: made
                // the first time, it parses the whole MIME database, far longer than a frame, so
                // it is made here rather than in the main thread's first paint of the rows.
                TypeRegistry::shared();
                return query(asked.query, asked.driveId, limit, context.stop());
            } catch (...) {
                // A failing query is a search without hits.
                return Database::SearchHits{};
            }
        },
        [self, generation](Database::SearchHits hits) {
            if (self)
                self->ended(generation, std::move(hits));
        });
}

void SearchRuns::ended(uint64_t generation, Database::SearchHits hits)
{
    m_inFlight = false;
    if (generation == m_generation && !hits.superseded)
        emit found(hits);
    startWaiting();
}
