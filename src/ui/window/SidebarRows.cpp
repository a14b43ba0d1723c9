/*
 * Works out the sidebar's grouped rows, turns a drag of them into a move, and carries that move
 * out on the state. The row list is the coordinate system for the drag: offsets and destination
 * are indexes into it, so they hold only for the list they were taken from. moveRows changes
 * nothing itself; its result goes to apply, which makes the call on the state. The caption and key
 * rules only read the state.
 */
#include "ui/window/SidebarRows.h"

#include "catalog/CountForm.h"
#include "ui/kit/Motion.h"

#include <QLocale>

#include <algorithm>

namespace SidebarRules {

std::vector<SidebarRow> rows(const AppState& state)
{
    std::vector<SidebarRow> result;
    for (const SectionId& section : state.sections()) {
        result.push_back(SidebarRow::header(section));
        for (const Drive& d : state.drivesInSection(section))
            result.push_back(SidebarRow::drive(d.id));
    }
    return result;
}

Place dropTarget(int destination, const std::vector<SidebarRow>& rows, const std::set<SidebarRow>& excluded,
                 const std::vector<SectionId>& sections)
{
    Place place{sections.empty() ? SectionId() : sections.front(), 0};
    const int end = std::clamp(destination, 0, int(rows.size()));
    for (int i = 0; i < end; ++i) {
        const SidebarRow& row = rows[size_t(i)];
        // Moved rows do not count, so the position is the one they have once taken out: with a
        // header, d1 and d2, moving d1 to destination 3 gives position 1, not 2.
        if (excluded.contains(row))
            continue;
        if (row.isHeader())
            place = {row.id, 0};
        else
            ++place.position;
    }
    return place;
}

Move moveRows(const std::set<int>& offsets, int destination, const std::vector<SidebarRow>& rows,
              const std::vector<SectionId>& sections)
{
    std::vector<SidebarRow> moved;
    // The set is sorted, so drives keep their order from top to bottom; offsets outside the list
    // are dropped.
    for (const int offset : offsets) {
        if (offset >= 0 && offset < int(rows.size()))
            moved.push_back(rows[size_t(offset)]);
    }
    if (moved.size() == 1 && moved.front().isHeader()) {
        const SectionId s = moved.front().id;
        // Counts the other headers above the drop. With sections A, B, C, dropping A at the end
        // gives k = 2 and others {B, C}, so A goes after C; dropping C at row 0 gives k = 0, so it
        // goes before A.
        int k = 0;
        const int end = std::clamp(destination, 0, int(rows.size()));
        for (int i = 0; i < end; ++i) {
            const SidebarRow& row = rows[size_t(i)];
            if (row.isHeader() && row != moved.front())
                ++k;
        }
        std::vector<SectionId> others;
        std::copy_if(sections.begin(), sections.end(), std::back_inserter(others),
                     [&](const SectionId& x) { return x != s; });
        if (k < int(others.size()))
            return SectionMove{s, others[size_t(k)], false};
        if (!others.empty())
            return SectionMove{s, others.back(), true};
        return {};
    }
    std::vector<int64_t> ids;
    for (const SidebarRow& row : moved) {
        if (!row.isHeader())
            ids.push_back(*row.id);
    }
    if (ids.empty())
        return {};
    const std::set<SidebarRow> excluded(moved.begin(), moved.end());
    return DriveMove{ids, dropTarget(destination, rows, excluded, sections)};
}

void apply(AppState& state, const Move& move)
{
    // Needs a name: a temporary would end before the state changes. An empty move matches neither
    // branch and changes nothing.
    const AnimatedChange scope(Theme::ease());
    if (const auto* s = std::get_if<SectionMove>(&move))
        state.moveSection(s->section, s->target, s->after);
    else if (const auto* d = std::get_if<DriveMove>(&move))
        state.moveDrivesToSection(d->ids, d->place.section, d->place.position);
}

QString driveCaption(const AppState& state, const Drive& drive)
{
    const auto scan = state.scans().find(drive.id);
    if (scan != state.scans().end())
        return countedText("QObject", scan->second.files, "Scanning… %1 file", "Scanning… %1 files");
    return drive.cardSubtitle(state.liveSpace(drive));
}

bool handleKey(const AppState& state, ArrowKeys::Key key)
{
    if (key != ArrowKeys::Key::right)
        return false;
    const std::optional<SidebarItem>& selection = state.selection();
    if (!selection || selection->kind() == SidebarItem::Kind::stats)
        return false;
    if (selection->isDrive()) {
        const std::optional<Drive> d = state.drive(selection->driveId());
        if (!d || !d->rootId)
            return false;
    }
    // The key counts as taken even when no content handler is there to receive the focus.
    if (ArrowKeys* content = ArrowKeys::contentHook(); content && content->handler())
        content->handler()(ArrowKeys::Key::focus, *content);
    return true;
}

} // namespace SidebarRules
