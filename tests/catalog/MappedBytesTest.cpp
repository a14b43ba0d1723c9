#include "catalog/MappedBytes.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

namespace {

// Bytes survive every growth (the mapping moves), the shrink at the end and a move, for runs
// that end inside a page, on a page's end and far past the first mapping.
TEST(MappedBytes, KeepsItsBytesThroughGrowthShrinkAndMove)
{
    // 4 KiB on x86-64; 16 or 64 KiB on some arm64 kernels.
    const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
    for (const std::size_t length : {std::size_t(0), std::size_t(1), page, std::size_t(3 << 20) + 7}) {
        SCOPED_TRACE(length);
        MappedBytes bytes;
        std::string expected;
        for (std::size_t i = 0; expected.size() < length; ++i) {
            std::string piece = std::to_string(i) + (i % 3 ? "-" : "");
            piece.resize(std::min(piece.size(), length - expected.size()));
            bytes.append(piece);
            expected += piece;
        }
        bytes.append(0, 'x');
        bytes.append(std::string_view());
        ASSERT_EQ(std::string(bytes.data(), bytes.size()), expected);
        EXPECT_GE(bytes.capacity(), bytes.size());
        bytes.shrinkToFit();
        EXPECT_LT(bytes.capacity() - bytes.size(), page);
        EXPECT_EQ(std::string(bytes.data(), bytes.size()), expected);
        bytes.push_back('!');
        bytes.append(3, '\0');
        expected += std::string("!") + std::string(3, '\0');
        MappedBytes moved(std::move(bytes));
        EXPECT_EQ(bytes.size(), 0u);
        EXPECT_EQ(std::string(moved.data(), moved.size()), expected);
        MappedBytes assigned;
        assigned.append("old");
        assigned = std::move(moved);
        EXPECT_EQ(std::string(assigned.data(), assigned.size()), expected);
    }
}

} // namespace
