/*
 * Checks the popover that explains one slice of the storage chart: its title and bytes, the list
 * of drives behind it, the count of extra copies and the help. Each test first fills the catalog
 * and starts the coordinator, then builds popovers from slices computed out of the coordinator's
 * state at that moment. Later changes to that state must reach a popover that is already open.
 * Clicking a drive's row goes the other way and changes the coordinator's selection.
 */
#include "catalog/IsolatedName.h"
#include "support/CoordinatorHarness.h"
#include "support/Numbered.h"
#include "ui/insights/DriveLinkRow.h"
#include "ui/insights/SlicePopover.h"
#include "ui/kit/FreeSpaceHelp.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <memory>

namespace {

class SlicePopoverTest : public CoordinatorFixture {
protected:
    // `count` drives "Disk1" …, each 1000 bytes with 900 in use and not scanned yet, so each
    // indexes 900 - its number (the first the largest).
    AppState& startWith(int count, int connected = 0)
    {
        for (int i = 1; i <= count; ++i) {
            MountedVolume v = volume(numbered("U", i), numbered("Disk", i));
            // Disk1 has 101 bytes free and 899 in use, Disk2 102 and 898. Every drive differs, so
            // the order of the rows is definite: by number for used space, reversed for free
            // space.
            v.available = 100 + i;
            ids.push_back(m_db->addDrive(v, v.manufacturer, std::nullopt));
            // Has to be filled before start(), which takes these volumes as mounted. The remaining
            // drives are known to the catalog but offline.
            if (i <= connected)
                m_watcher.mountedAtStart.push_back(v);
        }
        return start();
    }

    std::unique_ptr<SlicePopover> popover(const QString& id, std::optional<int64_t> copies = std::nullopt)
    {
        for (const StorageFigures::Slice& slice :
             StorageFigures::slices(m_state->drives(), StorageFigures::liveSpaceOf(*m_state), m_state->duplicates())) {
            if (slice.id == id) {
                // The total of 0 and the red are placeholders that no test here checks.
                auto shown = std::make_unique<SlicePopover>(*m_state, slice, 0, QColor(Qt::red), copies);
                shown->show();
                QApplication::processEvents();
                return shown;
            }
        }
        // Null when no slice has this id; callers use the result without testing it, so a wrong id
        // ends the test run.
        return nullptr;
    }

    std::vector<int64_t> ids;
};

TEST_F(SlicePopoverTest, TheDuplicatesSayHowManyCopiesOrThatTheyAreStillLookedFor)
{
    EXPECT_EQ(SlicePopover::copiesText(1234), "1,234 extra copies of the same files.");
    EXPECT_EQ(SlicePopover::copiesText(1), "1 extra copy of the same files.");
    EXPECT_EQ(SlicePopover::copiesText(std::nullopt), "Looking for duplicates…");
    startWith(1);
    // The count is handed in directly, so no analysis has to run. The slice's own bytes stay at
    // zero.
    const auto dup = popover(QStringLiteral("dup"), 1234);
    ASSERT_TRUE(dup->copiesLabel());
    EXPECT_EQ(dup->copiesLabel()->text(), "1,234 extra copies of the same files.");
    EXPECT_EQ(dup->titleLabel()->text(), "Duplicates");
    EXPECT_EQ(dup->bytesLabel()->text(), "0.00 KB");
    // This slice has no list at all, unlike "other", whose list exists but is hidden.
    EXPECT_EQ(dup->driveList(), nullptr);
    EXPECT_EQ(dup->help(), nullptr);
    EXPECT_EQ(dup->width(), SlicePopover::popoverWidth);
}

TEST_F(SlicePopoverTest, ManyDrivesScrollInACappedListWithoutABar)
{
    startWith(20);
    const auto used = popover(QStringLiteral("used"));
    ASSERT_TRUE(used->driveList());
    const std::vector<DriveLinkRow*> rows = used->rows();
    ASSERT_EQ(rows.size(), 20u);
    EXPECT_EQ(rows.front()->drive().id, ids.front());
    EXPECT_EQ(rows.back()->drive().id, ids.back());
    EXPECT_EQ(used->driveList()->height(), SlicePopover::listCap);
    EXPECT_FALSE(used->driveList()->verticalScrollBar()->isVisible());
    EXPECT_FALSE(used->driveList()->horizontalScrollBar()->isVisible());
    // A maximum above zero proves that the rows are taller than the cap and can be scrolled, even
    // though no bar is visible.
    EXPECT_GT(used->driveList()->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(used->help(), nullptr);
}

TEST_F(SlicePopoverTest, AShortListIsAsTallAsItsRows)
{
    startWith(3);
    const auto free = popover(QStringLiteral("free"));
    const std::vector<DriveLinkRow*> rows = free->rows();
    ASSERT_EQ(rows.size(), 3u);
    // Free space grows with the number: the last drive first.
    EXPECT_EQ(rows.front()->drive().id, ids.back());
    // Built from the row's own size hint, so a change of font or style doesn't break the test.
    const int expected = 3 * rows.front()->sizeHint().height() + 2;
    EXPECT_EQ(free->driveList()->height(), expected);
    EXPECT_LT(expected, SlicePopover::listCap);
    // Nothing is left to scroll when the list is as tall as its content.
    EXPECT_EQ(free->driveList()->verticalScrollBar()->maximum(), 0);
}

TEST_F(SlicePopoverTest, OtherEndsWithTheHelpAndAnEmptyListTakesNoRoom)
{
    startWith(2);
    const auto other = popover(QStringLiteral("other"));
    EXPECT_TRUE(other->rows().empty());
    EXPECT_FALSE(other->driveList()->isVisible());
    ASSERT_TRUE(other->help());
    EXPECT_TRUE(qobject_cast<FreeSpaceHelp*>(other->help()));
    EXPECT_TRUE(other->help()->isVisible());
    const QList<QLabel*> texts = other->help()->findChildren<QLabel*>();
    // The labels are then read by position, so adding or reordering texts in the help also means
    // changing this test.
    ASSERT_EQ(texts.size(), 4);
    EXPECT_EQ(texts.front()->text(), "How to free up this space");
    EXPECT_TRUE(texts[1]->text().contains("Empty the Trash while the drive is connected"));
}

TEST_F(SlicePopoverTest, ARowShowsTheLabelElseTheNameAndOpensItsDrive)
{
    AppState& state = startWith(2);
    // Gives the first drive a label that looks like markup, which must appear literally. The
    // second has none and falls back to its name.
    m_db->updateDrive(ids[0], "<b>x", "", DriveKind::hdd);
    state.reloadDrives();
    const auto used = popover(QStringLiteral("used"));
    const std::vector<DriveLinkRow*> rows = used->rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->shownName(), isolatedName(QStringLiteral("<b>x")));
    EXPECT_EQ(rows[1]->shownName(), isolatedName(QStringLiteral("Disk2")));
    EXPECT_EQ(rows[0]->toolTip(), Qt::convertFromPlainText("Open this drive"));

    // Clicks near the corner instead of the default centre, so the whole row has to react and not
    // just its text.
    QTest::mouseClick(rows[1], Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    ASSERT_TRUE(state.selection());
    EXPECT_EQ(*state.selection(), SidebarItem::drive(ids[1]));
}

// The popover, and the clicked row in it, are destroyed inside the click. The row's code must not
// use its own members once the selection has changed.
TEST_F(SlicePopoverTest, OpeningADriveMayTakeThePopoverAwayAtOnce)
{
    AppState& state = startWith(2);
    auto used = popover(QStringLiteral("used"));
    // As the window replaces the page: synchronously, while the row's click is still running.
    QObject::connect(&state, &AppState::selectionChanged, &state, [&] { used.reset(); });
    QTest::mouseClick(used->rows().back(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    EXPECT_EQ(used, nullptr);
    ASSERT_TRUE(state.selection());
    EXPECT_EQ(*state.selection(), SidebarItem::drive(ids[1]));
}

TEST_F(SlicePopoverTest, HoveringFadesTheHighlightInAndOut)
{
    startWith(1);
    const auto used = popover(QStringLiteral("used"));
    DriveLinkRow* row = used->rows().front();
    EXPECT_EQ(row->hoverLevel(), 0);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(row, &enter);
    // No wait comes before this check, so the fade has to have reached its end when the event
    // returns.
    EXPECT_EQ(row->hoverLevel(), 1);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(row, &leave);
    EXPECT_EQ(row->hoverLevel(), 0);
}

// Two popovers stay open throughout and are never rebuilt by the test, so each new value must come
// from their own updates.
TEST_F(SlicePopoverTest, WhileShownItFollowsTheDrivesAndTheAnalysis)
{
    AppState& state = startWith(2, 1);
    const auto used = popover(QStringLiteral("used"));
    const auto dup = popover(QStringLiteral("dup"));
    ASSERT_EQ(used->rows().size(), 2u);
    // 899 + 898 = 1797.
    EXPECT_EQ(used->bytes(), 2 * 900 - 3);

    // The first drive leaves: its row stays and shows it offline.
    DriveLinkRow* first = used->rows().front();
    EXPECT_TRUE(first->online());
    m_watcher.onUnmount(volume("U1", "Disk1").url);
    ASSERT_TRUE(waitUntil([&] { return !state.isConnected(first->drive()); }));
    // Compares pointers: the row must be updated in place, not replaced by a new one, or the
    // pointer kept above would dangle.
    EXPECT_EQ(used->rows().front(), first);
    EXPECT_FALSE(first->online());

    // This volume keeps its 100 free bytes, so it adds a full 900: 1797 + 900 = 2697, shown
    // rounded as 2.70 KB.
    const MountedVolume v = volume("U3", "Disk3");
    m_db->addDrive(v, v.manufacturer, std::nullopt);
    state.reloadDrives();
    EXPECT_EQ(used->rows().size(), 3u);
    EXPECT_EQ(used->bytes(), 3 * 900 - 3);
    EXPECT_EQ(used->bytesLabel()->text(), "2.70 KB");

    // The archive holds no duplicates: the analysis ends with none.
    state.loadDuplicates();
    ASSERT_TRUE(waitUntil([&] { return !state.duplicatesLoading(); }));
    // A finished analysis without finds gives 0, which must replace the "Looking for duplicates…"
    // shown for a missing count.
    EXPECT_EQ(dup->copiesLabel()->text(), "0 extra copies of the same files.");
}

} // namespace
