#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Writes down every test that skipped and why, into a file of its own in the folder named by
// CK_SKIPPED_DIR, so that the whole run can name them at its end: CTest counts a suite in which
// a test skipped as passed.
class SkippedTests : public testing::EmptyTestEventListener {
public:
    // The CTest entry's name starts with the program's name.
    explicit SkippedTests(std::string program);

    void OnTestEnd(const testing::TestInfo& test) override;
    void OnTestProgramEnd(const testing::UnitTest& unit) override;

private:
    std::string m_program;
    std::vector<std::string> m_lines;
};
