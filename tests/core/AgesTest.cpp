/*
 * Checks the reminders for drives that reach a certain age. checkDriveAges compares purchase dates
 * with the fake clock's day, stores the highest milestone reached if it is above the stored one,
 * and then shows one alert per drive. The tests read the alerts from m_prompts.reminders and the
 * stored milestones from the database. Code set as whileAsking runs while an alert is open, which
 * is how the tests remove drives, run a second check or quit in the middle of a round. The last
 * test covers the year count on its own.
 */
#include "catalog/IsolatedName.h"
#include "support/CoordinatorHarness.h"

#include <QDateTime>

namespace {

// The start of a day where the user is, as a purchase date is stored.
Date day(int year, int month, int dayOfMonth)
{
    // startOfDay uses the local time zone, so turning the seconds back into a local date gives the
    // same calendar day. Midnight UTC would fall on the day before in zones west of it.
    return Date{double(QDate(year, month, dayOfMonth).startOfDay().toSecsSinceEpoch())};
}

// Drives are added before start() so that AppState loads them with its list; a drive added or
// re-dated later needs reloadDrives before a check can see it.
class AgesTest : public CoordinatorFixture {
protected:
    void SetUp() override
    {
        // Noon, so that no time zone puts "today" on another day.
        m_clock.current = Date{double(QDateTime(QDate(2022, 2, 28), QTime(12, 0)).toSecsSinceEpoch())};
    }
    // A drive named `name`, bought on `purchased` (none: no date), told of `notified` years.
    int64_t drive(const std::string& name, std::optional<Date> purchased, int notified = 0)
    {
        // The name serves as the volume's identifier too, so each drive in a test needs a
        // different one.
        const int64_t id = m_db->addDrive(volume(name, name), std::nullopt, std::nullopt);
        m_db->setPurchaseDate(id, purchased);
        m_db->setAgeNotified(id, notified);
        return id;
    }
    // Reads the database rather than AppState, so it shows what was really stored. An unknown id
    // gives -1, which can't be confused with 0 for no milestone yet.
    int storedMilestone(int64_t id)
    {
        for (const Drive& d : m_db->drives()) {
            if (d.id == id)
                return d.ageNotified;
        }
        return -1;
    }
    std::vector<std::pair<QString, int>> shown() const
    {
        std::vector<std::pair<QString, int>> list;
        for (const UserPrompts::AgeReminder& r : m_prompts.reminders)
            list.emplace_back(r.driveName, r.milestone);
        return list;
    }
    // Alerts carry the drive name in its isolated form, so expected names have to pass through the
    // same function.
    static QString named(const char* name) { return isolatedName(std::string(name)); }
};

TEST_F(AgesTest, EachDriveIsRemindedOnceOfTheHighestMilestoneItReached)
{
    struct Case {
        const char* name;
        std::optional<Date> purchased;
        int notified;
        int expected; // stored after the check; 0 or the value before: no reminder
    };
    // Today is 28 February 2022. B, bought on 1 March 2020, has only one full year and gets
    // nothing. F has twelve years and goes straight to 10, with no separate alerts for 2 and 5. H
    // has five full years since June 2016, and 5 is above the 2 it was told of.
    const Case cases[] = {
        {"A two years to the day", day(2020, 2, 28), 0, 2},
        {"B a day short of two years", day(2020, 3, 1), 0, 0},
        {"C 29 February, two years on the 28th", day(2020, 2, 29), 0, 2},
        {"D bought in the future", day(2022, 3, 1), 0, 0},
        {"E ten years, told of five", day(2012, 2, 28), 5, 10},
        {"F twelve years, never told", day(2010, 1, 1), 0, 10},
        {"G ten years, told of ten", day(2012, 1, 1), 10, 10},
        {"H five years, told of two", day(2016, 6, 30), 2, 5},
        {"I no purchase date", std::nullopt, 0, 0},
    };
    // Runs parallel to cases: ids[i] is the drive made from cases[i], which the loop below relies
    // on.
    std::vector<int64_t> ids;
    for (const Case& c : cases)
        ids.push_back(drive(c.name, c.purchased, c.notified));
    AppState& state = start();
    state.checkDriveAges();

    // One alert per drive, in the order of the list, each for one milestone only.
    EXPECT_EQ(shown(),
              (std::vector<std::pair<QString, int>>{{named("A two years to the day"), 2},
                                                    {named("C 29 February, two years on the 28th"), 2},
                                                    {named("E ten years, told of five"), 10},
                                                    {named("F twelve years, never told"), 10},
                                                    {named("H five years, told of two"), 5}}));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(storedMilestone(ids[i]), cases[i].expected);
        // The drives carry what was stored.
        EXPECT_EQ(state.drive(ids[i])->ageNotified, cases[i].expected);
    }
    // This is drive C, as B got no alert. The alert shows the true purchase date, 29 February,
    // although the anniversary was counted on the 28th.
    const UserPrompts::AgeReminder& leap = m_prompts.reminders[1];
    EXPECT_EQ(leap.purchasedOn, QDate(2020, 2, 29));
    EXPECT_EQ(leap.kind, DriveKind::hdd);
    EXPECT_EQ(leap.iconStyle, IconStyle::seagate);

    // The stored milestones now equal the ones reached, so a second check on the same day has
    // nothing to show.
    m_prompts.reminders.clear();
    state.checkDriveAges();
    EXPECT_TRUE(m_prompts.reminders.empty());
    EXPECT_FALSE(state.showingAgeAlert());
}

TEST_F(AgesTest, TheMilestoneIsStoredBeforeItsAlertAndAnAlertOpenKeepsOtherChecksOut)
{
    const int64_t a = drive("A", day(2019, 1, 1));
    const int64_t b = drive("B", day(2019, 1, 1));
    AppState& state = start();
    std::vector<int> storedWhileShown;
    // By the time this runs, the open alert is already in the list: one reminder means A's is
    // open, two mean B's. Finding 2 stored both times shows that the write comes before the alert.
    // Without the guard, the nested check would open B's alert from within A's.
    m_prompts.whileAsking = [&] {
        storedWhileShown.push_back(storedMilestone(m_prompts.reminders.size() == 1 ? a : b));
        EXPECT_TRUE(state.showingAgeAlert());
        // The alert's event loop runs the hourly check, say: it shows nothing.
        state.checkDriveAges();
    };
    state.checkDriveAges();
    EXPECT_EQ(shown(), (std::vector<std::pair<QString, int>>{{named("A"), 2}, {named("B"), 2}}));
    EXPECT_EQ(storedWhileShown, (std::vector<int>{2, 2}));
    EXPECT_FALSE(state.showingAgeAlert());
}

TEST_F(AgesTest, ADriveRemovedOrReDatedWhileAnAlertIsOpenIsTakenAsItIsNow)
{
    drive("A", day(2019, 1, 1));
    const int64_t b = drive("B", day(2019, 1, 1));
    const int64_t c = drive("C", day(2019, 1, 1));
    AppState& state = start();
    // Acts during the first alert only. B is removed and C becomes less than a year old, so the
    // check must look each drive up again after an alert instead of using what it read at the
    // beginning.
    m_prompts.whileAsking = [&] {
        if (m_prompts.reminders.size() > 1)
            return;
        state.removeDrive(*state.drive(b));
        // The settings sheet gives C a date of last year.
        m_db->setPurchaseDate(c, day(2021, 6, 1));
        state.reloadDrives();
    };
    state.checkDriveAges();
    EXPECT_EQ(shown(), (std::vector<std::pair<QString, int>>{{named("A"), 2}}));
    EXPECT_EQ(storedMilestone(c), 0);
    // The removal goes on in the background after removeDrive returns; wait for its end before the
    // fixture is taken down.
    ASSERT_TRUE(waitUntil([&] { return !state.isRemoving(b); }));
}

TEST_F(AgesTest, AMilestoneThatCannotBeStoredIsRemindedAgain)
{
    drive("A", day(2019, 1, 1));
    // The trigger has to come after drive(), which itself writes age_notified. From here on the
    // milestone stays 0, so each check shows the alert again, and the failed write is not reported
    // to the user.
    m_db->sync([&] {
        m_db->connection().exec("CREATE TRIGGER keep_age BEFORE UPDATE OF age_notified ON drives "
                                "BEGIN SELECT RAISE(ABORT, 'read-only'); END");
    });
    AppState& state = start();
    state.checkDriveAges();
    state.checkDriveAges();
    EXPECT_EQ(shown(), (std::vector<std::pair<QString, int>>{{named("A"), 2}, {named("A"), 2}}));
    EXPECT_EQ(state.errorMessage(), std::nullopt);
}

TEST_F(AgesTest, NothingIsRemindedOrStoredOnceTheApplicationQuits)
{
    const int64_t a = drive("A", day(2019, 1, 1));
    const int64_t b = drive("B", day(2019, 1, 1));
    AppState& state = start();
    // Quitting while the first alert is open: it answers at once, and B is not told unseen.
    m_prompts.whileAsking = [&] { state.beginShutdown(); };
    state.checkDriveAges();
    EXPECT_EQ(shown(), (std::vector<std::pair<QString, int>>{{named("A"), 2}}));
    // A's milestone was stored before its alert opened, so it stays. B's must remain 0, or the
    // next run of the application would take B as told although no alert was shown.
    EXPECT_EQ(storedMilestone(a), 2);
    EXPECT_EQ(storedMilestone(b), 0);
    state.checkDriveAges();
    EXPECT_EQ(m_prompts.reminders.size(), 1u);
}

TEST_F(AgesTest, TheCheckRunsThreeSecondsAfterTheStartThenHourlyAndAfterADateIsSet)
{
    drive("A", day(2019, 1, 1));
    AppState& state = start();
    EXPECT_TRUE(m_prompts.reminders.empty());
    m_scheduler.fireAfter(3000);
    EXPECT_EQ(m_prompts.reminders.size(), 1u);
    // Only the registration of the hourly check is tested; it is not fired here.
    const auto hourly = std::find_if(m_scheduler.calls.begin(), m_scheduler.calls.end(), [](const auto& call) {
        return call.repeating && call.milliseconds == 3600 * 1000;
    });
    ASSERT_NE(hourly, m_scheduler.calls.end());

    // B has no date at first, so it is of no interest to the check until one is set. From 1
    // January 2016 it has six full years, which gives milestone 5.
    const int64_t b = drive("B", std::nullopt);
    state.reloadDrives();
    m_db->setPurchaseDate(b, day(2016, 1, 1));
    state.reloadDrives();
    // The settings sheet's delayed check after it saved the date.
    state.checkDriveAgesWeak();
    // The delayed check shows nothing until its 500 ms are over. A is not shown again then, as its
    // milestone is already stored.
    EXPECT_EQ(m_prompts.reminders.size(), 1u);
    m_scheduler.fireAfter(500);
    EXPECT_EQ(shown().back(), std::pair(named("B"), 5));
}

TEST(DriveAge, WholeYearsFollowTheCalendar)
{
    struct Case {
        QDate purchase;
        QDate today;
        int years;
    };
    // A purchase on 29 February has its anniversary on the 28th in a common year, but on the 29th
    // in a leap year: on 28 February 2024 the count is still 3, a day later 4. A purchase date
    // after today gives -1 rather than 0, so it can't pass for a drive in its first year.
    const Case cases[] = {
        {{2020, 2, 28}, {2022, 2, 28}, 2}, {{2020, 2, 29}, {2022, 2, 28}, 2}, {{2020, 2, 29}, {2022, 2, 27}, 1},
        {{2020, 2, 29}, {2024, 2, 28}, 3}, {{2020, 2, 29}, {2024, 2, 29}, 4}, {{2020, 3, 1}, {2022, 2, 28}, 1},
        {{2021, 12, 31}, {2022, 1, 1}, 0}, {{2022, 3, 1}, {2022, 2, 28}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.purchase.toString(Qt::ISODate).toStdString() + " " +
                     c.today.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(AppState::ageInYears(c.purchase, c.today), c.years);
    }
}

} // namespace
