/*
 * Shows how one drive's capacity splits by file category, as a painted bar and a legend built from
 * the same segments. The first show event starts a worker task that counts and groups the files;
 * its result goes to the shared cache in AppState and, if the widget still exists, through
 * setTotals into refresh. Until the widget has totals of its own, segments falls back to that
 * cache. Bar, legend and spoken description are brought up to date together in refresh.
 */
#include "ui/insights/DriveStorageBar.h"

#include "catalog/Database.h"
#include "catalog/SizeFormat.h"
#include "core/AppState.h"
#include "core/TaskBoard.h"
#include "ui/insights/SegmentBar.h"
#include "ui/insights/StorageLegend.h"

#include <QPointer>
#include <QStringList>
#include <QVBoxLayout>

DriveStorageBar::DriveStorageBar(AppState& state, const Drive& drive, QWidget* parent, Loader loader)
        : QWidget(parent), m_state(state), m_drive(drive), m_loader(std::move(loader)),
          m_bar(new SegmentBar(&state.scheduler(), this)), m_legend(new StorageLegend(this))
{
    setObjectName(QStringLiteral("driveStorageBar"));
    if (!m_loader) {
        Database& db = state.db();
        // The worker calls this later, so the captured database has to outlive a load that is
        // still running.
        m_loader = [&db](int64_t driveId) { return db.fileTypeTotals(driveId); };
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(legendSpacing);
    column->addWidget(m_bar);
    column->addWidget(m_legend);
    setAccessibleName(tr("Storage by category"));
    connect(&state, &AppState::mountedChanged, this, &DriveStorageBar::refresh);
    refresh();
}

void DriveStorageBar::setDrive(const Drive& drive)
{
    if (drive == m_drive)
        return;
    const int64_t id = m_drive.id;
    m_drive = drive;
    // The id keys both the cache entry and the load task, so it stays fixed even if the new record
    // carries another one.
    m_drive.id = id;
    refresh();
    // Before the first show nothing is loaded here; showEvent will then load with the record
    // stored above.
    if (m_loadStarted && m_drive.lastScanAt != m_loadedScan)
        load();
}

Drive::Usage DriveStorageBar::usage() const
{
    // The figures the header above shows.
    return m_drive.usage(m_state.liveSpace(m_drive));
}

std::vector<StorageSegments::Segment> DriveStorageBar::segments() const
{
    const std::vector<FileTypeTotal>* totals = &m_totals;
    if (totals->empty()) {
        const auto& cache = m_state.driveFileTypes();
        const auto cached = cache.find(m_drive.id);
        // A shared empty list gives the pointer a target that outlives this block when nothing is
        // cached.
        static const std::vector<FileTypeTotal> none;
        totals = cached != cache.end() ? &cached->second : &none;
    }
    return StorageSegments::segments(*totals, usage().blocked);
}

void DriveStorageBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_loadStarted)
        load();
}

void DriveStorageBar::load()
{
    m_loadStarted = true;
    // Noted at the start, so a scan date that changes while the task runs still differs from it
    // and makes setDrive load again.
    m_loadedScan = m_drive.lastScanAt;
    // Totals read before the caches are next emptied (a scan's end) may miss what it found.
    const uint64_t generation = m_state.analysisGeneration();
    // The closures hold copies and a QPointer instead of this, because the widget may be destroyed
    // before the task ends.
    const int64_t id = m_drive.id;
    AppState& state = m_state;
    QPointer<DriveStorageBar> self(this);
    m_state.tasks().start(
        TaskKind::driveFileTypes, id, TaskPriority::utility,
        [loader = m_loader, id](const TaskBoard::Context&) {
            std::vector<FileTypeTotal::TypeRow> rows;
            try {
                rows = loader(id);
            } catch (const std::exception&) {
                // Counted as no files: six empty categories.
            }
            return FileTypeTotal::byCategory(rows);
        },
        // The cache is the next bar's for this drive, so it is written also when this one is gone.
        [&state, self, id, generation](std::vector<FileTypeTotal> totals) {
            // The cache is written first, since the move below gives the list away.
            state.setDriveFileTypes(id, totals, generation);
            if (self)
                self->setTotals(std::move(totals));
        });
}

void DriveStorageBar::setTotals(std::vector<FileTypeTotal> totals)
{
    if (totals == m_totals)
        return;
    m_totals = std::move(totals);
    refresh();
}

void DriveStorageBar::refresh()
{
    const std::vector<StorageSegments::Segment> parts = segments();
    const Drive::Usage shown = usage();
    const int64_t available = StorageSegments::availableBytes(shown);
    m_bar->setContent({parts, shown.capacity, available});
    m_legend->setSegments(parts);
    // What the painted bar shows, for assistive technology.
    QStringList spoken;
    for (const StorageSegments::Segment& s : parts)
        spoken << tr("%1: %2").arg(s.title, SizeFormat::short_(s.bytes, 2));
    spoken << tr("%1: %2").arg(tr("Available"), SizeFormat::short_(available, 2));
    setAccessibleDescription(spoken.join(QStringLiteral(", ")));
}
