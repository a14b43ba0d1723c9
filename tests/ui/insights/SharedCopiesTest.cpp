/*
 * Checks the list of files found on more than one drive, and its single rows, as live widgets over
 * a running coordinator. List tests write drives and entries into the catalog by SQL, start the
 * coordinator and wait for its analysis before they compare header, rows, dividing lines and
 * toggle with the result. Row tests leave the analysis out and pass in a hand-made item, so the
 * catalog only has to supply drive ids. Catalog changes made after the start reach the widgets
 * through a reload of the drives.
 */
#include "catalog/IsolatedName.h"
#include "support/CoordinatorHarness.h"
#include "support/Numbered.h"
#include "ui/insights/SharedCopiesSection.h"
#include "ui/insights/SharedRow.h"
#include "ui/kit/SectionHeader.h"
#include "ui/kit/Spinner.h"
#include "ui/kit/TechButton.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QTextDocument>

#include <memory>

namespace {

// The 64-bit type makes the sizes computed from int counts below come out in 64 bits.
constexpr int64_t MiB = 1024 * 1024;

class SharedCopiesTest : public CoordinatorFixture {
protected:
    // Two drives whose roots hold the same `count` files, each at least 2 MiB, the first the
    // largest; the coordinator started and, when asked, its analysis done.
    AppState& startSharing(int count, bool analyse = true)
    {
        // The one string serves as both arguments of the volume and as the name of the root entry.
        // A comes first, so drives[0] is A and drives[1] is B.
        for (const std::string uuid : {"A", "B"}) {
            const MountedVolume v = volume(uuid, uuid);
            const int64_t id = m_db->addDrive(v, v.manufacturer, std::nullopt);
            drives.push_back(id);
            m_db->sync([&] {
                Connection& c = m_db->connection();
                // The entries below are written with snapshot 1, and the drive must name the same
                // snapshot.
                c.run("UPDATE drives SET snapshot=1 WHERE id=?", {id});
                c.run("INSERT INTO entries(drive_id, snapshot, parent_id, name, is_dir, size)"
                      " VALUES(?, 1, NULL, ?, 1, 0)",
                      {id, uuid});
                // Read before the loop, because each file inserted there changes the last row id
                // and the files need the root's id as their parent.
                const int64_t root = c.lastInsertRowId();
                for (int i = 0; i < count; ++i) {
                    // Both drives get the same names and sizes, while sizes within a drive all
                    // differ, so largest first has no ties. With a count of 3 the files are 5, 4
                    // and 3 MiB.
                    c.run("INSERT INTO entries(drive_id, snapshot, parent_id, name, is_dir, size)"
                          " VALUES(?, 1, ?, ?, 0, ?)",
                          {id, root, numbered("File", i + 10), int64_t(count - i + 2) * MiB});
                }
                c.run("UPDATE drives SET root_id=? WHERE id=?", {root, id});
            });
        }
        AppState& state = start();
        if (analyse) {
            state.loadDuplicates();
            // EXPECT rather than ASSERT, since a fatal assertion can't be used in a function that
            // returns a value. On a timeout the test is marked as failed but still runs on.
            EXPECT_TRUE(waitUntil([&] { return state.sharedCopies().has_value() && !state.duplicatesLoading(); }));
        }
        return state;
    }

    std::unique_ptr<SharedCopiesSection> section(AppState& state)
    {
        auto shown = std::make_unique<SharedCopiesSection>(state);
        shown->resize(700, 400);
        shown->show();
        // Lets pending layout and show events run, so the tests read settled geometry.
        QApplication::processEvents();
        return shown;
    }

    static QString countText(const SharedCopiesSection& s)
    {
        // Asks whether the label would show within its header, whatever the state of the windows
        // above. A hidden label gives a null string, which compares equal to "", so tests can
        // check for no count by text.
        return s.header()->countLabel()->isVisibleTo(s.header()) ? s.header()->countLabel()->text() : QString();
    }

    std::vector<int64_t> drives;
};

TEST_F(SharedCopiesTest, WhileNotComparedItShowsTheSpinnerAndNoCount)
{
    // Without the analysis sharedCopies() has no value yet, which is the state that must show the
    // spinner instead of a list or a zero.
    AppState& state = startSharing(3, false);
    const auto shown = section(state);
    EXPECT_EQ(shown->header()->titleLabel()->text(), "On several drives");
    EXPECT_EQ(countText(*shown), "");
    ASSERT_TRUE(shown->loading());
    EXPECT_TRUE(shown->loading()->findChild<Spinner*>());
    const QLabel* text = shown->loading()->findChild<QLabel*>();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "Comparing drives…");
    EXPECT_EQ(shown->card(), nullptr);
    EXPECT_EQ(shown->toggle(), nullptr);

    // The analysis arrives while the section is shown.
    state.loadDuplicates();
    ASSERT_TRUE(waitUntil([&] { return state.sharedCopies().has_value(); }));
    EXPECT_EQ(countText(*shown), "3");
    EXPECT_EQ(shown->loading(), nullptr);
    // Three files on two drives make three rows, not six: a row stands for the file and its chips
    // for the copies.
    EXPECT_EQ(shown->rows().size(), 3u);
}

TEST_F(SharedCopiesTest, NothingSharedSaysSoWithACountOfZero)
{
    // No drives at all: the analysis ends with an empty list. That differs from having no value,
    // so the header shows 0 and a panel replaces the card.
    AppState& state = start();
    state.loadDuplicates();
    ASSERT_TRUE(waitUntil([&] { return state.sharedCopies().has_value(); }));
    const auto shown = section(state);
    EXPECT_EQ(countText(*shown), "0");
    ASSERT_TRUE(shown->emptyPanel());
    EXPECT_EQ(qobject_cast<QLabel*>(shown->emptyPanel())->text(), "Nothing found on more than one drive yet.");
    EXPECT_GE(shown->emptyPanel()->height(), 54);
    EXPECT_EQ(shown->card(), nullptr);
}

// The number of shared files, the rows expected before any click, and whether a toggle is
// expected.
struct ListCase {
    int entries;
    size_t collapsed;
    bool button;
};

class SharedCopiesList : public SharedCopiesTest, public testing::WithParamInterface<ListCase> { };

TEST_P(SharedCopiesList, EightAreShownAndTheRestOnRequest)
{
    const ListCase& c = GetParam();
    AppState& state = startSharing(c.entries);
    ASSERT_EQ(state.sharedCopies()->size(), size_t(c.entries));
    const auto shown = section(state);
    EXPECT_EQ(countText(*shown), QString::number(c.entries));
    ASSERT_EQ(shown->rows().size(), c.collapsed);
    // In the catalog's order, largest first.
    EXPECT_EQ(shown->rows().front()->item(), state.sharedCopies()->front());

    // A hairline above every row but the first, starting at the inset.
    const std::vector<QWidget*> lines = shown->hairlinesAbove();
    // The vector runs parallel to the rows: entry i is the line above row i, and the first entry
    // is null.
    ASSERT_EQ(lines.size(), c.collapsed);
    EXPECT_EQ(lines.front(), nullptr);
    for (size_t i = 1; i < lines.size(); ++i)
        EXPECT_NE(lines[i], nullptr) << i;
    if (lines.size() > 1) {
        // Drawing only the children onto a transparent image leaves out the window background,
        // which would otherwise fill the pixels before the inset. Alpha then tells where the line
        // itself was painted.
        QImage line(lines[1]->size(), QImage::Format_ARGB32_Premultiplied);
        line.fill(Qt::transparent);
        lines[1]->render(&line, QPoint(), QRegion(), QWidget::DrawChildren);
        const int inset = int(SharedCopiesSection::hairlineInset);
        // Testing two pixels to each side of the inset keeps clear of the exact edge. The last
        // check shows that the line reaches the right end.
        EXPECT_EQ(qAlpha(line.pixel(inset - 2, 0)), 0);
        EXPECT_GT(qAlpha(line.pixel(inset + 2, 0)), 0);
        EXPECT_GT(qAlpha(line.pixel(line.width() - 2, 0)), 0);
    }

    if (!c.button) {
        EXPECT_EQ(shown->toggle(), nullptr);
        // With no more files than the collapsed list holds there is nothing to click.
        return;
    }
    ASSERT_TRUE(shown->toggle());
    EXPECT_EQ(shown->toggle()->text(), "Show All");
    QTest::mouseClick(shown->toggle(), Qt::LeftButton);
    EXPECT_TRUE(shown->showAll());
    EXPECT_EQ(shown->rows().size(), size_t(c.entries));
    // The toggle is asked for again after the click instead of being kept in a pointer, so the
    // test also holds if the section rebuilds its button.
    ASSERT_TRUE(shown->toggle());
    EXPECT_EQ(shown->toggle()->text(), "Show Less");
    QTest::mouseClick(shown->toggle(), Qt::LeftButton);
    EXPECT_EQ(shown->rows().size(), c.collapsed);
    EXPECT_EQ(shown->toggle()->text(), "Show All");
}

// 8 and 9 lie on either side of the limit: 8 files fit without a button, 9 show 8 rows and a
// button.
INSTANTIATE_TEST_SUITE_P(Counts, SharedCopiesList,
                         testing::Values(ListCase{1, 1, false}, ListCase{8, 8, false}, ListCase{9, 8, true}),
                         [](const testing::TestParamInfo<ListCase>& info) {
                             // Test names may hold only letters, digits and underscores and must
                             // be unique, so two cases with the same number of entries would
                             // clash.
                             return std::to_string(info.param.entries) + "Entries";
                         });

// Folders start with their item count, files have none. The place comes from the first copy alone:
// clip.mov reads "top level" although its second copy lies in A.
TEST(SharedRowSubtitle, CountAndPlaceOrTopLevel)
{
    const struct {
        SharedItem item;
        QString subtitle;
    } cases[] = {
        {SharedItem{true, "Shoot", 10 * MiB, 12, {{1, 5, 4, "A › B"}, {2, 9, 8, ""}}},
         "12 items · " + isolatedName(QStringLiteral("A › B"))},
        {SharedItem{true, "Big", 10 * MiB, 12345, {{1, 5, 4, "X"}}},
         "12,345 items · " + isolatedName(QStringLiteral("X"))},
        {SharedItem{false, "clip.mov", 10 * MiB, 0, {{1, 5, 4, ""}, {2, 9, 8, "A"}}}, "top level"},
        {SharedItem{true, "Root copy", 10 * MiB, 3, {{1, 5, 4, ""}}}, "3 items · top level"},
        {SharedItem{true, "Single", 10 * MiB, 1, {{1, 5, 4, ""}}}, "1 item · top level"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SharedRow::subtitle(c.item), c.subtitle) << c.item.name;
}

TEST_F(SharedCopiesTest, ChipsNameTheirDrivesAndRevealTheCopyEvenOfADriveThatLeft)
{
    // Only the two drives with empty roots are needed, for their ids.
    AppState& state = startSharing(0, false);
    m_db->setColor(drives[0], std::string("teal"));
    // The colour went straight into the catalog after the start, so the coordinator has to read
    // the drives again before the chips can show it.
    state.reloadDrives();
    const SharedItem item{false,
                          "<b>x",
                          3 * MiB,
                          0,
                          {{drives[0], 11, 10, "<b>x"}, {drives[1], 21, 20, ""}, {999, 31, 30, "Gone"}}};
    SharedRow row(state, item);
    row.resize(700, row.sizeHint().height());
    row.show();
    QApplication::processEvents();

    EXPECT_EQ(row.nameLine()->text(), isolatedName(QStringLiteral("<b>x")));
    const std::vector<PlaceChip*> chips = row.chips();
    ASSERT_EQ(chips.size(), 3u);
    EXPECT_EQ(chips[0]->shownName(), isolatedName(QStringLiteral("A")));
    EXPECT_TRUE(chips[0]->dotColour().has_value());
    EXPECT_FALSE(chips[1]->dotColour().has_value());
    EXPECT_EQ(chips[2]->shownName(), "?");
    EXPECT_FALSE(chips[2]->dotColour().has_value());

    // Tooltips show the names as typed, whatever they look like.
    const auto tooltipText = [](const PlaceChip* chip) {
        // Parses the tooltip as rich text, as Qt does when showing it. A name put in unescaped
        // would lose its "<b>" here and the comparison would fail.
        QTextDocument doc;
        doc.setHtml(chip->toolTip());
        return doc.toPlainText();
    };
    EXPECT_EQ(tooltipText(chips[0]), isolatedName(QStringLiteral("A")) + " › " + isolatedName(QStringLiteral("<b>x")));
    // A copy with an empty path gives the drive's name alone, without a separator.
    EXPECT_EQ(tooltipText(chips[1]), isolatedName(QStringLiteral("B")));
    // An absent drive gives no name; the tooltip's markup drops the leading space.
    EXPECT_EQ(PlaceChip::help(QString(), "Gone"), " › " + isolatedName(QStringLiteral("Gone")));
    EXPECT_EQ(tooltipText(chips[2]), "› " + isolatedName(QStringLiteral("Gone")));

    // Set beforehand so that the last check can show that revealing clears the search.
    state.setSearchText(QStringLiteral("clip"));
    QTest::mouseClick(chips[2], Qt::LeftButton);
    ASSERT_TRUE(state.selection());
    EXPECT_EQ(*state.selection(), SidebarItem::drive(999));
    ASSERT_TRUE(state.reveal());
    // The copy lists 31 before 30, the request takes them the other way round.
    EXPECT_EQ(*state.reveal(), (RevealRequest{999, 30, 31}));
    EXPECT_TRUE(state.searchText().isEmpty());
}

// The handler deletes the row, and its chips with it, while the chip's click is still being
// handled. After the selection changes, the click code must not touch the row, the chip or the
// item they hold, yet the reveal request has to arrive.
TEST_F(SharedCopiesTest, RevealingMayTakeTheRowAwayAtOnce)
{
    AppState& state = startSharing(0, false);
    auto row = std::make_unique<SharedRow>(
        state, SharedItem{false, "clip.mov", 3 * MiB, 0, {{drives[0], 11, 10, "A"}, {drives[1], 21, 20, "B"}}});
    row->show();
    QObject::connect(&state, &AppState::selectionChanged, &state, [&] { row.reset(); });
    QTest::mouseClick(row->chips()[1], Qt::LeftButton);
    EXPECT_EQ(row, nullptr);
    ASSERT_TRUE(state.reveal());
    EXPECT_EQ(*state.reveal(), (RevealRequest{drives[1], 20, 21}));
}

TEST_F(SharedCopiesTest, ARowLightsUpUnderThePointer)
{
    AppState& state = startSharing(0, false);
    SharedRow row(state, SharedItem{true, "Shoot", 3 * MiB, 2, {{drives[0], 11, 10, ""}}});
    row.resize(600, row.sizeHint().height());
    row.show();
    EXPECT_EQ(row.hoverLevel(), 0);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&row, &enter);
    // Read straight after the event, without waiting, so the level must already be at its end
    // value.
    EXPECT_EQ(row.hoverLevel(), 1);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&row, &leave);
    EXPECT_EQ(row.hoverLevel(), 0);
}

TEST_F(SharedCopiesTest, ALongNameIsCutInTheMiddle)
{
    AppState& state = startSharing(0, false);
    const std::string name = "Beginning of a very long folder name that goes on and on and on until the end.mov";
    SharedRow row(state, SharedItem{false, name, 3 * MiB, 0, {{drives[0], 11, 10, ""}}});
    // Far too narrow for a name of some eighty characters, which forces the cut. Both the start
    // and the ending with its extension must survive it.
    row.resize(360, row.sizeHint().height());
    row.show();
    QApplication::processEvents();
    const QString shown = row.nameLine()->shownText();
    // U+2026 is the ellipsis character; the shown text is printed if the check fails.
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(shown.contains("Beginning"));
    EXPECT_TRUE(shown.contains("end.mov"));
}

} // namespace
