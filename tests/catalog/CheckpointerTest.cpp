#include "catalog/Checkpointer.h"
#include "catalog/Connection.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

class CheckpointerTest : public testing::Test {
protected:
    std::string file() const { return m_dir.filePath(QStringLiteral("catalog.sqlite")).toStdString(); }

    // Commits about `pages` pages of new rows into the log.
    static void writePages(Connection& c, int pages)
    {
        c.exec("BEGIN IMMEDIATE");
        for (int i = 0; i < pages; ++i)
            c.run("INSERT INTO t(x) VALUES(?)", {std::string(3900, char('a' + i % 26))});
        c.exec("COMMIT");
    }

    static int64_t frames(Connection& c)
    {
        int64_t logged = -1;
        c.query("PRAGMA wal_checkpoint(PASSIVE)", {}, [&](const Row& row) { logged = row.int64(1); });
        return logged;
    }

    QTemporaryDir m_dir;
};

TEST_F(CheckpointerTest, MergesTheLogOnItsOwnThreadInsteadOfTheWritersCommit)
{
    Connection writer(file());
    writer.exec("PRAGMA journal_mode=WAL; CREATE TABLE t(x)");
    Checkpointer checkpointer(file(), writer.handle());

    // Below the threshold nothing is merged; past it the merge comes from the checkpointer.
    writePages(writer, 100);
    EXPECT_EQ(checkpointer.merges(), 0);
    writePages(writer, Checkpointer::pagesBeforeMerge);
    for (int i = 0; i < 6000 && checkpointer.merges() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GE(checkpointer.merges(), 1);

    // The rows are all there, read through a fresh connection.
    Connection reader(file(), SQLITE_OPEN_READONLY);
    EXPECT_EQ(reader.scalar("SELECT COUNT(*) FROM t"), 100 + Checkpointer::pagesBeforeMerge);
}

// The sizes of the files say whether the rows reached the catalog itself: a merge that copies
// nothing would still count as one.
TEST_F(CheckpointerTest, AMergeCopiesTheRowsIntoTheFileAndTheLogStartsAgain)
{
    Connection writer(file());
    writer.exec("PRAGMA journal_mode=WAL; PRAGMA journal_size_limit=1048576; CREATE TABLE t(x)");
    Checkpointer checkpointer(file(), writer.handle());

    const int pages = Checkpointer::pagesBeforeMerge + 100;
    writePages(writer, pages);
    for (int i = 0; i < 6000 && checkpointer.merges() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GE(std::filesystem::file_size(file()), std::uintmax_t(pages) * 3900);

    // Everything merged: the next commit writes the log from its start, and its file is cut back.
    writePages(writer, 1);
    EXPECT_LE(std::filesystem::file_size(file() + "-wal"), std::uintmax_t(1048576));
    const int64_t logged = frames(writer);
    EXPECT_GE(logged, 1);
    EXPECT_LE(logged, 10);
}

TEST_F(CheckpointerTest, TheWriterMergesByItselfAgainOnceTheCheckpointerIsGone)
{
    Connection writer(file());
    writer.exec("PRAGMA journal_mode=WAL; CREATE TABLE t(x)");
    {
        Checkpointer checkpointer(file(), writer.handle());
    }
    writePages(writer, Checkpointer::pagesBeforeMerge + 50);
    // The commit merged the log itself: nothing is left to copy.
    int64_t left = -1;
    writer.query("PRAGMA wal_checkpoint(PASSIVE)", {}, [&](const Row& row) { left = row.int64(1) - row.int64(2); });
    EXPECT_EQ(left, 0);
}

} // namespace
