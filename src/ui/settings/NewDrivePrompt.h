#pragma once

#include "catalog/DriveDetails.h"
#include "core/UserPrompts.h"
#include "volumes/MountedVolume.h"

#include <QString>

#include <functional>
#include <optional>

class QDialog;

// The modal questions on the road of a newly connected drive, and the Time Machine notice.
namespace NewDrivePrompt {

// Runs a dialog modally and gives its result code; the prompts pass their own runner so that an
// open question can be closed from outside (at quit), tests one that answers it.
using Runner = std::function<int(QDialog&)>;
int runModal(QDialog& dialog);

// "How should “<name>” appear?": maker, type and icon preselected with the detected values,
// and the purchase date when `withPurchaseDate`. None when cancelled.
std::optional<DriveDetails> askDetails(const MountedVolume& volume, bool withPurchaseDate,
                                       const Runner& run = runModal);
// "When was “<name>” purchased?": cancelled, or confirmed with or without a date.
UserPrompts::PurchaseDateAnswer askPurchaseDate(const MountedVolume& volume, const Runner& run = runModal);
// "“<name>” couldn't be fully scanned", with one "OK".
void timeMachineNotice(const QString& driveName, const Runner& run = runModal);

} // namespace NewDrivePrompt
