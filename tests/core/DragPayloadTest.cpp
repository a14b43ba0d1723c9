/*
 * Checks the text form in which dragged drives and groups travel. Drive ids are written as signed
 * decimals with commas between them after a fixed prefix, and decoding reads them back. Decoding
 * never reports an error in these cases: a wrong prefix or an unreadable part just yields fewer
 * ids, down to an empty list.
 */
#include "core/DragPayload.h"

#include <gtest/gtest.h>

namespace {

TEST(DragPayloadTest, DriveIdsAreJoinedAfterThePrefix)
{
    EXPECT_EQ(encodeDriveDragPayload({4, 17}), QStringLiteral("cairnkeeper-drive:4,17"));
    EXPECT_EQ(encodeDriveDragPayload({}), QStringLiteral("cairnkeeper-drive:"));
    EXPECT_EQ(encodeDriveDragPayload({-2, INT64_MAX}), QStringLiteral("cairnkeeper-drive:-2,9223372036854775807"));
}

// Each part between commas stands or falls alone, and must be an optional sign and digits within
// the int64_t range. In "5x,6" the first part is dropped whole, not read as 5, and 6 is kept.
// Spaces are not trimmed, and the prefix is case-sensitive.
TEST(DragPayloadTest, DecodingKeepsWhatReadsAsIdsAndSkipsTheRest)
{
    const struct {
        const char* text;
        std::vector<int64_t> ids;
    } cases[] = {
        {"cairnkeeper-drive:", {}},
        {"cairnkeeper-drive:,,", {}},
        {"cairnkeeper-drive:x", {}},
        {"cairnkeeper-drive:5,x,7", {5, 7}},
        {"cairnkeeper-drive:+5,-2", {5, -2}},
        {"Cairnkeeper-drive:5", {}},
        {"cairnkeeper-drive: 5", {}},
        {"cairnkeeper-drive:5 ", {}},
        {"cairnkeeper-drive:5x,6", {6}},
        {"cairnkeeper-drive:+", {}},
        {"cairnkeeper-drive:-", {}},
        {"cairnkeeper-drive:+-5", {}},
        {"cairnkeeper-drive:-0", {0}},
        {"cairnkeeper-drive:9223372036854775807", {INT64_MAX}},
        {"cairnkeeper-drive:9223372036854775808", {}},
        {"cairnkeeper-drive:-9223372036854775808", {INT64_MIN}},
        {"cairnkeeper-drive:-9223372036854775809,3", {3}},
        {"cairnkeeper-drive:99999999999999999999999", {}},
        {"cairnkeeper-drive:,4,,4,", {4, 4}},
        {"cairnkeeper-drive:٣", {}}, // digits of other scripts are not decimal digits here
        {"cairnkeeper-group:5", {}},
        {"x cairnkeeper-drive:5", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(decodeDriveDragPayload(QString::fromUtf8(c.text)), c.ids);
    }
}

// Order, duplicates and both ends of the int64_t range survive the round trip.
TEST(DragPayloadTest, AnEncodedListDecodesToItself)
{
    const std::vector<int64_t> ids = {3, 3, 0, -7, INT64_MIN, INT64_MAX};
    EXPECT_EQ(decodeDriveDragPayload(encodeDriveDragPayload(ids)), ids);
}

TEST(DragPayloadTest, GroupPayloadNamesTheGroupOrTheMainSection)
{
    EXPECT_EQ(encodeGroupDragPayload(12), QStringLiteral("cairnkeeper-group:12"));
    EXPECT_EQ(encodeGroupDragPayload(std::nullopt), QStringLiteral("cairnkeeper-group:main"));
}

} // namespace
