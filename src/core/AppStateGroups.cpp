/*
 * Lists, names and rearranges the sections that drives are grouped under. A section is either a
 * stored group or the main section, which is written as nullopt and kept as a position and a name
 * in the catalog's meta values. One const method works out the result of a move, and both the
 * check and the move itself ask it, so they agree. Edits of stored groups and of drive membership
 * go to the catalog first, and the lists in memory are then read again from there.
 */
#include "core/AppState.h"

#include "catalog/Database.h"

#include <algorithm>
#include <string>

std::vector<AppState::SectionId> AppState::sections() const
{
    std::vector<SectionId> list;
    list.reserve(m_groups.size() + 1);
    for (const DriveGroup& group : m_groups)
        list.emplace_back(group.id);
    // Clamped as a 64-bit value: the default, "last", is the largest one, which a narrower
    // type would turn negative and so put the main section first.
    const int64_t index = std::clamp<int64_t>(m_mainGroupIndex, 0, int64_t(m_groups.size()));
    // With groups 7 and 9, a main index of 1 gives 7, main, 9; a stored 5 is clamped to 2 and
    // gives 7, 9, main.
    list.insert(list.begin() + index, std::nullopt);
    return list;
}

QString AppState::sectionName(SectionId section) const
{
    // An id that matches no loaded group falls through to the main section's name.
    if (section) {
        const auto group =
            std::find_if(m_groups.begin(), m_groups.end(), [&](const DriveGroup& g) { return g.id == *section; });
        if (group != m_groups.end())
            return QString::fromStdString(group->name);
    }
    // Unicode's own upper case, the same in every locale (a Turkish one would dot the I).
    return m_mainGroupName.toUpper();
}

std::optional<std::vector<AppState::SectionId>> AppState::movedSections(SectionId section, SectionId target,
                                                                        bool after) const
{
    if (section == target)
        return std::nullopt;
    const std::vector<SectionId> before = sections();
    std::vector<SectionId> list = before;
    const auto dragged = std::find(list.begin(), list.end(), section);
    if (dragged == list.end())
        return std::nullopt;
    // Taken out before the target is looked up, so the place is counted in the shortened list:
    // moving A after C in A, B, C leaves B, C, finds C at 1 and inserts at 2, which gives B, C, A.
    list.erase(dragged);
    const auto at = std::find(list.begin(), list.end(), target);
    if (at == list.end())
        return std::nullopt;
    list.insert(at + (after ? 1 : 0), section);
    // A drop beside its own place, such as A before B in A, B, C, rebuilds the same order and
    // counts as no move.
    if (list == before)
        return std::nullopt;
    return list;
}

bool AppState::canMoveSection(SectionId section, SectionId target, bool after) const
{
    return movedSections(section, target, after).has_value();
}

void AppState::moveSection(SectionId section, SectionId target, bool after)
{
    const std::optional<std::vector<SectionId>> moved = movedSections(section, target, after);
    if (!moved)
        return;
    std::vector<int64_t> groupIds;
    for (const SectionId& id : *moved) {
        if (id)
            groupIds.push_back(*id);
    }
    // A failed group order still lets the main section take its new place below.
    reportingFailure([&] { m_services.db.reorderGroups(groupIds); });

    // The main section's place in the full list equals the number of groups before it, which is
    // the index sections() inserts at.
    const int64_t mainIndex = std::find(moved->begin(), moved->end(), std::nullopt) - moved->begin();
    try {
        m_services.db.setMetaValue("mainGroupIndex", std::to_string(mainIndex));
    } catch (const DBError&) {
    }
    assign(m_mainGroupIndex, mainIndex, &AppState::mainGroupIndexChanged);
    reloadGroups();
}

void AppState::renameMainGroup(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return;
    try {
        m_services.db.setMetaValue("mainGroupName", trimmed.toStdString());
    } catch (const DBError&) {
    }
    assign(m_mainGroupName, trimmed, &AppState::mainGroupNameChanged);
}

void AppState::renameGroup(const DriveGroup& group, const QString& name)
{
    // Compared as stored, in UTF-8 bytes.
    const std::string trimmed = name.trimmed().toStdString();
    if (trimmed.empty() || trimmed == group.name)
        return;
    reportingFailure([&] { m_services.db.renameGroup(group.id, trimmed); });
    reloadGroups();
}

void AppState::saveGroupEditor()
{
    const std::string name = m_groupEditorName.trimmed().toStdString();
    if (name.empty())
        return;
    // Drives put into the new group before a failure stay there; nothing is reloaded then.
    const bool saved = reportingFailure([&] {
        // An existing group is only renamed. This return leaves the lambda, not the method, so the
        // reloads below still run.
        if (m_groupEditorTarget) {
            m_services.db.renameGroup(*m_groupEditorTarget, name);
            return;
        }
        const int64_t groupId = m_services.db.createGroup(name);
        for (const int64_t driveId : m_groupEditorAssign)
            m_services.db.setGroup(driveId, groupId);
    });
    if (!saved)
        return;
    reloadGroups();
    reloadDrives();
}

void AppState::deleteGroup(int64_t groupId)
{
    reportingFailure([&] { m_services.db.deleteGroup(groupId); });
    reloadGroups();
    reloadDrives();
}

void AppState::assignDrives(const std::vector<int64_t>& driveIds, SectionId section)
{
    for (const int64_t driveId : driveIds)
        m_services.db.setGroup(driveId, section);
}

void AppState::moveDrivesToGroup(const std::vector<int64_t>& driveIds, SectionId section)
{
    if (reportingFailure([&] { assignDrives(driveIds, section); }))
        reloadStoredOrder();
}

std::vector<int64_t> AppState::targetDriveIds(const Drive& drive) const
{
    // A drive outside the selection is acted on alone. One inside it stands for the whole
    // selection, returned in the order of m_drives, without selected ids that are no longer listed
    // there.
    if (!m_selectedDrives.contains(drive.id))
        return {drive.id};
    std::vector<int64_t> ids;
    for (const Drive& d : m_drives) {
        if (m_selectedDrives.contains(d.id))
            ids.push_back(d.id);
    }
    return ids;
}
