#include "catalog/HeldSharedCopies.h"

#include "catalog/ComposedName.h"
#include "catalog/ContentSignatures.h"
#include "catalog/Fnv1a.h"
#include "catalog/ParallelFor.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>
#include <string>

namespace {

// Candidates are grouped in 2^partBits parts by the top bits of their group value: parts small
// enough to sort in the processor's caches and many more than there are cores, yet few enough
// for each drive to deal its candidates out to them at memory speed.
constexpr int partBits = 8;
constexpr std::size_t partCount = std::size_t(1) << partBits;

std::size_t partOf(uint64_t value)
{
    return std::size_t(value >> (64 - partBits));
}

// A row of at least the minimum size below its drive's root; everything else about it is read
// from the drive's index when needed.
struct Candidate {
    // A folder's content signature; a file's name hash and size mixed into one value.
    uint64_t value = 0;
    // 0 when the parent is a root row.
    uint64_t parentSignature = 0;
    uint32_t row = 0;
    uint32_t drive : 31 = 0; // position in drive order
    uint32_t isDir : 1 = 0;
};

// By group value, then in the order the finder appends instances: drive order, then row order.
bool ahead(const Candidate& a, const Candidate& b)
{
    if (a.value != b.value)
        return a.value < b.value;
    if (a.drive != b.drive)
        return a.drive < b.drive;
    return a.row < b.row;
}

// FNV-1a of every name of the drive. Each byte's multiplication waits on the one before, so four
// names are hashed side by side over the length they have in common, and their rests one by one.
std::vector<uint64_t> nameHashesOf(const NameIndex& index)
{
    const auto rest = [](uint64_t hash, std::string_view name, std::size_t from) {
        return fnv1a64(name.substr(from), hash);
    };
    const std::size_t n = index.size();
    std::vector<uint64_t> hashes(n);
    std::size_t row = 0;
    for (; row + 4 <= n; row += 4) {
        const std::string_view a = index.nameAt(row), b = index.nameAt(row + 1), c = index.nameAt(row + 2),
                               d = index.nameAt(row + 3);
        const std::size_t common = std::min({a.size(), b.size(), c.size(), d.size()});
        uint64_t ha = fnv1a64Basis, hb = fnv1a64Basis, hc = fnv1a64Basis, hd = fnv1a64Basis;
        for (std::size_t i = 0; i < common; ++i) {
            ha = fnv1a64Step(ha, static_cast<unsigned char>(a[i]));
            hb = fnv1a64Step(hb, static_cast<unsigned char>(b[i]));
            hc = fnv1a64Step(hc, static_cast<unsigned char>(c[i]));
            hd = fnv1a64Step(hd, static_cast<unsigned char>(d[i]));
        }
        hashes[row] = rest(ha, a, common);
        hashes[row + 1] = rest(hb, b, common);
        hashes[row + 2] = rest(hc, c, common);
        hashes[row + 3] = rest(hd, d, common);
    }
    for (; row < n; ++row)
        hashes[row] = fnv1a64(index.nameAt(row));
    return hashes;
}

// One drive's candidates, part after part, each part in row order.
struct DriveCandidates {
    std::vector<Candidate> candidates;
    std::vector<std::size_t> partStarts;
};

DriveCandidates collect(const NameIndex& index, uint32_t drive, int64_t minimumSize)
{
    DriveCandidates out;
    out.partStarts.assign(partCount + 1, 0);
    const std::size_t n = index.size();
    if (n >= ContentHash::noParentRow)
        throw std::length_error("a drive holds more entries than the shared-copies analysis can index");

    // The working arrays of the drive go as soon as its candidates are known.
    const std::vector<Candidate> found = [&] {
        const std::vector<uint32_t> parent = index.parentPositions();
        const std::vector<uint64_t> nameHashes = nameHashesOf(index);
        const std::vector<uint64_t> signature = ContentHash::signatures(
            parent, nameHashes, [&](std::size_t row) { return index.isDirAt(row); },
            [&](std::size_t row) { return index.sizeAt(row); });

        std::vector<Candidate> list;
        list.reserve(n);
        for (std::size_t row = 0; row < n; ++row) {
            // The volume root (or any row whose parent is missing) is never a candidate.
            const uint32_t p = parent[row];
            if (p == ContentHash::noParentRow)
                continue;
            const int64_t size = index.sizeAt(row);
            if (size < minimumSize)
                continue;
            const bool isDir = index.isDirAt(row);
            // A folder with no file anywhere below it.
            if (isDir && index.itemCountAt(row) < 1)
                continue;
            Candidate c;
            c.value = isDir ? signature[row] : ContentHash::mix(nameHashes[row] ^ ContentHash::fileValue(size));
            c.parentSignature = parent[p] == ContentHash::noParentRow ? 0 : signature[p];
            c.row = uint32_t(row);
            c.drive = drive & 0x7fffffffu;
            c.isDir = isDir;
            list.push_back(c);
        }
        return list;
    }();

    for (const Candidate& c : found)
        ++out.partStarts[partOf(c.value) + 1];
    std::partial_sum(out.partStarts.begin(), out.partStarts.end(), out.partStarts.begin());
    out.candidates.resize(found.size());
    std::vector<std::size_t> cursor(out.partStarts.begin(), out.partStarts.end() - 1);
    for (const Candidate& c : found)
        out.candidates[cursor[partOf(c.value)]++] = c;
    return out;
}

// Groups on two drives or more, their instances in drive order, then row order.
struct PartGroups {
    struct Group {
        std::size_t begin;
        std::size_t end;
    };
    std::vector<Candidate> members;
    std::vector<Group> groups;
};

void groupPart(std::size_t part, const std::vector<DriveCandidates>& drives,
               const std::vector<std::shared_ptr<const NameIndex>>& indexes, PartGroups& out)
{
    // Most candidates are files whose value no other candidate has: they are counted in a table
    // of the part's values first, and only values met twice or more are sorted.
    std::size_t total = 0;
    for (const DriveCandidates& drive : drives)
        total += drive.partStarts[part + 1] - drive.partStarts[part];
    if (total < 2)
        return;
    struct Slot {
        uint64_t value = 0;
        uint32_t count = 0;
    };
    std::size_t capacity = 16;
    while (capacity < 2 * total)
        capacity *= 2;
    // Kept by the thread from part to part: a table taken afresh for each part costs its pages'
    // faults and their unmapping on every core, more than clearing it.
    thread_local std::vector<Slot> table;
    table.assign(capacity, Slot{});
    // The values come out of a mix, so their low bits spread evenly.
    const auto slotOf = [&](uint64_t value) -> Slot& {
        std::size_t at = std::size_t(value) & (capacity - 1);
        while (table[at].count != 0 && table[at].value != value)
            at = (at + 1) & (capacity - 1);
        return table[at];
    };
    const auto eachCandidate = [&](const auto& fn) {
        for (const DriveCandidates& drive : drives) {
            for (std::size_t k = drive.partStarts[part]; k < drive.partStarts[part + 1]; ++k)
                fn(drive.candidates[k]);
        }
    };
    eachCandidate([&](const Candidate& c) {
        Slot& slot = slotOf(c.value);
        slot.value = c.value;
        ++slot.count;
    });
    thread_local std::vector<Candidate> all;
    all.clear();
    eachCandidate([&](const Candidate& c) {
        if (slotOf(c.value).count > 1)
            all.push_back(c);
    });
    std::sort(all.begin(), all.end(), ahead);

    // A run of equal values is split by the exact key, which a collision of the value cannot
    // merge: a folder's signature (its value), a file's name hash and size. Since the mix is a
    // bijection, a file's value fixes its name hash once its size is known: files of one run
    // have the same exact key exactly when they have the same size.
    struct Keyed {
        Candidate candidate;
        int64_t size; // 0 for a folder
        bool sameKey(const Keyed& other) const
        {
            return candidate.isDir == other.candidate.isDir && size == other.size;
        }
    };
    std::vector<Keyed> run;
    std::vector<Keyed> group;
    std::vector<Keyed> rest;
    constexpr std::size_t fetchAhead = 16;
    for (std::size_t k = 0; k < std::min(fetchAhead, all.size()); ++k)
        indexes[all[k].drive]->prefetchSize(all[k].row);
    for (std::size_t begin = 0; begin < all.size();) {
        std::size_t end = begin + 1;
        while (end < all.size() && all[end].value == all[begin].value)
            ++end;
        run.clear();
        for (std::size_t k = begin; k < end; ++k) {
            if (k + fetchAhead < all.size())
                indexes[all[k + fetchAhead].drive]->prefetchSize(all[k + fetchAhead].row);
            const Candidate& c = all[k];
            run.push_back({c, c.isDir ? 0 : indexes[c.drive]->sizeAt(c.row)});
        }
        while (!run.empty()) {
            group.clear();
            rest.clear();
            for (const Keyed& k : run)
                (k.sameKey(run.front()) ? group : rest).push_back(k);
            // Instances on one drive only are no shared copy.
            if (group.front().candidate.drive != group.back().candidate.drive) {
                const std::size_t first = out.members.size();
                for (const Keyed& k : group)
                    out.members.push_back(k.candidate);
                out.groups.push_back({first, out.members.size()});
            }
            run.swap(rest);
        }
        begin = end;
    }
}

} // namespace

std::vector<SharedItem> HeldSharedCopies::find(const std::vector<std::shared_ptr<const NameIndex>>& indexes,
                                               int64_t limit, int64_t minimumSize)
{
    const std::size_t kept = std::size_t(std::max<int64_t>(limit, 0));
    if (kept == 0)
        return {};
    if (indexes.size() > 0x7fffffffu)
        throw std::length_error("too many drives for the shared-copies analysis");

    // The largest drives first, so that no thread is left with a large one at the end.
    std::vector<uint32_t> byRows(indexes.size());
    std::iota(byRows.begin(), byRows.end(), 0u);
    std::stable_sort(byRows.begin(), byRows.end(),
                     [&](uint32_t a, uint32_t b) { return indexes[a]->size() > indexes[b]->size(); });
    std::vector<DriveCandidates> drives(indexes.size());
    forEachInParallel(byRows.size(), [&](std::size_t i) {
        const uint32_t drive = byRows[i];
        drives[drive] = collect(*indexes[drive], drive, minimumSize);
    });

    std::vector<PartGroups> parts(partCount);
    forEachInParallel(partCount, [&](std::size_t part) { groupPart(part, drives, indexes, parts[part]); });
    drives = {};

    // Signatures of the shared folders.
    std::vector<uint64_t> sharedFolders;
    for (const PartGroups& part : parts) {
        for (const PartGroups::Group& group : part.groups) {
            if (part.members[group.begin].isDir)
                sharedFolders.push_back(part.members[group.begin].value);
        }
    }
    std::sort(sharedFolders.begin(), sharedFolders.end());

    // Every group with a copy outside the shared folders, by the size of its first instance.
    struct Found {
        int64_t size;
        const PartGroups* part;
        const PartGroups::Group* group;
        const Candidate& first() const { return part->members[group->begin]; }
    };
    std::vector<Found> found;
    for (const PartGroups& part : parts) {
        for (const PartGroups::Group& group : part.groups) {
            const bool inside = std::all_of(part.members.begin() + std::ptrdiff_t(group.begin),
                                            part.members.begin() + std::ptrdiff_t(group.end), [&](const Candidate& c) {
                                                return std::binary_search(sharedFolders.begin(), sharedFolders.end(),
                                                                          c.parentSignature);
                                            });
            if (inside)
                continue;
            const Candidate& first = part.members[group.begin];
            found.push_back({indexes[first.drive]->sizeAt(first.row), &part, &group});
        }
    }
    // Only the items as large as the limit-th largest can be kept; names are read for those.
    if (found.size() > kept) {
        const auto larger = [](const Found& a, const Found& b) { return a.size > b.size; };
        std::nth_element(found.begin(), found.begin() + std::ptrdiff_t(kept - 1), found.end(), larger);
        const int64_t smallest = found[kept - 1].size;
        std::erase_if(found, [&](const Found& f) { return f.size < smallest; });
    }

    // Larger first, equal sizes by name (composed form), then folders ahead of files; items
    // equal in all three keep the finder's order: by group value, then by first instance.
    struct Ranked {
        Found found;
        std::string name;
        std::string nameKey;
    };
    std::vector<Ranked> ranked;
    ranked.reserve(found.size());
    for (const Found& f : found) {
        const Candidate& first = f.first();
        std::string name(indexes[first.drive]->nameAt(first.row));
        std::string nameKey = ComposedName::sortKey(name);
        ranked.push_back({f, std::move(name), std::move(nameKey)});
    }
    std::sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        if (a.found.size != b.found.size)
            return a.found.size > b.found.size;
        if (a.nameKey != b.nameKey)
            return a.nameKey < b.nameKey;
        const Candidate& x = a.found.first();
        const Candidate& y = b.found.first();
        if (x.isDir != y.isDir)
            return x.isDir > y.isDir;
        return ahead(x, y);
    });
    if (ranked.size() > kept)
        ranked.resize(kept);

    std::vector<SharedItem> items;
    items.reserve(ranked.size());
    for (Ranked& r : ranked) {
        const Candidate& first = r.found.first();
        SharedItem item;
        item.isDir = first.isDir;
        item.name = std::move(r.name);
        item.size = r.found.size;
        item.itemCount = first.isDir ? indexes[first.drive]->itemCountAt(first.row) : 0;
        // One place per drive, in drive order: the first instance on that drive.
        const Candidate* previous = nullptr;
        for (std::size_t m = r.found.group->begin; m < r.found.group->end; ++m) {
            const Candidate& c = r.found.part->members[m];
            if (previous && previous->drive == c.drive)
                continue;
            previous = &c;
            const NameIndex& index = *indexes[c.drive];
            item.places.push_back({index.source().driveId, index.idAt(c.row), index.parentIdAt(c.row), {}});
        }
        items.push_back(std::move(item));
    }
    return items;
}
