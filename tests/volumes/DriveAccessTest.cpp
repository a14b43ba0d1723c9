/*
 * Exercises DriveAccess on ordinary folders in a temporary directory, with a settings file beside
 * them and a scripted prompt in place of dialogs. A test seeds the driveBookmarks map or the two
 * thumbnail keys, gets a DriveAccess from the fixture, calls it, and decodes what the settings
 * hold afterwards. The fixture's settings outlive the DriveAccess, so calling access() again acts
 * like a new run that finds the old grants. Drive grants are looked up by volume uuid, while the
 * thumbnails folder has a single grant under its own key.
 */
#include "volumes/DriveAccess.h"

#include "platform/Settings.h"
#include "volumes/AccessGrant.h"
#include "volumes/AccessPrompt.h"

#include <QDir>
#include <QTemporaryDir>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <deque>

namespace {

// Plays the user: answers panels and alerts from a script and keeps what it was shown.
class ScriptedPrompt : public AccessPrompt {
public:
    // The fields stand in the order of chooseFolder's parameters, because the record is filled by
    // position.
    struct Panel {
        std::string startFolder;
        QString acceptLabel;
        QString message;
    };
    // Filled by position from confirm's parameters. Three of the four are of the same type, so a
    // swapped pair would still compile.
    struct Alert {
        QString message;
        QString informativeText;
        QString firstButton;
        QString secondButton;
    };

    // One entry is used up per panel, front first. An entry of std::nullopt is a cancelled panel.
    std::deque<std::optional<std::string>> choices;
    // One entry per alert; true stands for the first button, false for the second.
    std::deque<bool> answers;
    std::vector<Panel> panels;
    std::vector<Alert> alerts;

    std::optional<std::string> chooseFolder(const std::string& startFolder, const QString& acceptLabel,
                                            const QString& message) override
    {
        panels.push_back({startFolder, acceptLabel, message});
        // A script that has run out counts as Cancel, so a loop that keeps asking comes to an end
        // instead of hanging the test.
        if (choices.empty())
            return std::nullopt;
        // Copied before pop_front, which destroys the element that front() refers to.
        auto choice = choices.front();
        choices.pop_front();
        return choice;
    }

    bool confirm(const QString& message, const QString& informativeText, const QString& firstButton,
                 const QString& secondButton) override
    {
        alerts.push_back({message, informativeText, firstButton, secondButton});
        // As with panels, no answer left means the second button, which ends the asking.
        if (answers.empty())
            return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// A plain folder plays the mounted drive. Tests therefore take its device number from
// AccessGrant::make and never write a fixed one for it.
class DriveAccessTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on the
        // folders below.
        ASSERT_TRUE(m_dir.isValid());
        // Makes both levels at once: Travel is the drive, DCIM the folder inside it that serves as
        // the wrong choice.
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("Travel/DCIM")));
        m_volume.url = path("Travel");
        m_volume.uuid = "5D1A-20F3";
        m_volume.name = "Travel";
        m_settings = std::make_unique<Settings>(m_dir.filePath(QStringLiteral("settings.ini")));
    }

    std::string path(const char* relative) const { return m_dir.filePath(QString::fromUtf8(relative)).toStdString(); }

    // Replaces the DriveAccess of the last call, so a reference returned earlier dangles from then
    // on. What the old object held in memory is lost, while m_settings and the records in m_prompt
    // carry over.
    DriveAccess& access(bool sandboxed)
    {
        m_access = std::make_unique<DriveAccess>(*m_settings, sandboxed);
        m_access->setPrompt(&m_prompt);
        return *m_access;
    }

    // A missing key, a value that is not a map and an unknown uuid all end as an empty byte array,
    // which does not decode, so the caller gets no grant without separate checks.
    std::optional<AccessGrant> storedGrant(const QString& uuid) const
    {
        return AccessGrant::decode(m_settings->value(QStringLiteral("driveBookmarks")).toMap().value(uuid).toByteArray());
    }

    // Reads the whole map, changes one entry and writes it back, so grants stored earlier for
    // other uuids stay. It goes around DriveAccess and can therefore plant grants that storeAccess
    // would refuse.
    void storeGrant(const QString& uuid, const AccessGrant& grant)
    {
        QVariantMap grants = m_settings->value(QStringLiteral("driveBookmarks")).toMap();
        grants.insert(uuid, grant.encode());
        m_settings->setValue(QStringLiteral("driveBookmarks"), grants);
    }

    // Members are destroyed in reverse order: first DriveAccess, then the prompt and settings it
    // was given, and last the directory that holds the settings file. Keep this order when adding
    // members.
    QTemporaryDir m_dir;
    MountedVolume m_volume;
    std::unique_ptr<Settings> m_settings;
    ScriptedPrompt m_prompt;
    std::unique_ptr<DriveAccess> m_access;
};

TEST(DriveAccessSwitch, AnyValueOfTheVariableMeansSandboxed)
{
    // A default-constructed environment is empty and not a copy of the process's own, so the
    // result does not depend on where the tests run.
    QProcessEnvironment environment;
    EXPECT_FALSE(DriveAccess::isSandboxed(environment));
    environment.insert(QStringLiteral("APP_SANDBOX_CONTAINER_ID"), QString());
    EXPECT_TRUE(DriveAccess::isSandboxed(environment));
    environment.insert(QStringLiteral("APP_SANDBOX_CONTAINER_ID"), QStringLiteral("local.cairnkeeper"));
    EXPECT_TRUE(DriveAccess::isSandboxed(environment));
}

TEST(AccessGrantRecord, KeepsPathBytesExactly)
{
    // The byte e9 alone is not valid UTF-8 and would be lost in a conversion to QString and back;
    // the quotes and the percent sign test the escaping. A hex escape swallows every hex digit
    // after it, so the character following it must not be one.
    const AccessGrant grant{"/media/u/Caf\xe9 \"1\"%/", 2049, "name:Caf\xe9:1000"};
    EXPECT_EQ(AccessGrant::decode(grant.encode()), grant);
    // Each text breaks one step of decoding: no JSON at all, no fields, an unusable path, a device
    // that is not a number, and a volume field left out. The last matters because a grant may have
    // no volume, yet the field itself must be there.
    for (const char* bad : {"", "not json", "{}", R"({"path":"","device":"1","volume":""})",
                            R"({"path":"/a","device":"x","volume":""})", R"({"path":"/a","device":"1"})"})
        EXPECT_FALSE(AccessGrant::decode(bad)) << bad;
}

TEST_F(DriveAccessTest, WithoutSandboxTheMountPointIsReadAndNothingIsKept)
{
    DriveAccess& a = access(false);
    EXPECT_EQ(a.volumeURL(m_volume), m_volume.url);
    // The same inner folder is refused in the sandbox; here there is nothing to grant, so the
    // answer is yes and no bookmark is written.
    EXPECT_TRUE(a.storeAccess(path("Travel/DCIM"), m_volume));
    EXPECT_TRUE(a.requestAccess(m_volume));
    EXPECT_TRUE(m_prompt.panels.empty());
    EXPECT_FALSE(m_settings->contains(QStringLiteral("driveBookmarks")));

    a.saveThumbsLocation(path("Travel"));
    EXPECT_FALSE(m_settings->contains(QStringLiteral("thumbsLocationBookmark")));
}

TEST_F(DriveAccessTest, ForgetRemovesAStoredGrantEvenWithoutSandbox)
{
    // The dereference needs make to succeed, which relies on the folders from SetUp.
    storeGrant(QStringLiteral("5D1A-20F3"), *AccessGrant::make(m_volume.url, m_volume.uuid));
    storeGrant(QStringLiteral("OTHER"), *AccessGrant::make(path("Travel/DCIM"), "OTHER"));
    access(false).forget(m_volume.uuid);
    EXPECT_FALSE(storedGrant(QStringLiteral("5D1A-20F3")));
    // The second grant shows that one entry is taken out of the map and the rest is written back.
    EXPECT_TRUE(storedGrant(QStringLiteral("OTHER")));
}

TEST_F(DriveAccessTest, SandboxedVolumeNeedsAGrantOfTheVolumeItself)
{
    DriveAccess& a = access(true);
    EXPECT_EQ(a.volumeURL(m_volume), std::nullopt);
    EXPECT_FALSE(a.storeAccess(path("Travel/DCIM"), m_volume));
    // A refused folder must leave no trace, or the next run would find a grant for the wrong
    // place.
    EXPECT_FALSE(storedGrant(QStringLiteral("5D1A-20F3")));

    // The volume's folder named another way is still the volume.
    EXPECT_TRUE(a.storeAccess(path("Travel/DCIM/.."), m_volume));
    EXPECT_TRUE(a.isActive(m_volume.uuid));
    // The answer is the mount point as the volume gives it, not the spelling with ".." that was
    // granted.
    EXPECT_EQ(a.volumeURL(m_volume), m_volume.url);

    // The grant survives a restart of the program.
    Settings reread(m_settings->fileName());
    // This object shares no memory with the first one, so the grant can only come from the
    // settings file. It has no prompt either: volumeURL has to answer without asking.
    DriveAccess later(reread, true);
    EXPECT_EQ(later.volumeURL(m_volume), m_volume.url);
}

TEST_F(DriveAccessTest, GrantIsResolvedOnceUntilAccessStops)
{
    storeGrant(QStringLiteral("5D1A-20F3"), *AccessGrant::make(m_volume.url, m_volume.uuid));
    DriveAccess& a = access(true);
    // This first call takes the grant from the settings and makes it active, which the next steps
    // depend on.
    ASSERT_EQ(a.volumeURL(m_volume), m_volume.url);

    // In use: the stored grant is not looked at again.
    m_settings->remove(QStringLiteral("driveBookmarks"));
    EXPECT_EQ(a.volumeURL(m_volume), m_volume.url);

    // Stopping forgets the active grant, so the next call goes back to the settings, where the
    // grant has been removed.
    a.stopAccess(m_volume.uuid);
    EXPECT_FALSE(a.isActive(m_volume.uuid));
    EXPECT_EQ(a.volumeURL(m_volume), std::nullopt);
}

TEST_F(DriveAccessTest, GrantThatNoLongerMatchesTheVolumeGivesNoPath)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("Travel1")));
    const auto grant = *AccessGrant::make(m_volume.url, m_volume.uuid);
    struct Case {
        const char* title;
        AccessGrant stored;
        std::string mountPoint;
    };
    // Each case leaves one thing wrong. Travel1 exists but is not the granted path; in the second
    // case grant and mount point agree on Gone, which does not exist; in the third path and device
    // fit and only the uuid differs.
    const Case cases[] = {
        {"the volume is mounted elsewhere now", grant, path("Travel1")},
        {"the granted folder is gone", AccessGrant{path("Gone"), grant.device, m_volume.uuid}, path("Gone")},
        {"the grant belongs to another volume", AccessGrant{grant.path, grant.device, "OTHER"}, m_volume.url},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        storeGrant(QStringLiteral("5D1A-20F3"), c.stored);
        MountedVolume moved = m_volume;
        moved.url = c.mountPoint;
        // A fresh DriveAccess per case, so that no grant in use can answer for the stored one.
        EXPECT_EQ(access(true).volumeURL(moved), std::nullopt);
    }
}

TEST_F(DriveAccessTest, StaleGrantIsRenewed)
{
    // Path and uuid still fit and only the device number is one too high. That is not a reason to
    // refuse: the path is given and the grant is written again with the current number.
    AccessGrant old = *AccessGrant::make(m_volume.url, m_volume.uuid);
    const uint64_t device = old.device;
    old.device = device + 1; // the volume came back under another device number
    storeGrant(QStringLiteral("5D1A-20F3"), old);
    EXPECT_EQ(access(true).volumeURL(m_volume), m_volume.url);
    ASSERT_TRUE(storedGrant(QStringLiteral("5D1A-20F3")));
    EXPECT_EQ(storedGrant(QStringLiteral("5D1A-20F3"))->device, device);
}

TEST_F(DriveAccessTest, GrantsOfAnotherShapeReadAsNone)
{
    // Made before the settings change, which works because nothing is active yet and the stored
    // map is read at each call.
    DriveAccess& a = access(true);
    m_settings->setValue(QStringLiteral("driveBookmarks"), QStringLiteral("text"));
    EXPECT_EQ(a.volumeURL(m_volume), std::nullopt);
    // One value that is not data spoils them all.
    m_settings->setValue(QStringLiteral("driveBookmarks"),
                         QVariantMap{{QStringLiteral("5D1A-20F3"), AccessGrant::make(m_volume.url, m_volume.uuid)->encode()},
                                     {QStringLiteral("OTHER"), 7}});
    EXPECT_EQ(a.volumeURL(m_volume), std::nullopt);
}

TEST_F(DriveAccessTest, AskingTheUserUntilTheDriveItselfIsChosen)
{
    // The first panel yields DCIM, which is refused; the alert is answered with Try Again; the
    // second panel yields the drive. Hence two panels and one alert.
    m_prompt.choices = {path("Travel/DCIM"), m_volume.url};
    m_prompt.answers = {true};
    EXPECT_TRUE(access(true).requestAccess(m_volume));

    ASSERT_EQ(m_prompt.panels.size(), 2u);
    for (const auto& panel : m_prompt.panels) {
        // The second panel opens at the drive again, not at the folder chosen by mistake.
        EXPECT_EQ(panel.startFolder, m_volume.url);
        EXPECT_EQ(panel.acceptLabel, QStringLiteral("Allow Access"));
        // The drive name stands between the invisible characters U+2068 and U+2069, which keep a
        // right-to-left name from reordering the sentence around it. Dropping them here makes the
        // comparison fail though both texts look alike.
        EXPECT_EQ(panel.message, QStringLiteral("Allow Cairnkeeper to read “\u2068Travel\u2069”. Click Allow Access without "
                                                "selecting anything inside the drive. This is asked only once per "
                                                "drive, and nothing on the drive is changed."));
    }
    ASSERT_EQ(m_prompt.alerts.size(), 1u);
    EXPECT_EQ(m_prompt.alerts[0].message, QStringLiteral("Please choose the drive itself"));
    // Only the last part of the chosen path is shown, DCIM here.
    EXPECT_EQ(m_prompt.alerts[0].informativeText,
              QStringLiteral("You chose “\u2068DCIM\u2069”. To read “\u2068Travel\u2069”, Cairnkeeper needs access to the whole drive. Open "
                             "the drive in the panel and click Allow Access without selecting a folder."));
    EXPECT_EQ(m_prompt.alerts[0].firstButton, QStringLiteral("Try Again"));
    EXPECT_EQ(m_prompt.alerts[0].secondButton, QStringLiteral("Cancel"));
    EXPECT_TRUE(storedGrant(QStringLiteral("5D1A-20F3")));
}

TEST_F(DriveAccessTest, GivingUpAnswersFalse)
{
    // Cancelling the panel.
    EXPECT_FALSE(access(true).requestAccess(m_volume));
    // With an empty script the first panel is cancelled at once, and a cancelled panel is final:
    // no alert, no second panel.
    EXPECT_EQ(m_prompt.panels.size(), 1u);
    EXPECT_TRUE(m_prompt.alerts.empty());

    // Cancelling the alert after a wrong choice.
    m_prompt.choices = {path("Travel/DCIM")};
    m_prompt.answers = {false};
    EXPECT_FALSE(access(true).requestAccess(m_volume));
    // The prompt keeps its records over both calls, so this one alert belongs to the second.
    EXPECT_EQ(m_prompt.alerts.size(), 1u);
    EXPECT_FALSE(storedGrant(QStringLiteral("5D1A-20F3")));
}

TEST_F(DriveAccessTest, ThumbnailsFolderGrant)
{
    const QString location = QString::fromStdString(path("Thumbs"));
    ASSERT_TRUE(QDir().mkpath(location));
    DriveAccess& a = access(true);

    a.saveThumbsLocation(location.toStdString());
    ASSERT_TRUE(m_settings->contains(QStringLiteral("thumbsLocationBookmark")));
    // The test writes the location itself, since saveThumbsLocation is only expected to keep the
    // grant.
    m_settings->setValue(QStringLiteral("thumbsLocation"), location + QStringLiteral("/./"));
    a.restoreThumbsLocation();
    // The same folder written another way is left as the user stored it.
    EXPECT_EQ(m_settings->text(QStringLiteral("thumbsLocation")), location + QStringLiteral("/./"));
    EXPECT_TRUE(m_settings->contains(QStringLiteral("thumbsLocationBookmark")));

    // No location means no grant: the bookmark stored above is removed.
    a.saveThumbsLocation(std::nullopt);
    EXPECT_FALSE(m_settings->contains(QStringLiteral("thumbsLocationBookmark")));
    // The key is already gone here, so this shows that a missing folder creates no grant.
    a.saveThumbsLocation(path("Missing"));
    EXPECT_FALSE(m_settings->contains(QStringLiteral("thumbsLocationBookmark")));
}

TEST_F(DriveAccessTest, ThumbnailsFolderGrantIsRenewedOrDropped)
{
    const std::string folder = path("Thumbs");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    // Made without a volume, as a thumbnails folder is not tied to a drive's uuid.
    AccessGrant stale = *AccessGrant::make(folder);
    const uint64_t device = stale.device;
    stale.device = device + 1;
    struct Case {
        const char* title;
        std::optional<QByteArray> bookmark;
        bool kept;
    };
    // Dropping removes both keys, the location and its grant. In the last case the location still
    // names an existing folder, but the grant points to Gone, and the grant decides.
    const Case cases[] = {
        {"a stale grant is renewed", stale.encode(), true},
        {"no grant: the location is dropped", std::nullopt, false},
        {"a grant that is not one", QByteArray("junk"), false},
        {"the folder is gone", AccessGrant{path("Gone"), device, {}}.encode(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Both keys are set or removed anew for each case, since the case before may have dropped
        // them.
        m_settings->setValue(QStringLiteral("thumbsLocation"), QString::fromStdString(folder));
        if (c.bookmark)
            m_settings->setValue(QStringLiteral("thumbsLocationBookmark"), *c.bookmark);
        else
            m_settings->remove(QStringLiteral("thumbsLocationBookmark"));
        access(true).restoreThumbsLocation();
        EXPECT_EQ(m_settings->contains(QStringLiteral("thumbsLocation")), c.kept);
        EXPECT_EQ(m_settings->contains(QStringLiteral("thumbsLocationBookmark")), c.kept);
        if (c.kept) {
            const auto renewed = AccessGrant::decode(m_settings->value(QStringLiteral("thumbsLocationBookmark")).toByteArray());
            ASSERT_TRUE(renewed);
            // The stale grant held device + 1, so equality proves it was rewritten and not just
            // kept.
            EXPECT_EQ(renewed->device, device);
        }
    }
}

TEST_F(DriveAccessTest, ThumbnailsLocationFollowsItsGrant)
{
    // The stored text names the folder through a link; the grant knows the folder itself.
    const std::string folder = path("Thumbs");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    // Creates Link pointing to Thumbs, so both names lead to one folder.
    ASSERT_TRUE(QFile::link(QString::fromStdString(folder), QString::fromStdString(path("Link"))));
    m_settings->setValue(QStringLiteral("thumbsLocation"), QString::fromStdString(path("Link")));
    m_settings->setValue(QStringLiteral("thumbsLocationBookmark"), AccessGrant::make(folder)->encode());
    access(true).restoreThumbsLocation();
    // Unlike the "/./" spelling, which is left alone, a path through a link counts as different
    // and is replaced by the granted path.
    EXPECT_EQ(m_settings->text(QStringLiteral("thumbsLocation")), QString::fromStdString(folder));
}

TEST_F(DriveAccessTest, WithoutSandboxTheThumbnailsLocationIsLeftAlone)
{
    // There is no bookmark for this location; in the sandbox that alone would have it dropped.
    m_settings->setValue(QStringLiteral("thumbsLocation"), QStringLiteral("/nowhere"));
    access(false).restoreThumbsLocation();
    EXPECT_EQ(m_settings->text(QStringLiteral("thumbsLocation")), QStringLiteral("/nowhere"));
}

} // namespace
