#include "ui/browser/ColumnSort.h"

#include "catalog/ParallelFor.h"
#include "core/NaturalOrder.h"
#include "platform/Settings.h"
#include "ui/browser/KeyedOrder.h"
#include "ui/browser/NameOrder.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace {

struct KeyText {
    ColumnSort key;
    const char* raw;
    const char* title;
};

// By the enumeration's order.
constexpr KeyText keyTexts[] = {
    {ColumnSort::name, "name", QT_TRANSLATE_NOOP("ColumnSort", "Name")},
    {ColumnSort::kind, "kind", QT_TRANSLATE_NOOP("ColumnSort", "Kind")},
    {ColumnSort::size, "size", QT_TRANSLATE_NOOP("ColumnSort", "Size")},
    {ColumnSort::created, "created", QT_TRANSLATE_NOOP("ColumnSort", "Date Created")},
    {ColumnSort::modified, "modified", QT_TRANSLATE_NOOP("ColumnSort", "Date Modified")},
    {ColumnSort::added, "added", QT_TRANSLATE_NOOP("ColumnSort", "Date Added")},
};

QString decoded(const std::string& bytes)
{
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Lower-cased without the locale's rules, compared as plain text (code points: UTF-8's bytes).
std::string lowerName(const std::string& name)
{
    return decoded(name).toLower().toStdString();
}

// The name rule's collator, one per thread, made again when the default locale changes.
const NameOrder& threadNameOrder()
{
    thread_local QString localeName;
    thread_local std::optional<NameOrder> order;
    const QString now = QLocale().name();
    if (!order || now != localeName) {
        order.emplace();
        localeName = now;
    }
    return *order;
}

bool nameBefore(const Entry& a, const Entry& b)
{
    return threadNameOrder().compare(decoded(a.name), decoded(b.name)) < 0;
}

bool kindBefore(const Entry& a, const Entry& b)
{
    if (a.kindDesc != b.kindDesc)
        return a.kindDesc < b.kindDesc;
    return lowerName(a.name) < lowerName(b.name);
}

bool sizeBefore(const Entry& a, const Entry& b)
{
    return a.size < b.size;
}

bool createdBefore(const Entry& a, const Entry& b)
{
    return a.createdSortKey() < b.createdSortKey();
}

bool modifiedBefore(const Entry& a, const Entry& b)
{
    return a.modifiedSortKey() < b.modifiedSortKey();
}

// By the enumeration's order: choosing a rule is a look-up.
constexpr ColumnSorting::Rule columnRules[] = {nameBefore, kindBefore, sizeBefore, createdBefore, modifiedBefore,
                                         createdBefore};

struct KindKey {
    std::string_view kind;
    std::string lowerName;
    friend bool operator<(const KindKey& a, const KindKey& b)
    {
        // string_view and string compare byte by byte, unsigned.
        if (a.kind != b.kind)
            return a.kind < b.kind;
        return a.lowerName < b.lowerName;
    }
};

template <typename Key, typename Make>
std::vector<uint32_t> orderBy(const std::vector<Entry>& entries, bool descending, std::vector<bool>& ties,
                              const std::stop_token& stop, Make make)
{
    std::vector<Key> keys;
    keys.reserve(entries.size());
    for (const Entry& e : entries)
        keys.push_back(make(e));
    if (stop.stop_requested())
        return {};
    return keyedOrder(std::move(keys), descending, &ties);
}

// Below this many entries a slice is not worth a thread.
constexpr std::size_t entriesPerSlice = 4096;

// How many of the first `k` of the merge of sorted `a` and `b` come from `a`, under a total order
// (no two elements equal): the split that lets pieces of one merge run side by side.
template <typename It, typename Before>
std::size_t takenFromFirst(It a, std::size_t aSize, It b, std::size_t bSize, std::size_t k, const Before& before)
{
    std::size_t low = k > bSize ? k - bSize : 0;
    std::size_t high = std::min(k, aSize);
    while (low < high) {
        const std::size_t j = low + (high - low) / 2;
        if (before(a[std::ptrdiff_t(j)], b[std::ptrdiff_t(k - j - 1)]))
            low = j + 1;
        else
            high = j;
    }
    return low;
}

// orderBy on every usable core: each slice of the entries makes its keys (with a key maker of its
// own from `newMaker()`, as a collator must not be shared between threads) and sorts them where
// they are, then sorted runs are merged in pairs, round after round, every merge cut into pieces
// of about a slice that run side by side. The order is total (keys, then positions), so it is
// keyedOrder's whatever the slicing.
template <typename Key, typename NewMaker>
std::vector<uint32_t> orderByInParallel(const std::vector<Entry>& entries, bool descending, std::vector<bool>& ties,
                                        const std::stop_token& stop, NewMaker newMaker)
{
    const std::size_t n = entries.size();
    // A few slices per core so a thread slowed by other work leaves its share to the others.
    const std::size_t slices = std::max<std::size_t>(1, std::min(n / entriesPerSlice, usableCores() * 4));
    const std::size_t perSlice = std::max<std::size_t>(1, (n + slices - 1) / slices);
    struct Ranked {
        const Key* key;
        uint32_t position;
    };
    const auto keyOf = [](const Ranked& r) -> const Key& { return *r.key; };
    const auto before = rankedBefore(descending, keyOf);
    std::vector<std::vector<Key>> sliceKeys(slices);
    std::vector<Ranked> ranked(n);
    forEachInParallel(slices, [&](std::size_t s) {
        if (stop.stop_requested())
            return;
        const auto make = newMaker();
        const std::size_t begin = std::min(n, s * perSlice);
        const std::size_t end = std::min(n, begin + perSlice);
        std::vector<Key>& keys = sliceKeys[s];
        keys.reserve(end - begin);
        for (std::size_t i = begin; i < end; ++i) {
            keys.push_back(make(entries[i]));
            ranked[i].position = static_cast<uint32_t>(i);
        }
        for (std::size_t i = begin; i < end; ++i)
            ranked[i].key = &keys[i - begin];
        std::sort(ranked.begin() + std::ptrdiff_t(begin), ranked.begin() + std::ptrdiff_t(end), before);
    });
    std::vector<uint32_t> order;
    if (!stop.stop_requested()) {
        std::vector<Ranked> merged(n);
        for (std::size_t width = perSlice; width < n; width *= 2) {
            const std::size_t pieces = (n + perSlice - 1) / perSlice;
            forEachInParallel(pieces, [&](std::size_t piece) {
                // The piece's part of the output, within the merge of one pair of runs.
                const std::size_t pairBegin = piece * perSlice / (2 * width) * (2 * width);
                const std::size_t middle = std::min(n, pairBegin + width);
                const std::size_t pairEnd = std::min(n, pairBegin + 2 * width);
                const std::size_t from = piece * perSlice - pairBegin;
                const std::size_t to = std::min(pairEnd, (piece + 1) * perSlice) - pairBegin;
                const auto a = ranked.begin() + std::ptrdiff_t(pairBegin);
                const auto b = ranked.begin() + std::ptrdiff_t(middle);
                const std::size_t aSize = middle - pairBegin, bSize = pairEnd - middle;
                const std::size_t aFrom = takenFromFirst(a, aSize, b, bSize, from, before);
                const std::size_t aTo = takenFromFirst(a, aSize, b, bSize, to, before);
                std::merge(a + std::ptrdiff_t(aFrom), a + std::ptrdiff_t(aTo), b + std::ptrdiff_t(from - aFrom),
                           b + std::ptrdiff_t(to - aTo), merged.begin() + std::ptrdiff_t(pairBegin + from), before);
            });
            ranked.swap(merged);
        }
        order = rankedPositions(ranked, descending, keyOf, &ties);
    }
    // Hundreds of thousands of keys go faster freed side by side too.
    forEachInParallel(slices, [&](std::size_t s) { sliceKeys[s] = {}; });
    return order;
}

// The first `count` positions of the order of a key, in that order, as orderByInParallel gives
// them, without making and sorting every key: each thread keeps the best of its share in a buffer
// of twice the count, cut back to the count (nth_element) whenever it fills, so an entry that
// falls behind the last cut costs one comparison. `newOrder()` gives a thread its own key maker
// and three-way comparison, which must rank keys as orderByInParallel's keys rank.
template <typename NewOrder>
std::vector<uint32_t> firstInParallel(const std::vector<Entry>& entries, bool descending, std::size_t count,
                                      const std::stop_token& stop, NewOrder newOrder)
{
    using Order = decltype(newOrder());
    using Key = decltype(std::declval<const Order&>().key(std::declval<const Entry&>()));
    struct Candidate {
        Key key;
        uint32_t position;
    };
    const auto beforeBy = [descending](const Order& order) {
        return [&order, descending](const Candidate& a, const Candidate& b) {
            const int c = order.compare(a.key, b.key);
            if (c != 0)
                return descending ? c > 0 : c < 0;
            return a.position < b.position;
        };
    };
    const std::size_t n = entries.size();
    count = std::min(count, n);
    if (count == 0)
        return {};
    const std::size_t shares = std::max<std::size_t>(1, std::min(n / entriesPerSlice, usableCores()));
    const std::size_t perShare = (n + shares - 1) / shares;
    std::vector<std::vector<Candidate>> kept(shares);
    forEachInParallel(shares, [&](std::size_t s) {
        const Order order = newOrder();
        const auto before = beforeBy(order);
        std::vector<Candidate>& best = kept[s];
        best.reserve(2 * count);
        std::optional<Candidate> last;
        const auto cut = [&] {
            std::nth_element(best.begin(), best.begin() + std::ptrdiff_t(count - 1), best.end(), before);
            best.erase(best.begin() + std::ptrdiff_t(count), best.end());
            last = best[count - 1];
        };
        const std::size_t end = std::min(n, (s + 1) * perShare);
        for (std::size_t i = s * perShare; i < end; ++i) {
            if (i % entriesPerSlice == 0 && stop.stop_requested())
                return;
            Candidate c{order.key(entries[i]), static_cast<uint32_t>(i)};
            if (last && !before(c, *last))
                continue;
            best.push_back(std::move(c));
            if (best.size() == 2 * count)
                cut();
        }
        if (best.size() > count)
            cut();
    });
    if (stop.stop_requested())
        return {};
    std::vector<Candidate> all;
    for (std::vector<Candidate>& share : kept)
        std::move(share.begin(), share.end(), std::back_inserter(all));
    const Order order = newOrder();
    const auto before = beforeBy(order);
    std::sort(all.begin(), all.end(), before);
    std::vector<uint32_t> first;
    first.reserve(count);
    for (std::size_t i = 0; i < count && i < all.size(); ++i)
        first.push_back(all[i].position);
    return first;
}

// The name rule's keys for firstInParallel: the decoded name under the collator, whose comparison
// ranks as its sort keys do; the natural key where the natural order stands in.
struct CollatedNames {
    NameOrder order;
    QString key(const Entry& e) const { return decoded(e.name); }
    int compare(const QString& a, const QString& b) const { return order.compare(a, b); }
};

struct NaturalNames {
    std::u32string key(const Entry& e) const { return naturalSortKey(decoded(e.name)); }
    int compare(const std::u32string& a, const std::u32string& b) const { return a.compare(b); }
};

} // namespace

namespace ColumnSorting {

QString sortKey()
{
    return QStringLiteral("columnsSort");
}

QString descendingKey()
{
    return QStringLiteral("columnsSortDescending");
}

QString raw(ColumnSort key)
{
    return QString::fromLatin1(keyTexts[static_cast<int>(key)].raw);
}

std::optional<ColumnSort> fromRaw(const QString& raw)
{
    for (const KeyText& k : keyTexts) {
        if (raw == QLatin1String(k.raw))
            return k.key;
    }
    return std::nullopt;
}

QString title(ColumnSort key)
{
    return QCoreApplication::translate("ColumnSort", keyTexts[static_cast<int>(key)].title);
}

ColumnSortChoice read(const Settings& settings)
{
    return {fromRaw(settings.text(sortKey(), raw(ColumnSort::name))).value_or(ColumnSort::name),
            settings.boolean(descendingKey(), false)};
}

Rule rule(ColumnSort key)
{
    return columnRules[static_cast<int>(key)];
}

std::vector<uint32_t> positions(const std::vector<Entry>& entries, ColumnSort key, bool descending,
                                std::vector<bool>& ties, std::stop_token stop)
{
    switch (key) {
    case ColumnSort::name:
        if (NameOrder().usesCollator()) {
            return orderByInParallel<QCollatorSortKey>(entries, descending, ties, stop, [] {
                return [order = NameOrder()](const Entry& e) { return order.sortKey(decoded(e.name)); };
            });
        }
        return orderByInParallel<std::u32string>(entries, descending, ties, stop, [] {
            return [](const Entry& e) { return naturalSortKey(decoded(e.name)); };
        });
    case ColumnSort::kind:
        return orderByInParallel<KindKey>(entries, descending, ties, stop, [] {
            return [](const Entry& e) { return KindKey{e.kindDesc, lowerName(e.name)}; };
        });
    case ColumnSort::size:
        return orderBy<int64_t>(entries, descending, ties, stop, [](const Entry& e) { return e.size; });
    case ColumnSort::created:
    case ColumnSort::added:
        return orderBy<double>(entries, descending, ties, stop,
                               [](const Entry& e) { return e.createdSortKey().secondsSince1970; });
    case ColumnSort::modified:
        return orderBy<double>(entries, descending, ties, stop,
                               [](const Entry& e) { return e.modifiedSortKey().secondsSince1970; });
    }
    return {};
}

std::vector<uint32_t> positions(const std::vector<Entry>& entries, ColumnSort key, bool descending,
                                std::stop_token stop)
{
    std::vector<bool> ties;
    return positions(entries, key, descending, ties, std::move(stop));
}

BrowserListing sortedListing(std::shared_ptr<const std::vector<Entry>> entries, ColumnSortChoice choice,
                             std::stop_token stop)
{
    if (!entries)
        return {};
    BrowserListing listing;
    listing.order = positions(*entries, choice.key, choice.descending, listing.tiedWithPrevious, stop);
    if (stop.stop_requested())
        return {};
    listing.entries = std::move(entries);
    return listing;
}

std::optional<BrowserListing> firstRowsListing(std::shared_ptr<const std::vector<Entry>> entries, ColumnSortChoice choice,
                                               std::size_t rows, std::stop_token stop)
{
    if (choice.key != ColumnSort::name)
        return std::nullopt;
    if (!entries)
        return BrowserListing{};
    const std::vector<uint32_t> first = NameOrder().usesCollator()
        ? firstInParallel(*entries, choice.descending, rows, stop, [] { return CollatedNames{}; })
        : firstInParallel(*entries, choice.descending, rows, stop, [] { return NaturalNames{}; });
    if (stop.stop_requested())
        return BrowserListing{};
    return partialListing(std::move(entries), first);
}

BrowserListing reversedListing(const BrowserListing& sorted)
{
    if (!sorted.entries || sorted.tiedWithPrevious.size() != sorted.order.size())
        return {};
    BrowserListing reversed;
    reversed.tiedWithPrevious = sorted.tiedWithPrevious;
    reversed.order = orderTheOtherWay(sorted.order, reversed.tiedWithPrevious);
    reversed.entries = sorted.entries;
    return reversed;
}

void sortEntries(std::vector<Entry>& entries, ColumnSort key, bool descending)
{
    const std::vector<uint32_t> order = positions(entries, key, descending);
    std::vector<Entry> sorted;
    sorted.reserve(entries.size());
    for (uint32_t p : order)
        sorted.push_back(std::move(entries[p]));
    entries = std::move(sorted);
}

} // namespace ColumnSorting
