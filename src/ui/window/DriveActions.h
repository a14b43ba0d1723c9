#pragma once

#include "catalog/Date.h"
#include "catalog/ScanProgress.h"
#include "ui/window/DriveActionHandlers.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

struct Drive;
class GlyphButton;
class LinearProgress;
class QHBoxLayout;

// A drive's row of icon buttons: scan or rescan (cancel while scanning, after a progress bar where
// the placement shows progress), browse (where asked for), eject and, with a settings action,
// the drive's settings. It holds the facts it is given and nothing else: its container pushes them
// (a card's container for many cards at once, a binder for a single placement), and it repaints
// only what changed.
class DriveActions : public QWidget {
    Q_OBJECT
public:
    DriveActions(bool showBrowse, qreal buttonWidth, bool showsProgress, QWidget* parent = nullptr);

    // --- facts ---
    void setDrive(const Drive& drive);
    void setConnected(bool connected);
    // A scan of the drive runs; `progress` is its latest report (none before the first).
    void setScanning(bool scanning);
    // An eject of the drive is under way: no scan may start.
    void setEjecting(bool ejecting);
    void setProgress(const std::optional<ScanProgress>& progress);
    void setButtonWidth(qreal buttonWidth);

    // --- actions ---
    void setHandlers(DriveActionHandlers handlers) { m_handlers = std::move(handlers); }
    const DriveActionHandlers& handlers() const { return m_handlers; }
    // With an action, a settings button calls it; an empty action removes the button.
    void setOnSettings(std::function<void()> onSettings);

    // --- the rules ---
    // "Scan" before the first scan, else "Rescan".
    static QString scanTitle(const std::optional<Date>& lastScanAt);
    // Bytes read against the bytes in use, below 1 so a running scan never looks done; none (an
    // indeterminate bar) when the volume reports less than a byte in use.
    static std::optional<double> progressFraction(int64_t used, int64_t bytes);
    // "<n> files", grouped as the locale groups.
    static QString fileCountText(int64_t files);
    // The glyphs' frame width for a button width: max(w − 18, 14).
    static qreal glyphWidth(qreal buttonWidth);

    // --- parts ---
    GlyphButton* scanButton() const { return m_scan; }
    GlyphButton* browseButton() const { return m_browse; }
    GlyphButton* ejectButton() const { return m_eject; }
    GlyphButton* settingsButton() const { return m_settings; }
    // None where the placement shows no progress.
    LinearProgress* progressBar() const { return m_progress; }
    int64_t driveId() const { return m_driveId; }

    static constexpr int spacing = 5;

private:
    void refresh();
    void scanClicked();
    void call(const std::function<void(int64_t)>& handler);

    bool m_showBrowse;
    qreal m_buttonWidth;

    int64_t m_driveId = 0;
    int64_t m_used = 0;
    std::optional<Date> m_lastScanAt;
    bool m_hasRoot = false;
    bool m_connected = false;
    bool m_scanning = false;
    bool m_ejecting = false;
    std::optional<ScanProgress> m_scanProgress;

    DriveActionHandlers m_handlers;
    std::function<void()> m_onSettings;

    QHBoxLayout* m_layout;
    LinearProgress* m_progress;
    GlyphButton* m_scan;
    GlyphButton* m_browse;
    GlyphButton* m_eject;
    GlyphButton* m_settings;
};
