#include "ui/browser/PreviewPanel.h"

#include "core/TaskBoard.h"
#include "platform/TypeRegistry.h"
#include "support/CoreFakes.h"
#include "thumbnails/HeicCodec.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>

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
    const PreviewContent content = PreviewContent::decode(live(QStringLiteral("big.txt"), big), 512,
                                                          TypeRegistry::shared());
    ASSERT_TRUE(content.text);
    EXPECT_EQ(content.text->size(), PreviewContent::textLimit);

    const PreviewContent utf = PreviewContent::decode(live(QStringLiteral("bad.txt"), "ok \xff end"), 512,
                                                      TypeRegistry::shared());
    ASSERT_TRUE(utf.text);
    EXPECT_EQ(*utf.text, QStringLiteral("ok \uFFFD end"));

    const PreviewContent nul = PreviewContent::decode(live(QStringLiteral("nul.txt"), QByteArray("a\0b", 3)), 512,
                                                      TypeRegistry::shared());
    EXPECT_FALSE(nul.text);
    EXPECT_TRUE(nul.image.isNull());
}

TEST_F(PreviewContentTest, PhotosStoredThumbnailsAndFoldersAreShownAtTheAskedSize)
{
    ASSERT_TRUE(picture(1200, 800).save(m_dir.filePath(QStringLiteral("photo.jpg")), "JPEG"));
    const PreviewContent photo = PreviewContent::decode(liveFile(QStringLiteral("photo.jpg")), 300,
                                                         TypeRegistry::shared());
    ASSERT_FALSE(photo.image.isNull());
    EXPECT_EQ(qMax(photo.image.width(), photo.image.height()), 300);

    QuickLook::Preview stored;
    stored.stored = HeicCodec::encode(picture(256, 170));
    ASSERT_TRUE(stored.stored);
    const PreviewContent thumb = PreviewContent::decode(stored, 300, TypeRegistry::shared());
    EXPECT_EQ(thumb.image.width(), 256);

    QuickLook::Preview folder;
    folder.folder = true;
    EXPECT_TRUE(PreviewContent::decode(folder, 300, TypeRegistry::shared()).folder);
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

} // namespace
