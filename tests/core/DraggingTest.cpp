#include "LetteredDrives.h"

#include <QSignalSpy>

namespace {

class DraggingTest : public LetteredDrives {
protected:
    // P in the main section, Q in A, R in B, S in C, T in the main section.
    AppState& startWithFiveDrives()
    {
        addDrives("PQRST");
        addGroup('A');
        addGroup('B');
        addGroup('C');
        group("Q", 'A');
        group("R", 'B');
        group("S", 'C');
        AppState& state = start();
        countWrites();
        return state;
    }
    // What a drag source does once QDrag::exec has returned.
    void release() { m_state->driveDragReleased(); }
    void fireDriveCheck() { m_scheduler.fireAfter(AppState::driveDragEndDelayMs); }
};

TEST_F(DraggingTest, TheLiveReorderFollowsThePointerAndTakesTheTargetsGroup)
{
    const struct {
        const char* dragged;
        char target;
        const char* order;
        const char* groups;
    } cases[] = {
        {"Q", 'S', "PRSQT", "-BCC-"},  {"S", 'Q', "PSQRT", "-AAB-"},
        {"QS", 'R', "PRQST", "-BBB-"}, {"SQ", 'R', "PRQST", "-BBB-"}, // dragged drives keep their list order
        {"T", 'P', "TPQRS", "--ABC"},  {"P", 'T', "QRSTP", "ABC--"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.dragged) + " onto " + c.target);
        startOver();
        m_ids.clear();
        m_groupLetters.clear();
        AppState& state = startWithFiveDrives();
        QSignalSpy shown(&state, &AppState::drivesChanged);
        ChangeAnimation animation = ChangeAnimation::none;
        QObject::connect(&state, &AppState::drivesChanged, [&] { animation = state.animation(); });

        state.beginDriveDrag(ids(c.dragged));
        state.dragEnteredDrive(id(c.target));
        EXPECT_EQ(shownOrder(), c.order);
        EXPECT_EQ(shownGroups(), c.groups);
        EXPECT_TRUE(state.driveDragMoved());
        EXPECT_EQ(shown.count(), 1);
        EXPECT_EQ(animation, ChangeAnimation::standard);
        // Nothing is written while the drag runs.
        EXPECT_EQ(storedOrder(), "PQRST");
        EXPECT_EQ(storedGroups(), "-ABC-");
        EXPECT_EQ(writes("group") + writes("sort"), 0);

        state.endDriveDrag();
        EXPECT_EQ(storedOrder(), c.order);
        EXPECT_EQ(storedGroups(), c.groups);
        EXPECT_EQ(shownOrder(), c.order);
        EXPECT_EQ(writes("group"), int64_t(std::string(c.dragged).size()));
        EXPECT_EQ(writes("sort"), 5);
        EXPECT_EQ(state.driveDrag(), std::nullopt);
        EXPECT_FALSE(state.driveDragMoved());
    }
}

TEST_F(DraggingTest, AReloadDuringTheDragKeepsTheLiveOrderAndTakesTheOtherFacts)
{
    m_watcher.mountedAtStart.push_back(volume("P", "P"));
    AppState& state = startWithFiveDrives();
    m_scanner.hold = true;
    state.startScan(id('P'), true);
    ASSERT_TRUE(waitUntil([&] { return state.hasScanTask(id('P')); }));

    state.beginDriveDrag(ids("Q"));
    state.dragEnteredDrive(id('S'));
    ASSERT_EQ(shownOrder(), "PRSQT");
    // A fact changes meanwhile, and the scan's end reads the drives again.
    m_db->updateDrive(id('R'), "Renamed", "", DriveKind::hdd);
    m_scanner.released = true;
    ASSERT_TRUE(waitUntil([&] { return !state.hasScanTask(id('P')); }));
    settle();
    EXPECT_EQ(shownOrder(), "PRSQT");
    EXPECT_EQ(shownGroups(), "-BCC-");
    EXPECT_EQ(state.drive(id('R'))->label, "Renamed");
    EXPECT_TRUE(state.driveDragMoved());

    state.endDriveDrag();
    EXPECT_EQ(storedOrder(), "PRSQT");
    EXPECT_EQ(storedGroups(), "-BCC-");
    EXPECT_EQ(shownOrder(), "PRSQT");
}

TEST_F(DraggingTest, ALiveReorderThatChangesNothingIsNoChange)
{
    AppState& state = startWithFiveDrives();
    QSignalSpy shown(&state, &AppState::drivesChanged);
    state.dragEnteredDrive(id('S')); // no drag
    state.beginDriveDrag(ids("QR"));
    state.dragEnteredDrive(id('Q')); // one of the dragged drives
    state.dragEnteredDrive(999); // no such drive
    EXPECT_EQ(shown.count(), 0);
    EXPECT_FALSE(state.driveDragMoved());

    // Back and forth over the same tiles: many live changes, written once at the end.
    state.dragEnteredDrive(id('S'));
    state.dragEnteredDrive(id('P'));
    state.dragEnteredDrive(id('S'));
    EXPECT_EQ(shownOrder(), "PSQRT");
    EXPECT_EQ(writes("group") + writes("sort"), 0);
    state.endDriveDrag();
    EXPECT_EQ(storedOrder(), "PSQRT");
    EXPECT_EQ(storedGroups(), "-CCC-");
    EXPECT_EQ(writes("group"), 2);
    EXPECT_EQ(writes("sort"), 5);
}

TEST_F(DraggingTest, ADragWithoutLiveChangesWritesNothing)
{
    AppState& state = startWithFiveDrives();
    state.beginDriveDrag(ids("Q"));
    release();
    fireDriveCheck();
    EXPECT_EQ(state.driveDrag(), std::nullopt);
    EXPECT_EQ(writes("group") + writes("sort"), 0);
}

TEST_F(DraggingTest, DropsIntoAGroupAndIntoAnEmptyGroup)
{
    const struct {
        const char* dragged;
        char section;
        const char* order;
        const char* groups;
    } cases[] = {
        {"Q", 'G', "PRQS", "GGG-"},
        {"P", 'H', "QRSP", "-G-H"},
        {"PS", '-', "QPSR", "---G"}, // after Q, the main section's last drive once P and S are out
        {"QS", 'G', "PRQS", "GGGG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.dragged) + " into " + c.section);
        startOver();
        m_ids.clear();
        m_groupLetters.clear();
        addDrives("PQRS");
        addGroup('G');
        addGroup('H');
        group("PR", 'G');
        AppState& state = start();
        ChangeAnimation animation = ChangeAnimation::none;
        QObject::connect(&state, &AppState::drivesChanged, [&] {
            if (state.driveDrag())
                animation = state.animation();
        });

        state.beginDriveDrag(ids(c.dragged));
        state.dropDrivesInSection(groupId(c.section));
        EXPECT_EQ(animation, ChangeAnimation::standard);
        EXPECT_EQ(state.driveDrag(), std::nullopt);
        EXPECT_EQ(shownOrder(), c.order);
        EXPECT_EQ(shownGroups(), c.groups);
        EXPECT_EQ(storedOrder(), c.order);
        EXPECT_EQ(storedGroups(), c.groups);
    }
}

TEST_F(DraggingTest, ADropOnItsOwnSectionWritesOnlyWhatTheLiveReorderChanged)
{
    AppState& state = startWithFiveDrives();
    state.beginDriveDrag(ids("P"));
    state.dropDrivesInSection(std::nullopt);
    EXPECT_EQ(state.driveDrag(), std::nullopt);
    EXPECT_EQ(writes("group") + writes("sort"), 0);

    state.beginDriveDrag(ids("T"));
    state.dragEnteredDrive(id('P')); // T lands before P, still in the main section
    state.dropDrivesInSection(std::nullopt);
    EXPECT_EQ(storedOrder(), "TPQRS");
    EXPECT_EQ(writes("group"), 1);
    EXPECT_EQ(writes("sort"), 5);
}

TEST_F(DraggingTest, ADragReleasedAwayFromAnyTargetIsStoredByItsEndCheck)
{
    AppState& state = startWithFiveDrives();
    state.beginDriveDrag(ids("Q"));
    state.dragEnteredDrive(id('S'));
    release();
    EXPECT_EQ(m_scheduler.pending(AppState::driveDragEndDelayMs), 1);
    EXPECT_TRUE(state.driveDrag());
    EXPECT_EQ(storedOrder(), "PQRST");
    fireDriveCheck();
    EXPECT_EQ(state.driveDrag(), std::nullopt);
    EXPECT_EQ(storedOrder(), "PRSQT");
    EXPECT_EQ(storedGroups(), "-BCC-");
    // A second release call for the same drag schedules nothing.
    release();
    EXPECT_EQ(m_scheduler.pending(AppState::driveDragEndDelayMs), 0);
}

TEST_F(DraggingTest, TheEndCheckOfADroppedDragLeavesTheNextDragAlone)
{
    AppState& state = startWithFiveDrives();
    QSignalSpy drags(&state, &AppState::driveDragChanged);
    state.beginDriveDrag(ids("Q"));
    const uint64_t first = state.driveDragToken();
    state.dragEnteredDrive(id('S'));
    state.endDriveDrag(); // dropped on a tile
    EXPECT_EQ(state.driveDragToken(), first + 1);
    release();

    // Within 0.3 s the next drag begins; the first drag's check comes after that.
    state.beginDriveDrag(ids("P"));
    fireDriveCheck();
    EXPECT_EQ(state.driveDrag(), std::optional<std::vector<int64_t>>(ids("P")));
    state.dragEnteredDrive(id('T'));
    release();
    fireDriveCheck();
    EXPECT_EQ(state.driveDrag(), std::nullopt);
    EXPECT_EQ(storedOrder(), "RSQTP");
    EXPECT_EQ(drags.count(), 4);
}

TEST_F(DraggingTest, ADragBegunBeforeThePreviousDragsEndCheckStoresThePreviousOrderFirst)
{
    AppState& state = startWithFiveDrives();
    state.beginDriveDrag(ids("Q"));
    state.dragEnteredDrive(id('S'));
    release(); // away from any target: the end check is still to come

    state.beginDriveDrag(ids("T"));
    EXPECT_EQ(storedOrder(), "PRSQT");
    EXPECT_EQ(storedGroups(), "-BCC-");
    fireDriveCheck();
    EXPECT_EQ(state.driveDrag(), std::optional<std::vector<int64_t>>(ids("T")));
}

TEST_F(DraggingTest, AnEndCheckAfterTheCoordinatorIsGoneDoesNothing)
{
    startWithFiveDrives();
    m_state->beginDriveDrag(ids("Q"));
    m_state->beginSectionDrag(std::nullopt);
    release();
    m_state->sectionDragReleased();
    // Gone by its destructor alone, as at the program's quit, with its end checks still
    // scheduled: that is what the checks must outlast. The only tasks it may still run are the
    // start's own, which reach nothing of the test through the nulled pointer.
    m_state.reset();
    fireDriveCheck();
    m_scheduler.fireAfter(AppState::sectionDragEndDelayMs);
    EXPECT_EQ(storedOrder(), "PQRST");
}

TEST_F(DraggingTest, AFailedStoreKeepsTheLiveListAndTheWritesBeforeIt)
{
    AppState& state = startWithFiveDrives();
    refuse("UPDATE OF sort_index ON drives");
    QSignalSpy shown(&state, &AppState::drivesChanged);
    state.beginDriveDrag(ids("Q"));
    state.dragEnteredDrive(id('S'));
    state.endDriveDrag();
    EXPECT_EQ(state.errorMessage(), QStringLiteral("Database error: refused"));
    EXPECT_EQ(shown.count(), 1); // the live change only; no reload
    EXPECT_EQ(shownOrder(), "PRSQT");
    EXPECT_EQ(shownGroups(), "-BCC-");
    EXPECT_EQ(storedOrder(), "PQRST");
    EXPECT_EQ(storedGroups(), "-CBC-");
    EXPECT_EQ(state.driveDrag(), std::nullopt);
}

TEST_F(DraggingTest, SectionDragsEndByTheirOwnCheckOnly)
{
    const int64_t a = addGroup('A');
    const int64_t b = addGroup('B');
    AppState& state = start();
    const int sectionCheck = AppState::sectionDragEndDelayMs;

    state.beginSectionDrag(a);
    EXPECT_EQ(state.sectionDrag(), SectionDrag{a});
    state.setSectionDropTarget(SectionDropTarget{b, true});
    state.sectionDragReleased();
    EXPECT_EQ(m_scheduler.pending(sectionCheck), 1);
    EXPECT_EQ(m_scheduler.pending(AppState::driveDragEndDelayMs), 0);
    m_scheduler.fireAfter(sectionCheck);
    EXPECT_EQ(state.sectionDrag(), std::nullopt);
    EXPECT_EQ(state.sectionDropTarget(), std::nullopt);

    // A new section drag begun before the old check runs is not ended by it.
    state.beginSectionDrag(std::nullopt);
    state.sectionDragReleased();
    state.beginSectionDrag(b);
    state.setSectionDropTarget(SectionDropTarget{std::nullopt, false});
    m_scheduler.fireAfter(sectionCheck);
    EXPECT_EQ(state.sectionDrag(), SectionDrag{b});
    EXPECT_EQ(state.sectionDropTarget(), (SectionDropTarget{std::nullopt, false}));
    state.endSectionDrag(state.sectionDragToken());
    EXPECT_EQ(state.sectionDrag(), std::nullopt);
}

TEST_F(DraggingTest, ListMovesInTheSidebar)
{
    addDrives("ABCDE");
    AppState& state = start();
    const struct {
        std::set<int> offsets;
        int destination;
        const char* order;
    } cases[] = {
        {{1}, 4, "ACDBE"},    {{3}, 1, "ADBCE"},     {{1, 3}, 5, "ACEBD"}, {{0, 4}, 2, "BAECD"},
        {{2}, 2, "ABCDE"},    {{2}, 3, "ABCDE"},     {{0}, 5, "BCDEA"},    {{1, 2}, 2, "ABCDE"},
        {{4, 9}, 0, "EABCD"}, {{-1, 7}, 0, "ABCDE"}, {{1}, 99, "ACDEB"},   {{3}, -2, "DABCE"},
    };
    for (const auto& c : cases) {
        m_db->reorderDrives(ids("ABCDE"));
        state.reloadDrives();
        state.moveDrives(c.offsets, c.destination);
        EXPECT_EQ(shownOrder(), c.order) << "to " << c.destination;
        EXPECT_EQ(storedOrder(), c.order) << "to " << c.destination;
    }
    m_db->reorderDrives(ids("ABCDE"));
    state.reloadDrives();
    refuse("UPDATE OF sort_index ON drives");
    state.moveDrives({0}, 5);
    EXPECT_EQ(state.errorMessage(), QStringLiteral("Database error: refused"));
    EXPECT_EQ(shownOrder(), "ABCDE");
}

TEST_F(DraggingTest, MovesToAPlaceWithinASection)
{
    // Main section: A (offline), B (connected), C (offline), D (connected); E in G.
    addDrives("ABCDE");
    addGroup('G');
    group("E", 'G');
    m_watcher.mountedAtStart = {volume("B", "B"), volume("D", "D")};
    m_settings->setValue(QStringLiteral("connectedFirst"), true);
    AppState& state = start();
    countWrites();
    ASSERT_EQ(order(state.drivesInSection(std::nullopt)), "BDAC");

    const auto positions = [&] {
        std::string text;
        for (const Drive& d : state.drives())
            text += d.name + std::to_string(stored("SELECT sort_index FROM drives WHERE id=" + std::to_string(d.id)));
        return text;
    };
    // The connected-first order of the section, with the moved drive put in, is stored.
    state.moveDrivesToSection(ids("E"), std::nullopt, 1);
    EXPECT_EQ(shownGroups(), "-----");
    EXPECT_EQ(positions(), "B1E2D3A4C5");

    // Past the end appends; a negative place puts them first; unknown ids are skipped.
    state.moveDrivesToSection({id('A'), 999}, groupId('G'), 99);
    EXPECT_EQ(order(state.drivesInSection(groupId('G'))), "A");
    state.moveDrivesToSection({id('C'), id('E'), id('C')}, groupId('G'), 7);
    EXPECT_EQ(order(state.drivesInSection(groupId('G'))), "ACE");
    state.moveDrivesToSection(ids("E"), groupId('G'), -3);
    EXPECT_EQ(order(state.drivesInSection(groupId('G'))), "EAC");

    const int64_t before = writes("group") + writes("sort");
    state.moveDrivesToSection({998, 999}, std::nullopt, 0);
    EXPECT_EQ(writes("group") + writes("sort"), before);

    refuse("UPDATE OF sort_index ON drives");
    state.moveDrivesToSection(ids("B"), groupId('G'), 0);
    EXPECT_EQ(state.errorMessage(), QStringLiteral("Database error: refused"));
    EXPECT_EQ(state.drive(id('B'))->groupId, std::nullopt); // not reloaded
    // B's group write, made before the failure, stays.
    EXPECT_EQ(stored("SELECT group_id FROM drives WHERE id=" + std::to_string(id('B'))), *groupId('G'));
}

} // namespace
