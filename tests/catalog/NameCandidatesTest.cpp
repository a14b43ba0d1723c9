/*
 * Finding where a term could start by comparing only its first and last bytes is tested here, once
 * for each scanning way the processor can run. A term becomes a probe, the bytes get trailing
 * room, and a walker calls the scan block after block, turning each mask into positions. Those
 * positions must equal a hand-written table and, for random input, a byte-by-byte reference that
 * the table has itself checked. The remaining tests fix what a block past the end looks like and
 * which ways are offered or refused.
 */
#include "catalog/NameCandidates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const char* shownPath(CandidatePath path)
{
    // With no default label, a compiler that checks switches over enums can point out an
    // enumerator added later; a value outside the enumerators falls through to the "?" below.
    switch (path) {
    case CandidatePath::plain:
        return "plain";
    case CandidatePath::sse2:
        return "sse2";
    case CandidatePath::avx2:
        return "avx2";
    case CandidatePath::neon:
        return "neon";
    }
    return "?";
}

// The probe of a term as the name search makes it: lower case, ASCII letters caseless.
CandidateProbe probeOf(const std::string& term)
{
    // The fold is ORed into a byte before comparing, so it may be 0x20 only for letters. '@'
    // (0x40) and '`' (0x60) differ by just that bit and would match each other if they were
    // folded. An upper-case letter in the term would get fold 0 and match only itself.
    const auto fold = [](unsigned char c) { return static_cast<unsigned char>(c >= 'a' && c <= 'z' ? 0x20 : 0); };
    // The term must not be empty. With one byte, first and last are the same byte.
    const auto first = static_cast<unsigned char>(term.front());
    const auto last = static_cast<unsigned char>(term.back());
    return {first, last, fold(first), fold(last)};
}

// Byte by byte, the reference every way must agree with.
std::vector<std::size_t> expectedCandidates(const std::string& bytes, std::size_t from, std::size_t last,
                                            std::size_t lastOffset, const CandidateProbe& p)
{
    std::vector<std::size_t> positions;
    for (std::size_t i = from; i <= last; ++i) {
        // For the term "a", 'A' gives 0x41 | 0x20 = 0x61 and fits, while 0xC1 gives 0xE1 and does
        // not.
        const auto a = static_cast<unsigned char>(static_cast<unsigned char>(bytes[i]) | p.firstFold);
        // Reads as far as last + lastOffset, which is why callers pass bytes that went through
        // padded().
        const auto b = static_cast<unsigned char>(static_cast<unsigned char>(bytes[i + lastOffset]) | p.lastFold);
        if (a == p.first && b == p.last)
            positions.push_back(i);
    }
    return positions;
}

// The candidates from `from` up to `last` as the name search walks them, block after block.
std::vector<std::size_t> scanned(const CandidateScan& scan, const std::string& bytes, std::size_t from,
                                 std::size_t last, std::size_t lastOffset, const CandidateProbe& p)
{
    std::vector<std::size_t> positions;
    for (std::size_t at = from; at <= last;) {
        const CandidateBlock block = scan.next(bytes.data(), at, last, lastOffset, p);
        // The checks in this loop are EXPECT because ASSERT returns without a value and so cannot
        // be used in a function that returns one.
        EXPECT_GE(block.at, at);
        // Blocks are counted from the starting position, not from an aligned address: from 3 with
        // a width of 16 they may start at 3, 19, 35 and so on.
        EXPECT_EQ((block.at - from) % scan.width, 0u);
        // The scan has to skip blocks without a candidate by itself, so an empty mask can only
        // mean that the range is used up.
        if (block.mask == 0) {
            EXPECT_GT(block.at, last);
            break;
        }
        EXPECT_LE(block.at, last);
        for (std::size_t i = 0; i < scan.width; ++i) {
            // The last block may reach beyond the range and its mask may have bits set there. With
            // from 0, last 47 and width 32, the second block covers 32 to 63, and a fit at 48
            // would be bit 16, which this bound drops.
            if ((block.mask >> i & 1) != 0 && block.at + i <= last)
                positions.push_back(block.at + i);
        }
        at = block.at + scan.width;
    }
    return positions;
}

// Room after the bytes for the widest block read at the last position, as the index pads.
std::string padded(std::string bytes, std::size_t lastOffset)
{
    // The block for the term's last byte starts lastOffset further on. At the last position, a
    // 32-byte block reads up to last + lastOffset + 31, within the added bytes as long as last
    // lies inside the original ones.
    bytes.append(lastOffset + 64, '\0');
    return bytes;
}

TEST(NameCandidatesTest, EveryWayFindsThePositionsWhereTheFirstAndLastBytesFit)
{
    const std::string filler(100, '-');
    const struct Case {
        const char* what;
        std::string bytes;
        std::string term;
        std::size_t from;
        std::size_t last;
        std::vector<std::size_t> expected;
    } cases[] = {
        {"at the very start", "ab" + filler, "ab", 0, 90, {0}},
        {"at the last position asked", filler.substr(0, 47) + "ab" + filler, "ab", 0, 47, {47}},
        {"one past the last position asked", filler.substr(0, 48) + "ab" + filler, "ab", 0, 47, {}},
        {"across a 16-byte boundary", filler.substr(0, 15) + "ab" + filler, "ab", 0, 90, {15}},
        {"across a 32-byte boundary", filler.substr(0, 31) + "ab" + filler, "ab", 0, 90, {31}},
        {"last byte far past the block",
         "x" + std::string(40, '-') + "y" + filler,
         "x" + std::string(40, '?') + "y",
         0,
         60,
         {0}},
        {"at the end of each block",
         filler.substr(0, 15) + "a" + filler.substr(0, 15) + "a" + filler,
         "a",
         0,
         90,
         {15, 31}},
        {"one byte, caseless", "-A-a-" + filler, "a", 0, 90, {1, 3}},
        {"every position", std::string(80, 'x') + filler, "xx", 0, 70,
         [] {
             // Eighty 'x' bytes make "xx" fit at each position from 0 to 70, so blocks wholly
             // inside the range have every bit set.
             std::vector<std::size_t> all;
             for (std::size_t i = 0; i <= 70; ++i)
                 all.push_back(i);
             return all;
         }()},
        {"from a position inside a block", "ab--ab--ab" + filler, "ab", 3, 90, {4, 8}},
        {"one position only", "--ab" + filler, "ab", 2, 2, {2}},
        {"shorter than a block", "AB", "ab", 0, 1, {0}},
        {"none", filler + filler, "qz", 0, 150, {}},
        {"non-ASCII bytes as they are", "\xC3\xA9-\xC3\x89-\xE3\xA9" + filler, "\xC3\xA9", 0, 90, {0}},
        {"a fold never reaches past ASCII letters", "\xC1\xE1@`\x80\xA0" + filler, "a", 0, 90, {}},
        {"a sign is never folded", "@`" + filler, "@", 0, 90, {0}},
        {"nor is its neighbour", "@`" + filler, "`", 0, 90, {1}},
        {"bytes above 0x7F in both places", "\xFF\x80\xFF\xFF\x80" + filler, "\xFF\x80", 0, 90, {0, 3}},
        {"the first fits, the last does not", "Img1-iMG1-img!" + filler, "i1", 0, 90, {}},
        {"first and last apart", "Img1-iMG1-img!" + filler, "img1", 0, 90, {0, 5}},
    };
    for (const Case& c : cases) {
        const std::size_t lastOffset = c.term.size() - 1;
        const std::string bytes = padded(c.bytes, lastOffset);
        const CandidateProbe probe = probeOf(c.term);
        // Checks the reference against the table first; the random test has nothing else to
        // compare with.
        ASSERT_EQ(expectedCandidates(bytes, c.from, c.last, lastOffset, probe), c.expected) << c.what;
        for (const CandidatePath path : runnableCandidatePaths()) {
            SCOPED_TRACE(testing::Message() << c.what << " (" << shownPath(path) << ")");
            EXPECT_EQ(scanned(candidateScan(path), bytes, c.from, c.last, lastOffset, probe), c.expected);
        }
    }
}

// Random bytes from a small alphabet that holds both cases, the bytes a fold could confuse and
// non-ASCII ones, at random offsets: every way gives what the byte by byte reference gives.
TEST(NameCandidatesTest, EveryWayAgreesOnRandomBytes)
{
    // The explicit length keeps the zero byte and the '-' after it, where a plain C string would
    // end.
    const std::string alphabet("aAbB@`\xC1\xE1\x80\xFF\x00-", 12);
    // A fixed seed repeats the same rounds on each run, so the round number in a failure message
    // is enough to find it again.
    std::mt19937 random(53);
    for (int round = 0; round < 2000; ++round) {
        const std::size_t length = 1 + random() % 200;
        std::string term;
        // The count is drawn once, in the loop's initializer. Terms of 1 to 40 bytes put the last
        // byte both inside and beyond the block that holds the first.
        for (std::size_t i = 0, n = 1 + random() % 40; i < n; ++i)
            term.push_back(char(std::tolower(static_cast<unsigned char>(alphabet[random() % alphabet.size()]))));
        std::string bytes;
        for (std::size_t i = 0; i < length; ++i)
            bytes.push_back(alphabet[random() % alphabet.size()]);
        const std::size_t lastOffset = term.size() - 1;
        bytes = padded(bytes, lastOffset);
        const std::size_t from = random() % length;
        // Since from is below length, the divisor is at least 1 and last stays below length:
        // length 10 and from 7 give a last of 7, 8 or 9.
        const std::size_t last = from + random() % (length - from);
        const CandidateProbe probe = probeOf(term);
        const std::vector<std::size_t> expected = expectedCandidates(bytes, from, last, lastOffset, probe);
        for (const CandidatePath path : runnableCandidatePaths()) {
            SCOPED_TRACE(testing::Message() << "round " << round << " (" << shownPath(path) << ")");
            ASSERT_EQ(scanned(candidateScan(path), bytes, from, last, lastOffset, probe), expected);
        }
    }
}

TEST(NameCandidatesTest, ABlockPastTheLastPositionIsEmpty)
{
    const std::string bytes = padded("abab", 1);
    for (const CandidatePath path : runnableCandidatePaths()) {
        // Starting at 3 with a last of 2 must give back the position unmoved and no bits, the
        // state on which the walk in scanned() stops.
        const CandidateBlock block = candidateScan(path).next(bytes.data(), 3, 2, 1, probeOf("ab"));
        EXPECT_EQ(block.at, 3u) << shownPath(path);
        EXPECT_EQ(block.mask, 0u) << shownPath(path);
    }
}

// The plain way and the fastest are always there; a way the processor lacks is refused, never
// taken for another.
TEST(NameCandidatesTest, OnlyTheWaysTheProcessorHasAreGiven)
{
    const std::vector<CandidatePath> runnable = runnableCandidatePaths();
    EXPECT_NE(std::find(runnable.begin(), runnable.end(), CandidatePath::plain), runnable.end());
    EXPECT_NE(std::find(runnable.begin(), runnable.end(), fastestCandidatePath()), runnable.end());
    for (const CandidatePath path :
         {CandidatePath::plain, CandidatePath::sse2, CandidatePath::avx2, CandidatePath::neon}) {
        SCOPED_TRACE(shownPath(path));
        if (std::find(runnable.begin(), runnable.end(), path) != runnable.end()) {
            const CandidateScan scan = candidateScan(path);
            EXPECT_EQ(scan.path, path);
            EXPECT_GE(scan.width, 1u);
            // The room added by padded() counts on this bound; a way with wider blocks needs both
            // looked at together.
            EXPECT_LE(scan.width, 32u);
        } else {
            EXPECT_THROW(candidateScan(path), std::invalid_argument);
        }
    }
}

} // namespace
