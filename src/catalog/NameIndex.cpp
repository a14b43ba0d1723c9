#include "catalog/NameIndex.h"

#include "catalog/Saturating.h"
#include "catalog/SearchTerms.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace {

// Room after the last name, so that a vector read at any position before the end stays inside
// the buffer.
constexpr std::size_t padding = 64;
// How much is read between two looks at `stopped`.
constexpr std::size_t stride = 256 * 1024;

bool isLower(unsigned char c)
{
    return c >= 'a' && c <= 'z';
}

unsigned char lowered(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? c | 0x20 : c;
}

// `name` at `at` begins with `term` (lower case), ASCII letters caseless.
bool holdsAt(const char* name, const std::string& term)
{
    for (std::size_t i = 0; i < term.size(); ++i) {
        const auto b = static_cast<unsigned char>(name[i]);
        const auto t = static_cast<unsigned char>(term[i]);
        if (isLower(t) ? (b | 0x20) != t : b != t)
            return false;
    }
    return true;
}

// The bit of a window of bytes (already folded, the earliest in the highest byte) in a run's set
// of `setBits` bits, 1024 or 2048.
template <uint32_t setBits>
uint32_t windowBit(uint32_t window)
{
    static_assert(setBits == 1024 || setBits == 2048);
    return (window * 0x9E3779B1u) >> (setBits == 1024 ? 22 : 21);
}

void setBit(uint64_t* words, uint32_t bit)
{
    words[bit >> 6] |= uint64_t(1) << (bit & 63);
}

} // namespace

NameIndex::NameIndex(Source source) : m_source(source)
{
    if (source.entries <= 0)
        return;
    // The count comes from the catalog, which a person can edit: it is only a hint, trusted up to
    // a size real drives reach, so an absurd one cannot claim tens of gigabytes up front. Beyond
    // it the lists grow as the rows come (and a count beyond what positions hold then fails).
    constexpr int64_t trustedEntries = int64_t(1) << 25;
    const std::size_t entries = std::size_t(std::min(source.entries, trustedEntries));
    m_blockStarts.reserve((entries + startBlock - 1) / startBlock);
    m_startOffsets.reserve(entries);
    m_parents.reserve(entries);
    m_sizes.reserve(entries);
    m_narrowTypes.reserve(entries);
}

bool NameIndex::isPlain(std::string_view text)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    const auto continuation = [&](std::size_t i) { return i < n && (s[i] & 0xC0) == 0x80; };
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        if (c == 0)
            return false;
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t length;
        if (c >= 0xC2 && c <= 0xDF)
            length = 2;
        else if (c >= 0xE0 && c <= 0xEF)
            length = 3;
        else if (c >= 0xF0 && c <= 0xF4)
            length = 4;
        else
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            if (!continuation(i + k))
                return false;
        }
        const unsigned char d = s[i + 1];
        if ((c == 0xE0 && d < 0xA0) || (c == 0xED && d > 0x9F) || (c == 0xF0 && d < 0x90) || (c == 0xF4 && d > 0x8F))
            return false;
        // U+FFFD, U+FFFE and U+FFFF: SQLite reads the last two, and every bad sequence, as U+FFFD.
        if (c == 0xEF && d == 0xBF && s[i + 2] >= 0xBD)
            return false;
        i += length;
    }
    return true;
}

void NameIndex::add(int64_t id, std::optional<int64_t> parentId, std::string_view name, bool isDir, int64_t size,
                    int64_t itemCount, std::optional<std::string_view> uti)
{
    const bool hasParent = parentId.has_value();
    const uint32_t k = uint32_t(m_startOffsets.size());
    if (m_startOffsets.empty())
        m_idBase = id;
    if (id < m_idBase || id - m_idBase > int64_t(std::numeric_limits<uint32_t>::max()) ||
        m_startOffsets.size() >= std::numeric_limits<uint32_t>::max())
        throw std::length_error("ids too far apart for one index");
    const uint32_t offset = uint32_t(id - m_idBase);
    if (!m_idOffsets.empty()) {
        m_idOffsets.push_back(offset);
    } else if (offset != k) {
        // The first gap: from here on every offset is kept.
        m_idOffsets.reserve(std::max<std::size_t>(m_startOffsets.capacity(), k + 1));
        for (uint32_t before = 0; before < k; ++before)
            m_idOffsets.push_back(before);
        m_idOffsets.push_back(offset);
    }
    const auto start = uint32_t(m_bytes.size());
    if (k % startBlock == 0)
        m_blockStarts.push_back(start);
    if (const uint32_t offset = start - m_blockStarts.back(); offset < farOffset) {
        m_startOffsets.push_back(uint16_t(offset));
    } else {
        m_startOffsets.push_back(farOffset);
        m_farStarts.emplace_back(k, start);
    }
    if (!parentId)
        m_parents.push_back(noParent);
    else if (*parentId >= m_idBase && *parentId - m_idBase < int64_t(farParent))
        m_parents.push_back(uint32_t(*parentId - m_idBase));
    else {
        m_parents.push_back(farParent);
        m_farParents.emplace_back(k, *parentId);
    }
    if (itemCount != 0)
        m_itemCounts.emplace_back(k, itemCount);
    if (!hasParent)
        m_parentless.push_back(k);
    else if (isPlain(name))
        m_bytes.append(name);
    else
        m_aside.emplace_back(k, std::string(name));
    m_bytes.push_back('\0');
    if (m_bytes.size() > std::numeric_limits<uint32_t>::max() - padding)
        throw std::length_error("names too long for one index");

    if (size >= 0 && size < int64_t(bigSize)) {
        m_sizes.push_back(uint32_t(size));
    } else {
        m_sizes.push_back(bigSize);
        m_bigSizes.emplace_back(k, size);
    }

    uint16_t type = nullType;
    if (isDir) {
        type = folderType;
    } else if (uti) {
        const auto it = std::lower_bound(m_typeLookup.begin(), m_typeLookup.end(), *uti,
                                         [](const auto& entry, std::string_view key) { return entry.first < key; });
        if (it != m_typeLookup.end() && it->first == *uti) {
            type = it->second;
        } else {
            if (m_typeNames.size() + 1 >= folderType)
                throw std::length_error("too many types for one index");
            m_typeNames.emplace_back(*uti);
            type = uint16_t(m_typeNames.size());
            m_typeLookup.emplace(it, std::string(*uti), type);
        }
    }
    pushType(type);
}

void NameIndex::pushType(uint16_t type)
{
    if (m_wideTypes.empty() && type != folderType && type >= narrowFolder) {
        // The first identifier past what a byte holds: every entry's type takes two bytes now.
        m_wideTypes.reserve(std::max(m_narrowTypes.capacity(), m_narrowTypes.size() + 1));
        for (const uint8_t narrow : m_narrowTypes)
            m_wideTypes.push_back(narrow == narrowFolder ? folderType : narrow);
        m_narrowTypes = {};
    }
    if (!m_wideTypes.empty())
        m_wideTypes.push_back(type);
    else
        m_narrowTypes.push_back(type == folderType ? narrowFolder : uint8_t(type));
}

std::optional<std::size_t> NameIndex::positionOf(int64_t id) const
{
    if (size() == 0 || id < m_idBase || id - m_idBase > int64_t(std::numeric_limits<uint32_t>::max()))
        return std::nullopt;
    const auto offset = uint32_t(id - m_idBase);
    if (m_idOffsets.empty())
        return offset < size() ? std::optional<std::size_t>(offset) : std::nullopt;
    const auto it = std::lower_bound(m_idOffsets.begin(), m_idOffsets.end(), offset);
    if (it == m_idOffsets.end() || *it != offset)
        return std::nullopt;
    return std::size_t(it - m_idOffsets.begin());
}

bool NameIndex::setFolderTotals(int64_t id, int64_t size, int64_t itemCount)
{
    const std::optional<std::size_t> at = positionOf(id);
    if (!at)
        return false;
    const auto k = uint32_t(*at);
    if (size >= 0 && size < int64_t(bigSize)) {
        m_sizes[k] = uint32_t(size);
    } else {
        m_sizes[k] = bigSize;
        m_bigSizes.emplace_back(k, size);
    }
    // A count back to 0 is written too, so that it replaces one set before.
    m_itemCounts.emplace_back(k, itemCount);
    return true;
}

namespace {

// Orders a side table by position after values were set out of order: for a position set twice
// the value set last stays; with `dropZero`, values of 0 (what an absent entry means) go.
template <typename T>
void orderSideTable(std::vector<std::pair<uint32_t, T>>& table, bool dropZero)
{
    const bool ascending = std::adjacent_find(table.begin(), table.end(), [](const auto& a, const auto& b) {
                               return a.first >= b.first;
                           }) == table.end();
    if (ascending && (!dropZero || std::none_of(table.begin(), table.end(), [](const auto& e) { return e.second == 0; })))
        return;
    std::stable_sort(table.begin(), table.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::size_t kept = 0;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (i + 1 < table.size() && table[i + 1].first == table[i].first)
            continue;
        if (dropZero && table[i].second == 0)
            continue;
        table[kept++] = table[i];
    }
    table.resize(kept);
}

} // namespace

void NameIndex::seal()
{
    orderSideTable(m_itemCounts, true);
    orderSideTable(m_bigSizes, false);
    m_used = m_bytes.size();
    m_bytes.append(padding, '\0');
    m_bytes.shrinkToFit();
    m_blockStarts.shrink_to_fit();
    m_startOffsets.shrink_to_fit();
    m_farStarts.shrink_to_fit();
    m_idOffsets.shrink_to_fit();
    m_parents.shrink_to_fit();
    m_farParents.shrink_to_fit();
    m_itemCounts.shrink_to_fit();
    m_sizes.shrink_to_fit();
    m_narrowTypes.shrink_to_fit();
    m_wideTypes.shrink_to_fit();
    m_aside.shrink_to_fit();
    m_typeLookup = {};
    buildRunSets();
}

void NameIndex::buildRunSets()
{
    static_assert(pairBlock % groupBlock == 0 && pairWords * 64 == 1024 && groupWords * 64 == 2048);
    const std::size_t n = size();
    m_pairs.assign((n + pairBlock - 1) / pairBlock * pairWords, 0);
    m_groups.assign((n + groupBlock - 1) / groupBlock * groupWords, 0);
    const auto* bytes = reinterpret_cast<const unsigned char*>(m_bytes.data());
    // One walk over the bytes fills both sets: each run of groupBlock names lies inside one run
    // of pairBlock names.
    for (std::size_t first = 0; first < n; first += groupBlock) {
        const std::size_t last = std::min(n, first + groupBlock);
        const std::size_t end = last < n ? startAt(last) : m_used;
        uint64_t* pairs = m_pairs.data() + first / pairBlock * pairWords;
        uint64_t* groups = m_groups.data() + first / groupBlock * groupWords;
        // The latest three bytes of the name being read, and how many of them it has had: a NUL
        // ends each name, and a window across it would span two names.
        uint32_t window = 0;
        uint32_t held = 0;
        for (std::size_t i = startAt(first); i < end; ++i) {
            const unsigned char c = lowered(bytes[i]);
            if (c == 0) {
                held = 0;
                continue;
            }
            window = ((window << 8) | c) & 0xFFFFFF;
            ++held;
            if (held >= 2)
                setBit(pairs, windowBit<1024>(window & 0xFFFF));
            if (held >= 3)
                setBit(groups, windowBit<2048>(window));
        }
    }
}

std::size_t NameIndex::memory() const
{
    std::size_t bytes = m_bytes.capacity() + m_blockStarts.capacity() * sizeof(uint32_t) +
        m_startOffsets.capacity() * sizeof(uint16_t) + m_farStarts.capacity() * sizeof(m_farStarts[0]) +
        m_idOffsets.capacity() * sizeof(uint32_t) + m_sizes.capacity() * sizeof(uint32_t) +
        m_bigSizes.capacity() * sizeof(m_bigSizes[0]) + m_narrowTypes.capacity() * sizeof(uint8_t) +
        m_wideTypes.capacity() * sizeof(uint16_t) +
        m_parentless.capacity() * sizeof(uint32_t) + m_aside.capacity() * sizeof(m_aside[0]) +
        m_parents.capacity() * sizeof(uint32_t) + m_farParents.capacity() * sizeof(m_farParents[0]) +
        m_itemCounts.capacity() * sizeof(m_itemCounts[0]) + m_pairs.capacity() * sizeof(uint64_t) +
        m_groups.capacity() * sizeof(uint64_t);
    for (const auto& aside : m_aside)
        bytes += aside.second.capacity();
    for (const std::string& type : m_typeNames)
        bytes += type.capacity() + sizeof(type);
    return bytes;
}

namespace {

// The value a side table (the few entries whose value the main arrays cannot hold, by ascending
// position) keeps for position k, if any.
template <typename T>
const T* sideValue(const std::vector<std::pair<uint32_t, T>>& table, std::size_t k)
{
    const auto it = std::lower_bound(table.begin(), table.end(), uint32_t(k),
                                     [](const auto& entry, uint32_t key) { return entry.first < key; });
    return it != table.end() && it->first == k ? &it->second : nullptr;
}

} // namespace

std::string_view NameIndex::asideNameAt(std::size_t k) const
{
    const std::string* name = sideValue(m_aside, k);
    return name ? std::string_view(*name) : std::string_view();
}

uint32_t NameIndex::farStartAt(std::size_t k) const
{
    return *sideValue(m_farStarts, k);
}

std::size_t NameIndex::nameHolding(std::size_t at) const
{
    // Starts ascend (every name has at least its NUL): the last run beginning at or before `at`,
    // then the last name of that run beginning there.
    const std::size_t block =
        std::size_t(std::upper_bound(m_blockStarts.begin(), m_blockStarts.end(), at) - m_blockStarts.begin()) - 1;
    std::size_t low = block * startBlock;
    std::size_t high = std::min(size(), low + startBlock);
    while (high - low > 1) {
        const std::size_t middle = low + (high - low) / 2;
        if (startAt(middle) <= at)
            low = middle;
        else
            high = middle;
    }
    return low;
}

int64_t NameIndex::bigSizeAt(std::size_t k) const
{
    const int64_t* size = sideValue(m_bigSizes, k);
    return size ? *size : int64_t(bigSize);
}

std::optional<int64_t> NameIndex::parentIdAt(std::size_t k) const
{
    if (m_parents[k] == noParent)
        return std::nullopt;
    if (m_parents[k] != farParent)
        return m_idBase + m_parents[k];
    return *sideValue(m_farParents, k);
}

int64_t NameIndex::itemCountAt(std::size_t k) const
{
    const int64_t* count = sideValue(m_itemCounts, k);
    return count ? *count : 0;
}

std::vector<uint32_t> NameIndex::parentPositions() const
{
    const std::size_t n = size();
    std::vector<uint32_t> parents(n, noPosition);
    if (n == 0)
        return parents;
    // Id offsets ascend, so a drive whose ids follow one another has each entry at its own
    // offset. Ids of drives scanned side by side interleave: a table over the span of offsets
    // while it stays a few times the entries, a binary search beyond.
    const uint64_t span = uint64_t(offsetAt(n - 1)) + 1;
    const bool dense = span == n;
    std::vector<uint32_t> table;
    if (!dense && span <= 4 * uint64_t(n)) {
        table.assign(span, noPosition);
        for (std::size_t k = 0; k < n; ++k)
            table[offsetAt(k)] = uint32_t(k);
    }
    const auto positionOf = [&](uint64_t offset) -> uint32_t {
        if (offset >= span)
            return noPosition;
        if (dense)
            return uint32_t(offset);
        if (!table.empty())
            return table[offset];
        const auto it = std::lower_bound(m_idOffsets.begin(), m_idOffsets.end(), uint32_t(offset));
        return it != m_idOffsets.end() && *it == offset ? uint32_t(it - m_idOffsets.begin()) : noPosition;
    };
    std::size_t far = 0;
    for (std::size_t k = 0; k < n; ++k) {
        if (m_parents[k] == noParent)
            continue;
        if (m_parents[k] != farParent) {
            parents[k] = positionOf(m_parents[k]);
            continue;
        }
        while (m_farParents[far].first != k)
            ++far;
        const int64_t id = m_farParents[far].second;
        if (id >= m_idBase)
            parents[k] = positionOf(uint64_t(id - m_idBase));
    }
    return parents;
}

void NameIndex::addTypeTotals(std::vector<std::pair<std::optional<std::string>, TypeSum>>& sums) const
{
    std::vector<TypeSum> byCode(m_typeNames.size() + 1);
    const auto addUp = [&](const auto& types, auto folder) {
        for (std::size_t k = 0; k < types.size(); ++k) {
            const std::size_t type = types[k];
            if (type == folder)
                continue;
            byCode[type].count += 1;
            byCode[type].bytes = Saturating::add(byCode[type].bytes, sizeAt(k));
        }
    };
    if (m_wideTypes.empty())
        addUp(m_narrowTypes, std::size_t(narrowFolder));
    else
        addUp(m_wideTypes, std::size_t(folderType));
    for (std::size_t code = 0; code < byCode.size(); ++code) {
        if (byCode[code].count == 0)
            continue;
        std::optional<std::string> type;
        if (code != nullType)
            type = m_typeNames[code - 1];
        const auto it = std::find_if(sums.begin(), sums.end(), [&](const auto& sum) { return sum.first == type; });
        if (it == sums.end()) {
            sums.emplace_back(std::move(type), byCode[code]);
        } else {
            it->second.count = Saturating::add(it->second.count, byCode[code].count);
            it->second.bytes = Saturating::add(it->second.bytes, byCode[code].bytes);
        }
    }
}

bool NameIndex::nameHolds(std::size_t name, const std::vector<std::string>& terms, std::size_t skip) const
{
    const char* begin = m_bytes.data() + startAt(name);
    const std::size_t length = std::strlen(begin);
    for (std::size_t k = 0; k < terms.size(); ++k) {
        if (k == skip)
            continue;
        const std::string& term = terms[k];
        if (term.size() > length)
            return false;
        bool found = false;
        for (std::size_t at = 0; at + term.size() <= length && !found; ++at)
            found = holdsAt(begin + at, term);
        if (!found)
            return false;
    }
    return true;
}

std::optional<std::vector<int64_t>> NameIndex::find(const std::vector<std::string>& terms, std::size_t max,
                                                    const std::function<bool()>& stopped) const
{
    std::optional<std::vector<uint32_t>> positions = findAt(terms, max, stopped, 0, size());
    if (!positions)
        return std::nullopt;
    std::vector<int64_t> ids;
    ids.reserve(positions->size());
    for (uint32_t k : *positions)
        ids.push_back(idAt(k));
    return ids;
}

std::optional<std::vector<uint32_t>> NameIndex::findAt(const std::vector<std::string>& rawTerms, std::size_t max,
                                                       const std::function<bool()>& stopped, std::size_t from,
                                                       std::size_t to) const
{
    std::vector<uint32_t> hits;
    to = std::min(to, size());
    if (max == 0 || rawTerms.empty() || from >= to)
        return hits;
    std::vector<std::string> terms;
    for (const std::string& raw : rawTerms) {
        std::string term;
        for (char c : raw)
            term.push_back(char(lowered(static_cast<unsigned char>(c))));
        terms.push_back(std::move(term));
    }
    // The longest term goes through the vector filter; the others are checked name by name.
    const std::size_t lead =
        std::size_t(std::max_element(terms.begin(), terms.end(),
                                     [](const std::string& a, const std::string& b) { return a.size() < b.size(); }) -
                    terms.begin());
    const std::string& term = terms[lead];
    const std::size_t lastOffset = term.size() - 1;
    const auto foldOf = [](unsigned char c) { return isLower(c) ? 0x20 : 0; };
    const CandidateProbe probe{static_cast<unsigned char>(term.front()), static_cast<unsigned char>(term.back()),
                               static_cast<unsigned char>(foldOf(static_cast<unsigned char>(term.front()))),
                               static_cast<unsigned char>(foldOf(static_cast<unsigned char>(term.back())))};
    const std::size_t block = m_candidates.width;
    const char* bytes = m_bytes.data();
    // The last position where a whole vector of both bytes can be read.
    const bool vectors = m_used + padding >= lastOffset + block;
    const std::size_t vectorEnd = vectors ? m_used + padding - lastOffset - block : 0;
    // A match never spans two names (a term holds no NUL), so one that begins before a span's
    // last name ends lies inside the span; reads past that end stay inside the buffer.
    std::size_t nextLook = startAt(from) + stride;
    const auto onMatch = [&](std::size_t position) -> std::size_t {
        // The name holding the match, then on past it: a name is a hit once.
        const std::size_t name = nameHolding(position);
        if (nameHolds(name, terms, lead))
            hits.push_back(uint32_t(name));
        return name + 1 < size() ? startAt(name + 1) : m_used;
    };
    // Reads the bytes of the names from `at` up to `end`; false when asked to stop.
    const auto scan = [&](std::size_t at, std::size_t end) {
        while (at < end && hits.size() < max) {
            if (at >= nextLook) {
                if (stopped && stopped())
                    return false;
                nextLook = at + stride;
            }
            if (vectors && at <= vectorEnd) {
                // Blocks without a candidate are passed over inside the scan, up to the next
                // look at `stopped` or the end.
                const CandidateBlock found =
                    m_candidates.next(bytes, at, std::min({vectorEnd, end - 1, nextLook - 1}), lastOffset, probe);
                at = found.at;
                uint32_t mask = found.mask;
                if (mask == 0)
                    continue;
                // Positions before `resume` belong to a name already taken.
                std::size_t resume = at;
                while (mask != 0 && hits.size() < max) {
                    const std::size_t position = at + std::size_t(__builtin_ctz(mask));
                    mask &= mask - 1;
                    if (position >= end)
                        break;
                    if (position >= resume && position + term.size() <= m_used && holdsAt(bytes + position, term))
                        resume = onMatch(position);
                }
                at = std::max(at + block, resume);
            } else {
                if (at + term.size() <= m_used && holdsAt(bytes + at, term))
                    at = onMatch(at);
                else
                    ++at;
            }
        }
        return true;
    };
    const auto byteAt = [&](std::size_t k) { return k < size() ? std::size_t(startAt(k)) : m_used; };

    // The pairs and the three-byte groups every hit's name holds; a one-byte term has neither.
    uint64_t pairs[pairWords] = {};
    uint64_t groups[groupWords] = {};
    bool anyPair = false;
    bool anyGroup = false;
    for (const std::string& t : terms) {
        const auto* b = reinterpret_cast<const unsigned char*>(t.data());
        uint32_t window = 0;
        for (std::size_t i = 0; i < t.size(); ++i) {
            window = ((window << 8) | b[i]) & 0xFFFFFF;
            if (i >= 1) {
                setBit(pairs, windowBit<1024>(window & 0xFFFF));
                anyPair = true;
            }
            if (i >= 2) {
                setBit(groups, windowBit<2048>(window));
                anyGroup = true;
            }
        }
    }
    // Sets made for other names than these (never so once sealed) are not asked.
    anyPair = anyPair && m_pairs.size() == (size() + pairBlock - 1) / pairBlock * pairWords;
    anyGroup = anyGroup && m_groups.size() == (size() + groupBlock - 1) / groupBlock * groupWords;
    if (!anyPair && !anyGroup) {
        if (!scan(byteAt(from), byteAt(to)))
            return std::nullopt;
    } else {
        // Only the words of a set that the terms have bits in are read.
        struct Wanted {
            uint32_t word;
            uint64_t bits;
        };
        const auto wantedOf = [](const uint64_t* bits, std::size_t words, bool any) {
            std::vector<Wanted> wanted;
            for (std::size_t w = 0; any && w < words; ++w) {
                if (bits[w] != 0)
                    wanted.push_back({uint32_t(w), bits[w]});
            }
            return wanted;
        };
        const std::vector<Wanted> wantedPairs = wantedOf(pairs, pairWords, anyPair);
        const std::vector<Wanted> wantedGroups = wantedOf(groups, groupWords, anyGroup);
        const auto holdsAll = [](const std::vector<uint64_t>& sets, std::size_t first, const std::vector<Wanted>& wanted) {
            for (const Wanted& w : wanted) {
                if ((sets[first + w.word] & w.bits) != w.bits)
                    return false;
            }
            return true;
        };
        // Whether the run of groupBlock names holding name k may hold a hit.
        const auto mayHold = [&](std::size_t k) {
            return holdsAll(m_groups, k / groupBlock * groupWords, wantedGroups) &&
                holdsAll(m_pairs, k / pairBlock * pairWords, wantedPairs);
        };
        static_assert(pairBlock % groupBlock == 0);
        // Runs that may hold a hit, next ones together, read as one span.
        for (std::size_t k = from; k < to && hits.size() < max;) {
            while (k < to && !mayHold(k))
                k = (k / groupBlock + 1) * groupBlock;
            const std::size_t spanFrom = k;
            while (k < to && mayHold(k))
                k = (k / groupBlock + 1) * groupBlock;
            const std::size_t spanTo = std::min(k, to);
            if (spanFrom < spanTo && !scan(byteAt(spanFrom), byteAt(spanTo)))
                return std::nullopt;
        }
    }

    const auto firstAside = std::lower_bound(m_aside.begin(), m_aside.end(), uint32_t(from),
                                             [](const auto& entry, uint32_t key) { return entry.first < key; });
    if (firstAside != m_aside.end() && firstAside->first < to) {
        std::vector<std::string> patterns;
        for (const std::string& raw : rawTerms)
            patterns.push_back(likePattern(raw));
        for (auto it = firstAside; it != m_aside.end() && it->first < to; ++it) {
            bool all = true;
            for (const std::string& pattern : patterns)
                all = all && sqlite3_strlike(pattern.c_str(), it->second.c_str(), '\\') == 0;
            if (all)
                hits.push_back(it->first);
        }
        std::sort(hits.begin(), hits.end());
        if (hits.size() > max)
            hits.resize(max);
    }
    return hits;
}
