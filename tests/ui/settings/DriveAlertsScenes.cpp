// The age reminder and the refused eject, for the screenshot program.

#include "ui/shots/Scene.h"

#include "ui/settings/DriveAlerts.h"

#include "ui/kit/AlertDialog.h"

#include <QHBoxLayout>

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

CK_SCENE(eject_failed_alert_causes)
{
    // The causes that offer no Force Eject, one alert each, side by side.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setAlignment(Qt::AlignTop);
    const EjectRefusal refusals[] = {
        {EjectRefusal::Cause::noService, {}},
        {EjectRefusal::Cause::notAuthorized, {}},
        {EjectRefusal::Cause::other, QStringLiteral("Error unmounting /dev/sdb1: target is read-only")},
    };
    for (const EjectRefusal& refusal : refusals) {
        QWidget* alert = DriveAlerts::ejectFailedAlert(QStringLiteral("Holiday Photos"), refusal).release();
        alert->setWindowFlags(Qt::Widget);
        layout->addWidget(alert);
    }
    return row;
}
