#include "core/AppState.h"

#include "catalog/Database.h"
#include "core/TaskBoard.h"

namespace {

// The two loads' keys on the task board.
constexpr int64_t fileTypesLoad = 0;
constexpr int64_t duplicatesLoad = 1;

// What the shared-copies analysis is asked for: the 50 largest items of at least 1 MiB.
constexpr int64_t sharedCopiesLimit = 50;
constexpr int64_t sharedCopiesMinimumSize = 1'048'576;

} // namespace

void AppState::emptyAnalysisCaches()
{
    // Loads still running count what was there before: their results are dropped, and the
    // duplicates' own one skips its second analysis.
    ++m_analysisGeneration;
    m_tasks->cancel(TaskKind::statistics, fileTypesLoad);
    m_tasks->cancel(TaskKind::statistics, duplicatesLoad);
    assign(m_duplicates, std::optional<DuplicateSummary>(), &AppState::duplicatesChanged);
    assign(m_sharedCopies, std::optional<std::vector<SharedItem>>(), &AppState::sharedCopiesChanged);
    assign(m_fileTypes, std::optional<std::vector<FileTypeTotal>>(), &AppState::fileTypesChanged);
    m_driveFileTypes.clear();
    // So that the page's next request starts a load of the new generation.
    setDuplicatesLoading(false);
}

void AppState::setDuplicatesLoading(bool loading)
{
    if (m_duplicatesLoading != loading)
        assign(m_duplicatesLoading, loading, &AppState::duplicatesLoadingChanged);
}

void AppState::setDriveFileTypes(int64_t driveId, std::vector<FileTypeTotal> totals, uint64_t generation)
{
    if (generation == m_analysisGeneration)
        m_driveFileTypes[driveId] = std::move(totals);
}

void AppState::loadFileTypes()
{
    // A whole-archive count takes seconds on a large archive; one of the current generation
    // will do.
    if (m_fileTypesLoad == m_analysisGeneration && m_tasks->isRunning(TaskKind::statistics, fileTypesLoad))
        return;
    const uint64_t generation = m_analysisGeneration;
    m_fileTypesLoad = generation;
    Database& db = m_services.db;
    m_tasks->start(
        TaskKind::statistics, fileTypesLoad, TaskPriority::utility,
        [&db](const TaskBoard::Context&) {
            std::vector<FileTypeTotal::TypeRow> rows;
            try {
                rows = db.fileTypeTotals(std::nullopt);
            } catch (const std::exception&) {
                // Counted as no rows: six empty categories.
            }
            return FileTypeTotal::byCategory(rows);
        },
        [this, generation](std::vector<FileTypeTotal> totals) {
            if (m_fileTypesLoad == generation)
                m_fileTypesLoad.reset();
            if (generation != m_analysisGeneration)
                return;
            assign(m_fileTypes, std::optional<std::vector<FileTypeTotal>>(std::move(totals)),
                   &AppState::fileTypesChanged);
        });
}

void AppState::loadDuplicates()
{
    if (m_duplicatesLoading)
        return;
    setDuplicatesLoading(true);
    const uint64_t generation = m_analysisGeneration;
    Database& db = m_services.db;
    m_tasks->start(
        TaskKind::statistics, duplicatesLoad, TaskPriority::utility,
        [this, &db, generation](const TaskBoard::Context& task) -> std::optional<std::vector<SharedItem>> {
            DuplicateSummary summary;
            try {
                summary = db.duplicateSummary();
            } catch (const std::exception&) {
                // Shown as no duplicates.
            }
            // The page can show the duplicates while the shared copies are still being found.
            task.report([this, generation, summary = std::move(summary)] {
                if (generation == m_analysisGeneration)
                    assign(m_duplicates, std::optional<DuplicateSummary>(summary), &AppState::duplicatesChanged);
            });
            // The caches were emptied meanwhile: what would be found is stale already.
            if (task.stopRequested())
                return std::nullopt;
            std::vector<SharedItem> shared;
            try {
                shared = db.sharedCopies(sharedCopiesLimit, sharedCopiesMinimumSize);
            } catch (const std::exception&) {
                // Shown as no shared copies.
            }
            return shared;
        },
        [this, generation](std::optional<std::vector<SharedItem>> shared) {
            // The emptying has cleared the flag already, maybe for a newer load.
            if (generation != m_analysisGeneration)
                return;
            if (shared)
                assign(m_sharedCopies, std::move(shared), &AppState::sharedCopiesChanged);
            setDuplicatesLoading(false);
        });
}
