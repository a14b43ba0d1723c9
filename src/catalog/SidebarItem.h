/*
 * A small value type that pairs a kind with a drive id, comparable and hashable so it can serve as
 * a selection or a key. The constructor is private, so items come from the three factories, and
 * the two kinds without a drive hold id 0, which keeps all items of such a kind equal.
 */
#pragma once

#include "catalog/HashCombine.h"

#include <cstdint>

// What the main window shows: all drives, the statistics, or one drive.
class SidebarItem {
public:
    enum class Kind { overview, stats, drive };

    static constexpr SidebarItem overview() { return SidebarItem(Kind::overview, 0); }
    static constexpr SidebarItem stats() { return SidebarItem(Kind::stats, 0); }
    static constexpr SidebarItem drive(int64_t driveId) { return SidebarItem(Kind::drive, driveId); }

    constexpr Kind kind() const { return m_kind; }
    constexpr bool isDrive() const { return m_kind == Kind::drive; }
    // Meaningful for the drive case only.
    constexpr int64_t driveId() const { return m_driveId; }

    friend constexpr bool operator==(const SidebarItem&, const SidebarItem&) = default;

private:
    constexpr SidebarItem(Kind kind, int64_t driveId)
        : m_kind(kind)
        , m_driveId(driveId)
    {
    }
    Kind m_kind;
    int64_t m_driveId;
};

template <>
struct std::hash<SidebarItem> {
    // Mixes in the same two fields that equality compares, so equal items hash alike.
    std::size_t operator()(const SidebarItem& s) const noexcept
    {
        return HashCombine().add(static_cast<int>(s.kind())).add(s.driveId()).result();
    }
};
