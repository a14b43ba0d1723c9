/*
 * Lays out a folder's entries as tiles and checks the geometry, the clicks, the focus, the
 * scrolling and the asking for pictures. The geometry is tested by itself with plain numbers; the
 * other tests open a folder in a DriveBrowser and show a GalleryView on top of it. Painting is
 * what asks for pictures, so the tests repaint the viewport, count the requests and then wait for
 * the answers. A rise of the state's thumbnail version lets tiles that have no picture ask again.
 */
#include "BrowserFixture.h"

#include "catalog/IsolatedName.h"
#include "catalog/SizeFormat.h"
#include "platform/Settings.h"
#include "support/FailureBound.h"
#include "thumbnails/HeicCodec.h"
#include "thumbnails/ThumbnailLibrary.h"
#include "thumbnails/ThumbnailStore.h"
#include "ui/browser/GalleryGeometry.h"
#include "ui/browser/GalleryPreview.h"
#include "ui/browser/GalleryView.h"

#include <QScrollBar>
#include <QTest>
#include <QTextDocument>

namespace {

class GalleryViewTest : public BrowserFixture {
protected:
    // The browser open at `folder` (DCIM when none), and its gallery on screen at `size`.
    void openGallery(bool connected, std::optional<int64_t> folder = std::nullopt, QSize size = QSize(800, 500))
    {
        // A test that needs settings or extra rows builds the card first; its rows are then kept
        // and `connected` has no effect here.
        if (!driveId)
            build(connected);
        browser_ = browser();
        browser_->appearLoad();
        // Each load is waited out before the next step: the folder's entry is looked up in the
        // browser, and the gallery is then made on the listing of the open folder.
        ASSERT_TRUE(settled(*browser_));
        browser_->open(*browser_->entry(folder.value_or(dcim)));
        ASSERT_TRUE(settled(*browser_));
        gallery = std::make_unique<GalleryView>(*m_state, *browser_);
        gallery->resize(size);
        gallery->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(gallery.get(), failureBoundMs));
    }

    // In viewport coordinates, where the mouse events are sent. The entry must have a tile in the
    // open folder, as the optional is dereferenced unchecked.
    QPoint centreOf(int64_t id) { return gallery->tileRect(id)->center().toPoint(); }

    // A folder "Many" of `count` files f0.jpg, f1.jpg, …
    int64_t many(int count)
    {
        // Building here sets driveId, so an openGallery() that follows keeps this card.
        build(true);
        const int64_t folder = rows->folder(driveId, root, "Many");
        for (int i = 0; i < count; ++i)
            files.push_back(rows->file(driveId, folder, std::string("f").append(std::to_string(i)).append(".jpg")));
        return folder;
    }

    // The gallery of a folder "Many" of `count` files whose first has a stored picture, shown
    // with that picture.
    void openManyWithFirstPicture(int count)
    {
        const int64_t folder = many(count);
        // Stored before the gallery first paints: a tile asks once per thumbnail version, so a
        // picture stored later would stay unseen until the version rises.
        storeImage("Many/f0.jpg");
        openGallery(true, folder);
        gallery->viewport()->repaint();
        ASSERT_TRUE(waitUntil([&] { return gallery->hasPicture(files[0]); }));
    }

    // The files whose tiles meet the viewport.
    std::vector<int64_t> onScreen()
    {
        std::vector<int64_t> shown;
        for (const int64_t id : files) {
            // A tile cut by the viewport's edge counts too, since it is painted and asks for its
            // picture.
            if (gallery->tileRect(id)->intersects(QRectF(gallery->viewport()->rect())))
                shown.push_back(id);
        }
        return shown;
    }

    // Declared before the gallery that is made on it: members are destroyed in reverse order, so
    // the gallery goes first.
    std::unique_ptr<DriveBrowser> browser_;
    std::unique_ptr<GalleryView> gallery;
    // In the order of creation, so files[i] is "f<i>.jpg".
    std::vector<int64_t> files;
};

TEST(GalleryGeometry, ColumnsFitTheWidthWithinTheirBoundsAndTheGridIsCentred)
{
    struct Case {
        const char* name;
        ThumbSize size;
        double scale;
        qreal width;
        int columns;
        qreal columnWidth;
    };
    // The others follow the same sum. Medium: side 150, 1078 / 164 gives 6 columns of 994 / 6,
    // about 165.7. Small: side 110 × 0.75 = 82.5, 978 / 96.5 gives 10 columns of 83.8. For large,
    // sharing out the width would give 475 a column, which the bound of side + 40 cuts to 360.
    const Case cases[] = {
        // l at 1.6: side 320; (1000 − 36 + 14) / 334 gives 2 columns, each at its widest.
        {"large", ThumbSize::l, 1.6, 1000, 2, 360},
        {"medium", ThumbSize::m, 1.0, 1100, 6, (1100 - 36 - 5 * 14) / 6.0},
        {"small", ThumbSize::s, 0.75, 1000, 10, (1000 - 36 - 9 * 14) / 10.0},
        // Narrower than one tile: one column, never narrower than the side.
        {"narrow", ThumbSize::m, 1.0, 100, 1, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qreal side = GalleryGeometry::baseSide(c.size) * c.scale;
        const GalleryGeometry grid(c.width, side, 30, 25);
        EXPECT_EQ(grid.columns, c.columns);
        EXPECT_NEAR(grid.columnWidth, c.columnWidth, 1e-9);
        EXPECT_GE(grid.columnWidth, side);
        EXPECT_LE(grid.columnWidth, side + 40);
        // The tile keeps its width however far the column is stretched: 332 for a side of 320.
        EXPECT_EQ(grid.tileWidth(), side + 12);
        // Centred: as much room on the right of the last column as on the left of the first.
        const QRectF first = grid.tile(0);
        // The 25 tiles exceed the largest column count, 10, so the first row is full and this
        // index lies in it.
        const QRectF last = grid.tile(std::size_t(c.columns - 1));
        // The narrow case is left out: 100 is less than 150 + 36, so its one column overruns the
        // width and cannot be centred.
        if (c.width >= side + 36) {
            EXPECT_NEAR(first.left() - (first.width() - grid.tileWidth()), c.width - last.right(), 1.0);
        }
        EXPECT_EQ(grid.indexAt(first.center()), std::optional<std::size_t>(0));
    }
    EXPECT_EQ(GalleryGeometry::baseSide(ThumbSize::l) * 1.6, 320);
    // With no tiles there is no row to paint and no index to hit, even at a point where a first
    // tile would lie.
    const GalleryGeometry empty(800, 150, 30, 0);
    EXPECT_EQ(empty.rows(), 0u);
    EXPECT_EQ(empty.rowsBetween(0, 800), (std::pair<std::size_t, std::size_t>(0, 0)));
    EXPECT_EQ(empty.indexAt(QPointF(40, 40)), std::nullopt);
}

TEST_F(GalleryViewTest, TheSideComesFromTheSizeSettingAndTheZoomAtEachLayout)
{
    build(false);
    m_settings->setValue(QStringLiteral("thumbsSize"), QStringLiteral("l"));
    m_settings->setValue(DriveBrowser::scaleKey, 1.6);
    openGallery(false, std::nullopt, QSize(1000, 600));
    GalleryGeometry grid = gallery->geometry();
    EXPECT_EQ(grid.side, 320);
    EXPECT_EQ(grid.tileWidth(), 332);
    EXPECT_EQ(gallery->tileRect(a)->width(), 332);
    // Changed under the open gallery: the side goes from 200 × 1.6 = 320 to 110 × 1.0 with no call
    // from the test to lay it out again.
    m_settings->setValue(QStringLiteral("thumbsSize"), QStringLiteral("s"));
    m_settings->setValue(DriveBrowser::scaleKey, 1.0);
    EXPECT_EQ(gallery->geometry().side, 110);
}

TEST_F(GalleryViewTest, AnEmptyFolderShowsAnEmptyScrollArea)
{
    build(false);
    const int64_t empty = rows->folder(driveId, root, "Empty");
    openGallery(false, empty);
    EXPECT_EQ(gallery->geometry().count, 0u);
    EXPECT_EQ(gallery->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(gallery->requestsMade(), 0);
}

TEST_F(GalleryViewTest, ADoubleClickEntersAFolderOrSelectsAFileAndPreviewsIt)
{
    openGallery(false);
    // Selecting b first makes the double click's change of the selection to a visible.
    QTest::mouseClick(gallery->viewport(), Qt::LeftButton, {}, centreOf(b));
    EXPECT_EQ(browser_->selection(), std::vector<int64_t>{b});

    QTest::mouseDClick(gallery->viewport(), Qt::LeftButton, {}, centreOf(a));
    EXPECT_EQ(browser_->selection(), std::vector<int64_t>{a});
    ASSERT_EQ(gallery->previewed(), std::optional<int64_t>(a));
    GalleryPreview* preview = gallery->preview();
    ASSERT_TRUE(preview);
    EXPECT_TRUE(preview->isVisible());
    // The card is offline and no thumbnail was stored, so the preview opens with the entry's
    // details alone.
    EXPECT_FALSE(preview->hasPicture());
    EXPECT_EQ(preview->entry().id, a);
    QWidget* popup = gallery->previewPopup();
    ASSERT_TRUE(popup->isWindow());
    // Qt closes a popup on a press outside it; the click at (-20, -20) below relies on that.
    EXPECT_EQ(popup->windowType(), Qt::Popup);
    // Two separators, so three parts in one line.
    EXPECT_EQ(GalleryPreview::detailsText(preview->entry()).count(QStringLiteral(" · ")), 2);

    // A click outside the popup closes it.
    QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(-20, -20));
    EXPECT_TRUE(waitUntil([&] { return !gallery->previewed(); }));

    QTest::mouseDClick(gallery->viewport(), Qt::LeftButton, {}, centreOf(canon));
    ASSERT_TRUE(settled(*browser_));
    EXPECT_EQ(ids(browser_->path()), (std::vector<int64_t>{root, dcim, canon}));
    EXPECT_FALSE(gallery->previewed());
}

TEST_F(GalleryViewTest, ReturnChangesNothingAndAClickAnywhereInItTakesTheFocus)
{
    openGallery(false);
    browser_->setSelection({canon});
    // The key goes to the gallery and to its viewport in turn, so neither may open the selected
    // folder.
    QTest::keyClick(gallery.get(), Qt::Key_Return);
    QTest::keyClick(gallery->viewport(), Qt::Key_Return);
    ASSERT_TRUE(settled(*browser_));
    EXPECT_EQ(ids(browser_->path()), (std::vector<int64_t>{root, dcim}));
    EXPECT_EQ(browser_->selection(), std::vector<int64_t>{canon});
    gallery->clearFocus();
    // Without this, the focus check after the click could pass on a focus that was there all
    // along.
    ASSERT_EQ(gallery->focusWidget(), nullptr);
    // Below the last row: no tile, still the gallery.
    QTest::mouseClick(gallery->viewport(), Qt::LeftButton, {}, gallery->viewport()->rect().bottomRight() - QPoint(4, 4));
    // The focus goes to the gallery itself, not to its viewport, and a click on empty space keeps
    // the selection.
    EXPECT_EQ(gallery->focusWidget(), gallery.get());
    EXPECT_EQ(browser_->selection(), std::vector<int64_t>{canon});
}

TEST_F(GalleryViewTest, ASelectionChangeScrollsItsTileIntoView)
{
    const int64_t folder = many(80);
    openGallery(false, folder, QSize(700, 300));
    EXPECT_EQ(gallery->verticalScrollBar()->value(), 0);
    browser_->setSelection({files.back()});
    // The scroll may come later than the selection, so this waits for any overlap; the checks
    // below then demand the whole tile.
    ASSERT_TRUE(waitUntil([&] { return !gallery->tileRect(files.back())->intersected(QRectF(gallery->viewport()->rect())).isEmpty(); }));
    const QRectF tile = *gallery->tileRect(files.back());
    EXPECT_GE(tile.top(), 0);
    EXPECT_LE(tile.bottom(), gallery->viewport()->height());
    // Least movement: the tile ends at the bottom edge, not at the top.
    EXPECT_GT(tile.top(), gallery->viewport()->height() - tile.height() - GalleryGeometry::padding);
}

TEST_F(GalleryViewTest, NamesStayLiteralInTileAndTooltip)
{
    build(false);
    const int64_t markup = rows->file(driveId, dcim, "<b>x</b>.jpg");
    openGallery(false);
    const Entry entry = *browser_->entry(markup);
    const QString tip = GalleryView::tooltipText(entry);
    // Qt decides by this same test whether a tooltip is drawn as rich text, so the tip must be
    // HTML with the name escaped in it.
    EXPECT_TRUE(Qt::mightBeRichText(tip));
    QTextDocument shown;
    // Parsed as the tooltip parses it: escaped tags come back as the characters of the name, while
    // unescaped ones would be missing from the plain text.
    shown.setHtml(tip);
    const QString name = isolatedName(std::string("<b>x</b>.jpg"));
    EXPECT_EQ(shown.toPlainText(), name + QStringLiteral(" · ") + SizeFormat::byteCount(entry.size));
    // The tile's lines are plain text, so here the name must come back with no escaping at all.
    EXPECT_EQ(GalleryView::nameLines(isolatedName(entry.name), 200), QStringList{name});
    // A long name keeps two lines, cut in the middle so that its end stays.
    const QStringList lines =
        GalleryView::nameLines(QStringLiteral("A very long name of a holiday clip exported twice for the family.mp4"), 120);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral(".mp4")));
    EXPECT_TRUE(lines.last().contains(QStringLiteral("…")));
}

TEST_F(GalleryViewTest, OnlyTilesOnScreenAskForPictures)
{
    const int64_t folder = many(120);
    storeImage("Many/f0.jpg");
    storeImage("Many/f1.jpg");
    openGallery(true, folder, QSize(700, 300));
    gallery->viewport()->repaint();
    const std::vector<int64_t> shown = onScreen();
    // f0, f1 and f2 must all be on screen for the checks on their pictures below to mean
    // something.
    EXPECT_GT(shown.size(), 2u);
    EXPECT_LT(shown.size(), files.size() / 2);
    // One request for each tile on screen, whether or not a picture is stored for it.
    EXPECT_EQ(gallery->requestsMade(), int(shown.size()));
    ASSERT_TRUE(waitUntil([&] { return gallery->hasPicture(files[0]) && gallery->hasPicture(files[1]); }));
    // f2 was asked for as well, but nothing is stored under its name.
    EXPECT_FALSE(gallery->hasPicture(files[2]));
    // Asked once per version: painting again asks for nothing.
    gallery->viewport()->repaint();
    EXPECT_EQ(gallery->requestsMade(), int(shown.size()));
}

TEST_F(GalleryViewTest, AZoomEndsWithThePicturesFittedAsAGalleryOpenedAtThatZoom)
{
    openManyWithFirstPicture(3);
    gallery->viewport()->repaint();

    // The zoom's frames draw the former fit; once the zoom rests the pictures are fitted anew.
    m_settings->setValue(DriveBrowser::scaleKey, 1.4);
    // True as soon as the setting changes, with no turn of the event loop in between.
    EXPECT_TRUE(gallery->drawsFormerFits());
    // Grabbing paints the viewport, so a frame is really drawn while the former fits are in use.
    EXPECT_FALSE(gallery->viewport()->grab().isNull());
    ASSERT_TRUE(waitUntil([&] { return !gallery->drawsFormerFits(); }));
    const QImage rested = gallery->viewport()->grab().toImage();

    // Takes the zoom of 1.4 from the settings at its first layout, so it never had a former fit to
    // draw.
    GalleryView opened(*m_state, *browser_);
    // The same size gives the same columns and tiles; only then can the two grabs be compared
    // pixel by pixel.
    opened.resize(gallery->size());
    opened.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&opened, failureBoundMs));
    opened.viewport()->repaint();
    ASSERT_TRUE(waitUntil([&] { return opened.hasPicture(files[0]); }));
    EXPECT_FALSE(opened.drawsFormerFits());
    EXPECT_EQ(opened.viewport()->grab().toImage(), rested);
}

TEST_F(GalleryViewTest, NewThumbnailsFillOnlyTheTilesWithoutPicture)
{
    openManyWithFirstPicture(4);
    // Qt gives each new image content its own key, so an equal key later shows that the first
    // picture was neither read nor fitted again.
    const qint64 kept = gallery->picture(files[0]).cacheKey();
    const int before = gallery->requestsMade();

    // A job stores another picture and reports it.
    storeImage("Many/f2.jpg");
    const int64_t version = m_state->thumbsVersion();
    m_thumbs.progress = ThumbnailJobProgress{1, 2, 1, 0};
    m_thumbs.hold = true;
    m_state->startThumbnails(driveId);
    // The rise of the version is the gallery's cue; waiting for the picture alone would not show
    // that the job's report caused it.
    ASSERT_TRUE(waitUntil([&] { return m_state->thumbsVersion() > version; }));
    ASSERT_TRUE(waitUntil([&] { return gallery->hasPicture(files[2]); }));
    EXPECT_EQ(gallery->picture(files[0]).cacheKey(), kept);
    // Only the three tiles without picture asked again.
    EXPECT_EQ(gallery->requestsMade(), before + 3);
    m_thumbs.released = true;
}

TEST_F(GalleryViewTest, AnAnswerAskedBeforeTheThumbnailsChangedIsDropped)
{
    openGallery(true);
    storeImage("DCIM/a.jpg");
    settle();
    std::vector<int> madeAtArrival;
    QObject::connect(gallery.get(), &GalleryView::pictureArrived, gallery.get(),
                     [&] { madeAtArrival.push_back(gallery->requestsMade()); });
    int asked = 0;
    // The store of the same drive in the state's own library, so that holding its lock holds up
    // the gallery's reads.
    const std::shared_ptr<ThumbnailStore> store = m_state->thumbnailLibrary().store("uuid-Card 1", false);
    ASSERT_TRUE(store);
    {
        // The read waits as behind a job's batch; meanwhile the job reports new thumbnails.
        const ThumbnailStore::Guard held = store->lock();
        gallery->viewport()->repaint();
        // The number of requests made before the version rises, all of them still waiting for the
        // lock.
        asked = gallery->requestsMade();
        ASSERT_GE(asked, 1);
        const int64_t before = m_state->thumbsVersion();
        m_thumbs.progress = ThumbnailJobProgress{1, 2, 1, 0};
        m_thumbs.hold = true;
        m_state->startThumbnails(driveId);
        ASSERT_TRUE(waitUntil([&] { return m_state->thumbsVersion() > before; }));
        // The second round is asked under the new version while the first is still held, so both
        // are under way when the guard goes.
        gallery->viewport()->repaint();
    }
    ASSERT_TRUE(waitUntil([&] { return gallery->hasPicture(a); }));
    settle();
    // A count no higher than `asked` would mean that a picture arrived before the second round was
    // made, and so came from the first.
    for (const int made : madeAtArrival)
        EXPECT_GT(made, asked);
    m_thumbs.released = true;
}

} // namespace
