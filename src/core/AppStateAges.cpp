#include "core/AppState.h"

#include "catalog/Database.h"
#include "catalog/IsolatedName.h"
#include "core/Clock.h"
#include "core/Scheduler.h"
#include "core/UserPrompts.h"

#include <QDateTime>

#include <array>
#include <cmath>

namespace {

// Announced once each, the highest reached first.
constexpr std::array<int, 3> milestones{10, 5, 2};

// The day a moment falls on where the user is.
QDate localDay(const Date& date)
{
    return QDateTime::fromSecsSinceEpoch(qint64(std::floor(date.secondsSince1970)), Qt::LocalTime).date();
}

} // namespace

int AppState::ageInYears(QDate purchase, QDate today)
{
    int years = today.year() - purchase.year();
    // QDate::addYears keeps 29 February on 28 February of a common year.
    if (purchase.addYears(years) > today)
        --years;
    return years;
}

void AppState::checkDriveAgesWeak()
{
    m_services.scheduler.after(500, this, [this] { checkDriveAges(); });
}

void AppState::checkDriveAges()
{
    // An alert is open (its event loop runs this), or the application is quitting: alerts would
    // answer at once and the milestones be stored unseen.
    if (m_showingAgeAlert || m_shuttingDown)
        return;
    m_showingAgeAlert = true;
    const QDate today = localDay(m_services.clock.now());

    std::vector<int64_t> ids;
    for (const Drive& drive : m_drives)
        ids.push_back(drive.id);
    for (const int64_t id : ids) {
        if (m_shuttingDown)
            break;
        // While an alert is open the drives can be edited or removed: each is read as it is now.
        const std::optional<Drive> drive = this->drive(id);
        // A purchase date no calendar can show (a catalog edited by hand) has no age.
        if (!drive || !drive->purchasedAt || !drive->purchasedAt->showable())
            continue;
        const int age = ageInYears(localDay(*drive->purchasedAt), today);
        const auto reached = std::find_if(milestones.begin(), milestones.end(), [&](int m) { return age >= m; });
        if (reached == milestones.end() || drive->ageNotified >= *reached)
            continue;
        // Stored first: a failure brings the same reminder at the next check.
        try {
            m_services.db.setAgeNotified(id, *reached);
        } catch (const std::exception&) {
        }
        m_services.prompts.ageReminder({isolatedName(drive->displayName()), *reached, localDay(*drive->purchasedAt),
                                        drive->kind, drive->iconStyle});
    }
    reloadDrives();
    m_showingAgeAlert = false;
}
