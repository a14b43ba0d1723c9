/*
 * Derives what the window shows from one set of facts, without state or side effects, so equal
 * facts give equal answers. The functions share two tests, whether a search is on and whether the
 * selection is an existing drive, and ask about the search first because it covers the selection.
 * A change to the order of the cases in one function has to be checked against the others, or the
 * toolbar and the view beside it would disagree.
 */
#include "ui/window/ContentRules.h"

#include "catalog/IsolatedName.h"

#include <QCoreApplication>

namespace ContentRules {

namespace {

// Spaces (every space separator, the no-break space included) and tabs; not line breaks.
bool isBlank(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

bool selectionIs(const Facts& facts, SidebarItem::Kind kind)
{
    return facts.selection && facts.selection->kind() == kind;
}

// The selection is a drive that exists.
bool browsing(const Facts& facts)
{
    return selectionIs(facts, SidebarItem::Kind::drive) && facts.selectedDrive;
}

} // namespace

// True at the first character that is no blank: "" and two spaces give false, " a " gives true,
// and so does a lone line break.
bool isSearching(const QString& searchText)
{
    for (const QChar c : searchText) {
        if (!isBlank(c))
            return true;
    }
    return false;
}

// The order is the precedence: a search covers whatever is selected. A selected drive whose record
// is gone falls through to the overview.
DetailKind detailKind(const Facts& facts)
{
    if (isSearching(facts.searchText))
        return DetailKind::search;
    if (browsing(facts))
        return DetailKind::browser;
    if (selectionIs(facts, SidebarItem::Kind::stats))
        return DetailKind::stats;
    return DetailKind::overview;
}

DetailIdentity detailIdentity(const Facts& facts)
{
    const DetailKind kind = detailKind(facts);
    // The drive may be dereferenced here because the browser kind is chosen only when
    // selectedDrive is set.
    return {kind, kind == DetailKind::browser ? facts.selectedDrive->id : 0};
}

bool hidesScanStatusBar(const Facts& facts)
{
    if (isSearching(facts.searchText))
        return false;
    if (browsing(facts)) {
        // A drive without a root id keeps the window's task list visible, whatever its layout;
        // with a root id only the "columns" layout does.
        if (!facts.selectedDrive->rootId)
            return false;
        return facts.driveLayout != QLatin1String("columns");
    }
    if (selectionIs(facts, SidebarItem::Kind::stats))
        return false;
    return facts.hasDrives;
}

ToolbarItems toolbarItems(const Facts& facts)
{
    ToolbarItems items;
    const bool searching = isSearching(facts.searchText);
    // The statistics drop the search field, but not while a search is on: the text must stay
    // within reach to be cleared.
    items.searchField = !(selectionIs(facts, SidebarItem::Kind::stats) && !searching);
    // Depends on the selection alone, so the switch is there during a search and also for a drive
    // whose record is gone.
    items.scopeSwitch = selectionIs(facts, SidebarItem::Kind::drive);
    if (searching)
        return items;
    if (browsing(facts)) {
        if (!facts.selectedDrive->rootId)
            return items;
        items.sortMenu = facts.driveLayout == QLatin1String("columns");
        items.layoutPicker = LayoutPicker::browser;
        items.slider = ScaleControl{QStringLiteral("browserScale"), 0.75, 1.6};
        return items;
    }
    // A selected drive that no longer exists gets the overview as its view but none of the
    // overview's controls.
    if (selectionIs(facts, SidebarItem::Kind::drive) || selectionIs(facts, SidebarItem::Kind::stats))
        return items;
    items.layoutPicker = LayoutPicker::overview;
    if (facts.hasDrives) {
        // The two layouts keep separate settings, so a scale chosen for the list leaves the grid's
        // alone. Any value other than "list" is treated as the grid.
        items.slider = facts.drivesLayout == QLatin1String("list")
            ? ScaleControl{QStringLiteral("listScale"), 0.7, 1.5}
            : ScaleControl{QStringLiteral("gridScale"), 0.6, 1.6};
    }
    return items;
}

// Needs no drive record: the id comes from the selection itself, so a scope can exist for a drive
// that is gone. searchPrompt() therefore tests for the record too before it uses the name.
std::optional<int64_t> searchScopeDriveId(const Facts& facts)
{
    if (!selectionIs(facts, SidebarItem::Kind::drive) || facts.searchAllDrives)
        return std::nullopt;
    return facts.selection->driveId();
}

QString searchPrompt(const Facts& facts)
{
    if (searchScopeDriveId(facts) && facts.selectedDrive) {
        return QCoreApplication::translate("ContentView", "Search “%1”")
            .arg(isolatedName(facts.selectedDrive->displayName()));
    }
    return QCoreApplication::translate("ContentView", "Search all drives");
}

} // namespace ContentRules
