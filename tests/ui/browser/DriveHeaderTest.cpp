/*
 * Drive records filled in by hand are given to a header, and its labels, buttons and popup are
 * read back as text, visibility and geometry. Each test calls build() first, because the state and
 * the drive come from it, then usually passes a record from scanned() to shown(). Later changes
 * reach a header by a new record, by a setting that all headers share, or by a minute tick. The
 * clock is the fixture's own, so relative times come out the same on each run.
 */
#include "BrowserFixture.h"

#include "catalog/IsolatedName.h"
#include "platform/Settings.h"
#include "support/FailureBound.h"
#include "ui/browser/DriveBackButton.h"
#include "ui/browser/DriveBrowserView.h"
#include "ui/browser/DriveHeader.h"
#include "ui/browser/DriveNoteLine.h"
#include "ui/kit/BlockedSpaceNote.h"
#include "ui/kit/MinuteTicker.h"
#include "ui/window/DriveActions.h"
#include "ui/kit/GlyphButton.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLocale>
#include <QTest>

namespace {

class DriveHeaderTest : public BrowserFixture {
protected:
    // The expected texts, such as 12,345 and 1.00 GB, depend on the default locale, so it is fixed
    // here. Nothing is built yet: each test chooses whether its drive is connected.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // The fixture's card as a scan left it: 1 TB, with `blocked` more bytes in use than indexed.
    Drive scanned(int64_t blocked = 0)
    {
        // Starts from the fixture's drive, so the id matches a real row, while the figures change
        // only in this copy and are not written to the database. With blocked at 5'000'000'000,
        // used is 7'000'000'000 against 2'000'000'000 indexed.
        Drive d = drive();
        d.capacity = 1'000'000'000'000;
        d.totalSize = 2'000'000'000;
        d.used = d.totalSize + blocked;
        d.fileCount = 12'345;
        d.folderCount = 67;
        d.lastScanAt = Date{m_clock.current.secondsSince1970 - 2 * 3600};
        return d;
    }

    // The header must be on screen because isVisible() is false for children of a window that is
    // not shown, whatever their own state.
    std::unique_ptr<DriveHeader> shown(const Drive& d)
    {
        auto header = std::make_unique<DriveHeader>(*m_state, d);
        header->resize(900, header->sizeHint().height());
        header->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(header.get(), failureBoundMs));
        return header;
    }
};

TEST_F(DriveHeaderTest, ADriveNeverScannedSaysSoWithoutButtonAndKeepsTheBlockedLinesRoom)
{
    build(false);
    const auto fresh = shown(drive());
    EXPECT_EQ(fresh->countsLabel()->text(), QStringLiteral("Not scanned yet"));
    EXPECT_FALSE(fresh->lastScanButton()->isVisible());
    EXPECT_FALSE(fresh->blockedNote()->isVisible());
    EXPECT_FALSE(fresh->noteLine()->isVisible());

    const auto blocked = shown(scanned(1'000'000'001));
    ASSERT_TRUE(blocked->blockedNote()->isVisible());
    // Equal heights with the note hidden and shown mean that its line keeps its place while
    // hidden, so content below a header does not jump.
    EXPECT_EQ(fresh->sizeHint().height(), blocked->sizeHint().height());
}

TEST_F(DriveHeaderTest, BlockedSpaceShowsOnlyAboveZeroAndTheHeightNeverChanges)
{
    build(false);
    const auto header = shown(scanned());
    const int height = header->sizeHint().height();
    // text is null where the note is hidden, and its label is then not compared.
    struct Case {
        int64_t extra;
        bool shown;
        const char* text;
    };
    // The visible case comes first, so the same header also has to go from shown to hidden.
    // 999'999'999 bytes still count as nothing to report, while 1'000'000'001 show as 1.00 GB.
    const Case cases[] = {
        {1'000'000'001, true, "Up to 1.00 GB of space is blocked by the drive's trash, hidden or system files"},
        {0, false, nullptr},
        {999'999'999, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra);
        header->setDrive(scanned(c.extra));
        EXPECT_EQ(header->blockedNote()->isVisible(), c.shown);
        if (c.text) {
            EXPECT_EQ(header->blockedNote()->label()->text(), QString::fromUtf8(c.text));
        }
        EXPECT_EQ(header->sizeHint().height(), height);
        // Hidden, it takes no clicks: nothing under its place is the note.
        const QPoint at = header->blockedNote()->geometry().center();
        // childAt() passes over hidden widgets and may return null, so the pointer is tested
        // before it is compared. A hit on the note's label or button counts as the note too, hence
        // isAncestorOf().
        QWidget* under = header->childAt(at);
        EXPECT_EQ(under && (under == header->blockedNote() || header->blockedNote()->isAncestorOf(under)), c.shown);
    }
}

TEST_F(DriveHeaderTest, TheHelpOpensInAPopupUnderItsButtonThatAnOutsideClickCloses)
{
    build(false);
    const auto header = shown(scanned(5'000'000'000));
    BlockedSpaceNote* note = header->blockedNote();
    QTest::mouseClick(note->helpButton(), Qt::LeftButton);
    ASSERT_TRUE(note->showsHelp());
    QWidget* window = note->helpWindow();
    EXPECT_EQ(window->windowType(), Qt::Popup);
    EXPECT_EQ(note->helpPopup()->width(), BlockedSpaceNote::helpWidth);
    // Under the button: the window starts below the button's bottom edge.
    EXPECT_GE(window->geometry().top(), note->helpButton()->mapToGlobal(QPoint(0, note->helpButton()->height())).y() - 1);
    // The point is relative to the popup and lies 30 pixels outside its top left corner. An open
    // popup receives clicks made outside it, so the event is sent to that window.
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(-30, -30));
    EXPECT_TRUE(waitUntil([&] { return !note->showsHelp(); }));
}

TEST_F(DriveHeaderTest, TheLastScanButtonSwitchesEveryHeaderBetweenRelativeAndExactTime)
{
    build(false);
    Drive d = scanned();
    // The expected text is worked out in local time, as the header shows it, so the test holds in
    // any time zone.
    const QDateTime local = QDateTime::fromSecsSinceEpoch(qint64(d.lastScanAt->secondsSince1970));
    const QString exact = local.toString(QStringLiteral("HH:mm dd.MM.yyyy"));
    const auto first = shown(d);
    // The second header is never clicked until the end, so its text can change only through the
    // stored setting.
    const auto second = shown(d);
    EXPECT_EQ(first->countsLabel()->text(), QStringLiteral("12,345 files · 67 folders · 2.00 GB · "));
    EXPECT_EQ(first->lastScanButton()->text(), QStringLiteral("Last scan: 2 hours ago"));

    QTest::mouseClick(first->lastScanButton(), Qt::LeftButton);
    EXPECT_TRUE(m_settings->boolean(QStringLiteral("exactScanDate"), false));
    EXPECT_EQ(first->lastScanButton()->text(), QStringLiteral("Last scan: ") + exact);
    EXPECT_EQ(second->lastScanButton()->text(), QStringLiteral("Last scan: ") + exact);

    // A header made later reads the stored choice.
    EXPECT_EQ(shown(d)->scanTimeText(), exact);

    QTest::mouseClick(second->lastScanButton(), Qt::LeftButton);
    EXPECT_EQ(first->lastScanButton()->text(), QStringLiteral("Last scan: 2 hours ago"));
}

TEST_F(DriveHeaderTest, AMinuteTickMovesTheRelativeTimeOnWhileOnScreen)
{
    build(false);
    const auto header = shown(scanned());
    EXPECT_TRUE(MinuteTicker::shared().holds(header.get()));
    // Moving the clock alone changes no label; the tick is what makes the header read it again.
    // The scan was 2 hours back, and 3600 seconds more make it 3. The signal is emitted by hand,
    // so the test does not wait for a real minute.
    m_clock.current.secondsSince1970 += 3600;
    emit MinuteTicker::shared().tick();
    EXPECT_EQ(header->lastScanButton()->text(), QStringLiteral("Last scan: 3 hours ago"));
    header->hide();
    // A hidden header leaves the shared ticker and is no longer woken each minute.
    EXPECT_FALSE(MinuteTicker::shared().holds(header.get()));
}

TEST_F(DriveHeaderTest, TheDescriptionFollowsTheConnection)
{
    for (const bool connected : {false, true}) {
        SCOPED_TRACE(connected);
        // The loop builds twice within one test, so the first round's world is cleared before the
        // second is made.
        startOver();
        build(connected);
        const auto header = shown(scanned());
        const QString description = header->descriptionLabel()->text();
        EXPECT_TRUE(description.endsWith(connected ? QStringLiteral(" · Connected") : QStringLiteral(" · Offline")))
            << description.toStdString();
        EXPECT_TRUE(description.contains(QStringLiteral(" · 2.00 GB of 1.00 TB used · "))) << description.toStdString();
        EXPECT_EQ(header->backButton()->online(), connected);
        // Compared through the same helper the name is expected to pass through, since the label's
        // text is not the bare name.
        EXPECT_EQ(header->nameLabel()->text(), isolatedName(std::string("Card 1")));
    }
}

TEST_F(DriveHeaderTest, TheIconGoesBackToTheOverviewAndTheSettingsButtonOpensTheDrivesSettings)
{
    build(false);
    // Selects the drive first; otherwise the overview could already be selected and the click
    // would prove nothing.
    m_state->setSelection(SidebarItem::drive(driveId));
    const Drive d = scanned();
    const auto header = shown(d);
    EXPECT_EQ(header->backButton()->toolTip(), QStringLiteral("Back to All Drives"));
    // The leading hit area in front of the icon takes the click too.
    QTest::mouseClick(header->backButton(), Qt::LeftButton, {}, QPoint(4, header->backButton()->height() / 2));
    EXPECT_EQ(m_state->selection(), SidebarItem::overview());

    ASSERT_NE(header->actions()->settingsButton(), nullptr);
    header->actions()->settingsButton()->click();
    ASSERT_TRUE(m_state->settingsDrive().has_value());
    EXPECT_EQ(m_state->settingsDrive()->id, driveId);
}

TEST_F(DriveHeaderTest, TheNoteShowsAsTypedInTwoLinesAtMost)
{
    build(false);
    Drive d = scanned();
    // The tag has to appear letter for letter, which shows that the note is not read as rich text.
    // The 400 letters without a space overflow the second line and force the ellipsis.
    d.note = std::string(40, 'w') + " <b>x</b> " + std::string(400, 'n');
    const auto header = shown(d);
    ASSERT_TRUE(header->noteLine()->isVisible());
    DriveNoteLine* note = header->noteLine();
    const QStringList lines = note->shownLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.first().contains(QStringLiteral("<b>x</b>")));
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("…")));
}

TEST_F(DriveHeaderTest, TheBrowserHandsItsHeaderEachNewRecord)
{
    build(false);
    // The view is never shown here, as label texts can be read without a window on screen. It
    // starts with the unscanned record, so the second text can only come from setDrive().
    DriveBrowserView view(*m_state, drive());
    ASSERT_NE(view.header(), nullptr);
    EXPECT_EQ(view.header()->countsLabel()->text(), QStringLiteral("Not scanned yet"));
    view.setDrive(scanned());
    EXPECT_EQ(view.header()->countsLabel()->text(), QStringLiteral("12,345 files · 67 folders · 2.00 GB · "));
}

} // namespace
