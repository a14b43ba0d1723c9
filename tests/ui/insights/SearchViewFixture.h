#pragma once

#include "HeldQueries.h"

#include "core/TaskBoard.h"
#include "support/CoordinatorHarness.h"
#include "ui/insights/SearchHeader.h"
#include "ui/insights/SearchResultsModel.h"
#include "ui/insights/SearchView.h"

#include <QLabel>
#include <QTableView>

#include <memory>

// A coordinator over a real catalog with two drives, Photos and Films, neither connected, and
// search views whose queries are held until the test lets them answer.
class SearchViewFixture : public CoordinatorFixture {
protected:
    void SetUp() override
    {
        photos = m_db->addDrive(volume("P", "Photos"), std::nullopt, std::nullopt);
        films = m_db->addDrive(volume("F", "Films"), std::nullopt, std::nullopt);
        state = &start();
    }
    void TearDown() override
    {
        views.clear();
        held.releaseAll();
        EXPECT_TRUE(waitUntil([&] { return state->tasks().runningBodies() == 0; }));
        CoordinatorFixture::TearDown();
    }

    SearchView& makeView(const QString& query, std::optional<int64_t> driveId = std::nullopt)
    {
        views.push_back(std::make_unique<SearchView>(*state, query, driveId, held.body()));
        SearchView& view = *views.back();
        view.resize(1000, 500);
        return view;
    }

    // A hit of a file in a folder of the drive.
    SearchResult hit(int64_t id, const std::string& name, int64_t size = 1000, std::optional<Date> modified = {},
                     std::optional<int64_t> driveId = std::nullopt) const
    {
        SearchResult r;
        r.entry.id = id;
        r.entry.driveId = driveId.value_or(photos);
        r.entry.parentId = 5000 + id;
        r.entry.name = name;
        r.entry.size = size;
        r.entry.modified = modified;
        r.entry.kindDesc = "JPEG image";
        r.driveName = r.entry.driveId == photos ? "Photos" : "Films";
        r.folderPath = "/DCIM";
        return r;
    }

    // Ends the quiet spell, lets the one query in flight answer and waits for its rows.
    void answerNext(SearchView& view)
    {
        const std::size_t callsBefore = held.count();
        m_scheduler.fireAfter(SearchRuns::quietMs);
        ASSERT_TRUE(waitUntil([&] { return held.count() == callsBefore + 1; }));
        held.releaseOne();
        ASSERT_TRUE(waitUntil([&] { return !view.searching(); }));
    }

    std::vector<std::string> names(const SearchView& view) const
    {
        std::vector<std::string> shown;
        for (const SearchResult& r : view.model()->results())
            shown.push_back(r.entry.name);
        return shown;
    }

    static QString status(const SearchView& view) { return view.header()->statusText(); }

    int64_t photos = 0;
    int64_t films = 0;
    AppState* state = nullptr;
    HeldQueries held;
    std::vector<std::unique_ptr<SearchView>> views;
};
