#pragma once

#include "ui/kit/ArrowKeys.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

class AppState;
class Settings;

// What the overview of all drives decides, as plain functions of the coordinator's state, the
// view's settings and its measured width: the column count, the sections the keys walk, the
// selection after a key or a click, the summary figures and the zoom. The view gathers the
// inputs and carries the results out.
namespace OverviewRules {

using SectionId = std::optional<int64_t>;
// The drives the keys walk, section by section, in the order they are shown.
using Sections = std::vector<std::vector<int64_t>>;

// --- settings ---
// Exactly "list" shows rows; anything else the grid.
bool isList(const QString& drivesLayout);
// "main" for the ungrouped drives, else the group's id in decimal.
QString sectionKey(SectionId section);
// The stored keys of collapsed sections, split at "," with empty pieces dropped.
std::set<QString> collapsedKeys(const QString& raw);
// The stored text after collapsing (or expanding) one key: the keys in code-point order, joined
// by ",". Keys of deleted groups stay.
QString toggleCollapsed(const QString& raw, bool collapse, const QString& key);

// --- layout ---
constexpr double padding = 24;
constexpr double gridSpacing = 12;
constexpr double listSpacing = 6;
// The smallest width of a card's cell: 230 × scale, never below 150.
double cellMinimum(double gridScale);
// The columns of the grid a viewport `width` wide shows, and the keys use: as many cells of at
// least the minimum, 12 apart, as fit between the paddings; at least one. The list has one.
int columnCount(bool list, double width, double gridScale);

// --- sections and order ---
// No groups: all drives in the coordinator's order. Else the drives of each section in the
// sections' order, collapsed sections and empty ones left out.
Sections sections(const AppState& state, const std::set<QString>& collapsed);
std::vector<int64_t> orderedDriveIds(const Sections& sections);

// The drive the keys act from: the anchor while it is selected, else the first selected one;
// none when that is not among the drives shown.
std::optional<int64_t> currentDrive(std::optional<int64_t> anchor, const std::set<int64_t>& selected,
                                    const std::vector<int64_t>& order);

// --- keys ---
struct KeyResult {
    enum class Action {
        none,
        // Select only `drive` (it becomes the anchor).
        select,
        // The overview takes the keyboard focus, then selects `drive`.
        focusAndSelect,
        // The overview takes the keyboard focus.
        focus,
        // The sidebar takes the keyboard focus (the preview is left alone).
        focusSidebar,
        // The preview closes, then the sidebar takes the keyboard focus.
        closePreviewAndFocusSidebar,
        // The drive's browser opens.
        open,
        // The preview of the drive's volume opens, or a shown preview closes.
        togglePreview,
    };
    bool handled = false;
    Action action = Action::none;
    int64_t drive = 0;
    friend bool operator==(const KeyResult&, const KeyResult&) = default;
};
KeyResult handleKey(ArrowKeys::Key key, const Sections& sections, int columns, bool list,
                    std::optional<int64_t> current);

// --- clicks ---
struct Selection {
    std::set<int64_t> selected;
    std::optional<int64_t> anchor;
    friend bool operator==(const Selection&, const Selection&) = default;
};
// Shift (with the anchor and the drive both shown) adds the range between them and keeps the
// anchor; else Ctrl toggles the drive; else the drive alone. Both make the drive the anchor.
Selection selectDrive(int64_t id, Qt::KeyboardModifiers modifiers, const Selection& now,
                      const std::vector<int64_t>& order);

// --- summary ---
struct Figures {
    int64_t drives = 0;
    int64_t connected = 0;
    int64_t capacity = 0;
    // Per drive the indexed bytes (the volume's used space before the first scan), never above
    // its capacity.
    int64_t used = 0;
    int64_t files = 0;
    friend bool operator==(const Figures&, const Figures&) = default;
};
// The sums of what the drives' cards show. A sum of which one drive's part is unknown is unknown
// (Saturating::unknown): a total that leaves a drive out, or takes in a figure no drive has, would
// read as known.
Figures summaryFigures(const AppState& state);
QString summaryText(const Figures& figures);

// --- zoom ---
struct ZoomSetting {
    QString key;
    double lowest = 0;
    double highest = 0;
};
ZoomSetting zoomSetting(bool list);
// The layout's scale as stored, kept within its bounds (the file can be edited by hand).
double storedZoom(const Settings& settings, bool list);
// The scale after a step, within the layout's bounds, as it is stored.
double zoomed(double current, double step, bool list);
// A scale as it is stored: to four decimals, so that steps that add up to a round value store it
// (not 1.0000000000000002).
double storedScale(double scale);

} // namespace OverviewRules
