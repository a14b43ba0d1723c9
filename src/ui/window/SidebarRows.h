#pragma once

#include "core/AppState.h"
#include "ui/kit/ArrowKeys.h"

#include <cstdint>
#include <optional>
#include <set>
#include <variant>
#include <vector>

// One row of the sidebar's grouped list: a section's header or a drive.
struct SidebarRow {
    enum class Kind { header, drive };
    Kind kind = Kind::drive;
    // The header's section (none: the main section) or the drive's id.
    std::optional<int64_t> id;

    static SidebarRow header(std::optional<int64_t> section) { return {Kind::header, section}; }
    static SidebarRow drive(int64_t driveId) { return {Kind::drive, driveId}; }
    bool isHeader() const { return kind == Kind::header; }
    friend bool operator==(const SidebarRow&, const SidebarRow&) = default;
    friend auto operator<=>(const SidebarRow&, const SidebarRow&) = default;
};

// The sidebar's rules, without widgets: what its rows are, where a drop lands, what a move asks of
// the coordinator and which keys it takes.
namespace SidebarRules {

using SectionId = std::optional<int64_t>;

// Each section's header followed by its drives, sections in order.
std::vector<SidebarRow> rows(const AppState& state);

struct Place {
    SectionId section;
    int64_t position = 0;
    friend bool operator==(const Place&, const Place&) = default;
};
// Where an insertion before `destination` lands: the section of the nearest header above it that
// is not left out (the first of `sections` when there is none), and the drive rows not left out
// between that header and the insertion.
Place dropTarget(int destination, const std::vector<SidebarRow>& rows, const std::set<SidebarRow>& excluded,
                 const std::vector<SectionId>& sections);

struct SectionMove {
    SectionId section;
    SectionId target;
    bool after = false;
    friend bool operator==(const SectionMove&, const SectionMove&) = default;
};
struct DriveMove {
    std::vector<int64_t> ids;
    Place place;
    friend bool operator==(const DriveMove&, const DriveMove&) = default;
};
using Move = std::variant<std::monostate, SectionMove, DriveMove>;

// What moving the rows at `offsets` before `destination` asks of the coordinator: one header moves
// its section; otherwise the moved drives go to the drop target (moved headers are ignored).
Move moveRows(const std::set<int>& offsets, int destination, const std::vector<SidebarRow>& rows,
              const std::vector<SectionId>& sections);
// Carries the move out inside the standard animation.
void apply(AppState& state, const Move& move);

// "Scanning… <n> files" while the drive is scanned, else its subtitle.
QString driveCaption(const AppState& state, const Drive& drive);

// Right hands the focus to the content area for the overview and for a scanned drive.
bool handleKey(const AppState& state, ArrowKeys::Key key);

} // namespace SidebarRules
