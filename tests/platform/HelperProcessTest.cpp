#include "platform/HelperProcess.h"

#include "support/Emulator.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>

#include <unistd.h>

namespace {

// However loaded the machine, an answer comes long before this.
constexpr std::chrono::minutes patientHelper{10};

TEST(HelperProcess, TheHelperAnswersOnItsSocketFromAProcessGroupOfItsOwn)
{
    const auto helper = HelperProcess::start("/bin/cat");
    ASSERT_NE(helper, nullptr);

    const std::string words = "through the helper and back";
    const auto deadline = std::chrono::steady_clock::now() + patientHelper;
    ASSERT_TRUE(helper->send(words.data(), words.size(), deadline));
    std::string back(words.size(), '\0');
    ASSERT_TRUE(helper->receive(back.data(), back.size(), deadline));
    EXPECT_EQ(back, words);
    // A terminal's Ctrl-C goes to the foreground group, this process's: not to the helper. Looked
    // at once the helper answered: under qemu-user the start returns before the helper has run.
    EXPECT_EQ(::getpgid(helper->pid()), helper->pid());
    EXPECT_NE(::getpgid(helper->pid()), ::getpgid(0));
}

TEST(HelperProcess, AProgramThatCannotBeStartedSaysWhy)
{
    if (underEmulator())
        GTEST_SKIP() << "qemu-user starts a program as fork does where posix_spawn asks for vfork: the start "
                        "returns before the program is run, and never hears why it could not be";
    errno = 0;
    EXPECT_EQ(HelperProcess::start("/nowhere/at/all/helper"), nullptr);
    EXPECT_EQ(errno, ENOENT);
}

TEST(HelperProcess, AHelperThatEndedFailsTheExchangeBeforeTheDeadline)
{
    const auto helper = HelperProcess::start("/bin/true");
    ASSERT_NE(helper, nullptr);
    char byte = 0;
    EXPECT_FALSE(helper->receive(&byte, 1, std::chrono::steady_clock::now() + patientHelper));
}

} // namespace
