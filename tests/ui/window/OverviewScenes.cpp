// The overview of all drives: 500 drives in 20 groups at the grid's and the list's zooms, a
// collapsed group, volumes not in the archive over the empty state, and drives whose stored
// figures are at the 64-bit bound.

#include "ui/shots/Scene.h"
#include "ui/shots/SceneWorld.h"

#include "catalog/Database.h"
#include "core/AppState.h"
#include "core/Scheduler.h"
#include "platform/Settings.h"
#include "support/CoreFakes.h"
#include "ui/window/MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <limits>
#include <memory>

namespace {

const IconStyle styles[] = {IconStyle::t7,      IconStyle::t7Shield,   IconStyle::auto_,  IconStyle::myPassport,
                            IconStyle::sd,      IconStyle::cfexpress,  IconStyle::rugged, IconStyle::sandiskSSD,
                            IconStyle::seagate, IconStyle::lacieMobile};
const char* const colours[] = {"orange", "teal", "blue", "pink"};

// A coordinator over a catalog of `drives` drives in `groups` groups (none: no groups), the
// first ones connected, two of them being scanned; it goes with the window it is given to.
class OverviewWorld : public SceneWorld {
public:
    OverviewWorld(int drives, int groups, int connected)
    {
        settings->setValue(QStringLiteral("thumbsEnabled"), QStringLiteral("false"));
        std::vector<int64_t> groupIds;
        for (int g = 0; g < groups; ++g)
            groupIds.push_back(db->createGroup(g == 0 ? "Camera cards" : "Project " + std::to_string(2000 + g)));
        for (int i = 0; i < drives; ++i) {
            MountedVolume v;
            v.uuid = "UUID-" + std::to_string(i);
            v.name = (i % 7 == 3 ? "A0" : "Drive ") + std::to_string(i + 1);
            v.url = "/media/user/" + v.name;
            v.capacity = (i % 3 == 0 ? 2'000'000'000'000 : i % 3 == 1 ? 512'000'000'000 : 5'000'000'000'000);
            v.available = v.capacity / (2 + i % 5);
            v.filesystem = "exFAT";
            v.detectedKind = i % 4 == 2 ? DriveKind::hdd : DriveKind::ssd;
            v.manufacturer = i % 2 ? Manufacturer::samsung : Manufacturer::sandisk;
            v.suggestedIcon = styles[i % std::size(styles)];
            const int64_t id = db->addDrive(v, v.manufacturer, std::nullopt);
            if (i < connected)
                watcher.mountedAtStart.push_back(v);
            if (!groupIds.empty() && i % 25 != 24)
                db->setGroup(id, groupIds[size_t(i % groups)]);
            if (i % 6 == 1)
                db->setColor(id, std::string(colours[i % std::size(colours)]));
            ids.push_back(id);
        }
        db->sync([&] {
            for (size_t i = 0; i < ids.size(); ++i) {
                if (i % 9 == 8)
                    continue; // never scanned
                db->connection().run("UPDATE drives SET root_id=?, last_scan_at=?, file_count=?, total_size=used*9/10 "
                                     "WHERE id=?",
                                     {ids[i] * 1000, double(Date::now().secondsSince1970 - 3600 * double(i % 48 + 1)),
                                      int64_t(1000 + 137 * i), ids[i]});
            }
        });
        scanner.hold = true;
        start();
    }

    MainWindow* window()
    {
        auto* w = new MainWindow(state.get());
        // As on a screen with room for its first size, whatever the shots' own.
        w->fitInto(QRect(0, 0, 1600, 1000));
        setParent(w);
        return w;
    }

    // Starts scans of the drives and waits until they report.
    void scan(const std::vector<int64_t>& drives)
    {
        for (const int64_t id : drives)
            state->startScan(id, true);
        QElapsedTimer timer;
        timer.start();
        while (state->scans().size() < drives.size() && timer.elapsed() < 60'000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    std::vector<int64_t> ids;
};

QWidget* overview(const QString& layout, double scale, const QString& collapsed = {})
{
    auto* world = new OverviewWorld(500, 20, 40);
    world->settings->setValue(QStringLiteral("drivesLayout"), layout);
    world->settings->setValue(
        layout == QLatin1String("list") ? QStringLiteral("listScale") : QStringLiteral("gridScale"), scale);
    world->settings->setValue(QStringLiteral("collapsedGroups"), collapsed);
    // Scanning before the window is made: the task list is whole at its first showing.
    world->scan({world->ids[0], world->ids[20]});
    world->state->setSelectedDrives({world->ids[40], world->ids[220]});
    return world->window();
}

} // namespace

CK_SCENE(overview_grid_zoom_06)
{
    return overview(QStringLiteral("grid"), 0.6);
}

CK_SCENE(overview_grid_zoom_10)
{
    return overview(QStringLiteral("grid"), 1.0);
}

CK_SCENE(overview_grid_zoom_16)
{
    return overview(QStringLiteral("grid"), 1.6);
}

CK_SCENE(overview_list_zoom_07)
{
    return overview(QStringLiteral("list"), 0.7);
}

CK_SCENE(overview_list_zoom_15)
{
    return overview(QStringLiteral("list"), 1.5);
}

// The first group ("Camera cards") collapsed: its header alone, the next group below it.
CK_SCENE(overview_group_collapsed)
{
    auto* world = new OverviewWorld(60, 3, 10);
    world->settings->setValue(QStringLiteral("collapsedGroups"), QString::number(world->state->groups().front().id));
    return world->window();
}

// No groups: one grid of all drives without a header.
CK_SCENE(overview_no_groups)
{
    auto* world = new OverviewWorld(14, 0, 5);
    world->scan({world->ids[1]});
    world->state->setSelectedDrives({world->ids[2]});
    return world->window();
}

// Two volumes connected but not in the archive over the empty state.
CK_SCENE(overview_unarchived_over_empty)
{
    auto* world = new OverviewWorld(0, 0, 0);
    MountedVolume card;
    card.uuid = "CARD";
    card.name = "EOS_DIGITAL";
    card.url = "/media/user/EOS_DIGITAL";
    card.capacity = 128'000'000'000;
    card.filesystem = "exFAT";
    card.detectedKind = DriveKind::ssd;
    card.suggestedIcon = IconStyle::sd;
    card.manufacturer = Manufacturer::sandisk;
    MountedVolume disk;
    disk.uuid = "DISK";
    disk.name = "Backup";
    disk.url = "/media/user/Backup";
    disk.capacity = 4'000'000'000'000;
    disk.filesystem = "ext4";
    disk.detectedKind = DriveKind::hdd;
    disk.suggestedIcon = IconStyle::myBook;
    world->watcher.mountedAtStart = {card, disk};
    world->start();
    return world->window();
}

// Drives whose stored figures were left at the 64-bit bound among two whose figures are known:
// "Drive 2" connected (its volume's capacity and space in use stand in for its figures), "Drive
// 4" offline (every figure unknown, no bar filled); the summary counts the connected one's space
// as its card shows it, and reads unknown wherever the offline one has no figure to give.
CK_SCENE(overview_bound_figures)
{
    auto* world = new OverviewWorld(4, 0, 2);
    if (!waitUntil([&] { return !world->state->isCheckingCatalog(); }))
        qWarning("the scene's catalog check did not end");
    const int64_t top = std::numeric_limits<int64_t>::max();
    world->db->sync([&] {
        for (const int64_t id : {world->ids[1], world->ids[3]})
            world->db->connection().run(
                "UPDATE drives SET capacity=?, used=?, total_size=?, file_count=?, folder_count=? WHERE id=?",
                {top, top, top, top, top, id});
    });
    world->state->reloadDrives();
    return world->window();
}
