/*
 * Keeps one start point per drive id in a map: find() hands out a copy or nothing, remember()
 * relies on emplace leaving an existing entry untouched, and keepOnly() with an empty set clears
 * the table.
 */
#include "ui/window/ScanStartStore.h"

ScanStartStore& ScanStartStore::shared()
{
    static ScanStartStore store;
    return store;
}

std::optional<ScanStartStore::StartPoint> ScanStartStore::find(int64_t driveId) const
{
    const auto it = m_points.find(driveId);
    if (it == m_points.end())
        return std::nullopt;
    return it->second;
}

void ScanStartStore::remember(int64_t driveId, StartPoint point)
{
    m_points.emplace(driveId, point);
}

void ScanStartStore::keepOnly(const std::set<int64_t>& scanning)
{
    std::erase_if(m_points, [&](const auto& entry) { return !scanning.contains(entry.first); });
}
