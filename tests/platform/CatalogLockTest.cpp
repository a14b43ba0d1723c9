/*
 * Checks that a catalog folder has one lock holder at a time, that dropping the handle frees it,
 * and that a failed attempt tells its cause through an error number.
 */
#include "platform/CatalogLock.h"

#include <QTemporaryDir>

#include <cerrno>

#include <gtest/gtest.h>

TEST(CatalogLock, OneHolderPerFolderUntilReleased)
{
    QTemporaryDir a, b;
    auto first = CatalogLock::acquire(a.path().toStdString());
    ASSERT_NE(first, nullptr);
    // Refused even within the same process, which a lock owned by the process as a whole would not
    // do.
    EXPECT_EQ(CatalogLock::acquire(a.path().toStdString()), nullptr);
    // Another catalog folder is independent.
    EXPECT_NE(CatalogLock::acquire(b.path().toStdString()), nullptr);
    first.reset();
    EXPECT_NE(CatalogLock::acquire(a.path().toStdString()), nullptr);
}

TEST(CatalogLock, AMissingFolderGivesNoLock)
{
    QTemporaryDir dir;
    EXPECT_EQ(CatalogLock::acquire(dir.filePath(QStringLiteral("missing")).toStdString()), nullptr);
}

TEST(CatalogLock, SaysWhetherAnotherHolderHasItOrTheFolderIsUnusable)
{
    QTemporaryDir dir;
    auto held = CatalogLock::acquire(dir.path().toStdString());
    ASSERT_NE(held, nullptr);
    int error = 0;
    EXPECT_EQ(CatalogLock::acquire(dir.path().toStdString(), &error), nullptr);
    // This code means another holder has the folder; a missing folder gives ENOENT instead.
    EXPECT_EQ(error, EWOULDBLOCK);
    EXPECT_EQ(CatalogLock::acquire(dir.filePath(QStringLiteral("missing")).toStdString(), &error), nullptr);
    EXPECT_EQ(error, ENOENT);
}
