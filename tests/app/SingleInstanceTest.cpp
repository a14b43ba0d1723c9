#include "app/AboutPanel.h"
#include "app/SingleInstance.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <future>

#include <gtest/gtest.h>

namespace {

class SingleInstanceTest : public testing::Test {
protected:
    SingleInstanceTest()
    {
        // The socket lives in the runtime folder: the test's own.
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
    }
    std::string folder() const { return m_catalog.path().toStdString(); }

    QTemporaryDir m_runtime;
    QTemporaryDir m_catalog;
};

TEST_F(SingleInstanceTest, ASecondClaimOnTheFolderFailsUntilTheFirstEnds)
{
    std::unique_ptr<SingleInstance> first = SingleInstance::claim(folder());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(SingleInstance::claim(folder()), nullptr);
    // Another catalog folder is another instance.
    QTemporaryDir other;
    EXPECT_NE(SingleInstance::claim(other.path().toStdString()), nullptr);
    first.reset();
    EXPECT_NE(SingleInstance::claim(folder()), nullptr);
}

TEST_F(SingleInstanceTest, TheRunningInstanceIsAskedToShowItsWindow)
{
    std::unique_ptr<SingleInstance> first = SingleInstance::claim(folder());
    ASSERT_NE(first, nullptr);
    QSignalSpy shown(first.get(), &SingleInstance::showRequested);
    std::future<bool> asked = std::async(std::launch::async, [this] { return SingleInstance::askToShow(folder(), 10000); });
    while (asked.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        QCoreApplication::processEvents();
    EXPECT_TRUE(asked.get());
    EXPECT_EQ(shown.size(), 1);
}

TEST_F(SingleInstanceTest, NobodyListeningMeansNoConfirmation)
{
    EXPECT_FALSE(SingleInstance::askToShow(folder(), 200));
}

TEST_F(SingleInstanceTest, SocketIsPrivateAndNamedAfterTheFolder)
{
    const QString path = SingleInstance::socketPath(folder());
    EXPECT_TRUE(path.startsWith(m_runtime.path() + QLatin1Char('/')));
    EXPECT_EQ(path, SingleInstance::socketPath(folder() + "/"));
    QTemporaryDir other;
    EXPECT_NE(path, SingleInstance::socketPath(other.path().toStdString()));
}

TEST(AboutPanel, CreditsNameOnlyWhatIsLinkedWithALicence)
{
    const QStringList credits = AboutPanel::credits();
    ASSERT_FALSE(credits.isEmpty());
    for (const QString& line : credits) {
        EXPECT_TRUE(line.contains(QLatin1String("License")) || line.contains(QLatin1String("public domain"))) << line.toStdString();
        // No R3D decoder ships, and FFmpeg is not linked yet.
        EXPECT_FALSE(line.contains(QLatin1String("R3D")) || line.contains(QLatin1String("RED Digital")));
        EXPECT_FALSE(line.contains(QLatin1String("FFmpeg")));
    }
}

} // namespace
