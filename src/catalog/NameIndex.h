#pragma once

#include "catalog/Duplicates.h"
#include "catalog/MappedBytes.h"
#include "catalog/NameCandidates.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// One drive's current index held in memory: every entry's name, size and type, so that a search
// by name reads a few hundred megabytes of contiguous bytes at memory speed instead of every row
// of the catalog, and the file-type totals and duplicates add up arrays instead of grouping ten
// million rows in SQLite.
// It answers exactly what "name LIKE '%term%' ESCAPE '\'" answers for each term: bytes compared
// as they are, ASCII letters without regard to case, nothing else folded. Names on which byte
// comparison could differ from SQLite's reading of the text (not UTF-8, or holding the
// replacement character U+FFFD that SQLite reads bad bytes as) are kept aside and matched
// with SQLite's own LIKE.
class NameIndex {
public:
    // What the names were read for: a drive's current index is these four values, and an index
    // made for other values is never used.
    struct Source {
        int64_t driveId = 0;
        int64_t snapshot = 0;
        int64_t rootId = 0;
        // The drive's entries, its root included.
        int64_t entries = 0;
        friend bool operator==(const Source&, const Source&) = default;
    };

    // Room for `source.entries` entries is taken at once, so that no array of millions of
    // entries is grown by copying; a count that proves wrong is only slower.
    explicit NameIndex(Source source);

    // Adds the next entry; ids come in ascending order. `uti` absent stands for NULL. Throws
    // std::length_error for what the compact arrays cannot hold (then the catalog answers).
    void add(int64_t id, std::optional<int64_t> parentId, std::string_view name, bool isDir, int64_t size,
             int64_t itemCount, std::optional<std::string_view> uti);
    // A folder's totals, known only once the walk has left it: sets the size and item count of
    // the entry added with `id`, before the seal. Gives false when no such entry was added.
    bool setFolderTotals(int64_t id, int64_t size, int64_t itemCount);
    // The values the names stand for once they are complete (a scan knows its counts only at
    // its end); before the seal.
    void setSource(Source source) { m_source = source; }
    // Ends the adding: pads the bytes for the vector reads and gives back spare room, in place.
    void seal();

    const Source& source() const { return m_source; }
    std::size_t size() const { return m_startOffsets.size(); }
    // Bytes held.
    std::size_t memory() const;

    // Entry ids of the names that contain every term, ascending, at most `max`. Terms must be
    // plain (isPlain). Gives nothing when `stopped` answers true (asked every few hundred
    // kilobytes).
    std::optional<std::vector<int64_t>> find(const std::vector<std::string>& terms, std::size_t max,
                                             const std::function<bool()>& stopped) const;
    // The same over the positions from `from` up to `to` alone, giving positions: one drive's
    // names can be read by several threads at once.
    std::optional<std::vector<uint32_t>> findAt(const std::vector<std::string>& terms, std::size_t max,
                                                const std::function<bool()>& stopped, std::size_t from,
                                                std::size_t to) const;
    // How find reads the names for candidates: the fastest way the processor has unless set.
    // Every way gives the same hits; tests set each in turn. Throws std::invalid_argument for a
    // way the processor does not have.
    void setCandidatePath(CandidatePath path) { m_candidates = candidateScan(path); }
    CandidatePath candidatePath() const { return m_candidates.path; }
    // The position of the entry with this id; absent when it is not among the drive's entries.
    std::optional<std::size_t> positionOf(int64_t id) const;

    // Adds each file's type (absent = NULL), count and bytes, as "GROUP BY uti" over is_dir = 0.
    struct TypeSum {
        int64_t count = 0;
        int64_t bytes = 0;
    };
    void addTypeTotals(std::vector<std::pair<std::optional<std::string>, TypeSum>>& sums) const;

    // Calls `fn(position, name, size)` for every file below the root with more than 0 bytes at
    // the positions from `from` up to `to`, as the duplicates are counted.
    template <typename F>
    void forEachSizedFileAt(std::size_t from, std::size_t to, F&& fn) const
    {
        to = std::min(to, size());
        std::size_t parentless =
            std::size_t(std::lower_bound(m_parentless.begin(), m_parentless.end(), from) - m_parentless.begin());
        for (std::size_t k = from; k < to; ++k) {
            if (parentless < m_parentless.size() && m_parentless[parentless] == k) {
                ++parentless;
                continue;
            }
            if (isDirAt(k))
                continue;
            const int64_t size = sizeAt(k);
            if (size > 0)
                fn(k, nameAt(k), size);
        }
    }

    // Calls `fn(id, parentId, name, isDir, size, itemCount)` for every entry in id order, as the
    // shared-copies analysis reads a drive's rows.
    template <typename F>
    void forEachEntry(F&& fn) const
    {
        std::size_t far = 0;
        std::size_t items = 0;
        for (std::size_t k = 0; k < size(); ++k) {
            std::optional<int64_t> parent;
            if (m_parents[k] == farParent) {
                while (m_farParents[far].first != k)
                    ++far;
                parent = m_farParents[far].second;
            } else if (m_parents[k] != noParent) {
                parent = m_idBase + m_parents[k];
            }
            int64_t itemCount = 0;
            while (items < m_itemCounts.size() && m_itemCounts[items].first < k)
                ++items;
            if (items < m_itemCounts.size() && m_itemCounts[items].first == k)
                itemCount = m_itemCounts[items].second;
            fn(idAt(k), parent, nameAt(k), isDirAt(k), sizeAt(k), itemCount);
        }
    }

    // The entry at position k, positions following the ids.
    std::string_view nameAt(std::size_t k) const
    {
        // Each name ends where the next begins, less its NUL; an aside name keeps only the NUL.
        const auto [begin, end] = spanAt(k);
        if (end - begin > 1)
            return {m_bytes.data() + begin, end - begin - 1};
        return asideNameAt(k);
    }
    // Entry k's name where it lies among the others, ended by a NUL; nullptr for a name kept
    // aside or empty, whose bytes may hold a NUL themselves.
    const char* heldNameAt(std::size_t k) const
    {
        const auto [begin, end] = spanAt(k);
        return end - begin > 1 ? m_bytes.data() + begin : nullptr;
    }
    int64_t sizeAt(std::size_t k) const { return m_sizes[k] != bigSize ? int64_t(m_sizes[k]) : bigSizeAt(k); }
    // Asks for entry k's size ahead of sizeAt, for a reader that visits entries out of order and
    // would otherwise wait on one miss after another.
    void prefetchSize(std::size_t k) const { __builtin_prefetch(m_sizes.data() + k); }
    int64_t idAt(std::size_t k) const { return m_idBase + offsetAt(k); }
    // The files' type identifiers, each once; typeAt gives an entry's place among them, noType
    // for a folder or a file whose identifier is NULL.
    const std::vector<std::string>& typeNames() const { return m_typeNames; }
    static constexpr std::size_t noType = SIZE_MAX;
    std::size_t typeAt(std::size_t k) const
    {
        const uint16_t type = typeCodeAt(k);
        return type == folderType || type == nullType ? noType : std::size_t(type - 1);
    }
    bool isDirAt(std::size_t k) const { return typeCodeAt(k) == folderType; }
    std::optional<int64_t> parentIdAt(std::size_t k) const;
    int64_t itemCountAt(std::size_t k) const;

    // For each position the position of its parent, `noPosition` for an entry without a parent
    // id or whose parent is not among the drive's entries.
    static constexpr uint32_t noPosition = UINT32_MAX;
    std::vector<uint32_t> parentPositions() const;

    // Files below the root that share their name (bytes exactly) and size, files of 0 bytes
    // aside, across the given indexes: the duplicate summary with the `shown` groups wasting most.
    static DuplicateSummary duplicates(const std::vector<std::shared_ptr<const NameIndex>>& indexes, std::size_t shown);
    // The same with another hash of the names, so that tests can make different names collide.
    using NameHash = uint64_t (*)(std::string_view);
    static DuplicateSummary duplicates(const std::vector<std::shared_ptr<const NameIndex>>& indexes, std::size_t shown,
                                       NameHash nameHash);

    // Text whose bytes compare as SQLite's LIKE compares its characters: UTF-8 without
    // overlong forms, surrogates or a NUL, and without U+FFFD, U+FFFE or U+FFFF.
    static bool isPlain(std::string_view text);

private:
    template <typename Hash>
    static DuplicateSummary duplicatesBy(const std::vector<std::shared_ptr<const NameIndex>>& indexes,
                                         std::size_t shown, const Hash& nameHash);
    bool nameHolds(std::size_t name, const std::vector<std::string>& terms, std::size_t skip) const;
    std::string_view asideNameAt(std::size_t k) const;
    int64_t bigSizeAt(std::size_t k) const;

    static constexpr uint16_t folderType = 0xFFFF;
    static constexpr uint16_t nullType = 0;
    static constexpr uint32_t bigSize = 0xFFFFFFFF;

    Source m_source;
    CandidateScan m_candidates = candidateScan(fastestCandidatePath());
    int64_t m_idBase = 0;
    // Empty while the ids follow one another from m_idBase, as a drive scanned alone has them:
    // then each entry's offset is its position, and tens of megabytes are never taken.
    std::vector<uint32_t> m_idOffsets;
    uint32_t offsetAt(std::size_t k) const { return m_idOffsets.empty() ? uint32_t(k) : m_idOffsets[k]; }
    // Parent ids as offsets like the ids; noParent for NULL, farParent for one kept aside.
    static constexpr uint32_t noParent = 0xFFFFFFFF;
    static constexpr uint32_t farParent = 0xFFFFFFFE;
    std::vector<uint32_t> m_parents;
    std::vector<std::pair<uint32_t, int64_t>> m_farParents;
    // Item counts other than 0, by position (put in order by the seal: totals set later come last).
    std::vector<std::pair<uint32_t, int64_t>> m_itemCounts;
    // Sizes that fit 32 bits; the others are bigSize here and kept aside by position (in order
    // once sealed).
    std::vector<uint32_t> m_sizes;
    std::vector<std::pair<uint32_t, int64_t>> m_bigSizes;
    // folderType, nullType, or 1 + the position of the identifier in m_typeNames: a byte each
    // (narrowFolder for a folder) while the drive has fewer identifiers than a byte tells apart,
    // as nearly every drive has; two bytes each once it has more. One of the two is empty.
    static constexpr uint8_t narrowFolder = 0xFF;
    std::vector<uint8_t> m_narrowTypes;
    std::vector<uint16_t> m_wideTypes;
    uint16_t typeCodeAt(std::size_t k) const
    {
        if (!m_wideTypes.empty())
            return m_wideTypes[k];
        const uint8_t type = m_narrowTypes[k];
        return type == narrowFolder ? folderType : type;
    }
    void pushType(uint16_t type);
    std::vector<std::string> m_typeNames;
    std::vector<std::pair<std::string, uint16_t>> m_typeLookup;
    // Positions of entries without a parent (the root): never a search hit nor a duplicate.
    std::vector<uint32_t> m_parentless;
    // Every name followed by a NUL (an aside name as the NUL alone), then padding.
    MappedBytes m_bytes;
    std::size_t m_used = 0;
    // Where each name begins: the start of the first name of each run of startBlock names, and
    // each name's distance from it in two bytes. A distance that does not fit (names of a run
    // longer than 64 kilobytes together, which real names never are) is farOffset here and kept
    // aside by position. Half the bytes of a four-byte start per entry.
    static constexpr std::size_t startBlock = 64;
    static constexpr uint16_t farOffset = 0xFFFF;
    std::vector<uint32_t> m_blockStarts;
    std::vector<uint16_t> m_startOffsets;
    std::vector<std::pair<uint32_t, uint32_t>> m_farStarts;
    uint32_t startAt(std::size_t k) const
    {
        const uint16_t offset = m_startOffsets[k];
        return offset != farOffset ? m_blockStarts[k / startBlock] + offset : farStartAt(k);
    }
    uint32_t farStartAt(std::size_t k) const;
    // Where entry k's name begins and ends (its NUL included).
    std::pair<std::size_t, std::size_t> spanAt(std::size_t k) const
    {
        const std::size_t next = k + 1;
        if (next % startBlock != 0 && next < size()) [[likely]] {
            const uint16_t offset = m_startOffsets[k];
            const uint16_t nextOffset = m_startOffsets[next];
            if (offset != farOffset && nextOffset != farOffset) [[likely]] {
                const uint32_t base = m_blockStarts[k / startBlock];
                return {base + offset, base + nextOffset};
            }
        }
        return {startAt(k), endAt(k)};
    }
    // Where entry k's name ends, its NUL included.
    std::size_t endAt(std::size_t k) const
    {
        return k + 1 < size() ? startAt(k + 1) : m_used != 0 ? m_used : m_bytes.size();
    }
    // The entry whose name (its NUL included) holds the byte at `at`.
    std::size_t nameHolding(std::size_t at) const;
    // Position and bytes of the names matched with SQLite's LIKE.
    std::vector<std::pair<uint32_t, std::string>> m_aside;
    // For each run of pairBlock names, a set of the byte pairs their bytes hold (ASCII letters
    // folded) as 1024 hashed bits: a run whose set lacks a pair of the terms holds no hit and is
    // not read, so a rare name costs a read of these sets rather than of every name. Built by
    // seal(); a few hundredths of the names' bytes.
    static constexpr std::size_t pairBlock = 256;
    static constexpr std::size_t pairWords = 16;
    std::vector<uint64_t> m_pairs;
    // The same for the three-byte groups of each run of groupBlock names, as 2048 hashed bits: a
    // term of digits or of common letters holds pairs that nearly every run holds, while its
    // groups of three are rare enough that most runs lack one. Two bytes a name.
    static constexpr std::size_t groupBlock = 128;
    static constexpr std::size_t groupWords = 32;
    std::vector<uint64_t> m_groups;
    // Fills m_pairs and m_groups in one walk over the names.
    void buildRunSets();
};
