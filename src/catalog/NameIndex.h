#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The names of one drive's current index held in memory, so that a search by name reads a few
// hundred megabytes of contiguous bytes at memory speed instead of every row of the catalog.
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
        // Entries below the root: the drive's files and folders.
        int64_t entries = 0;
        friend bool operator==(const Source&, const Source&) = default;
    };

    explicit NameIndex(Source source);

    // Adds the next name; ids come in ascending order.
    void add(int64_t id, std::string_view name);
    // Ends the adding: pads the bytes for the vector reads and gives back spare room.
    void seal();

    const Source& source() const { return m_source; }
    std::size_t size() const { return m_ids.size(); }
    // Bytes held.
    std::size_t memory() const;

    // Entry ids of the names that contain every term, ascending, at most `max`. Terms must be
    // plain (isPlain). Gives nothing when `stopped` answers true (asked every few hundred
    // kilobytes).
    std::optional<std::vector<int64_t>> find(const std::vector<std::string>& terms, std::size_t max,
                                             const std::function<bool()>& stopped) const;

    // Text whose bytes compare as SQLite's LIKE compares its characters: UTF-8 without
    // overlong forms, surrogates or a NUL, and without U+FFFD, U+FFFE or U+FFFF.
    static bool isPlain(std::string_view text);

private:
    bool nameHolds(std::size_t name, const std::vector<std::string>& terms, std::size_t skip) const;

    Source m_source;
    // Every name followed by a NUL (an aside name as the NUL alone), then padding.
    std::string m_bytes;
    std::size_t m_used = 0;
    std::vector<uint32_t> m_starts;
    std::vector<int64_t> m_ids;
    // Position and bytes of the names matched with SQLite's LIKE.
    std::vector<std::pair<uint32_t, std::string>> m_aside;
};
