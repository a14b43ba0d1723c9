/*
 * Measures how fast a file name is turned into its type identifier, with the registry's caching
 * off and on. Both benchmarks run the same loop over the same names, so the difference between
 * them is the caching. Building the names and the registry happens before the timed loop.
 */
#include "platform/MimeTypeRegistry.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Names as a camera card and a documents folder give them: numbered files over a few types.
std::vector<std::string> driveNames()
{
    const char* patterns[] = {"IMG_%04d.JPG", "DSC%05d.ARW", "C%04d.MP4", "A001C%03d.R3D", "clip_%d.mov",
                              "report %d.docx", "backup-%d.tar.gz", "track%02d.flac", "notes%d.txt", "00%03d.MTS"};
    std::vector<std::string> names;
    char buffer[64];
    // The number changes slowest, so neighbouring names differ in type: IMG_0000.JPG, DSC00000.ARW
    // and so on, 10,000 names in all.
    for (int i = 0; i < 1000; ++i)
        for (const char* pattern : patterns) {
            std::snprintf(buffer, sizeof buffer, pattern, i);
            names.emplace_back(buffer);
        }
    return names;
}

void lookUp(benchmark::State& state, MimeTypeRegistry::Caching caching)
{
    const std::vector<std::string> names = driveNames();
    const MimeTypeRegistry registry(caching);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(registry.identifierForFileName(names[i]));
        // Starts over after the last name, however many iterations the library chooses.
        i = (i + 1) % names.size();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_DatabaseLookup(benchmark::State& state)
{
    lookUp(state, MimeTypeRegistry::Caching::off);
}
BENCHMARK(BM_DatabaseLookup);

void BM_CachedLookup(benchmark::State& state)
{
    lookUp(state, MimeTypeRegistry::Caching::on);
}
BENCHMARK(BM_CachedLookup);
// Each of the four threads builds its own names and registry.
BENCHMARK(BM_CachedLookup)->Threads(4);

} // namespace

BENCHMARK_MAIN();
