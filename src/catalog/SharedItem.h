#pragma once

#include "catalog/HashCombine.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A folder or file found on several drives, with one place per drive in drive order.
struct SharedItem {
    struct Place {
        int64_t driveId = 0;
        int64_t entryId = 0;
        std::optional<int64_t> parentId;
        // The folders between the volume root and the item, joined by " › "; empty in the root.
        std::string path;

        friend bool operator==(const Place&, const Place&) = default;
    };

    bool isDir = false;
    std::string name;
    int64_t size = 0;
    int64_t itemCount = 0;
    std::vector<Place> places;

    // "drive:entry" per place, joined by ",", as in 3:1207,5:88.
    std::string placesKey() const
    {
        std::string key;
        for (const Place& p : places) {
            if (!key.empty())
                key += ',';
            key += std::to_string(p.driveId) + ':' + std::to_string(p.entryId);
        }
        return key;
    }
    std::string id() const { return placesKey(); }

    friend bool operator==(const SharedItem&, const SharedItem&) = default;
};

template <>
struct std::hash<SharedItem::Place> {
    std::size_t operator()(const SharedItem::Place& p) const noexcept
    {
        return HashCombine().add(p.driveId).add(p.entryId).add(p.parentId).add(p.path).result();
    }
};
