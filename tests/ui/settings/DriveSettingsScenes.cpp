// The drive settings sheet, for the screenshot program.

#include "ui/shots/Scene.h"
#include "ui/shots/SceneWorld.h"

#include "ui/kit/AlertDialog.h"
#include "ui/kit/TechButton.h"
#include "ui/settings/DriveSettingsView.h"
#include "ui/settings/PurchaseDateField.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QScrollArea>
#include <QTest>
#include <QTimeZone>

namespace {

struct SheetDrive {
    std::string name;
    DriveKind kind = DriveKind::ssd;
    IconStyle icon = IconStyle::auto_;
    std::optional<Manufacturer> maker;
    std::string model;
    std::string filesystem = "exFAT";
    int64_t capacity = 2'000'000'000'000;
    bool connected = false;
    bool scanned = false;
};

// The sheet over one drive of a world of its own, shown at its size.
DriveSettingsView* sheetFor(const SheetDrive& spec, const std::function<void(Database&, int64_t)>& edit = {})
{
    auto* world = new SceneWorld;
    MountedVolume v;
    v.uuid = "6F1C2A9E-3B7D-4E55-9A0C-" + spec.name.substr(0, 1) + "1D2E3F4A5B6C";
    v.name = spec.name;
    v.url = "/media/user/" + spec.name;
    v.capacity = spec.capacity;
    v.available = spec.capacity / 3;
    v.filesystem = spec.filesystem;
    v.detectedKind = spec.kind;
    v.suggestedIcon = spec.icon;
    v.model = spec.model;
    const int64_t id = world->db->addDrive(v, spec.maker, std::nullopt);
    if (spec.connected)
        world->watcher.mountedAtStart.push_back(v);
    if (spec.scanned) {
        world->db->sync([&] {
            world->db->connection().run("UPDATE drives SET root_id=?, last_scan_at=? WHERE id=?",
                                        {id * 1000, Date::now().secondsSince1970 - 3 * 86400, id});
        });
    }
    if (edit)
        edit(*world->db, id);
    AppState& state = world->start();
    world->clock.current = Date::now();
    auto* view = new DriveSettingsView(state, *state.drive(id), [] {});
    world->setParent(view);
    view->show();
    return view;
}

// A connected Samsung T7 with a label, a note, a colour, a group, a model and a purchase date.
DriveSettingsView* connectedSheet()
{
    return sheetFor({"T7 Shield", DriveKind::ssd, IconStyle::t7Shield, Manufacturer::samsung, "PSSD T7 Shield", "exFAT",
                     2'000'000'000'000, true, true},
                    [](Database& db, int64_t id) {
                        db.updateDrive(id, "Photo Archive 2024", "Shelf B, box 3", DriveKind::ssd);
                        db.setColor(id, std::string("teal"));
                        db.setGroup(id, db.createGroup("Clients"));
                        const QDateTime bought(QDate(2023, 11, 2), QTime(14, 30), QTimeZone::systemTimeZone());
                        db.setPurchaseDate(id, Date{double(bought.toSecsSinceEpoch())});
                    });
}

} // namespace

CK_SCENE(drive_settings_connected)
{
    return connectedSheet();
}

// An SD card never scanned: no model, no label, no date, "—" under "Last scan".
CK_SCENE(drive_settings_sd_card)
{
    return sheetFor({"EOS_DIGITAL", DriveKind::ssd, IconStyle::sd, std::nullopt, "", "FAT32", 64'000'000'000});
}

// The Icon picker open over the sheet, its pictures in the drive's colour.
CK_SCENE(drive_settings_icon_picker)
{
    DriveSettingsView* view = connectedSheet();
    QCoreApplication::processEvents();
    view->iconPicker()->showPopup();
    QCoreApplication::processEvents();
    return view;
}

// "Set Date…" pressed: the day field with the calendar open above it.
CK_SCENE(drive_settings_calendar)
{
    DriveSettingsView* view
        = sheetFor({"EOS_DIGITAL", DriveKind::ssd, IconStyle::sd, std::nullopt, "", "FAT32", 64'000'000'000});
    QCoreApplication::processEvents();
    view->findChild<QScrollArea*>()->ensureWidgetVisible(view->purchaseDate());
    QCoreApplication::processEvents();
    QTest::mouseClick(view->purchaseDate()->setButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    return view;
}

// The removal confirmation over the sheet.
CK_SCENE(drive_settings_remove)
{
    DriveSettingsView* view = connectedSheet();
    QCoreApplication::processEvents();
    view->confirmRemoval();
    QCoreApplication::processEvents();
    return view;
}

// A label of 71 characters: the header shortens it at the sheet's edge.
CK_SCENE(drive_settings_long_label)
{
    return sheetFor({"T7 Shield", DriveKind::ssd, IconStyle::t7Shield, Manufacturer::samsung, "PSSD T7 Shield", "exFAT",
                     2'000'000'000'000, true, true},
                    [](Database& db, int64_t id) {
                        db.updateDrive(id, "The drive with the longest label on the shelf, box three, top row, left",
                                       "", DriveKind::ssd);
                    });
}
