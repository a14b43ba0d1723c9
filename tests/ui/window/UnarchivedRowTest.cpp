/*
 * Puts the list row of a mounted volume in a shown window and clicks its buttons, checking the
 * subtitle, the layout and what the clicks lead to. The first tests build rows from a hand-made
 * volume and, where a click matters, set the callbacks themselves. The fixture tests take the
 * volume from a started AppState and let connectUnarchivedRow wire the buttons, so that a click
 * changes the state's own lists. There the volumes have to be in m_watcher.mountedAtStart before
 * start() is called.
 */
#include "ui/window/UnarchivedRow.h"

#include "support/CoordinatorHarness.h"
#include "support/FailureBound.h"
#include "ui/kit/TechButton.h"
#include "ui/window/DriveControlsBinder.h"

#include <QEventLoop>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The tests lean on these values: 2'000'000'000'000 bytes is the "2 TB" that opens each expected
// subtitle, and "U" is what the callbacks report back.
MountedVolume plainVolume()
{
    MountedVolume v;
    v.uuid = std::string("U"); // as a literal, GCC 12 at -O2 sees an overlapping copy that is not there
    v.name = "Untitled";
    v.url = "/media/user/Untitled";
    v.capacity = 2'000'000'000'000;
    return v;
}

TEST(UnarchivedRow, SubtitleNamesTheMediumTheBrandAndTheFileSystem)
{
    struct Case {
        const char* name;
        std::optional<DriveKind> kind;
        IconStyle icon;
        std::optional<Manufacturer> brand;
        const char* filesystem;
        const char* expected;
    };
    const Case cases[] = {
        {"nothing known", std::nullopt, IconStyle::auto_, std::nullopt, "ext4", "2 TB · drive · ext4"},
        {"no file system name", std::nullopt, IconStyle::auto_, std::nullopt, "", "2 TB · drive"},
        {"a solid-state drive", DriveKind::ssd, IconStyle::t7, Manufacturer::samsung, "exFAT",
         "2 TB · SSD · Samsung · exFAT"},
        {"a hard disk", DriveKind::hdd, IconStyle::auto_, std::nullopt, "NTFS", "2 TB · HDD · NTFS"},
        {"a card whatever its kind", DriveKind::hdd, IconStyle::cfexpress, Manufacturer::sony, "exFAT",
         "2 TB · CFexpress · Sony · exFAT"},
    };
    for (const Case& c : cases) {
        MountedVolume v = plainVolume();
        v.detectedKind = c.kind;
        // The icon can outrank the kind: hdd with the cfexpress icon reads "CFexpress", while ssd
        // with the t7 icon still reads "SSD".
        v.suggestedIcon = c.icon;
        v.manufacturer = c.brand;
        v.filesystem = c.filesystem;
        EXPECT_EQ(UnarchivedRow::subtitle(v), QString::fromUtf8(c.expected)) << c.name;
    }
}

TEST(UnarchivedRow, ButtonsHandTheVolumeOn)
{
    UnarchivedRow row(plainVolume());
    std::vector<std::string> calls;
    // Both callbacks write into one list, so the comparison at the end checks the order and the
    // number of calls as well as the volume handed over.
    row.setOnIgnore([&](const MountedVolume& v) { calls.push_back("ignore " + v.uuid); });
    row.setOnAdd([&](const MountedVolume& v) { calls.push_back("add " + v.uuid); });
    // The height follows from the width because a long name wraps, so it is asked for the same 600
    // that the geometry checks count from.
    row.resize(600, row.heightForWidth(600));
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row, failureBoundMs));
    // "Add & Scan" is its label, not a mnemonic for Alt+S.
    EXPECT_EQ(row.addButton()->text(), QStringLiteral("Add & Scan"));
    EXPECT_EQ(row.addButton()->accessibleName(), QStringLiteral("Add & Scan"));
    EXPECT_TRUE(row.addButton()->shortcut().isEmpty());
    EXPECT_TRUE(row.addButton()->prominent());
    EXPECT_FALSE(row.ignoreButton()->prominent());
    // The buttons close the row at its trailing edge, 12 apart.
    EXPECT_EQ(row.addButton()->geometry().right(), 600 - 10 - 1);
    // right() is the last pixel inside a button, hence the extra 1 here and above. A 600 wide row
    // with a margin of 10 puts it at 589, and 12 counts the pixels strictly between the two
    // buttons.
    EXPECT_EQ(row.addButton()->x() - row.ignoreButton()->geometry().right() - 1, 12);
    // Sent before the clicks: if Alt+S set off the button, an additional "add U" would come first
    // in calls and the comparison would fail.
    QTest::keyClick(&row, Qt::Key_S, Qt::AltModifier);
    QTest::mouseClick(row.ignoreButton(), Qt::LeftButton);
    QTest::mouseClick(row.addButton(), Qt::LeftButton);
    EXPECT_EQ(calls, (std::vector<std::string>{"ignore U", "add U"}));
}

TEST(UnarchivedRow, ALongNameWrapsAndTheRowGrows)
{
    MountedVolume v = plainVolume();
    // Built while the name is still "Untitled"; its 60 at width 500 is the height the long name
    // has to exceed.
    const UnarchivedRow shortRow(v);
    v.name = "A volume name that goes on and on well past the width any row of this list would give it";
    const UnarchivedRow longRow(v);
    EXPECT_EQ(shortRow.heightForWidth(500), 60);
    EXPECT_GT(longRow.heightForWidth(500), 60);
}

using UnarchivedRowAddTest = CoordinatorFixture;

// The details question runs a modal event loop; the container may remove the row in it (the volume
// was added meanwhile, or unplugged). The row's own click is still on the stack then.
TEST_F(UnarchivedRowAddTest, AQuestionThatRemovesTheRowLeavesNothingDangling)
{
    m_settings->setValue(QStringLiteral("askDetailsOnConnect"), true);
    // The first round dismisses the question and the second answers it. The row goes away in both,
    // but a drive is added in the second alone.
    for (const bool answered : {false, true}) {
        startOver();
        // Set again after startOver(), so that the question is switched on whatever that call
        // leaves in the settings.
        m_settings->setValue(QStringLiteral("askDetailsOnConnect"), true);
        m_prompts.asked.clear();
        const MountedVolume v = volume("A", "Photos");
        m_watcher.mountedAtStart = {v};
        AppState& state = start();
        ASSERT_EQ(state.visibleUnarchivedVolumes().size(), 1u);

        QWidget container;
        // QPointer turns null when the row is destroyed, so the test can see that it is gone
        // without touching freed memory.
        QPointer<UnarchivedRow> row = new UnarchivedRow(state.visibleUnarchivedVolumes()[0], &container);
        connectUnarchivedRow(state, *row);
        row->resize(600, row->heightForWidth(600));
        container.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&container, failureBoundMs));

        if (answered)
            m_prompts.details = DriveDetails{Manufacturer::seagate, DriveKind::hdd, IconStyle::seagate, std::nullopt};
        else
            m_prompts.details = std::nullopt;
        m_prompts.whileAsking = [&] {
            // As a dialog's loop would: an event in it makes the container let the row go.
            QEventLoop loop;
            // Since deleteLater is called from inside the loop, that same loop carries it out, and
            // the row dies before the question returns to the click that asked it.
            QTimer::singleShot(0, &container, [&] { row->deleteLater(); });
            QObject::connect(row.data(), &QObject::destroyed, &loop, &QEventLoop::quit);
            // A way out if the row is never destroyed: the loop ends after two seconds and the
            // isNull() check fails, instead of the test hanging.
            QTimer::singleShot(2000, &loop, &QEventLoop::quit);
            loop.exec();
        };
        QTest::mouseClick(row->addButton(), Qt::LeftButton);
        // The callback refers to this round's container and row, so it is dropped before they go
        // out of scope.
        m_prompts.whileAsking = nullptr;
        EXPECT_EQ(m_prompts.asked, std::vector<std::string>{"details A"}) << answered;
        EXPECT_TRUE(row.isNull()) << answered;
        EXPECT_EQ(state.drives().size(), answered ? 1u : 0u) << answered;
        settle();
    }
}

TEST_F(UnarchivedRowAddTest, IgnoreTakesTheVolumeOutOfTheList)
{
    m_watcher.mountedAtStart = {volume("A", "Photos"), volume("B", "Card")};
    AppState& state = start();
    ASSERT_EQ(state.visibleUnarchivedVolumes().size(), 2u);
    // Listed by name: "Card" first.
    UnarchivedRow row(state.visibleUnarchivedVolumes()[1]);
    // The rest depends on this row being "Photos": were the order different, the click would
    // ignore "B" and the later checks would mislead.
    ASSERT_EQ(row.volume().uuid, "A");
    connectUnarchivedRow(state, row);
    row.resize(600, row.heightForWidth(600));
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row, failureBoundMs));
    QTest::mouseClick(row.ignoreButton(), Qt::LeftButton);
    ASSERT_EQ(state.visibleUnarchivedVolumes().size(), 1u);
    EXPECT_EQ(state.visibleUnarchivedVolumes()[0].uuid, "B");
    EXPECT_TRUE(state.ignored().contains("A"));
}

} // namespace
