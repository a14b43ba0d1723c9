/*
 * Checks that a path below a root folder is opened or located only when no symbolic link lies on
 * the way and the end is of the wanted kind. The fixture builds one tree with real files, links
 * inside and out of the root, and a FIFO. The parameterised tests run once for each resolver, so
 * both must accept and refuse the same paths. A last test covers the check on the path's text
 * alone.
 */
#include "platform/FileBeneath.h"

#include "support/BlockedFifoWriter.h"
#include "support/SystemCalls.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace {

class FileBeneathTest : public testing::TestWithParam<FileBeneath::Resolver> {
protected:
    FileBeneathTest()
    {
        ::mkdir((root() + "/A").c_str(), 0700);
        ::mkdir((root() + "/A/B").c_str(), 0700);
        // The stream is a temporary and closes at the end of the statement, so the content is in
        // the file before a test reads it.
        std::ofstream(root() + "/A/B/photo.jpg") << "jpeg";
        std::ofstream(outside() + "/secret.jpg") << "secret";
        ::symlink((root() + "/A/B/photo.jpg").c_str(), (root() + "/A/link.jpg").c_str());
        ::symlink((root() + "/A/B").c_str(), (root() + "/A/folderLink").c_str());
        ::symlink(outside().c_str(), (root() + "/away").c_str());
        ::mkfifo((root() + "/A/fifo.jpg").c_str(), 0600);
    }
    std::string root() const { return m_root.path().toStdString(); }
    std::string outside() const { return m_outside.path().toStdString(); }

    QTemporaryDir m_root;
    QTemporaryDir m_outside;
};

TEST_P(FileBeneathTest, OnlyARegularFileReachedWithoutLinksIsOpened)
{
    FileDescriptor fd = FileBeneath::openRegularFile(root(), "A/B/photo.jpg", GetParam());
    ASSERT_TRUE(fd);
    char bytes[8] = {};
    // Four is the length of the text the fixture wrote, so the descriptor is readable and belongs
    // to the right file.
    EXPECT_EQ(::read(fd.get(), bytes, sizeof bytes), 4);
    // A program started later must not inherit the descriptor.
    EXPECT_EQ(::fcntl(fd.get(), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);

    // Links are refused even when they lead back inside the root, as folderLink does. Paths with
    // dots, doubled slashes or a slash at either end are refused although some of them would lead
    // to the photo.
    for (const char* refused : {"A/link.jpg", "A/folderLink/photo.jpg", "away/secret.jpg", "A/fifo.jpg", "A/B",
                                "A/../A/B/photo.jpg", "../secret.jpg", "A//B/photo.jpg", "./A/B/photo.jpg",
                                "A/B/photo.jpg/", "/A/B/photo.jpg", "", "A/B/missing.jpg"}) {
        EXPECT_FALSE(FileBeneath::openRegularFile(root(), refused, GetParam())) << refused;
    }
    EXPECT_FALSE(FileBeneath::openRegularFile(root() + "/missing", "A/B/photo.jpg", GetParam()));
}

TEST_P(FileBeneathTest, AFifoIsOnlyLocatedNeverOpened)
{
    if (!BlockedFifoWriter::canTell())
        GTEST_SKIP() << "whether the FIFO was opened cannot be seen: " << SystemCalls::notOwnReason;
    const std::string fifo = root() + "/A/B/queue.mov";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A writer that opens a FIFO sleeps until somebody opens it for reading. If it wakes, the code
    // under test has opened the FIFO, even if it closed it again at once.
    const BlockedFifoWriter writer(fifo);
    // Without a sleeping writer to begin with, the check after the call would prove nothing.
    ASSERT_TRUE(writer.asleep());
    EXPECT_FALSE(FileBeneath::openRegularFile(root(), "A/B/queue.mov", GetParam()));
    EXPECT_FALSE(writer.wentOn()) << "the FIFO was opened";
    EXPECT_TRUE(writer.asleep());
}

TEST_P(FileBeneathTest, ADeviceIsOnlyLocatedNeverOpened)
{
    // The null device: opening it would succeed, a regular file it is not.
    if (::mknod((root() + "/A/B/disk.jpg").c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0) {
        // Lacking the privilege is a reason to skip; another error is a real failure.
        ASSERT_EQ(errno, EPERM) << std::strerror(errno);
        GTEST_SKIP() << "only root may make a device node";
    }
    EXPECT_FALSE(FileBeneath::openRegularFile(root(), "A/B/disk.jpg", GetParam()));
    // The refusal is for the kind of file, not for a path that could not be reached.
    EXPECT_EQ(errno, EINVAL);
}

TEST_P(FileBeneathTest, OnlyAFolderReachedWithoutLinksIsLocated)
{
    for (const char* found : {"", "A", "A/B"})
        EXPECT_TRUE(FileBeneath::locateFolder(root(), found, GetParam())) << found;
    for (const char* refused :
         {"A/folderLink", "away", "A/B/photo.jpg", "A/fifo.jpg", "A/../A", "../", "/A", "A/missing"}) {
        EXPECT_FALSE(FileBeneath::locateFolder(root(), refused, GetParam())) << refused;
    }
    EXPECT_FALSE(FileBeneath::locateFolder(root() + "/missing", "", GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Resolvers, FileBeneathTest,
                         testing::Values(FileBeneath::Resolver::automatic, FileBeneath::Resolver::componentWalk));

TEST(FileBeneath, PlainRelativePaths)
{
    EXPECT_TRUE(FileBeneath::isPlainRelativePath("a"));
    // A name may begin with two dots; only a component that is exactly one or two dots is refused.
    EXPECT_TRUE(FileBeneath::isPlainRelativePath("A/b c/..x.jpg"));
    EXPECT_TRUE(FileBeneath::isPlainRelativePath("\xff\xfe/x"));
    // The explicit length keeps the zero byte in the last string. Built without it, the string
    // would end at the first letter and be a valid path.
    for (const std::string& path :
         std::vector<std::string>{"", "/a", "a/", "a//b", ".", "..", "a/./b", "a/../b", std::string("a\0b", 3)})
        EXPECT_FALSE(FileBeneath::isPlainRelativePath(path)) << path;
}

} // namespace
