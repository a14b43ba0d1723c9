/*
 * Checks how byte counts become the storage bar: which segments there are, their order and
 * colours, their widths and rectangles, and the bytes left available. sixTotals() turns plain
 * numbers into category totals, segments() ranks them, and the ranked list goes on to layout().
 * Tables of named cases drive the broader checks, with the name traced so that a failure tells
 * which row broke. The tests work on values alone and share no state, so they can run in any
 * order.
 */
#include "ui/insights/StorageSegments.h"

#include "catalog/Saturating.h"

#include <gtest/gtest.h>

#include <limits>

#include <string>
#include <vector>

namespace {

using StorageSegments::Segment;

// A decimal terabyte, so halves and quarters of a capacity come out exact.
constexpr int64_t tb = 1'000'000'000'000;

// Takes the bytes in the numeric order of FileCategoryCase. The list must hold at least six
// numbers, as it is indexed unchecked; zero and negative bytes get a file count of 0, others 1.
std::vector<FileTypeTotal> sixTotals(std::vector<int64_t> bytes)
{
    std::vector<FileTypeTotal> out;
    for (std::size_t i = 0; i < 6; ++i)
        out.push_back({FileCategory(static_cast<FileCategoryCase>(i)), bytes[i] > 0 ? 1 : 0, bytes[i]});
    return out;
}

struct SegmentsCase {
    const char* name;
    // images, videos, audio, documents, archives, other
    std::vector<int64_t> bytes;
    int64_t blocked;
    // Expected in bar order; ids and colours run in parallel, and a colour of nullopt belongs to
    // the blocked segment.
    std::vector<std::string> ids;
    std::vector<std::optional<std::size_t>> colours;
};

TEST(StorageSegmentsTest, SegmentsAreRankedAndColouredByRankWithTheBlockedSpaceLast)
{
    // In the case of equal bytes, videos and documents tie at 100 and keep their category order,
    // then images follow with 50. Colours go by rank, not by category: documents is 0 when alone,
    // 1 here and 2 in the fourth row.
    const SegmentsCase cases[] = {
        {"one category, nothing blocked", {0, 0, 0, 500, 0, 0}, 0, {"documents"}, {0}},
        {"equal bytes keep the category order",
         {50, 100, 0, 100, 0, 0},
         0,
         {"videos", "documents", "images"},
         {0, 1, 2}},
        {"archives and audio ranked second and third",
         {900, 0, 300, 0, 400, 0},
         0,
         {"images", "archives", "audio"},
         {0, 1, 2}},
        {"blocked larger than all stays last",
         {10, 20, 30, 40, 50, 60},
         1000,
         {"other", "archives", "documents", "audio", "videos", "images", "blocked"},
         {0, 1, 2, 3, 4, 5, std::nullopt}},
        {"no files, only blocked", {0, 0, 0, 0, 0, 0}, 7, {"blocked"}, {std::nullopt}},
        {"nothing at all", {0, 0, 0, 0, 0, 0}, 0, {}, {}},
        {"negative bytes are no segment", {-5, 0, 0, 0, 0, 3}, -1, {"other"}, {0}},
    };
    for (const SegmentsCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Segment> segments = StorageSegments::segments(sixTotals(c.bytes), c.blocked);
        std::vector<std::string> ids;
        std::vector<std::optional<std::size_t>> colours;
        for (const Segment& s : segments) {
            ids.push_back(s.id.toStdString());
            colours.push_back(s.colour);
            // Zero and negative counts must yield no segment at all, not an empty one.
            EXPECT_GT(s.bytes, 0);
            EXPECT_EQ(s.color().has_value(), s.colour.has_value());
        }
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(colours, c.colours);
    }
}

TEST(StorageSegmentsTest, SegmentsCarryTheCategoryNamesAndTheBlockedBytes)
{
    const std::vector<Segment> segments = StorageSegments::segments(sixTotals({0, 0, 0, 0, 0, 42}), 9);
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[0].title, QStringLiteral("Other Files"));
    EXPECT_EQ(segments[0].bytes, 42);
    EXPECT_EQ(segments[1].title, QStringLiteral("Blocked space"));
    EXPECT_EQ(segments[1].bytes, 9);
    // An empty list of totals is valid input, not only one of six zeros.
    EXPECT_EQ(StorageSegments::segments({}, 0).size(), 0u);
}

TEST(StorageSegmentsTest, WidthsFollowTheCapacityWithAFloorOfThree)
{
    struct WidthCase {
        const char* name;
        int64_t bytes;
        int64_t capacity;
        qreal barWidth;
        qreal expected;
    };
    // The width is bytes / capacity * barWidth, but at least 3: half a TB on 2 TB gives 0.25 * 600
    // = 150. A capacity below 1 counts as 1, so 2 bytes give 1200; the result is not held to the
    // bar's width.
    const WidthCase cases[] = {
        {"a quarter", tb / 2, 2 * tb, 600, 150},          {"1 byte on 2 TB", 1, 2 * tb, 600, 3},
        {"capacity 0 divides by 1", 2, 0, 600, 1200},     {"negative capacity divides by 1", 1, -5, 600, 600},
        {"the whole capacity", 2 * tb, 2 * tb, 600, 600}, {"a bar of no width", tb, 2 * tb, 0, 3},
    };
    for (const WidthCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(StorageSegments::width(c.bytes, c.capacity, c.barWidth), c.expected);
    }
}

TEST(StorageSegmentsTest, TheAvailableRectangleTakesWhatTheSegmentsAndGapsLeave)
{
    const QRectF bar(10, 0, 600, 14);
    // Half a TB of images and a single byte of documents: one segment to scale, one at the floor.
    const std::vector<Segment> two = StorageSegments::segments(sixTotals({tb / 2, 0, 0, 1, 0, 0}), 0);

    const StorageSegments::Geometry g = StorageSegments::layout(two, 2 * tb, bar);
    ASSERT_EQ(g.segments.size(), 2u);
    EXPECT_EQ(g.segments[0], QRectF(10, 0, 150, 14));
    // The first segment ends at 160 and a gap of 1.5 follows, hence 161.5. This one ends at 164.5,
    // and after another gap the rest starts at 166 and runs to the bar's end at 610, which is 444
    // wide.
    EXPECT_EQ(g.segments[1], QRectF(161.5, 0, 3, 14));
    EXPECT_EQ(g.available, QRectF(166, 0, 444, 14));

    // No segments: the available rectangle is the whole bar.
    EXPECT_EQ(StorageSegments::layout({}, 2 * tb, bar).available, bar);

    // Capacity 0: the row runs far past the end and nothing is left, but the rectangle is there.
    const StorageSegments::Geometry over = StorageSegments::layout(two, 0, bar);
    EXPECT_GT(over.segments[0].right(), bar.right());
    EXPECT_EQ(over.available.width(), 0);
    EXPECT_GT(over.available.left(), bar.right());

    // No known capacity: no scale, so no segment takes any width, and the bar is all left.
    for (const int64_t capacity : {Saturating::unknown, int64_t(-5)}) {
        // Here -5 means no scale at all, whereas width() on its own divides by 1 for the same
        // capacity.
        const StorageSegments::Geometry none = StorageSegments::layout(two, capacity, bar);
        ASSERT_EQ(none.segments.size(), 2u);
        for (const QRectF& segment : none.segments)
            EXPECT_EQ(segment.width(), 0);
        EXPECT_EQ(none.available, bar);
    }
}

TEST(StorageSegmentsTest, AvailableBytesAreTheCapacityLessIndexedAndBlockedNeverBelowZero)
{
    Drive neverScanned;
    neverScanned.capacity = 1000;
    neverScanned.used = 300;
    // Without a scan, the used figure alone counts: 1000 - 300.
    EXPECT_EQ(StorageSegments::availableBytes(neverScanned.usage(std::nullopt)), 700);

    Drive scanned;
    scanned.lastScanAt = Date{1.0};
    scanned.capacity = 4 * tb;
    scanned.used = 3 * tb;
    scanned.totalSize = tb;
    // Blocked is what is used but not indexed: 3 TB - 1 TB. Available is then 4 - 1 - 2 = 1 TB.
    ASSERT_EQ(scanned.usage(std::nullopt).blocked, 2 * tb);
    EXPECT_EQ(StorageSegments::availableBytes(scanned.usage(std::nullopt)), tb);

    // More indexed than the space in use leaves nothing available, not less.
    EXPECT_EQ(StorageSegments::availableBytes({900, 0, 500}), 0);

    // Figures that are none: unknown offline; connected, the volume's stand in.
    Drive odd;
    odd.capacity = -10;
    odd.used = std::numeric_limits<int64_t>::max();
    EXPECT_EQ(StorageSegments::availableBytes(odd.usage(std::nullopt)), Saturating::unknown);
    // The live figures replace both stored ones: 1000 - 400.
    EXPECT_EQ(StorageSegments::availableBytes(odd.usage(Drive::Space{1000, 400})), 600);
}

} // namespace
