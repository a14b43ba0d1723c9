#pragma once

#include "core/UserPrompts.h"
#include "ui/settings/NewDrivePrompt.h"

#include <QIcon>
#include <QString>

#include <memory>

class AlertDialog;
class QPalette;

// The coordinator's alerts about a drive it already keeps: its age reminder and the refused eject.
// Texts from the drive show as plain text.
namespace DriveAlerts {

// "“<name>” is now <milestone> years old", with the drive's icon and one "OK"; unshown.
std::unique_ptr<AlertDialog> ageReminderAlert(const UserPrompts::AgeReminder& reminder);
void ageReminder(const UserPrompts::AgeReminder& reminder,
                 const NewDrivePrompt::Runner& run = NewDrivePrompt::runModal);
// The drive as its alerts show it (the age reminder, the new-drive questions): drawn connected,
// untinted, 64 points with 6.4 points of room on every edge, with pixmaps at ratios 1 and 2 so it
// stays sharp on any screen. Null when it could not be drawn (the alert keeps its standard icon).
QIcon alertIcon(DriveKind kind, IconStyle style, const QPalette& palette);

// "“<name>” couldn't be ejected." with the refusal's cause, "Try Again" (the default), "Force
// Eject" (destructive; only when programs hold the drive, the one case forcing helps) and
// "Cancel"; unshown. The buttons are named "tryAgain", "forceEject" and "cancel".
std::unique_ptr<AlertDialog> ejectFailedAlert(const QString& driveName, const EjectRefusal& refusal);
// The answer of the button that closed the alert (none, or quitting: cancel).
UserPrompts::EjectChoice ejectChoice(const AlertDialog& alert);
// Escape or closing the alert cancels.
UserPrompts::EjectChoice ejectFailed(const QString& driveName, const EjectRefusal& refusal,
                                     const NewDrivePrompt::Runner& run = NewDrivePrompt::runModal);

} // namespace DriveAlerts
