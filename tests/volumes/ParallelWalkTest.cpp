// The walk on several threads against the walk on one, through real folder trees made by the tests.
#include "platform/DirectoryWalk.h"
#include "platform/ParallelWalk.h"
#include "platform/TaskCancelled.h"
#include "support/Numbered.h"
#include "volumes/FileTree.h"
#include "volumes/OrdinaryUser.h"

#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace {

// Everything the walk says of one item.
struct SeenItem {
    std::string path;
    int depth = 0;
    bool detailsRead = false;
    mode_t mode = 0;
    int64_t size = 0;
    std::optional<Date> created;
    std::optional<Date> modified;
    bool mountedHere = false;

    friend bool operator==(const SeenItem&, const SeenItem&) = default;
};

std::ostream& operator<<(std::ostream& out, const SeenItem& seen)
{
    return out << seen.path << " (depth " << seen.depth << ", mode " << std::oct << seen.mode << std::dec << ", size "
               << seen.size << (seen.detailsRead ? "" : ", unread") << ")";
}

SeenItem seenOf(const DirectoryWalk::Item& item)
{
    return {std::string(item.folderPath) + "/" + std::string(item.name),
            item.depth,
            item.detailsRead,
            item.mode,
            item.size,
            item.created,
            item.modified,
            item.mountedHere};
}

bool wanted(std::string_view name)
{
    return name != "Skipped";
}

struct Walked {
    std::vector<SeenItem> items;
    int unreadable = 0;
};

Walked walkOnOneThread(const std::string& root)
{
    Walked walked;
    DirectoryWalk walk(root);
    DirectoryWalk::Item item;
    while (walk.next(item)) {
        walked.items.push_back(seenOf(item));
        if (item.isFolder() && wanted(item.name))
            walk.enter();
    }
    walked.unreadable = walk.unreadable();
    return walked;
}

class ParallelWalkTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Deeper than the open folders allowed, a few files at each level besides the next one.
        std::string chain = "Chain";
        for (int level = 0; level < 90; ++level) {
            for (const char* name : {"a", "m", "z"})
                m_tree.file(chain + "/" + name, size_t(level));
            chain.append("/").append(numbered("d", level));
        }
        m_tree.folder(chain);
        for (int i = 0; i < 700; ++i)
            m_tree.file(numbered("Wide/f", i), size_t(i % 7));
        for (int i = 0; i < 60; ++i) {
            const std::string folder = numbered("Many/m", i);
            for (const char* name : {"x.jpg", "y.txt", "Inner/z"})
                m_tree.file(folder + "/" + name, 5);
        }
        m_tree.file("Skipped/not listed", 3);
        m_tree.file("Kept/Skipped", 4); // a file of the skipped folders' name
        m_tree.file(".hidden/inside", 9);
        m_tree.file("Kept/.DS_Store", 9);
        m_tree.link("Kept/to folder", "../Wide");
        m_tree.link("Kept/nowhere", "missing");
        m_tree.fifo("Kept/pipe");
        m_tree.folder("Empty");
        m_tree.file("caf\xe9 \xff/b", 2);
        // Listable but not searchable, and not even listable, for anyone.
        m_tree.file("Locked/Inner/deep", 50);
        m_tree.file("Locked/loose", 60);
        m_tree.file("Closed/inside", 70);
        m_tree.listableOnly("Locked");
        m_tree.closed("Closed");
        EXPECT_EQ(chmod(m_dir.path().toLocal8Bit().constData(), 0755), 0);
    }

    // The temporary folder cannot remove names that are not UTF-8.
    void TearDown() override
    {
        m_tree.reopen();
        std::error_code ignored;
        std::filesystem::remove_all(m_tree.root(), ignored);
    }

    QTemporaryDir m_dir;
    FileTree m_tree{m_dir.path().toStdString() + "/root"};
};

TEST_F(ParallelWalkTest, GivesTheItemsOfTheWalkOnOneThreadInItsOrderWithinItsLimits)
{
    if (geteuid() == 0 && access(m_dir.path().toLocal8Bit().constData(), R_OK) != 0)
        GTEST_SKIP() << "the test folder cannot be made readable for an ordinary user";
    OrdinaryUser user;
    const bool permissionsApply = OrdinaryUser::isRefused(m_tree.path("Closed"), R_OK);
    const Walked expected = walkOnOneThread(m_tree.root());
    ASSERT_GT(expected.items.size(), 1000u);
    if (permissionsApply) {
        EXPECT_EQ(expected.unreadable, 3); // the two items of Locked, and Closed itself
    }

    const struct {
        int walkers;
        int openLimit;
        size_t itemsAhead;
    } cases[] = {
        {8, DirectoryWalk::defaultOpenFolderLimit, ParallelWalk::defaultItemsAhead},
        // Fewer open folders than the chain is deep or the threads would take: folders are kept
        // open only while there is room, and opened again from above.
        {8, 4, ParallelWalk::defaultItemsAhead},
        // The threads wait for the reader after every folder; the reader lists what it needs.
        {8, 64, 1},
        {3, 3, 16},
        // No thread at all: the reader lists every folder itself.
        {0, 3, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.walkers << " walkers, " << c.openLimit << " open, " << c.itemsAhead
                                        << " ahead");
        ParallelWalk walk(m_tree.root(), c.walkers, wanted, {}, c.openLimit, c.itemsAhead);
        Walked walked;
        ParallelWalk::Item item;
        while (walk.next(item))
            walked.items.push_back(seenOf(item));
        walked.unreadable = walk.unreadable();

        ASSERT_EQ(walked.items.size(), expected.items.size());
        for (size_t i = 0; i < expected.items.size(); ++i)
            ASSERT_EQ(walked.items[i], expected.items[i]) << "item " << i;
        EXPECT_EQ(walked.unreadable, expected.unreadable);
        EXPECT_LE(walk.mostOpenFolders(), std::max(c.openLimit, 3));
    }
}

TEST_F(ParallelWalkTest, AStopEndsTheWalkWhereverItIs)
{
    const struct {
        const char* when;
        int itemsRead;
    } cases[] = {{"before the first item", 0}, {"in the middle", 400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        std::stop_source stop;
        ParallelWalk walk(m_tree.root(), 8, wanted, stop.get_token());
        ParallelWalk::Item item;
        for (int i = 0; i < c.itemsRead; ++i)
            ASSERT_TRUE(walk.next(item));
        stop.request_stop();
        // The threads have been told; the reader hears it at its next wait at the latest.
        bool stopped = false;
        try {
            while (walk.next(item)) { }
        } catch (const TaskCancelled&) {
            stopped = true;
        }
        EXPECT_TRUE(stopped);
    }
}

TEST_F(ParallelWalkTest, ARootThatCannotBeOpenedThrows)
{
    EXPECT_THROW(ParallelWalk(m_tree.path("missing"), 4, wanted), std::system_error);
    EXPECT_THROW(ParallelWalk(m_tree.path("Wide/f1"), 4, wanted), std::system_error);
}

} // namespace
