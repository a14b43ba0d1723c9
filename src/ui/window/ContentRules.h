#pragma once

#include "catalog/Drive.h"
#include "catalog/SidebarItem.h"

#include <QString>

#include <cstdint>
#include <optional>

// What the main window decides from the coordinator and its view settings, as plain functions of
// a few facts: which detail view, whether the window places the task list, which toolbar items and
// the search prompt. The window gathers the facts and compares results with the previous ones, so
// a change that decides nothing new rebuilds nothing.
namespace ContentRules {

struct Facts {
    QString searchText;
    bool searchAllDrives = false;
    // None counts as the overview.
    std::optional<SidebarItem> selection = SidebarItem::overview();
    // The selected drive's current record, when the selection is a drive that still exists.
    std::optional<Drive> selectedDrive;
    bool hasDrives = false;
    QString driveLayout = QStringLiteral("detail");
    QString drivesLayout = QStringLiteral("grid");

    friend bool operator==(const Facts&, const Facts&) = default;
};

// Spaces and tabs at either end do not count; line breaks do.
bool isSearching(const QString& searchText);

enum class DetailKind { search, browser, stats, overview };
DetailKind detailKind(const Facts& facts);

// Which detail view is shown, and for which drive: a new identity is a new view.
struct DetailIdentity {
    DetailKind kind = DetailKind::overview;
    int64_t driveId = 0; // the browser's drive; 0 for the others
    friend bool operator==(const DetailIdentity&, const DetailIdentity&) = default;
};
DetailIdentity detailIdentity(const Facts& facts);

// True: the detail view shows the task list itself; false: the window places it under the view.
bool hidesScanStatusBar(const Facts& facts);

// The size slider: the setting it writes and its range.
struct ScaleControl {
    QString key;
    double minimum = 0;
    double maximum = 0;
    friend bool operator==(const ScaleControl&, const ScaleControl&) = default;
};

enum class LayoutPicker { none, browser, overview };

struct ToolbarItems {
    bool searchField = true;
    bool scopeSwitch = false;
    bool sortMenu = false;
    LayoutPicker layoutPicker = LayoutPicker::none;
    std::optional<ScaleControl> slider;
    friend bool operator==(const ToolbarItems&, const ToolbarItems&) = default;
};
ToolbarItems toolbarItems(const Facts& facts);

// The drive the search is narrowed to: the selected one unless all drives are asked for.
std::optional<int64_t> searchScopeDriveId(const Facts& facts);

// "Search “<name>”" while the search is narrowed to a drive that exists, else "Search all drives".
QString searchPrompt(const Facts& facts);

} // namespace ContentRules
