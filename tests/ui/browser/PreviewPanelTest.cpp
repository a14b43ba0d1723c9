/*
 * Decodes text, photos, stored thumbnails and folders for the preview, and checks how the panel
 * shows them. The first tests call PreviewContent::decode directly with an open file; the later
 * ones go through the panel or through QuickLook, which makes the panel and places it. Decoding
 * runs apart from the caller, so those tests wait until the panel is idle and then compare counts
 * of decodes and room checks. The last tests are about the panel's place on the screen and its
 * width under a long title.
 */
#include "ui/browser/PreviewPanel.h"
#include "ui/browser/QuickLook.h"
#include "ui/kit/ShortenedLabel.h"

#include "core/TaskBoard.h"
#include "platform/TypeRegistry.h"
#include "support/CoreFakes.h"
#include "support/FailureBound.h"
#include "support/TwiceThePixels.h"
#include "thumbnails/HeicCodec.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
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
        // EXPECT, not ASSERT: a fatal assertion returns without a value, which a function with a
        // result cannot do.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closed before the file is opened again, so that QFile's buffered bytes are written out.
        file.close();
        return liveFile(name);
    }
    QuickLook::Preview liveFile(const QString& name)
    {
        QuickLook::Preview p;
        p.title = name;
        // The preview carries an open descriptor, not a path. It is shared by copies of the
        // preview and closed with the last of them; O_CLOEXEC keeps it out of programs the process
        // starts.
        p.liveFile = std::make_shared<FileDescriptor>(::open(QFile::encodeName(m_dir.filePath(name)).constData(),
                                                             O_RDONLY | O_CLOEXEC));
        // Taken from the name alone; the bytes play no part in it.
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
    // Plain ASCII, so one byte is one character and the text's length can be compared with the
    // bound directly.
    const QByteArray big(10 * 1024 * 1024, 'x');
    const PreviewContent content = PreviewContent::decode(live(QStringLiteral("big.txt"), big), QSize(512, 512),
                                                          TypeRegistry::shared());
    ASSERT_TRUE(content.text);
    EXPECT_EQ(content.text->size(), PreviewContent::textLimit);

    // The escape ends at the space, so exactly one byte is not UTF-8. It becomes one U+FFFD and
    // the rest stays text.
    const PreviewContent utf = PreviewContent::decode(live(QStringLiteral("bad.txt"), "ok \xff end"), QSize(512, 512),
                                                      TypeRegistry::shared());
    ASSERT_TRUE(utf.text);
    EXPECT_EQ(*utf.text, QStringLiteral("ok \uFFFD end"));

    // The length is given because a QByteArray made from the bare literal would end at the NUL and
    // hold only "a".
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
    // 1200 x 800 in 300 x 300: the width bounds it, giving 300 x 200.
    EXPECT_EQ(qMax(photo.image.width(), photo.image.height()), 300);
    EXPECT_TRUE(photo.reduced);
    // A wide room: the height bounds it.
    const PreviewContent low = PreviewContent::decode(liveFile(QStringLiteral("photo.jpg")), QSize(400, 100),
                                                       TypeRegistry::shared());
    // 800 pixels of height shrink to 100, so the width becomes 1200 / 8 = 150, give or take
    // rounding.
    EXPECT_EQ(low.image.height(), 100);
    EXPECT_NEAR(low.image.width(), 150, 1);

    QuickLook::Preview stored;
    stored.stored = HeicCodec::encode(picture(256, 170));
    ASSERT_TRUE(stored.stored);
    const PreviewContent thumb = PreviewContent::decode(stored, QSize(300, 300), TypeRegistry::shared());
    // Smaller than the room, so it keeps its 256 pixels: a picture is not enlarged here and does
    // not count as reduced.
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
    // Declared before the panel that decodes on it, so it outlives the panel.
    TaskBoard tasks;
    PreviewPanel panel(nullptr, &tasks);
    panel.show();
    // The loop never returns to the event loop, so the five requests pile up on the panel: p0 may
    // start, p1 to p3 are each replaced while waiting, and p4 is left.
    for (int i = 0; i < 5; ++i)
        panel.showPreview(liveFile(QStringLiteral("p%1.jpg").arg(i)));
    // The title changes at once, ahead of the picture.
    EXPECT_EQ(panel.titleLabel()->text(), QStringLiteral("p4.jpg"));
    ASSERT_TRUE(waitUntil([&] { return !panel.isDecoding(); }));
    // Shown once: the first decode, overtaken meanwhile, is dropped; those between never started.
    EXPECT_EQ(panel.decodesDone(), 1);
    EXPECT_FALSE(panel.pictureLabel()->pixmap().isNull());

    // Text after a picture: the panel has to switch from the label to the text view.
    panel.showPreview(live(QStringLiteral("notes.txt"), "hello"));
    ASSERT_TRUE(waitUntil([&] { return !panel.isDecoding(); }));
    EXPECT_TRUE(panel.textView()->isVisible());
    EXPECT_EQ(panel.textView()->toPlainText(), QStringLiteral("hello"));
    EXPECT_TRUE(panel.textView()->isReadOnly());
}

// What the panel shows fills the room it has for pictures: as large as fits, to within a pixel.
::testing::AssertionResult fillsPictureArea(const PreviewPanel& panel)
{
    // Both sizes are in device pixels, so the comparison holds at any pixel ratio.
    const QSize shown = panel.pictureLabel()->pixmap().size();
    const QSize area = panel.pictureArea();
    const bool inside = shown.width() <= area.width() && shown.height() <= area.height();
    // One side reaching its edge is enough, as the proportions are kept: a 3:2 picture in 600 x
    // 500 is 600 x 400 and leaves room below.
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
    // No state is passed, so the item below names the folder that holds the file itself.
    QuickLook quickLook(nullptr, &window);
    const QuickLook::Item item{std::nullopt, QStringLiteral("photo.jpg"),
                               QuickLook::Archived{"uuid", "photo.jpg", m_dir.path().toStdString(), false,
                                                   TypeRegistry::shared().identifierForFileName("photo.jpg")}};
    quickLook.toggle(item);
    PreviewPanel& panel = *quickLook.panel();
    ASSERT_TRUE(panel.isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel, failureBoundMs));
    EXPECT_TRUE(fillsPictureArea(panel));
    // Right the first time: once the room on screen was checked, nothing is decoded again.
    ASSERT_TRUE(waitUntil([&] { return panel.roomChecks() >= 1 && !panel.roomCheckPending(); }));
    EXPECT_EQ(panel.decodesDone(), 1);

    // Both sides grow, so the fitted picture must become larger than the one decoded, which only a
    // new decode can fill sharply.
    panel.resize(panel.width() + 120, panel.height() + 60);
    ASSERT_TRUE(waitUntil([&] { return panel.decodesDone() == 2; }));
    EXPECT_TRUE(fillsPictureArea(panel));
    // Smaller again: the picture shrinks with it, without a decode.
    const int checks = panel.roomChecks();
    panel.resize(panel.width() - 300, panel.height() - 200);
    ASSERT_TRUE(waitUntil([&] { return panel.roomChecks() > checks && !panel.roomCheckPending(); }));
    EXPECT_EQ(panel.decodesDone(), 2);
    EXPECT_TRUE(fillsPictureArea(panel));

    // The run at a pixel ratio of 2 takes this branch, which keeps it from starting yet another
    // run. The name passed below must be changed together with the test's own.
    if (atTwiceThePixels()) {
        EXPECT_EQ(panel.devicePixelRatioF(), 2.0);
    } else {
        EXPECT_TRUE(passesAtTwiceThePixels(
            QStringLiteral("PreviewContentTest.TheFirstPreviewFillsThePictureAreaAndAGrownPanelDecodesAgain")));
    }
}

TEST(PreviewPanelPlace, OpensInsideTheScreenOfItsWindow)
{
    QWidget window;
    const QRect available = window.screen()->availableGeometry();
    // Close to the bottom left corner, where a panel placed by its window alone could reach past
    // the screen.
    window.setGeometry(available.left() + 40, available.bottom() - 200, 400, 150);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, failureBoundMs));
    QuickLook quickLook(nullptr, &window);
    quickLook.toggle(QuickLook::Item{QUrl::fromLocalFile(QDir::tempPath()), QStringLiteral("Disk")});
    PreviewPanel& panel = *quickLook.panel();
    ASSERT_TRUE(panel.isVisible());
    // The frame geometry includes the window's frame, so a title bar outside the screen would fail
    // too.
    EXPECT_TRUE(available.contains(panel.frameGeometry())) << panel.frameGeometry().y() << " + "
                                                           << panel.frameGeometry().height();
}

// A 250-byte name, as a file system allows.
QString longName()
{
    // 11 × 21 bytes and the 19 of the ending make 250. All are ASCII, so the bytes are also the
    // characters.
    const QString name = QStringLiteral("Holiday on the coast ").repeated(11) + QStringLiteral("IMG_20240101_01.jpg");
    EXPECT_EQ(name.toUtf8().size(), 250);
    return name;
}

TEST(PreviewPanelPlace, ALongTitleIsShortenedInItsMiddleAndNeverWidensThePanel)
{
    QWidget window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, failureBoundMs));
    // Three folders, so that each update shows a different item.
    QTemporaryDir first;
    QTemporaryDir second;
    QTemporaryDir third;
    QuickLook quickLook(nullptr, &window);
    quickLook.toggle(QuickLook::Item{QUrl::fromLocalFile(first.path()), QStringLiteral("Disk")});
    PreviewPanel& panel = *quickLook.panel();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel, failureBoundMs));
    // The width under a short title is the measure for the two updates below.
    const int normal = panel.width();
    const QRect available = panel.screen()->availableGeometry();

    const QString name = longName();
    quickLook.update(QuickLook::Item{QUrl::fromLocalFile(second.path()), name});
    // The layout's answer to the new title.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    ShortenedLabel* title = panel.titleLabel();
    EXPECT_EQ(panel.width(), normal);
    // A minimum that grew with the title would force the panel wider at the next layout.
    EXPECT_LE(panel.minimumWidth(), normal);
    EXPECT_TRUE(available.contains(panel.frameGeometry()));
    // The label keeps the full name; only shownText() is cut to the width.
    EXPECT_EQ(title->text(), name);
    const QString shown = title->shownText();
    EXPECT_TRUE(shown.contains(QStringLiteral("…")));
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Holiday on the coast")));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("_01.jpg")));
    EXPECT_LE(title->fontMetrics().horizontalAdvance(shown), title->contentsRect().width());
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(title);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->text(QAccessible::Name), name);
    // Sent straight to the label, which saves waiting for the pointer to rest on it.
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), title->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(title, &help);
    EXPECT_EQ(QToolTip::text(), name);
    // Qt has one tooltip for the whole application, so it is hidden before the test goes on.
    QToolTip::hideText();

    quickLook.update(QuickLook::Item{QUrl::fromLocalFile(third.path()), QStringLiteral("notes.txt")});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(panel.width(), normal);
    // A title that fits is shown whole again, with nothing left of the former cut.
    EXPECT_EQ(title->shownText(), QStringLiteral("notes.txt"));
}

} // namespace
