/*
 * Pins down the overview's rules as plain functions, without a widget: column count and cell
 * geometry, arrow keys, clicks, collapsed sections, zoom and the summary's wording. Most tests are
 * tables of cases, traced by name or value so that a failure tells which row broke. The key tests
 * share one set of three sections, and the visible order of drives is passed in as a list of ids.
 * The last test alone needs a catalog and a coordinator, since sections and figures are read from
 * the state.
 */
#include "ui/window/OverviewRules.h"

#include "catalog/Database.h"
#include "support/CoordinatorHarness.h"
#include "ui/window/DriveActions.h"
#include "ui/window/DriveGridGeometry.h"

#include <gtest/gtest.h>

namespace {

using namespace OverviewRules;
using Key = ArrowKeys::Key;
using Action = KeyResult::Action;

TEST(OverviewColumns, CountFromWidthAndZoomMatchesTheGridLaidOut)
{
    struct Case {
        double width;
        double scale;
        int columns;
    };
    // The paddings take 48 of the width and the gap between cells is 12; at scale 0.6 a cell needs
    // 150. So 1000 leaves 952, where five cells need 5 * 150 + 4 * 12 = 798 and six would need
    // 960. One pixel short of a second cell gives one column, and a width with no room at all
    // still gives one.
    for (const Case& c : std::vector<Case>{
             {800, 1.0, 3},
             // The adaptive grid shows five cells of 150 at 1000; the keys walk the same five.
             {1000, 0.6, 5},
             {40, 1.0, 1},
             {0, 1.6, 1},
             {48 + 150, 0.6, 1},
             {48 + 150 + 12 + 150, 0.6, 2},
             {48 + 150 + 12 + 149, 0.6, 1},
             {1100 - 240, 1.6, 2},
         }) {
        SCOPED_TRACE(testing::Message() << c.width << " at " << c.scale);
        EXPECT_EQ(columnCount(false, c.width, c.scale), c.columns);
        // Keys use columnCount() while the layout uses the geometry: if the two differed, up and
        // down would land on a drive that is not above or below the current one.
        const DriveGridGeometry grid = DriveGridGeometry::make(false, c.width, c.scale, 40);
        EXPECT_EQ(grid.columns, c.columns);
        // The cells fill the width between the paddings and are never below their minimum
        // while there is room for one.
        if (c.width - 48 >= cellMinimum(c.scale)) {
            EXPECT_GE(grid.cellWidth, cellMinimum(c.scale));
            EXPECT_LE(grid.columns * grid.cellWidth + (grid.columns - 1) * 12, c.width - 48);
        }
        // The list has one column at whatever width and scale.
        EXPECT_EQ(columnCount(true, c.width, c.scale), 1);
    }
}

TEST(OverviewColumns, ItemsBetweenABandAreWholeRows)
{
    DriveGridGeometry grid = DriveGridGeometry::make(false, 800, 1.0, 10);
    // A fixed height makes the rows easy to follow: with the gap of 12 they start at 0, 112, 224
    // and 336.
    grid.itemHeight = 100;
    EXPECT_EQ(grid.rows(), 4);
    EXPECT_EQ(grid.height(), 4 * 100 + 3 * 12);
    // Item 4 is the second cell of the second row. Its place is counted from inside the paddings,
    // so no 24 or 48 is added.
    EXPECT_EQ(grid.itemRect(4).topLeft(), QPoint(int(std::lround(grid.cellWidth + 12)), 112));
    EXPECT_EQ(grid.itemsBetween(0, 50), std::make_pair(0, 3));
    // The pair is a half-open range of items. The band from 120 to 300 touches the rows at 112 and
    // 224, so items 3 up to but not including 9.
    EXPECT_EQ(grid.itemsBetween(120, 300), std::make_pair(3, 9));
    // The last row holds one drive, so the end stops at the count of 10 and not at 12. A band
    // wholly above the grid gives an empty range.
    EXPECT_EQ(grid.itemsBetween(400, 10000), std::make_pair(9, 10));
    EXPECT_EQ(grid.itemsBetween(-500, -10), std::make_pair(0, 0));
}

// Three sections: 1…5, 6…10, 11.
const Sections three{{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}, {11}};

// With three columns the sections lie as 1 2 3 / 4 5, then 6 7 8 / 9 10, then 11. Up and down keep
// the column and fall back to the last drive of a shorter row: 8 is in column 2, the row above it
// is 4 5, so up gives 5. Right follows the order of drives across sections, but left stops at the
// first column and goes to the sidebar.
TEST(OverviewKeys, GridOfThreeColumns)
{
    struct Case {
        const char* what;
        Key key;
        std::optional<int64_t> current;
        KeyResult result;
    };
    const auto select = [](int64_t id) { return KeyResult{true, Action::select, id}; };
    // The key counts as handled though nothing moves, so it is not passed on. That differs from
    // the empty result expected for space and return with no selection.
    const KeyResult nothing{true, Action::none, 0};
    for (const Case& c : std::vector<Case>{
             {"up from column 2 of a first row: the previous section's last", Key::up, 8, select(5)},
             {"up from column 0 of a first row", Key::up, 6, select(4)},
             {"up within a section", Key::up, 4, select(1)},
             {"up on the first row of the first section", Key::up, 2, nothing},
             {"down to the row below", Key::down, 2, select(5)},
             {"down where the row below is too short", Key::down, 3, select(5)},
             {"down from the last row: the next section, same column", Key::down, 5, select(7)},
             {"down into a shorter next section", Key::down, 10, select(11)},
             {"down on the last row of the last section", Key::down, 11, nothing},
             {"left within a row", Key::left, 5, select(4)},
             {"left in the first column", Key::left, 4, {true, Action::closePreviewAndFocusSidebar, 0}},
             {"right crosses into the next section", Key::right, 5, select(6)},
             {"right on the last drive", Key::right, 11, nothing},
             {"up from a one-drive section: same column of the last row above", Key::up, 11, select(9)},
             {"space previews", Key::space, 7, {true, Action::togglePreview, 7}},
             {"return opens", Key::enter, 7, {true, Action::open, 7}},
             {"focus", Key::focus, 7, {true, Action::focus, 0}},
             {"nothing selected: right", Key::right, std::nullopt, {true, Action::focusAndSelect, 1}},
             {"nothing selected: up", Key::up, std::nullopt, {true, Action::focusAndSelect, 1}},
             {"nothing selected: down", Key::down, std::nullopt, {true, Action::focusAndSelect, 1}},
             {"nothing selected: focus", Key::focus, std::nullopt, {true, Action::focusAndSelect, 1}},
             {"nothing selected: left", Key::left, std::nullopt, {true, Action::focusSidebar, 0}},
             {"nothing selected: space passes", Key::space, std::nullopt, {}},
             {"nothing selected: return passes", Key::enter, std::nullopt, {}},
         }) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(handleKey(c.key, three, 3, false, c.current), c.result);
    }
}

// Rows are single drives here, so left and right have no neighbour to go to: left leaves for the
// sidebar from any row and right opens the drive.
TEST(OverviewKeys, ListLayout)
{
    struct Case {
        const char* what;
        Key key;
        int64_t current;
        KeyResult result;
    };
    const auto select = [](int64_t id) { return KeyResult{true, Action::select, id}; };
    for (const Case& c : std::vector<Case>{
             {"left always hands over to the sidebar", Key::left, 3, {true, Action::closePreviewAndFocusSidebar, 0}},
             {"right opens", Key::right, 3, {true, Action::open, 3}},
             {"down one row", Key::down, 3, select(4)},
             {"up one row", Key::up, 3, select(2)},
             {"down from a section's last row: the next section's first", Key::down, 5, select(6)},
             {"up from a section's first row: the previous section's last", Key::up, 6, select(5)},
         }) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(handleKey(c.key, three, 1, true, c.current), c.result);
    }
}

TEST(OverviewKeys, NoDrivesShownTakesNoKey)
{
    // No drives at all, or every section collapsed: the same empty list.
    for (const Key key : {Key::left, Key::right, Key::up, Key::down, Key::space, Key::enter, Key::focus}) {
        EXPECT_FALSE(handleKey(key, {}, 3, false, std::nullopt).handled);
        // A current drive makes no difference when it is not among the drives shown.
        EXPECT_FALSE(handleKey(key, {}, 1, true, 4).handled);
    }
}

TEST(OverviewKeys, TheCurrentDrive)
{
    const std::vector<int64_t> order{1, 2, 3, 4};
    // The anchor wins over the first selected drive, here 2, as long as it is itself selected.
    EXPECT_EQ(currentDrive(3, {2, 3}, order), 3);
    // An anchor not selected: the first selected.
    EXPECT_EQ(currentDrive(1, {3, 4}, order), 3);
    EXPECT_EQ(currentDrive(std::nullopt, {4}, order), 4);
    // An anchor alone is not enough: with nothing selected there is no current drive.
    EXPECT_EQ(currentDrive(2, {}, order), std::nullopt);
    // In a collapsed section: none.
    EXPECT_EQ(currentDrive(9, {9}, order), std::nullopt);
}

TEST(OverviewClicks, ShiftCtrlAndPlain)
{
    // Ranges run along this visible order, not along the values of the ids.
    const std::vector<int64_t> order{1, 2, 3, 4, 5, 6};
    struct Case {
        const char* what;
        int64_t clicked;
        Qt::KeyboardModifiers modifiers;
        Selection before;
        Selection after;
    };
    // A selection is the set of drives and then the anchor. Shift adds the drives from anchor to
    // click to what was selected: anchor 2 and a click on 5 add 2 to 5 to {1}. The anchor stays,
    // so the next shift click measures from the same drive. Plain and ctrl clicks move the anchor
    // to the clicked drive, even when ctrl has just deselected it.
    for (const Case& c : std::vector<Case>{
             {"plain", 4, Qt::NoModifier, {{1, 2}, 1}, {{4}, 4}},
             {"shift adds the range and keeps the anchor", 5, Qt::ShiftModifier, {{1}, 2}, {{1, 2, 3, 4, 5}, 2}},
             {"shift upwards", 1, Qt::ShiftModifier, {{6}, 3}, {{1, 2, 3, 6}, 3}},
             {"shift with the anchor in a collapsed section is a plain click",
              4,
              Qt::ShiftModifier,
              {{9}, 9},
              {{4}, 4}},
             {"shift without an anchor is a plain click", 4, Qt::ShiftModifier, {{2}, std::nullopt}, {{4}, 4}},
             {"shift and ctrl without an anchor toggle",
              4,
              Qt::ShiftModifier | Qt::ControlModifier,
              {{2}, std::nullopt},
              {{2, 4}, 4}},
             {"ctrl adds", 3, Qt::ControlModifier, {{1}, 1}, {{1, 3}, 3}},
             {"ctrl on the only selected drive leaves none, anchored there", 3, Qt::ControlModifier, {{3}, 1}, {{}, 3}},
         }) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(selectDrive(c.clicked, c.modifiers, c.before, order), c.after);
    }
}

TEST(OverviewSettings, CollapsedKeysInCodePointOrder)
{
    // Keys sort as text, not as numbers, so 12 comes before 3, and main follows the digits.
    EXPECT_EQ(toggleCollapsed(QStringLiteral("3,main"), true, QStringLiteral("12")), QStringLiteral("12,3,main"));
    EXPECT_EQ(toggleCollapsed(QStringLiteral("12,3,main"), false, QStringLiteral("main")), QStringLiteral("12,3"));
    // Empty pieces are dropped; a deleted group's key stays.
    EXPECT_EQ(collapsedKeys(QStringLiteral(",7,,main,")),
              (std::set<QString>{QStringLiteral("7"), QStringLiteral("main")}));
    // Expanding a section that was not stored as collapsed changes nothing.
    EXPECT_EQ(toggleCollapsed(QString(), false, QStringLiteral("main")), QString());
    EXPECT_EQ(sectionKey(std::nullopt), QStringLiteral("main"));
    EXPECT_EQ(sectionKey(12), QStringLiteral("12"));
    EXPECT_TRUE(isList(QStringLiteral("list")));
    // The match is exact, in case and spaces too; any other stored value means the grid.
    for (const char* other : {"grid", "columns", "List", "", "list "})
        EXPECT_FALSE(isList(QString::fromLatin1(other))) << other;
}

TEST(OverviewZoom, StepsStayWithinTheLayoutsBounds)
{
    // 1.58 + 0.04 would be 1.62 and is held at 1.6. The grid runs from 0.6 to 1.6 and the list
    // from 0.7 to 1.5, hence the flag.
    EXPECT_DOUBLE_EQ(zoomed(1.58, 0.04, false), 1.6);
    EXPECT_DOUBLE_EQ(zoomed(1.6, 0.04, false), 1.6);
    EXPECT_DOUBLE_EQ(zoomed(0.62, -0.04, false), 0.6);
    EXPECT_DOUBLE_EQ(zoomed(1.48, 0.04, true), 1.5);
    EXPECT_DOUBLE_EQ(zoomed(0.72, -0.04, true), 0.7);
    EXPECT_DOUBLE_EQ(zoomed(1.0, 0.04, true), 1.04);
    // Grid and list keep their zoom under separate keys, so changing one leaves the other as it
    // was.
    EXPECT_EQ(zoomSetting(true).key, QStringLiteral("listScale"));
    EXPECT_EQ(zoomSetting(false).key, QStringLiteral("gridScale"));
}

// Every text of the window that holds a count takes the form the count asks for.
TEST(OverviewWords, CountsTakeTheirForm)
{
    struct Case {
        int64_t n;
        const char* summary;
        const char* files;
    };
    const Case cases[] = {
        {0, "0 drives · 0 connected · 0 bytes total capacity · 0 bytes used · 0 files indexed", "0 files"},
        {1, "1 drive · 0 connected · 0 bytes total capacity · 0 bytes used · 1 file indexed", "1 file"},
        {2, "2 drives · 0 connected · 0 bytes total capacity · 0 bytes used · 2 files indexed", "2 files"},
        {12345, "12,345 drives · 0 connected · 0 bytes total capacity · 0 bytes used · 12,345 files indexed",
         "12,345 files"},
    };
    for (const Case& c : cases) {
        // The same number serves as the count of drives and of files, so both words are checked at
        // once; zero takes the plural.
        EXPECT_EQ(summaryText(Figures{c.n, 0, 0, 0, c.n}), QString::fromUtf8(c.summary)) << c.n;
        EXPECT_EQ(DriveActions::fileCountText(c.n), QString::fromUtf8(c.files)) << c.n;
    }
}

class OverviewSections : public CoordinatorFixture { };

TEST_F(OverviewSections, GroupsCollapsedAndEmptySectionsAndTheSummary)
{
    const int64_t a = m_db->addDrive(volume("A", "Alpha"), std::nullopt, std::nullopt);
    const int64_t b = m_db->addDrive(volume("B", "Beta"), std::nullopt, std::nullopt);
    const int64_t c = m_db->addDrive(volume("C", "Gamma"), std::nullopt, std::nullopt);
    // A is scanned with an index larger than the drive; B never was (its volume's used space
    // counts: 900 of 1000, as its mount records it); C is scanned.
    m_db->sync([&] {
        // Written before the coordinator starts, so it loads these figures with the drives.
        m_db->connection().run("UPDATE drives SET capacity=1000000000000, used=5, total_size=1200000000000, "
                               "file_count=1234567, last_scan_at=1 WHERE id=?",
                               {a});
        m_db->connection().run("UPDATE drives SET capacity=2000, used=700, total_size=0, file_count=0 WHERE id=?", {b});
        m_db->connection().run("UPDATE drives SET capacity=3000, used=2000, total_size=1500, file_count=10, "
                               "last_scan_at=1 WHERE id=?",
                               {c});
    });
    // The same uuid as the stored drive's makes this volume count as that drive connected.
    m_watcher.mountedAtStart.push_back(volume("B", "Beta"));
    AppState& state = start();
    settle();

    // No groups: all drives in one list, whatever is collapsed.
    EXPECT_EQ(sections(state, {QStringLiteral("main")}), (Sections{{a, b, c}}));

    const Figures f = summaryFigures(state);
    // Space in use is taken per drive: A's index of 1.2 TB is cut to its capacity of 1 TB, B gives
    // the 900 of its mounted volume, and offline C gives its index of 1500 rather than the stored
    // 2000. Capacity likewise takes B's mounted 1000 over the stored 2000.
    EXPECT_EQ(f, (Figures{3, 1, 1'000'000'000'000 + 1000 + 3000, 1'000'000'000'000 + 900 + 1500, 1234567 + 10}));
    const QString text = summaryText(f);
    EXPECT_TRUE(text.startsWith(QStringLiteral("3 drives · 1 connected · "))) << text.toStdString();
    // The number is formatted through QLocale here, so the check holds whatever separator the
    // locale uses.
    EXPECT_TRUE(text.endsWith(QLocale().toString(qlonglong(1234577)) + QStringLiteral(" files indexed")))
        << text.toStdString();

    const int64_t g1 = m_db->createGroup("Photos");
    const int64_t g2 = m_db->createGroup("Empty");
    m_db->setGroup(b, g1);
    // The groups were written straight to the database; without both reloads the state would still
    // show one list.
    state.reloadGroups();
    state.reloadDrives();
    // The main section comes last; the empty group adds nothing.
    EXPECT_EQ(sections(state, {}), (Sections{{b}, {a, c}}));
    // A collapsed section is left out altogether rather than kept as an empty one. With all of
    // them collapsed the result is the empty list for which handleKey() takes no key.
    EXPECT_EQ(sections(state, {QString::number(g1)}), (Sections{{a, c}}));
    EXPECT_EQ(sections(state, {QString::number(g1), QStringLiteral("main"), QString::number(g2)}), Sections{});
}

} // namespace
