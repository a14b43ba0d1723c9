/*
 * Drives DriveBrowser without a view: opening folders, going up, remembered spots, reveals,
 * sorting and zoom. A test makes a browser, loads it with appearLoad or navigate, and waits for it
 * to settle before reading path, items or selection, since a listing runs on a worker and is
 * applied later. The browse spots, the pending reveal and the settings live in m_state, so they
 * outlast a browser and reach the next one. Where two listings must overlap, a HeldLister blocks a
 * chosen folder's listing until the test releases it.
 */
#include "BrowserFixture.h"
#include "support/Numbered.h"

#include "core/TaskBoard.h"
#include "platform/Settings.h"

#include <QSignalSpy>

#include <atomic>

namespace {

class DriveBrowserTest : public BrowserFixture {
protected:
    // The argument says whether the card is connected. False keeps it offline here, so opening a
    // file in these tests shows nothing.
    void SetUp() override { build(false); }
};

TEST_F(DriveBrowserTest, UpOpensTheParentAndSelectsTheFolderLeft)
{
    auto browser = this->browser();
    browser->appearLoad();
    ASSERT_TRUE(settled(*browser));
    EXPECT_EQ(ids(browser->path()), std::vector<int64_t>{root});
    // The lookup is dereferenced unchecked, so it has to come after a settled load of the folder
    // that lists the entry.
    browser->open(*browser->entry(dcim));
    ASSERT_TRUE(settled(*browser));
    EXPECT_EQ(ids(browser->path()), (std::vector<int64_t>{root, dcim}));
    EXPECT_TRUE(browser->selection().empty());
    browser->open(*browser->entry(canon));
    ASSERT_TRUE(settled(*browser));

    // Made only after the two opens, so that the count of one below belongs to goUp alone.
    QSignalSpy set(browser.get(), &DriveBrowser::selectionSet);
    browser->goUp();
    ASSERT_TRUE(settled(*browser));
    EXPECT_EQ(ids(browser->path()), (std::vector<int64_t>{root, dcim}));
    EXPECT_EQ(browser->selection(), std::vector<int64_t>{canon});
    EXPECT_EQ(set.count(), 1);

    // The first breadcrumb opens the root with nothing selected; at the root, up does nothing.
    browser->jumpTo(0);
    ASSERT_TRUE(settled(*browser));
    EXPECT_EQ(ids(browser->path()), std::vector<int64_t>{root});
    EXPECT_TRUE(browser->selection().empty());
    browser->goUp();
    // Read at once, with no wait: a listing started by goUp would still show as loading here.
    EXPECT_FALSE(browser->isLoading());
}

TEST_F(DriveBrowserTest, ASpotReopensItsFolderAndEntryUntilARescanGivesANewRoot)
{
    {
        // The inner scope destroys the first browser. What the second one restores can therefore
        // come only from the spot kept in m_state.
        auto first = browser();
        first->appearLoad();
        ASSERT_TRUE(settled(*first));
        first->open(*first->entry(dcim));
        ASSERT_TRUE(settled(*first));
        first->setSelection({b});
    }
    auto second = browser();
    second->appearLoad();
    ASSERT_TRUE(settled(*second));
    EXPECT_EQ(ids(second->path()), (std::vector<int64_t>{root, dcim}));
    EXPECT_EQ(second->selection(), std::vector<int64_t>{b});

    // A rescan: the drive's root is a new entry, and the old spot is void.
    const int64_t newRoot = rows->entry(driveId, std::nullopt, "Volume", true, 2);
    rows->file(driveId, newRoot, "fresh.txt", 2);
    rows->connection().run("UPDATE drives SET root_id=?, snapshot=2 WHERE id=?", {newRoot, driveId});
    // The root was changed by SQL behind the state's back, so the records are read again before
    // one is handed to the browser.
    m_state->reloadDrives();
    // The browser on screen goes to the new root; a new one starts there.
    second->setDrive(drive());
    ASSERT_TRUE(settled(*second));
    EXPECT_EQ(ids(second->path()), std::vector<int64_t>{newRoot});
    // The old spot is put back by hand, recorded under the former root. The entries dcim and b
    // still have rows, as both lookups are dereferenced, so what voids the spot is its root, which
    // differs from newRoot.
    m_state->browseSpots()[driveId] = BrowseSpot{root, {*m_db->entry(dcim)}, m_db->entry(b)};
    auto third = browser();
    third->appearLoad();
    ASSERT_TRUE(settled(*third));
    EXPECT_EQ(ids(third->path()), std::vector<int64_t>{newRoot});
    EXPECT_TRUE(third->selection().empty());
}

TEST_F(DriveBrowserTest, ALayoutSwitchBackToTheOpenFolderKeepsItsListingAndSelection)
{
    auto browser = this->browser();
    // Counted on the listing's worker, which may outlive the test's body until the fixture ends.
    const auto listings = std::make_shared<std::atomic<int>>(0);
    // Set before the first load, so that the listing of the root is counted like those that
    // follow.
    browser->setLister([this, listings](int64_t id, std::stop_token stop) {
        ++*listings;
        return m_db->children(id, stop);
    });
    browser->appearLoad();
    ASSERT_TRUE(settled(*browser));
    browser->open(*browser->entry(dcim));
    ASSERT_TRUE(settled(*browser));
    browser->setSelection({b});
    const std::vector<Entry> shown = browser->items();
    // A baseline rather than a fixed number: the checks below look at how many listings were added
    // since.
    const int listed = *listings;

    // The spot the columns leave is the same folder with the same entry: nothing is read again.
    m_state->settings().setValue(DriveBrowser::layoutKey, QStringLiteral("columns"));
    // Cleared while the columns are on, so that finding b selected again proves it came from the
    // spot and was not merely left alone.
    browser->setSelection({});
    m_state->settings().setValue(DriveBrowser::layoutKey, QStringLiteral("gallery"));
    // Checked without waiting, as a listing started by the switch would be under way at this
    // point.
    EXPECT_FALSE(browser->isLoading());
    EXPECT_EQ(*listings, listed);
    EXPECT_EQ(ids(browser->path()), (std::vector<int64_t>{root, dcim}));
    EXPECT_EQ(browser->items(), shown);
    EXPECT_EQ(browser->selection(), std::vector<int64_t>{b});

    // Another folder in the spot is opened and listed as before.
    m_state->browseSpots()[driveId] = BrowseSpot{root, {*m_db->entry(dcim), *m_db->entry(canon)}, m_db->entry(c)};
    m_state->settings().setValue(DriveBrowser::layoutKey, QStringLiteral("detail"));
    ASSERT_TRUE(settled(*browser));
    // The spot lies two folders below the root, yet one listing is added: canon is read, and dcim
    // on the way to it is not.
    EXPECT_EQ(*listings, listed + 1);
    EXPECT_EQ(ids(browser->path()), (std::vector<int64_t>{root, dcim, canon}));
    EXPECT_EQ(browser->selection(), std::vector<int64_t>{c});
}

TEST_F(DriveBrowserTest, ARevealForAnotherDriveStaysPending)
{
    auto browser = this->browser();
    browser->appearLoad();
    ASSERT_TRUE(settled(*browser));
    // Just the drive differs from the browser's. The folder and entry numbers need not exist,
    // because the request must be turned down before they matter.
    const RevealRequest other{driveId + 1, 5, 6};
    m_state->setReveal(other);
    EXPECT_FALSE(browser->applyReveal());
    EXPECT_EQ(m_state->reveal(), other);
    EXPECT_EQ(ids(browser->path()), std::vector<int64_t>{root});
}

TEST_F(DriveBrowserTest, ARevealInTheGalleryEndsInTheTableOnItsEntry)
{
    auto browser = this->browser();
    browser->appearLoad();
    ASSERT_TRUE(settled(*browser));
    // A remembered spot at the root: the layout's restore must not win over the reveal.
    browser->setSelection({notes});
    m_state->settings().setValue(DriveBrowser::layoutKey, QStringLiteral("gallery"));
    ASSERT_TRUE(settled(*browser));

    // Setting the request is enough: the browser on screen takes it up by itself, without a call
    // of applyReveal.
    m_state->setReveal(RevealRequest{driveId, canon, c});
    ASSERT_TRUE(settled(*browser));
    EXPECT_FALSE(m_state->reveal());
    EXPECT_EQ(m_state->settings().text(DriveBrowser::layoutKey), QStringLiteral("detail"));
    EXPECT_EQ(ids(browser->path()), (std::vector<int64_t>{root, dcim, canon}));
    EXPECT_EQ(browser->selection(), std::vector<int64_t>{c});
    // The spot holds the folders below the root, dcim and canon. The root is kept apart from them,
    // hence 2 while the path has 3.
    EXPECT_EQ(m_state->browseSpots()[driveId].folders.size(), 2u);
}

TEST_F(DriveBrowserTest, ARevealWhoseChainMissesTheRootOpensTheRoot)
{
    // A folder whose parent row is gone: its chain starts below the root.
    const int64_t orphan = rows->folder(driveId, 999999, "Lost");
    const int64_t inside = rows->file(driveId, orphan, "x.jpg");
    auto browser = this->browser();
    // Set before the first load, which then has to deal with a request it cannot follow. The
    // request must still be cleared, or it would stay pending.
    m_state->setReveal(RevealRequest{driveId, orphan, inside});
    browser->appearLoad();
    ASSERT_TRUE(settled(*browser));
    EXPECT_FALSE(m_state->reveal());
    EXPECT_EQ(ids(browser->path()), std::vector<int64_t>{root});
    EXPECT_TRUE(browser->selection().empty());
}

TEST_F(DriveBrowserTest, AnOlderListingIsDroppedAndADroppedBrowserIgnoresItsOwn)
{
    HeldLister held;
    auto browser = this->browser();
    browser->setLister(held.wrap([&db = *m_db](int64_t id, std::stop_token stop) { return db.children(id, stop); }));
    browser->appearLoad();
    ASSERT_TRUE(settled(*browser));

    // Held before the open, or the worker could finish the listing before the test gets to
    // supersede it.
    held.hold(dcim);
    browser->open(*browser->entry(dcim));
    // The old folder stays while the new one is listed.
    EXPECT_TRUE(browser->isLoading());
    EXPECT_EQ(ids(browser->path()), std::vector<int64_t>{root});
    // The root is not held, so this newer listing ends while the one of dcim is still blocked on
    // its worker.
    browser->navigate({*m_db->entry(root)});
    browser->open(*m_db->entry(notes)); // a file of an offline drive: nothing
    ASSERT_TRUE(waitUntil([&] { return !browser->isLoading(); }));
    held.release(dcim);
    // The held listing ends and is not applied.
    ASSERT_TRUE(waitUntil([&] { return m_state->tasks().runningBodies() == 0; }));
    // The wait above ends with the worker bodies. A result they passed on may still be on its way,
    // and settling gives it the chance to arrive before the path is read.
    settle();
    EXPECT_EQ(ids(browser->path()), std::vector<int64_t>{root});
    EXPECT_TRUE(shown.empty());

    held.hold(canon);
    auto dropped = this->browser();
    dropped->setLister(held.wrap([&db = *m_db](int64_t id, std::stop_token stop) { return db.children(id, stop); }));
    // The browser is destroyed while its listing is blocked, so the result comes back to an owner
    // that is gone. Nothing is left to compare afterwards; the test passes if the late result does
    // no harm.
    dropped->navigate({*m_db->entry(root), *m_db->entry(dcim), *m_db->entry(canon)});
    dropped.reset();
    held.release(canon);
    EXPECT_TRUE(waitUntil([&] { return m_state->tasks().runningBodies() == 0; }));
    settle();
}

TEST_F(DriveBrowserTest, ABrowserLetGoLeavesTheListingOfANewerOneOfTheDriveAlone)
{
    // As when the window shows the drive again while the old view still goes away.
    HeldLister held;
    // Both browsers share one HeldLister, so a single release lets both listings go on.
    const auto heldBrowser = [&] {
        auto made = browser();
        made->setLister(held.wrap([&db = *m_db](int64_t id, std::stop_token stop) { return db.children(id, stop); }));
        return made;
    };
    held.hold(dcim);
    auto old = heldBrowser();
    old->navigate({*m_db->entry(root), *m_db->entry(dcim)});
    auto fresh = heldBrowser();
    fresh->navigate({*m_db->entry(root), *m_db->entry(dcim)});
    // Both listings are for the same folder of the same drive. If letting go of the old browser
    // cancelled by drive alone, the fresh one would never settle on dcim.
    old.reset();
    held.release(dcim);
    ASSERT_TRUE(settled(*fresh));
    EXPECT_EQ(ids(fresh->path()), (std::vector<int64_t>{root, dcim}));
    // The three entries are canon, a and b.
    EXPECT_EQ(fresh->itemCount(), 3u);
}

TEST_F(DriveBrowserTest, ASortChosenWhileListingAppliesToTheNewFolder)
{
    HeldLister held;
    auto browser = this->browser();
    browser->setLister(held.wrap([&db = *m_db](int64_t id, std::stop_token stop) { return db.children(id, stop); }));
    browser->appearLoad();
    ASSERT_TRUE(settled(*browser));
    held.hold(dcim);
    browser->open(*browser->entry(dcim));
    // The order changes after the listing has begun and before it is applied, so an order captured
    // at the start would show the wrong rows.
    browser->setSortOrder({BrowserSortKey{BrowserColumn::name, false}});
    held.release(dcim);
    ASSERT_TRUE(settled(*browser));
    EXPECT_EQ(ids(browser->items()), (std::vector<int64_t>{canon, a, b}));
    // The second member of the key turns the order round: false gives canon, a, b and true gives
    // b, a, canon. The folder canon moves to the end too, so folders are not kept on top.
    browser->setSortOrder({BrowserSortKey{BrowserColumn::name, true}});
    ASSERT_TRUE(settled(*browser));
    EXPECT_EQ(ids(browser->items()), (std::vector<int64_t>{b, a, canon}));
}

TEST_F(DriveBrowserTest, ABigFolderShowsItsFirstRowsInOrderThenTheWholeSortInPlace)
{
    const int64_t dump = rows->folder(driveId, root, "Dump");
    // One transaction for the hundreds of inserts and updates, instead of a commit after each
    // statement.
    rows->connection().exec("BEGIN");
    for (int i = 0; i < 400; ++i) {
        const int64_t id = rows->file(driveId, dump, numbered("f", i));
        // The sizes run 0, 37, 74, 10 and so on, out of step with the names, and repeat after 101
        // files. With 400 files each size occurs three or four times, so a sort by size also meets
        // ties.
        rows->connection().run("UPDATE entries SET size=? WHERE id=?", {int64_t((i * 37) % 101), id});
    }
    const int64_t inner = rows->folder(driveId, dump, "Inner");
    rows->connection().exec("COMMIT");

    auto browser = this->browser();
    // Lowers the size from which a folder is shown in two steps, so that 401 entries are enough.
    browser->setFirstRowsFrom(100);
    browser->appearLoad();
    ASSERT_TRUE(settled(*browser));
    struct Shown {
        bool loading;
        std::vector<int64_t> items;
    };
    std::vector<Shown> shown;
    // Each change of the items is kept with the loading flag of that moment, which tells the early
    // rows from the finished sort.
    QObject::connect(browser.get(), &DriveBrowser::itemsChanged, browser.get(),
                     [&] { shown.push_back({browser->isLoading(), ids(browser->items())}); });
    const std::size_t first = DriveBrowser::firstRows;
    for (const BrowserSortOrder& by : {initialBrowserSortOrder(), BrowserSortOrder{{BrowserColumn::name, false}}}) {
        browser->setSortOrder(by);
        ASSERT_TRUE(settled(*browser));
        // Choosing the order may itself have changed the items; just the two changes of the
        // navigation are to be counted.
        shown.clear();
        browser->navigate({*m_db->entry(root), *m_db->entry(dump)});
        ASSERT_TRUE(settled(*browser));
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_TRUE(shown[0].loading);
        EXPECT_FALSE(shown[1].loading);
        ASSERT_EQ(shown[0].items.size(), 401u);
        ASSERT_EQ(shown[1].items.size(), 401u);
        // Only the first rows must already stand in their final order. The rest of the early list
        // is present, 401 entries in all, but its order is left open.
        EXPECT_EQ(std::vector<int64_t>(shown[0].items.begin(), shown[0].items.begin() + std::ptrdiff_t(first)),
                  std::vector<int64_t>(shown[1].items.begin(), shown[1].items.begin() + std::ptrdiff_t(first)));
        // The whole sort is the one a small folder gets.
        std::vector<int64_t> expected;
        // The reference sorts the same children directly, without the two steps.
        const BrowserListing direct = sortedListing(m_db->children(dump), by);
        for (std::size_t row = 0; row < direct.size(); ++row)
            expected.push_back(direct.at(row).id);
        EXPECT_EQ(shown[1].items, expected);
    }

    // Up from a folder of it: the folder left stays selected through the whole sort, and is shown
    // again where that puts it.
    browser->navigate({*m_db->entry(root), *m_db->entry(dump), *m_db->entry(inner)});
    ASSERT_TRUE(settled(*browser));
    QSignalSpy chosen(browser.get(), &DriveBrowser::selectionSet);
    browser->goUp();
    ASSERT_TRUE(settled(*browser));
    EXPECT_EQ(browser->selection(), std::vector<int64_t>{inner});
    // Set once with the first rows and again after the whole sort, where a small folder sets it a
    // single time.
    EXPECT_EQ(chosen.count(), 2);
    EXPECT_TRUE(browser->row(inner));
}

TEST_F(DriveBrowserTest, ASupersededListingIsAskedToStopAndNeverShown)
{
    // The lister notes whether the listing it serves was asked to stop.
    std::atomic<bool> stopSeen = false;
    HeldLister held;
    auto browser = this->browser();
    // Runs on a worker, hence the atomic flag. The token is read when the hold is over, by which
    // time the newer navigation should have asked for the stop.
    browser->setLister(held.wrap([&](int64_t id, std::stop_token stop) {
        if (stop.stop_requested())
            stopSeen = true;
        return m_db->children(id, stop);
    }));
    browser->appearLoad();
    ASSERT_TRUE(settled(*browser));
    held.hold(dcim);
    browser->open(*browser->entry(dcim));
    // Superseded only once it reads: a task stopped before its start never lists at all.
    ASSERT_TRUE(waitUntil([&] { return held.isWaiting(dcim); }));
    browser->navigate({*m_db->entry(root)});
    ASSERT_TRUE(waitUntil([&] { return !browser->isLoading(); }));
    held.release(dcim);
    ASSERT_TRUE(waitUntil([&] { return m_state->tasks().runningBodies() == 0; }));
    settle();
    EXPECT_TRUE(stopSeen);
    EXPECT_EQ(ids(browser->path()), std::vector<int64_t>{root});
    EXPECT_EQ(browser->itemCount(), m_db->children(root).size());
}

TEST_F(DriveBrowserTest, ZoomStopsAtItsBounds)
{
    auto browser = this->browser();
    const struct {
        double delta;
        double stored;
    } steps[] = {{-1.0, 0.75}, {0.25, 1.0}, {5.0, 1.6}, {-0.1, 1.5}};
    // Each step starts from the value the one before stored: down to the bound 0.75, then 1.0,
    // then 6.0 cut to 1.6, then 1.5.
    for (const auto& step : steps) {
        browser->zoom(step.delta);
        // The fallback 0 lies outside the bounds, so a setting that was never written fails the
        // check.
        EXPECT_DOUBLE_EQ(m_state->settings().real(DriveBrowser::scaleKey, 0), step.stored) << step.delta;
    }
}

} // namespace
