#include "ui/window/DetailViews.h"

#include "ui/browser/DriveBrowserView.h"
#include "ui/insights/SearchView.h"
#include "ui/insights/StatsView.h"
#include "ui/window/DrivesGridView.h"

#include <QWidget>

namespace {

// An empty view on the detail column's background, named for what will stand there.
QWidget* placeholder(const char* name)
{
    auto* view = new QWidget;
    view->setObjectName(QString::fromLatin1(name));
    return view;
}

} // namespace

DetailViews DetailViews::placeholders()
{
    return DetailViews{
        .makeSearch = [](const QString&, std::optional<int64_t>) { return placeholder("searchPlaceholder"); },
        .updateSearch = [](QWidget*, const QString&, std::optional<int64_t>) {},
        .makeBrowser = [](const Drive&) { return placeholder("browserPlaceholder"); },
        .updateBrowser = [](QWidget*, const Drive&) {},
        .makeStats = [] { return placeholder("statsPlaceholder"); },
        .makeOverview = [] { return placeholder("overviewPlaceholder"); },
    };
}

DetailViews DetailViews::standard(AppState& state, QuickLook* quickLook)
{
    DetailViews views = placeholders();
    // A new overview at each showing, with a new anchor.
    views.makeOverview = [&state, quickLook]() -> QWidget* { return new DrivesGridView(state, quickLook); };
    // The browser keeps its state across new records of its drive; equal ones change nothing.
    views.makeBrowser = [&state, quickLook](const Drive& drive) -> QWidget* {
        return new DriveBrowserView(state, drive, quickLook);
    };
    views.updateBrowser = [](QWidget* view, const Drive& drive) {
        if (auto* browser = qobject_cast<DriveBrowserView*>(view))
            browser->setDrive(drive);
    };
    views.makeSearch = [&state](const QString& query, std::optional<int64_t> driveId) -> QWidget* {
        return new SearchView(state, query, driveId);
    };
    views.updateSearch = [](QWidget* view, const QString& query, std::optional<int64_t> driveId) {
        if (auto* search = qobject_cast<SearchView*>(view))
            search->setKey(query, driveId);
    };
    // A new page at each showing: the chart's hover and pin start empty.
    views.makeStats = [&state]() -> QWidget* { return new StatsView(state); };
    return views;
}
