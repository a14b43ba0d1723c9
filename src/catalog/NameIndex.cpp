#include "catalog/NameIndex.h"

#include "catalog/SearchTerms.h"

#include <sqlite3.h>

#include <immintrin.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace {

// Room after the last name, so that a vector read at any position before the end stays inside
// the buffer.
constexpr std::size_t padding = 64;
// How much is read between two looks at `stopped`.
constexpr std::size_t stride = 256 * 1024;

bool isLower(unsigned char c)
{
    return c >= 'a' && c <= 'z';
}

unsigned char lowered(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? c | 0x20 : c;
}

// `name` at `at` begins with `term` (lower case), ASCII letters caseless.
bool holdsAt(const char* name, const std::string& term)
{
    for (std::size_t i = 0; i < term.size(); ++i) {
        const auto b = static_cast<unsigned char>(name[i]);
        const auto t = static_cast<unsigned char>(term[i]);
        if (isLower(t) ? (b | 0x20) != t : b != t)
            return false;
    }
    return true;
}

// Candidates of one block: positions where the first and the last byte of the term fit.
struct Probe {
    unsigned char first;
    unsigned char last;
    unsigned char firstFold;
    unsigned char lastFold;
};

__attribute__((target("avx2"))) uint32_t candidates32(const char* at, std::size_t lastOffset, const Probe& p)
{
    const __m256i a =
        _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)), _mm256_set1_epi8(char(p.firstFold)));
    const __m256i b = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + lastOffset)),
                                      _mm256_set1_epi8(char(p.lastFold)));
    const __m256i hit = _mm256_and_si256(_mm256_cmpeq_epi8(a, _mm256_set1_epi8(char(p.first))),
                                         _mm256_cmpeq_epi8(b, _mm256_set1_epi8(char(p.last))));
    return uint32_t(_mm256_movemask_epi8(hit));
}

uint32_t candidates16(const char* at, std::size_t lastOffset, const Probe& p)
{
    const __m128i a =
        _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), _mm_set1_epi8(char(p.firstFold)));
    const __m128i b = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + lastOffset)),
                                   _mm_set1_epi8(char(p.lastFold)));
    const __m128i hit =
        _mm_and_si128(_mm_cmpeq_epi8(a, _mm_set1_epi8(char(p.first))), _mm_cmpeq_epi8(b, _mm_set1_epi8(char(p.last))));
    return uint32_t(_mm_movemask_epi8(hit));
}

bool hasAvx2()
{
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}

} // namespace

NameIndex::NameIndex(Source source) : m_source(source)
{
}

bool NameIndex::isPlain(std::string_view text)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    const auto continuation = [&](std::size_t i) { return i < n && (s[i] & 0xC0) == 0x80; };
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        if (c == 0)
            return false;
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t length;
        if (c >= 0xC2 && c <= 0xDF)
            length = 2;
        else if (c >= 0xE0 && c <= 0xEF)
            length = 3;
        else if (c >= 0xF0 && c <= 0xF4)
            length = 4;
        else
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            if (!continuation(i + k))
                return false;
        }
        const unsigned char d = s[i + 1];
        if ((c == 0xE0 && d < 0xA0) || (c == 0xED && d > 0x9F) || (c == 0xF0 && d < 0x90) || (c == 0xF4 && d > 0x8F))
            return false;
        // U+FFFD, U+FFFE and U+FFFF: SQLite reads the last two, and every bad sequence, as U+FFFD.
        if (c == 0xEF && d == 0xBF && s[i + 2] >= 0xBD)
            return false;
        i += length;
    }
    return true;
}

void NameIndex::add(int64_t id, std::string_view name)
{
    m_starts.push_back(uint32_t(m_bytes.size()));
    m_ids.push_back(id);
    if (isPlain(name))
        m_bytes.append(name);
    else
        m_aside.emplace_back(uint32_t(m_starts.size() - 1), std::string(name));
    m_bytes.push_back('\0');
    if (m_bytes.size() > std::numeric_limits<uint32_t>::max() - padding)
        throw std::length_error("names too long for one index");
}

void NameIndex::seal()
{
    m_used = m_bytes.size();
    m_bytes.append(padding, '\0');
    m_bytes.shrink_to_fit();
    m_starts.shrink_to_fit();
    m_ids.shrink_to_fit();
    m_aside.shrink_to_fit();
}

std::size_t NameIndex::memory() const
{
    std::size_t bytes = m_bytes.capacity() + m_starts.capacity() * sizeof(uint32_t) +
        m_ids.capacity() * sizeof(int64_t) + m_aside.capacity() * sizeof(m_aside[0]);
    for (const auto& aside : m_aside)
        bytes += aside.second.capacity();
    return bytes;
}

bool NameIndex::nameHolds(std::size_t name, const std::vector<std::string>& terms, std::size_t skip) const
{
    const char* begin = m_bytes.data() + m_starts[name];
    const std::size_t length = std::strlen(begin);
    for (std::size_t k = 0; k < terms.size(); ++k) {
        if (k == skip)
            continue;
        const std::string& term = terms[k];
        if (term.size() > length)
            return false;
        bool found = false;
        for (std::size_t at = 0; at + term.size() <= length && !found; ++at)
            found = holdsAt(begin + at, term);
        if (!found)
            return false;
    }
    return true;
}

std::optional<std::vector<int64_t>> NameIndex::find(const std::vector<std::string>& rawTerms, std::size_t max,
                                                    const std::function<bool()>& stopped) const
{
    std::vector<int64_t> hits;
    if (max == 0 || rawTerms.empty())
        return hits;
    std::vector<std::string> terms;
    for (const std::string& raw : rawTerms) {
        std::string term;
        for (char c : raw)
            term.push_back(char(lowered(static_cast<unsigned char>(c))));
        terms.push_back(std::move(term));
    }
    // The longest term goes through the vector filter; the others are checked name by name.
    const std::size_t lead =
        std::size_t(std::max_element(terms.begin(), terms.end(),
                                     [](const std::string& a, const std::string& b) { return a.size() < b.size(); }) -
                    terms.begin());
    const std::string& term = terms[lead];
    const std::size_t lastOffset = term.size() - 1;
    const auto foldOf = [](unsigned char c) { return isLower(c) ? 0x20 : 0; };
    const Probe probe{static_cast<unsigned char>(term.front()), static_cast<unsigned char>(term.back()),
                      static_cast<unsigned char>(foldOf(static_cast<unsigned char>(term.front()))),
                      static_cast<unsigned char>(foldOf(static_cast<unsigned char>(term.back())))};
    const bool wide = hasAvx2();
    const std::size_t block = wide ? 32 : 16;
    const char* bytes = m_bytes.data();
    // The last position where a whole vector of both bytes can be read.
    const std::size_t vectorEnd = m_used + padding >= lastOffset + block ? m_used + padding - lastOffset - block : 0;

    std::size_t at = 0;
    std::size_t nextLook = stride;
    const auto onMatch = [&](std::size_t position) -> std::size_t {
        // The name holding the match, then on past it: a name is a hit once.
        const std::size_t name =
            std::size_t(std::upper_bound(m_starts.begin(), m_starts.end(), uint32_t(position)) - m_starts.begin()) - 1;
        if (nameHolds(name, terms, lead))
            hits.push_back(m_ids[name]);
        return name + 1 < m_starts.size() ? m_starts[name + 1] : m_used;
    };
    while (at < m_used && hits.size() < max) {
        if (at >= nextLook) {
            if (stopped && stopped())
                return std::nullopt;
            nextLook = at + stride;
        }
        if (at <= vectorEnd) {
            uint32_t mask =
                wide ? candidates32(bytes + at, lastOffset, probe) : candidates16(bytes + at, lastOffset, probe);
            // Positions before `resume` belong to a name already taken.
            std::size_t resume = at;
            while (mask != 0 && hits.size() < max) {
                const std::size_t position = at + std::size_t(__builtin_ctz(mask));
                mask &= mask - 1;
                if (position >= resume && position + term.size() <= m_used && holdsAt(bytes + position, term))
                    resume = onMatch(position);
            }
            at = std::max(at + block, resume);
        } else {
            if (at + term.size() <= m_used && holdsAt(bytes + at, term))
                at = onMatch(at);
            else
                ++at;
        }
    }

    if (!m_aside.empty()) {
        std::vector<std::string> patterns;
        for (const std::string& raw : rawTerms)
            patterns.push_back(likePattern(raw));
        for (const auto& [name, text] : m_aside) {
            bool all = true;
            for (const std::string& pattern : patterns)
                all = all && sqlite3_strlike(pattern.c_str(), text.c_str(), '\\') == 0;
            if (all)
                hits.push_back(m_ids[name]);
        }
        std::sort(hits.begin(), hits.end());
        if (hits.size() > max)
            hits.resize(max);
    }
    return hits;
}
