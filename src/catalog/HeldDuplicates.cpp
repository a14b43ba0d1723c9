#include "catalog/NameIndex.h"
#include "catalog/ParallelFor.h"

#include <algorithm>
#include <memory>
#include <tuple>
#include <utility>

DuplicateSummary NameIndex::duplicates(const std::vector<std::shared_ptr<const NameIndex>>& indexes, std::size_t shown)
{
    // Every sized file by a hash of its name and size, dealt out to 2^bits parts by the hash's
    // top bits (a group never spans two parts), each part ordered by its hashes and read for runs
    // of equal ones, which are then compared exactly. Every pass runs on all usable cores: the
    // drives are cut into slices, which are counted, then dealt out to the parts (hashing twice
    // costs less than holding the hashes), and the parts are ordered and grouped one per thread
    // at a time.
    struct File {
        uint64_t hash;
        uint32_t index;
        uint32_t k;
    };
    constexpr int bits = 8;
    constexpr std::size_t partCount = std::size_t(1) << bits;
    constexpr std::size_t sliceLength = 1 << 16;
    const auto hashOf = [](std::string_view name, int64_t size) {
        uint64_t z = uint64_t(size);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return std::hash<std::string_view>()(name) ^ z ^ (z >> 31);
    };
    const auto partOfHash = [](uint64_t hash) { return std::size_t(hash >> (64 - bits)); };

    struct Slice {
        uint32_t index;
        std::size_t from;
        std::size_t to;
    };
    std::vector<Slice> slices;
    for (uint32_t i = 0; i < indexes.size(); ++i) {
        for (std::size_t from = 0; from < indexes[i]->size(); from += sliceLength)
            slices.push_back({i, from, from + sliceLength});
    }
    // Files of each slice in each part, then where they go.
    std::vector<std::size_t> counts(slices.size() * partCount, 0);
    forEachInParallel(slices.size(), [&](std::size_t s) {
        std::size_t* count = counts.data() + s * partCount;
        indexes[slices[s].index]->forEachSizedFileAt(slices[s].from, slices[s].to,
                                                     [&](std::size_t, std::string_view name, int64_t size) {
                                                         ++count[partOfHash(hashOf(name, size))];
                                                     });
    });
    // Within a part, slices in drive and position order: the files of a part keep that order.
    std::vector<std::size_t> partStarts(partCount + 1, 0);
    std::size_t total = 0;
    for (std::size_t part = 0; part < partCount; ++part) {
        partStarts[part] = total;
        for (std::size_t s = 0; s < slices.size(); ++s) {
            const std::size_t n = counts[s * partCount + part];
            counts[s * partCount + part] = total;
            total += n;
        }
    }
    partStarts[partCount] = total;
    // Written once by the slices, never filled beforehand.
    const auto files = std::make_unique_for_overwrite<File[]>(total);
    forEachInParallel(slices.size(), [&](std::size_t s) {
        std::size_t* cursor = counts.data() + s * partCount;
        const uint32_t index = slices[s].index;
        indexes[index]->forEachSizedFileAt(slices[s].from, slices[s].to,
                                           [&](std::size_t k, std::string_view name, int64_t size) {
                                               const uint64_t hash = hashOf(name, size);
                                               files[cursor[partOfHash(hash)]++] = {hash, index, uint32_t(k)};
                                           });
    });
    counts = {};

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
    };
    // Within a part, files are ordered by the hash's next 24 bits (the top ones are the part's),
    // with a stable radix sort of four 6-bit digits: a part fits the processor's caches, and equal
    // keys come together in slice order. Different hashes rarely share a key; such a run is split
    // by the exact comparison like any other.
    const auto keyOf = [](const File& f) { return f.hash >> 32; };
    const auto sortByKey = [&](File* begin, File* end) {
        thread_local std::vector<File> spare;
        const std::size_t n = std::size_t(end - begin);
        if (n < 2)
            return;
        if (spare.size() < n)
            spare.resize(n);
        File* from = begin;
        File* to = spare.data();
        for (int shift = 32; shift < 56; shift += 6) {
            std::size_t at[65] = {};
            for (const File* f = from; f < from + n; ++f)
                ++at[((f->hash >> shift) & 63) + 1];
            for (int d = 1; d <= 64; ++d)
                at[d] += at[d - 1];
            for (const File* f = from; f < from + n; ++f)
                to[at[(f->hash >> shift) & 63]++] = *f;
            std::swap(from, to);
        }
        // An even number of passes: the sorted files are back in place.
    };
    std::vector<Part> parts(partCount);
    forEachInParallel(partCount, [&](std::size_t p) {
        Part& part = parts[p];
        File* const begin = files.get() + partStarts[p];
        File* const end = files.get() + partStarts[p + 1];
        sortByKey(begin, end);
        std::vector<File> run;
        for (File* start = begin; start < end;) {
            File* stop = start + 1;
            while (stop < end && keyOf(*stop) == keyOf(*start))
                ++stop;
            if (stop - start > 1) {
                run.assign(start, stop);
                // Usually one group; a hash shared by different names or sizes splits here.
                while (!run.empty()) {
                    const NameIndex& first = *indexes[run.front().index];
                    const std::string_view name = first.nameAt(run.front().k);
                    const int64_t size = first.sizeAt(run.front().k);
                    int64_t count = 0;
                    const uint64_t hash = run.front().hash;
                    std::erase_if(run, [&](const File& f) {
                        const NameIndex& in = *indexes[f.index];
                        const bool same = f.hash == hash && in.sizeAt(f.k) == size && in.nameAt(f.k) == name;
                        count += same ? 1 : 0;
                        return same;
                    });
                    if (count > 1) {
                        part.sums.bytes += (count - 1) * size;
                        part.sums.copies += count - 1;
                        if (shown > 0) {
                            part.best.push_back({name, size, count});
                            std::push_heap(part.best.begin(), part.best.end(), ahead);
                            if (part.best.size() > shown) {
                                std::pop_heap(part.best.begin(), part.best.end(), ahead);
                                part.best.pop_back();
                            }
                        }
                    }
                }
            }
            start = stop;
        }
    });

    DuplicateSummary summary;
    std::vector<Group> groups;
    for (Part& part : parts) {
        summary.bytes += part.sums.bytes;
        summary.copies += part.sums.copies;
        groups.insert(groups.end(), part.best.begin(), part.best.end());
    }
    const std::size_t kept = std::min(shown, groups.size());
    std::partial_sort(groups.begin(), groups.begin() + std::ptrdiff_t(kept), groups.end(), ahead);
    for (std::size_t g = 0; g < kept; ++g)
        summary.top.push_back({std::string(groups[g].name), groups[g].size, groups[g].count});
    return summary;
}
