#pragma once

#include <cstdint>
#include <string>

// A benchmark's command line, read one option at a time. Whatever cannot be read ends the
// program with status 2, the reason and the usage line.
class BenchArgs {
public:
    // `usage` is the program's name and options, e.g. "ck_bench_x [--runs N]".
    BenchArgs(int argc, char** argv, std::string usage);

    // Moves to the next argument; false after the last.
    bool next();
    bool is(const char* option) const;

    // The value after the current option: a count (a whole number, at least 0), or any text.
    int64_t count();
    std::string text();

    // The current argument is none of the program's options.
    [[noreturn]] void unknown() const;
    [[noreturn]] void fail(const std::string& reason) const;

private:
    const char* value();

    int m_argc;
    char** m_argv;
    std::string m_usage;
    int m_index = 0;
};
