#pragma once

#include "catalog/Drive.h"
#include "catalog/FileTypeTotal.h"
#include "ui/insights/StorageSegments.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class AppState;
class SegmentBar;
class StorageLegend;

// One drive's capacity split by file category: the bar and, 9 below it, its legend. It counts
// the drive's files by category in the background when it first shows and again whenever the
// drive's last scan changes, and keeps the result, also in the coordinator's per-drive cache, so
// that a drive opened again shows its last known split at once. Main thread.
class DriveStorageBar : public QWidget {
    Q_OBJECT
public:
    // The drive's files per type identifier; runs on a worker. A failure counts as no files.
    using Loader = std::function<std::vector<FileTypeTotal::TypeRow>(int64_t driveId)>;

    static constexpr int legendSpacing = 9;

    // Without a loader the catalog counts (Database::fileTypeTotals).
    DriveStorageBar(AppState& state, const Drive& drive, QWidget* parent = nullptr, Loader loader = {});

    const Drive& drive() const { return m_drive; }
    // A new record of the drive (the id stays the bar's); a changed last scan loads again.
    void setDrive(const Drive& drive);

    // The bar's own totals: empty until its first load ends, then always six.
    const std::vector<FileTypeTotal>& totals() const { return m_totals; }
    // The segments drawn now: from the own totals, else the coordinator's cache entry.
    std::vector<StorageSegments::Segment> segments() const;
    // The drive's space as its header shows it, the volume's figures standing in while connected.
    Drive::Usage usage() const;

    SegmentBar* bar() const { return m_bar; }
    StorageLegend* legend() const { return m_legend; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void load();
    void setTotals(std::vector<FileTypeTotal> totals);
    void refresh();

    AppState& m_state;
    Drive m_drive;
    Loader m_loader;
    std::vector<FileTypeTotal> m_totals;
    SegmentBar* m_bar;
    StorageLegend* m_legend;
    bool m_loadStarted = false;
    // The last scan of the drive when the latest load began.
    std::optional<Date> m_loadedScan;
};
