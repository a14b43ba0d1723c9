#pragma once

#include "catalog/Entry.h"

#include <string>

// One search hit. `folderPath` is "/" directly below the volume root, else "/A/B".
struct SearchResult {
    Entry entry;
    std::string driveName;
    std::string folderPath;

    int64_t id() const { return entry.id; }

    friend bool operator==(const SearchResult&, const SearchResult&) = default;
};

template <>
struct std::hash<SearchResult> {
    std::size_t operator()(const SearchResult& r) const noexcept
    {
        return HashCombine().add(r.entry).add(r.driveName).add(r.folderPath).result();
    }
};
