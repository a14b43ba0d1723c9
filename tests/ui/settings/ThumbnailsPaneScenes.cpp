// The Thumbnails pane of the settings window, for the screenshot program.

#include "ui/shots/Scene.h"
#include "ui/shots/SceneWorld.h"

#include "thumbnails/ThumbnailLibrary.h"
#include "thumbnails/ThumbnailSettings.h"
#include "thumbnails/ThumbnailStore.h"
#include "ui/kit/AlertDialog.h"
#include "ui/settings/AppSettingsView.h"
#include "ui/settings/SettingsBox.h"
#include "ui/settings/ThumbnailsPane.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>

namespace {

std::string thumbsFolder(const SceneWorld& world)
{
    return world.catalogFolder() + "/Thumbnails";
}

// A store file of `bytes` for the volume (not a real store: the pane reads only its size).
void storeOf(const SceneWorld& world, const std::string& uuid, qint64 bytes)
{
    QDir().mkpath(QString::fromStdString(thumbsFolder(world)));
    QFile file(QString::fromStdString(thumbsFolder(world) + "/" + ThumbnailLibrary::storeFileName(uuid)));
    if (file.open(QIODevice::WriteOnly))
        file.resize(bytes);
}

void scanned(SceneWorld& world, int64_t id)
{
    world.db->sync([&] { world.db->connection().run("UPDATE drives SET root_id=? WHERE id=?", {id * 1000, id}); });
}

// The settings window on the Thumbnails pane, once the pane's first figures came back.
AppSettingsView* thumbnailsWindow(SceneWorld* world)
{
    AppState& state = world->state ? *world->state : world->start();
    auto* view = new AppSettingsView(state, *world->settings);
    world->setParent(view);
    view->show();
    auto* pane = static_cast<ThumbnailsPane*>(view->paneWidget());
    bool measured = false;
    QObject::connect(pane, &ThumbnailsPane::usageChanged, pane, [&measured] { measured = true; });
    if (!waitUntil([&] { return measured; }))
        qWarning("thumbnails pane: no figures came back");
    QObject::disconnect(pane, &ThumbnailsPane::usageChanged, pane, nullptr);
    return view;
}

SceneWorld* freshWorld()
{
    auto* world = new SceneWorld;
    world->settings->setValue(QStringLiteral("settingsPane"), QStringLiteral("media"));
    return world;
}

} // namespace

// Nothing stored yet: no drives box, nothing used, "Delete All Thumbnails…" disabled.
CK_SCENE(settings_thumbnails_fresh)
{
    return thumbnailsWindow(freshWorld());
}

// Three scanned drives: one creating its thumbnails, one with a store, one switched off (with a
// store left). The window scrolled to the drives.
CK_SCENE(settings_thumbnails_drives)
{
    SceneWorld* world = freshWorld();
    const MountedVolume photos = SceneWorld::hardDisk("P", "Photos");
    const int64_t creating = world->db->addDrive(photos, std::nullopt, std::nullopt);
    world->watcher.mountedAtStart.push_back(photos);
    scanned(*world, creating);
    // A real store, so that the job reaches its body.
    ThumbnailStore(thumbsFolder(*world) + "/P.thumbs");
    const int64_t sized = world->db->addDrive(SceneWorld::hardDisk("B/2", "BACKUP_01"), std::nullopt, std::nullopt);
    world->db->updateDrive(sized, "Holiday Backup", "", DriveKind::hdd);
    scanned(*world, sized);
    storeOf(*world, "B/2", 1'234'567'890);
    const int64_t off = world->db->addDrive(SceneWorld::hardDisk("T", "Cartoons"), std::nullopt, std::nullopt);
    world->db->updateDrive(off, "Tom & Jerry", "", DriveKind::hdd);
    scanned(*world, off);
    storeOf(*world, "T", 250'000'000);
    ThumbnailSettings(*world->settings).setOffDrives({"T"});
    world->settings->setValue(QStringLiteral("thumbsSize"), QStringLiteral("l"));

    world->thumbs.hold = true;
    world->thumbs.progress = ThumbnailJobProgress{1234, 5678, 0, 0};
    AppState& state = world->start();
    waitUntil([&] { return !state.isCheckingCatalog(); });
    state.startThumbnails(creating);
    if (!waitUntil([&] { return state.thumbJobs().contains(creating); }))
        qWarning("settings_thumbnails_drives: the job reported nothing");
    AppSettingsView* view = thumbnailsWindow(world);
    QCoreApplication::processEvents();
    view->paneArea()->ensureWidgetVisible(static_cast<ThumbnailsPane*>(view->paneWidget())->deleteAllButton());
    return view;
}

// A stored limit of 30 GB, which the choices lack: none selected, the text names 30 GB.
CK_SCENE(settings_thumbnails_limit30)
{
    SceneWorld* world = freshWorld();
    world->settings->setValue(QStringLiteral("thumbsLimitGB"), 30.0);
    storeOf(*world, "P", 12'400'000'000);
    storeOf(*world, "Q", 3'100'000'000);
    return thumbnailsWindow(world);
}

// The "Change" menu open, the folder chosen elsewhere (so "Use Default Location" is enabled).
CK_SCENE(settings_thumbnails_change_menu)
{
    SceneWorld* world = freshWorld();
    const QString chosen = world->dir.filePath(QStringLiteral("Elsewhere/Thumbnails"));
    QDir().mkpath(chosen);
    world->settings->setValue(QStringLiteral("thumbsLocation"), chosen);
    AppSettingsView* view = thumbnailsWindow(world);
    auto* pane = static_cast<ThumbnailsPane*>(view->paneWidget());
    QPushButton* change = pane->changeButton();
    change->menu()->popup(change->mapToGlobal(QPoint(0, change->height())));
    return view;
}

// The question before every thumbnail goes.
CK_SCENE(settings_thumbnails_confirm_delete)
{
    SceneWorld* world = freshWorld();
    storeOf(*world, "P", 48'000'000);
    AppSettingsView* view = thumbnailsWindow(world);
    auto* pane = static_cast<ThumbnailsPane*>(view->paneWidget());
    pane->deleteAllButton()->click();
    // Drawn over the window it was opened on.
    return view;
}

// A folder in the settings file that could not be used (relative): the default folder is shown
// and the pane says so beneath the storage box.
CK_SCENE(settings_thumbnails_refused_folder)
{
    SceneWorld* world = freshWorld();
    world->settings->setValue(QStringLiteral("thumbsLocation"), QStringLiteral("Thumbs"));
    return thumbnailsWindow(world);
}

// A folder in the settings file that is a regular file: the default folder is shown and the pane
// says why the one chosen is not used.
CK_SCENE(settings_thumbnails_folder_is_a_file)
{
    SceneWorld* world = freshWorld();
    const QString file = world->dir.filePath(QStringLiteral("Thumbnails on a stick"));
    QFile made(file);
    if (!made.open(QIODevice::WriteOnly))
        qWarning("settings_thumbnails_folder_is_a_file: the file could not be made");
    world->settings->setValue(QStringLiteral("thumbsLocation"), file);
    return thumbnailsWindow(world);
}

// A drive label of 300 characters and a thumbnail folder path of over 300: both shorten in their
// rows (the path in its middle), every control stays inside the window.
CK_SCENE(settings_thumbnails_long_texts)
{
    SceneWorld* world = freshWorld();
    const int64_t id = world->db->addDrive(SceneWorld::hardDisk("L", "LONG"), std::nullopt, std::nullopt);
    world->db->updateDrive(id, "Footage of the whole summer tour " + std::string(230, 'x') + " and the end of it", "",
                           DriveKind::hdd);
    scanned(*world, id);
    QString chosen = world->dir.filePath(QStringLiteral("Elsewhere"));
    while (chosen.size() < 300)
        chosen += QStringLiteral("/a folder with a rather long name");
    chosen += QStringLiteral("/Thumbnails");
    QDir().mkpath(chosen);
    world->settings->setValue(QStringLiteral("thumbsLocation"), chosen);
    AppSettingsView* view = thumbnailsWindow(world);
    QCoreApplication::processEvents();
    view->paneArea()->ensureWidgetVisible(static_cast<ThumbnailsPane*>(view->paneWidget())->drivesBox());
    return view;
}
