// Long names and queries in the detail area of the minimum window (860 points less the sidebar at
// its usual width): each line that holds one shortens only the name or query with "…" and keeps
// its own words, the whole text stays as tooltip and accessible name, and nothing runs past its
// room.

#include "SearchViewFixture.h"

#include "ui/insights/SearchEmptyView.h"
#include "ui/insights/StatsView.h"
#include "ui/kit/ShortenedLabel.h"
#include "ui/settings/MenuBarView.h"
#include "ui/window/ContentView.h"

#include <QAccessible>
#include <QApplication>
#include <QFontMetricsF>
#include <QMenu>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr int narrowest = 860 - ContentView::sidebarIdealWidth;
const QChar ellipsis(0x2026);

class LongTextsTest : public SearchViewFixture {
protected:
    // Measures with the label's own font, so the result can be compared with the label's width.
    static qreal advance(const QLabel* label, const QString& text)
    {
        return QFontMetricsF(label->font()).horizontalAdvance(text);
    }
};

TEST_F(LongTextsTest, TheSearchHeaderLetsTheHintGoFirstAndThenShortensOnlyTheQuery)
{
    // Set before answerNext(), because a held query asks for its answer only when it is let go.
    held.setAnswer([&](const std::string&) { return Database::SearchHits{{hit(1, "a.jpg")}, true, false}; });
    const QString query = QString(60, QLatin1Char('q'));
    SearchView& view = makeView(query);
    view.resize(narrowest, 400);
    view.show();
    answerNext(view);
    QApplication::processEvents();
    const SearchHeader* header = view.header();
    const QString shown = header->statusLabel()->text();
    // isVisibleTo() tells whether the hint itself was hidden, whatever the state of the windows
    // above it.
    EXPECT_FALSE(header->hintLabel()->isVisibleTo(&view));
    // The sentence's own words stay whole; the query gives way at its end.
    EXPECT_TRUE(shown.startsWith(QStringLiteral("First 1 results for “"))) << shown.toStdString();
    // The ellipsis stands before U+2069, the mark that closes the query's direction isolate.
    // Cutting behind it would lose the mark and let the query's direction affect the words that
    // follow.
    EXPECT_TRUE(shown.endsWith(ellipsis + QStringLiteral("\u2069” — refine your search to see more")))
        << shown.toStdString();
    EXPECT_LE(advance(header->statusLabel(), shown), header->statusLabel()->width());
    EXPECT_EQ(header->statusLabel()->toolTip(), header->statusText());
    EXPECT_EQ(header->statusLabel()->accessibleName(), header->statusText());

    // Wide enough for both, both are whole.
    view.resize(1400, 400);
    QApplication::processEvents();
    EXPECT_TRUE(header->hintLabel()->isVisibleTo(&view));
    // The shortening is worked out again for the new width, so the label returns to the full
    // sentence.
    EXPECT_EQ(header->statusLabel()->text(), header->statusText());
}

TEST_F(LongTextsTest, TheNoResultsHeadlineShortensAVeryLongQueryAtItsEndInsideTheView)
{
    held.setAnswer([&](const std::string&) { return Database::SearchHits{}; });
    // Far longer than any window is wide, so the headline has to be cut and must not widen the
    // view instead.
    const QString query = QString(10'000, QLatin1Char('w'));
    SearchView& view = makeView(query);
    view.resize(narrowest, 400);
    view.show();
    answerNext(view);
    QApplication::processEvents();
    ASSERT_TRUE(view.showsEmptyView());
    const QLabel* title = view.emptyView()->titleLabel();
    const QString shown = title->text();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("No Results for “\u2068www"))) << shown.left(40).toStdString();
    EXPECT_TRUE(shown.endsWith(ellipsis + QStringLiteral("\u2069”"))) << shown.right(10).toStdString();
    // Measured against the contents rectangle, which leaves out the label's margins; the two
    // checks below keep the label itself inside the view.
    EXPECT_LE(advance(title, shown), title->contentsRect().width());
    EXPECT_GE(title->geometry().left(), 0);
    EXPECT_LE(title->geometry().right(), view.width());
    EXPECT_EQ(title->toolTip(), SearchEmptyView::title(query));
    EXPECT_EQ(title->accessibleName(), SearchEmptyView::title(query));
}

TEST_F(LongTextsTest, TheStatisticsLegendCutsItsTitlesWithAnEllipsis)
{
    StatsView page(*state);
    page.resize(narrowest, 700);
    page.show();
    QList<ShortenedLabel*> titles;
    for (std::size_t row = 0; row < 4; ++row)
        titles << page.legendTitle(row);
    // The last title having both a width and a text is taken as the sign that the legend is filled
    // and laid out.
    ASSERT_TRUE(waitUntil([&] { return titles.back()->width() > 0 && !titles.back()->text().isEmpty(); }));
    // The longest title does not fit there.
    EXPECT_TRUE(std::any_of(titles.begin(), titles.end(), [](const ShortenedLabel* title) { return title->shortened(); }));
    for (const ShortenedLabel* title : titles) {
        SCOPED_TRACE(title->text().toStdString());
        EXPECT_FALSE(title->text().isEmpty());
        // For a ShortenedLabel, text() stays the whole title and shownText() is what fits. The
        // search header's label differs: its text() is already the shortened sentence.
        const QString shown = title->shownText();
        EXPECT_LE(advance(title, shown), title->contentsRect().width());
        if (title->shortened()) {
            EXPECT_TRUE(shown.endsWith(ellipsis)) << shown.toStdString();
        }
        // The cast is needed because Qt takes a pointer to a non-const object; nothing is changed
        // through it. Screen readers must get the whole title even where the painted one is cut.
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(const_cast<ShortenedLabel*>(title));
        ASSERT_NE(access, nullptr);
        EXPECT_EQ(access->text(QAccessible::Name), title->text());
    }
}

TEST_F(LongTextsTest, ALegendTitleKeepsItsFirstWordBeforeItsFigureShrinks)
{
    // Figures of tens of thousands of terabytes: wider than the room a narrow window leaves them.
    m_db->sync([&] {
        // About 44,444 TB of capacity, 33,333 TB used and 11,111 TB indexed, which leaves 22,222
        // TB blocked and 11,111 TB free. The values are still far below the limit of int64_t.
        m_db->connection().run("UPDATE drives SET capacity=?, used=?, total_size=?, last_scan_at=1, root_id=1 "
                               "WHERE id=?",
                               {int64_t(44'444'444'444'444'444), int64_t(33'333'333'333'333'333),
                                int64_t(11'111'111'111'111'111), photos});
    });
    // The update went straight to the database, so the coordinator has to read its drives again
    // before the page is built.
    state->reloadDrives();
    StatsView page(*state);
    page.resize(narrowest, 700);
    page.show();
    ASSERT_TRUE(waitUntil([&] { return page.legendTitle(3)->width() > 0 && !page.legendFigure(3)->text().isEmpty(); }));
    QApplication::processEvents();
    bool anyShrunk = false;
    for (std::size_t row = 0; row < 4; ++row) {
        const ShortenedLabel* title = page.legendTitle(row);
        const ShortenedLabel* figure = page.legendFigure(row);
        SCOPED_TRACE(title->text().toStdString() + " " + figure->text().toStdString());
        // The text up to the first space; a title of one word gives that whole word.
        const QString firstWord = title->text().section(QLatin1Char(' '), 0, 0);
        EXPECT_TRUE(title->shownText().startsWith(firstWord)) << title->shownText().toStdString();
        // The figure stays whole, in a smaller font where it must, inside its own room.
        EXPECT_EQ(figure->shownText(), figure->text());
        EXPECT_LE(QFontMetricsF(figure->shownFont()).horizontalAdvance(figure->shownText()),
                  figure->contentsRect().width());
        // font() is the label's normal font and shownFont() the one it paints with, so they differ
        // only when the figure was made smaller.
        const bool shrunk = figure->shownFont() != figure->font();
        anyShrunk = anyShrunk || shrunk;
        // Only a title already down to its first word lets its figure shrink.
        if (shrunk) {
            // The order of giving way: the title first, down to its minimum width, and only then
            // the figure. A shrunk figure beside a wider title would mean that room was left
            // unused.
            EXPECT_EQ(title->width(), title->minimumSizeHint().width());
        }
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(const_cast<ShortenedLabel*>(figure));
        ASSERT_NE(access, nullptr);
        EXPECT_EQ(access->text(QAccessible::Name), figure->text());
    }
    // Without a shrunk figure the check inside the loop would have tested nothing.
    EXPECT_TRUE(anyShrunk);
    EXPECT_TRUE(page.legendTitle(2)->shortened());
    // The legend's right edge in the page's coordinates, so a legend pushed out sideways is
    // noticed even if its own width is small enough.
    EXPECT_LE(page.legend()->mapTo(&page, QPoint(page.legend()->width(), 0)).x(), page.width());
}

TEST_F(LongTextsTest, TheTrayMenuShortensALongDriveNameInItsMiddle)
{
    // Different words at the two ends show that the cut falls between them; a label of one
    // repeated letter could not tell.
    const std::string label = "Start" + std::string(1000, 'n') + "End";
    m_db->sync([&] { m_db->connection().run("UPDATE drives SET label=? WHERE id=?", {label, photos}); });
    state->reloadDrives();
    MenuBarView menu(*state);
    const QMenu* drive = menu.driveMenu(photos);
    ASSERT_NE(drive, nullptr);
    const QString title = drive->title();
    EXPECT_TRUE(title.startsWith(QStringLiteral("○ \u2068Start"))) << title.left(20).toStdString();
    EXPECT_TRUE(title.contains(ellipsis));
    // The closing isolate and the size come after the name and survive the cut, as the circle in
    // front of it does.
    EXPECT_TRUE(title.endsWith(QStringLiteral("End\u2069 · 1 KB"))) << title.right(20).toStdString();
    EXPECT_LE(QFontMetricsF(menu.font()).horizontalAdvance(title), MenuBarView::titleWidth);
    EXPECT_EQ(drive->menuAction()->toolTip(), MenuBarView::driveTitle(*state, *state->drive(photos)));
    // The menu's own width must follow the shortened title; 200 is what it may add around it.
    EXPECT_LT(menu.sizeHint().width(), MenuBarView::titleWidth + 200);
    // A short name is left whole.
    EXPECT_EQ(menu.driveMenu(films)->title(), MenuBarView::driveTitle(*state, *state->drive(films)));
}

} // namespace
