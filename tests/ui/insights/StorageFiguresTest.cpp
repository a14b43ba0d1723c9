#include "ui/insights/SlicePopover.h"
#include "ui/insights/StorageFigures.h"

#include "catalog/Saturating.h"
#include "ui/kit/Appearance.h"

#include <QPalette>

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int64_t maxBytes = std::numeric_limits<int64_t>::max();
constexpr int64_t minBytes = std::numeric_limits<int64_t>::min();
constexpr int64_t unknown = Saturating::unknown;
constexpr int64_t TB = 1'000'000'000'000;
constexpr int64_t MB = 1'000'000;

// What the volumes of connected drives report, by drive id; the others are offline.
using Connected = std::map<int64_t, Drive::Space>;

StorageFigures::LiveSpace liveOf(const Connected& connected)
{
    return [connected](const Drive& d) -> std::optional<Drive::Space> {
        const auto it = connected.find(d.id);
        return it == connected.end() ? std::nullopt : std::optional(it->second);
    };
}

Drive scannedDrive(int64_t id, int64_t capacity, int64_t used, int64_t indexed)
{
    Drive d;
    d.id = id;
    d.name = "Drive " + std::to_string(id);
    d.capacity = capacity;
    d.used = used;
    d.totalSize = indexed;
    d.lastScanAt = Date{1'700'000'000};
    return d;
}

Drive unscannedDrive(int64_t id, int64_t capacity, int64_t used)
{
    Drive d = scannedDrive(id, capacity, used, 0);
    d.lastScanAt.reset();
    return d;
}

std::optional<DuplicateSummary> duplicatesOf(int64_t bytes)
{
    return DuplicateSummary{bytes, 1, {}};
}

struct FiguresCase {
    const char* name;
    std::vector<Drive> drives;
    std::optional<DuplicateSummary> duplicates;
    int64_t capacity, indexed, blocked;
    // used, dup, other, free
    std::vector<int64_t> slices;
    Connected connected = {};
};

class StorageFiguresTable : public testing::TestWithParam<FiguresCase> { };

TEST_P(StorageFiguresTable, TotalsAndSlices)
{
    const FiguresCase& c = GetParam();
    const StorageFigures::LiveSpace live = liveOf(c.connected);
    EXPECT_EQ(StorageFigures::totalCapacity(c.drives, live), c.capacity);
    EXPECT_EQ(StorageFigures::indexedBytes(c.drives, live), c.indexed);
    EXPECT_EQ(StorageFigures::blockedBytes(c.drives, live), c.blocked);
    const std::vector<StorageFigures::Slice> slices = StorageFigures::slices(c.drives, live, c.duplicates);
    ASSERT_EQ(slices.size(), 4u);
    std::vector<QString> ids;
    std::vector<int64_t> bytes;
    for (const StorageFigures::Slice& s : slices) {
        ids.push_back(s.id);
        bytes.push_back(s.bytes);
    }
    EXPECT_EQ(ids, (std::vector<QString>{"used", "dup", "other", "free"}));
    EXPECT_EQ(bytes, c.slices);
    if (c.capacity <= 0) {
        for (const StorageFigures::Slice& s : slices)
            EXPECT_EQ(StorageFigures::share(s.bytes, c.capacity), 0.0);
    }
}

// 4 TB with 3 TB in use and 2 TB indexed: 1 TB blocked, 1 TB free.
const Drive blockedTerabyte = scannedDrive(1, 4 * TB, 3 * TB, 2 * TB);
// 57.38 MB with 9.41 MB in use, whose index total was stored at the bound.
const Drive indexAtTheBound = scannedDrive(1, 57'380'000, 9'410'000, maxBytes);

INSTANTIATE_TEST_SUITE_P(
    Cases, StorageFiguresTable,
    testing::Values(
        FiguresCase{"NoDrives", {}, std::nullopt, 0, 0, 0, {0, 0, 0, 0}},
        FiguresCase{"DuplicatesAbsent", {blockedTerabyte}, std::nullopt, 4 * TB, 2 * TB, TB, {2 * TB, 0, TB, TB}},
        FiguresCase{"DuplicatesTakenFromIndexed",
                    {blockedTerabyte},
                    duplicatesOf(TB / 2),
                    4 * TB,
                    2 * TB,
                    TB,
                    {3 * TB / 2, TB / 2, TB, TB}},
        FiguresCase{"DuplicatesAboveIndexed",
                    {blockedTerabyte},
                    duplicatesOf(3 * TB),
                    4 * TB,
                    2 * TB,
                    TB,
                    {0, 2 * TB, TB, TB}},
        // Before its scan a drive counts its used space, at most its capacity, and blocks nothing.
        FiguresCase{"NeverScanned",
                    {unscannedDrive(1, TB, 700'000'000'000), unscannedDrive(2, 1000, 5000)},
                    std::nullopt,
                    TB + 1000,
                    700'000'000'000 + 1000,
                    0,
                    {700'000'000'000 + 1000, 0, 0, 300'000'000'000}},
        FiguresCase{"CapacityZero",
                    {unscannedDrive(1, 0, 0), scannedDrive(2, 0, 0, 0)},
                    duplicatesOf(0),
                    0,
                    0,
                    0,
                    {0, 0, 0, 0}},
        // The sums stop at the bound, where they read as unknown, and so do the slices taken
        // from them; the duplicates stay as the analysis found them.
        FiguresCase{"NearTheLargestCount",
                    {unscannedDrive(1, maxBytes - 10, maxBytes - 10), unscannedDrive(2, maxBytes - 10, maxBytes - 10)},
                    duplicatesOf(maxBytes),
                    unknown,
                    unknown,
                    0,
                    {unknown, maxBytes, 0, unknown}},
        // An edited catalog: a size that is no figure makes every total it is part of unknown, as
        // in the overview's summary, instead of passing into it (the bound less a negative part
        // read as a figure).
        FiguresCase{"NegativeSizesFromAnEditedCatalog",
                    {scannedDrive(1, maxBytes, maxBytes, minBytes), unscannedDrive(2, maxBytes, 0)},
                    std::nullopt,
                    unknown,
                    unknown,
                    0,
                    {unknown, 0, 0, unknown}},
        // A negative capacity once lowered the total; the indexed and blocked bytes stay known.
        FiguresCase{"ANegativeCapacityMakesTheTotalUnknown",
                    {blockedTerabyte, scannedDrive(2, -5 * TB, 0, 0)},
                    std::nullopt,
                    unknown,
                    2 * TB,
                    TB,
                    {2 * TB, 0, TB, unknown}},
        // The index's total at the bound once filled the drive: offline nothing tells the space in
        // use, connected the volume's figure stands in, as on the drive's card.
        FiguresCase{"AnIndexTotalAtTheBoundOffline",
                    {indexAtTheBound},
                    duplicatesOf(MB),
                    57'380'000,
                    unknown,
                    0,
                    {unknown, MB, 0, unknown}},
        FiguresCase{"AnIndexTotalAtTheBoundConnected",
                    {indexAtTheBound},
                    duplicatesOf(MB),
                    57'380'000,
                    9'410'000,
                    0,
                    {8'410'000, MB, 0, 47'970'000},
                    {{1, {57'380'000, 9'410'000}}}}),
    [](const testing::TestParamInfo<FiguresCase>& info) { return std::string(info.param.name); });

TEST(StorageFigures, ShareOfCapacityIsZeroWithoutCapacity)
{
    EXPECT_DOUBLE_EQ(StorageFigures::share(TB / 2, TB), 0.5);
    EXPECT_DOUBLE_EQ(StorageFigures::share(TB, 0), 0.0);
    EXPECT_DOUBLE_EQ(StorageFigures::share(TB, -5), 0.0);
    EXPECT_DOUBLE_EQ(StorageFigures::share(0, 0), 0.0);
    EXPECT_EQ(StorageFigures::shareText(TB / 4, TB), "25.0%");
    EXPECT_EQ(StorageFigures::shareText(unknown, TB), "—");
    EXPECT_EQ(StorageFigures::shareText(TB, unknown), "—");
}

TEST(StorageFigures, OtherIsDrawnInSystemRedTheRestInTheirColour)
{
    const std::vector<StorageFigures::Slice> slices =
        StorageFigures::slices({blockedTerabyte}, liveOf({}), std::nullopt);
    const struct {
        Appearance appearance;
        QRgb red;
    } looks[] = {{Appearance::light, 0xFF3B30}, {Appearance::dark, 0xFF453A}};
    for (const auto& look : looks) {
        const QPalette palette = appearancePalette(look.appearance);
        const QColor other = StorageFigures::displayColour(slices[2], palette);
        EXPECT_EQ(other.rgb() & 0xFFFFFF, look.red);
        EXPECT_NEAR(other.alphaF(), 0.8, 0.01);
        EXPECT_NE(other.rgb(), slices[2].color.resolve(palette).rgb());
        for (const size_t i : {size_t(0), size_t(1), size_t(3)})
            EXPECT_EQ(StorageFigures::displayColour(slices[i], palette), slices[i].color.resolve(palette));
    }
}

struct SharesCase {
    const char* name;
    QString id;
    std::vector<Drive> drives;
    std::vector<std::pair<int64_t, int64_t>> shares;
    Connected connected = {};
};

class DriveSharesTable : public testing::TestWithParam<SharesCase> { };

TEST_P(DriveSharesTable, LargestFirstWithoutEmptyDrives)
{
    const SharesCase& c = GetParam();
    std::vector<std::pair<int64_t, int64_t>> got;
    for (const SlicePopover::DriveShare& share : SlicePopover::driveShares(c.drives, liveOf(c.connected), c.id))
        got.emplace_back(share.drive.id, share.value);
    EXPECT_EQ(got, c.shares);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DriveSharesTable,
    testing::Values(
        SharesCase{"UsedLeavesOutADriveWithNothingIndexed",
                   "used",
                   {scannedDrive(1, 1000, 100, 100), scannedDrive(2, 1000, 0, 0), scannedDrive(3, 1000, 300, 300)},
                   {{3, 300}, {1, 100}}},
        SharesCase{"EqualValuesKeepTheDrivesOrder",
                   "used",
                   {scannedDrive(1, 1000, 100, 100), scannedDrive(2, 1000, 200, 200), scannedDrive(3, 1000, 200, 200)},
                   {{2, 200}, {3, 200}, {1, 100}}},
        SharesCase{"FreeLeavesOutFullDrives",
                   "free",
                   {scannedDrive(1, 1000, 1000, 1000), scannedDrive(2, 1000, 400, 400), unscannedDrive(3, 1000, 5000)},
                   {{2, 600}}},
        SharesCase{"FreeSubtractsBlockedSpace", "free", {blockedTerabyte}, {{1, TB}}},
        SharesCase{"OtherListsDrivesWithBlockedSpace",
                   "other",
                   {scannedDrive(2, 1000, 400, 400), blockedTerabyte},
                   {{1, TB}}},
        SharesCase{"DuplicatesHaveNoDrives", "dup", {blockedTerabyte, scannedDrive(2, 1000, 400, 400)}, {}},
        SharesCase{"NegativeSizesAreLeftOut",
                   "free",
                   {scannedDrive(1, maxBytes, maxBytes, minBytes), scannedDrive(2, -5, 0, 0)},
                   {}},
        // Offline, a drive whose index total is at the bound has no known part; connected, its
        // volume's figures give the one its card shows.
        SharesCase{"AFigureAtTheBoundCountsWhatTheCardShows",
                   "used",
                   {scannedDrive(1, 57'380'000, 9'410'000, maxBytes), scannedDrive(2, 57'380'000, 9'410'000, maxBytes)},
                   {{2, 9'410'000}},
                   {{2, {57'380'000, 9'410'000}}}}),
    [](const testing::TestParamInfo<SharesCase>& info) { return std::string(info.param.name); });

} // namespace
