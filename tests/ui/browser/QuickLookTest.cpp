/*
 * Checks how QuickLook removes its folder of preview files, and how its panel lives and ends with
 * the window it belongs to. The folder tests use static functions under a temporary runtime
 * directory set by the fixture. The panel test follows one panel from hidden to shown to closed,
 * then destroys the window before the QuickLook object.
 */
#include "support/FailureBound.h"
#include "ui/browser/PreviewPanel.h"
#include "ui/browser/QuickLook.h"
#include "ui/kit/ArrowKeys.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

class QuickLookTest : public testing::Test {
protected:
    void SetUp() override
    {
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
        // The XDG rules ask for a runtime directory that only its owner can enter.
        QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The directory is deleted with the fixture, right after this, so the variable must not go on
    // naming it.
    void TearDown() override { qunsetenv("XDG_RUNTIME_DIR"); }
    QTemporaryDir m_runtime;
};

TEST_F(QuickLookTest, RemovesThePreviewFolderWithItsFiles)
{
    const QString folder = QuickLook::previewFolder();
    EXPECT_EQ(folder, m_runtime.path() + QStringLiteral("/Cairnkeeper-Preview"));
    // A file inside a subfolder makes the removal recursive: a plain rmdir would fail here.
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
    // A recursive removal that followed the link would delete keep.txt.
    QuickLook::removePreviewFolder();
    EXPECT_TRUE(QFileInfo::exists(keep.fileName()));
}

TEST(QuickLookPanel, IsMadeForItsWindowAndAnsweredForTheKeyboardHooks)
{
    // Both are held by pointer so the test can end the window first, while quickLook still exists
    // and has to notice that its panel is gone.
    auto window = std::make_unique<QWidget>();
    auto quickLook = std::make_unique<QuickLook>(nullptr, window.get());
    EXPECT_EQ(ArrowKeys::previewPanel(), quickLook.get());
    PreviewPanel* panel = quickLook->panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->parentWidget(), window.get());
    EXPECT_FALSE(quickLook->isPanelVisible());
    EXPECT_EQ(quickLook->shownPanel(), nullptr);
    quickLook->closePanel(); // not shown: nothing happens
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel, failureBoundMs));
    EXPECT_EQ(quickLook->shownPanel(), panel);
    ArrowKeys::previewPanel()->closePanel();
    EXPECT_FALSE(panel->isVisible());

    // The panel goes with its window; the hooks' reference with the object.
    window.reset();
    EXPECT_EQ(quickLook->panel(), nullptr);
    EXPECT_FALSE(quickLook->isPanelVisible());
    quickLook->closePanel();
    quickLook.reset();
    EXPECT_EQ(ArrowKeys::previewPanel(), nullptr);
}

} // namespace
