#include "ui/browser/PreviewPanel.h"
#include "ui/browser/QuickLook.h"

#include "core/TaskBoard.h"
#include "platform/TypeRegistry.h"
#include "support/CoreFakes.h"
#include "support/TwiceThePixels.h"
#include "thumbnails/HeicCodec.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <fcntl.h>

#include <cstdlib>

namespace {

class PreviewContentTest : public testing::Test {
protected:
    QuickLook::Preview live(const QString& name, const QByteArray& bytes)
    {
        QFile file(m_dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        return liveFile(name);
    }
    QuickLook::Preview liveFile(const QString& name)
    {
        QuickLook::Preview p;
        p.title = name;
        p.liveFile = std::make_shared<FileDescriptor>(::open(QFile::encodeName(m_dir.filePath(name)).constData(),
                                                             O_RDONLY | O_CLOEXEC));
        p.type = TypeRegistry::shared().identifierForFileName(name.toStdString());
        return p;
    }
    static QImage picture(int w, int h)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        return image;
    }
    QTemporaryDir m_dir;
};

TEST_F(PreviewContentTest, TextIsReadUpToItsBoundAndANulMakesItNoText)
{
    const QByteArray big(10 * 1024 * 1024, 'x');
    const PreviewContent content = PreviewContent::decode(live(QStringLiteral("big.txt"), big), QSize(512, 512),
                                                          TypeRegistry::shared());
    ASSERT_TRUE(content.text);
    EXPECT_EQ(content.text->size(), PreviewContent::textLimit);

    const PreviewContent utf = PreviewContent::decode(live(QStringLiteral("bad.txt"), "ok \xff end"), QSize(512, 512),
                                                      TypeRegistry::shared());
    ASSERT_TRUE(utf.text);
    EXPECT_EQ(*utf.text, QStringLiteral("ok \uFFFD end"));

    const PreviewContent nul = PreviewContent::decode(live(QStringLiteral("nul.txt"), QByteArray("a\0b", 3)), QSize(512, 512),
                                                      TypeRegistry::shared());
    EXPECT_FALSE(nul.text);
    EXPECT_TRUE(nul.image.isNull());
}

TEST_F(PreviewContentTest, PhotosStoredThumbnailsAndFoldersAreShownAtTheAskedSize)
{
    ASSERT_TRUE(picture(1200, 800).save(m_dir.filePath(QStringLiteral("photo.jpg")), "JPEG"));
    const PreviewContent photo = PreviewContent::decode(liveFile(QStringLiteral("photo.jpg")), QSize(300, 300),
                                                         TypeRegistry::shared());
    ASSERT_FALSE(photo.image.isNull());
    EXPECT_EQ(qMax(photo.image.width(), photo.image.height()), 300);
    EXPECT_TRUE(photo.reduced);
    // A wide room: the height bounds it.
    const PreviewContent low = PreviewContent::decode(liveFile(QStringLiteral("photo.jpg")), QSize(400, 100),
                                                       TypeRegistry::shared());
    EXPECT_EQ(low.image.height(), 100);
    EXPECT_NEAR(low.image.width(), 150, 1);

    QuickLook::Preview stored;
    stored.stored = HeicCodec::encode(picture(256, 170));
    ASSERT_TRUE(stored.stored);
    const PreviewContent thumb = PreviewContent::decode(stored, QSize(300, 300), TypeRegistry::shared());
    EXPECT_EQ(thumb.image.width(), 256);
    EXPECT_FALSE(thumb.reduced);

    QuickLook::Preview folder;
    folder.folder = true;
    EXPECT_TRUE(PreviewContent::decode(folder, QSize(300, 300), TypeRegistry::shared()).folder);
}

TEST_F(PreviewContentTest, ThePanelDecodesOneAtATimeAndOnlyTheNewestWaiting)
{
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(picture(2000, 1500).save(m_dir.filePath(QStringLiteral("p%1.jpg").arg(i)), "JPEG"));
    TaskBoard tasks;
    PreviewPanel panel(nullptr, &tasks);
    panel.show();
    for (int i = 0; i < 5; ++i)
        panel.showPreview(liveFile(QStringLiteral("p%1.jpg").arg(i)));
    EXPECT_EQ(panel.titleLabel()->text(), QStringLiteral("p4.jpg"));
    ASSERT_TRUE(waitUntil([&] { return !panel.isDecoding(); }));
    // Shown once: the first decode, overtaken meanwhile, is dropped; those between never started.
    EXPECT_EQ(panel.decodesDone(), 1);
    EXPECT_FALSE(panel.pictureLabel()->pixmap().isNull());

    panel.showPreview(live(QStringLiteral("notes.txt"), "hello"));
    ASSERT_TRUE(waitUntil([&] { return !panel.isDecoding(); }));
    EXPECT_TRUE(panel.textView()->isVisible());
    EXPECT_EQ(panel.textView()->toPlainText(), QStringLiteral("hello"));
    EXPECT_TRUE(panel.textView()->isReadOnly());
}

// What the panel shows fills the room it has for pictures: as large as fits, to within a pixel.
::testing::AssertionResult fillsPictureArea(const PreviewPanel& panel)
{
    const QSize shown = panel.pictureLabel()->pixmap().size();
    const QSize area = panel.pictureArea();
    const bool inside = shown.width() <= area.width() && shown.height() <= area.height();
    const bool reaches = std::abs(shown.width() - area.width()) <= 1 || std::abs(shown.height() - area.height()) <= 1;
    if (inside && reaches)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "picture " << shown.width() << " x " << shown.height() << " in "
                                         << area.width() << " x " << area.height() << " device pixels";
}

TEST_F(PreviewContentTest, TheFirstPreviewFillsThePictureAreaAndAGrownPanelDecodesAgain)
{
    ASSERT_TRUE(picture(3000, 2000).save(m_dir.filePath(QStringLiteral("photo.jpg")), "JPEG"));
    QWidget window;
    QuickLook quickLook(nullptr, &window);
    const QuickLook::Item item{std::nullopt, QStringLiteral("photo.jpg"),
                               QuickLook::Archived{"uuid", "photo.jpg", m_dir.path().toStdString(), false,
                                                   TypeRegistry::shared().identifierForFileName("photo.jpg")}};
    quickLook.toggle(item);
    PreviewPanel& panel = *quickLook.panel();
    ASSERT_TRUE(panel.isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    EXPECT_TRUE(fillsPictureArea(panel));
    // Right the first time: once the room on screen was checked, nothing is decoded again.
    ASSERT_TRUE(waitUntil([&] { return panel.roomChecks() >= 1 && !panel.roomCheckPending(); }));
    EXPECT_EQ(panel.decodesDone(), 1);

    panel.resize(panel.width() + 120, panel.height() + 60);
    ASSERT_TRUE(waitUntil([&] { return panel.decodesDone() == 2; }));
    EXPECT_TRUE(fillsPictureArea(panel));
    // Smaller again: the picture shrinks with it, without a decode.
    const int checks = panel.roomChecks();
    panel.resize(panel.width() - 300, panel.height() - 200);
    ASSERT_TRUE(waitUntil([&] { return panel.roomChecks() > checks && !panel.roomCheckPending(); }));
    EXPECT_EQ(panel.decodesDone(), 2);
    EXPECT_TRUE(fillsPictureArea(panel));

    if (atTwiceThePixels()) {
        EXPECT_EQ(panel.devicePixelRatioF(), 2.0);
    } else {
        EXPECT_TRUE(passesAtTwiceThePixels(
            QStringLiteral("PreviewContentTest.TheFirstPreviewFillsThePictureAreaAndAGrownPanelDecodesAgain")));
    }
}

TEST(PreviewPanelPlace, StaysInsideTheScreen)
{
    const QMargins frame(1, 24, 1, 1);
    const QRect screen(0, 0, 1600, 1000);
    struct Case {
        const char* what;
        QRect client;
        QRect placed;
    };
    const Case cases[] = {
        {"inside already", QRect(100, 100, 640, 520), QRect(100, 100, 640, 520)},
        {"below the bottom", QRect(480, 700, 640, 520), QRect(480, 1000 - 1 - 520, 640, 520)},
        {"above the top", QRect(480, -50, 640, 520), QRect(480, 24, 640, 520)},
        {"off the right", QRect(1200, 100, 640, 520), QRect(1600 - 1 - 640, 100, 640, 520)},
        {"off the left", QRect(-300, 100, 640, 520), QRect(1, 100, 640, 520)},
        {"taller than the screen", QRect(0, 0, 640, 1200), QRect(1, 24, 640, 1000 - 25)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PreviewPanel::placeWithin(c.client, frame, screen), c.placed);
    }
}

TEST(PreviewPanelPlace, OpensInsideTheScreenOfItsWindow)
{
    QWidget window;
    const QRect available = window.screen()->availableGeometry();
    window.setGeometry(available.left() + 40, available.bottom() - 200, 400, 150);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QuickLook quickLook(nullptr, &window);
    quickLook.toggle(QuickLook::Item{QUrl::fromLocalFile(QDir::tempPath()), QStringLiteral("Disk")});
    PreviewPanel& panel = *quickLook.panel();
    ASSERT_TRUE(panel.isVisible());
    EXPECT_TRUE(available.contains(panel.frameGeometry())) << panel.frameGeometry().y() << " + "
                                                           << panel.frameGeometry().height();
}

} // namespace
