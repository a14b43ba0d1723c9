#include "catalog/NameIndex.h"
#include "catalog/ParallelFor.h"
#include "catalog/Saturating.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <tuple>
#include <utility>

namespace {

// A file's size spread over 64 bits. Each step (xor with a right shift, product with an odd
// number) can be undone, so the mix is a bijection: files of equal names whose hashes agree
// have equal sizes, and a group's size is read back from its hash without visiting its files.
constexpr uint64_t sizeMultiplier1 = 0xBF58476D1CE4E5B9ULL;
constexpr uint64_t sizeMultiplier2 = 0x94D049BB133111EBULL;

constexpr uint64_t mixedSize(int64_t size)
{
    uint64_t z = uint64_t(size);
    z = (z ^ (z >> 30)) * sizeMultiplier1;
    z = (z ^ (z >> 27)) * sizeMultiplier2;
    return z ^ (z >> 31);
}

// x * inverseOf(x) = 1 modulo 2^64 for an odd x (Newton's steps, each doubling the bits).
constexpr uint64_t inverseOf(uint64_t x)
{
    uint64_t y = x;
    for (int i = 0; i < 5; ++i)
        y *= 2 - x * y;
    return y;
}

constexpr uint64_t unshifted(uint64_t z, int shift)
{
    uint64_t x = z;
    for (int done = shift; done < 64; done += shift)
        x = z ^ (x >> shift);
    return x;
}

constexpr int64_t sizeOfMixed(uint64_t z)
{
    z = unshifted(z, 31) * inverseOf(sizeMultiplier2);
    z = unshifted(z, 27) * inverseOf(sizeMultiplier1);
    return int64_t(unshifted(z, 30));
}

static_assert(sizeOfMixed(mixedSize(1)) == 1 && sizeOfMixed(mixedSize(4096)) == 4096);
static_assert(sizeOfMixed(mixedSize(int64_t(5) << 40)) == int64_t(5) << 40);
static_assert(sizeOfMixed(mixedSize(INT64_MAX)) == INT64_MAX && sizeOfMixed(mixedSize(-1)) == -1);

} // namespace

DuplicateSummary NameIndex::duplicates(const std::vector<std::shared_ptr<const NameIndex>>& indexes, std::size_t shown)
{
    return duplicatesBy(indexes, shown, [](std::string_view name) { return std::hash<std::string_view>()(name); });
}

DuplicateSummary NameIndex::duplicates(const std::vector<std::shared_ptr<const NameIndex>>& indexes, std::size_t shown,
                                       NameHash nameHash)
{
    return duplicatesBy(indexes, shown, nameHash);
}

template <typename Hash>
DuplicateSummary NameIndex::duplicatesBy(const std::vector<std::shared_ptr<const NameIndex>>& indexes,
                                         std::size_t shown, const Hash& hashOfName)
{
    // Every sized file by a hash of its name and size, dealt out to 2^bits parts by the hash's
    // top bits (a group never spans two parts), each part ordered by its hashes and read for runs
    // of equal ones, whose names are then compared exactly. Both passes run on all usable cores:
    // the drives are cut into slices, each of which hashes its files once and deals them out to
    // the parts within its own stretch of one array; then each part gathers its files from every
    // slice, orders and groups them. A file is held as its hash and where its name lies: a name,
    // NUL ended, is all that is read again, and its size follows from the hash once the names
    // agree.
    struct File {
        uint64_t hash;
        const char* name;
    };
    constexpr int bits = 10;
    constexpr std::size_t partCount = std::size_t(1) << bits;
    constexpr std::size_t sliceLength = 1 << 16;
    const auto partOfHash = [](uint64_t hash) { return std::size_t(hash >> (64 - bits)); };

    // A slice's stretch of the array has room for every entry of the slice.
    struct Slice {
        uint32_t index;
        std::size_t from;
        std::size_t to;
        std::size_t start;
    };
    std::vector<Slice> slices;
    std::size_t entries = 0;
    for (uint32_t i = 0; i < indexes.size(); ++i) {
        const std::size_t size = indexes[i]->size();
        for (std::size_t from = 0; from < size; from += sliceLength) {
            const std::size_t to = std::min(size, from + sliceLength);
            slices.push_back({i, from, to, entries});
            entries += to - from;
        }
    }
    // Written once by the slices, never filled beforehand; a slice's files part after part, each
    // part in position order. Names kept aside (not plain text) may hold a NUL and are few: they
    // are grouped on their own.
    const auto files = std::make_unique_for_overwrite<File[]>(entries);
    std::vector<uint32_t> partBegins(slices.size() * (partCount + 1));
    std::vector<std::vector<std::pair<uint32_t, uint32_t>>> asideOfSlice(slices.size());
    forEachInParallel(slices.size(), [&](std::size_t s) {
        const Slice& slice = slices[s];
        const NameIndex& index = *indexes[slice.index];
        thread_local std::vector<File> found;
        found.clear();
        uint32_t* begins = partBegins.data() + s * (partCount + 1);
        std::fill(begins, begins + partCount + 1, 0);
        index.forEachSizedFileAt(slice.from, slice.to, [&](std::size_t k, std::string_view name, int64_t size) {
            if (const char* held = index.heldNameAt(k)) {
                const uint64_t hash = hashOfName(name) ^ mixedSize(size);
                found.push_back({hash, held});
                ++begins[partOfHash(hash) + 1];
            } else {
                asideOfSlice[s].emplace_back(slice.index, uint32_t(k));
            }
        });
        for (std::size_t p = 1; p <= partCount; ++p)
            begins[p] += begins[p - 1];
        uint32_t cursor[partCount];
        std::copy(begins, begins + partCount, cursor);
        File* const out = files.get() + slice.start;
        for (const File& f : found)
            out[cursor[partOfHash(f.hash)]++] = f;
    });

    struct Group {
        std::string_view name;
        int64_t size;
        int64_t count;
    };
    // Ahead: wasting more bytes; groups wasting the same bytes by name and size, so that one call
    // gives what the next gives.
    const auto ahead = [](const Group& a, const Group& b) {
        const int64_t wa = (a.count - 1) * a.size, wb = (b.count - 1) * b.size;
        return wa != wb ? wa > wb : std::tie(a.name, a.size) < std::tie(b.name, b.size);
    };
    // Each part keeps only the groups that may be shown, as a heap with the last of them on top.
    struct Part {
        DuplicateSummary sums;
        std::vector<Group> best;
        void add(const Group& group, std::size_t shown, const decltype(ahead)& order)
        {
            sums.bytes = Saturating::add(sums.bytes, Saturating::mul(group.count - 1, group.size));
            sums.copies += group.count - 1;
            // Most groups waste less than the last of a full heap: they are passed over at once.
            if (shown == 0 || (best.size() == shown && !order(group, best.front())))
                return;
            best.push_back(group);
            std::push_heap(best.begin(), best.end(), order);
            if (best.size() > shown) {
                std::pop_heap(best.begin(), best.end(), order);
                best.pop_back();
            }
        }
    };
    // Within a part, files are ordered by the hash's next 22 bits (the top ones are the part's),
    // with a stable radix sort of two 11-bit digits: a part and its spare copy fit a core's own
    // cache, and equal keys come together in slice order. Different hashes rarely share a key;
    // such a run is split by the exact comparison like any other.
    const auto keyOf = [](const File& f) { return f.hash >> 32; };
    const auto sortByKey = [&](File* begin, File* end) {
        constexpr int digitBits = 11;
        constexpr std::size_t digits = std::size_t(1) << digitBits;
        thread_local std::vector<File> spare;
        thread_local std::vector<std::size_t> at;
        const std::size_t n = std::size_t(end - begin);
        if (n < 2)
            return;
        if (spare.size() < n)
            spare.resize(n);
        File* from = begin;
        File* to = spare.data();
        for (int shift = 32; shift < 32 + 2 * digitBits; shift += digitBits) {
            at.assign(digits + 1, 0);
            for (const File* f = from; f < from + n; ++f)
                ++at[((f->hash >> shift) & (digits - 1)) + 1];
            for (std::size_t d = 1; d <= digits; ++d)
                at[d] += at[d - 1];
            for (const File* f = from; f < from + n; ++f)
                to[at[(f->hash >> shift) & (digits - 1)]++] = *f;
            std::swap(from, to);
        }
        // An even number of passes: the sorted files are back in place.
    };
    // A file belongs to the group of `head` when their hashes and names agree.
    const auto sameGroup = [](const File& f, const File& head) {
        return f.hash == head.hash && std::strcmp(f.name, head.name) == 0;
    };
    const auto groupOf = [&](const File& head, int64_t count) {
        const std::string_view name(head.name);
        return Group{name, sizeOfMixed(head.hash ^ hashOfName(name)), count};
    };
    std::vector<Part> parts(partCount + 1);
    forEachInParallel(partCount, [&](std::size_t p) {
        Part& part = parts[p];
        // The part's files of every slice, in slice order.
        thread_local std::vector<File> gathered;
        gathered.clear();
        for (std::size_t s = 0; s < slices.size(); ++s) {
            const uint32_t* begins = partBegins.data() + s * (partCount + 1);
            const File* from = files.get() + slices[s].start;
            gathered.insert(gathered.end(), from + begins[p], from + begins[p + 1]);
        }
        File* const begin = gathered.data();
        File* const end = begin + gathered.size();
        sortByKey(begin, end);
        // Runs of two or more equal keys; their names are fetched well ahead of their comparison,
        // so that the memory serves many at once instead of one miss after another.
        constexpr std::ptrdiff_t fetchAhead = 16;
        const File* fetched = begin;
        const auto fetchTo = [&](const File* until) {
            for (until = std::min(until, static_cast<const File*>(end)); fetched < until; ++fetched) {
                const uint64_t key = keyOf(*fetched);
                if ((fetched + 1 < end && keyOf(fetched[1]) == key) || (fetched > begin && keyOf(fetched[-1]) == key))
                    __builtin_prefetch(fetched->name);
            }
        };
        std::vector<File> run;
        for (File* start = begin; start < end;) {
            File* stop = start + 1;
            while (stop < end && keyOf(*stop) == keyOf(*start))
                ++stop;
            if (stop - start < 2) {
                start = stop;
                continue;
            }
            fetchTo(stop + fetchAhead);
            bool alike = true;
            for (const File* f = start + 1; f < stop && alike; ++f)
                alike = sameGroup(*f, *start);
            if (alike) {
                part.add(groupOf(*start, stop - start), shown, ahead);
            } else {
                // A key shared by different hashes, or a hash by different names: split, one
                // group at a time.
                run.assign(start, stop);
                while (!run.empty()) {
                    const File head = run.front();
                    const auto n = std::erase_if(run, [&](const File& f) { return sameGroup(f, head); });
                    if (n > 1)
                        part.add(groupOf(head, int64_t(n)), shown, ahead);
                }
            }
            start = stop;
        }
    });
    // Names kept aside, by exact name and size.
    {
        struct Aside {
            std::string_view name;
            int64_t size;
        };
        std::vector<Aside> aside;
        for (const auto& slice : asideOfSlice) {
            for (const auto& [index, k] : slice)
                aside.push_back({indexes[index]->nameAt(k), indexes[index]->sizeAt(k)});
        }
        const auto key = [](const Aside& a) { return std::tie(a.name, a.size); };
        std::sort(aside.begin(), aside.end(), [&](const Aside& a, const Aside& b) { return key(a) < key(b); });
        for (std::size_t start = 0; start < aside.size();) {
            std::size_t stop = start + 1;
            while (stop < aside.size() && key(aside[stop]) == key(aside[start]))
                ++stop;
            if (stop - start > 1)
                parts[partCount].add({aside[start].name, aside[start].size, int64_t(stop - start)}, shown, ahead);
            start = stop;
        }
    }

    DuplicateSummary summary;
    std::vector<Group> groups;
    for (Part& part : parts) {
        summary.bytes = Saturating::add(summary.bytes, part.sums.bytes);
        summary.copies += part.sums.copies;
        groups.insert(groups.end(), part.best.begin(), part.best.end());
    }
    const std::size_t kept = std::min(shown, groups.size());
    std::partial_sort(groups.begin(), groups.begin() + std::ptrdiff_t(kept), groups.end(), ahead);
    for (std::size_t g = 0; g < kept; ++g)
        summary.top.push_back({std::string(groups[g].name), groups[g].size, groups[g].count});
    return summary;
}
