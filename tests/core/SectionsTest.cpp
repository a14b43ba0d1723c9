/*
 * Checks how the application state orders, names, moves and fills the sections of the drive list:
 * the main section and one section for each group. A test usually fills the catalog through the
 * fixture, calls start() to get a state that has read it, acts on that state, and then compares
 * what the state shows with what the catalog holds. The two can differ, because refuse() installs
 * a trigger that blocks one kind of write. Signal spies count the reloads, which tells a failure
 * that reads the lists again from one that leaves them as they were.
 */
#include "LetteredDrives.h"

#include <QLocale>
#include <QSignalSpy>

#include <limits>

namespace {

using SectionId = AppState::SectionId;

// Renders the section order as a short string, once from the state and once from the catalog, so
// that a whole expected order fits in one literal.
class SectionsTest : public LetteredDrives {
protected:
    // The sections as letters of their groups, 'm' for the main section.
    std::string sections() const
    {
        std::string letters;
        // at() throws for a group that has no letter, so a group the test did not register cannot
        // slip into the result. Groups A and B with the main section between them give "AmB".
        for (const SectionId& id : m_state->sections())
            letters += id ? m_groupLetters.at(*id) : 'm';
        return letters;
    }
    std::string storedSorts()
    {
        // Reads the catalog, not the state, so it shows what was really written. Two groups fresh
        // from addGroup give "A1B2"; after a move the numbers start from zero, as in "B0A1".
        std::string text;
        for (const DriveGroup& g : m_db->groups())
            text += g.name + std::to_string(g.sort);
        return text;
    }
};

TEST_F(SectionsTest, TheMainSectionTakesItsStoredIndexClampedToTheGroups)
{
    // Catches a clamp done after narrowing: cut to 32 bits this value is -1, which would put the
    // main section first instead of last.
    constexpr int64_t last = std::numeric_limits<int64_t>::max();
    // The index is the number of groups before the main section. With two groups, 0 gives "mAB", 1
    // gives "AmB", and 2 or more gives "ABm"; negative values count as 0.
    const struct {
        int groups;
        int64_t index;
        const char* expected;
    } cases[] = {
        {0, -1, "m"},  {0, 0, "m"},   {0, 7, "m"},   {0, last, "m"},   {2, -1, "mAB"},
        {2, 0, "mAB"}, {2, 1, "AmB"}, {2, 7, "ABm"}, {2, last, "ABm"}, {2, std::numeric_limits<int64_t>::min(), "mAB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.groups) + " groups, index " + std::to_string(c.index));
        startOver();
        // The letters belong to the groups of the previous case and are keyed by id, so they must
        // go before new groups are added.
        m_groupLetters.clear();
        for (int i = 0; i < c.groups; ++i)
            addGroup(char('A' + i));
        // Written straight to the catalog and before start(), since the state takes up the stored
        // value when it starts.
        m_db->setMetaValue("mainGroupIndex", std::to_string(c.index));
        start();
        // The state keeps the raw number and only the section list is clamped: with two groups, 7
        // stays 7 here although the order is "ABm".
        EXPECT_EQ(m_state->mainGroupIndex(), c.index);
        EXPECT_EQ(sections(), c.expected);
    }
}

TEST_F(SectionsTest, NamesOfSections)
{
    const int64_t projects = m_db->createGroup("Projects 2024");
    AppState& state = start();
    // Without a stored name the main section is called MAIN. sectionName() capitalises the main
    // section's name only; mainGroupName() returns it as entered, and group names keep their case.
    EXPECT_EQ(state.sectionName(std::nullopt), QStringLiteral("MAIN"));
    state.renameMainGroup(QStringLiteral("Archive"));
    EXPECT_EQ(state.sectionName(std::nullopt), QStringLiteral("ARCHIVE"));
    EXPECT_EQ(state.mainGroupName(), QStringLiteral("Archive"));
    EXPECT_EQ(state.sectionName(projects), QStringLiteral("Projects 2024"));
    // An id no group has is named like the main section.
    EXPECT_EQ(state.sectionName(projects + 1), QStringLiteral("ARCHIVE"));
}

TEST_F(SectionsTest, TheMainSectionsNameIsCapitalisedAlikeInEveryLocale)
{
    // The default locale is shared by the whole process, so it has to be put back for the tests
    // that follow.
    const QLocale before;
    // Turkish turns a small i into a dotted capital İ, so capitalising by the locale would not
    // give the plain "ISTANBUL" expected below.
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    AppState& state = start();
    state.renameMainGroup(QStringLiteral("istanbul"));
    // The name is taken while Turkish is still the default; the check can then wait until the old
    // locale is back.
    const QString name = state.sectionName(std::nullopt);
    QLocale::setDefault(before);
    EXPECT_EQ(name, QStringLiteral("ISTANBUL"));
}

TEST_F(SectionsTest, RenamingTheMainSection)
{
    AppState& state = start();
    QSignalSpy names(&state, &AppState::mainGroupNameChanged);
    for (const char* blank : {"", "   ", " \n\t "})
        state.renameMainGroup(QString::fromLatin1(blank));
    EXPECT_EQ(names.count(), 0);
    // No value at all, rather than an empty one: the blank names never reached the catalog.
    EXPECT_EQ(m_db->metaValue("mainGroupName"), std::nullopt);

    // Blanks around a name are trimmed before it is shown and stored, so " Desk \n" becomes "Desk"
    // in both places, with a single signal.
    state.renameMainGroup(QStringLiteral(" Desk \n"));
    EXPECT_EQ(state.mainGroupName(), QStringLiteral("Desk"));
    EXPECT_EQ(m_db->metaValue("mainGroupName"), "Desk");
    EXPECT_EQ(names.count(), 1);

    // A catalog that refuses the name still shows it; nobody is told.
    refuse("INSERT ON meta");
    state.renameMainGroup(QStringLiteral("Shelf"));
    EXPECT_EQ(state.mainGroupName(), QStringLiteral("Shelf"));
    EXPECT_EQ(m_db->metaValue("mainGroupName"), "Desk");
    EXPECT_EQ(state.errorMessage(), std::nullopt);
}

TEST_F(SectionsTest, RenamingAGroup)
{
    addGroup('A');
    const int64_t cafe = m_db->createGroup("Café");
    AppState& state = start();
    // A copy, so that it stays usable, with its old name "Café", after the reloads below replace
    // the state's list.
    const DriveGroup group = state.groups().at(1);
    ASSERT_EQ(group.id, cafe);
    QSignalSpy reloads(&state, &AppState::groupsChanged);

    // Neither blank names nor the same name (also with blanks around it) are written: the
    // catalog would refuse any write here.
    refuse("UPDATE ON drive_groups");
    for (const char* same : {"", "  ", "Café", "  Café\n"})
        state.renameGroup(group, QString::fromUtf8(same));
    EXPECT_EQ(reloads.count(), 0);
    EXPECT_EQ(state.errorMessage(), std::nullopt);

    // A refused name is reported, and the groups are read again all the same.
    state.renameGroup(group, QStringLiteral("Travel"));
    EXPECT_EQ(state.errorMessage(), QStringLiteral("Database error: refused"));
    EXPECT_EQ(reloads.count(), 1);
    EXPECT_EQ(state.groups().at(1).name, "Café");

    // Removes the trigger that refuse() installed; until then no rename can reach the catalog.
    exec("DROP TRIGGER refuse");
    // Cleared so that the last check sees only what the successful rename does.
    state.setErrorMessage(std::nullopt);
    state.renameGroup(group, QStringLiteral(" Travel \n"));
    EXPECT_EQ(state.groups().at(1).name, "Travel");
    EXPECT_EQ(state.sectionName(cafe), QStringLiteral("Travel"));
    EXPECT_EQ(state.errorMessage(), std::nullopt);
}

TEST_F(SectionsTest, MovingSectionsStoresTheGroupOrderFromZeroAndTheMainIndex)
{
    // Each case starts from "ABm" with the sorts A1B2. Moving A after the main section takes it
    // out, leaving "Bm", and puts it back as "BmA": the groups are renumbered B0A1, and one group
    // now precedes the main section, so its index is 1. The first case keeps the group order but
    // still renumbers it to A0B1.
    const struct {
        char section;
        char target;
        bool after;
        const char* sections;
        const char* sorts;
        const char* mainIndex;
    } cases[] = {
        {'m', 'A', false, "mAB", "A0B1", "0"},
        {'A', 'B', true, "BAm", "B0A1", "2"},
        {'B', 'A', false, "BAm", "B0A1", "2"},
        {'A', 'm', true, "BmA", "B0A1", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, c.section) + (c.after ? " after " : " before ") + c.target);
        startOver();
        m_groupLetters.clear();
        addGroup('A');
        addGroup('B');
        AppState& state = start();
        // With no index stored, the main section comes last.
        ASSERT_EQ(sections(), "ABm");
        const SectionId section = c.section == 'm' ? std::nullopt : groupId(c.section);
        const SectionId target = c.target == 'm' ? std::nullopt : groupId(c.target);
        // Asked before the move: afterwards the section already stands there and the answer would
        // be no.
        EXPECT_TRUE(state.canMoveSection(section, target, c.after));
        state.moveSection(section, target, c.after);
        EXPECT_EQ(sections(), c.sections);
        EXPECT_EQ(storedSorts(), c.sorts);
        EXPECT_EQ(m_db->metaValue("mainGroupIndex"), c.mainIndex);
        EXPECT_EQ(state.mainGroupIndex(), std::stoll(c.mainIndex));
    }
}

TEST_F(SectionsTest, ASectionDroppedWhereItStandsDoesNotMove)
{
    const int64_t a = addGroup('A');
    const int64_t b = addGroup('B');
    AppState& state = start();
    // All cases share one state, because none of them may change it. The id 99 belongs to neither
    // of the two groups.
    const struct {
        SectionId section;
        SectionId target;
        bool after;
    } cases[] = {
        {a, a, false}, // onto itself
        {a, a, true}, // onto itself, after
        {std::nullopt, std::nullopt, true}, // the main section onto itself
        {a, b, false}, // just before the section that follows it
        {b, a, true}, // just after the section before it
        {b, std::nullopt, false}, // just before the main section, which follows it
        {a, 99, false}, // an unknown target
        {99, a, false}, // an unknown section
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(state.canMoveSection(c.section, c.target, c.after));
        state.moveSection(c.section, c.target, c.after);
    }
    EXPECT_EQ(sections(), "ABm");
    // Still numbered from 1 and with no main index stored, so not even a renumbering was written.
    EXPECT_EQ(storedSorts(), "A1B2");
    EXPECT_EQ(m_db->metaValue("mainGroupIndex"), std::nullopt);
}

TEST_F(SectionsTest, AFailedGroupOrderStillMovesTheMainSection)
{
    addGroup('A');
    addGroup('B');
    AppState& state = start();
    // Blocks only the sort column. A move writes the group order and the main index separately,
    // and here just the first of them fails.
    refuse("UPDATE OF sort ON drive_groups");
    QSignalSpy reloads(&state, &AppState::groupsChanged);
    state.moveSection(std::nullopt, groupId('A'), false);
    EXPECT_EQ(state.errorMessage(), QStringLiteral("Database error: refused"));
    EXPECT_EQ(storedSorts(), "A1B2");
    EXPECT_EQ(m_db->metaValue("mainGroupIndex"), "0");
    EXPECT_EQ(state.mainGroupIndex(), 0);
    EXPECT_EQ(reloads.count(), 1);
    EXPECT_EQ(sections(), "mAB");
}

TEST_F(SectionsTest, ARefusedMainIndexStillMovesTheSectionsAndThrowsNothing)
{
    addGroup('A');
    addGroup('B');
    AppState& state = start();
    // The opposite failure: the group order is stored and only the main index is refused. Unlike a
    // refused order, this is not reported as an error.
    refuse("INSERT ON meta");
    EXPECT_NO_THROW(state.moveSection(std::nullopt, groupId('A'), false));
    // Housekeeping: shown for now, not stored, nobody told.
    EXPECT_EQ(sections(), "mAB");
    EXPECT_EQ(state.mainGroupIndex(), 0);
    EXPECT_EQ(storedSorts(), "A0B1");
    EXPECT_EQ(m_db->metaValue("mainGroupIndex"), std::nullopt);
    EXPECT_EQ(state.errorMessage(), std::nullopt);
}

TEST_F(SectionsTest, TheGroupEditorCreatesAGroupWithItsDrives)
{
    addDrives("PQR");
    addGroup('A');
    AppState& state = start();

    // A blank name does nothing.
    state.startGroupEditor(ids("PR"));
    state.setGroupEditorName(QStringLiteral(" \n "));
    state.saveGroupEditor();
    EXPECT_EQ(m_db->groups().size(), 1u);

    // Only the name is set again: the editor still holds P and R after the blank save.
    state.setGroupEditorName(QStringLiteral("  Travel\n"));
    state.saveGroupEditor();
    ASSERT_EQ(state.groups().size(), 2u);
    const DriveGroup travel = state.groups().back();
    EXPECT_EQ(travel.name, "Travel");
    // A took sort 1, so the new group is placed after it.
    EXPECT_EQ(travel.sort, 2);
    EXPECT_EQ(state.drive(id('P'))->groupId, travel.id);
    EXPECT_EQ(state.drive(id('Q'))->groupId, std::nullopt);
    EXPECT_EQ(state.drive(id('R'))->groupId, travel.id);
    // The editor stays as it was; its view closes it.
    EXPECT_TRUE(state.groupEditorShown());
    EXPECT_EQ(state.errorMessage(), std::nullopt);
}

TEST_F(SectionsTest, TheGroupEditorRenamesItsTarget)
{
    const int64_t a = addGroup('A');
    AppState& state = start();
    // With a target set, saving renames that group instead of creating one, so the count stays at
    // one.
    state.setGroupEditorTarget(a);
    state.setGroupEditorName(QStringLiteral(" Shelf "));
    state.saveGroupEditor();
    EXPECT_EQ(state.sectionName(a), QStringLiteral("Shelf"));
    EXPECT_EQ(m_db->groups().size(), 1u);
}

TEST_F(SectionsTest, AGroupEditorFailingOnItsSecondDriveKeepsTheFirstAndReloadsNothing)
{
    addDrives("PQR");
    AppState& state = start();
    // Refuses only Q. P is written before it and R is never reached, which gives "T--" below.
    refuse("UPDATE OF group_id ON drives WHEN new.id=" + std::to_string(id('Q')));
    QSignalSpy groupReloads(&state, &AppState::groupsChanged);
    QSignalSpy driveReloads(&state, &AppState::drivesChanged);
    state.startGroupEditor(ids("PQR"));
    state.setGroupEditorName(QStringLiteral("Travel"));
    state.saveGroupEditor();

    EXPECT_EQ(state.errorMessage(), QStringLiteral("Database error: refused"));
    EXPECT_EQ(groupReloads.count(), 0);
    EXPECT_EQ(driveReloads.count(), 0);
    EXPECT_TRUE(state.groups().empty());
    // In the catalog the group exists and holds the drive written before the failure.
    ASSERT_EQ(m_db->groups().size(), 1u);
    const int64_t travel = m_db->groups()[0].id;
    // The state created this group, not addGroup(), so its letter must be entered by hand before
    // storedGroups() can show it.
    m_groupLetters[travel] = 'T';
    EXPECT_EQ(storedGroups(), "T--");
}

TEST_F(SectionsTest, DeletingAGroupMovesItsDrivesToTheMainSection)
{
    addDrives("PQRS");
    const int64_t a = addGroup('A');
    // R stays in the main section, so the check below also shows that the returning drives take
    // their list places around it.
    group("PQS", 'A');
    AppState& state = start();
    state.setGroupToDelete(state.groups()[0]);
    state.deleteGroup(a);
    EXPECT_TRUE(state.groups().empty());
    EXPECT_EQ(order(state.drivesInSection(std::nullopt)), "PQRS");
    EXPECT_EQ(state.sections(), std::vector<SectionId>{std::nullopt});
    // Deleting does not clear the group that was set for deletion.
    EXPECT_TRUE(state.groupToDelete());

    // A refused deletion is reported; both lists are read again.
    const int64_t b = addGroup('B');
    refuse("DELETE ON drive_groups");
    QSignalSpy driveReloads(&state, &AppState::drivesChanged);
    state.deleteGroup(b);
    EXPECT_EQ(state.errorMessage(), QStringLiteral("Database error: refused"));
    EXPECT_EQ(state.groups().size(), 1u);
    EXPECT_EQ(driveReloads.count(), 1);
}

TEST_F(SectionsTest, AssigningDrivesThrowsTheFirstErrorToTheCaller)
{
    addDrives("PQR");
    const int64_t a = addGroup('A');
    AppState& state = start();
    state.assignDrives(ids("PR"), a);
    EXPECT_EQ(storedGroups(), "A-A");
    // Nothing is reloaded: the caller does that.
    EXPECT_EQ(shownGroups(), "---");

    // The trigger fires although Q has no group to lose, because the column is written all the
    // same. P is cleared first and R keeps its group, so "A-A" becomes "--A".
    refuse("UPDATE OF group_id ON drives WHEN new.id=" + std::to_string(id('Q')));
    EXPECT_THROW(state.assignDrives(ids("PQR"), std::nullopt), DBError);
    EXPECT_EQ(storedGroups(), "--A");
    EXPECT_EQ(state.errorMessage(), std::nullopt);
}

TEST_F(SectionsTest, MovingDrivesToASectionReloadsThemOrReportsTheFailure)
{
    addDrives("PQR");
    const int64_t a = addGroup('A');
    AppState& state = start();
    // Stores the groups and then reads the drives again, so the shown groups follow at once,
    // unlike after assignDrives().
    state.moveDrivesToGroup(ids("PR"), a);
    EXPECT_EQ(storedGroups(), "A-A");
    EXPECT_EQ(shownGroups(), "A-A");
    EXPECT_EQ(state.errorMessage(), std::nullopt);

    refuse("UPDATE OF group_id ON drives WHEN new.id=" + std::to_string(id('Q')));
    QSignalSpy reloads(&state, &AppState::drivesChanged);
    state.moveDrivesToGroup(ids("PQR"), std::nullopt);
    EXPECT_EQ(state.errorMessage(), QStringLiteral("Database error: refused"));
    // The drive before the failure stays moved; nothing is read again.
    EXPECT_EQ(storedGroups(), "--A");
    EXPECT_EQ(reloads.count(), 0);
}

TEST_F(SectionsTest, AnActionOnASelectedDriveAppliesToTheWholeSelectionInListOrder)
{
    addDrives("PQRST");
    AppState& state = start();
    // Given out of order on purpose: the answer follows the drive list, P, Q, S. R is not
    // selected, so an action on it concerns R alone.
    state.setSelectedDrives({id('S'), id('Q'), id('P')});
    EXPECT_EQ(state.targetDriveIds(*state.drive(id('S'))), ids("PQS"));
    EXPECT_EQ(state.targetDriveIds(*state.drive(id('R'))), ids("R"));
}

} // namespace
