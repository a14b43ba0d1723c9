/*
 * Dragging drives in the sidebar rearranges m_drives in memory, and the catalog is written only
 * when the drag ends. Entering a row or dropping on a section shows a new live order; endDriveDrag
 * then stores the dragged drives' sections and the whole order, provided something moved. A
 * release away from any target is caught by a delayed check, which carries the drag's token so
 * that it cannot end a later drag. Section drags use the same token scheme but store nothing here.
 * The index-based moves at the end write to the catalog at once and then reload.
 */
#include "core/AppState.h"

#include "catalog/Database.h"
#include "core/Scheduler.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

// Compares only ids and sections, so other changed fields do not count as a move; lists of
// different length are unequal.
bool sameOrderAndGroups(const std::vector<Drive>& a, const std::vector<Drive>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const Drive& x, const Drive& y) { return x.id == y.id && x.groupId == y.groupId; });
}

std::vector<int64_t> idsOf(const std::vector<Drive>& drives)
{
    std::vector<int64_t> ids;
    ids.reserve(drives.size());
    for (const Drive& d : drives)
        ids.push_back(d.id);
    return ids;
}

// Splits `list` into the dragged drives (in list order, each given `section`) and the rest.
std::vector<Drive> takeDragged(std::vector<Drive>& list, const std::set<int64_t>& dragged,
                               std::optional<int64_t> section)
{
    std::vector<Drive> taken;
    std::vector<Drive> rest;
    for (Drive& d : list) {
        if (dragged.contains(d.id)) {
            d.groupId = section;
            taken.push_back(std::move(d));
        } else {
            rest.push_back(std::move(d));
        }
    }
    // Replaces the whole list, so iterators the caller took before the call are no longer valid.
    list = std::move(rest);
    return taken;
}

} // namespace

// --- drive drags ---

void AppState::beginDriveDrag(std::vector<int64_t> driveIds)
{
    // A drag released away from any target waits for its end check; one that begins before it
    // ran would otherwise drop the earlier drag's live order unstored.
    endDriveDrag();
    // A new token makes any check still scheduled for an earlier drag do nothing.
    ++m_driveDragToken;
    m_driveDragAwaitingRelease = m_driveDragToken;
    m_driveDragMoved = false;
    assign(m_driveDrag, std::optional<std::vector<int64_t>>(std::move(driveIds)), &AppState::driveDragChanged);
}

void AppState::showLiveOrder(std::vector<Drive> drives)
{
    // Tells endDriveDrag that m_drives now differs from the stored order and has to be written.
    m_driveDragMoved = true;
    animated(ChangeAnimation::standard, [&] { assign(m_drives, std::move(drives), &AppState::drivesChanged); });
}

void AppState::reloadStoredOrder()
{
    // Cleared first, so that a drag still running does not write its old live order over what was
    // just stored, unless it moves again.
    m_driveDragMoved = false;
    reloadDrives();
}

// Puts freshly read drives into the order on screen and gives the dragged ones their live section;
// the others keep the section they were read with. A drag must be running, since m_driveDrag is
// dereferenced unchecked.
void AppState::keepLiveOrder(std::vector<Drive>& fresh) const
{
    const std::set<int64_t> dragged(m_driveDrag->begin(), m_driveDrag->end());
    std::map<int64_t, std::pair<std::size_t, std::optional<int64_t>>> live;
    for (std::size_t i = 0; i < m_drives.size(); ++i)
        live[m_drives[i].id] = {i, m_drives[i].groupId};
    const auto place = [&](const Drive& d) {
        const auto it = live.find(d.id);
        // Drives not on screen yet share the last place, and the stable sort keeps them in the
        // order read: live 3, 1, 2 and fresh 1, 2, 3, 4 give 3, 1, 2, 4.
        return it == live.end() ? m_drives.size() : it->second.first;
    };
    std::stable_sort(fresh.begin(), fresh.end(), [&](const Drive& a, const Drive& b) { return place(a) < place(b); });
    // Unless that section went meanwhile.
    const auto exists = [&](std::optional<int64_t> group) {
        return !group ||
            std::any_of(m_groups.begin(), m_groups.end(), [&](const DriveGroup& g) { return g.id == *group; });
    };
    for (Drive& d : fresh) {
        if (const auto it = live.find(d.id); it != live.end() && dragged.contains(d.id) && exists(it->second.second))
            d.groupId = it->second.second;
    }
}

void AppState::dragEnteredDrive(int64_t targetId)
{
    if (!m_driveDrag)
        return;
    const std::set<int64_t> dragged(m_driveDrag->begin(), m_driveDrag->end());
    if (dragged.contains(targetId))
        return;
    std::vector<Drive> list = m_drives;
    const auto first = std::find_if(list.begin(), list.end(), [&](const Drive& d) { return dragged.contains(d.id); });
    const auto target = std::find_if(list.begin(), list.end(), [&](const Drive& d) { return d.id == targetId; });
    if (first == list.end() || target == list.end())
        return;
    // The dragged drives came from above the target: they land after it.
    const bool fromAbove = first < target;
    // Copied now, because takeDragged invalidates the target iterator.
    const std::optional<int64_t> section = target->groupId;

    std::vector<Drive> moving = takeDragged(list, dragged, section);
    const auto at = std::find_if(list.begin(), list.end(), [&](const Drive& d) { return d.id == targetId; });
    // With A, B, C, dragging A onto C gives B, C, A, while dragging C onto A gives C, A, B.
    list.insert(at + (fromAbove ? 1 : 0), moving.begin(), moving.end());
    // Without a real change the drag is not marked as moved and no animation starts.
    if (sameOrderAndGroups(list, m_drives))
        return;
    showLiveOrder(std::move(list));
}

void AppState::dropDrivesInSection(SectionId section)
{
    if (!m_driveDrag)
        return;
    const std::set<int64_t> dragged(m_driveDrag->begin(), m_driveDrag->end());
    const bool allThere = std::all_of(m_drives.begin(), m_drives.end(),
                                      [&](const Drive& d) { return !dragged.contains(d.id) || d.groupId == section; });
    if (!allThere) {
        std::vector<Drive> list = m_drives;
        std::vector<Drive> moving = takeDragged(list, dragged, section);
        // Right after the section's last drive; at the very end when it has none left.
        const auto last =
            std::find_if(list.rbegin(), list.rend(), [&](const Drive& d) { return d.groupId == section; });
        // The base of a reverse iterator is the position just after its element, which is where
        // the insertion belongs.
        const auto at = last == list.rend() ? list.end() : last.base();
        list.insert(at, moving.begin(), moving.end());
        showLiveOrder(std::move(list));
    }
    // Also needed when nothing moved here: rows entered earlier may have left a live order to
    // store.
    endDriveDrag();
}

void AppState::endDriveDrag()
{
    if (!m_driveDrag)
        return;
    // Copied before the drag is cleared, as the ids are still needed for storing.
    const std::vector<int64_t> dragged = *m_driveDrag;
    ++m_driveDragToken;
    assign(m_driveDrag, std::optional<std::vector<int64_t>>(), &AppState::driveDragChanged);
    if (!m_driveDragMoved)
        return;
    m_driveDragMoved = false;
    // On a failure the live order stays on screen until the next reload.
    if (reportingFailure([&] { persistDriveOrder(dragged); }))
        reloadDrives();
}

void AppState::persistDriveOrder(const std::vector<int64_t>& draggedIds)
{
    for (const int64_t id : draggedIds) {
        if (const std::optional<Drive> d = drive(id))
            m_services.db.setGroup(id, d->groupId);
    }
    // Writes the order from m_drives, so it has to run before any reload replaces the live list.
    m_services.db.reorderDrives(idsOf(m_drives));
}

void AppState::driveDragReleased()
{
    if (!m_driveDragAwaitingRelease)
        return;
    const uint64_t token = *m_driveDragAwaitingRelease;
    // Reset so that a second release of the same drag schedules no further check.
    m_driveDragAwaitingRelease.reset();
    m_services.scheduler.after(driveDragEndDelayMs, this, [this, token] { driveDragWatchdogFired(token); });
}

void AppState::driveDragWatchdogFired(uint64_t token)
{
    // A drag that was dropped or replaced meanwhile has changed the token, and the late check then
    // does nothing.
    if (token == m_driveDragToken)
        endDriveDrag();
}

// --- section drags ---

void AppState::beginSectionDrag(SectionId section)
{
    ++m_sectionDragToken;
    m_sectionDragAwaitingRelease = m_sectionDragToken;
    setSectionDrag(SectionDrag{section});
}

void AppState::sectionDragReleased()
{
    if (!m_sectionDragAwaitingRelease)
        return;
    const uint64_t token = *m_sectionDragAwaitingRelease;
    m_sectionDragAwaitingRelease.reset();
    m_services.scheduler.after(sectionDragEndDelayMs, this, [this, token] { endSectionDrag(token); });
}

void AppState::endSectionDrag(uint64_t token)
{
    if (token != m_sectionDragToken)
        return;
    // A drop has usually cleared both already.
    if (m_sectionDrag)
        setSectionDrag(std::nullopt);
    if (m_sectionDropTarget)
        setSectionDropTarget(std::nullopt);
}

// --- the sidebar's moves ---

void AppState::moveDrives(const std::set<int>& offsets, int destination)
{
    const int count = int(m_drives.size());
    std::vector<Drive> moving;
    std::vector<Drive> rest;
    // Rows taken out above the destination shift it up: moving row 0 of A, B, C, D to destination
    // 3 gives 3 - 1 = 2, hence B, C, A, D.
    int movedBefore = 0;
    for (int i = 0; i < count; ++i) {
        if (offsets.contains(i)) {
            moving.push_back(m_drives[i]);
            if (i < destination)
                ++movedBefore;
        } else {
            rest.push_back(m_drives[i]);
        }
    }
    // Before the row that stood at the destination: its place once the moved rows are out.
    const int at = std::clamp(destination - movedBefore, 0, int(rest.size()));
    rest.insert(rest.begin() + at, moving.begin(), moving.end());
    if (reportingFailure([&] { m_services.db.reorderDrives(idsOf(rest)); }))
        reloadStoredOrder();
}

void AppState::moveDrivesToSection(const std::vector<int64_t>& driveIds, SectionId section, int64_t index)
{
    std::vector<Drive> moving;
    std::set<int64_t> ids;
    for (const int64_t id : driveIds) {
        // A repeated id is taken once, at its first position; ids without a drive are skipped.
        if (ids.contains(id))
            continue;
        if (const std::optional<Drive> d = drive(id)) {
            ids.insert(id);
            moving.push_back(*d);
        }
    }
    if (moving.empty())
        return;
    std::vector<Drive> list = drivesInSection(section);
    std::erase_if(list, [&](const Drive& d) { return ids.contains(d.id); });
    // The index counts the section's rows without the moved drives, and one out of range is
    // clamped to the nearest end.
    const int64_t at = std::clamp<int64_t>(index, 0, int64_t(list.size()));
    // The inserted copies still carry their old section, which does no harm because only their ids
    // are used for saving.
    list.insert(list.begin() + at, moving.begin(), moving.end());
    if (reportingFailure([&] { saveSectionMembership(idsOf(moving), section, list); }))
        reloadStoredOrder();
}

void AppState::saveSectionMembership(const std::vector<int64_t>& movedIds, SectionId section,
                                     const std::vector<Drive>& sectionDrives)
{
    for (const int64_t id : movedIds)
        m_services.db.setGroup(id, section);
    // Passes this section's drives only, unlike persistDriveOrder, which passes them all.
    m_services.db.reorderDrives(idsOf(sectionDrives));
}
