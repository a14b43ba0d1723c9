// Scenes of the main window, its alerts and its sheet for the screenshot program.

#include "ui/shots/Scene.h"
#include "ui/shots/SceneWorld.h"

#include "catalog/Database.h"
#include "core/AppState.h"
#include "core/Scheduler.h"
#include "platform/Settings.h"
#include "support/CoreFakes.h"
#include "ui/kit/AlertDialog.h"
#include "ui/window/ContentView.h"
#include "ui/window/MainWindow.h"
#include "ui/window/NoteField.h"
#include "ui/window/SidebarView.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>

#include <memory>

namespace {

// A coordinator over a catalog of three drives in a folder of its own, with the system's
// services faked. It goes with the window it is given to, after the window's content.
class MainWorld : public SceneWorld {
public:
    // Real timers: the search field gives away the focus it got at the window's showing.
    MainWorld() : SceneWorld(Timers::real)
    {
        photos = add("P", "Photos", true);
        add("F", "Films 2019", true);
        add("N", "New Card", false);
        start();
    }

    int64_t add(const std::string& uuid, const std::string& name, bool scanned)
    {
        MountedVolume v;
        v.url = "/media/user/" + name;
        v.uuid = uuid;
        v.name = name;
        v.capacity = 2'000'000'000'000;
        v.detectedKind = DriveKind::ssd;
        v.suggestedIcon = IconStyle::t7;
        const int64_t id = db->addDrive(v, std::nullopt, std::nullopt);
        if (scanned)
            db->sync([&] { db->connection().run("UPDATE drives SET root_id=? WHERE id=?", {id * 1000, id}); });
        return id;
    }

    // The main window over this world with its sidebar, as the application puts it together; the
    // world goes with it.
    MainWindow* window()
    {
        auto* w = new MainWindow(state.get());
        // As on a screen with room for its first size, whatever the shots' own.
        w->fitInto(QRect(0, 0, 1600, 1000));
        w->contentView()->setSidebar(new SidebarView(*state));
        setParent(w);
        return w;
    }

    int64_t photos = 0;
};

MainWindow* windowAt(void (*set)(MainWorld&))
{
    auto* world = new MainWorld;
    MainWindow* window = world->window();
    set(*world);
    return window;
}

} // namespace

CK_SCENE(main_overview)
{
    return windowAt([](MainWorld&) {});
}

// As on a desktop without a platform theme: the generic family, which fontconfig draws with one of
// its own (here DejaVu Sans). Titles and headers keep their weights.
CK_SCENE(main_overview_generic_font)
{
    const QFont before = QApplication::font();
    QFont generic(QStringLiteral("Sans Serif"));
    generic.setPixelSize(13);
    QApplication::setFont(generic);
    MainWindow* window = windowAt([](MainWorld&) {});
    QObject::connect(window, &QObject::destroyed, [before] { QApplication::setFont(before); });
    return window;
}

CK_SCENE(main_drive_selected)
{
    return windowAt([](MainWorld& w) { w.state->setSelection(SidebarItem::drive(w.photos)); });
}

CK_SCENE(main_drive_never_scanned)
{
    return windowAt([](MainWorld& w) { w.state->setSelection(SidebarItem::drive(w.state->drives().back().id)); });
}

CK_SCENE(main_statistics)
{
    return windowAt([](MainWorld& w) { w.state->setSelection(SidebarItem::stats()); });
}

CK_SCENE(main_search)
{
    return windowAt([](MainWorld& w) {
        w.state->setSelection(SidebarItem::drive(w.photos));
        w.state->setSearchText(QStringLiteral("holiday"));
    });
}

// As on a screen of 1024 × 700 less a panel: the window opens in the room there is, its toolbar
// and its status line whole.
CK_SCENE(main_small_screen)
{
    auto* world = new MainWorld;
    MainWindow* window = world->window();
    window->fitInto(QRect(0, 28, 1024, 672));
    world->state->setSelection(SidebarItem::drive(world->photos));
    return window;
}

// As the window opens on the shots' own screen (800 × 800 unless ck_shots is given --screen).
CK_SCENE(main_own_screen)
{
    auto* world = new MainWorld;
    auto* window = new MainWindow(world->state.get());
    window->contentView()->setSidebar(new SidebarView(*world->state));
    world->setParent(window);
    world->state->setSelection(SidebarItem::drive(world->photos));
    return window;
}

// The least window the desktop lets the person make, in each of the browser's layouts.
MainWindow* leastWindowIn(const char* layout)
{
    auto* world = new MainWorld;
    world->settings->setValue(QStringLiteral("driveLayout"), QString::fromLatin1(layout));
    MainWindow* window = world->window();
    world->state->setSelection(SidebarItem::drive(world->photos));
    window->resize(860, 539);
    return window;
}

CK_SCENE(main_least_detail)
{
    return leastWindowIn("detail");
}

CK_SCENE(main_least_columns)
{
    return leastWindowIn("columns");
}

CK_SCENE(main_least_gallery)
{
    return leastWindowIn("gallery");
}

CK_SCENE(main_sidebar_hidden)
{
    return windowAt([](MainWorld& w) {
        w.settings->setValue(QStringLiteral("drivesLayout"), QStringLiteral("list"));
        MainWindow* window = qobject_cast<MainWindow*>(w.parent());
        window->contentView()->setSidebarShown(false);
    });
}

CK_SCENE(main_error_alert)
{
    return windowAt([](MainWorld& w) {
        w.state->setErrorMessage(QStringLiteral(
            "Scanning “Photos” failed: Database error: database or disk is full (while writing the entries of "
            "/media/user/Photos/Archive/2021/Holidays/Lisbon_and_Porto_RAW_exports_final_selection_v3). The previous "
            "index was kept; free some space on this computer and scan the drive again."));
    });
}

CK_SCENE(main_group_editor)
{
    return windowAt([](MainWorld& w) {
        w.state->startGroupEditor({w.photos});
        w.state->setGroupEditorName(QStringLiteral("Travel"));
    });
}

CK_SCENE(main_group_editor_rename)
{
    return windowAt([](MainWorld& w) {
        const int64_t group = w.db->createGroup("Travel");
        w.state->reloadGroups();
        w.state->setGroupEditorTarget(group);
        w.state->setGroupEditorName(QStringLiteral("Travel"));
        w.state->setGroupEditorShown(true);
    });
}

CK_SCENE(main_note_editor)
{
    return windowAt([](MainWorld& w) {
        Drive drive = *w.state->drive(w.photos);
        drive.note = "Blue case, second shelf. Holds the RAW exports of 2019 to 2021 and the Lisbon trip.";
        w.state->beginNote(drive);
    });
}

// A name with underscores on the alert's last line of text: they hang below the baseline.
CK_SCENE(main_note_editor_underscore)
{
    return windowAt([](MainWorld& w) {
        const int64_t id = w.add("U", "PHOTOS_2023", true);
        w.state->reloadDrives();
        w.state->beginNote(*w.state->drive(id));
    });
}

CK_SCENE(main_delete_group)
{
    return windowAt([](MainWorld& w) {
        w.db->createGroup("Photos");
        w.state->reloadGroups();
        w.state->setGroupToDelete(w.state->groups().front());
    });
}

CK_SCENE(main_settings_sheet)
{
    return windowAt([](MainWorld& w) { w.state->setSettingsDrive(*w.state->drive(w.photos)); });
}

// A scanned drive in the column layout: the toolbar carries the sort button.
CK_SCENE(main_columns_toolbar)
{
    return windowAt([](MainWorld& w) {
        w.settings->setValue(QStringLiteral("driveLayout"), QStringLiteral("columns"));
        w.state->setSelection(SidebarItem::drive(w.photos));
    });
}
