#pragma once

#include "catalog/Drive.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class AppState;
class QuickLook;
class QWidget;

// How the main window makes its detail views. Each view is made for one identity (the browser for
// one drive id) and then told what changes under it: a new record of its drive, a new search text
// or scope. Until the real views are plugged in, every one is a plain placeholder on the window's
// background.
struct DetailViews {
    // The search results; `query` exactly as typed, `driveId` none for all drives.
    std::function<QWidget*(const QString& query, std::optional<int64_t> driveId)> makeSearch;
    std::function<void(QWidget* view, const QString& query, std::optional<int64_t> driveId)> updateSearch;
    // The offline browser of one drive, given its current record.
    std::function<QWidget*(const Drive& drive)> makeBrowser;
    std::function<void(QWidget* view, const Drive& drive)> updateBrowser;
    std::function<QWidget*()> makeStats;
    std::function<QWidget*()> makeOverview;

    static DetailViews placeholders();
    // The placeholders with the views that stand already: the overview of all drives, the drive
    // browser, the search results and the statistics page; the overview and the browser preview
    // through `quickLook` (none: they preview nothing).
    static DetailViews standard(AppState& state, QuickLook* quickLook = nullptr);
};

// The drive settings sheet's content for a drive. `dismiss` closes the sheet (after Save, Cancel
// or Remove).
using DriveSettingsFactory = std::function<QWidget*(const Drive& drive, std::function<void()> dismiss)>;
