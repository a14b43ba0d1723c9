#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

// Runs as an ordinary user while it lives, so that file permissions apply (they do not to root).
// Every thread of the process changes with it. A run that is not root stays itself: the tests'
// modes refuse the owner too.
class OrdinaryUser {
public:
    OrdinaryUser() : m_wasRoot(geteuid() == 0)
    {
        if (m_wasRoot) {
            EXPECT_EQ(setegid(65534), 0);
            EXPECT_EQ(seteuid(65534), 0);
        }
    }
    ~OrdinaryUser()
    {
        if (m_wasRoot) {
            EXPECT_EQ(seteuid(0), 0);
            EXPECT_EQ(setegid(0), 0);
        }
    }
    OrdinaryUser(const OrdinaryUser&) = delete;

    // Whether the user the process acts as now is refused `mode` on `path`: false where
    // permissions do not bind it (a capability that overrides them).
    static bool isRefused(const std::string& path, int mode)
    {
        return faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) != 0;
    }

    OrdinaryUser& operator=(const OrdinaryUser&) = delete;

private:
    bool m_wasRoot;
};
