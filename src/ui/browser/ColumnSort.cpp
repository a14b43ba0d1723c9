#include "ui/browser/ColumnSort.h"

#include "core/NaturalOrder.h"
#include "platform/Settings.h"
#include "ui/browser/KeyedOrder.h"
#include "ui/browser/NameOrder.h"

#include <QCoreApplication>
#include <QLocale>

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

// A decoded name in the locale-free natural order.
struct NaturalKey {
    QString name;
    friend bool operator<(const NaturalKey& a, const NaturalKey& b) { return naturalCompare(a.name, b.name) < 0; }
};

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
std::vector<uint32_t> orderBy(const std::vector<Entry>& entries, bool descending, const std::stop_token& stop,
                              Make make)
{
    std::vector<Key> keys;
    keys.reserve(entries.size());
    for (const Entry& e : entries)
        keys.push_back(make(e));
    if (stop.stop_requested())
        return {};
    return keyedOrder(std::move(keys), descending);
}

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
                                std::stop_token stop)
{
    switch (key) {
    case ColumnSort::name: {
        const NameOrder order;
        if (order.usesCollator())
            return orderBy<QCollatorSortKey>(entries, descending, stop,
                                             [&](const Entry& e) { return order.sortKey(decoded(e.name)); });
        return orderBy<NaturalKey>(entries, descending, stop, [](const Entry& e) { return NaturalKey{decoded(e.name)}; });
    }
    case ColumnSort::kind:
        return orderBy<KindKey>(entries, descending, stop,
                                [](const Entry& e) { return KindKey{e.kindDesc, lowerName(e.name)}; });
    case ColumnSort::size:
        return orderBy<int64_t>(entries, descending, stop, [](const Entry& e) { return e.size; });
    case ColumnSort::created:
    case ColumnSort::added:
        return orderBy<double>(entries, descending, stop,
                               [](const Entry& e) { return e.createdSortKey().secondsSince1970; });
    case ColumnSort::modified:
        return orderBy<double>(entries, descending, stop,
                               [](const Entry& e) { return e.modifiedSortKey().secondsSince1970; });
    }
    return {};
}

BrowserListing sortedListing(std::shared_ptr<const std::vector<Entry>> entries, ColumnSortChoice choice,
                             std::stop_token stop)
{
    if (!entries)
        return {};
    BrowserListing listing;
    listing.order = positions(*entries, choice.key, choice.descending, stop);
    if (stop.stop_requested())
        return {};
    listing.entries = std::move(entries);
    return listing;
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
