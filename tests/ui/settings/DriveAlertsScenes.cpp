// The age reminder and the refused eject, for the screenshot program.

#include "ui/shots/Scene.h"

#include "ui/settings/DriveAlerts.h"

#include "ui/kit/AlertDialog.h"

CK_SCENE(age_reminder_alert)
{
    // Kept for the program's life, as the scenes' widgets are.
    return DriveAlerts::ageReminderAlert(
               {QStringLiteral("Archive 2012"), 10, QDate(2012, 2, 29), DriveKind::hdd, IconStyle::myBook})
        .release();
}

CK_SCENE(age_reminder_alert_card)
{
    return DriveAlerts::ageReminderAlert(
               {QStringLiteral("Camera Card"), 2, QDate(2023, 5, 14), DriveKind::ssd, IconStyle::sd})
        .release();
}

CK_SCENE(eject_failed_alert)
{
    return DriveAlerts::ejectFailedAlert(QStringLiteral("Holiday Photos"), {EjectRefusal::Cause::busy, {}}).release();
}
