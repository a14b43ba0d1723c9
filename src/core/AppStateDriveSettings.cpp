#include "core/AppState.h"

#include "catalog/Database.h"
#include "core/TaskBoard.h"

#include <exception>

namespace {

// The sheet's writes in their order, each its own call on the catalog queue, with no transaction:
// the kind goes before the manufacturer, whose default icon then follows it, and the icon after
// it, so a chosen one replaces that default. The first failure stops the rest.
void writeDriveSettings(Database& db, const DriveSettingsEdit& edit)
{
    const Drive& before = edit.drive;
    const int64_t id = before.id;
    db.updateDrive(id, edit.label, edit.note, edit.kind);
    if (edit.manufacturer != before.manufacturer)
        db.setManufacturer(id, edit.manufacturer);
    if (edit.iconStyle != before.iconStyle)
        db.setIconStyle(id, edit.iconStyle);
    db.setColor(id, edit.color);
    db.setGroup(id, edit.groupId);
    if (edit.purchaseDateChanged())
        db.setPurchaseDate(id, edit.purchasedAt);
}

} // namespace

void AppState::saveDriveSettings(DriveSettingsEdit edit)
{
    m_settingsSaves.push_back(std::move(edit));
    if (!m_savingSettings)
        startNextSettingsSave();
}

void AppState::startNextSettingsSave()
{
    if (m_settingsSaves.empty() || m_shuttingDown) {
        m_settingsSaves.clear();
        m_savingSettings = false;
        return;
    }
    m_savingSettings = true;
    DriveSettingsEdit edit = std::move(m_settingsSaves.front());
    m_settingsSaves.pop_front();
    const bool dateChanged = edit.purchaseDateChanged();
    Database& db = m_services.db;
    // One key for all saves: a second one waits for the first to end rather than replacing it.
    m_tasks->start(
        TaskKind::driveSettings, 0, TaskPriority::userInitiated,
        [&db, edit = std::move(edit)](const TaskBoard::Context&) -> std::exception_ptr {
            try {
                writeDriveSettings(db, edit);
            } catch (const std::exception&) {
                return std::current_exception();
            }
            return nullptr;
        },
        [this, dateChanged](std::exception_ptr failure) {
            if (failure) {
                try {
                    std::rethrow_exception(failure);
                } catch (const std::exception& e) {
                    reportFailure(e);
                }
            } else {
                reloadDrives();
                if (dateChanged)
                    checkDriveAgesWeak();
            }
            startNextSettingsSave();
        });
}
