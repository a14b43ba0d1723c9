/*
 * Looks through bytes block by block for positions where one byte and a second one a fixed
 * distance on both fit a probe, and returns the first block with a hit as a bit mask. The same
 * loop exists in plain C++ and for each supported vector instruction set, which is compiled only
 * for its own processor family. Callers choose a path and get its block width and function
 * together. The scan functions keep no state between calls, so the caller moves the start on
 * itself.
 */
#include "catalog/NameCandidates.h"

#include <stdexcept>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__aarch64__)
#include <arm_neon.h>
#endif

namespace {

// Wide enough that the byte loop's blocks are as few as AVX2's.
constexpr std::size_t plainWidth = 32;

// The reference every vector way must agree with.
CandidateBlock plainCandidates(const char* bytes, std::size_t at, std::size_t last, std::size_t lastOffset,
                               const CandidateProbe& p)
{
    // `last` bounds where a block may start, not what is read: with `last` 100 and `lastOffset` 4,
    // a block at 100 reads up to byte 135, which the caller must have in its buffer.
    for (; at <= last; at += plainWidth) {
        uint32_t mask = 0;
        for (std::size_t i = 0; i < plainWidth; ++i) {
            // The fold is 0 for a byte that is no letter, since OR-ing 0x20 into '[' (0x5B) would
            // make it equal '{' (0x7B).
            const auto a = static_cast<unsigned char>(static_cast<unsigned char>(bytes[at + i]) | p.firstFold);
            const auto b =
                static_cast<unsigned char>(static_cast<unsigned char>(bytes[at + i + lastOffset]) | p.lastFold);
            // For a term "cat", a 'C' at `at + 5` and a 'T' at `at + 7` set bit 5, so the mask is
            // 32.
            mask |= uint32_t(a == p.first && b == p.last) << i;
        }
        if (mask != 0)
            return {at, mask};
    }
    return {at, 0};
}

#if defined(__x86_64__)

// The target attribute allows AVX2 instructions in this function alone, so the rest of the build
// still runs on processors without them. It may be called only once hasAvx2() has said yes.
__attribute__((target("avx2"))) CandidateBlock avx2Candidates(const char* bytes, std::size_t at, std::size_t last,
                                                              std::size_t lastOffset, const CandidateProbe& p)
{
    for (; at <= last; at += 32) {
        const char* from = bytes + at;
        // The load is an unaligned one because a scan may start at any byte.
        const __m256i a = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(from)),
                                          _mm256_set1_epi8(char(p.firstFold)));
        const __m256i b = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + lastOffset)),
                                          _mm256_set1_epi8(char(p.lastFold)));
        const __m256i hit = _mm256_and_si256(_mm256_cmpeq_epi8(a, _mm256_set1_epi8(char(p.first))),
                                             _mm256_cmpeq_epi8(b, _mm256_set1_epi8(char(p.last))));
        // A comparison leaves 0xFF or 0 in each byte, and movemask gathers the top bits, so bit i
        // stands for position `at + i`.
        const auto mask = uint32_t(_mm256_movemask_epi8(hit));
        if (mask != 0)
            return {at, mask};
    }
    return {at, 0};
}

CandidateBlock sse2Candidates(const char* bytes, std::size_t at, std::size_t last, std::size_t lastOffset,
                              const CandidateProbe& p)
{
    // Only the low 16 bits of the mask can be set here, so callers must step by the width that
    // comes with the function and not by 32.
    for (; at <= last; at += 16) {
        const char* from = bytes + at;
        const __m128i a =
            _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)), _mm_set1_epi8(char(p.firstFold)));
        const __m128i b = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + lastOffset)),
                                       _mm_set1_epi8(char(p.lastFold)));
        const __m128i hit = _mm_and_si128(_mm_cmpeq_epi8(a, _mm_set1_epi8(char(p.first))),
                                          _mm_cmpeq_epi8(b, _mm_set1_epi8(char(p.last))));
        const auto mask = uint32_t(_mm_movemask_epi8(hit));
        if (mask != 0)
            return {at, mask};
    }
    return {at, 0};
}

bool hasAvx2()
{
    // The processor is asked once, on the first call, and the answer is kept.
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}

#elif defined(__aarch64__)

CandidateBlock neonCandidates(const char* bytes, std::size_t at, std::size_t last, std::size_t lastOffset,
                              const CandidateProbe& p)
{
    // NEON has no byte mask of a comparison: each byte's weight is added up in each half, and
    // only for the rare block that holds a candidate at all.
    static constexpr uint8_t weightBytes[16] = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
    const uint8x16_t weights = vld1q_u8(weightBytes);
    for (; at <= last; at += 16) {
        const auto* from = reinterpret_cast<const uint8_t*>(bytes + at);
        const uint8x16_t a = vorrq_u8(vld1q_u8(from), vdupq_n_u8(p.firstFold));
        const uint8x16_t b = vorrq_u8(vld1q_u8(from + lastOffset), vdupq_n_u8(p.lastFold));
        const uint8x16_t hit = vandq_u8(vceqq_u8(a, vdupq_n_u8(p.first)), vceqq_u8(b, vdupq_n_u8(p.last)));
        if (vmaxvq_u8(hit) == 0)
            continue;
        const uint8x16_t bits = vandq_u8(hit, weights);
        // The weights within a half are distinct powers of two, so their sum is at most 255 and
        // fits the byte it is returned in. Hits at positions 1 and 9 give 2 in each half, and 2 |
        // 2 << 8 is 514.
        const uint32_t mask = uint32_t(vaddv_u8(vget_low_u8(bits))) | uint32_t(vaddv_u8(vget_high_u8(bits))) << 8;
        return {at, mask};
    }
    return {at, 0};
}

#endif

} // namespace

CandidatePath fastestCandidatePath()
{
#if defined(__x86_64__)
    // SSE2 belongs to every x86-64 processor, so it needs no check at run time.
    return hasAvx2() ? CandidatePath::avx2 : CandidatePath::sse2;
#elif defined(__aarch64__)
    return CandidatePath::neon;
#else
    return CandidatePath::plain;
#endif
}

std::vector<CandidatePath> runnableCandidatePaths()
{
    std::vector<CandidatePath> paths{CandidatePath::plain};
#if defined(__x86_64__)
    paths.push_back(CandidatePath::sse2);
    if (hasAvx2())
        paths.push_back(CandidatePath::avx2);
#elif defined(__aarch64__)
    paths.push_back(CandidatePath::neon);
#endif
    return paths;
}

CandidateScan candidateScan(CandidatePath path)
{
    switch (path) {
    case CandidatePath::plain:
        return {path, plainWidth, &plainCandidates};
#if defined(__x86_64__)
    case CandidatePath::sse2:
        return {path, 16, &sse2Candidates};
    case CandidatePath::avx2:
        // Checked here as well, because a caller can name this path without asking which ones run;
        // without AVX2 it ends in the exception below.
        if (hasAvx2())
            return {path, 32, &avx2Candidates};
        break;
#elif defined(__aarch64__)
    case CandidatePath::neon:
        return {path, 16, &neonCandidates};
#endif
    // Paths of another processor family land here, such as neon in an x86-64 build.
    default:
        break;
    }
    throw std::invalid_argument("this processor has no such way of finding name candidates");
}
