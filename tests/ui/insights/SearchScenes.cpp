// Scenes of the search view in the main window: a real coordinator and catalog, two drives (one
// connected), and hits of every kind of name and folder.

#include "ui/shots/Scene.h"
#include "ui/shots/SceneWorld.h"

#include "ui/insights/SearchView.h"
#include "ui/window/ContentView.h"
#include "ui/window/MainWindow.h"
#include "ui/window/SidebarView.h"

#include <QApplication>
#include <QElapsedTimer>

namespace {

class SearchWorld : public SceneWorld {
public:
    SearchWorld()
    {
        settings->setValue(QStringLiteral("thumbsEnabled"), QStringLiteral("false"));
        MountedVolume photos;
        photos.uuid = "PHOTOS";
        photos.name = "Photos SSD";
        photos.url = "/media/user/Photos SSD";
        photos.capacity = 2'000'000'000'000;
        photos.available = 800'000'000'000;
        photos.filesystem = "exFAT";
        photos.detectedKind = DriveKind::ssd;
        photos.suggestedIcon = IconStyle::t7;
        photos.manufacturer = Manufacturer::samsung;
        MountedVolume archive = photos;
        archive.uuid = "ARCHIVE";
        archive.name = "ARCHIVE_2014";
        archive.url = "/media/user/ARCHIVE_2014";
        archive.detectedKind = DriveKind::hdd;
        archive.suggestedIcon = IconStyle::myPassport;
        photosId = db->addDrive(photos, photos.manufacturer, std::nullopt);
        archiveId = db->addDrive(archive, Manufacturer::westernDigital, std::nullopt);
        db->updateDrive(archiveId, "Old Archive", "", DriveKind::hdd);
        watcher.mountedAtStart.push_back(photos);
    }

    // Writes the drives' indexes: a camera folder, a deep project folder, a few odd names, and
    // `bulk` more photos named "Holiday 2019 final edit export IMG_<n>.JPG".
    void fill(int bulk)
    {
        db->sync([&] {
            Connection& c = db->connection();
            c.exec("BEGIN");
            const auto add = [&](int64_t drive, std::optional<int64_t> parent, const std::string& name, bool dir,
                                 int64_t size, double modified, const char* uti, const char* kind) {
                c.run("INSERT INTO entries(drive_id, snapshot, parent_id, name, is_dir, size, modified, uti, kind_desc) "
                      "VALUES(?, 1, ?, ?, ?, ?, ?, ?, ?)",
                      {drive, parent, name, dir, size, modified, uti, kind});
                return c.lastInsertRowId();
            };
            const double day = 86400;
            const double base = 1'560'000'000;
            for (const int64_t drive : {photosId, archiveId}) {
                const int64_t root = add(drive, std::nullopt, "Volume", true, 0, base, "public.volume", "Volume");
                c.run("UPDATE drives SET snapshot=1, root_id=?, last_scan_at=? WHERE id=?", {root, base, drive});
                const int64_t dcim = add(drive, root, "DCIM", true, 0, base, "inode/directory", "Folder");
                const int64_t camera = add(drive, dcim, "100CANON", true, 0, base, "inode/directory", "Folder");
                for (int i = 0; i < 6; ++i)
                    add(drive, camera, "IMG_" + std::to_string(4810 + i + (drive == archiveId ? 100 : 0)) + ".JPG",
                        false, 3'200'000 + i * 731'113, base + i * day, "image/jpeg", "JPEG image");
                add(drive, root, "img-notes.txt", false, 2'048, base - 40 * day, "text/plain", "Plain text document");
                if (drive == archiveId)
                    continue;
                int64_t deep = root;
                for (const char* folder : {"Projects", "2019", "Client Work", "Wedding Smith & Jones", "Exports",
                                           "Final", "Web", "Large", "Retouched"})
                    deep = add(drive, deep, folder, true, 0, base, "inode/directory", "Folder");
                add(drive, deep, "IMG_0001 retouched.jpg", false, 12'400'000, base + 3 * day, "image/jpeg",
                    "JPEG image");
                add(drive, camera,
                    "IMG_7781 panorama stitched from thirty-two frames on the ridge above the lake at dawn.tif", false,
                    1'840'000'000, base + 9 * day, "image/tiff", "TIFF image");
                // A name that is not UTF-8 (Latin-1 "é") and one with no date.
                add(drive, camera, "Caf\xE9 IMG_9.jpg", false, 912'000, base + 2 * day, "image/jpeg", "JPEG image");
                c.run("INSERT INTO entries(drive_id, snapshot, parent_id, name, is_dir, size, uti, kind_desc) "
                      "VALUES(?, 1, ?, 'IMG_undated.png', 0, 70000, 'image/png', 'PNG image')",
                      {drive, camera});
                const int64_t holiday = add(drive, root, "Holiday 2019", true, 0, base, "inode/directory", "Folder");
                for (int i = 0; i < bulk; ++i)
                    add(drive, holiday, "Holiday 2019 final edit export IMG_" + std::to_string(1000 + i) + ".JPG",
                        false, 4'000'000 + (i * 7919) % 3'000'000, base + (i % 90) * day, "image/jpeg", "JPEG image");
            }
            c.exec("COMMIT");
        });
        start();
    }

    // The main window searching for `query` over all drives, its first search answered.
    MainWindow* window(const QString& query)
    {
        auto* w = new MainWindow(state.get());
        w->contentView()->setSidebar(new SidebarView(*state));
        setParent(w);
        w->resize(1100, 700);
        w->show();
        state->setSearchAllDrives(true);
        state->setSearchText(query);
        answer();
        return w;
    }

    SearchView* view() const
    {
        return qobject_cast<SearchView*>(static_cast<MainWindow*>(parent())->contentView()->detailView());
    }

    void answer()
    {
        static_cast<FakeScheduler&>(*scheduler).fireAfter(SearchRuns::quietMs);
        QElapsedTimer timer;
        timer.start();
        while (view() && view()->searching() && timer.elapsed() < 60'000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    int64_t photosId = 0;
    int64_t archiveId = 0;
};

// The window after searching for `query` in an archive with `bulk` holiday photos; its world
// stays reachable through `world`.
MainWindow* searched(const QString& query, int bulk = 0, SearchWorld** world = nullptr)
{
    auto* made = new SearchWorld;
    made->fill(bulk);
    if (world)
        *world = made;
    return made->window(query);
}

} // namespace

// Hits on the connected drive (green dot) and the offline one (gray), a long name cut in the
// middle, a deep folder cut at its head, a name that is not UTF-8 and an undated file.
CK_SCENE(search_rows_online_offline)
{
    return searched(QStringLiteral("img"));
}

// "Searching…" over the rows of the previous query.
CK_SCENE(search_searching_over_old_rows)
{
    SearchWorld* world = nullptr;
    MainWindow* w = searched(QStringLiteral("img"), 0, &world);
    world->state->setSearchText(QStringLiteral("img 48"));
    return w;
}

// More hits than are shown, for a long query.
CK_SCENE(search_first_2000_long_query)
{
    return searched(QStringLiteral("holiday 2019 final edit export img jpg"), 2100);
}

// Nothing found: the empty view names the query.
CK_SCENE(search_empty)
{
    return searched(QStringLiteral("kilimanjaro summit"));
}

// The minimum window: more hits than are shown for a long query; the hint has gone and only the
// query is shortened.
CK_SCENE(search_first_2000_minimum_window)
{
    MainWindow* w = searched(QStringLiteral("holiday 2019 final edit export img jpg"), 2100);
    w->resize(860, 520);
    return w;
}

// The minimum window: nothing found for a 10,000-character query, shortened at its end.
CK_SCENE(search_empty_very_long_query)
{
    MainWindow* w = searched(QString(10'000, QLatin1Char('w')));
    w->resize(860, 520);
    return w;
}
