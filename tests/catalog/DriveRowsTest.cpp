/*
 * Checks what the catalog keeps about a drive as it is added, mounted again, edited and removed.
 * Tests build a MountedVolume, pass it to addDrive or refreshDrive on m_db, then read the result
 * back through drives() or, for stored flags and NULLs, straight from the table. The thread
 * through most of them is the pair of flags kind_manual and icon_manual: while a flag is 0 a mount
 * or a new brand may change that value, and once it is 1 the value stays. Raw SQL puts rows into
 * states that would hide or prove a later write, and triggers force failures halfway.
 */
#include "CatalogFixture.h"
#include "support/Numbered.h"

namespace {

class DriveRowsTest : public CatalogFixture {
protected:
    void SetUp() override { openCatalog(); }

    // The column name is joined into the statement because SQL cannot bind an identifier; only the
    // id is a parameter. A NULL comes back as the text "NULL", which the tests compare against.
    std::string column(int64_t id, const std::string& name) const
    {
        return textOf("SELECT " + name + " FROM drives WHERE id=?", {id});
    }
    DriveDetails details(std::optional<Manufacturer> m, DriveKind kind, IconStyle icon) const
    {
        return DriveDetails{m, kind, icon, std::nullopt};
    }
};

TEST_F(DriveRowsTest, AddingStoresTheVolumeWithTheSchemaDefaults)
{
    MountedVolume v = volume("UUID-1", "Photos");
    v.manufacturer = Manufacturer::samsung;
    v.model = "PSSD T7 Shield";
    v.suggestedIcon = IconStyle::t7Shield;
    // Taken before the insert as a lower bound for addedAt. The check allows equality, since the
    // clock need not move between the two readings.
    const double before = Date::now().secondsSince1970;
    const int64_t id = m_db->addDrive(v, v.manufacturer, std::nullopt);

    const auto drives = m_db->drives();
    ASSERT_EQ(drives.size(), 1u);
    const Drive& d = drives[0];
    EXPECT_EQ(d.id, id);
    EXPECT_EQ(d.volumeUUID, "UUID-1");
    EXPECT_EQ(d.name, "Photos");
    EXPECT_EQ(d.kind, DriveKind::ssd);
    EXPECT_EQ(d.capacity, 1000);
    // Used space is not given by the volume but worked out as capacity less available space, so
    // 600 of 1000 means 400 were free.
    EXPECT_EQ(d.used, 600);
    EXPECT_EQ(d.filesystem, "ext4");
    EXPECT_GE(d.addedAt.secondsSince1970, before);
    EXPECT_EQ(d.manufacturer, Manufacturer::samsung);
    EXPECT_EQ(d.model, "PSSD T7 Shield");
    EXPECT_EQ(d.iconStyle, IconStyle::t7Shield);
    EXPECT_EQ(d.label, "");
    EXPECT_EQ(d.lastScanAt, std::nullopt);
    EXPECT_EQ(d.rootId, std::nullopt);
    EXPECT_EQ(d.groupId, std::nullopt);
    EXPECT_EQ(column(id, "kind_manual"), "0");
    EXPECT_EQ(column(id, "icon_manual"), "0");
    EXPECT_EQ(column(id, "snapshot"), "0");
}

// A volume is recognised by its UUID, so a second addDrive under another name and maker returns
// the first id and leaves the stored name and the missing maker as they were.
TEST_F(DriveRowsTest, AddingAKnownVolumeGivesItsIdAndOnlyTakesItOffTheIgnoredList)
{
    const MountedVolume v = volume("UUID-1", "Photos");
    const int64_t id = m_db->addDrive(v, std::nullopt, std::nullopt);
    m_db->ignoreVolume(v);
    // A second ignored volume shows that adding removes just the matching UUID and does not empty
    // the list.
    m_db->ignoreVolume(volume("OTHER"));
    MountedVolume renamed = v;
    renamed.name = "Renamed";
    EXPECT_EQ(m_db->addDrive(renamed, Manufacturer::sony, std::nullopt), id);
    EXPECT_EQ(m_db->drives().at(0).name, "Photos");
    EXPECT_EQ(m_db->drives().at(0).manufacturer, std::nullopt);
    EXPECT_EQ(m_db->ignoredVolumes(), std::vector<std::string>{"OTHER"});
}

TEST_F(DriveRowsTest, UsedSpaceIsNeverNegative)
{
    MountedVolume v = volume("U");
    // More free space than capacity would make used 1000 - 1010 = -10, so both adding and
    // refreshing have to stop at 0.
    v.available = v.capacity + 10;
    const int64_t id = m_db->addDrive(v, std::nullopt, std::nullopt);
    EXPECT_EQ(m_db->drives().at(0).used, 0);
    // Without this planted 5, the stored 0 from adding would let the last check pass even if
    // refreshDrive wrote nothing.
    raw()->run("UPDATE drives SET used=5");
    m_db->refreshDrive(id, v);
    EXPECT_EQ(m_db->drives().at(0).used, 0);
}

TEST_F(DriveRowsTest, ChoicesOnAddingDecideKindIconAndTheirHandSetFlags)
{
    // The first fields are what the volume reports, the next two are what is passed to addDrive,
    // and the last five are the column texts expected afterwards. A flag becomes "1" only where
    // the details differ from what detection offered.
    struct Case {
        const char* what;
        std::optional<Manufacturer> detected;
        std::optional<DriveKind> detectedKind;
        IconStyle suggested;
        bool diskImage;
        std::optional<Manufacturer> chosenMaker; // the manufacturer argument
        std::optional<DriveDetails> details;
        const char* kind;
        const char* maker;
        const char* icon;
        const char* kindManual;
        const char* iconManual;
    };
    using M = Manufacturer;
    using I = IconStyle;
    const auto d = [](std::optional<Manufacturer> m, DriveKind k, IconStyle i) {
        return std::optional<DriveDetails>(DriveDetails{m, k, i, std::nullopt});
    };
    // In the rugged case the details repeat the suggestion t7Shield but name lacie instead of
    // samsung. The icon then becomes lacie's default, and icon_manual stays 0 because the
    // suggestion itself was not changed. In the last case detection says ssd and the details say
    // hdd: kind_manual becomes 1, while the icon, left at auto_, turns into canvio for a toshiba
    // hdd and still counts as not chosen by hand.
    const Case cases[] = {
        {"disk image keeps auto whatever the maker", M::samsung, std::nullopt, I::auto_, true, M::samsung, std::nullopt,
         "ssd", "samsung", "auto", "0", "0"},
        {"suggested icon of the detected maker", M::sandisk, DriveKind::ssd, I::sandiskPortable, false, M::sandisk,
         std::nullopt, "ssd", "sandisk", "sandiskPortable", "0", "0"},
        {"details keep the suggestion but name another maker", M::samsung, DriveKind::ssd, I::t7Shield, false,
         M::lacie, d(M::lacie, DriveKind::ssd, I::t7Shield), "ssd", "lacie", "rugged", "0", "0"},
        {"details without a maker store the detected one", M::seagate, DriveKind::hdd, I::seagate, false, std::nullopt,
         d(std::nullopt, DriveKind::hdd, I::seagate), "hdd", "seagate", "seagate", "0", "0"},
        {"no detected kind counts as ssd, so hdd is chosen by hand", std::nullopt, std::nullopt, I::auto_, false,
         std::nullopt, d(std::nullopt, DriveKind::hdd, I::auto_), "hdd", "NULL", "auto", "1", "0"},
        {"an icon other than the suggestion is chosen by hand", M::samsung, DriveKind::ssd, I::t7, false, M::samsung,
         d(M::samsung, DriveKind::ssd, I::t9), "ssd", "samsung", "t9", "0", "1"},
        {"the default icon follows the chosen kind", M::toshiba, DriveKind::ssd, I::auto_, false, M::toshiba,
         d(M::toshiba, DriveKind::hdd, I::auto_), "hdd", "toshiba", "canvio", "1", "0"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Every case needs its own UUID (U1, U2 and so on), because adding a known one would
        // return the earlier row and ignore the new choices.
        MountedVolume v = volume(numbered("U", ++n));
        v.manufacturer = c.detected;
        v.detectedKind = c.detectedKind;
        v.suggestedIcon = c.suggested;
        v.isDiskImage = c.diskImage;
        const int64_t id = m_db->addDrive(v, c.chosenMaker, c.details);
        EXPECT_EQ(column(id, "kind"), c.kind) << c.what;
        EXPECT_EQ(column(id, "manufacturer"), c.maker) << c.what;
        EXPECT_EQ(column(id, "icon_style"), c.icon) << c.what;
        EXPECT_EQ(column(id, "kind_manual"), c.kindManual) << c.what;
        EXPECT_EQ(column(id, "icon_manual"), c.iconManual) << c.what;
    }
}

TEST_F(DriveRowsTest, AMountLeavesHandChosenKindAndIconAlone)
{
    MountedVolume v = volume("U", "Old");
    // No maker is stored at first, so that the later mount has an empty field to fill.
    v.manufacturer = std::nullopt;
    const int64_t id = m_db->addDrive(v, std::nullopt, std::nullopt);
    // Going from ssd to hdd here, and setting an icon on the next line, raises both flags. The
    // refresh below offers ssd and t7, so either value would change if its flag were not
    // respected.
    m_db->updateDrive(id, "", "", DriveKind::hdd);
    m_db->setIconStyle(id, IconStyle::myBook);

    MountedVolume now = volume("U", "New");
    now.capacity = 2000;
    now.available = 500;
    now.filesystem = "exfat";
    now.manufacturer = Manufacturer::samsung;
    now.model = "T7";
    now.detectedKind = DriveKind::ssd;
    now.suggestedIcon = IconStyle::t7;
    m_db->refreshDrive(id, now);

    const Drive d = m_db->drives().at(0);
    EXPECT_EQ(d.name, "New");
    EXPECT_EQ(d.capacity, 2000);
    // 2000 capacity less 500 available. Name, sizes and filesystem follow the mounted volume
    // whatever the flags say.
    EXPECT_EQ(d.used, 1500);
    EXPECT_EQ(d.filesystem, "exfat");
    EXPECT_EQ(d.manufacturer, Manufacturer::samsung); // filled, was NULL
    EXPECT_EQ(d.model, "T7");                         // filled, was empty
    EXPECT_EQ(d.kind, DriveKind::hdd);
    EXPECT_EQ(d.iconStyle, IconStyle::myBook);

    // Stored brand and model are never replaced.
    now.manufacturer = Manufacturer::sony;
    now.model = "Other";
    m_db->refreshDrive(id, now);
    EXPECT_EQ(m_db->drives().at(0).manufacturer, Manufacturer::samsung);
    EXPECT_EQ(m_db->drives().at(0).model, "T7");
}

TEST_F(DriveRowsTest, AMountRefreshesAKindNotChosenByHand)
{
    MountedVolume v = volume("U");
    v.manufacturer = Manufacturer::toshiba;
    const int64_t id = m_db->addDrive(v, v.manufacturer, std::nullopt);
    // The stored kind has to start as ssd, or the hdd expected after the refresh would prove no
    // change.
    ASSERT_EQ(m_db->drives().at(0).kind, DriveKind::ssd);

    // Detection now knows better (the disk spins): the kind follows, and the icon with it.
    v.detectedKind = DriveKind::hdd;
    m_db->refreshDrive(id, v);
    EXPECT_EQ(m_db->drives().at(0).kind, DriveKind::hdd);
    // With toshiba stored and the kind now hdd, the default icon is canvio, so the icon has to be
    // worked out from the new kind and not from the one stored before the mount.
    EXPECT_EQ(m_db->drives().at(0).iconStyle, IconStyle::canvio);
    // A kind taken from detection does not count as chosen by hand, so later mounts may still
    // change it.
    EXPECT_EQ(column(id, "kind_manual"), "0");

    // A volume that cannot tell leaves the stored kind as it is.
    v.detectedKind.reset();
    m_db->refreshDrive(id, v);
    EXPECT_EQ(m_db->drives().at(0).kind, DriveKind::hdd);
}

TEST_F(DriveRowsTest, AddingIsOneTransaction)
{
    MountedVolume v = volume("U");
    m_db->ignoreVolume(v);
    // RAISE(ABORT) by itself undoes just the failing INSERT. Whatever addDrive did in earlier
    // statements can come back only through the rollback of a transaction around them all.
    raw()->exec("CREATE TRIGGER refuse AFTER INSERT ON drives BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    EXPECT_THROW(m_db->addDrive(v, std::nullopt, std::nullopt), DBError);
    EXPECT_EQ(count("SELECT COUNT(*) FROM drives"), 0);
    // Taking the volume off the ignored list went back with the rest.
    EXPECT_EQ(m_db->ignoredVolumes(), std::vector<std::string>{"U"});

    // With the trigger gone the same call succeeds, so the failed attempt left behind neither a
    // row nor an open transaction that would block it.
    raw()->exec("DROP TRIGGER refuse");
    m_db->addDrive(v, std::nullopt, std::nullopt);
    EXPECT_EQ(count("SELECT COUNT(*) FROM drives"), 1);
    EXPECT_TRUE(m_db->ignoredVolumes().empty());
}

TEST_F(DriveRowsTest, AMountRefreshesAnIconNotChosenByHand)
{
    MountedVolume v = volume("U");
    v.manufacturer = Manufacturer::samsung;
    v.suggestedIcon = IconStyle::t7Shield;
    const int64_t id = m_db->addDrive(v, v.manufacturer, std::nullopt);
    m_db->setManufacturer(id, Manufacturer::lacie);
    // Changing the brand to lacie already resets the icon, so t9 is written over it, without
    // touching icon_manual. The value checked next can then come only from refreshDrive.
    raw()->run("UPDATE drives SET icon_style='t9'");
    m_db->refreshDrive(id, v);
    // The stored brand differs from the detected one: that brand's default, not the suggestion.
    EXPECT_EQ(m_db->drives().at(0).iconStyle, IconStyle::rugged);

    // Stored and detected brand agree again, so the mount may use the volume's suggestion t7Shield
    // instead of the brand's default.
    m_db->setManufacturer(id, Manufacturer::samsung);
    m_db->refreshDrive(id, v);
    EXPECT_EQ(m_db->drives().at(0).iconStyle, IconStyle::t7Shield);

    // A disk image's kind and icon are never refreshed.
    MountedVolume image = v;
    image.isDiskImage = true;
    // Both values differ from the stored ones, so a refresh that took either from a disk image
    // would show in the checks below.
    image.detectedKind = DriveKind::hdd;
    image.suggestedIcon = IconStyle::auto_;
    m_db->refreshDrive(id, image);
    EXPECT_EQ(m_db->drives().at(0).kind, DriveKind::ssd);
    EXPECT_EQ(m_db->drives().at(0).iconStyle, IconStyle::t7Shield);
}

TEST_F(DriveRowsTest, ANewBrandResetsAnIconNotChosenByHand)
{
    MountedVolume v = volume("U");
    v.manufacturer = Manufacturer::samsung;
    v.suggestedIcon = IconStyle::t7Shield;
    const int64_t id = m_db->addDrive(v, v.manufacturer, std::nullopt);

    // Setting the brand that is already stored must not count as a change, or t7Shield would give
    // way to the general samsung icon.
    m_db->setManufacturer(id, Manufacturer::samsung);
    EXPECT_EQ(m_db->drives().at(0).iconStyle, IconStyle::t7Shield);
    m_db->setManufacturer(id, Manufacturer::crucial);
    EXPECT_EQ(m_db->drives().at(0).iconStyle, IconStyle::crucialX);
    // Without a brand there is no brand default, so the icon falls back to auto_ and the column
    // holds NULL.
    m_db->setManufacturer(id, std::nullopt);
    EXPECT_EQ(column(id, "manufacturer"), "NULL");
    EXPECT_EQ(m_db->drives().at(0).iconStyle, IconStyle::auto_);
    // Resets caused by a brand leave the flag at 0, so the icon goes on following later brand
    // changes until one is picked by hand, as xqd is next.
    EXPECT_EQ(column(id, "icon_manual"), "0");

    m_db->setIconStyle(id, IconStyle::xqd);
    EXPECT_EQ(column(id, "icon_manual"), "1");
    m_db->setManufacturer(id, Manufacturer::sandisk);
    EXPECT_EQ(m_db->drives().at(0).iconStyle, IconStyle::xqd);
}

TEST_F(DriveRowsTest, HandSetFlagsAreNeverClearedByEdits)
{
    const int64_t id = m_db->addDrive(volume("U"), std::nullopt, std::nullopt);
    // The kind passed equals the stored one, so saving label and note alone does not mark it as
    // chosen by hand.
    m_db->updateDrive(id, "Label", "Note", DriveKind::ssd);
    EXPECT_EQ(column(id, "kind_manual"), "0");
    m_db->updateDrive(id, "Label", "Note", DriveKind::hdd);
    EXPECT_EQ(column(id, "kind_manual"), "1");
    // Going back to the first kind keeps the flag at 1: it records that somebody chose, not that
    // the value differs from what was detected.
    m_db->updateDrive(id, "Label", "Note", DriveKind::ssd);
    EXPECT_EQ(column(id, "kind_manual"), "1");
    EXPECT_EQ(m_db->drives().at(0).label, "Label");
    EXPECT_EQ(m_db->drives().at(0).note, "Note");

    m_db->setIconStyle(id, IconStyle::auto_);
    EXPECT_EQ(column(id, "icon_manual"), "0");
}

TEST_F(DriveRowsTest, SingleFieldEdits)
{
    const int64_t id = m_db->addDrive(volume("U"), std::nullopt, std::nullopt);
    // The value starts above 0 so that its reset by setPurchaseDate can be seen. Setting a date
    // resets it, and so does clearing the date, which is tried below with 2.
    m_db->setAgeNotified(id, 5);
    m_db->setPurchaseDate(id, Date{1'500'000'000});
    Drive d = m_db->drives().at(0);
    EXPECT_EQ(d.purchasedAt, Date{1'500'000'000});
    EXPECT_EQ(d.ageNotified, 0);
    m_db->setAgeNotified(id, 2);
    m_db->setPurchaseDate(id, std::nullopt);
    d = m_db->drives().at(0);
    EXPECT_EQ(d.purchasedAt, std::nullopt);
    EXPECT_EQ(d.ageNotified, 0);

    m_db->setColor(id, "teal");
    // No group was created in this test, so setGroup stores the id without asking whether such a
    // group exists.
    m_db->setGroup(id, 4);
    m_db->setTimeMachineNotice(id, "key");
    d = m_db->drives().at(0);
    EXPECT_EQ(d.color, "teal");
    EXPECT_EQ(d.groupId, 4);
    EXPECT_EQ(d.tmNotice, "key");
    m_db->setColor(id, std::nullopt);
    m_db->setGroup(id, std::nullopt);
    EXPECT_EQ(m_db->drives().at(0).color, std::nullopt);
    EXPECT_EQ(m_db->drives().at(0).groupId, std::nullopt);

    // A drive id without a row is no error.
    m_db->setColor(999, "red");
    m_db->setManufacturer(999, Manufacturer::sony);
    m_db->refreshDrive(999, volume("U"));
    // The refresh above used the UUID of the existing drive with an unknown id. Still one row
    // means that none of the three calls inserted anything.
    EXPECT_EQ(m_db->drives().size(), 1u);
}

// A plain SQLite row id is the largest one present plus 1, so after deleting the newest drive its
// id would be handed out again, and the new drive would take over the entries still stored under
// it.
TEST_F(DriveRowsTest, ARemovedDrivesIdIsNotReusedWhileItsEntriesRemain)
{
    const int64_t a = m_db->addDrive(volume("A"), std::nullopt, std::nullopt);
    const int64_t b = m_db->addDrive(volume("B"), std::nullopt, std::nullopt);
    addEntries(b, 0, 10);
    m_db->deleteDrive(b);
    const int64_t c = m_db->addDrive(volume("C"), std::nullopt, std::nullopt);
    EXPECT_NE(c, b);
    EXPECT_GT(c, b);

    // Orphaned entries without a mark also keep their id out of use.
    raw()->run("DELETE FROM pending_deletes");
    // The order matters: the drive goes first, then its mark, and the entry is added last. That
    // leaves c known only from the entries table, which has to be enough to push the next id above
    // it.
    m_db->deleteDrive(c);
    raw()->run("DELETE FROM pending_deletes");
    addEntries(c, 0, 1);
    EXPECT_GT(m_db->addDrive(volume("D"), std::nullopt, std::nullopt), c);

    // Once nothing of a drive is left its id may come back.
    raw()->run("DELETE FROM entries");
    const int64_t e = m_db->addDrive(volume("E"), std::nullopt, std::nullopt);
    // Reuse is allowed but not required, so the check asks only for an id above that of the drive
    // still present.
    EXPECT_GT(e, a);
}

} // namespace
