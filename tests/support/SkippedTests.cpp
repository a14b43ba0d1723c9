#include "support/SkippedTests.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

SkippedTests::SkippedTests(std::string program)
    : m_program(std::move(program))
{
}

void SkippedTests::OnTestEnd(const testing::TestInfo& test)
{
    const testing::TestResult& result = *test.result();
    if (!result.Skipped())
        return;
    std::string reason;
    for (int i = 0; i < result.total_part_count(); ++i) {
        const testing::TestPartResult& part = result.GetTestPartResult(i);
        if (part.skipped())
            reason = part.message();
    }
    // One line per test: the reason's own line breaks would part it.
    for (char& c : reason) {
        if (c == '\n' || c == '\t')
            c = ' ';
    }
    const size_t start = reason.find_first_not_of(' ');
    reason = start == std::string::npos ? "no reason given" : reason.substr(start);
    m_lines.push_back(m_program + "." + test.test_suite_name() + "\t" + test.name() + "\t" + reason);
}

void SkippedTests::OnTestProgramEnd(const testing::UnitTest&)
{
    const char* folder = std::getenv("CK_SKIPPED_DIR");
    if (!folder || !*folder || m_lines.empty())
        return;
    std::ofstream out(std::string(folder) + "/" + m_program + "." + std::to_string(getpid()) + ".tsv");
    for (const std::string& line : m_lines)
        out << line << '\n';
}
