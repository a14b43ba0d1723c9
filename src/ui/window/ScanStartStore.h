#pragma once

#include "catalog/Date.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>

// Where each running scan's time-left estimate measures from: the moment a task list first showed
// the scan's row, and the bytes read then. One table per process, shared by every task list, so a
// list shown in another place goes on with the same estimate. Never saved. Main thread.
class ScanStartStore {
public:
    struct StartPoint {
        Date at;
        int64_t bytes = 0;

        friend bool operator==(const StartPoint&, const StartPoint&) = default;
    };

    static ScanStartStore& shared();

    std::optional<StartPoint> find(int64_t driveId) const;
    // Keeps the first start point of a drive; a later one is ignored.
    void remember(int64_t driveId, StartPoint point);
    // Drops the start points of drives no longer being scanned, so a new scan measures anew.
    void keepOnly(const std::set<int64_t>& scanning);
    bool empty() const { return m_points.empty(); }

private:
    std::map<int64_t, StartPoint> m_points;
};
