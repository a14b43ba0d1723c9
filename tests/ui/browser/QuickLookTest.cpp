#include "ui/browser/QuickLook.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class QuickLookTest : public testing::Test {
protected:
    void SetUp() override
    {
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
        QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void TearDown() override { qunsetenv("XDG_RUNTIME_DIR"); }
    QTemporaryDir m_runtime;
};

TEST_F(QuickLookTest, RemovesThePreviewFolderWithItsFiles)
{
    const QString folder = QuickLook::previewFolder();
    EXPECT_EQ(folder, m_runtime.path() + QStringLiteral("/Cairnkeeper-Preview"));
    QDir().mkpath(folder + QStringLiteral("/sub"));
    QFile file(folder + QStringLiteral("/sub/preview.jpg"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QuickLook::removePreviewFolder();
    EXPECT_FALSE(QFileInfo::exists(folder));
    QuickLook::removePreviewFolder(); // missing: nothing happens
}

TEST_F(QuickLookTest, LeavesALinkPlantedInItsPlaceAndWhatItPointsAt)
{
    QTemporaryDir elsewhere;
    QFile keep(elsewhere.filePath(QStringLiteral("keep.txt")));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();
    ASSERT_TRUE(QFile::link(elsewhere.path(), QuickLook::previewFolder()));
    QuickLook::removePreviewFolder();
    EXPECT_TRUE(QFileInfo::exists(keep.fileName()));
}

TEST(QuickLookPanel, IsShownClosedAndForgottenWithItsWindow)
{
    EXPECT_FALSE(QuickLook::isPanelVisible());
    QuickLook::closePanel(); // none yet: nothing happens
    auto* panel = new QWidget;
    QuickLook::setPanel(panel);
    EXPECT_EQ(QuickLook::panel(), panel);
    EXPECT_FALSE(QuickLook::isPanelVisible());
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    EXPECT_TRUE(QuickLook::isPanelVisible());
    QuickLook::closePanel();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(QuickLook::panel(), panel);
    delete panel;
    EXPECT_EQ(QuickLook::panel(), nullptr);
    EXPECT_FALSE(QuickLook::isPanelVisible());
}

} // namespace
