#pragma once

#include "catalog/Date.h"
#include "catalog/DriveDetails.h"
#include "volumes/MountedVolume.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>

// Everything the coordinator shows to the user and waits for. The application installs the
// widget implementation; the core itself shows nothing.
class UserPrompts {
public:
    // The answer of the new-drive notice.
    enum class ConnectChoice { add, ignore, dismiss };

    // The answer of the purchase-date question: cancelled, or added with or without a date.
    struct PurchaseDateAnswer {
        bool cancelled = true;
        std::optional<Date> date;
    };

    virtual ~UserPrompts() = default;

    // Shows the notice for a newly connected volume and returns at once. A notice still open is
    // first closed with `dismiss`; the callback runs exactly once, also when the notice times out.
    virtual void showConnectNotice(const MountedVolume& volume, std::function<void(ConnectChoice)> callback) = 0;
    // How the drive should appear; none when cancelled.
    virtual std::optional<DriveDetails> askDetails(const MountedVolume& volume) = 0;
    virtual PurchaseDateAnswer askPurchaseDate(const MountedVolume& volume) = 0;
    // "“<name>” couldn't be fully scanned" for a Time Machine volume.
    virtual void timeMachineNotice(const QString& driveName) = 0;
    // A modal panel that picks one folder, opened at `startFolder`; none when cancelled.
    virtual std::optional<std::string> chooseFolder(const std::string& startFolder, const QString& acceptLabel,
                                                    const QString& message) = 0;
};
