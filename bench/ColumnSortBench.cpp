// The column browser's sort of one folder of 200,000 entries, in the locale the environment
// names (run once with LC_ALL=en_US.UTF-8 and once with LC_ALL=C):
//   collator_comparator  the collator asked at every comparison (names decoded beforehand)
//   name_keys            the column sort by name: each name decoded once, sort keys made and
//                        sorted on every usable core (taskset narrows them), then merged
//   byte_order           names compared as bytes (the detail table's name sort), for scale
//   kind                 kinds as bytes, ties by lower-cased names
//   size                 sizes

#include "ui/browser/BrowserSort.h"
#include "ui/browser/ColumnSort.h"
#include "ui/browser/NameOrder.h"

#include <QCollator>
#include <QLocale>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

namespace {

constexpr int folderSize = 200'000;

const std::vector<Entry>& folder()
{
    static const std::vector<Entry> entries = [] {
        static const char* stems[] = {"IMG_", "DSC", "Clip ", "report-v", "Scan ", "holiday photo ", "A001C",
                                      "\xC3\xA9t\xC3\xA9 ", "Zeugnis ", "track"};
        static const char* kinds[][2] = {{".JPG", "JPEG image"},  {".mov", "QuickTime movie"},
                                         {".pdf", "PDF document"}, {".CR3", "Canon CR3 raw image"},
                                         {"", "Folder"},           {".txt", "Plain text document"}};
        std::mt19937 random(7);
        std::vector<Entry> all;
        all.reserve(folderSize);
        for (int i = 0; i < folderSize; ++i) {
            Entry e;
            e.id = i + 1;
            const auto& kind = kinds[random() % std::size(kinds)];
            e.name = std::string(stems[random() % std::size(stems)]) + std::to_string(random() % 100'000) + kind[0];
            e.kindDesc = kind[1];
            e.size = static_cast<int64_t>(random() % 50'000'000);
            if (random() % 8)
                e.modified = Date{1.6e9 + double(random() % 100'000'000)};
            all.push_back(std::move(e));
        }
        return all;
    }();
    return entries;
}

void collatorComparator(benchmark::State& state)
{
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<QString> names;
    for (const Entry& e : folder())
        names.push_back(QString::fromStdString(e.name));
    for (auto _ : state) {
        std::vector<QString> sorted = names;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
        benchmark::DoNotOptimize(sorted.data());
    }
}

void columnSort(benchmark::State& state, ColumnSort key)
{
    state.SetLabel((QLocale().name() + (NameOrder().usesCollator() ? " collator" : " natural order")).toStdString());
    for (auto _ : state)
        benchmark::DoNotOptimize(ColumnSorting::positions(folder(), key, false).data());
}

void byteOrder(benchmark::State& state)
{
    const BrowserListing listing = sortedListing(folder(), initialBrowserSortOrder());
    for (auto _ : state)
        benchmark::DoNotOptimize(resortedListing(listing, {BrowserSortKey{BrowserColumn::name, false}}).order.data());
}

} // namespace

BENCHMARK(collatorComparator)->Name("collator_comparator")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(columnSort, name_keys, ColumnSort::name)->Unit(benchmark::kMillisecond);
BENCHMARK(byteOrder)->Name("byte_order")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(columnSort, kind, ColumnSort::kind)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(columnSort, size, ColumnSort::size)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
