#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The first pass of a name search: the positions where a term's first byte and, `lastOffset`
// bytes on, its last byte both fit, ASCII letters caseless. Only these are compared in full, so
// the pass reads the names a vector at a time where the processor has vectors. Every way gives
// the same positions.

// What a term's candidates are found by: its first and last byte in lower case, each with the
// bit (0x20 for an ASCII letter, else 0) OR-ed into the name's byte before comparing.
struct CandidateProbe {
    unsigned char first = 0;
    unsigned char last = 0;
    unsigned char firstFold = 0;
    unsigned char lastFold = 0;
};

// The ways of finding them. Which ones a build has depends on the processor it is made for;
// x86-64 also asks at run time whether the processor has AVX2.
enum class CandidatePath { plain, sse2, avx2, neon };

// A block of the pass: its first position and a bit for each of its positions that is a
// candidate, the lowest bit for the first position.
struct CandidateBlock {
    std::size_t at = 0;
    uint32_t mask = 0;
};

struct CandidateScan {
    CandidatePath path = CandidatePath::plain;
    // Positions in a block (at most 32). A block reads `width` bytes at its start and as many
    // `lastOffset` bytes on.
    std::size_t width = 0;
    // The first block at `at`, `at + width`, ... up to the one starting at `last` that holds a
    // candidate; past `last` with an empty mask when none does.
    CandidateBlock (*next)(const char* bytes, std::size_t at, std::size_t last, std::size_t lastOffset,
                           const CandidateProbe& probe) = nullptr;
};

// The fastest way this processor has.
CandidatePath fastestCandidatePath();
// Every way this processor has, the plain one among them.
std::vector<CandidatePath> runnableCandidatePaths();
// The scan of `path`. Throws std::invalid_argument for a way this processor does not have.
CandidateScan candidateScan(CandidatePath path);
