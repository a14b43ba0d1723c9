/*
 * Previews a photo from a real mounted volume and checks that no file stays open there, since an
 * open file would make the unmount fail as busy. SetUp mounts the volume, writes the photo and
 * builds the card on the mount point; preview() then opens the panel and waits for the picture.
 * One test closes the panel and unmounts directly, the other asks the state for an eject while the
 * panel is open.
 */
#include "BrowserFixture.h"

#include "platform/TypeRegistry.h"
#include "support/LoopVolume.h"
#include "support/OpenFiles.h"
#include "ui/browser/PreviewPanel.h"
#include "ui/browser/QuickLook.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The card on a real ext4 volume mounted under /media, holding the photo DCIM/a.jpg, with the
// main window's preview.
class PreviewOnADriveTest : public BrowserFixture {
protected:
    void SetUp() override
    {
        std::string reason;
        volume = LoopVolume::mounted(QStringLiteral("preview"), {}, reason);
        // GTEST_SKIP leaves SetUp, yet TearDown still runs: quickLook is then null, and resetting
        // it does nothing.
        if (!volume)
            GTEST_SKIP() << reason;
        mount = volume->mountPoint().toStdString();
        ASSERT_TRUE(QDir().mkpath(volume->mountPoint() + QStringLiteral("/DCIM")));
        QImage photo(1600, 1200, QImage::Format_RGB32);
        photo.fill(Qt::darkCyan);
        ASSERT_TRUE(photo.save(volume->mountPoint() + QStringLiteral("/DCIM/a.jpg"), "JPEG"));
        build(true, mount);
        quickLook = std::make_unique<QuickLook>(m_state.get(), &window);
    }
    // The volume is unmounted once the tasks that may read it have ended.
    void TearDown() override
    {
        // It was given a plain pointer to the state, so it goes before the base class tears down.
        quickLook.reset();
        BrowserFixture::TearDown();
    }

    QuickLook::Item photo()
    {
        return QuickLook::Item{std::nullopt, QStringLiteral("a.jpg"),
                               QuickLook::Archived{drive().volumeUUID, "DCIM/a.jpg", mount, false,
                                                   TypeRegistry::shared().identifierForFileName("a.jpg")}};
    }

    // Opens the photo's preview and waits until it is drawn.
    void preview()
    {
        quickLook->toggle(photo());
        ASSERT_TRUE(waitUntil([&] { return quickLook->isPanelVisible() && !quickLook->panel()->isDecoding(); }));
        ASSERT_FALSE(quickLook->panel()->pictureLabel()->pixmap().isNull());
    }

    // Declared first, so destroyed after quickLook, which reads from it.
    std::unique_ptr<LoopVolume> volume;
    std::string mount;
    QWidget window;
    std::unique_ptr<QuickLook> quickLook;
};

TEST_F(PreviewOnADriveTest, AClosedPreviewLeavesTheDriveFreeToUnmount)
{
    preview();
    // Checked with the panel still open: the file is closed once decoded, not when the preview
    // closes.
    EXPECT_EQ(openFilesUnder(mount), std::vector<std::string>{});
    quickLook->toggle(std::nullopt);
    EXPECT_FALSE(quickLook->isPanelVisible());
    const LoopVolume::ToolRun unmounted = volume->unmount();
    EXPECT_TRUE(unmounted.ok) << unmounted.output;
}

TEST_F(PreviewOnADriveTest, AnEjectIsAskedWithNothingOfOursOpenOnTheDrive)
{
    preview();
    m_state->eject(drive());
    // The request stays waiting until answer() below, so the open files are looked at before the
    // eject is granted.
    ASSERT_TRUE(waitUntil([&] { return !m_ejector.waiting().empty(); }));
    EXPECT_EQ(m_ejector.waiting(), std::vector<std::string>{"eject " + mount});
    EXPECT_EQ(openFilesUnder(mount), std::vector<std::string>{});
    // The panel still shows what it drew.
    EXPECT_TRUE(quickLook->isPanelVisible());
    m_ejector.answer(true);
}

} // namespace
