#pragma once

#include "catalog/Date.h"
#include "catalog/ScanProgress.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

struct Drive;
class LinearProgress;
class TechButton;
class QLabel;

// A drive's scan button ("Scan" or "Rescan", enabled while the drive is connected), or, while the
// drive is being scanned, the scan's progress with its file count and "Cancel". Facts are pushed,
// as to DriveActions.
class ScanControls : public QWidget {
    Q_OBJECT
public:
    explicit ScanControls(QWidget* parent = nullptr);

    void setDrive(const Drive& drive);
    void setConnected(bool connected);
    void setScanning(bool scanning);
    // An eject of the drive is under way: no scan may start.
    void setEjecting(bool ejecting);
    void setProgress(const std::optional<ScanProgress>& progress);

    void setOnStartScan(std::function<void(int64_t)> start) { m_start = std::move(start); }
    void setOnCancelScan(std::function<void(int64_t)> cancel) { m_cancel = std::move(cancel); }

    TechButton* scanButton() const { return m_scan; }
    TechButton* cancelButton() const { return m_cancelButton; }
    LinearProgress* progressBar() const { return m_progress; }
    QString fileCount() const;
    int64_t driveId() const { return m_driveId; }

    static constexpr int progressWidth = 90;

private:
    void refresh();
    void call(const std::function<void(int64_t)>& handler);

    int64_t m_driveId = 0;
    int64_t m_used = 0;
    std::optional<Date> m_lastScanAt;
    bool m_connected = false;
    bool m_scanning = false;
    bool m_ejecting = false;
    std::optional<ScanProgress> m_scanProgress;
    std::function<void(int64_t)> m_start;
    std::function<void(int64_t)> m_cancel;

    QWidget* m_running;
    LinearProgress* m_progress;
    QWidget* m_count;
    TechButton* m_cancelButton;
    TechButton* m_scan;
};
