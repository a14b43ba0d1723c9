/*
 * Checks that the widgets of DriveBrowserView follow the DriveBrowser inside it and the settings.
 * Most tests build a catalog, show the view in a window through showView, act on view->browser(),
 * on a widget or on a setting, and then read what the widgets show. A change of folder has to
 * settle first, while a change of layout or zoom is expected to act at once. The tests also cover
 * what the view shares with its surroundings: the preview, the appearance, the window's factory
 * for browsers and the storage bar.
 */
#include "BrowserFixture.h"

#include "catalog/IsolatedName.h"
#include "platform/Settings.h"
#include "support/FailureBound.h"
#include "ui/browser/DetailTable.h"
#include "ui/browser/DetailTableModel.h"
#include "ui/browser/DriveBrowserView.h"
#include "ui/browser/PathBar.h"
#include "ui/browser/PreviewPanel.h"
#include "ui/browser/QuickLook.h"
#include "core/TaskBoard.h"
#include "ui/insights/DriveStorageBar.h"
#include "ui/insights/StorageLegend.h"
#include "ui/kit/AppearanceMode.h"
#include "ui/kit/ThemeColors.h"
#include "ui/window/DetailViews.h"
#include "ui/window/ScanControls.h"
#include "ui/window/ScanStatusBar.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QTest>
#include <QToolButton>

namespace {

class DriveBrowserViewTest : public BrowserFixture {
protected:
    // Files the browser would open are noted in `shown` instead. The checks are EXPECT rather than
    // ASSERT because ASSERT returns without a value, which a function with a result cannot do;
    // after a failure the caller therefore still gets a view.
    std::unique_ptr<DriveBrowserView> showView(QuickLook* quickLook = nullptr)
    {
        auto view = std::make_unique<DriveBrowserView>(*m_state, drive(), quickLook);
        view->browser().setFileShower([this](const std::string& path) { shown.push_back(path); });
        view->resize(1100, 700);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get(), failureBoundMs));
        EXPECT_TRUE(settled(view->browser()));
        return view;
    }
};

TEST_F(DriveBrowserViewTest, ADriveNeverScannedShowsThePlaceholderForItsConnection)
{
    for (const bool connected : {true, false}) {
        // Each turn gets its own catalog. The drive's row and the list of mounted volumes must be
        // in place before start().
        startOver();
        rows = std::make_unique<CatalogRows>(m_db->file());
        driveId = rows->drive("Card 1");
        if (connected) {
            m_watcher.mountedAtStart.clear();
            m_watcher.mountedAtStart.push_back(volume("uuid-Card 1", "Card 1"));
        } else {
            // The first turn has mounted the card, and a volume left in the list would make this
            // turn a connected one.
            m_watcher.mountedAtStart.clear();
        }
        start();
        auto view = showView();
        EXPECT_TRUE(view->placeholder()->isVisible());
        EXPECT_FALSE(view->taskList()->isVisible());
        EXPECT_TRUE(view->scanControls()->isVisible());
        EXPECT_EQ(view->placeholderDescription()->text(),
                  connected ? QStringLiteral("Scan this drive to build its offline index. Only names, sizes, dates "
                                             "and types are read — nothing on the drive is changed.")
                            : QStringLiteral("Connect this drive, then scan it to build its offline index."));
        // A drive that was never scanned has no root entry, so there is no folder to open.
        EXPECT_TRUE(view->browser().path().empty());
    }
}

TEST(DetailTableWords, CountsTakeTheirForm)
{
    const struct {
        int64_t count;
        const char* expected;
    } cases[] = {{0, "Folder · 0 files"}, {1, "Folder · 1 file"}, {12345, "Folder · 12,345 files"}};
    // Zero takes the plural like larger numbers, one takes the singular, and thousands are
    // grouped: 12345 reads 12,345.
    for (const auto& c : cases) {
        Entry folder;
        folder.isDir = true;
        folder.kindDesc = "Folder";
        folder.itemCount = c.count;
        EXPECT_EQ(DetailTableModel::kindText(folder), QString::fromUtf8(c.expected));
    }
}

TEST_F(DriveBrowserViewTest, TheFrameShowsTheFolderItsCountsAndTheOfflineLine)
{
    build(false);
    auto view = showView();
    ASSERT_TRUE(view->table()->isVisible());
    EXPECT_TRUE(view->offlineLabel()->isVisible());
    EXPECT_EQ(view->countsLabel()->text(), QStringLiteral("2 items · 10 bytes · 0 files in this folder"));
    ASSERT_EQ(view->pathBar()->crumbs().size(), 1u);
    EXPECT_FALSE(view->pathBar()->backButton()->isEnabled());

    // The folder is opened on the browser, not through the bar, so the second crumb and the
    // enabled back button show that the bar follows the browser.
    view->browser().open(*view->browser().entry(dcim));
    ASSERT_TRUE(settled(view->browser()));
    ASSERT_EQ(view->pathBar()->crumbs().size(), 2u);
    EXPECT_TRUE(view->pathBar()->backButton()->isEnabled());
    // Ctrl+[ within the browser goes back, selecting the folder left.
    QTest::keyClick(view->table(), Qt::Key_BracketLeft, Qt::ControlModifier);
    ASSERT_TRUE(settled(view->browser()));
    EXPECT_EQ(ids(view->browser().path()), std::vector<int64_t>{root});
    EXPECT_EQ(view->browser().selection(), std::vector<int64_t>{dcim});
    // The first crumb reopens the root.
    view->pathBar()->crumbs().front()->click();
    ASSERT_TRUE(settled(view->browser()));
    // The crumb differs from going back here: both end at the root, but the crumb leaves nothing
    // selected.
    EXPECT_TRUE(view->browser().selection().empty());
}

TEST_F(DriveBrowserViewTest, AClickedCrumbTakesNoFocus)
{
    build(false);
    auto view = showView();
    view->activateWindow();
    // Qt reports a focus widget only for the active window, so the focus checks mean nothing
    // before this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get(), failureBoundMs));
    view->browser().open(*view->browser().entry(dcim));
    ASSERT_TRUE(settled(view->browser()));
    view->table()->setFocus(Qt::TabFocusReason);
    // The order matters: crumb 1 is the open folder and keeps both crumbs in place, while crumb 0
    // goes to the root. The other way round, at(1) would find a single crumb and throw.
    for (const std::size_t crumb : {std::size_t(1), std::size_t(0)}) {
        SCOPED_TRACE(crumb);
        QToolButton* button = view->pathBar()->crumbs().at(crumb);
        // A real press and release, since click() sends no mouse events and would not put the
        // button's focus policy to the test.
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        ASSERT_TRUE(settled(view->browser()));
        // Neither the crumb nor the strip holding it took the keyboard: no focus frame on either.
        EXPECT_EQ(QApplication::focusWidget(), view->table());
    }
    EXPECT_EQ(ids(view->browser().path()), std::vector<int64_t>{root});
}

TEST_F(DriveBrowserViewTest, CrumbsShowNamesAsTheyAre)
{
    build(false);
    const int64_t markup = rows->folder(driveId, root, "<b>x</b>");
    const int64_t amp = rows->folder(driveId, markup, "Tom & Jerry");
    auto view = showView();
    // The whole path is handed over at once, so neither folder has to be opened from its parent
    // first.
    view->browser().navigate({*m_db->entry(root), *m_db->entry(markup), *m_db->entry(amp)});
    ASSERT_TRUE(settled(view->browser()));
    const std::vector<QToolButton*> crumbs = view->pathBar()->crumbs();
    ASSERT_EQ(crumbs.size(), 3u);
    EXPECT_EQ(crumbs[1]->text(), isolatedName(std::string("<b>x</b>")));
    // A button reads a single "&" as a shortcut mark: it is doubled to show.
    EXPECT_EQ(crumbs[2]->text(), isolatedName(std::string("Tom && Jerry")));
}

TEST_F(DriveBrowserViewTest, CrumbsMadeWhileTheBarIsShownCanBeSeen)
{
    build(false);
    // Hides the fixture's member of the same name for the rest of the test.
    const int64_t dcim = rows->folder(driveId, root, "DCIM");
    auto view = showView();
    ASSERT_TRUE(settled(view->browser()));
    // Qt leaves a child hidden when it is created in a parent already on screen, until it is shown
    // itself. The second crumb is made in just that situation.
    view->browser().navigate({*m_db->entry(root), *m_db->entry(dcim)});
    ASSERT_TRUE(settled(view->browser()));
    // Lets the pending layout run, so that the new buttons have their place before their regions
    // are read.
    QCoreApplication::processEvents();
    const std::vector<QToolButton*> crumbs = view->pathBar()->crumbs();
    ASSERT_EQ(crumbs.size(), 2u);
    for (QToolButton* crumb : crumbs) {
        EXPECT_TRUE(crumb->isVisible()) << crumb->objectName().toStdString();
        // A widget with no area, or one cut off by its parent, still counts as visible; the region
        // tells whether something of it can be seen.
        EXPECT_FALSE(crumb->visibleRegion().isEmpty()) << crumb->objectName().toStdString();
    }
}

TEST_F(DriveBrowserViewTest, TheLayoutAndZoomSettingsAreFollowed)
{
    build(true);
    auto view = showView();
    EXPECT_FALSE(view->offlineLabel()->isVisible());
    EXPECT_TRUE(view->taskList()->parentWidget()->isVisible());
    // The setting alone switches the layout, and the checks follow without a wait, so the view has
    // to react within the call.
    m_state->settings().setValue(DriveBrowser::layoutKey, QStringLiteral("gallery"));
    EXPECT_TRUE(view->gallerySlot()->isVisible());
    EXPECT_FALSE(view->table()->isVisible());
    m_state->settings().setValue(DriveBrowser::layoutKey, QStringLiteral("columns"));
    EXPECT_TRUE(view->columnsSlot()->isVisible());
    EXPECT_FALSE(view->pathBar()->isVisible());
    m_state->settings().setValue(DriveBrowser::layoutKey, QStringLiteral("detail"));
    EXPECT_TRUE(view->table()->isVisible());

    const int widthBefore = view->table()->horizontalHeader()->sectionSize(0);
    m_state->settings().setValue(DriveBrowser::scaleKey, 1.6);
    EXPECT_EQ(view->table()->verticalHeader()->defaultSectionSize(), 38);
    // Zoom changes the height of the rows but leaves the width of the first column as it was.
    EXPECT_EQ(view->table()->horizontalHeader()->sectionSize(0), widthBefore);

    // A zoom made in the gallery or the columns reaches the table when it is shown again.
    for (const char* layout : {"gallery", "columns"}) {
        SCOPED_TRACE(layout);
        m_state->settings().setValue(DriveBrowser::layoutKey, QString::fromLatin1(layout));
        // Written while the table is hidden, so the table has to catch up when the layout returns
        // to it.
        m_state->settings().setValue(DriveBrowser::scaleKey, 0.75);
        m_state->settings().setValue(DriveBrowser::layoutKey, QStringLiteral("detail"));
        EXPECT_EQ(view->table()->scale(), 0.75);
        EXPECT_EQ(view->table()->verticalHeader()->defaultSectionSize(), 18);
        // With the table on screen the zoom applies directly. It also leaves 1.6 behind, so 0.75
        // is a real change again in the next turn.
        m_state->settings().setValue(DriveBrowser::scaleKey, 1.6);
        EXPECT_EQ(view->table()->verticalHeader()->defaultSectionSize(), 38);
    }
}

TEST_F(DriveBrowserViewTest, TheSecondaryTextsFollowASwitchOfAppearance)
{
    build(false);
    auto view = showView();
    // Going through both modes makes at least one of them a true switch, whichever was on before.
    for (const AppearanceMode mode : {AppearanceMode(AppearanceMode::dark), AppearanceMode(AppearanceMode::light)}) {
        AppearanceMode::apply(mode);
        settle();
        // The expected colour is resolved anew in each mode, so a label that kept the colour it
        // was created with would be found out.
        EXPECT_EQ(view->countsLabel()->palette().color(QPalette::WindowText),
                  ThemeColors::current().dim.resolve(QApplication::palette()));
    }
}

TEST_F(DriveBrowserViewTest, HidingTheBrowserClosesThePreview)
{
    build(false);
    // Locals are destroyed in reverse order: first the view, which was given the QuickLook, then
    // the QuickLook, then the window it was given.
    QWidget window;
    QuickLook quickLook(m_state.get(), &window);
    auto view = showView(&quickLook);
    quickLook.panel()->show();
    // Without this the last check would also pass for a panel that never opened.
    ASSERT_TRUE(quickLook.isPanelVisible());
    view->hide();
    EXPECT_FALSE(quickLook.isPanelVisible());
}

TEST_F(DriveBrowserViewTest, TheWindowsBrowserKeepsItsStateForAnEqualOrNewerRecord)
{
    build(false);
    const DetailViews views = DetailViews::standard(*m_state);
    // The factory hands back a bare pointer to a widget without a parent, so the test takes
    // ownership.
    std::unique_ptr<QWidget> made(views.makeBrowser(drive()));
    auto* view = qobject_cast<DriveBrowserView*>(made.get());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(settled(view->browser()));
    view->browser().open(*view->browser().entry(dcim));
    ASSERT_TRUE(settled(view->browser()));
    // First an equal record, then one with a new label. Neither may list again or leave dcim, but
    // the new label has to arrive.
    views.updateBrowser(view, drive());
    Drive renamed = drive();
    renamed.label = "Renamed";
    views.updateBrowser(view, renamed);
    EXPECT_FALSE(view->browser().isLoading());
    EXPECT_EQ(ids(view->browser().path()), (std::vector<int64_t>{root, dcim}));
    EXPECT_EQ(view->browser().drive().label, "Renamed");
}

TEST_F(DriveBrowserViewTest, TheStorageBarComesWithTheFirstScanAndItsLegendPushesThePathBarDown)
{
    build(false);
    auto view = showView();
    // The bar exists from the start but stays hidden, and no count of file types is started for a
    // drive without a scan.
    DriveStorageBar* bar = view->storageBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(m_state->tasks().isRunning(TaskKind::driveFileTypes, driveId));

    // Scanned meanwhile: the bar shows, with the browser's newest record, and counts the files.
    // A file of every category makes a legend too wide for one row in the narrowest browser.
    const int64_t song = rows->file(driveId, root, "song.mp3");
    const int64_t pack = rows->file(driveId, root, "pack.zip");
    const int64_t blob = rows->file(driveId, root, "blob.bin");
    m_db->sync([&] {
        m_db->connection().run("UPDATE entries SET uti='audio/mpeg' WHERE id=?", {song});
        m_db->connection().run("UPDATE entries SET uti='application/zip' WHERE id=?", {pack});
        m_db->connection().run("UPDATE entries SET uti='application/octet-stream' WHERE id=?", {blob});
        // The files of the fixture get types as well. With the three new ones that makes six
        // categories: audio, archive, other, image, video and text.
        m_db->connection().run("UPDATE entries SET uti='image/jpeg' WHERE id IN (?, ?)", {a, b});
        m_db->connection().run("UPDATE entries SET uti='video/mp4' WHERE id=?", {c});
        m_db->connection().run("UPDATE entries SET uti='text/plain' WHERE id=?", {notes});
    });
    m_db->refreshNameIndexes();
    // A changed copy: the stored drive is left alone, so the bar can learn of the scan only
    // through setDrive.
    Drive record = drive();
    record.lastScanAt = Date{100};
    // Most of it blocked: six categories, "Blocked space" and "Available" make the legend.
    record.capacity = 2'000'000'000'000;
    // Used space exceeds the 40 indexed bytes by 1,499,999,999,960, and 500,000,000,000 of the
    // capacity remain, so both extra entries of the legend have something to show.
    record.used = 1'500'000'000'000;
    record.totalSize = 40;
    view->setDrive(record);
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->drive().lastScanAt, record.lastScanAt);
    ASSERT_TRUE(waitUntil([&] { return !bar->totals().empty(); }));
    // The totals are also kept in the state under the drive's id, and the bar must show the same
    // ones.
    EXPECT_EQ(m_state->driveFileTypes().at(driveId), bar->totals());
    ASSERT_EQ(bar->legend()->entries().size(), 8u);

    // As narrow as the browser goes: the legend wraps into a grid, and the header block grows
    // with it.
    view->resize(view->minimumSizeHint().width(), 700);
    settle();
    QWidget* legend = bar->legend();
    const int legendBottom = legend->mapTo(view.get(), QPoint(0, legend->height())).y();
    // At a width of 2000 the legend fits in fewer rows, so being taller than that shows it has
    // wrapped.
    EXPECT_GT(legend->height(), legend->heightForWidth(2000));
    // Both edges are mapped to the view because the two widgets may sit in different parents. The
    // path bar must begin at or below the legend's end.
    EXPECT_LE(legendBottom, view->pathBar()->mapTo(view.get(), QPoint(0, 0)).y());
}

} // namespace
