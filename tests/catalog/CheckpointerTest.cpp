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
    for (int i = 0; i < 500 && checkpointer.merges() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GE(checkpointer.merges(), 1);

    // The rows are all there, read through a fresh connection.
    Connection reader(file(), SQLITE_OPEN_READONLY);
    EXPECT_EQ(reader.scalar("SELECT COUNT(*) FROM t"), 100 + Checkpointer::pagesBeforeMerge);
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
