/*
 * Times transactions of 2,000 inserts each on a temporary on-disk database whose table keeps
 * growing between iterations.
 */
#include "catalog/Connection.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// Inserting rows through one cached statement inside a transaction: the scanner's write path.
static void BM_CachedInsert(benchmark::State& state)
{
    // Declared before the connection, so it is destroyed after it and the folder outlives the open
    // database.
    QTemporaryDir dir;
    Connection c(dir.filePath(QStringLiteral("bench.sqlite")).toStdString());
    c.exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; CREATE TABLE t(name TEXT, size INTEGER)");
    int64_t i = 0;
    for (auto _ : state) {
        c.exec("BEGIN");
        for (int n = 0; n < 2000; ++n, ++i)
            c.run("INSERT INTO t(name, size) VALUES(?, ?)", {SQLValue("IMG_" + std::to_string(i) + ".JPG"), SQLValue(i)});
        c.exec("COMMIT");
    }
    // The factor must equal the inner loop's row count, or the reported rate is wrong.
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_CachedInsert);

BENCHMARK_MAIN();
