/*
 * Drives the state behind a browser of side-by-side columns. Clicks and keys change a path of
 * entries, the folders on it are listed and sorted asynchronously, and the tests wait for the
 * listings before they check them. The path decides which columns show, starting from the drive's
 * root, and is mirrored into a browse spot per drive that the detail layout also restores from.
 * Listings are cached, so counting the lister's calls tells a folder read again from one merely
 * sorted again. Where the order of arrival matters, a held lister keeps chosen folders back until
 * the test releases them.
 */
#include "BrowserFixture.h"

#include "platform/Settings.h"
#include "ui/browser/ColumnsState.h"
#include "ui/browser/QuickLook.h"

#include <QSignalSpy>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <map>

namespace {

using Key = ArrowKeys::Key;

// The card of the fixture plus an empty folder "Empty" in the root. Sorted by name the root
// column reads DCIM, Empty, notes.txt and DCIM's reads 100CANON, a.jpg, b.jpg.
class ColumnsStateTest : public BrowserFixture {
protected:
    void SetUp() override
    {
        build(false);
        empty = rows->folder(driveId, root, "Empty");
    }

    // Gives the state a lister that reads the test's database and counts its calls. The lister
    // captures the fixture, so the state must not outlive the test.
    std::unique_ptr<ColumnsState> columns()
    {
        auto made = std::make_unique<ColumnsState>(*m_state, drive());
        made->setLister([this](int64_t folder, std::stop_token stop) {
            ++listings;
            return m_state->db().children(folder, stop);
        });
        return made;
    }
    // Every shown column has its listing in the current order.
    static bool settledColumns(ColumnsState& state)
    {
        // Both checks are needed: a big folder first gets a partial listing, so a listing can be
        // present while its whole sort is still under way. Without any columns, only isLoading
        // decides.
        return waitUntil([&] {
            for (const int64_t id : state.columnFolders()) {
                if (!state.listing(id))
                    return false;
            }
            return !state.isLoading();
        });
    }
    // The id must belong to a row in the database, as the result is dereferenced directly.
    Entry entryOf(int64_t id) { return *m_state->db().entry(id); }
    // A listing that has not arrived and an empty folder both give an empty vector, so a test that
    // must tell them apart asks listing() itself.
    std::vector<int64_t> listed(ColumnsState& state, int64_t folder)
    {
        std::vector<int64_t> out;
        const auto shown = state.listing(folder);
        for (std::size_t i = 0; shown && i < shown->size(); ++i)
            out.push_back(shown->at(i).id);
        return out;
    }

    int64_t empty = 0;
    // Atomic, so a lister called off the test's thread can count while the test reads the number.
    std::atomic<int> listings{0};
};


// Where a key leaves the path, from a path made by clicks; names stand for the card's entries,
// "gone" for an entry the listing no longer holds.
struct KeyCase {
    const char* name;
    // Clicked in turn, the first in column 0, the second in column 1 and so on, so this is also
    // the path before the key.
    std::vector<const char*> clicks;
    Key key;
    std::vector<const char*> expected;
    // Whether leftEdge is expected, exactly once: Left was pressed where the path has no earlier
    // column to go back to.
    bool leftEdge = false;
};

class ColumnKeys : public ColumnsStateTest, public testing::WithParamInterface<KeyCase> { };

TEST_P(ColumnKeys, MoveThePathAsTheColumnsShowIt)
{
    const KeyCase& kc = GetParam();
    const std::map<std::string, int64_t> byName{{"DCIM", dcim}, {"a.jpg", a}, {"b.jpg", b}, {"100CANON", canon},
                                                {"notes.txt", notes}, {"Empty", empty}, {"c.jpg", c}};
    const auto entryNamed = [&](const std::string& name) {
        if (name == "gone") {
            Entry gone;
            // The expected path below uses the same id for "gone". The entry is built by hand
            // because entryOf needs a row that exists.
            gone.id = 999999;
            gone.name = "gone";
            return gone;
        }
        return entryOf(byName.at(name));
    };
    auto state = columns();
    ASSERT_TRUE(settledColumns(*state));
    for (std::size_t i = 0; i < kc.clicks.size(); ++i) {
        state->select(entryNamed(kc.clicks[i]), i);
        // Waiting after each click makes the key act on listings that are present. A key pressed
        // earlier would be kept until the listing arrives, which another test covers.
        ASSERT_TRUE(settledColumns(*state));
    }
    QSignalSpy left(state.get(), &ColumnsState::leftEdge);
    // True is expected in all the cases, including Enter and moves that end where they began: a
    // key counts as taken even if the path stays the same.
    EXPECT_TRUE(state->handleKey(kc.key));
    ASSERT_TRUE(settledColumns(*state));
    std::vector<int64_t> expected;
    for (const char* name : kc.expected)
        expected.push_back(name == std::string("gone") ? 999999 : byName.at(name));
    EXPECT_EQ(ids(state->path()), expected);
    EXPECT_EQ(left.count(), kc.leftEdge ? 1 : 0);
}

// After DCIM and a.jpg the second column reads 100CANON, a.jpg, b.jpg, so Down gives b.jpg, Up
// gives 100CANON and Left cuts the path back to DCIM. A stale entry in the first column leads to
// DCIM, the first row there. One level deeper it leads to 100CANON alone, without DCIM before it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColumnKeys,
    testing::Values(KeyCase{"RightWithNothingSelected", {}, Key::right, {"DCIM"}},
                    KeyCase{"DownWithNothingSelected", {}, Key::down, {"DCIM"}},
                    KeyCase{"UpWithNothingSelected", {}, Key::up, {"DCIM"}},
                    KeyCase{"RightOnAFile", {"notes.txt"}, Key::right, {"notes.txt"}},
                    KeyCase{"RightOnAnEmptyFolder", {"Empty"}, Key::right, {"Empty"}},
                    KeyCase{"RightIntoAFolder", {"DCIM"}, Key::right, {"DCIM", "100CANON"}},
                    KeyCase{"UpOnTheFirst", {"DCIM"}, Key::up, {"DCIM"}},
                    KeyCase{"DownOnTheLast", {"notes.txt"}, Key::down, {"notes.txt"}},
                    KeyCase{"DownToTheNext", {"DCIM"}, Key::down, {"Empty"}},
                    KeyCase{"DownDeeperKeepsTheColumnsBefore", {"DCIM", "a.jpg"}, Key::down, {"DCIM", "b.jpg"}},
                    KeyCase{"UpDeeper", {"DCIM", "a.jpg"}, Key::up, {"DCIM", "100CANON"}},
                    KeyCase{"LeftDeeperDropsTheLast", {"DCIM", "a.jpg"}, Key::left, {"DCIM"}},
                    KeyCase{"LeftAtTheFirstColumnKeepsThePath", {"DCIM"}, Key::left, {"DCIM"}, true},
                    KeyCase{"LeftWithNothingSelected", {}, Key::left, {}, true},
                    KeyCase{"EnterDoesNothing", {"DCIM"}, Key::enter, {"DCIM"}},
                    KeyCase{"AStaleEntrySelectsTheFirstSibling", {"gone"}, Key::down, {"DCIM"}},
                    KeyCase{"AStaleEntryDeeperSelectsTheFirstSiblingAlone", {"DCIM", "gone"}, Key::down,
                            {"100CANON"}}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(ColumnsStateTest, ColumnsFollowThePathAndAClickInAnEarlierColumnDropsWhatLiesRight)
{
    const int64_t deep = rows->folder(driveId, canon, "Deep");
    auto state = columns();
    QSignalSpy changed(state.get(), &ColumnsState::pathChanged);
    ASSERT_TRUE(settledColumns(*state));
    EXPECT_EQ(state->columnFolders(), std::vector<int64_t>{root});
    EXPECT_EQ(state->scrollTargetName(), "col-1");
    EXPECT_EQ(listed(*state, root), (std::vector<int64_t>{dcim, empty, notes}));

    state->select(entryOf(dcim), 0);
    // These clicks do not wait for the listings between them: the path grows from the entries
    // passed in, so it does not depend on what has been loaded.
    state->select(entryOf(canon), 1);
    state->select(entryOf(deep), 2);
    ASSERT_TRUE(settledColumns(*state));
    EXPECT_EQ(state->columnFolders(), (std::vector<int64_t>{root, dcim, canon, deep}));
    EXPECT_FALSE(state->showsInfo());
    // Four folder columns are open, Deep's empty one included, so the target is the fourth. With a
    // file selected the information column becomes the target instead.
    EXPECT_EQ(state->scrollTargetName(), "col-4");

    // Another folder of the first column: two folder columns.
    state->select(entryOf(empty), 0);
    ASSERT_TRUE(settledColumns(*state));
    EXPECT_EQ(state->columnFolders(), (std::vector<int64_t>{root, empty}));
    // The listing must exist and have no rows. A null one would mean that it has not arrived.
    EXPECT_TRUE(state->listing(empty) && state->listing(empty)->size() == 0);

    // A file brings the information column; the selected entry of an earlier column drops the rest.
    state->select(entryOf(dcim), 0);
    state->select(entryOf(a), 1);
    EXPECT_TRUE(state->showsInfo());
    EXPECT_EQ(state->scrollTargetName(), "col-info");
    // The names run from the first column to the given entry, and the root is left out.
    EXPECT_EQ(state->components(1, entryOf(a)), (std::vector<std::string>{"DCIM", "a.jpg"}));
    state->select(entryOf(dcim), 0);
    EXPECT_EQ(ids(state->path()), std::vector<int64_t>{dcim});
    // The same click again changes nothing.
    const int before = changed.count();
    state->select(entryOf(dcim), 0);
    EXPECT_EQ(changed.count(), before);
}

TEST_F(ColumnsStateTest, TheSpotIsWrittenAtEveryChangeAndADetailSpotRestores)
{
    {
        // The detail layout's position: DCIM open, b.jpg selected.
        auto detail = browser();
        detail->appearLoad();
        ASSERT_TRUE(settled(*detail));
        detail->open(*detail->entry(dcim));
        ASSERT_TRUE(settled(*detail));
        detail->setSelection({b});
    }
    // The detail browser is gone by now, so its position can reach the columns only through the
    // spot kept in m_state.
    auto state = columns();
    QSignalSpy changed(state.get(), &ColumnsState::pathChanged);
    EXPECT_TRUE(state->restoreBrowseSpot());
    EXPECT_EQ(ids(state->path()), (std::vector<int64_t>{dcim, b}));
    // Both entries come back under a single signal, so a listener does not see DCIM alone in
    // between.
    EXPECT_EQ(changed.count(), 1);
    ASSERT_TRUE(settledColumns(*state));

    state->select(entryOf(canon), 1);
    const BrowseSpot& spot = m_state->browseSpots().at(driveId);
    EXPECT_EQ(spot.rootId, root);
    // The path is DCIM, 100CANON, but the spot keeps just DCIM among its folders and stores the
    // last entry as the selection, although that entry is itself a folder. This is why the detail
    // layout below opens DCIM and selects 100CANON inside it.
    EXPECT_EQ(ids(spot.folders), std::vector<int64_t>{dcim});
    ASSERT_TRUE(spot.selected);
    EXPECT_EQ(spot.selected->id, canon);

    // The detail layout restores the columns' position as the same selection.
    auto detail = browser();
    detail->appearLoad();
    ASSERT_TRUE(settled(*detail));
    EXPECT_EQ(ids(detail->path()), (std::vector<int64_t>{root, dcim}));
    EXPECT_EQ(detail->selection(), std::vector<int64_t>{canon});
}

TEST_F(ColumnsStateTest, TheBrowserBehindTheColumnsLeavesTheirSpotAlone)
{
    auto state = columns();
    state->select(entryOf(dcim), 0);
    state->select(entryOf(a), 1);
    // A copy, so a later write to the stored spot would show up as a difference.
    const BrowseSpot written = m_state->browseSpots().at(driveId);
    // With the columns layout stored, the drive browser's own load must not put its root position
    // over the spot the columns wrote.
    m_state->settings().setValue(DriveBrowser::layoutKey, QStringLiteral("columns"));
    // The drive browser's own load lands after the columns wrote their position.
    auto behind = browser();
    behind->loadRoot();
    ASSERT_TRUE(settled(*behind));
    EXPECT_EQ(m_state->browseSpots().at(driveId), written);
}

TEST_F(ColumnsStateTest, ASpotOfAnotherRootIsIgnored)
{
    BrowseSpot stale;
    // Only the root id is wrong. The entries do exist on the card, so it is the comparison of
    // roots that rejects the spot.
    stale.rootId = root + 1000;
    stale.folders = {entryOf(dcim)};
    stale.selected = entryOf(a);
    m_state->browseSpots()[driveId] = stale;
    auto state = columns();
    QSignalSpy changed(state.get(), &ColumnsState::pathChanged);
    EXPECT_FALSE(state->restoreBrowseSpot());
    EXPECT_TRUE(state->path().empty());
    EXPECT_EQ(changed.count(), 0);
    // Refusing a spot leaves it stored as it was: nothing clears or replaces it until the path
    // changes.
    EXPECT_EQ(m_state->browseSpots().at(driveId), stale);
}

TEST_F(ColumnsStateTest, ASortChangeReordersTheShownColumnsAndKeepsThePath)
{
    auto state = columns();
    state->select(entryOf(dcim), 0);
    state->select(entryOf(a), 1);
    // The counters are read after everything has settled. Otherwise listings and sorts still
    // pending from the clicks would be added to those of the change.
    ASSERT_TRUE(settledColumns(*state));
    const int sorts = state->sortsRun();
    const int listed0 = listings;
    m_state->settings().setValue(ColumnSorting::descendingKey(), true);
    ASSERT_TRUE(settledColumns(*state));
    EXPECT_EQ(ids(state->path()), (std::vector<int64_t>{dcim, a}));
    EXPECT_EQ(listed(*state, root), (std::vector<int64_t>{notes, empty, dcim}));
    EXPECT_EQ(listed(*state, dcim), (std::vector<int64_t>{b, a, canon}));
    // Sorted again, not listed again: one sort per shown column.
    EXPECT_EQ(state->sortsRun(), sorts + 2);
    EXPECT_EQ(listings, listed0);

    // Turned round, then another key: sorted by that key, not turned again; then back.
    for (const ColumnSortChoice choice : {ColumnSortChoice{ColumnSort::kind, true}, ColumnSortChoice{ColumnSort::kind, false},
                                          ColumnSortChoice{ColumnSort::name, false}}) {
        // Starting from name descending, each step changes one of the two settings: the key, then
        // the direction, then the key again. No step therefore passes through a mixed choice on
        // its way.
        m_state->settings().setValue(ColumnSorting::sortKey(), ColumnSorting::raw(choice.key));
        m_state->settings().setValue(ColumnSorting::descendingKey(), choice.descending);
        ASSERT_TRUE(settledColumns(*state));
        for (const int64_t folder : {root, dcim}) {
            // The expected order comes from the sort itself on entries read afresh, so this checks
            // which choice the state applied, not the sorting rules.
            const BrowserListing expected = ColumnSorting::sortedListing(
                std::make_shared<const std::vector<Entry>>(m_state->db().children(folder)), choice);
            std::vector<int64_t> ids;
            for (std::size_t i = 0; i < expected.size(); ++i)
                ids.push_back(expected.at(i).id);
            EXPECT_EQ(listed(*state, folder), ids) << ColumnSorting::raw(choice.key).toStdString() << choice.descending;
        }
    }
    EXPECT_EQ(listed(*state, dcim), (std::vector<int64_t>{canon, a, b}));
}

TEST_F(ColumnsStateTest, ABigFolderShowsItsFirstRowsInOrderThenEndsInTheWholeOrder)
{
    // More files than the first rows, named against the catalog's order.
    const int64_t big = rows->folder(driveId, root, "Big");
    // One transaction holds the 400 inserts, which avoids a commit for every row.
    rows->connection().exec("BEGIN");
    // The names run from "file 400" down to "file 1", so ascending name order is the reverse of
    // the order in which the rows are added.
    for (int i = 0; i < 400; ++i)
        rows->file(driveId, big, std::string("file ").append(std::to_string(400 - i)));
    rows->connection().exec("COMMIT");
    for (const bool descending : {false, true}) {
        // Set before the state is made, so its first sort already uses this direction.
        m_state->settings().setValue(ColumnSorting::descendingKey(), descending);
        auto state = columns();
        // With the threshold at 300, the 400 files are enough for first rows to be shown ahead of
        // the whole sort.
        state->setFirstRowsFrom(300);
        // Holding the shared pointers keeps the partial listing alive after the state has replaced
        // it, so both can be inspected at the end.
        std::vector<std::shared_ptr<const BrowserListing>> seen;
        QObject::connect(state.get(), &ColumnsState::listingChanged, state.get(), [&](int64_t folder) {
            if (folder == big)
                seen.push_back(state->listing(big));
        });
        state->select(entryOf(big), 0);
        ASSERT_TRUE(settledColumns(*state));

        const BrowserListing whole = ColumnSorting::sortedListing(
            std::make_shared<const std::vector<Entry>>(m_state->db().children(big)), {ColumnSort::name, descending});
        // Exactly two arrivals: the partial listing, then the whole one. Sizes alone could not
        // tell them apart, as the partial listing also holds 400 rows and differs in the order of
        // those after the first ones.
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_TRUE(seen[0]->partial);
        EXPECT_EQ(seen[0]->size(), 400u);
        EXPECT_TRUE(std::equal(whole.order.begin(), whole.order.begin() + ColumnsState::firstRows, seen[0]->order.begin()));
        EXPECT_FALSE(seen[1]->partial);
        EXPECT_EQ(seen[1]->order, whole.order);
        EXPECT_EQ(state->listing(big), seen[1]);
        // The whole order turns round without a key made again, as any listing does.
        const int sorts = state->sortsRun();
        m_state->settings().setValue(ColumnSorting::descendingKey(), !descending);
        ASSERT_TRUE(settledColumns(*state));
        EXPECT_EQ(state->listing(big)->order,
                  ColumnSorting::reversedListing(*seen[1]).order);
        // The root and Big are both shown, and turning a listing round counts as a sort, so the
        // count rises by two.
        EXPECT_EQ(state->sortsRun(), sorts + 2);
    }
}

TEST_F(ColumnsStateTest, TheCacheKeepsTheShownColumnsAndDropsTheLeastRecentlyShownPastItsBudget)
{
    auto state = columns();
    // The root and DCIM hold three entries each and 100CANON holds one: seven in all, against a
    // budget of 4.
    state->setEntryBudget(4);
    state->select(entryOf(dcim), 0);
    state->select(entryOf(canon), 1);
    ASSERT_TRUE(settledColumns(*state));
    // Shown: everything stays, over the budget or not.
    EXPECT_EQ(state->cachedFolders(), (std::vector<int64_t>{root, dcim, canon}));

    state->select(entryOf(notes), 0);
    ASSERT_TRUE(settledColumns(*state));
    // Only the root's three entries are on show now. DCIM's three no longer fit beside them, while
    // 100CANON's single one could (3 + 1 = 4), so nothing is asserted about that folder.
    EXPECT_LE(state->cachedEntries(), 4u);
    const std::vector<int64_t> kept = state->cachedFolders();
    EXPECT_TRUE(std::find(kept.begin(), kept.end(), root) != kept.end());
    EXPECT_TRUE(std::find(kept.begin(), kept.end(), dcim) == kept.end());

    // A dropped folder is listed again when shown again.
    const int listed0 = listings;
    state->select(entryOf(dcim), 0);
    ASSERT_TRUE(settledColumns(*state));
    EXPECT_EQ(listings, listed0 + 1);
    EXPECT_EQ(listed(*state, dcim), (std::vector<int64_t>{canon, a, b}));
}

TEST_F(ColumnsStateTest, AKeyWaitingForAListingActsWhenItArrivesUnlessThePathMoved)
{
    // Declared before the states, so it is destroyed after them and outlasts the listers wrapped
    // through it.
    HeldLister held;
    auto state = columns();
    state->setLister(held.wrap([this](int64_t folder, std::stop_token stop) { return m_state->db().children(folder, stop); }));
    ASSERT_TRUE(settledColumns(*state));
    // DCIM is held before the click that asks for it, so its listing is certain to be pending when
    // the key arrives.
    held.hold(dcim);
    state->select(entryOf(dcim), 0);
    // The key is taken at once although the path cannot move yet. Right needs DCIM's first entry,
    // which is known only when the listing lands.
    EXPECT_TRUE(state->handleKey(Key::right));
    EXPECT_EQ(ids(state->path()), std::vector<int64_t>{dcim});
    held.release(dcim);
    ASSERT_TRUE(waitUntil([&] { return state->path().size() == 2; }));
    EXPECT_EQ(ids(state->path()), (std::vector<int64_t>{dcim, canon}));

    // A click before the listing lands: the key is void.
    auto other = columns();
    other->setLister(held.wrap([this](int64_t folder, std::stop_token stop) { return m_state->db().children(folder, stop); }));
    ASSERT_TRUE(settledColumns(*other));
    held.hold(empty);
    other->select(entryOf(empty), 0);
    EXPECT_TRUE(other->handleKey(Key::down));
    other->select(entryOf(notes), 0);
    held.release(empty);
    ASSERT_TRUE(settledColumns(*other));
    EXPECT_EQ(ids(other->path()), std::vector<int64_t>{notes});
}

TEST_F(ColumnsStateTest, FoldersListedTogetherAllArrive)
{
    HeldLister held;
    held.hold(root);
    held.hold(dcim);
    BrowseSpot spot;
    spot.rootId = root;
    // No entry is selected, so the two folders are the whole path and three columns need listings
    // together: the root, DCIM and 100CANON.
    spot.folders = {entryOf(dcim), entryOf(canon)};
    m_state->browseSpots()[driveId] = spot;
    // Made without a drive, so that the held lister is in place before setDrive. Otherwise the
    // root's listing could begin with the lister it replaces and escape the hold.
    auto state = std::make_unique<ColumnsState>(*m_state, std::nullopt);
    state->setLister(held.wrap([this](int64_t folder, std::stop_token stop) { return m_state->db().children(folder, stop); }));
    state->setDrive(drive());
    EXPECT_TRUE(state->restoreBrowseSpot());
    EXPECT_TRUE(state->isLoading());
    // DCIM is released before its parent. The listings must go to their own folders, whichever
    // lands first.
    held.release(dcim);
    held.release(root);
    ASSERT_TRUE(settledColumns(*state));
    EXPECT_EQ(listed(*state, root), (std::vector<int64_t>{dcim, empty, notes}));
    EXPECT_EQ(listed(*state, dcim), (std::vector<int64_t>{canon, a, b}));
    EXPECT_EQ(listed(*state, canon), std::vector<int64_t>{c});
}

TEST_F(ColumnsStateTest, SpaceWithNothingSelectedTogglesWithoutAnItem)
{
    int beeps = 0;
    QWidget window;
    // Declared before the state, which receives its address, so it is destroyed after the state.
    QuickLook quickLook(m_state.get(), &window);
    quickLook.setBeeper([&] { ++beeps; });
    auto state = columns();
    state->setQuickLook(&quickLook);
    ASSERT_TRUE(settledColumns(*state));
    EXPECT_TRUE(state->handleKey(Key::space));
    // With nothing to preview, the toggle answers with one beep, and the key still counts as
    // taken.
    EXPECT_EQ(beeps, 1);
}

TEST_F(ColumnsStateTest, ThePreviewFollowsThePathWhileItIsShown)
{
    QWidget window;
    QuickLook quickLook(m_state.get(), &window);
    auto state = columns();
    state->setQuickLook(&quickLook);
    state->select(entryOf(dcim), 0);
    ASSERT_TRUE(settledColumns(*state));
    state->select(entryOf(a), 1);
    // Space shows the selected file (its stored picture: the card is offline).
    storeImage("DCIM/a.jpg");
    EXPECT_TRUE(state->handleKey(Key::space));
    ASSERT_TRUE(waitUntil([&] { return quickLook.isPanelVisible(); }));
    // Checked before the lines below dereference the item and its archived part.
    ASSERT_TRUE(quickLook.item() && quickLook.item()->archived);
    EXPECT_EQ(quickLook.item()->archived->path, "DCIM/a.jpg");
    // The next file while it is open.
    storeImage("DCIM/b.jpg");
    // The path moves from a.jpg to b.jpg, and the open panel has to follow without a second Space.
    EXPECT_TRUE(state->handleKey(Key::down));
    ASSERT_TRUE(waitUntil([&] { return quickLook.item()->archived->path == "DCIM/b.jpg"; }));
}

TEST_F(ColumnsStateTest, WithoutADriveRecordNothingShowsAndNoKeyIsTaken)
{
    ColumnsState state(*m_state, std::nullopt);
    EXPECT_TRUE(state.columnFolders().empty());
    // The same key with a drive and nothing selected is taken and selects the first row. Without a
    // drive it is refused.
    EXPECT_FALSE(state.handleKey(Key::down));
    EXPECT_FALSE(state.restoreBrowseSpot());
    // The refused key and the failed restore must not leave a spot behind.
    EXPECT_TRUE(m_state->browseSpots().empty());
}

TEST_F(ColumnsStateTest, ARescanListsTheNewRootAndKeepsThePath)
{
    auto state = columns();
    state->select(entryOf(dcim), 0);
    state->select(entryOf(a), 1);
    ASSERT_TRUE(settledColumns(*state));
    // The start's clean-up deletes the rows of snapshots other than the drive's own, as these are
    // until the record below names them: the rescan is written once that clean-up is over (on a
    // loaded machine it can still be running here).
    ASSERT_TRUE(waitUntil([&] { return !m_state->tasks().isRunning(TaskKind::cleanup, 0); }));
    const int64_t newRoot = rows->root(driveId, 2);
    const int64_t fresh = rows->file(driveId, newRoot, "fresh.txt", 2);
    Drive rescanned = drive();
    rescanned.rootId = newRoot;
    // The changed record keeps the drive's id and brings another root id, so the state has to list
    // the new root while holding a path made under the old one.
    state->setDrive(rescanned);
    ASSERT_TRUE(settledColumns(*state));
    // The first column follows the new root, while DCIM's column stays because the path still
    // holds its old id, even though the new root lists only fresh.txt.
    EXPECT_EQ(state->columnFolders(), (std::vector<int64_t>{newRoot, dcim}));
    EXPECT_EQ(listed(*state, newRoot), std::vector<int64_t>{fresh});
    EXPECT_EQ(listed(*state, dcim), (std::vector<int64_t>{canon, a, b}));
    EXPECT_EQ(ids(state->path()), (std::vector<int64_t>{dcim, a}));
}

} // namespace
