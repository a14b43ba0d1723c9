/*
 * Puts the catalogue entries of a card into the information column and checks the texts, the
 * button and the live path that come out. Each test builds the card connected or offline, hands
 * the column a drive and the entries from folder to file, and reads the result back. When
 * connected, a fake file manager on the session bus records what the button asks it to show.
 */
#include "BrowserFixture.h"

#include "catalog/IsolatedName.h"
#include "support/DesktopOpener.h"
#include "support/FakeFileManager.h"
#include "ui/browser/FileInfoColumn.h"
#include "ui/kit/TechButton.h"
#include "ui/window/SessionBus.h"

#include <QTest>

namespace {

// Runs during static initialisation, so the bus environment is registered before the tests start.
// GoogleTest owns the object and deletes it.
[[maybe_unused]] testing::Environment* const sessionBus = testing::AddGlobalTestEnvironment(new SessionBusEnvironment);

// The card's photo DCIM/"a\xFF.jpg" (a name that is not UTF-8) in the information column.
class FileInfoColumnTest : public BrowserFixture {
protected:
    void make(bool connected)
    {
        build(connected);
        // The hex escape ends at the dot, which is no hex digit, so the name is the six bytes a,
        // FF, ., j, p, g.
        odd = rows->file(driveId, dcim, std::string("a\xFF.jpg"));
    }
    // Folder first, file last. Both lookups are dereferenced at once, so the card must be built
    // and `id` must be in its catalogue.
    std::vector<Entry> pathTo(int64_t id) { return {*m_state->db().entry(dcim), *m_state->db().entry(id)}; }

    int64_t odd = 0;
};

TEST_F(FileInfoColumnTest, TheButtonShowsTheFileByItsBytesUnderTheMountPoint)
{
    make(true);
    FakeFileManager fileManager;
    ASSERT_TRUE(fileManager.publish(SessionBusEnvironment::desktop()));
    DesktopOpener desktop;
    FileInfoColumn column(*m_state);
    column.setAnswerTimeout(FakeFileManager::patientMs);
    column.resize(FileInfoColumn::widthFor(1.0), 600);
    column.display(drive(), pathTo(odd));
    column.show();
    ASSERT_TRUE(column.button());
    EXPECT_TRUE(column.button()->isVisible());
    EXPECT_EQ(column.button()->text(), "Show in File Manager");
    EXPECT_FALSE(column.caption());
    ASSERT_TRUE(column.livePath());
    EXPECT_EQ(*column.livePath(), std::string("/run/media/u/Card 1/DCIM/a\xFF.jpg"));

    QTest::mouseClick(column.button(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !fileManager.shown.isEmpty(); }));
    // The URL escapes bytes, not characters: the space becomes %20 and the byte FF becomes %FF. A
    // name passed through UTF-16 would have ended in %EF%BF%BD instead.
    EXPECT_EQ(fileManager.shown.front(), QStringList{QStringLiteral("file:///run/media/u/Card%201/DCIM/a%FF.jpg")});
    EXPECT_TRUE(desktop.opened.isEmpty());
}

TEST_F(FileInfoColumnTest, OfflineTheCaptionStandsInsteadOfTheButton)
{
    make(false);
    FileInfoColumn column(*m_state);
    column.display(drive(), pathTo(a));
    column.show();
    EXPECT_FALSE(column.button()->isVisible());
    EXPECT_EQ(column.caption(), QStringLiteral("Drive offline — showing the archived index"));
    EXPECT_FALSE(column.livePath());
}

TEST_F(FileInfoColumnTest, TheTextsTakeTheRecordsFacts)
{
    make(false);
    Entry file = *m_state->db().entry(a);
    file.kindDesc = "JPEG image";
    file.created.reset();
    file.modified.reset();
    file.size = 2048;
    const std::vector<Entry> path{*m_state->db().entry(dcim), file};

    struct Case {
        const char* label;
        QString drive;
    };
    // An empty label falls back to "Card 1"; a label that is set is shown itself.
    for (const Case& c : {Case{"", isolatedName(std::string("Card 1"))}, Case{"Holidays", isolatedName(std::string("Holidays"))}}) {
        Drive d = drive();
        d.label = c.label;
        FileInfoColumn column(*m_state);
        column.display(d, path);
        EXPECT_EQ(column.nameText(), isolatedName(std::string("a.jpg")));
        // An en dash between kind and size; em dashes for the missing dates.
        EXPECT_TRUE(column.kindLine().startsWith(QStringLiteral("JPEG image – "))) << column.kindLine().toStdString();
        const auto shown = column.rows();
        ASSERT_EQ(shown.size(), 4u);
        EXPECT_EQ(shown[0], std::make_pair(QStringLiteral("Created"), QStringLiteral("—")));
        EXPECT_EQ(shown[1], std::make_pair(QStringLiteral("Modified"), QStringLiteral("—")));
        EXPECT_EQ(shown[2].first, QStringLiteral("Size"));
        EXPECT_EQ(shown[3], std::make_pair(QStringLiteral("Drive"), c.drive));
    }
}

} // namespace
