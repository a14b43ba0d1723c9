/*
 * Walks argv with one index that next() and value() both advance, so a value once read is never
 * taken for an option; is() and unknown() look at the current argument, so next() must have
 * returned true first.
 */
#include "BenchArgs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

BenchArgs::BenchArgs(int argc, char** argv, std::string usage)
    : m_argc(argc)
    , m_argv(argv)
    , m_usage(std::move(usage))
{
}

bool BenchArgs::next()
{
    return ++m_index < m_argc;
}

bool BenchArgs::is(const char* option) const
{
    return std::strcmp(m_argv[m_index], option) == 0;
}

const char* BenchArgs::value()
{
    if (m_index + 1 >= m_argc)
        fail("missing value");
    return m_argv[++m_index];
}

int64_t BenchArgs::count()
{
    const char* text = value();
    char* end = nullptr;
    const long long number = std::strtoll(text, &end, 10);
    // Rejects empty text, negatives and trailing characters, as in "12x", where end stops at the
    // x.
    if (end == text || *end || number < 0)
        fail("not a count");
    return int64_t(number);
}

std::string BenchArgs::text()
{
    return value();
}

void BenchArgs::unknown() const
{
    fail(std::string("unknown argument ") + m_argv[m_index]);
}

void BenchArgs::fail(const std::string& reason) const
{
    std::fprintf(stderr, "%s\nusage: %s\n", reason.c_str(), m_usage.c_str());
    std::exit(2);
}
