/*
 * Checks the rules that turn the state of the window into what it shows: the kind of detail view,
 * whether the scan status bar is hidden, the toolbar's items, the search prompt and the search's
 * scope. The rules are plain functions of a Facts value, so no window, coordinator or catalog is
 * needed. Small builders make the Facts, and a table pairs them with the expected answers.
 */
#include "ui/window/ContentRules.h"

#include <gtest/gtest.h>

namespace {

using namespace ContentRules;

// The name is the same for each drive, so only the id and the label tell two apart. A scanned
// drive is one with a root: drive 7 gets root 700, an unscanned one keeps the default.
Drive drive(int64_t id, bool scanned, const std::string& label = {})
{
    Drive d;
    d.id = id;
    d.name = "Photos";
    d.label = label;
    if (scanned)
        d.rootId = id * 100;
    return d;
}

// The selection and the drive found for it are given apart, so a test can select drive 7 while no
// such drive is found.
Facts facts(std::optional<SidebarItem> selection, std::optional<Drive> found = std::nullopt, bool hasDrives = true)
{
    Facts f;
    f.selection = selection;
    f.selectedDrive = std::move(found);
    f.hasDrives = hasDrives;
    return f;
}

// Returns a changed copy. It sets both layouts as well as the text, so an argument left out puts
// that layout back to "detail" or "grid".
Facts with(Facts f, const QString& search, const QString& driveLayout = QStringLiteral("detail"),
           const QString& drivesLayout = QStringLiteral("grid"))
{
    f.searchText = search;
    f.driveLayout = driveLayout;
    f.drivesLayout = drivesLayout;
    return f;
}

// The key of the setting that a slider edits, then its least and greatest value. The overview's
// grid and list have separate keys, so each keeps its own scale.
const ScaleControl browserScale{QStringLiteral("browserScale"), 0.75, 1.6};
const ScaleControl gridScale{QStringLiteral("gridScale"), 0.6, 1.6};
const ScaleControl listScale{QStringLiteral("listScale"), 0.7, 1.5};

// The first field names the row in a failure message; the fields after the facts are the expected
// answers.
struct Case {
    const char* what;
    Facts facts;
    DetailKind detail;
    bool hidesStatusBar;
    ToolbarItems toolbar;
};

// The sort menu comes last here, as few rows need it, but third in ToolbarItems. The initialiser
// goes by position, so the two orders must not be mixed up.
ToolbarItems items(bool search, bool scope, LayoutPicker picker = LayoutPicker::none,
                   std::optional<ScaleControl> slider = std::nullopt, bool sortMenu = false)
{
    return ToolbarItems{search, scope, sortMenu, picker, slider};
}

// Search text wins over any selection. The scope switch appears with the search field whenever a
// drive is selected, even one that is gone. The status bar is hidden over the browser of a scanned
// drive, except in columns, and over an overview that has drives.
TEST(ContentRules, DetailTaskListAndToolbarFollowTheFacts)
{
    const SidebarItem seven = SidebarItem::drive(7);
    // An unknown layout falls back: "tiles" in the browser acts as details, "columns" in the
    // overview as the grid. A drive never scanned gets neither picker nor slider, and an empty
    // archive keeps the picker but loses the slider.
    const Case cases[] = {
        {"search, a drive selected", with(facts(seven, drive(7, true)), QStringLiteral("a")), DetailKind::search, false,
         items(true, true)},
        {"search, overview", with(facts(SidebarItem::overview()), QStringLiteral(" a ")), DetailKind::search, false,
         items(true, false)},
        {"search, statistics", with(facts(SidebarItem::stats()), QStringLiteral("x")), DetailKind::search, false,
         items(true, false)},
        {"browser, details", facts(seven, drive(7, true)), DetailKind::browser, true,
         items(true, true, LayoutPicker::browser, browserScale)},
        {"browser, gallery", with(facts(seven, drive(7, true)), {}, QStringLiteral("gallery")), DetailKind::browser,
         true, items(true, true, LayoutPicker::browser, browserScale)},
        {"browser, columns", with(facts(seven, drive(7, true)), {}, QStringLiteral("columns")), DetailKind::browser,
         false, items(true, true, LayoutPicker::browser, browserScale, true)},
        {"browser, unknown layout", with(facts(seven, drive(7, true)), {}, QStringLiteral("tiles")),
         DetailKind::browser, true, items(true, true, LayoutPicker::browser, browserScale)},
        {"browser, never scanned", facts(seven, drive(7, false)), DetailKind::browser, false, items(true, true)},
        {"browser, never scanned, columns", with(facts(seven, drive(7, false)), {}, QStringLiteral("columns")),
         DetailKind::browser, false, items(true, true)},
        {"statistics", facts(SidebarItem::stats()), DetailKind::stats, false, items(false, false)},
        {"overview, grid", facts(SidebarItem::overview()), DetailKind::overview, true,
         items(true, false, LayoutPicker::overview, gridScale)},
        {"overview, list", with(facts(SidebarItem::overview()), {}, {}, QStringLiteral("list")), DetailKind::overview,
         true, items(true, false, LayoutPicker::overview, listScale)},
        {"overview, an old layout value", with(facts(SidebarItem::overview()), {}, {}, QStringLiteral("columns")),
         DetailKind::overview, true, items(true, false, LayoutPicker::overview, gridScale)},
        {"overview, empty archive", facts(SidebarItem::overview(), std::nullopt, false), DetailKind::overview, false,
         items(true, false, LayoutPicker::overview)},
        {"no selection", facts(std::nullopt), DetailKind::overview, true,
         items(true, false, LayoutPicker::overview, gridScale)},
        {"the selected drive is gone", facts(seven), DetailKind::overview, true, items(true, true)},
        {"the selected drive is gone, empty archive", facts(seven, std::nullopt, false), DetailKind::overview, false,
         items(true, true)},
        {"only spaces and tabs", with(facts(SidebarItem::stats()), QStringLiteral(" \t ")), DetailKind::stats, false,
         items(false, false)},
    };
    for (const Case& c : cases) {
        // Adds the row's name to each failure below, which would otherwise point to the same line
        // for every row.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(detailKind(c.facts), c.detail);
        EXPECT_EQ(hidesScanStatusBar(c.facts), c.hidesStatusBar);
        const ToolbarItems toolbar = toolbarItems(c.facts);
        // Compared field by field, so a failure tells which item is wrong.
        EXPECT_EQ(toolbar.searchField, c.toolbar.searchField);
        EXPECT_EQ(toolbar.scopeSwitch, c.toolbar.scopeSwitch);
        EXPECT_EQ(toolbar.sortMenu, c.toolbar.sortMenu);
        EXPECT_EQ(toolbar.layoutPicker, c.toolbar.layoutPicker);
        EXPECT_EQ(toolbar.slider, c.toolbar.slider);
    }
}

TEST(ContentRules, SearchingIgnoresSpacesAndTabsOnly)
{
    // The no-break space and the em space count as spaces. A newline and U+2028, the line
    // separator, do not, so either one alone starts a search.
    const struct {
        const char* text;
        bool searching;
    } cases[] = {
        {"", false},  {"  ", false},  {"\t", false},           {" \t", false},   {" a ", true},
        {"\n", true}, {" \n ", true}, {"\u00a0\u2003", false}, {"\u2028", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isSearching(QString::fromUtf8(c.text)), c.searching) << c.text;
}

TEST(ContentRules, TheBrowserIsKnownByItsDrive)
{
    Facts first = facts(SidebarItem::drive(7), drive(7, true));
    Facts renamed = facts(SidebarItem::drive(7), drive(7, true, "Archive"));
    Facts other = facts(SidebarItem::drive(8), drive(8, true));
    // The label is not part of the identity: a renamed drive keeps its browser, while another id
    // asks for a new one.
    EXPECT_EQ(detailIdentity(first), detailIdentity(renamed));
    EXPECT_NE(detailIdentity(first), detailIdentity(other));
    // The search view is one view whatever its text.
    EXPECT_EQ(detailIdentity(with(first, QStringLiteral("a"))), detailIdentity(with(other, QStringLiteral("ab"))));
}

TEST(ContentRules, ThePromptNamesTheDriveOnlyWhileTheSearchIsNarrowedToIt)
{
    const QString all = QStringLiteral("Search all drives");
    // The name stands between the isolate characters, so its writing direction cannot disturb the
    // quotation marks around it.
    const QString photos = QStringLiteral("Search “\u2068Photos\u2069”");
    Facts narrowed = facts(SidebarItem::drive(7), drive(7, true));
    EXPECT_EQ(searchPrompt(narrowed), photos);
    EXPECT_EQ(searchScopeDriveId(narrowed), 7);

    // A label, when there is one, takes the place of the name.
    Facts labelled = facts(SidebarItem::drive(7), drive(7, true, "Travel"));
    EXPECT_EQ(searchPrompt(labelled), QStringLiteral("Search “\u2068Travel\u2069”"));

    Facts allDrives = narrowed;
    // The drive stays selected; this flag alone widens the search, and the scope becomes empty.
    allDrives.searchAllDrives = true;
    EXPECT_EQ(searchPrompt(allDrives), all);
    EXPECT_EQ(searchScopeDriveId(allDrives), std::nullopt);

    // A drive that is gone narrows the search to its id, but the prompt cannot name it.
    EXPECT_EQ(searchPrompt(facts(SidebarItem::drive(7))), all);
    // The scope comes from the selection, not from the drive found for it.
    EXPECT_EQ(searchScopeDriveId(facts(SidebarItem::drive(7))), 7);
    EXPECT_EQ(searchPrompt(facts(SidebarItem::overview())), all);
    EXPECT_EQ(searchPrompt(facts(SidebarItem::stats())), all);
}

} // namespace
