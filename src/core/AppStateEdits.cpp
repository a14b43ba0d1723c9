#include "core/AppState.h"

#include "catalog/Database.h"

void AppState::setColor(const Drive& drive, const std::optional<std::string>& color)
{
    if (reportingFailure([&] { m_services.db.setColor(drive.id, color); }))
        reloadDrives();
}

void AppState::setIconStyle(const Drive& drive, IconStyle style)
{
    if (reportingFailure([&] { m_services.db.setIconStyle(drive.id, style); }))
        reloadDrives();
}

void AppState::setManufacturer(const Drive& drive, std::optional<Manufacturer> manufacturer)
{
    if (reportingFailure([&] { m_services.db.setManufacturer(drive.id, manufacturer); }))
        reloadDrives();
}

void AppState::beginNote(const Drive& drive)
{
    // Views open the editor when noteDrive changes; the text must be there by then.
    setNoteDraft(QString::fromStdString(drive.note));
    setNoteDrive(drive);
}

void AppState::saveNote()
{
    if (!m_noteDrive)
        return;
    // The record as it stands now, not the copy taken when the editor opened: a label changed
    // meanwhile is written back as it is now, and the kind unchanged keeps it chosen by hand or not.
    const std::optional<Drive> current = drive(m_noteDrive->id);
    if (!current)
        return;
    const std::string note = m_noteDraft.trimmed().toStdString();
    if (reportingFailure([&] { m_services.db.updateDrive(current->id, current->label, note, current->kind); }))
        reloadDrives();
    setNoteDrive(std::nullopt);
}
