#include "OverviewFixture.h"

#include "core/DragPayload.h"
#include "support/FailureBound.h"
#include "ui/window/DriveReorder.h"
#include "ui/window/DriveTileView.h"
#include "ui/window/SidebarModel.h"
#include "ui/window/SidebarRows.h"
#include "ui/window/SidebarView.h"
#include "ui/kit/Appearance.h"
#include "ui/kit/ThemeColors.h"

#include <QApplication>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using SidebarRules::DriveMove;
using SidebarRules::Place;
using SidebarRules::SectionId;
using SidebarRules::SectionMove;

SidebarRow H(SectionId s)
{
    return SidebarRow::header(s);
}
SidebarRow D(int64_t id)
{
    return SidebarRow::drive(id);
}

// Sections 3, main, 9: header 3 with drives 1 and 2, the main header with 4, header 9 with 5 and 6.
const std::vector<SectionId> sections{3, std::nullopt, 9};
const std::vector<SidebarRow> rows{H(3), D(1), D(2), H(std::nullopt), D(4), H(9), D(5), D(6)};

TEST(SidebarRules, DropTargetCountsOnlyRowsNotLeftOut)
{
    struct Case {
        int destination;
        std::set<SidebarRow> excluded;
        Place place;
    };
    const std::vector<Case> cases{
        {0, {}, {3, 0}}, // above every header: the first section
        {2, {}, {3, 1}}, // between 1 and 2
        {3, {}, {3, 2}}, // just above the main header
        {4, {}, {std::nullopt, 0}}, // just below the main header
        {99, {}, {9, 2}}, // past the end
        {3, {D(1)}, {3, 1}}, // a moved drive is not counted
        {5, {H(std::nullopt)}, {3, 3}}, // a moved header does not open its section
        {-1, {}, {3, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SidebarRules::dropTarget(c.destination, rows, c.excluded, sections), c.place) << c.destination;
    EXPECT_EQ(SidebarRules::dropTarget(0, {}, {}, {}), (Place{std::nullopt, 0}));
}

TEST(SidebarRules, MovesAskTheCoordinatorForASectionOrAPlace)
{
    struct Case {
        const char* what;
        std::set<int> offsets;
        int destination;
        SidebarRules::Move move;
    };
    const std::vector<Case> cases{
        {"a header to the end", {0}, 8, SectionMove{3, 9, true}},
        {"a header to the top", {5}, 0, SectionMove{9, 3, false}},
        {"a header between the others", {0}, 5, SectionMove{3, 9, false}},
        {"a header where it is", {0}, 0, SectionMove{3, std::nullopt, false}},
        {"two rows under another header", {1, 2}, 6, DriveMove{{1, 2}, {9, 0}}},
        {"a row above every header", {6}, 0, DriveMove{{5}, {3, 0}}},
        {"the first drive one down", {1}, 3, DriveMove{{1}, {3, 1}}},
        {"headers among drives are ignored", {3, 4}, 1, DriveMove{{4}, {3, 0}}},
        {"nothing but offsets outside", {42}, 1, std::monostate{}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SidebarRules::moveRows(c.offsets, c.destination, rows, sections), c.move) << c.what;
    // A lone section has nowhere to go.
    EXPECT_EQ(SidebarRules::moveRows({0}, 1, {H(std::nullopt)}, {std::nullopt}), SidebarRules::Move{});
}

class SidebarTest : public OverviewFixture {
protected:
    void TearDown() override
    {
        sidebar.reset();
        OverviewFixture::TearDown();
    }
    SidebarView& showSidebar()
    {
        sidebar = std::make_unique<SidebarView>(*state);
        sidebar->resize(260, 600);
        sidebar->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(sidebar.get(), failureBoundMs));
        settle();
        return *sidebar;
    }
    QStringList titles() const
    {
        QStringList result;
        SidebarModel& m = *sidebar->model();
        for (int i = 0; i < m.rowCount(); ++i)
            result << m.index(i).data().toString();
        return result;
    }
    std::vector<std::string> sectionNames(SectionId section)
    {
        std::vector<std::string> names;
        for (const Drive& d : state->drivesInSection(section))
            names.push_back(d.name);
        return names;
    }
    // A drop sent to the list just below the top of model row `row` (so before that row). Sent
    // events have no drag behind them: they come, as far as the list can tell, from another program.
    std::pair<bool, Qt::DropAction> dropAt(int row, const QMimeData& data, Qt::DropActions proposed)
    {
        SidebarList& list = *sidebar->list();
        const QRect rect = list.visualRect(sidebar->model()->index(row));
        const QPoint at(rect.center().x(), rect.top() + 2);
        // The application delivers a drop only to the widget that took the drag's entry.
        QDragEnterEvent enter(at, proposed, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list.viewport(), &enter);
        QDropEvent drop(at, proposed, &data, Qt::LeftButton, Qt::NoModifier);
        drop.ignore();
        QCoreApplication::sendEvent(list.viewport(), &drop);
        settle();
        return {drop.isAccepted(), drop.dropAction()};
    }

    std::unique_ptr<SidebarView> sidebar;
};

TEST_F(SidebarTest, RowsFollowGroupsAndSelectionBothWays)
{
    startWith(3);
    showSidebar();
    EXPECT_EQ(titles(), (QStringList{"All Drives", "Stats", "Archive", "Disk1", "Disk2", "Disk3"}));
    EXPECT_EQ(sidebar->settingsButton()->toolTip(), "Settings");
    EXPECT_EQ(sidebar->settingsButton()->accessibleName(), "Settings");
    EXPECT_EQ(sidebar->settingsButton()->size(), QSize(34, 30));

    // Choosing a row writes the selection; the coordinator's selection moves the highlight.
    SidebarList& list = *sidebar->list();
    list.selectionModel()->setCurrentIndex(sidebar->model()->index(4), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(state->selection(), SidebarItem::drive(ids[1]));
    state->setSelection(SidebarItem::stats());
    EXPECT_EQ(list.selectionModel()->selectedIndexes().value(0).row(), 1);
    state->setSelection(std::nullopt);
    EXPECT_TRUE(list.selectionModel()->selectedIndexes().isEmpty());
    // Headers take no selection.
    EXPECT_FALSE(sidebar->model()->index(2).flags() & Qt::ItemIsSelectable);

    QSignalSpy resets(sidebar->model(), &QAbstractItemModel::modelReset);
    QSignalSpy moves(sidebar->model(), &QAbstractItemModel::rowsMoved);
    state->setSelection(SidebarItem::drive(ids[2]));
    const int64_t g = group("Photos", {2});
    reload();
    EXPECT_EQ(titles(), (QStringList{"All Drives", "Stats", "Photos", "Disk3", "MAIN", "Disk1", "Disk2"}));
    EXPECT_GT(moves.count(), 0);
    EXPECT_EQ(resets.count(), 0);
    // The selected drive stays selected where it moved to.
    EXPECT_EQ(list.selectionModel()->selectedIndexes().value(0).row(), 3);
    (void)g;
}

// The application's selection highlight is the accent, the fixed entries' symbols too: on the
// selected row the symbol must still show.
TEST_F(SidebarTest, SelectedFixedEntryKeepsItsSymbolVisible)
{
    startWith(1);
    showSidebar();
    QPalette tint = sidebar->palette();
    tint.setColor(QPalette::Highlight, Theme::accentColor());
    tint.setColor(QPalette::HighlightedText, QColor(0x16, 0x16, 0x18));
    sidebar->setPalette(tint);
    for (const SidebarItem& item : {SidebarItem::overview(), SidebarItem::stats()}) {
        state->setSelection(item);
        settle();
        SidebarList& list = *sidebar->list();
        const QRect row = list.visualRect(sidebar->model()->index(sidebar->model()->rowOf(item)));
        const QImage image = list.viewport()->grab(row).toImage();
        // The 16-px symbol: at the content's leading edge, centred on the row.
        const QRect symbol(SidebarDelegate::hoverX, image.height() / 2 - 8, 16, 16);
        int unlike = 0;
        for (int y = symbol.top(); y <= symbol.bottom(); ++y) {
            for (int x = symbol.left(); x <= symbol.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                const QColor h = Theme::accentColor();
                unlike += std::abs(c.red() - h.red()) + std::abs(c.green() - h.green()) +
                              std::abs(c.blue() - h.blue()) > 200;
            }
        }
        EXPECT_GT(unlike, 20) << (item == SidebarItem::overview() ? "All Drives" : "Stats");
    }
}

// The gear is drawn as an image: it must be drawn again when the appearance changes while the
// program runs, as every other glyph follows at once.
TEST_F(SidebarTest, TheSettingsGearFollowsAChangeOfAppearance)
{
    const QPalette before = QApplication::palette();
    QApplication::setPalette(appearancePalette(Appearance::light));
    startWith(1);
    showSidebar();
    // Pixels of the button drawn in the colour (within a rounding step), the glyph's full strokes.
    const auto pixelsOf = [&](const QColor& colour) {
        settle();
        const QImage image = sidebar->settingsButton()->grab().toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                count += std::abs(c.red() - colour.red()) <= 3 && std::abs(c.green() - colour.green()) <= 3 &&
                         std::abs(c.blue() - colour.blue()) <= 3;
            }
        }
        return count;
    };
    const QColor lightDim = ThemeColors::current().dim.resolve(Appearance::light);
    const QColor darkDim = ThemeColors::current().dim.resolve(Appearance::dark);
    ASSERT_NE(lightDim, darkDim);
    // An edge's blend may happen to match the other colour: the strokes outnumber such pixels.
    EXPECT_GT(pixelsOf(lightDim), 10);
    EXPECT_GT(pixelsOf(lightDim), 3 * pixelsOf(darkDim));

    QApplication::setPalette(appearancePalette(Appearance::dark));
    EXPECT_GT(pixelsOf(darkDim), 10);
    EXPECT_GT(pixelsOf(darkDim), 3 * pixelsOf(lightDim));

    QApplication::setPalette(appearancePalette(Appearance::light));
    EXPECT_GT(pixelsOf(lightDim), 3 * pixelsOf(darkDim));
    QApplication::setPalette(before);
}

// Presses go through the window, as the windowing system sends them: there a right press is also
// the context-menu request. A right press opens the drive's menu and leaves the selection alone;
// only a left press chooses.
TEST_F(SidebarTest, RightPressOpensTheMenuWithoutChoosingTheRow)
{
    startWith(3);
    showSidebar();
    struct Case {
        const char* what;
        SidebarItem before;
        int row;
        Qt::MouseButton button;
        bool menu;
        SidebarItem after;
    };
    const std::vector<Case> cases{
        {"right on a drive, Stats chosen", SidebarItem::stats(), 4, Qt::RightButton, true, SidebarItem::stats()},
        {"right on a drive, another drive chosen", SidebarItem::drive(ids[0]), 4, Qt::RightButton, true,
         SidebarItem::drive(ids[0])},
        {"right on a fixed entry", SidebarItem::stats(), 0, Qt::RightButton, false, SidebarItem::stats()},
        {"left on a drive", SidebarItem::stats(), 4, Qt::LeftButton, false, SidebarItem::drive(ids[1])},
    };
    for (const Case& c : cases) {
        state->setSelection(c.before);
        settle();
        SidebarList& list = *sidebar->list();
        const QPoint at =
            list.viewport()->mapTo(sidebar.get(), list.visualRect(sidebar->model()->index(c.row)).center());
        QTest::mousePress(sidebar->windowHandle(), c.button, Qt::NoModifier, at);
        settle();
        QWidget* popup = QApplication::activePopupWidget();
        EXPECT_EQ(qobject_cast<QMenu*>(popup) != nullptr, c.menu) << c.what;
        EXPECT_EQ(state->selection(), c.after) << c.what;
        if (popup)
            popup->close();
        settle();
        QTest::mouseRelease(sidebar->windowHandle(), c.button, Qt::NoModifier, at);
        settle();
        EXPECT_EQ(state->selection(), c.after) << c.what;
    }
}

// A label is drawn as its visible stand-in would be: a line break as "↵" on the one line, and a
// direction control as its mark, not obeyed. Two rows alike but for the label must look alike.
TEST_F(SidebarTest, ALabelShowsItsLineBreaksAndDirectionControlsInsteadOfObeyingThem)
{
    startWith(2);
    struct Case {
        const char* what;
        std::string stored;
        std::string shown;
    };
    const std::vector<Case> cases{
        {"line break", "Top\nBottom", "Top\u21b5Bottom"},
        {"override", "\u202egnp.exe", "\u27e8RLO\u27e9gnp.exe"},
    };
    showSidebar();
    for (const Case& c : cases) {
        m_db->updateDrive(ids[0], c.stored, "", DriveKind::ssd);
        m_db->updateDrive(ids[1], c.shown, "", DriveKind::ssd);
        reload();
        SidebarList& list = *sidebar->list();
        const auto rowImage = [&](int64_t id) {
            const QRect rect = list.visualRect(sidebar->model()->index(sidebar->model()->rowOf(SidebarItem::drive(id))));
            return list.viewport()->grab(rect).toImage();
        };
        const QImage stored = rowImage(ids[0]);
        EXPECT_FALSE(stored.isNull()) << c.what;
        EXPECT_EQ(stored, rowImage(ids[1])) << c.what;
    }
    // What is stored stays as it was.
    EXPECT_EQ(state->drive(ids[0])->label, cases.back().stored);
}

TEST_F(SidebarTest, ScanProgressChangesOneCaption)
{
    startWith(3, 1);
    showSidebar();
    SidebarModel& m = *sidebar->model();
    const QString subtitle = m.index(3).data(SidebarModel::CaptionRole).toString();
    // Idle, the caption is the drive's card subtitle.
    EXPECT_EQ(subtitle, state->drive(ids[0])->cardSubtitle());
    EXPECT_FALSE(subtitle.isEmpty());
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    QSignalSpy resets(&m, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
    state->startScan(ids[0], true);
    ASSERT_TRUE(waitUntil([&] { return state->scans().contains(ids[0]); }));
    settle();
    changed.clear();
    const ScanProgress progress{12345, 3, 1000, "DCIM", 0};
    scanner.report(progress);
    ASSERT_TRUE(waitUntil([&] { return state->scans().at(ids[0]) == progress; }));
    settle();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.front().at(0).toModelIndex().row(), 3);
    EXPECT_EQ(changed.front().at(1).toModelIndex().row(), 3);
    EXPECT_EQ(m.index(3).data(SidebarModel::CaptionRole).toString(),
              QStringLiteral("Scanning… %1 files").arg(QLocale().toString(12345)));
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(inserted.count(), 0);
    // One file is one file.
    const ScanProgress first{1, 1, 10, "DCIM", 0};
    scanner.report(first);
    ASSERT_TRUE(waitUntil([&] { return state->scans().at(ids[0]) == first; }));
    settle();
    EXPECT_EQ(m.index(3).data(SidebarModel::CaptionRole).toString(), QStringLiteral("Scanning… 1 file"));
    scanner.succeed({10, 1, 100, "", 0});
    ASSERT_TRUE(waitUntil([&] { return state->scans().empty(); }));
    settle();
    EXPECT_EQ(m.index(3).data(SidebarModel::CaptionRole).toString(), state->drive(ids[0])->cardSubtitle());
}

TEST_F(SidebarTest, ModelNeverRemovesRowsOnItsOwn)
{
    startWith(2);
    showSidebar();
    SidebarModel& m = *sidebar->model();
    EXPECT_FALSE(m.removeRows(3, 1));
    EXPECT_EQ(m.rowCount(), 5);
    EXPECT_EQ(state->drives().size(), 2u);
}

TEST_F(SidebarTest, DropsTakeOwnRowsProgramDrivesAndForeignDrivePayloadsOnly)
{
    startWith(4);
    const int64_t g = group("Photos", {0, 1});
    reload();
    showSidebar();
    SidebarModel& m = *sidebar->model();
    // All Drives, Stats, Photos, Disk1, Disk2, MAIN, Disk3, Disk4
    ASSERT_EQ(titles(), (QStringList{"All Drives", "Stats", "Photos", "Disk1", "Disk2", "MAIN", "Disk3", "Disk4"}));

    struct Case {
        const char* what;
        QString text;
        SidebarModel::Origin origin;
        int row;
        std::optional<Qt::DropAction> action;
    };
    const QString disk4 = encodeDriveDragPayload({ids[3]});
    const std::vector<Case> cases{
        {"foreign plain text", "hello", SidebarModel::Origin::foreign, 4, std::nullopt},
        {"foreign group payload", encodeGroupDragPayload(g), SidebarModel::Origin::foreign, 4, std::nullopt},
        {"foreign drive payload", disk4, SidebarModel::Origin::foreign, 4, Qt::CopyAction},
        {"program drive payload", disk4, SidebarModel::Origin::program, 4, Qt::MoveAction},
        {"onto the fixed entries", disk4, SidebarModel::Origin::program, 1, std::nullopt},
    };
    for (const Case& c : cases) {
        QMimeData data;
        data.setText(c.text);
        EXPECT_EQ(m.dropAction(data, c.row, c.origin, Qt::MoveAction), c.action) << c.what;
    }

    // An in-process drive payload between Disk1 and Disk2 lands there.
    QMimeData data;
    data.setText(disk4);
    ASSERT_TRUE(m.drop(data, 4, SidebarModel::Origin::program));
    settle();
    EXPECT_EQ(sectionNames(g), (std::vector<std::string>{"Disk1", "Disk4", "Disk2"}));

    // A foreign drive payload is taken as a copy and lands too; foreign text changes nothing.
    data.setText(encodeDriveDragPayload({ids[0]}));
    ASSERT_TRUE(m.drop(data, int(m.rowCount()), SidebarModel::Origin::foreign));
    settle();
    EXPECT_EQ(sectionNames(std::nullopt), (std::vector<std::string>{"Disk3", "Disk1"}));
    data.setText("rm -rf");
    EXPECT_FALSE(m.drop(data, 4, SidebarModel::Origin::foreign));

    // The same through the list's events: another program's text is refused, its drive payload
    // is taken as a copy, so that program keeps its text.
    const auto before = state->drives();
    data.setText("some text");
    EXPECT_FALSE(dropAt(4, data, Qt::CopyAction | Qt::MoveAction).first);
    EXPECT_EQ(state->drives(), before);
    data.setText(encodeDriveDragPayload({ids[2]}));
    // Offered as a move only, it cannot be taken as a copy: refused.
    EXPECT_FALSE(dropAt(3, data, Qt::MoveAction).first);
    EXPECT_EQ(state->drives(), before);
    const auto [taken, action] = dropAt(3, data, Qt::CopyAction | Qt::MoveAction);
    EXPECT_TRUE(taken);
    EXPECT_EQ(action, Qt::CopyAction);
    EXPECT_EQ(sectionNames(g), (std::vector<std::string>{"Disk3", "Disk4", "Disk2"}));

    // The list's own rows: dragging the Photos header to the end puts it after the main section.
    QMimeData* own = m.mimeData({m.index(2)});
    ASSERT_TRUE(m.drop(*own, m.rowCount(), SidebarModel::Origin::self));
    delete own;
    settle();
    EXPECT_EQ(state->sections(), (std::vector<SectionId>{std::nullopt, g}));
}

// Drives dragged from the overview and dropped on the sidebar: the overview's drag runs on until
// its end check, which stores the drives as they stand. That must be where the sidebar put them,
// not the order the drag showed live over the overview's cards.
TEST_F(SidebarTest, OverviewDrivesDroppedHereKeepTheirPlaceWhenTheOverviewsDragEnds)
{
    startWith(6);
    const int64_t a = group("A", {0, 1});
    const int64_t b = group("B", {2, 3});
    reload();
    show();
    showSidebar();
    SidebarModel& m = *sidebar->model();
    bool ran = false;
    view->reorder()->setDragRunner([&](QDrag& drag) {
        ran = true;
        // Over Disk4's card first: Disk1 moves into B after it, in memory only.
        DriveTileView* disk4 = view->tile(ids[3]);
        ASSERT_NE(disk4, nullptr);
        QDragEnterEvent enter(disk4->rect().center(), Qt::MoveAction, drag.mimeData(), Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(disk4, &enter);
        ASSERT_TRUE(state->driveDragMoved());
        settle();
        ASSERT_EQ(sectionNames(b), (std::vector<std::string>{"Disk3", "Disk4", "Disk1"}));
        // Then dropped in the sidebar between Disk5 and Disk6, in the main section.
        ASSERT_TRUE(m.drop(*drag.mimeData(), m.rowOf(SidebarItem::drive(ids[5])), SidebarModel::Origin::program));
        settle();
        EXPECT_EQ(sectionNames(std::nullopt), (std::vector<std::string>{"Disk5", "Disk1", "Disk6"}));
        EXPECT_TRUE(state->driveDrag().has_value());
    });
    DriveTileView* disk1 = view->tile(ids[0]);
    ASSERT_NE(disk1, nullptr);
    const QPoint start = disk1->rect().center();
    pressAndMoveToDrag(disk1, start);
    ASSERT_TRUE(ran);

    // The overview's end check, as after its release.
    m_scheduler.fireAfter(AppState::driveDragEndDelayMs);
    settle();
    EXPECT_FALSE(state->driveDrag().has_value());
    const auto placed = [&] {
        EXPECT_EQ(sectionNames(a), (std::vector<std::string>{"Disk2"}));
        EXPECT_EQ(sectionNames(b), (std::vector<std::string>{"Disk3", "Disk4"}));
        EXPECT_EQ(sectionNames(std::nullopt), (std::vector<std::string>{"Disk5", "Disk1", "Disk6"}));
    };
    placed();
    // As stored.
    state->reloadDrives();
    placed();
}

TEST_F(SidebarTest, ArchiveListReordersTheWholeListAndRefusesOtherDrops)
{
    startWith(3);
    showSidebar();
    SidebarModel& m = *sidebar->model();
    QMimeData text;
    text.setText(encodeDriveDragPayload({ids[2]}));
    EXPECT_EQ(m.dropAction(text, 4, SidebarModel::Origin::program, Qt::MoveAction), std::nullopt);
    EXPECT_EQ(m.dropAction(text, 4, SidebarModel::Origin::foreign, Qt::CopyAction), std::nullopt);

    // Disk3 above Disk1.
    QMimeData* own = m.mimeData({m.index(5)});
    ASSERT_TRUE(m.drop(*own, 3, SidebarModel::Origin::self));
    delete own;
    settle();
    EXPECT_EQ(titles(), (QStringList{"All Drives", "Stats", "Archive", "Disk3", "Disk1", "Disk2"}));
}

TEST_F(SidebarTest, RightHandsTheFocusOnForTheOverviewAndScannedDrivesOnly)
{
    startWith(2);
    m_db->sync([&] { m_db->connection().exec("UPDATE drives SET root_id = 1 WHERE id = " + std::to_string(ids[1])); });
    reload();
    int focused = 0;
    QWidget content;
    ArrowKeys hook(&content, ArrowKeys::Role::content);
    hook.setHandler([&](ArrowKeys::Key key, ArrowKeys&) {
        focused += key == ArrowKeys::Key::focus;
        return true;
    });
    content.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&content, failureBoundMs));
    struct Case {
        std::optional<SidebarItem> selection;
        ArrowKeys::Key key;
        bool handled;
    };
    const std::vector<Case> cases{
        {SidebarItem::overview(), ArrowKeys::Key::right, true},
        {SidebarItem::overview(), ArrowKeys::Key::left, false},
        {SidebarItem::stats(), ArrowKeys::Key::right, false},
        {std::nullopt, ArrowKeys::Key::right, false},
        {SidebarItem::drive(ids[0]), ArrowKeys::Key::right, false},
        {SidebarItem::drive(ids[1]), ArrowKeys::Key::right, true},
        {SidebarItem::drive(999), ArrowKeys::Key::right, false},
    };
    int expected = 0;
    for (const Case& c : cases) {
        state->setSelection(c.selection);
        EXPECT_EQ(SidebarRules::handleKey(*state, c.key), c.handled);
        expected += c.handled;
    }
    EXPECT_EQ(focused, expected);
}

} // namespace
