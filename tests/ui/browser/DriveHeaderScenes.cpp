// Scenes of the drive header for the screenshot program.

#include "ui/shots/Scene.h"
#include "ui/shots/SceneWorld.h"

#include "support/CoreFakes.h"
#include "ui/browser/DriveBackButton.h"
#include "ui/browser/DriveHeader.h"
#include "ui/kit/BlockedSpaceNote.h"
#include "ui/kit/ThemeColors.h"

#include <QApplication>
#include <QEnterEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <limits>
#include <string>
#include <vector>

namespace {

// Five drives in the states a header shows: a connected SSD, an offline disk with a note, a
// connected drive never scanned, a connected drive being scanned and one with blocked space.
class HeaderWorld : public SceneWorld {
public:
    HeaderWorld()
    {
        const char* names[] = {"Photos SSD", "Archive 2019", "New Disk", "Backup", "Camera Card"};
        for (int i = 0; i < 5; ++i) {
            MountedVolume v;
            v.uuid = "HDR-" + std::to_string(i);
            v.name = names[i];
            v.url = "/run/media/u/" + v.name;
            v.capacity = 2'000'000'000'000;
            v.available = 800'000'000'000;
            v.filesystem = "exFAT";
            v.detectedKind = i == 1 ? DriveKind::hdd : DriveKind::ssd;
            v.suggestedIcon = i == 1 ? IconStyle::seagate : IconStyle::auto_;
            const int64_t id = db->addDrive(v, i == 1 ? Manufacturer::seagate : Manufacturer::samsung, std::nullopt);
            if (i != 1)
                watcher.mountedAtStart.push_back(v);
            ids.push_back(id);
        }
        for (const int i : {0, 1, 3, 4}) {
            // Blocked space only on the last: the others account for what is in use.
            const int64_t total = i == 4 ? 1'150'000'000'000 : 1'200'000'000'000;
            db->sync([&] {
                db->connection().run("UPDATE drives SET last_scan_at=?, file_count=?, folder_count=?, total_size=?, "
                                     "used=1200000000000 WHERE id=?",
                                     {clock.current.secondsSince1970 - 3 * 3600, int64_t(1'234'567), int64_t(8'910),
                                      total, ids[size_t(i)]});
            });
        }
        db->sync([&] {
            db->connection().run("UPDATE drives SET note=?, color='rose' WHERE id=?",
                                 {std::string("Kept in the drawer at the office. Holds the raw files of 2019 and the "
                                              "exported albums; the <b>edits</b> & proofs are on the Backup drive, "
                                              "which is the one to take on trips when there is room in the bag."),
                                  ids[1]});
        });
        scanner.hold = true;
        start();
        state->startScan(ids[3], true);
        if (!waitUntil([&] { return state->scans().contains(ids[3]); }))
            qWarning("the scene's scan did not report");
    }

    std::vector<int64_t> ids;
};

class HeaderBackdrop : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), ThemeColors::current().bg.resolve(this));
    }
};

} // namespace

// Every state, one header under the other, the first with its icon hovered.
CK_SCENE(drive_header_states)
{
    auto* world = new HeaderWorld;
    auto* view = new HeaderBackdrop;
    world->setParent(view);
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(4, 14, 24, 14);
    column->setSpacing(22);
    std::vector<DriveHeader*> headers;
    for (const int64_t id : world->ids) {
        auto* header = new DriveHeader(*world->state, *world->state->drive(id), view);
        column->addWidget(header);
        headers.push_back(header);
    }
    column->addStretch(1);
    view->resize(1000, 820);
    view->show();
    QApplication::processEvents();
    QEnterEvent enter(QPointF(40, 30), QPointF(40, 30), QPointF(40, 30));
    QApplication::sendEvent(headers.front()->backButton(), &enter);
    return view;
}

// The blocked-space help open under its button.
CK_SCENE(drive_header_help)
{
    auto* world = new HeaderWorld;
    auto* view = new HeaderBackdrop;
    world->setParent(view);
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(4, 14, 24, 14);
    auto* header = new DriveHeader(*world->state, *world->state->drive(world->ids[4]), view);
    column->addWidget(header);
    column->addStretch(1);
    view->resize(1000, 420);
    view->show();
    QApplication::processEvents();
    header->blockedNote()->setShowsHelp(true);
    return view;
}

// Headers of drives whose stored figures were left at the 64-bit bound: a connected one with all
// of them there (its volume's capacity and space in use stand in), a connected one with only its
// index's total there (the volume's space in use stands in for it, no blocked space), and an
// offline one with all of them there (unknown, an em dash each).
CK_SCENE(drive_header_bound_figures)
{
    auto* world = new SceneWorld;
    std::vector<int64_t> ids;
    const char* names[] = {"Scratch", "Field Recorder", "Old Archive"};
    for (int i = 0; i < 3; ++i) {
        MountedVolume v;
        v.uuid = "BOUND-" + std::to_string(i);
        v.name = names[i];
        v.url = "/media/user/" + v.name;
        v.capacity = i == 0 ? 57'380'864 : 1'000'000'000'000;
        v.available = i == 0 ? 52'680'704 : 640'000'000'000;
        v.filesystem = "ext4";
        v.detectedKind = i == 2 ? DriveKind::hdd : DriveKind::ssd;
        v.isDiskImage = i == 0;
        ids.push_back(
            world->db->addDrive(v, i == 1 ? std::optional(Manufacturer::sandisk) : std::nullopt, std::nullopt));
        if (i != 2)
            world->watcher.mountedAtStart.push_back(v);
        world->db->sync([&] {
            world->db->connection().run("UPDATE drives SET last_scan_at=?, file_count=23, folder_count=4, "
                                        "total_size=used*9/10 WHERE id=?",
                                        {world->clock.current.secondsSince1970 - 2 * 3600, ids.back()});
        });
    }
    world->start();
    // After the mounts have written their figures into the rows.
    if (!waitUntil([&] { return !world->state->isCheckingCatalog(); }))
        qWarning("the scene's catalog check did not end");
    const int64_t top = std::numeric_limits<int64_t>::max();
    world->db->sync([&] {
        Connection& c = world->db->connection();
        for (const int64_t id : {ids[0], ids[2]})
            c.run("UPDATE drives SET capacity=?, used=?, total_size=?, file_count=?, folder_count=? WHERE id=?",
                  {top, top, top, top, top, id});
        c.run("UPDATE drives SET total_size=? WHERE id=?", {top, ids[1]});
    });
    world->state->reloadDrives();

    auto* view = new HeaderBackdrop;
    world->setParent(view);
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(4, 14, 24, 14);
    column->setSpacing(22);
    for (const int64_t id : ids)
        column->addWidget(new DriveHeader(*world->state, *world->state->drive(id), view));
    column->addStretch(1);
    view->resize(1000, 520);
    return view;
}
