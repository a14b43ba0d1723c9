/*
 * Checks when a search view asks its query, what it shows meanwhile and how it words the outcome.
 * A key, meaning text plus drive scope, waits for the quiet spell on the fake scheduler, then runs
 * as a background task that the fixture holds until the test releases it. Tests therefore fire the
 * spell, wait until the query has been called, look at the searching state, release it and wait
 * for searching to end. The last test leaves the held query out and searches the catalog itself.
 */
#include "SearchViewFixture.h"

#include "support/QueueLatch.h"
#include "ui/insights/SearchEmptyView.h"
#include "ui/kit/Spinner.h"

#include <gtest/gtest.h>

namespace {

using SearchRunsTest = SearchViewFixture;

TEST_F(SearchRunsTest, KeysTypedInQuickSuccessionRunOneQueryForTheWholeTextAfterTheQuietSpell)
{
    // The query is echoed in the file name, so the rows on show tell which query produced them.
    held.setAnswer([&](const std::string& q) { return Database::SearchHits{{hit(1, q + ".jpg")}, false, false}; });
    SearchView& view = makeView(QStringLiteral("p"));
    EXPECT_TRUE(view.searching());
    EXPECT_EQ(status(view), QStringLiteral("Searching…"));
    view.setKey(QStringLiteral("ph"), std::nullopt);
    view.setKey(QStringLiteral("pho"), std::nullopt);
    // Nothing is asked before the quiet spell of the last key has passed.
    EXPECT_FALSE(state->tasks().isRunning(TaskKind::search, view.runs().slot()));
    // The first key and both changes each scheduled a spell: "p", "ph" and "pho". The two outdated
    // ones are not withdrawn but must start nothing when they fire, which the single call below
    // confirms.
    EXPECT_EQ(m_scheduler.pending(SearchRuns::quietMs), 3);

    answerNext(view);
    ASSERT_EQ(held.count(), 1u);
    EXPECT_EQ(held.call(0).query, "pho");
    EXPECT_EQ(held.call(0).driveId, std::nullopt);
    EXPECT_EQ(held.call(0).limit, 2000);
    EXPECT_EQ(names(view), std::vector<std::string>{"pho.jpg"});
    // isVisibleTo() answers for the case that the view were shown, so the check works without
    // showing it.
    EXPECT_FALSE(view.header()->spinner()->isVisibleTo(&view));
}

TEST_F(SearchRunsTest, AKeyChangeStopsTheQueryInFlightAndOnlyTheNewestKeyRunsOnceItEnded)
{
    // Naming the file after the query makes hits of the stopped query recognisable should they
    // ever appear.
    held.setAnswer([&](const std::string& q) { return Database::SearchHits{{hit(1, q + ".jpg")}, false, false}; });
    SearchView& view = makeView(QStringLiteral("photos"), photos);
    m_scheduler.fireAfter(SearchRuns::quietMs);
    ASSERT_TRUE(waitUntil([&] { return held.count() == 1u; }));
    EXPECT_EQ(held.call(0).driveId, photos);
    EXPECT_FALSE(held.call(0).stop.stop_requested());

    // The same text over all drives is another key: the query in flight is asked to stop at once.
    view.setKey(QStringLiteral("photos"), std::nullopt);
    EXPECT_TRUE(held.call(0).stop.stop_requested());
    EXPECT_TRUE(view.searching());
    // The task's id is kept to prove later that the same task still holds the slot after two more
    // spells have passed.
    const std::optional<TaskId> first = state->tasks().current(TaskKind::search, view.runs().slot());
    // Lets the all-drives "photos" key come due while the first query still runs, so that "videos"
    // has a waiting key to replace.
    m_scheduler.fireAfter(SearchRuns::quietMs);
    view.setKey(QStringLiteral("videos"), std::nullopt);
    m_scheduler.fireAfter(SearchRuns::quietMs);
    // Still the one in flight; only the newest key waits.
    EXPECT_EQ(state->tasks().current(TaskKind::search, view.runs().slot()), first);
    EXPECT_EQ(held.count(), 1u);

    held.releaseOne();
    // A stop request alone starts nothing new; the next query begins once the held body has really
    // ended. The second call being "videos" shows that the key in between was dropped.
    ASSERT_TRUE(waitUntil([&] { return held.count() == 2u; }));
    EXPECT_EQ(held.call(1).query, "videos");
    EXPECT_EQ(held.call(1).driveId, std::nullopt);
    // The stopped query's hits never show.
    settle();
    EXPECT_TRUE(view.searching());
    EXPECT_EQ(view.model()->rowCount(), 0);

    held.releaseOne();
    ASSERT_TRUE(waitUntil([&] { return !view.searching(); }));
    EXPECT_EQ(names(view), std::vector<std::string>{"videos.jpg"});

    // The same key again runs nothing and keeps what is shown.
    view.setKey(QStringLiteral("videos"), std::nullopt);
    // An unchanged key does not even schedule a spell, so there is nothing to fire.
    EXPECT_EQ(m_scheduler.pending(SearchRuns::quietMs), 0);
    EXPECT_FALSE(view.searching());

    // A change of scope alone searches again.
    view.setKey(QStringLiteral("videos"), films);
    EXPECT_TRUE(view.searching());
    EXPECT_EQ(names(view), std::vector<std::string>{"videos.jpg"}); // old rows stay meanwhile
    answerNext(view);
    // Call 2 is the third query of the test, after the stopped "photos" and the answered "videos".
    EXPECT_EQ(held.call(2).driveId, films);
    EXPECT_EQ(held.count(), 3u);
}

TEST_F(SearchRunsTest, AViewDestroyedDuringAHeldQueryStopsItAndItsEndFindsNothing)
{
    // The returned reference is not kept, since `views` owns the view and clearing it below
    // destroys it in mid-query.
    makeView(QStringLiteral("photos"));
    m_scheduler.fireAfter(SearchRuns::quietMs);
    ASSERT_TRUE(waitUntil([&] { return held.count() == 1u; }));
    views.clear();
    // The record of the call outlives the view, so its stop token can still be asked.
    EXPECT_TRUE(held.call(0).stop.stop_requested());
    held.releaseOne();
    // The body ends only now, with no view left to receive its hits. The settling after it gives
    // anything still queued the chance to arrive while the test is watching.
    EXPECT_TRUE(waitUntil([&] { return state->tasks().runningBodies() == 0; }));
    settle();
}

TEST_F(SearchRunsTest, TheHeaderCountsTheHitsForTheQueryAsTyped)
{
    const struct {
        int64_t count;
        bool truncated;
        const char* query;
        const char* expected;
    } cases[] = {
        {2000, true, "q", "First 2,000 results for “\u2068q\u2069” — refine your search to see more"},
        {1, false, "q", "1 result for “\u2068q\u2069”"},
        {1234, false, "%1 <b>", "1,234 results for “\u2068%1 <b>\u2069”"},
        {0, false, " spaced  ", "0 results for “\u2068 spaced  \u2069”"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SearchHeader::summary(c.count, c.truncated, QString::fromUtf8(c.query)), QString::fromUtf8(c.expected))
            << c.query;

    // Shown as typed: plain text, never markup.
    held.setAnswer([&](const std::string&) { return Database::SearchHits{{hit(1, "b.jpg")}, false, false}; });
    // The same awkward query goes through a real view, because the summary alone cannot show how
    // the label treats markup.
    SearchView& view = makeView(QStringLiteral("%1 <b>"));
    answerNext(view);
    EXPECT_EQ(status(view), QStringLiteral("1 result for “\u2068%1 <b>\u2069”"));
    EXPECT_EQ(view.header()->statusLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(view.header()->hintLabel()->text(), QStringLiteral("Double-click a result to open its folder"));
}

TEST_F(SearchRunsTest, ALongQueryIsCutInTheHeaderAndNeverWidensTheView)
{
    held.setAnswer([&](const std::string&) { return Database::SearchHits{{hit(1, "a.jpg")}, false, false}; });
    // Sets the yardstick: same size, same single hit, differing only in the length of the query.
    SearchView& shortQuery = makeView(QStringLiteral("a"));
    shortQuery.resize(700, 400);
    shortQuery.show();
    answerNext(shortQuery);
    SearchView& longQuery = makeView(QString(300, QLatin1Char('a')));
    longQuery.resize(700, 400);
    longQuery.show();
    answerNext(longQuery);
    // Both views are laid out on posted events, which a loaded machine may not have delivered yet.
    const QLabel* status = longQuery.header()->statusLabel();
    // Waits for two things: the text on the label fits its width, and the long query asks for no
    // more room than the short one.
    ASSERT_TRUE(waitUntil([&] {
        return status->fontMetrics().horizontalAdvance(status->text()) <= status->width() &&
               longQuery.minimumSizeHint().width() <= shortQuery.minimumSizeHint().width();
    }));
    // The hint gives way to the long status, so the view can only need less.
    EXPECT_LE(longQuery.minimumSizeHint().width(), shortQuery.minimumSizeHint().width());
    // The header keeps the whole status, all 300 letters, while the label shows a cut copy. Here
    // `status` names the label and hides the fixture's helper, so the header is asked directly.
    EXPECT_TRUE(longQuery.header()->statusText().contains(QString(300, QLatin1Char('a'))));
    // The summary for one hit contains no ellipsis of its own, so finding one in this text proves
    // that it was cut.
    const QString shown = longQuery.header()->statusLabel()->text();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_LE(longQuery.header()->statusLabel()->fontMetrics().horizontalAdvance(shown),
              longQuery.header()->statusLabel()->width());
}

TEST_F(SearchRunsTest, NoHitsOrAFailingQueryShowTheEmptyViewOnlyOnceSearchingEnded)
{
    // A failed query has to end the search in the same way as one without hits, so both passes
    // share every check.
    for (const bool failing : {false, true}) {
        SCOPED_TRACE(failing ? "failing" : "no hits");
        held.setFailing(failing);
        // Calls add up over both passes, so each pass counts from where it began.
        const std::size_t before = held.count();
        SearchView& view = makeView(QStringLiteral("nothing"));
        // Having no rows yet is not a result: the empty view must stay away both before the query
        // is asked and while it is held.
        EXPECT_FALSE(view.showsEmptyView());
        m_scheduler.fireAfter(SearchRuns::quietMs);
        ASSERT_TRUE(waitUntil([&] { return held.count() == before + 1; }));
        EXPECT_EQ(status(view), QStringLiteral("Searching…"));
        EXPECT_FALSE(view.showsEmptyView());
        held.releaseOne();
        ASSERT_TRUE(waitUntil([&] { return !view.searching(); }));
        EXPECT_TRUE(view.showsEmptyView());
        EXPECT_EQ(view.emptyView()->titleLabel()->text(), QStringLiteral("No Results for “\u2068nothing\u2069”"));
        EXPECT_EQ(view.emptyView()->titleLabel()->textFormat(), Qt::PlainText);

        // The next search shows the table again while it runs, with the old (no) rows.
        view.setKey(QStringLiteral("nothing more"), std::nullopt);
        EXPECT_FALSE(view.showsEmptyView());
        // The view goes before the spell for "nothing more" is fired, so that query is never asked
        // and the next pass can expect exactly one new call.
        views.clear();
    }
}

// The view over the catalog itself: 2001 files match, while an analysis holds its own queue.
TEST_F(SearchRunsTest, TheCatalogsSearchAnswersBehindAHeldAnalysisAndCutsAtTwoThousand)
{
    m_db->sync([&] {
        Connection& c = m_db->connection();
        c.run("INSERT INTO entries(drive_id, snapshot, parent_id, name, is_dir) VALUES(?, 1, NULL, 'Photos', 1)",
              {photos});
        const int64_t root = c.lastInsertRowId();
        // The recursive query counts x from 1 to 2001 and writes "q 1.jpg" to "q 2001.jpg", one
        // file more than the limit of 2,000. The root's name "Photos" has no "q" and adds no hit.
        c.run("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n WHERE x<2001) "
              "INSERT INTO entries(drive_id, snapshot, parent_id, name, is_dir, size) "
              "SELECT ?, 1, ?, 'q '||x||'.jpg', 0, x FROM n",
              {photos, root});
        c.run("UPDATE drives SET snapshot=1, root_id=? WHERE id=?", {root, photos});
    });
    // Occupies the analysis queue until the release at the end. A search that had to wait for that
    // queue would never finish below.
    QueueLatch analysis(m_db->analysisQueue());
    // No query body is passed, unlike in makeView(), so this view uses the catalog's own search
    // and there is nothing to release.
    SearchView view(*state, QStringLiteral("q"), std::nullopt);
    m_scheduler.fireAfter(SearchRuns::quietMs);
    ASSERT_TRUE(waitUntil([&] { return !view.searching(); }));
    EXPECT_EQ(view.model()->rowCount(), 2000);
    EXPECT_TRUE(view.truncated());
    EXPECT_EQ(status(view),
              QStringLiteral("First 2,000 results for “\u2068q\u2069” — refine your search to see more"));
    // The files lie directly under the root, whose path is a bare slash.
    EXPECT_EQ(view.model()->results().front().folderPath, "/");
    analysis.release();
}

} // namespace
