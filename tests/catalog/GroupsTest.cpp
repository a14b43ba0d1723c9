/*
 * Checks groups of drives, the order of groups and drives, and two small stores beside them: meta
 * values and ignored volumes. Groups come back by their sort value and then by id, and a drive
 * without a group id belongs to the main section. Reordering and deleting touch several rows, so
 * triggers that refuse one of the writes show that such a call takes effect as a whole or not at
 * all.
 */
#include "CatalogFixture.h"

namespace {

class GroupsTest : public CatalogFixture {
protected:
    void SetUp() override { openCatalog(); }

    std::vector<std::pair<std::string, int64_t>> namesAndSorts()
    {
        std::vector<std::pair<std::string, int64_t>> list;
        for (const DriveGroup& g : m_db->groups())
            list.emplace_back(g.name, g.sort);
        return list;
    }
};

// A new group gets the highest sort plus 1, which is not the same as counting groups: reordering
// writes 0, 1, 2, so D gets 3, where three groups plus 1 would give 4.
TEST_F(GroupsTest, NewGroupsSortAfterEveryExistingOne)
{
    const int64_t a = m_db->createGroup("A");
    const int64_t b = m_db->createGroup("B");
    EXPECT_EQ(namesAndSorts(), (std::vector<std::pair<std::string, int64_t>>{{"A", 1}, {"B", 2}}));
    const int64_t c = m_db->createGroup("C");
    m_db->reorderGroups({c, a, b});
    EXPECT_EQ(namesAndSorts(), (std::vector<std::pair<std::string, int64_t>>{{"C", 0}, {"A", 1}, {"B", 2}}));
    m_db->createGroup("D");
    EXPECT_EQ(namesAndSorts().back(), (std::pair<std::string, int64_t>{"D", 3}));
}

TEST_F(GroupsTest, EqualSortsListByIdAndRenamesKeepPlace)
{
    const int64_t a = m_db->createGroup("A");
    const int64_t b = m_db->createGroup("B");
    // Equal sorts leave the id to decide. Renaming the first group to Z then shows that the name
    // plays no part in the order.
    raw()->run("UPDATE drive_groups SET sort=5");
    m_db->renameGroup(a, "Z");
    const auto groups = m_db->groups();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0], (DriveGroup{a, "Z", 5}));
    EXPECT_EQ(groups[1], (DriveGroup{b, "B", 5}));
    // Renaming or deleting an id without a row does nothing and throws nothing.
    m_db->renameGroup(999, "nobody");
    m_db->deleteGroup(999);
    EXPECT_EQ(m_db->groups().size(), 2u);
}

TEST_F(GroupsTest, DeletingAGroupMovesOnlyItsDrivesToTheMainSection)
{
    const int64_t keep = m_db->createGroup("Keep");
    const int64_t drop = m_db->createGroup("Drop");
    const int64_t d1 = m_db->addDrive(volume("1"), std::nullopt, std::nullopt);
    const int64_t d2 = m_db->addDrive(volume("2"), std::nullopt, std::nullopt);
    m_db->setGroup(d1, drop);
    m_db->setGroup(d2, keep);
    m_db->deleteGroup(drop);
    // The remaining group keeps sort 1: deleting does not renumber.
    EXPECT_EQ(m_db->groups(), (std::vector<DriveGroup>{{keep, "Keep", 1}}));
    for (const Drive& d : m_db->drives())
        EXPECT_EQ(d.groupId, d.id == d1 ? std::nullopt : std::optional<int64_t>(keep));
}

TEST_F(GroupsTest, ReorderingDrivesCountsFromOneAndLeavesOthersAlone)
{
    const int64_t a = m_db->addDrive(volume("a", "a"), std::nullopt, std::nullopt);
    const int64_t b = m_db->addDrive(volume("b", "b"), std::nullopt, std::nullopt);
    const int64_t c = m_db->addDrive(volume("c", "c"), std::nullopt, std::nullopt);
    const int64_t d = m_db->addDrive(volume("d", "d"), std::nullopt, std::nullopt);
    // Drive d is left out and keeps the sort index 0 it was added with. As listed drives count
    // from 1, it comes before them all.
    m_db->reorderDrives({c, a, b});
    for (auto [id, index] : {std::pair{c, 1}, std::pair{a, 2}, std::pair{b, 3}, std::pair{d, 0}})
        EXPECT_EQ(count("SELECT sort_index FROM drives WHERE id=?", {id}), index);
    std::vector<std::string> order;
    for (const Drive& drive : m_db->drives())
        order.push_back(drive.name);
    EXPECT_EQ(order, (std::vector<std::string>{"d", "c", "a", "b"}));
}

TEST_F(GroupsTest, AFailedReorderChangesNothing)
{
    const int64_t a = m_db->createGroup("A");
    const int64_t b = m_db->createGroup("B");
    // The trigger refuses only b, listed second, so a may already have been moved from 1 to 0 by
    // then and has to be put back. The id is joined into the text because SQLite allows no bound
    // parameters inside a trigger.
    raw()->exec("CREATE TRIGGER refuse BEFORE UPDATE OF sort ON drive_groups WHEN new.id=" + std::to_string(b) +
                " BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_THROW(m_db->reorderGroups({a, b}), DBError);
    EXPECT_EQ(namesAndSorts(), (std::vector<std::pair<std::string, int64_t>>{{"A", 1}, {"B", 2}}));
}

TEST_F(GroupsTest, AFailedGroupDeletionMovesNoDrive)
{
    const int64_t group = m_db->createGroup("Group");
    const int64_t drive = m_db->addDrive(volume("1"), std::nullopt, std::nullopt);
    m_db->setGroup(drive, group);
    // Deleting a group changes drives as well as drive_groups. Refusing the second must also undo
    // the first, or the drive would leave a group that still exists.
    raw()->exec("CREATE TRIGGER refuse BEFORE DELETE ON drive_groups BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_THROW(m_db->deleteGroup(group), DBError);
    EXPECT_EQ(m_db->groups().size(), 1u);
    EXPECT_EQ(m_db->drives().at(0).groupId, group);
}

TEST_F(GroupsTest, AFailedDriveReorderChangesNothing)
{
    const int64_t a = m_db->addDrive(volume("a", "a"), std::nullopt, std::nullopt);
    const int64_t b = m_db->addDrive(volume("b", "b"), std::nullopt, std::nullopt);
    // Gives both drives known places, a at 1 and b at 2, so that a half-done reorder can be told
    // from none.
    m_db->reorderDrives({a, b});
    raw()->exec("CREATE TRIGGER refuse BEFORE UPDATE OF sort_index ON drives WHEN new.id=" + std::to_string(a) +
                " BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_THROW(m_db->reorderDrives({b, a}), DBError);
    // With b listed first, it may have been set to 1 before a was refused; 2 shows it was put
    // back.
    EXPECT_EQ(count("SELECT sort_index FROM drives WHERE id=?", {b}), 2);
    EXPECT_EQ(count("SELECT sort_index FROM drives WHERE id=?", {a}), 1);
}

TEST_F(GroupsTest, MetaValuesKeepOneRowPerKey)
{
    m_db->setMetaValue("mainGroupName", "Archive");
    m_db->setMetaValue("mainGroupName", "Shelf");
    // An empty string is a value like any other: it is stored and read back, and does not remove
    // the key.
    m_db->setMetaValue("mainGroupIndex", "");
    EXPECT_EQ(m_db->metaValue("mainGroupName"), "Shelf");
    EXPECT_EQ(m_db->metaValue("mainGroupIndex"), "");
    EXPECT_EQ(count("SELECT COUNT(*) FROM meta WHERE key='mainGroupName'"), 1);
}

TEST_F(GroupsTest, IgnoredVolumes)
{
    MountedVolume a = volume("A", "first name");
    m_db->ignoreVolume(a);
    a.name = "second name";
    // Ignoring the same UUID again keeps one row and takes over the newer name.
    m_db->ignoreVolume(a);
    m_db->ignoreVolume(volume("B"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM ignored_volumes"), 2);
    EXPECT_EQ(textOf("SELECT name FROM ignored_volumes WHERE volume_uuid='A'"), "second name");

    m_db->addDrive(volume("A"), std::nullopt, std::nullopt);
    EXPECT_EQ(m_db->ignoredVolumes(), std::vector<std::string>{"B"});
    m_db->clearIgnoredVolumes();
    EXPECT_TRUE(m_db->ignoredVolumes().empty());
}

} // namespace
