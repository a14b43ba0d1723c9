#pragma once

#include "catalog/HashCombine.h"

#include <cstdint>
#include <string>

// A named group of drives; smaller `sort` lists first.
struct DriveGroup {
    int64_t id = 0;
    std::string name;
    int64_t sort = 0;

    friend bool operator==(const DriveGroup&, const DriveGroup&) = default;
};

template <>
struct std::hash<DriveGroup> {
    std::size_t operator()(const DriveGroup& g) const noexcept
    {
        return HashCombine().add(g.id).add(g.name).add(g.sort).result();
    }
};
