#pragma once

#include "catalog/MediaFiles.h"
#include "thumbnails/StoredThumbnail.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class ThumbnailStore;

// What a thumbnail run has to do: compares a drive's store with the media files the catalog
// lists for it, so that only missing and stale thumbnails are made, thumbnails follow files that
// were moved or renamed, and thumbnails of files that are gone are dropped.
namespace ThumbnailPlan {

// A stored thumbnail that moves to another path.
struct Move {
    std::string from;
    std::string to;

    friend bool operator==(const Move&, const Move&) = default;
};

struct Result {
    // Files whose stored thumbnail stays valid, those reached by a move included.
    int64_t upToDate = 0;
    std::vector<Move> moves;
    // Files to make an image of, by their place in the listing: first the changed ones, then the
    // new ones, each in catalog order.
    std::vector<uint32_t> work;
    // Stored paths that no listed file accounts for, in ascending byte order.
    std::vector<std::string> deletes;
};

// Makes the plan while the stored rows pass by one at a time, so that a store of millions of
// rows is never held: of a row that a listed file accounts for, only that file's state is kept
// (two bits per file); the other rows (orphans: moved or removed files, few in practice) are held
// until the end, where they are matched with the new files. Stored rows are keyed by path; a
// file moved on the drive is recognised by its size and its modification time in whole seconds.
class Planner {
public:
    // `files` must outlive the planner.
    Planner(const MediaFiles& files, int px);

    // One stored row; should a path come again, its first row counts.
    void add(std::string_view path, int64_t size, double mtime, int px);
    // The plan of the rows added so far. Call once, last.
    Result finish();

private:
    enum class State : uint8_t { fresh, upToDate, stale };
    struct Orphan {
        std::string path;
        int64_t size = 0;
        double mtime = 0;
        int px = 0;
    };

    static constexpr uint32_t none = UINT32_MAX;
    void indexFiles();
    // The listed file of `path` (the first of them when several share it), or `none`.
    uint32_t find(std::string_view path, uint64_t hash);
    void index(uint32_t file, uint64_t hash);
    uint32_t slotOf(uint64_t hash) const;
    uint32_t tagOf(uint64_t hash) const;
    State stateOf(uint32_t file) const;
    void setState(uint32_t file, State state);

    const MediaFiles& m_files;
    int m_px;
    bool m_indexed = false;
    // Each file's State in two bits, four files a byte.
    std::vector<uint8_t> m_states;
    // Open addressing with linear probing over the files' path hashes: a slot holds its file's
    // position plus one in the low bits and a few bits of the hash above them, so most probes
    // settle without comparing paths; a hit is confirmed by the path's bytes.
    std::vector<uint32_t> m_slots;
    int m_fileBits = 0;
    // A listing may name a path more than once: the first file of such a path with each of the
    // others, in ascending order.
    std::vector<std::pair<uint32_t, uint32_t>> m_samePath;
    std::vector<Orphan> m_orphans;
    int64_t m_upToDate = 0;
    // Paths written in place rather than made anew for every file.
    std::string m_path;
    std::string m_otherPath;
};

// The plan of stored rows held in a map.
Result make(const std::map<std::string, StoredThumbnail>& stored, const MediaFiles& files, int px);

// The plan of the rows of `store`, read one at a time under its lock. Throws the store's DBError.
Result make(ThumbnailStore& store, const MediaFiles& files, int px);

// "<size>|<whole seconds>", the modification time truncated toward zero. A time that is not a
// finite number within the 64-bit range has no whole-second form, and so no key: such a row is
// never taken for a moved file.
std::optional<std::string> orphanKey(int64_t size, double mtime);

} // namespace ThumbnailPlan
